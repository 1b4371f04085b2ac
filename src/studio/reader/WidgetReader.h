#pragma once
// Per-class readers of GUI files: each copies one widget's options from the file onto the
// widget. WidgetReader reads the options every widget shares and is the reader of a plain
// widget; the other readers derive from it. Each reader class has one shared instance, which
// the object factory hands out under the class name. Main thread only.

#include "engine/GXGeometry.h"
#include "engine/GXObject.h"
#include "engine/GXTypes.h"

#include <rapidjson/document.h>

#include <string>

namespace gx::ui {
class Widget;
}

namespace gx::extension {

class GxbLoader;
class GxbNode;

class WidgetReaderProtocol {
public:
    virtual ~WidgetReaderProtocol() = default;
    // Applies a widget's JSON "options" object.
    virtual void applyJsonOptions(gx::ui::Widget* widget, const rapidjson::Value& options) = 0;
    // The same from the options node of the binary form.
    virtual void applyBinaryOptions(gx::ui::Widget* widget, GxbLoader* loader, GxbNode* options) = 0;
};

class WidgetReader : public gx::GXObject, public WidgetReaderProtocol {
public:
    // Created on first use, never destroyed.
    static WidgetReader* sharedInstance();
    // The factory's creator: the shared instance (not retained, not autoreleased).
    static gx::GXObject* createInstance();

    // The common keys: size and position with their types, tag, action tags, touch, name,
    // scale, rotation, visibility, z order and the layout parameter.
    void applyJsonOptions(gx::ui::Widget* widget, const rapidjson::Value& options) override;
    // Opacity, colour (only when all three channels are given), anchor point and flips; the
    // last step of every other reader.
    virtual void applyJsonColorAndAnchor(gx::ui::Widget* widget, const rapidjson::Value& options);
    // The options node of the binary form: the common keys, each applied at once (a key that
    // gives one coordinate of a pair keeps the other one); no colour, opacity, anchor or flips.
    void applyBinaryOptions(gx::ui::Widget* widget, GxbLoader* loader, GxbNode* options) override;

    // Binary values are text: atoi's reading, true only for the integer 1, atof's reading.
    static int valueToInt(const char* text);
    static bool valueToBool(const char* text);
    static float valueToFloat(const char* text);

    // The name a binary resource node refers to: its first child is the name, its third the
    // resource type (a missing child reads as absent). Empty for a name under 3 characters;
    // the GUI file's directory + name for type 0, the name for type 1, empty otherwise.
    static std::string binaryResourcePath(GxbLoader* loader, const GxbNode* resource, int* type);

    // The file a JSON resource reference ("resourceType", "path") names: for type 0 the GUI
    // file's directory followed by the path, for type 1 the sprite-frame name as written, the
    // empty text for other types or a missing path. `type` receives the resource type.
    static std::string jsonResourcePath(const rapidjson::Value& resource, int* type);

protected:
    WidgetReader() = default;

    // Bracket a leaf reader's single binary pass. The begin step refreshes only the pending
    // position, colour (white, applied at once), opacity and anchor point; the pending size,
    // percentages and the adapt flag keep what this reader's previous widget left in them.
    void beginBinaryCommon(gx::ui::Widget* widget);
    void endBinaryCommon(gx::ui::Widget* widget);
    // One child of the options node in the leaf pass: a common key is applied or kept
    // pending; false when the key is not a common one.
    bool applyBinaryCommonKey(gx::ui::Widget* widget, GxbLoader* loader, const GxbNode* child);
    // The keys both binary passes apply straight to the widget (flags, types, tags, name,
    // scale, rotation, visibility, z order, layout parameter); false for any other key.
    static bool applyBinaryWidgetKey(gx::ui::Widget* widget, GxbLoader* loader, const GxbNode* child,
                                     const std::string& key, const char* value);
    // The "layoutParameter" node of the binary form.
    static void applyBinaryLayoutParameter(gx::ui::Widget* widget, GxbLoader* loader, const GxbNode* parameter);

    gx::GXPoint m_pendingSizePercent;
    gx::GXPoint m_pendingPositionPercent;
    gx::GXSize m_pendingSize;
    gx::gxColor3B m_pendingColor{255, 255, 255};
    int m_pendingOpacity = 0;
    gx::GXPoint m_pendingPosition;
    bool m_pendingAdaptScreen = false;
    gx::GXPoint m_pendingAnchorPoint;
};

}  // namespace gx::extension
