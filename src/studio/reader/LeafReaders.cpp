#include "studio/reader/LeafReaders.h"

#include "studio/gui/Button.h"
#include "studio/gui/CheckBox.h"
#include "studio/gui/ImageView.h"
#include "studio/gui/Label.h"
#include "studio/gui/LabelAtlas.h"
#include "studio/gui/LabelBMFont.h"
#include "studio/gui/LoadingBar.h"
#include "studio/gui/Slider.h"
#include "studio/gui/TextField.h"
#include "studio/reader/GUIReader.h"
#include "studio/reader/JsonFieldHelper.h"
#include "studio/reader/ReaderSupport.h"

#include <cctype>
#include <string>

namespace gx::extension {

namespace {

// The editor's default font.
constexpr const char* kDefaultFontName = "微软雅黑";

using readersupport::hasBoth;
using readersupport::json;
using readersupport::lowByte;

int alignment(int value) { return readersupport::textAlignment(value); }

// A resource reference of the options, against the directory of the GUI file being read.
template <typename Load>
void loadJsonResource(const rapidjson::Value& options, const char* key, Load&& load) {
    readersupport::loadJsonResource(options, key, GUIReader::sharedInstance()->fileDirectory(), load);
}

gx::GXRect jsonCapInsets(const rapidjson::Value& options, float defaultSize) {
    return gx::GXRect(json()->getFloatValue(options, "capInsetsX"), json()->getFloatValue(options, "capInsetsY"),
                      json()->getFloatValue(options, "capInsetsWidth", defaultSize),
                      json()->getFloatValue(options, "capInsetsHeight", defaultSize));
}

// The extension from the last "." on, upper-cased; empty without a ".".
std::string upperExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return {};
    std::string extension = name.substr(dot);
    for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return extension;
}

}  // namespace

#define GX_LEAF_READER_INSTANCE(Name)                                     \
    Name* Name::sharedInstance() {                                        \
        static Name* const instance = new Name();                         \
        return instance;                                                  \
    }                                                                     \
    gx::GXObject* Name::createInstance() { return sharedInstance(); }     \
    void Name::applyBinaryOptions(gx::ui::Widget* widget, GxbLoader* loader, GxbNode* options) { \
        WidgetReader::applyBinaryOptions(widget, loader, options);        \
    }

GX_LEAF_READER_INSTANCE(ButtonReader)
GX_LEAF_READER_INSTANCE(CheckBoxReader)
GX_LEAF_READER_INSTANCE(ImageViewReader)
GX_LEAF_READER_INSTANCE(SliderReader)
GX_LEAF_READER_INSTANCE(LoadingBarReader)
GX_LEAF_READER_INSTANCE(LabelReader)
GX_LEAF_READER_INSTANCE(LabelAtlasReader)
GX_LEAF_READER_INSTANCE(LabelBMFontReader)
GX_LEAF_READER_INSTANCE(TextFieldReader)

#undef GX_LEAF_READER_INSTANCE

void ButtonReader::applyJsonOptions(gx::ui::Widget* widget, const rapidjson::Value& options) {
    WidgetReader::applyJsonOptions(widget, options);
    if (auto* button = dynamic_cast<gx::ui::Button*>(widget)) {
        const bool scale9 = json()->getBoolValue(options, "scale9Enable");
        button->setScale9Enabled(scale9);
        loadJsonResource(options, "normalData", [&](const char* f, int t) { button->loadTextureNormal(f, t); });
        loadJsonResource(options, "pressedData", [&](const char* f, int t) { button->loadTexturePressed(f, t); });
        loadJsonResource(options, "disabledData", [&](const char* f, int t) { button->loadTextureDisabled(f, t); });
        if (scale9) {
            button->setCapInsets(jsonCapInsets(options, 0.0f));
            if (hasBoth(options, "scale9Width", "scale9Height")) {
                button->setSize(gx::GXSize(json()->getFloatValue(options, "scale9Width"),
                                           json()->getFloatValue(options, "scale9Height")));
            }
        }
        if (const char* text = json()->getStringValue(options, "text")) button->setTitleText(text);
        button->setTitleColor(gx::gxColor3B{lowByte(json()->getIntValue(options, "textColorR", 255)),
                                            lowByte(json()->getIntValue(options, "textColorG", 255)),
                                            lowByte(json()->getIntValue(options, "textColorB", 255))});
        button->setTitleFontSize(json()->getFloatValue(options, "fontSize", 14.0f));
        button->setTitleFontName(json()->getStringValue(options, "fontName", kDefaultFontName));
    }
    applyJsonColorAndAnchor(widget, options);
}

void CheckBoxReader::applyJsonOptions(gx::ui::Widget* widget, const rapidjson::Value& options) {
    WidgetReader::applyJsonOptions(widget, options);
    if (auto* box = dynamic_cast<gx::ui::CheckBox*>(widget)) {
        loadJsonResource(options, "backGroundBoxData", [&](const char* f, int t) { box->loadTextureBackGround(f, t); });
        loadJsonResource(options, "backGroundBoxSelectedData",
                         [&](const char* f, int t) { box->loadTextureBackGroundSelected(f, t); });
        loadJsonResource(options, "frontCrossData", [&](const char* f, int t) { box->loadTextureFrontCross(f, t); });
        loadJsonResource(options, "backGroundBoxDisabledData",
                         [&](const char* f, int t) { box->loadTextureBackGroundDisabled(f, t); });
        loadJsonResource(options, "frontCrossDisabledData",
                         [&](const char* f, int t) { box->loadTextureFrontCrossDisabled(f, t); });
    }
    applyJsonColorAndAnchor(widget, options);
}

void ImageViewReader::applyJsonOptions(gx::ui::Widget* widget, const rapidjson::Value& options) {
    WidgetReader::applyJsonOptions(widget, options);
    if (auto* image = dynamic_cast<gx::ui::ImageView*>(widget)) {
        loadJsonResource(options, "fileNameData", [&](const char* f, int t) { image->loadTexture(f, t); });
        const bool scale9 = json()->getBoolValue(options, "scale9Enable");
        image->setScale9Enabled(scale9);
        if (scale9) {
            image->setSize(gx::GXSize(json()->getFloatValue(options, "scale9Width", 80.0f),
                                      json()->getFloatValue(options, "scale9Height", 80.0f)));
            image->setCapInsets(jsonCapInsets(options, 1.0f));
        }
    }
    applyJsonColorAndAnchor(widget, options);
}

void SliderReader::applyJsonOptions(gx::ui::Widget* widget, const rapidjson::Value& options) {
    WidgetReader::applyJsonOptions(widget, options);
    if (auto* slider = dynamic_cast<gx::ui::Slider*>(widget)) {
        const bool scale9 = json()->getBoolValue(options, "scale9Enable");
        slider->setScale9Enabled(scale9);
        const float length = json()->getFloatValue(options, "length", 290.0f);
        loadJsonResource(options, "barFileNameData", [&](const char* f, int t) { slider->loadBarTexture(f, t); });
        if (scale9) slider->setSize(gx::GXSize(length, slider->getSize().height));
        loadJsonResource(options, "ballNormalData", [&](const char* f, int t) { slider->loadBallTextureNormal(f, t); });
        loadJsonResource(options, "ballPressedData", [&](const char* f, int t) { slider->loadBallTexturePressed(f, t); });
        loadJsonResource(options, "ballDisabledData",
                         [&](const char* f, int t) { slider->loadBallTextureDisabled(f, t); });
        slider->setPercent(json()->getIntValue(options, "percent"));
        loadJsonResource(options, "progressBarData",
                         [&](const char* f, int t) { slider->loadProgressBarTexture(f, t); });
    }
    applyJsonColorAndAnchor(widget, options);
}

void LoadingBarReader::applyJsonOptions(gx::ui::Widget* widget, const rapidjson::Value& options) {
    WidgetReader::applyJsonOptions(widget, options);
    if (auto* bar = dynamic_cast<gx::ui::LoadingBar*>(widget)) {
        loadJsonResource(options, "textureData", [&](const char* f, int t) { bar->loadTexture(f, t); });
        const bool scale9 = json()->getBoolValue(options, "scale9Enable");
        bar->setScale9Enabled(scale9);
        if (scale9) {
            bar->setCapInsets(jsonCapInsets(options, 1.0f));
            bar->setSize(gx::GXSize(json()->getFloatValue(options, "width"), json()->getFloatValue(options, "height")));
        }
        bar->setDirection(json()->getIntValue(options, "direction"));
        bar->setPercent(json()->getIntValue(options, "percent", 100));
    }
    applyJsonColorAndAnchor(widget, options);
}

void LabelReader::applyJsonOptions(gx::ui::Widget* widget, const rapidjson::Value& options) {
    WidgetReader::applyJsonOptions(widget, options);
    if (auto* label = dynamic_cast<gx::ui::Label*>(widget)) {
        label->setTouchScaleChangeEnabled(json()->getBoolValue(options, "touchScaleEnable"));
        label->setText(json()->getStringValue(options, "text", "Text Label"));
        label->setFontSize(json()->getIntValue(options, "fontSize", 20));
        const std::string font = json()->getStringValue(options, "fontName", kDefaultFontName);
        label->setFontName(upperExtension(font) == ".TTF" ? GUIReader::sharedInstance()->fileDirectory() + font : font);
        if (hasBoth(options, "areaWidth", "areaHeight")) {
            label->setTextAreaSize(
                gx::GXSize(json()->getFloatValue(options, "areaWidth"), json()->getFloatValue(options, "areaHeight")));
        }
        if (json()->hasMember(options, "hAlignment")) {
            label->setTextHorizontalAlignment(alignment(json()->getIntValue(options, "hAlignment")));
        }
        if (json()->hasMember(options, "vAlignment")) {
            label->setTextVerticalAlignment(alignment(json()->getIntValue(options, "vAlignment")));
        }
    }
    applyJsonColorAndAnchor(widget, options);
}

void LabelAtlasReader::applyJsonOptions(gx::ui::Widget* widget, const rapidjson::Value& options) {
    WidgetReader::applyJsonOptions(widget, options);
    auto* atlas = dynamic_cast<gx::ui::LabelAtlas*>(widget);
    const rapidjson::Value& map = json()->getMember(options, "charMapFileData");
    if (atlas != nullptr && json()->getIntValue(map, "resourceType") == 0) {
        const char* path = json()->getStringValue(map, "path");
        const std::string mapFile = path != nullptr ? GUIReader::sharedInstance()->fileDirectory() + path : "";
        atlas->setProperties(json()->getStringValue(options, "stringValue", "0123456789"), mapFile,
                             json()->getIntValue(options, "itemWidth", 24), json()->getIntValue(options, "itemHeight", 32),
                             json()->getStringValue(options, "startCharMap", ""));
    }
    applyJsonColorAndAnchor(widget, options);
}

void LabelBMFontReader::applyJsonOptions(gx::ui::Widget* widget, const rapidjson::Value& options) {
    WidgetReader::applyJsonOptions(widget, options);
    if (auto* label = dynamic_cast<gx::ui::LabelBMFont*>(widget)) {
        const rapidjson::Value& file = json()->getMember(options, "fileNameData");
        if (json()->getIntValue(file, "resourceType") == 0) {
            const char* path = json()->getStringValue(file, "path");
            const std::string fnt = path != nullptr ? GUIReader::sharedInstance()->fileDirectory() + path : "";
            label->setFntFile(fnt.c_str());
        }
        label->setText(json()->getStringValue(options, "text", "Text Label"));
    }
    applyJsonColorAndAnchor(widget, options);
}

void TextFieldReader::applyJsonOptions(gx::ui::Widget* widget, const rapidjson::Value& options) {
    WidgetReader::applyJsonOptions(widget, options);
    if (auto* field = dynamic_cast<gx::ui::TextField*>(widget)) {
        field->setPlaceHolder(json()->getStringValue(options, "placeHolder", "inputs words here"));
        field->setText(json()->getStringValue(options, "text", "Text Field"));
        field->setFontSize(json()->getIntValue(options, "fontSize", 20));
        field->setFontName(json()->getStringValue(options, "fontName", kDefaultFontName));
        if (hasBoth(options, "touchSizeWidth", "touchSizeHeight")) {
            field->setTouchSize(gx::GXSize(json()->getFloatValue(options, "touchSizeWidth"),
                                           json()->getFloatValue(options, "touchSizeHeight")));
        }
        const bool limited = json()->getBoolValue(options, "maxLengthEnable");
        field->setMaxLengthEnabled(limited);
        if (limited) field->setMaxLength(json()->getIntValue(options, "maxLength", 10));
        const bool password = json()->getBoolValue(options, "passwordEnable");
        field->setPasswordEnabled(password);
        if (password) field->setPasswordStyleText(json()->getStringValue(options, "passwordStyleText", "*"));
        if (hasBoth(options, "areaWidth", "areaHeight")) {
            field->setTextAreaSize(
                gx::GXSize(json()->getFloatValue(options, "areaWidth"), json()->getFloatValue(options, "areaHeight")));
        }
        if (json()->hasMember(options, "hAlignment")) {
            field->setTextHorizontalAlignment(
                static_cast<gx::GXTextAlignment>(alignment(json()->getIntValue(options, "hAlignment"))));
        }
        if (json()->hasMember(options, "vAlignment")) {
            field->setTextVerticalAlignment(
                static_cast<gx::GXVerticalTextAlignment>(alignment(json()->getIntValue(options, "vAlignment"))));
        }
    }
    applyJsonColorAndAnchor(widget, options);
}

}  // namespace gx::extension
