// The per-kind setters of the version-0300 reader.
#include "studio/reader/WidgetPropertiesReader.h"

#include "engine/GXDirector.h"
#include "studio/gui/Button.h"
#include "studio/gui/CheckBox.h"
#include "studio/gui/ImageView.h"
#include "studio/gui/Label.h"
#include "studio/gui/LabelAtlas.h"
#include "studio/gui/LabelBMFont.h"
#include "studio/gui/Layout.h"
#include "studio/gui/LayoutParameter.h"
#include "studio/gui/ListView.h"
#include "studio/gui/LoadingBar.h"
#include "studio/gui/ScrollView.h"
#include "studio/gui/Slider.h"
#include "studio/gui/TextField.h"
#include "studio/gui/Widget.h"
#include "studio/reader/ReaderSupport.h"
#include "studio/reader/ReaderWidgetOptions.h"

namespace gx::extension {

namespace {

using readersupport::capInsets;
using readersupport::cutToInt;
using readersupport::enumFrom;
using readersupport::json;
using readersupport::text;

}  // namespace

// Common first step of the version-0300 setters: size and position modes, their percentages, the
// shared options and last the layout parameter. Its body does not call setSize; applyLayoutKeys
// does so for layouts and setLoadingBarProps for scale9 bars.
void WidgetPropertiesReader0300::setWidgetProps(gx::ui::Widget* widget, const rapidjson::Value& options) {
    if (json()->hasMember(options, "ignoreSize")) widget->setIgnoreSize(json()->getBoolValue(options, "ignoreSize"));
    widget->setSizeType(enumFrom<gx::ui::SizeType>(json()->getIntValue(options, "sizeType"), gx::ui::SIZE_PERCENT));
    widget->setPositionType(
        enumFrom<gx::ui::PositionType>(json()->getIntValue(options, "positionType"), gx::ui::POSITION_PERCENT));
    widget->setSizePercent(
        gx::GXPoint(json()->getFloatValue(options, "sizePercentX"), json()->getFloatValue(options, "sizePercentY")));
    widget->setPositionPercent(gx::GXPoint(json()->getFloatValue(options, "positionPercentX"),
                                           json()->getFloatValue(options, "positionPercentY")));
    // The shared options must come before the test below, which leaves the method for a widget
    // without a layout parameter.
    readersupport::applyJsonWidgetOptions(widget, options);
    // Code added after this line runs only for widgets that have a layoutParameter entry.
    if (!json()->hasMember(options, "layoutParameter")) return;

    const rapidjson::Value& parameter = json()->getMember(options, "layoutParameter");
    gx::ui::LayoutParameter* made = nullptr;
    // Type 1 makes a linear parameter and type 2 a relative one. Both cases fill in made, so it is
    // not null once the switch is passed.
    switch (json()->getIntValue(parameter, "type")) {
        case 2: {
            gx::ui::RelativeLayoutParameter* relative = gx::ui::RelativeLayoutParameter::create();
            // The empty string is the fallback for a missing name. The form of getStringValue
            // without a fallback can give null, which other setters here test for.
            relative->setRelativeName(json()->getStringValue(parameter, "relativeName", ""));
            relative->setRelativeToName(json()->getStringValue(parameter, "relativeToName", ""));
            relative->setAlign(enumFrom<gx::ui::RelativeAlign>(json()->getIntValue(parameter, "align"),
                                                               gx::ui::RELATIVE_LOCATION_BELOW_RIGHTALIGN));
            made = relative;
            break;
        }
        case 1: {
            gx::ui::LinearLayoutParameter* linear = gx::ui::LinearLayoutParameter::create();
            linear->setGravity(enumFrom<gx::ui::LinearGravity>(json()->getIntValue(parameter, "gravity"),
                                                               gx::ui::LINEAR_GRAVITY_CENTER_HORIZONTAL));
            made = linear;
            break;
        }
        // Another type leaves the layout parameter the widget already has untouched, and its
        // margins are not read.
        default: return;
    }
    // Margins apply to both kinds, so they are set once through the base pointer. The order is
    // left, top, right, bottom, with marginDown supplying the bottom.
    made->setMargin(gx::ui::LayoutMargin(
        json()->getFloatValue(parameter, "marginLeft"), json()->getFloatValue(parameter, "marginTop"),
        json()->getFloatValue(parameter, "marginRight"), json()->getFloatValue(parameter, "marginDown")));
    widget->setLayoutParameter(made);
}

// Common last step, run once the textures and options of the kind are in place. The version-0250
// reader uses the same helper.
void WidgetPropertiesReader0300::setColorProps(gx::ui::Widget* widget, const rapidjson::Value& options) {
    readersupport::applyJsonColourOptions(widget, options);
}

// Unlike the version-0250 format, where one flag covers the whole widget, each state image here is
// an entry of its own. The images are therefore loaded one by one, each with its own file and
// type, and one button can mix both sorts of resource.
void WidgetPropertiesReader0300::setButtonProps(gx::ui::Widget* widget, const rapidjson::Value& options) {
    setWidgetProps(widget, options);
    if (auto* button = dynamic_cast<gx::ui::Button*>(widget)) {
        const bool scale9 = json()->getBoolValue(options, "scale9Enable");
        button->setScale9Enabled(scale9);
        // The lambda tells the shared helper which loader to feed with the file and type it finds.
        // It captures the local button by reference, so it may only be called while this setter is
        // running.
        readersupport::loadJsonResource(options, "normalData", m_fileDirectory,
                                        [&](const char* f, int t) { button->loadTextureNormal(f, t); });
        readersupport::loadJsonResource(options, "pressedData", m_fileDirectory,
                                        [&](const char* f, int t) { button->loadTexturePressed(f, t); });
        readersupport::loadJsonResource(options, "disabledData", m_fileDirectory,
                                        [&](const char* f, int t) { button->loadTextureDisabled(f, t); });
        // Gets the flag that was given to the button above, so the button and the helper work from
        // one reading of scale9Enable.
        readersupport::applyJsonButtonOptions(button, options, scale9);
    }
    setColorProps(widget, options);
}

// Loads five images independently, each from its own resource entry. The key names end in Data,
// which sets them apart from the plain string keys of the version-0250 format.
void WidgetPropertiesReader0300::setCheckBoxProps(gx::ui::Widget* widget, const rapidjson::Value& options) {
    setWidgetProps(widget, options);
    if (auto* box = dynamic_cast<gx::ui::CheckBox*>(widget)) {
        readersupport::loadJsonResource(options, "backGroundBoxData", m_fileDirectory,
                                        [&](const char* f, int t) { box->loadTextureBackGround(f, t); });
        readersupport::loadJsonResource(options, "backGroundBoxSelectedData", m_fileDirectory,
                                        [&](const char* f, int t) { box->loadTextureBackGroundSelected(f, t); });
        readersupport::loadJsonResource(options, "frontCrossData", m_fileDirectory,
                                        [&](const char* f, int t) { box->loadTextureFrontCross(f, t); });
        readersupport::loadJsonResource(options, "backGroundBoxDisabledData", m_fileDirectory,
                                        [&](const char* f, int t) { box->loadTextureBackGroundDisabled(f, t); });
        readersupport::loadJsonResource(options, "frontCrossDisabledData", m_fileDirectory,
                                        [&](const char* f, int t) { box->loadTextureFrontCrossDisabled(f, t); });
    }
    setColorProps(widget, options);
}

// Here the texture is loaded before the scale9 flag is set, the reverse of the order in the
// version-0250 setter.
void WidgetPropertiesReader0300::setImageViewProps(gx::ui::Widget* widget, const rapidjson::Value& options) {
    setWidgetProps(widget, options);
    if (auto* image = dynamic_cast<gx::ui::ImageView*>(widget)) {
        readersupport::loadJsonResource(options, "fileNameData", m_fileDirectory,
                                        [&](const char* f, int t) { image->loadTexture(f, t); });
        const bool scale9 = json()->getBoolValue(options, "scale9Enable");
        image->setScale9Enabled(scale9);
        // Without scale9 the size and cap inset keys are not looked at.
        if (scale9) {
            readersupport::applyJsonScale9Size(image, options);
            image->setCapInsets(capInsets(options));
        }
    }
    setColorProps(widget, options);
}

void WidgetPropertiesReader0300::setLabelProps(gx::ui::Widget* widget, const rapidjson::Value& options) {
    setWidgetProps(widget, options);
    if (auto* label = dynamic_cast<gx::ui::Label*>(widget)) readersupport::applyJsonLabelOptions(label, options);
    setColorProps(widget, options);
}

// Sets up the atlas only when the widget is a LabelAtlas, all five keys exist, the map's
// resourceType is 0 and its path is not empty. If one condition fails, the atlas is not given any
// properties, but the common and colour options still apply.
void WidgetPropertiesReader0300::setLabelAtlasProps(gx::ui::Widget* widget, const rapidjson::Value& options) {
    setWidgetProps(widget, options);
    auto* atlas = dynamic_cast<gx::ui::LabelAtlas*>(widget);
    const bool complete = json()->hasMember(options, "stringValue") && json()->hasMember(options, "charMapFileData") &&
                          json()->hasMember(options, "itemWidth") && json()->hasMember(options, "itemHeight") &&
                          json()->hasMember(options, "startCharMap");
    const rapidjson::Value& map = json()->getMember(options, "charMapFileData");
    const std::string path = text(map, "path");
    // Only resourceType 0 is accepted, because the path is always joined to m_fileDirectory below.
    if (atlas != nullptr && complete && json()->getIntValue(map, "resourceType") == 0 && !path.empty()) {
        // Item sizes go in as the file gives them: 32 stays 32. The version-0250 setter divides
        // them by the content scale factor first.
        atlas->setProperties(text(options, "stringValue"), m_fileDirectory + path,
                             json()->getIntValue(options, "itemWidth"), json()->getIntValue(options, "itemHeight"),
                             text(options, "startCharMap"));
    }
    setColorProps(widget, options);
}

// The font file and the text are handled separately, so a font entry that is not accepted still
// lets the text through.
void WidgetPropertiesReader0300::setLabelBMFontProps(gx::ui::Widget* widget, const rapidjson::Value& options) {
    setWidgetProps(widget, options);
    if (auto* label = dynamic_cast<gx::ui::LabelBMFont*>(widget)) {
        const rapidjson::Value& file = json()->getMember(options, "fileNameData");
        // For a resourceType other than 0 the font file is not touched. For 0 it is always set,
        // with an empty string when the path is missing.
        if (json()->getIntValue(file, "resourceType") == 0) {
            const char* path = json()->getStringValue(file, "path");
            // The joined string is a temporary, and its pointer is valid only until this statement
            // ends.
            label->setFntFile(path != nullptr ? (m_fileDirectory + path).c_str() : "");
        }
        label->setText(text(options, "text").c_str());
    }
    setColorProps(widget, options);
}

// The texture goes in first, then the scale9 settings, then direction and percent.
void WidgetPropertiesReader0300::setLoadingBarProps(gx::ui::Widget* widget, const rapidjson::Value& options) {
    setWidgetProps(widget, options);
    if (auto* bar = dynamic_cast<gx::ui::LoadingBar*>(widget)) {
        readersupport::loadJsonResource(options, "textureData", m_fileDirectory,
                                        [&](const char* f, int t) { bar->loadTexture(f, t); });
        const bool scale9 = json()->getBoolValue(options, "scale9Enable");
        bar->setScale9Enabled(scale9);
        // Width and height are applied here only for a scale9 bar; for other bars this method does
        // not read them.
        if (scale9) {
            bar->setCapInsets(capInsets(options));
            bar->setSize(gx::GXSize(json()->getFloatValue(options, "width"), json()->getFloatValue(options, "height")));
        }
        bar->setDirection(json()->getIntValue(options, "direction"));
        bar->setPercent(json()->getIntValue(options, "percent"));
    }
    setColorProps(widget, options);
}

void WidgetPropertiesReader0300::setSliderProps(gx::ui::Widget* widget, const rapidjson::Value& options) {
    setWidgetProps(widget, options);
    if (auto* slider = dynamic_cast<gx::ui::Slider*>(widget)) {
        const bool scale9 = json()->getBoolValue(options, "barTextureScale9Enable");
        slider->setScale9Enabled(scale9);
        if (json()->hasMember(options, "barFileName")) {
            readersupport::loadJsonResource(options, "barFileNameData", m_fileDirectory,
                                            [&](const char* f, int t) { slider->loadBarTexture(f, t); });
            if (scale9) {
                // Combines the length from the file with the slider's current content height: a
                // length of 300 and a height of 20 give 300 by 20. The height is read after the
                // bar texture step, so this must stay behind it.
                slider->setSize(gx::GXSize(json()->getFloatValue(options, "length"), slider->getContentSize().height));
            }
        }
        // The three ball images are separate resources, each with its own type, where the
        // version-0250 setter passes them together under one type.
        readersupport::loadJsonResource(options, "ballNormalData", m_fileDirectory,
                                        [&](const char* f, int t) { slider->loadBallTextureNormal(f, t); });
        readersupport::loadJsonResource(options, "ballPressedData", m_fileDirectory,
                                        [&](const char* f, int t) { slider->loadBallTexturePressed(f, t); });
        readersupport::loadJsonResource(options, "ballDisabledData", m_fileDirectory,
                                        [&](const char* f, int t) { slider->loadBallTextureDisabled(f, t); });
        slider->setPercent(json()->getIntValue(options, "percent"));
        readersupport::loadJsonResource(options, "progressBarData", m_fileDirectory,
                                        [&](const char* f, int t) { slider->loadProgressBarTexture(f, t); });
    }
    setColorProps(widget, options);
}

// The keys of the text field are read by the helper shared with the version-0250 reader, so both
// formats change together.
void WidgetPropertiesReader0300::setTextFieldProps(gx::ui::Widget* widget, const rapidjson::Value& options) {
    setWidgetProps(widget, options);
    if (auto* field = dynamic_cast<gx::ui::TextField*>(widget))
        readersupport::applyJsonTextFieldOptions(field, options);
    setColorProps(widget, options);
}

// Holds the options that panels, page views, scroll views and list views share through
// setLayoutProps. It returns at once for a widget that is not a Layout.
void WidgetPropertiesReader0300::applyLayoutKeys(gx::ui::Widget* widget, const rapidjson::Value& options) {
    auto* layout = dynamic_cast<gx::ui::Layout*>(widget);
    if (layout == nullptr) return;
    // With adaptScreen set, the window size replaces the stored one: a panel saved as 480 by 320
    // becomes 960 by 640 in a window of that size, and its width and height are not read.
    if (json()->getBoolValue(options, "adaptScreen")) {
        layout->setSize(gx::GXDirector::sharedDirector()->getWinSize());
    } else {
        layout->setSize(gx::GXSize(json()->getFloatValue(options, "width"), json()->getFloatValue(options, "height")));
    }
    // Returns whether the background uses scale9. The cap insets further down are read only in
    // that case, after the image has been set.
    const bool scale9 = readersupport::applyJsonLayoutBackground(layout, options);
    readersupport::loadJsonResource(options, "backGroundImageData", m_fileDirectory,
                                    [&](const char* f, int t) { layout->setBackGroundImage(f, t); });
    if (scale9) layout->setBackGroundImageCapInsets(capInsets(options));
    // The number in the file is the enumerator's own value, so renumbering LayoutType would change
    // how existing files load.
    layout->setLayoutType(static_cast<gx::ui::LayoutType>(json()->getIntValue(options, "layoutType")));
}

// Complete sequence for a panel, including the colour step. Setters that build on it need to add
// only what is special to their kind.
void WidgetPropertiesReader0300::setLayoutProps(gx::ui::Widget* widget, const rapidjson::Value& options) {
    setWidgetProps(widget, options);
    applyLayoutKeys(widget, options);
    setColorProps(widget, options);
}

// A page view has no keys of its own here. The call already covers the common, layout and colour
// options.
void WidgetPropertiesReader0300::setPageViewProps(gx::ui::Widget* widget, const rapidjson::Value& options) {
    setLayoutProps(widget, options);
}

// Adds the scroll options to a fully configured layout, then applies the colour options again
// after those of setLayoutProps.
void WidgetPropertiesReader0300::setScrollViewProps(gx::ui::Widget* widget, const rapidjson::Value& options) {
    setLayoutProps(widget, options);
    if (auto* view = dynamic_cast<gx::ui::ScrollView*>(widget)) readersupport::applyJsonScrollOptions(view, options);
    setColorProps(widget, options);
}

// Extends setLayoutProps with the list keys. The colour options were applied there and are not
// repeated, unlike in setScrollViewProps.
void WidgetPropertiesReader0300::setListViewProps(gx::ui::Widget* widget, const rapidjson::Value& options) {
    setLayoutProps(widget, options);
    if (auto* list = dynamic_cast<gx::ui::ListView*>(widget)) {
        list->setInnerContainerSize(
            gx::GXSize(json()->getFloatValue(options, "innerWidth"), json()->getFloatValue(options, "innerHeight")));
        // The direction is read as a float and then made an integer, so a stored 2.0 selects the
        // enumerator with value 2. As with gravity below, the file holds the enumerator's number.
        list->setDirection(static_cast<gx::ui::ScrollDirection>(cutToInt(json()->getFloatValue(options, "direction"))));
        list->setGravity(static_cast<gx::ui::ListViewGravity>(json()->getIntValue(options, "gravity")));
        list->setItemMargin(json()->getFloatValue(options, "itemMargin"));
    }
}

}  // namespace gx::extension
