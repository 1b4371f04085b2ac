/*
 * Turns the JSON of the old widget format into a tree of live widgets. widgetFromJsonValue looks
 * up an entry's class name in a table that pairs a factory with a setter, applies the options to
 * the new widget, then recurses into the children and attaches them. The setters wrap the keys of
 * their kind between setWidgetProps and setColorProps. Image names go through imageName, which
 * puts m_fileDirectory in front of loose files, so that member must be set before an entry is
 * read. The binary entry points build nothing and return null.
 */
#include "studio/reader/WidgetPropertiesReader.h"

#include "engine/GXDirector.h"
#include "studio/gui/Button.h"
#include "studio/gui/CheckBox.h"
#include "studio/gui/ImageView.h"
#include "studio/gui/Label.h"
#include "studio/gui/LabelAtlas.h"
#include "studio/gui/LabelBMFont.h"
#include "studio/gui/Layout.h"
#include "studio/gui/LoadingBar.h"
#include "studio/gui/ScrollView.h"
#include "studio/gui/Slider.h"
#include "studio/gui/TextField.h"
#include "studio/gui/Widget.h"
#include "studio/reader/ReaderSupport.h"
#include "studio/reader/ReaderWidgetOptions.h"

#include <cmath>
#include <cstring>

namespace gx::extension {

namespace {

using readersupport::capInsets;
using readersupport::cutToInt;
using readersupport::json;
using readersupport::text;

// Turns an empty name into a null pointer, which is what the texture loaders get for an image the
// options do not name. The result points into the argument, so the string must outlive the call
// that uses it; the named locals in the setters see to that.
const char* orNull(const std::string& name) { return name.empty() ? nullptr : name.c_str(); }

// The old files' widget classes with their setters.
using Setter = void (WidgetPropertiesReader0250::*)(gx::ui::Widget*, const rapidjson::Value&);
// One row of the class table. The factory and the setter must belong to the same kind, because a
// setter whose dynamic_cast fails skips the options of its kind.
struct OldClass {
    const char* name;
    gx::ui::Widget* (*create)();
    // A pointer to member, so the caller supplies the reader through this->* and the setter can
    // reach m_fileDirectory.
    Setter setter;
};

// Gives the factories of the different widget classes one common signature. A function that
// returns a derived pointer does not convert to the type of OldClass::create, whereas the value
// returned here converts to a Widget pointer.
template <typename T>
gx::ui::Widget* make() {
    return T::create();
}

// Several names can share a class: TextButton becomes a Button, TextArea a Label and DragPanel a
// ScrollView. The search stops at the first match, so a second row with the same name would have
// no effect. A kind without a row yields no widget.
const OldClass kOldClasses[] = {
    {"Button", &make<gx::ui::Button>, &WidgetPropertiesReader0250::setButtonProps},
    {"TextButton", &make<gx::ui::Button>, &WidgetPropertiesReader0250::setButtonProps},
    {"CheckBox", &make<gx::ui::CheckBox>, &WidgetPropertiesReader0250::setCheckBoxProps},
    {"Label", &make<gx::ui::Label>, &WidgetPropertiesReader0250::setLabelProps},
    {"TextArea", &make<gx::ui::Label>, &WidgetPropertiesReader0250::setLabelProps},
    {"LabelAtlas", &make<gx::ui::LabelAtlas>, &WidgetPropertiesReader0250::setLabelAtlasProps},
    {"LabelBMFont", &make<gx::ui::LabelBMFont>, &WidgetPropertiesReader0250::setLabelBMFontProps},
    {"LoadingBar", &make<gx::ui::LoadingBar>, &WidgetPropertiesReader0250::setLoadingBarProps},
    {"TextField", &make<gx::ui::TextField>, &WidgetPropertiesReader0250::setTextFieldProps},
    {"ImageView", &make<gx::ui::ImageView>, &WidgetPropertiesReader0250::setImageViewProps},
    {"Slider", &make<gx::ui::Slider>, &WidgetPropertiesReader0250::setSliderProps},
    {"Panel", &make<gx::ui::Layout>, &WidgetPropertiesReader0250::setLayoutProps},
    {"ScrollView", &make<gx::ui::ScrollView>, &WidgetPropertiesReader0250::setScrollViewProps},
    {"DragPanel", &make<gx::ui::ScrollView>, &WidgetPropertiesReader0250::setScrollViewProps},
};

}  // namespace

gx::ui::Widget* WidgetPropertiesReader0250::buildFromJson(const rapidjson::Value& document, const char* fileDirectory,
                                                          const char* fileName) {
    return buildDocumentFromJson(document, fileDirectory, fileName);
}

// Builds the widget of one entry and, by recursion, what lies below it. The options are applied
// before children are added, and a child arrives with its own subtree already attached. The result
// is null when enterEntry refuses the entry, when the class name is missing or not in the table,
// or when the factory yields null.
gx::ui::Widget* WidgetPropertiesReader0250::widgetFromJsonValue(const rapidjson::Value& entry) {
    // A successful enterEntry is paired with the leaveEntry at the end. A refused entry returns
    // without it, but a new early return further down would have to call leaveEntry first.
    if (!enterEntry()) return nullptr;
    const char* className = json()->getStringValue(entry, "classname");
    const rapidjson::Value& options = json()->getMember(entry, "options");
    gx::ui::Widget* widget = nullptr;
    if (className != nullptr) {
        for (const OldClass& kind : kOldClasses) {
            // The match is exact and case-sensitive: "Panel" finds its row, while "panel" runs
            // through the table without a result.
            if (std::strcmp(kind.name, className) != 0) continue;
            widget = kind.create();
            // The setters use the widget without testing it, so null must be stopped here.
            if (widget != nullptr) (this->*kind.setter)(widget, options);
            break;
        }
    }
    // Children are read even when this entry gave no widget, but a child is attached only when
    // both it and its parent exist. The order in the array is the order of the addChild calls.
    const int children = json()->getArrayCount(entry, "children");
    for (int i = 0; i < children; ++i) {
        gx::ui::Widget* child = widgetFromJsonValue(json()->getArrayMemberItem(entry, "children", i));
        if (child != nullptr && widget != nullptr) widget->addChild(child);
    }
    leaveEntry();
    return widget;
}

// Does nothing in this version: setters are reached through kOldClasses, not through a
// WidgetReaderProtocol.
void WidgetPropertiesReader0250::applyReaderToJson(WidgetReaderProtocol*, gx::ui::Widget*, const rapidjson::Value&) {}

void WidgetPropertiesReader0250::applyCustomProperties(const std::string&, gx::ui::Widget*, const rapidjson::Value&) {}

// This version has no binary path, so callers get null whatever the loader holds and must be ready
// for it.
gx::ui::Widget* WidgetPropertiesReader0250::buildFromBinary(GxbLoader*, GxbNode*, const char*) { return nullptr; }

gx::ui::Widget* WidgetPropertiesReader0250::widgetFromBinaryNode(GxbLoader*, GxbNode*) { return nullptr; }

void WidgetPropertiesReader0250::applyReaderToBinary(WidgetReaderProtocol*, gx::ui::Widget*, GxbLoader*, GxbNode*) {}

// Resolves an image key to the name a texture loader expects. With m_fileDirectory "ui/" and the
// value "a.png", a loose image gives "ui/a.png" and type 0; with useMergedTexture set it gives
// "a.png" and type 1. The type is written before the name is checked, so it is valid even when a
// missing or empty name returns an empty string.
std::string WidgetPropertiesReader0250::imageName(const rapidjson::Value& options, const char* key, int* type) const {
    const bool merged = json()->getBoolValue(options, "useMergedTexture");
    *type = merged ? 1 : 0;
    const char* name = json()->getStringValue(options, key);
    if (name == nullptr || name[0] == '\0') return {};
    return merged ? std::string(name) : m_fileDirectory + name;
}

// Common first step of the setters. It runs before the cast to the concrete kind, so these options
// reach the widget even if that cast fails. Without an ignoreSize key the widget keeps the setting
// it was created with.
void WidgetPropertiesReader0250::setWidgetProps(gx::ui::Widget* widget, const rapidjson::Value& options) {
    if (json()->hasMember(options, "ignoreSize")) widget->setIgnoreSize(json()->getBoolValue(options, "ignoreSize"));
    widget->setSize(gx::GXSize(json()->getFloatValue(options, "width"), json()->getFloatValue(options, "height")));
    readersupport::applyJsonWidgetOptions(widget, options);
}

void WidgetPropertiesReader0250::setColorProps(gx::ui::Widget* widget, const rapidjson::Value& options) {
    readersupport::applyJsonColourOptions(widget, options);
}

// Loads the three state images in one call with a single type. That works because imageName takes
// the type from useMergedTexture alone, so the three lookups write the same value into it.
void WidgetPropertiesReader0250::setButtonProps(gx::ui::Widget* widget, const rapidjson::Value& options) {
    setWidgetProps(widget, options);
    if (auto* button = dynamic_cast<gx::ui::Button*>(widget)) {
        const bool scale9 = json()->getBoolValue(options, "scale9Enable");
        button->setScale9Enabled(scale9);
        int type = 0;
        const std::string normal = imageName(options, "normal", &type);
        const std::string pressed = imageName(options, "pressed", &type);
        const std::string disabled = imageName(options, "disabled", &type);
        button->loadTextures(orNull(normal), orNull(pressed), orNull(disabled), type);
        readersupport::applyJsonButtonOptions(button, options, scale9);
    }
    setColorProps(widget, options);
}

// Follows setButtonProps with five images under one shared type. An image without a name is passed
// as null and does not hold back the others.
void WidgetPropertiesReader0250::setCheckBoxProps(gx::ui::Widget* widget, const rapidjson::Value& options) {
    setWidgetProps(widget, options);
    if (auto* box = dynamic_cast<gx::ui::CheckBox*>(widget)) {
        int type = 0;
        const std::string background = imageName(options, "backGroundBox", &type);
        const std::string selected = imageName(options, "backGroundBoxSelected", &type);
        const std::string cross = imageName(options, "frontCross", &type);
        const std::string backgroundDisabled = imageName(options, "backGroundBoxDisabled", &type);
        const std::string crossDisabled = imageName(options, "frontCrossDisabled", &type);
        box->loadTextures(orNull(background), orNull(selected), orNull(cross), orNull(backgroundDisabled),
                          orNull(crossDisabled), type);
    }
    setColorProps(widget, options);
}

void WidgetPropertiesReader0250::setImageViewProps(gx::ui::Widget* widget, const rapidjson::Value& options) {
    setWidgetProps(widget, options);
    if (auto* image = dynamic_cast<gx::ui::ImageView*>(widget)) {
        int type = 0;
        const std::string file = imageName(options, "fileName", &type);
        const bool scale9 = json()->getBoolValue(options, "scale9Enable");
        image->setScale9Enabled(scale9);
        image->loadTexture(orNull(file), type);
        // The scale9 size and cap insets are looked at only when the flag is set.
        if (scale9) {
            readersupport::applyJsonScale9Size(image, options);
            image->setCapInsets(capInsets(options));
        }
    }
    setColorProps(widget, options);
}

// The label keys are read by a shared helper that the version-0300 setter calls too, so a change
// there affects both formats.
void WidgetPropertiesReader0250::setLabelProps(gx::ui::Widget* widget, const rapidjson::Value& options) {
    setWidgetProps(widget, options);
    if (auto* label = dynamic_cast<gx::ui::Label*>(widget)) readersupport::applyJsonLabelOptions(label, options);
    setColorProps(widget, options);
}

// Calls setProperties only when all five keys exist and the map name is not empty; otherwise just
// the common and colour options apply. The map is taken as a file under m_fileDirectory, with
// useMergedTexture playing no part.
void WidgetPropertiesReader0250::setLabelAtlasProps(gx::ui::Widget* widget, const rapidjson::Value& options) {
    setWidgetProps(widget, options);
    auto* atlas = dynamic_cast<gx::ui::LabelAtlas*>(widget);
    const bool complete = json()->hasMember(options, "stringValue") && json()->hasMember(options, "charMapFile") &&
                          json()->hasMember(options, "itemWidth") && json()->hasMember(options, "itemHeight") &&
                          json()->hasMember(options, "startCharMap");
    const std::string map = text(options, "charMapFile");
    if (atlas != nullptr && complete && !map.empty()) {
        // Item sizes are divided by the content scale factor before the atlas gets them: an
        // itemWidth of 32 at factor 2 becomes 16. The cast to float keeps the fraction until
        // cutToInt makes an integer of it.
        const float scale = gx::GXDirector::sharedDirector()->getContentScaleFactor();
        atlas->setProperties(text(options, "stringValue"), m_fileDirectory + map,
                             cutToInt(static_cast<float>(json()->getIntValue(options, "itemWidth")) / scale),
                             cutToInt(static_cast<float>(json()->getIntValue(options, "itemHeight")) / scale),
                             text(options, "startCharMap"));
    }
    setColorProps(widget, options);
}

void WidgetPropertiesReader0250::setLabelBMFontProps(gx::ui::Widget* widget, const rapidjson::Value& options) {
    setWidgetProps(widget, options);
    if (auto* label = dynamic_cast<gx::ui::LabelBMFont*>(widget)) {
        const char* file = json()->getStringValue(options, "fileName");
        // The joined path is a temporary that lives until the end of this statement, so the
        // pointer is good only during the call. A missing name passes an empty string instead of
        // skipping the call.
        label->setFntFile(file != nullptr ? (m_fileDirectory + file).c_str() : "");
        label->setText(text(options, "text").c_str());
    }
    setColorProps(widget, options);
}

void WidgetPropertiesReader0250::setLoadingBarProps(gx::ui::Widget* widget, const rapidjson::Value& options) {
    setWidgetProps(widget, options);
    if (auto* bar = dynamic_cast<gx::ui::LoadingBar*>(widget)) {
        int type = 0;
        const std::string texture = imageName(options, "texture", &type);
        bar->loadTexture(orNull(texture), type);
        bar->setDirection(json()->getIntValue(options, "direction"));
        bar->setPercent(json()->getIntValue(options, "percent"));
    }
    setColorProps(widget, options);
}

void WidgetPropertiesReader0250::setSliderProps(gx::ui::Widget* widget, const rapidjson::Value& options) {
    setWidgetProps(widget, options);
    if (auto* slider = dynamic_cast<gx::ui::Slider*>(widget)) {
        const bool scale9 = json()->getBoolValue(options, "barTextureScale9Enable");
        slider->setScale9Enabled(scale9);
        int type = 0;
        // The bar texture is loaded only when its key exists, while the ball and progress textures
        // below are loaded in any case, with null for a missing name.
        if (json()->hasMember(options, "barFileName")) {
            const std::string bar = imageName(options, "barFileName", &type);
            slider->loadBarTexture(orNull(bar), type);
            if (scale9) {
                // Only the width comes from the file. The height is the content height as it
                // stands after the bar texture was loaded, so this has to follow loadBarTexture: a
                // length of 200 on a content height of 14 gives 200 by 14.
                slider->setSize(gx::GXSize(json()->getFloatValue(options, "length"), slider->getContentSize().height));
            }
        }
        const std::string normal = imageName(options, "ballNormal", &type);
        const std::string pressed = imageName(options, "ballPressed", &type);
        const std::string disabled = imageName(options, "ballDisabled", &type);
        slider->loadBallTextures(orNull(normal), orNull(pressed), orNull(disabled), type);
        slider->setPercent(json()->getIntValue(options, "percent"));
        const std::string progress = imageName(options, "progressBarFileName", &type);
        slider->loadProgressBarTexture(orNull(progress), type);
    }
    setColorProps(widget, options);
}

void WidgetPropertiesReader0250::setTextFieldProps(gx::ui::Widget* widget, const rapidjson::Value& options) {
    setWidgetProps(widget, options);
    if (auto* field = dynamic_cast<gx::ui::TextField*>(widget))
        readersupport::applyJsonTextFieldOptions(field, options);
    setColorProps(widget, options);
}

// Applies the options that panels and scroll views have in common. A widget that is not a Layout
// is left alone, so callers need no check of their own.
void WidgetPropertiesReader0250::applyLayoutKeys(gx::ui::Widget* widget, const rapidjson::Value& options) {
    auto* layout = dynamic_cast<gx::ui::Layout*>(widget);
    if (layout == nullptr) return;
    // The helper reports whether the background uses scale9, and that answer decides below whether
    // cap insets are read.
    const bool scale9 = readersupport::applyJsonLayoutBackground(layout, options);
    int type = 0;
    const std::string image = imageName(options, "backGroundImage", &type);
    layout->setBackGroundImage(orNull(image), type);
    if (scale9) layout->setBackGroundImageCapInsets(capInsets(options));
}

void WidgetPropertiesReader0250::setLayoutProps(gx::ui::Widget* widget, const rapidjson::Value& options) {
    setWidgetProps(widget, options);
    applyLayoutKeys(widget, options);
    setColorProps(widget, options);
}

// Builds on setLayoutProps and adds the scroll options. The colour options run twice, at the end
// of setLayoutProps and again once the scroll options are in.
void WidgetPropertiesReader0250::setScrollViewProps(gx::ui::Widget* widget, const rapidjson::Value& options) {
    setLayoutProps(widget, options);
    if (auto* view = dynamic_cast<gx::ui::ScrollView*>(widget)) readersupport::applyJsonScrollOptions(view, options);
    setColorProps(widget, options);
}

}  // namespace gx::extension
