/*
 * Applies the options of nine leaf widgets, among them buttons, labels and sliders, from a JSON
 * object or from a node of a binary file. The JSON methods let WidgetReader apply the shared
 * options, then look up their own keys in a fixed order, mostly with defaults, and end with
 * applyJsonColorAndAnchor. The binary methods meet the keys in file order, offer each child to
 * applyBinaryCommonKey first, and hold back values that depend on other keys until the pass is
 * over. Each reader class has one shared instance.
 */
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
#include "studio/reader/BinarySupport.h"
#include "studio/reader/GUIReader.h"
#include "studio/reader/JsonFieldHelper.h"
#include "studio/reader/ReaderSupport.h"

#include <cctype>
#include <string>

namespace gx::extension {

namespace {

// The editor's default font.
constexpr const char* kDefaultFontName = "微软雅黑";

using binarysupport::forEachChild;
using binarysupport::loadResource;
using binarysupport::takeCapInset;
using readersupport::hasBoth;
using readersupport::json;
using readersupport::lowByte;

// Returns a plain int, which the Label setters take as it is and the TextField reader casts to the
// engine's enums.
int alignment(int value) { return readersupport::textAlignment(value); }

// A resource reference of the options, against the directory of the GUI file being read.
template <typename Load>
void loadJsonResource(const rapidjson::Value& options, const char* key, Load&& load) {
    readersupport::loadJsonResource(options, key, GUIReader::sharedInstance()->fileDirectory(), load);
}

// The caller chooses the fallback for width and height only, while x and y fall back to 0. With a
// defaultSize of 1 and none of the four keys, the result is the rectangle 0, 0, 1, 1.
gx::GXRect jsonCapInsets(const rapidjson::Value& options, float defaultSize) {
    return gx::GXRect(json()->getFloatValue(options, "capInsetsX"), json()->getFloatValue(options, "capInsetsY"),
                      json()->getFloatValue(options, "capInsetsWidth", defaultSize),
                      json()->getFloatValue(options, "capInsetsHeight", defaultSize));
}

// The extension from the last "." on, upper-cased; empty without a ".".
std::string upperExtension(const std::string& name) {
    // "fonts/Title.ttf" gives ".TTF". The search does not stop at a slash, so "v1.2/Title" gives
    // ".2/TITLE", which simply matches no font extension.
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return {};
    std::string extension = name.substr(dot);
    // toupper accepts only values of unsigned char (or EOF), and the bytes of a UTF-8 name can be
    // negative as plain char, hence the inner cast.
    for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return extension;
}

}  // namespace

// The instance is created on the first call and never deleted, so it stays usable while other
// statics are destroyed at exit. createInstance returns this same object, so two calls do not give
// two readers.
#define GX_LEAF_READER_INSTANCE(Name)             \
    Name* Name::sharedInstance() {                \
        static Name* const instance = new Name(); \
        return instance;                          \
    }                                             \
    gx::GXObject* Name::createInstance() { return sharedInstance(); }

// Each line defines sharedInstance and createInstance for one class. A further leaf reader needs
// its own line here, before the macro is undefined.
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
    // The shared options go first, so where a button option sets the same property, such as the
    // size, the button option has the last word.
    WidgetReader::applyJsonOptions(widget, options);
    // A widget of another kind skips this block but still gets the shared options and the color
    // and anchor step.
    if (auto* button = dynamic_cast<gx::ui::Button*>(widget)) {
        const bool scale9 = json()->getBoolValue(options, "scale9Enable");
        // A missing key reads as false, so the mode is switched off even on a button that had it
        // on. It is set before the textures load, and the insets and size follow after them.
        button->setScale9Enabled(scale9);
        loadJsonResource(options, "normalData", [&](const char* f, int t) { button->loadTextureNormal(f, t); });
        loadJsonResource(options, "pressedData", [&](const char* f, int t) { button->loadTexturePressed(f, t); });
        loadJsonResource(options, "disabledData", [&](const char* f, int t) { button->loadTextureDisabled(f, t); });
        if (scale9) {
            button->setCapInsets(jsonCapInsets(options, 0.0f));
            // Without this test a document that gives only one side would set the other to 0, the
            // default of getFloatValue.
            if (hasBoth(options, "scale9Width", "scale9Height")) {
                button->setSize(gx::GXSize(json()->getFloatValue(options, "scale9Width"),
                                           json()->getFloatValue(options, "scale9Height")));
            }
        }
        // No default is passed, so a missing or non-string text gives null and leaves the title
        // alone. The color, size and font name below are set in every case.
        if (const char* text = json()->getStringValue(options, "text")) button->setTitleText(text);
        // Each channel falls back to 255 by itself: with textColorR 0 and no other channel the
        // title becomes 0, 255, 255.
        button->setTitleColor(gx::gxColor3B{lowByte(json()->getIntValue(options, "textColorR", 255)),
                                            lowByte(json()->getIntValue(options, "textColorG", 255)),
                                            lowByte(json()->getIntValue(options, "textColorB", 255))});
        button->setTitleFontSize(json()->getFloatValue(options, "fontSize", 14.0f));
        button->setTitleFontName(json()->getStringValue(options, "fontName", kDefaultFontName));
    }
    // Comes last, outside the kind test, so it acts on the widget as the options above have left
    // it.
    applyJsonColorAndAnchor(widget, options);
}

void CheckBoxReader::applyJsonOptions(gx::ui::Widget* widget, const rapidjson::Value& options) {
    WidgetReader::applyJsonOptions(widget, options);
    if (auto* box = dynamic_cast<gx::ui::CheckBox*>(widget)) {
        // The five textures are requested in this fixed order, whatever their order in the
        // document, and none of the requests depends on another.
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
        // The texture is loaded before the scale-9 mode is set, the reverse of the order in the
        // button reader.
        loadJsonResource(options, "fileNameData", [&](const char* f, int t) { image->loadTexture(f, t); });
        const bool scale9 = json()->getBoolValue(options, "scale9Enable");
        image->setScale9Enabled(scale9);
        if (scale9) {
            // Each side falls back to 80 by itself, so no hasBoth test is needed: a document with
            // only scale9Width 200 gives 200 by 80.
            image->setSize(gx::GXSize(json()->getFloatValue(options, "scale9Width", 80.0f),
                                      json()->getFloatValue(options, "scale9Height", 80.0f)));
            // Missing inset sizes become 1 by 1 here, where the button reader uses 0 by 0.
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
        // Read in both modes but used only in scale-9 mode, where 290 is the length of a slider
        // that names none.
        const float length = json()->getFloatValue(options, "length", 290.0f);
        loadJsonResource(options, "barFileNameData", [&](const char* f, int t) { slider->loadBarTexture(f, t); });
        // Replaces the width and keeps the height the slider reports at this point, after the bar
        // texture was loaded. Moving this line above that load could pick up a different height.
        if (scale9) slider->setSize(gx::GXSize(length, slider->getSize().height));
        loadJsonResource(options, "ballNormalData", [&](const char* f, int t) { slider->loadBallTextureNormal(f, t); });
        loadJsonResource(options, "ballPressedData",
                         [&](const char* f, int t) { slider->loadBallTexturePressed(f, t); });
        loadJsonResource(options, "ballDisabledData",
                         [&](const char* f, int t) { slider->loadBallTextureDisabled(f, t); });
        // The value passes through getIntValue, so 49.9 becomes 49 and a missing key sets 0.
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
            // The scale-9 size of a bar comes from the plain "width" and "height" keys, not from
            // scale9Width and scale9Height as for buttons and images.
            bar->setSize(gx::GXSize(json()->getFloatValue(options, "width"), json()->getFloatValue(options, "height")));
        }
        bar->setDirection(json()->getIntValue(options, "direction"));
        // A document without the key gives a full bar, while the slider reader falls back to 0.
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
        // The default must not be null, because a std::string cannot be built from a null pointer.
        const std::string font = json()->getStringValue(options, "fontName", kDefaultFontName);
        // A name that ends in .ttf, in upper or lower case, is taken as a file beside the GUI
        // file; other names go to the label unchanged. With the directory "ui/", "Title.ttf"
        // becomes "ui/Title.ttf", while "Serif" stays "Serif".
        label->setFontName(upperExtension(font) == ".TTF" ? GUIReader::sharedInstance()->fileDirectory() + font : font);
        // The text area is touched only when both sides are given, so one side alone does not set
        // the other to 0.
        if (hasBoth(options, "areaWidth", "areaHeight")) {
            label->setTextAreaSize(
                gx::GXSize(json()->getFloatValue(options, "areaWidth"), json()->getFloatValue(options, "areaHeight")));
        }
        // Without this test a missing key would be applied as alignment value 0. A key that is
        // present but null passes the test and does apply 0.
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
    // A missing key gives the shared null value, on which the lookups below still work:
    // resourceType reads as 0 and path as null.
    const rapidjson::Value& map = json()->getMember(options, "charMapFileData");
    // Only resource type 0 is handled. For another type setProperties is not called at all, so the
    // text and the cell size do not reach the widget either.
    if (atlas != nullptr && json()->getIntValue(map, "resourceType") == 0) {
        const char* path = json()->getStringValue(map, "path");
        // The null test is needed because appending a null pointer to a std::string is undefined.
        const std::string mapFile = path != nullptr ? GUIReader::sharedInstance()->fileDirectory() + path : "";
        // The text, the map file, the cell size and the first character go in with a single call,
        // so each one needs a value, here 24 by 32 for the cell.
        atlas->setProperties(json()->getStringValue(options, "stringValue", "0123456789"), mapFile,
                             json()->getIntValue(options, "itemWidth", 24),
                             json()->getIntValue(options, "itemHeight", 32),
                             json()->getStringValue(options, "startCharMap", ""));
    }
    applyJsonColorAndAnchor(widget, options);
}

void LabelBMFontReader::applyJsonOptions(gx::ui::Widget* widget, const rapidjson::Value& options) {
    WidgetReader::applyJsonOptions(widget, options);
    if (auto* label = dynamic_cast<gx::ui::LabelBMFont*>(widget)) {
        const rapidjson::Value& file = json()->getMember(options, "fileNameData");
        // Guards the font file only. The text below is set for every resource type, after the font
        // file.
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
        // As with the text area further down, a size that names only one side is ignored as a
        // whole.
        if (hasBoth(options, "touchSizeWidth", "touchSizeHeight")) {
            field->setTouchSize(gx::GXSize(json()->getFloatValue(options, "touchSizeWidth"),
                                           json()->getFloatValue(options, "touchSizeHeight")));
        }
        const bool limited = json()->getBoolValue(options, "maxLengthEnable");
        field->setMaxLengthEnabled(limited);
        // The length is read only when the switch is on, so a maxLength beside a false
        // maxLengthEnable has no effect. The password text below follows the same rule.
        if (limited) field->setMaxLength(json()->getIntValue(options, "maxLength", 10));
        const bool password = json()->getBoolValue(options, "passwordEnable");
        field->setPasswordEnabled(password);
        if (password) field->setPasswordStyleText(json()->getStringValue(options, "passwordStyleText", "*"));
        if (hasBoth(options, "areaWidth", "areaHeight")) {
            field->setTextAreaSize(
                gx::GXSize(json()->getFloatValue(options, "areaWidth"), json()->getFloatValue(options, "areaHeight")));
        }
        if (json()->hasMember(options, "hAlignment")) {
            // The casts are needed because alignment returns an int while these setters take
            // enums. As in the label reader, the key test keeps a missing key from being applied
            // as 0.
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

// ---- Binary form ----
//
// Each reader brackets one pass over the options node with beginBinaryCommon and
// endBinaryCommon; common keys go through applyBinaryCommonKey, the reader's own keys are
// applied at once or kept for its closing steps. A widget of another kind gets the common keys
// only.

void ButtonReader::applyBinaryOptions(gx::ui::Widget* widget, GxbLoader* loader, GxbNode* options) {
    if (widget == nullptr || loader == nullptr) return;
    auto* button = dynamic_cast<gx::ui::Button*>(widget);
    WidgetReader::applyBinaryOptions(widget, loader, options);
    beginBinaryCommon(widget);
    // The parts of the insets, the size and the color arrive as separate keys in no fixed order,
    // so they are collected here and applied as wholes after the pass. The start values stand in
    // for keys the file does not have.
    float insets[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    gx::GXSize scale9Size;
    int textColour[3] = {255, 255, 255};
    forEachChild(loader, options, [&](const std::string& key, const char* value, const GxbNode* child) {
        // The order of the two tests matters: the common key must be offered first, or a widget of
        // another kind would lose its common options. A key taken here never reaches the
        // comparisons below.
        if (applyBinaryCommonKey(widget, loader, child) || button == nullptr) return;
        if (takeCapInset(key, value, insets)) return;
        if (key == "scale9Enable") {
            // Applied at once, so that isScale9Enabled after the pass reflects the file's setting
            // or, without this key, the state the button already had.
            button->setScale9Enabled(valueToBool(value));
        } else if (key == "normalData") {
            loadResource(loader, child, [&](const char* f, int t) { button->loadTextureNormal(f, t); });
        } else if (key == "pressedData") {
            loadResource(loader, child, [&](const char* f, int t) { button->loadTexturePressed(f, t); });
        } else if (key == "disabledData") {
            loadResource(loader, child, [&](const char* f, int t) { button->loadTextureDisabled(f, t); });
        } else if (key == "text") {
            // The loop sees only keys that are in the file, so without "text" the title stays as
            // it was. The same goes for the font size and font name below.
            button->setTitleText(value);
        } else if (key == "scale9Width") {
            scale9Size.width = valueToFloat(value);
        } else if (key == "scale9Height") {
            scale9Size.height = valueToFloat(value);
        } else if (key == "textColorR") {
            // Each key fills one of the three slots: a file with only textColorG 0 ends with 255,
            // 0, 255.
            textColour[0] = valueToInt(value);
        } else if (key == "textColorG") {
            textColour[1] = valueToInt(value);
        } else if (key == "textColorB") {
            textColour[2] = valueToInt(value);
        } else if (key == "fontSize") {
            button->setTitleFontSize(valueToFloat(value));
        } else if (key == "fontName") {
            button->setTitleFontName(value);
        }
    });
    // Stands before the test of the cast, so that beginBinaryCommon gets its closing call for a
    // widget of another kind too.
    endBinaryCommon(widget);
    if (button == nullptr) return;
    // Decided only now, because scale9Enable may come after the insets and sizes in the file.
    // Being set after endBinaryCommon, this size replaces one that came from the common keys.
    if (button->isScale9Enabled()) {
        button->setCapInsets(gx::GXRect(insets[0], insets[1], insets[2], insets[3]));
        button->setSize(scale9Size);
    }
    // Not tied to the scale-9 mode: the title color is set in every case, to white when the file
    // names no channel.
    button->setTitleColor(gx::gxColor3B{lowByte(textColour[0]), lowByte(textColour[1]), lowByte(textColour[2])});
}

void CheckBoxReader::applyBinaryOptions(gx::ui::Widget* widget, GxbLoader* loader, GxbNode* options) {
    if (widget == nullptr || loader == nullptr) return;
    auto* box = dynamic_cast<gx::ui::CheckBox*>(widget);
    beginBinaryCommon(widget);
    // The value text has no name here because the check box's own keys are all resources, which
    // loadResource reads from the child node itself.
    forEachChild(loader, options, [&](const std::string& key, const char*, const GxbNode* child) {
        if (applyBinaryCommonKey(widget, loader, child) || box == nullptr) return;
        // The textures load in the order the file lists them, not in the fixed order of the JSON
        // form.
        if (key == "backGroundBoxData") {
            loadResource(loader, child, [&](const char* f, int t) { box->loadTextureBackGround(f, t); });
        } else if (key == "backGroundBoxSelectedData") {
            loadResource(loader, child, [&](const char* f, int t) { box->loadTextureBackGroundSelected(f, t); });
        } else if (key == "frontCrossData") {
            loadResource(loader, child, [&](const char* f, int t) { box->loadTextureFrontCross(f, t); });
        } else if (key == "backGroundBoxDisabledData") {
            loadResource(loader, child, [&](const char* f, int t) { box->loadTextureBackGroundDisabled(f, t); });
        } else if (key == "frontCrossDisabledData") {
            loadResource(loader, child, [&](const char* f, int t) { box->loadTextureFrontCrossDisabled(f, t); });
        }
    });
    endBinaryCommon(widget);
}

void ImageViewReader::applyBinaryOptions(gx::ui::Widget* widget, GxbLoader* loader, GxbNode* options) {
    if (widget == nullptr || loader == nullptr) return;
    auto* image = dynamic_cast<gx::ui::ImageView*>(widget);
    WidgetReader::applyBinaryOptions(widget, loader, options);
    beginBinaryCommon(widget);
    // Collected during the pass, since the four parts come as separate keys and the mode that
    // decides their use may come after them.
    float insets[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    forEachChild(loader, options, [&](const std::string& key, const char* value, const GxbNode* child) {
        if (applyBinaryCommonKey(widget, loader, child) || image == nullptr) return;
        if (takeCapInset(key, value, insets)) return;
        if (key == "scale9Enable") {
            image->setScale9Enabled(valueToBool(value));
        } else if (key == "fileNameData") {
            loadResource(loader, child, [&](const char* f, int t) { image->loadTexture(f, t); });
        } else if (key == "scale9Width") {
            // Sets one side and borrows the other from the current size, so the two keys may come
            // in either order. From 50 by 50, a scale9Width of 200 gives 200 by 50, and a
            // scale9Height of 100 then gives 200 by 100.
            image->setSize(gx::GXSize(valueToFloat(value), image->getSize().height));
        } else if (key == "scale9Height") {
            image->setSize(gx::GXSize(image->getSize().width, valueToFloat(value)));
        }
    });
    // The insets are applied before endBinaryCommon here, while the button and loading bar readers
    // apply theirs after it.
    if (image != nullptr && image->isScale9Enabled()) {
        image->setCapInsets(gx::GXRect(insets[0], insets[1], insets[2], insets[3]));
    }
    endBinaryCommon(widget);
}

void SliderReader::applyBinaryOptions(gx::ui::Widget* widget, GxbLoader* loader, GxbNode* options) {
    if (widget == nullptr || loader == nullptr) return;
    auto* slider = dynamic_cast<gx::ui::Slider*>(widget);
    beginBinaryCommon(widget);
    // Percent and length are only noted during the pass. The length needs the final scale-9 mode,
    // and both are applied after the textures, wherever their keys stand in the file.
    int percent = 0;
    float length = 0.0f;
    forEachChild(loader, options, [&](const std::string& key, const char* value, const GxbNode* child) {
        if (applyBinaryCommonKey(widget, loader, child) || slider == nullptr) return;
        if (key == "scale9Enable") {
            slider->setScale9Enabled(valueToBool(value));
        } else if (key == "percent") {
            percent = valueToInt(value);
        } else if (key == "barFileNameData") {
            loadResource(loader, child, [&](const char* f, int t) { slider->loadBarTexture(f, t); });
        } else if (key == "length") {
            length = valueToFloat(value);
        } else if (key == "ballNormalData") {
            loadResource(loader, child, [&](const char* f, int t) { slider->loadBallTextureNormal(f, t); });
        } else if (key == "ballPressedData") {
            loadResource(loader, child, [&](const char* f, int t) { slider->loadBallTexturePressed(f, t); });
        } else if (key == "ballDisabledData") {
            loadResource(loader, child, [&](const char* f, int t) { slider->loadBallTextureDisabled(f, t); });
        } else if (key == "progressBarData") {
            loadResource(loader, child, [&](const char* f, int t) { slider->loadProgressBarTexture(f, t); });
        }
    });
    endBinaryCommon(widget);
    if (slider == nullptr) return;
    // Set even when the file has no such key, in which case the slider goes to 0.
    slider->setPercent(percent);
    // The length counts only in scale-9 mode. The height is read at this late point, after the
    // textures and endBinaryCommon, so that their effect on the size is not overwritten by an
    // earlier value.
    if (slider->isScale9Enabled()) slider->setSize(gx::GXSize(length, slider->getSize().height));
}

void LoadingBarReader::applyBinaryOptions(gx::ui::Widget* widget, GxbLoader* loader, GxbNode* options) {
    if (widget == nullptr || loader == nullptr) return;
    auto* bar = dynamic_cast<gx::ui::LoadingBar*>(widget);
    WidgetReader::applyBinaryOptions(widget, loader, options);
    beginBinaryCommon(widget);
    float insets[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int percent = 0;
    forEachChild(loader, options, [&](const std::string& key, const char* value, const GxbNode* child) {
        if (applyBinaryCommonKey(widget, loader, child) || bar == nullptr) return;
        // Insets are picked out before the bar's own keys are compared, and they wait in the array
        // until the mode is known.
        if (takeCapInset(key, value, insets)) return;
        if (key == "scale9Enable") {
            bar->setScale9Enabled(valueToBool(value));
        } else if (key == "textureData") {
            loadResource(loader, child, [&](const char* f, int t) { bar->loadTexture(f, t); });
        } else if (key == "direction") {
            // Needs no other key, so it is applied on the spot, unlike the percent, which is kept.
            bar->setDirection(valueToInt(value));
        } else if (key == "percent") {
            percent = valueToInt(value);
        }
    });
    endBinaryCommon(widget);
    if (bar == nullptr) return;
    // Comes after the texture, the mode and the direction have been applied, whatever the order of
    // the keys in the file.
    bar->setPercent(percent);
    if (bar->isScale9Enabled()) bar->setCapInsets(gx::GXRect(insets[0], insets[1], insets[2], insets[3]));
}

void LabelReader::applyBinaryOptions(gx::ui::Widget* widget, GxbLoader* loader, GxbNode* options) {
    if (widget == nullptr || loader == nullptr) return;
    auto* label = dynamic_cast<gx::ui::Label*>(widget);
    beginBinaryCommon(widget);
    forEachChild(loader, options, [&](const std::string& key, const char* value, const GxbNode* child) {
        // From here on the label is known to be of the right kind, so the branches below use it
        // without a further test.
        if (applyBinaryCommonKey(widget, loader, child) || label == nullptr) return;
        if (key == "touchScaleEnable") {
            label->setTouchScaleChangeEnabled(valueToBool(value));
        } else if (key == "text") {
            label->setText(value);
        } else if (key == "fontSize") {
            label->setFontSize(valueToInt(value));
        } else if (key == "fontName") {
            label->setFontName(GUIReader::sharedInstance()->fileDirectory() + value);
        } else if (key == "areaWidth") {
            // Width and height are applied one by one, each borrowing the other side from the
            // label's current text area. A file with only one of them therefore changes one side,
            // where the JSON form ignores a lone side.
            label->setTextAreaSize(gx::GXSize(valueToFloat(value), label->getTextAreaSize().height));
        } else if (key == "areaHeight") {
            label->setTextAreaSize(gx::GXSize(label->getTextAreaSize().width, valueToFloat(value)));
        } else if (key == "hAlignment") {
            // No presence test is needed as in the JSON form: a missing key never enters the loop,
            // so the label keeps its alignment.
            label->setTextHorizontalAlignment(alignment(valueToInt(value)));
        } else if (key == "vAlignment") {
            label->setTextVerticalAlignment(alignment(valueToInt(value)));
        }
    });
    endBinaryCommon(widget);
}

void LabelAtlasReader::applyBinaryOptions(gx::ui::Widget* widget, GxbLoader* loader, GxbNode* options) {
    if (widget == nullptr || loader == nullptr) return;
    auto* atlas = dynamic_cast<gx::ui::LabelAtlas*>(widget);
    beginBinaryCommon(widget);
    // setProperties wants all of these in one call, so they are gathered first. The texts are
    // copied into strings, so they do not depend on how long the value pointer stays valid.
    std::string stringValue;
    std::string mapFile;
    // Stays 0 when the file has no charMapFileData, so setProperties is still called, with no map
    // file name.
    int mapType = 0;
    float itemWidth = 0.0f;
    float itemHeight = 0.0f;
    std::string startCharMap;
    forEachChild(loader, options, [&](const std::string& key, const char* value, const GxbNode* child) {
        // The atlas is not tested here, unlike the widgets of the other readers, because the
        // branches below write only to locals. The test follows after the pass.
        if (applyBinaryCommonKey(widget, loader, child)) return;
        if (key == "stringValue") {
            stringValue = value;
        } else if (key == "charMapFileData") {
            mapFile = binaryResourcePath(loader, child, &mapType);
        } else if (key == "itemWidth") {
            itemWidth = valueToFloat(value);
        } else if (key == "itemHeight") {
            itemHeight = valueToFloat(value);
        } else if (key == "startCharMap") {
            startCharMap = value;
        }
    });
    // As in the JSON form, another resource type than 0 means that none of the gathered values
    // reach the widget.
    if (atlas != nullptr && mapType == 0) {
        // The cell sizes were parsed as floats and are turned into ints only here, because
        // setProperties receives them as ints in both forms.
        atlas->setProperties(stringValue, mapFile, readersupport::cutToInt(itemWidth),
                             readersupport::cutToInt(itemHeight), startCharMap);
    }
    endBinaryCommon(widget);
}

void LabelBMFontReader::applyBinaryOptions(gx::ui::Widget* widget, GxbLoader* loader, GxbNode* options) {
    if (widget == nullptr || loader == nullptr) return;
    auto* label = dynamic_cast<gx::ui::LabelBMFont*>(widget);
    beginBinaryCommon(widget);
    forEachChild(loader, options, [&](const std::string& key, const char* value, const GxbNode* child) {
        if (applyBinaryCommonKey(widget, loader, child) || label == nullptr) return;
        if (key == "fileNameData") {
            int type = 0;
            // binaryResourcePath returns the path and reports the resource type through its last
            // argument, so it has to run before the type is tested.
            const std::string fnt = binaryResourcePath(loader, child, &type);
            // Another type leaves the font file as it was. The text key is handled separately, so
            // it is applied either way.
            if (type == 0) label->setFntFile(fnt.c_str());
        } else if (key == "text") {
            label->setText(value);
        }
    });
    endBinaryCommon(widget);
}

void TextFieldReader::applyBinaryOptions(gx::ui::Widget* widget, GxbLoader* loader, GxbNode* options) {
    if (widget == nullptr || loader == nullptr) return;
    auto* field = dynamic_cast<gx::ui::TextField*>(widget);
    beginBinaryCommon(widget);
    forEachChild(loader, options, [&](const std::string& key, const char* value, const GxbNode* child) {
        if (applyBinaryCommonKey(widget, loader, child) || field == nullptr) return;
        if (key == "placeHolder") {
            field->setPlaceHolder(value);
        } else if (key == "text") {
            field->setText(value);
        } else if (key == "fontSize") {
            field->setFontSize(valueToInt(value));
        } else if (key == "fontName") {
            field->setFontName(value);
        } else if (key == "touchSizeWidth") {
            // Each side is applied as it arrives and takes the other from the current touch size,
            // so the order of the two keys does not matter.
            field->setTouchSize(gx::GXSize(valueToFloat(value), field->getTouchSize().height));
        } else if (key == "touchSizeHeight") {
            field->setTouchSize(gx::GXSize(field->getTouchSize().width, valueToFloat(value)));
        } else if (key == "maxLengthEnable") {
            // The switch and the length are passed on independently, in file order, so a maxLength
            // reaches the field even when the switch is off. The JSON form drops it in that case.
            field->setMaxLengthEnabled(valueToBool(value));
        } else if (key == "maxLength") {
            field->setMaxLength(valueToInt(value));
        } else if (key == "passwordEnable") {
            field->setPasswordEnabled(valueToBool(value));
        } else if (key == "passwordStyleText") {
            // Likewise independent of passwordEnable: the replacement text is handed over whether
            // or not the password mode is on.
            field->setPasswordStyleText(value);
        }
    });
    // Reached for a widget of another kind as well, since the early returns above leave only the
    // callback and not this method.
    endBinaryCommon(widget);
}

}  // namespace gx::extension
