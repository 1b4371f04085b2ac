#pragma once
// Builders of a GUI file's widget tree. GUIReader chooses one by the file's version, uses it
// for that one file and deletes it: WidgetPropertiesReader0250 for old files (a fixed class
// table), WidgetPropertiesReader0300 for newer ones (widgets and per-class readers made by
// name through the object factory). Both share the document walk of buildFromJson.

#include "engine/GXObject.h"

#include <rapidjson/document.h>

#include <string>

namespace gx::ui {
class Widget;
}

namespace gx::extension {

class GxbLoader;
class GxbNode;
class WidgetReaderProtocol;

class WidgetPropertiesReader : public gx::GXObject {
public:
    // Entries nested deeper than this are dropped (with one log line per file), so that a
    // hostile file cannot exhaust the stack; editor files come nowhere near it.
    static constexpr int kMaxWidgetDepth = 256;

    // The document: textures, design size, the root from "widgetTree" sized to the design
    // size when it has no size of its own, and the "animation" section. Null when there is no
    // root (text that did not parse, no "widgetTree", a root of an unknown class).
    virtual gx::ui::Widget* buildFromJson(const rapidjson::Value& document, const char* fileDirectory,
                                          const char* fileName) = 0;
    // One widget entry with its subtree; null when its class gives no widget.
    virtual gx::ui::Widget* widgetFromJsonValue(const rapidjson::Value& entry) = 0;
    virtual void applyReaderToJson(WidgetReaderProtocol* reader, gx::ui::Widget* widget,
                                   const rapidjson::Value& options) = 0;
    virtual void applyCustomProperties(const std::string& className, gx::ui::Widget* widget,
                                       const rapidjson::Value& customProperties) = 0;
    // The binary (gxb) form of the same document.
    virtual gx::ui::Widget* buildFromBinary(GxbLoader* loader, GxbNode* root, const char* fileName) = 0;
    virtual gx::ui::Widget* widgetFromBinaryNode(GxbLoader* loader, GxbNode* node) = 0;
    virtual void applyReaderToBinary(WidgetReaderProtocol* reader, gx::ui::Widget* widget, GxbLoader* loader,
                                     GxbNode* options) = 0;

    // "Panel" → "Layout", "TextArea" → "Label", "TextButton" → "Button"; others unchanged.
    static std::string widgetClassNameFor(const std::string& className);
    // "Panel" → "Layout", "LabelArea" → "Label", "TextButton" → "Button", then + "Reader".
    static std::string readerClassNameFor(const std::string& className);
    // The factory's object of the widget class name, when it is a widget.
    static gx::ui::Widget* createWidgetByClassName(const std::string& className);
    // The factory's object of the name, when it is a widget reader (a shared instance).
    static WidgetReaderProtocol* createReaderByName(const std::string& readerName);
    // The reader name of the widget's most derived class; "WidgetReader" for any other widget,
    // empty for none.
    static std::string readerClassNameForWidget(gx::ui::Widget* widget);

    const std::string& getFileDirectory() const { return m_fileDirectory; }

protected:
    // The document walk both readers share.
    gx::ui::Widget* buildDocumentFromJson(const rapidjson::Value& document, const char* fileDirectory,
                                          const char* fileName);
    // Depth bookkeeping of the tree walk: false (and the entry is to be dropped) beyond
    // kMaxWidgetDepth; every true is matched by leaveEntry.
    bool enterEntry();
    void leaveEntry() { --m_depth; }

    std::string m_fileDirectory;

private:
    int m_depth = 0;
    bool m_depthReported = false;
};

class WidgetPropertiesReader0300 : public WidgetPropertiesReader {
public:
    gx::ui::Widget* buildFromJson(const rapidjson::Value& document, const char* fileDirectory,
                                  const char* fileName) override;
    // The widget by its class name, its options through the reader named after the class (or,
    // failing that, after the widget's type, with the custom-property step), then its
    // children: pages of a page view, items of a list view, plain children otherwise.
    gx::ui::Widget* widgetFromJsonValue(const rapidjson::Value& entry) override;
    void applyReaderToJson(WidgetReaderProtocol* reader, gx::ui::Widget* widget,
                           const rapidjson::Value& options) override;
    // Hands the properties to a custom widget's registered parser; none is registered here.
    void applyCustomProperties(const std::string& className, gx::ui::Widget* widget,
                               const rapidjson::Value& customProperties) override;
    // The binary form: no tree is built from it here (null); applyReaderToBinary hands the
    // options node to the reader.
    gx::ui::Widget* buildFromBinary(GxbLoader* loader, GxbNode* root, const char* fileName) override;
    gx::ui::Widget* widgetFromBinaryNode(GxbLoader* loader, GxbNode* node) override;
    void applyReaderToBinary(WidgetReaderProtocol* reader, gx::ui::Widget* widget, GxbLoader* loader,
                             GxbNode* options) override;

    // Per-kind setters with this version's keys (resource objects, layout parameters, sizes and
    // position percentages). The tree walk uses the per-class readers instead; these stay for
    // callers that set one widget's options directly. Each kind runs setWidgetProps first and
    // setColorProps last.
    virtual void setWidgetProps(gx::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setColorProps(gx::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setButtonProps(gx::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setCheckBoxProps(gx::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setImageViewProps(gx::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setLabelProps(gx::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setLabelAtlasProps(gx::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setLabelBMFontProps(gx::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setLoadingBarProps(gx::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setSliderProps(gx::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setTextFieldProps(gx::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setLayoutProps(gx::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setPageViewProps(gx::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setScrollViewProps(gx::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setListViewProps(gx::ui::Widget* widget, const rapidjson::Value& options);

private:
    // The layout keys shared by layouts, page views, scroll views and list views, without the
    // colour keys.
    void applyLayoutKeys(gx::ui::Widget* widget, const rapidjson::Value& options);
    // A widget read through the fallback reader gets the options' custom properties.
    void applyBinaryCustomProperty(const std::string& className, gx::ui::Widget* widget, GxbLoader* loader,
                                   const GxbNode* options);
    // The object elements of a children array, each read as a widget and attached.
    void addBinaryChildren(gx::ui::Widget* widget, GxbLoader* loader, const GxbNode* children);
};

// Old files: a fixed table of editor class names, flat options with plain image names ("useMergedTexture"
// chooses sprite-frame names over files beside the GUI file), children always plain children.
class WidgetPropertiesReader0250 : public WidgetPropertiesReader {
public:
    gx::ui::Widget* buildFromJson(const rapidjson::Value& document, const char* fileDirectory,
                                  const char* fileName) override;
    // "Button", "TextButton", "CheckBox", "Label", "TextArea", "LabelAtlas", "LabelBMFont",
    // "LoadingBar", "TextField", "ImageView", "Slider", "Panel", "ScrollView", "DragPanel"; any
    // other name gives no widget (its children are dropped).
    gx::ui::Widget* widgetFromJsonValue(const rapidjson::Value& entry) override;
    void applyReaderToJson(WidgetReaderProtocol* reader, gx::ui::Widget* widget,
                           const rapidjson::Value& options) override;
    void applyCustomProperties(const std::string& className, gx::ui::Widget* widget,
                               const rapidjson::Value& customProperties) override;
    // Old files are not read from the binary form: these build and apply nothing.
    gx::ui::Widget* buildFromBinary(GxbLoader* loader, GxbNode* root, const char* fileName) override;
    gx::ui::Widget* widgetFromBinaryNode(GxbLoader* loader, GxbNode* node) override;
    void applyReaderToBinary(WidgetReaderProtocol* reader, gx::ui::Widget* widget, GxbLoader* loader,
                             GxbNode* options) override;

    // Per-kind setters; each runs setWidgetProps first and setColorProps last.
    virtual void setWidgetProps(gx::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setColorProps(gx::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setButtonProps(gx::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setCheckBoxProps(gx::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setImageViewProps(gx::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setLabelProps(gx::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setLabelAtlasProps(gx::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setLabelBMFontProps(gx::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setLoadingBarProps(gx::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setSliderProps(gx::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setTextFieldProps(gx::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setLayoutProps(gx::ui::Widget* widget, const rapidjson::Value& options);
    virtual void setScrollViewProps(gx::ui::Widget* widget, const rapidjson::Value& options);

private:
    // An image name of the options: null for an absent or empty name; with "useMergedTexture"
    // the name as written (type 1), else the file beside the GUI file (type 0).
    std::string imageName(const rapidjson::Value& options, const char* key, int* type) const;
    void applyLayoutKeys(gx::ui::Widget* widget, const rapidjson::Value& options);
};

}  // namespace gx::extension
