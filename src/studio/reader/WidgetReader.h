#pragma once
// Per-class readers of GUI files: each copies one widget's options from the file onto the
// widget. WidgetReader reads the options every widget shares and is the reader of a plain
// widget; the other readers derive from it. Each reader class has one shared instance, which
// the object factory hands out under the class name. Main thread only.

#include "engine/GXObject.h"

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
    // The options node of the binary form; none of it is read here.
    void applyBinaryOptions(gx::ui::Widget* widget, GxbLoader* loader, GxbNode* options) override;

    // The file a JSON resource reference ("resourceType", "path") names: for type 0 the GUI
    // file's directory followed by the path, for type 1 the sprite-frame name as written, the
    // empty text for other types or a missing path. `type` receives the resource type.
    static std::string jsonResourcePath(const rapidjson::Value& resource, int* type);

protected:
    WidgetReader() = default;
};

}  // namespace gx::extension
