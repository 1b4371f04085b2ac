#pragma once
// Small conversions the GUI file readers share: file numbers to bytes and enumerations, and
// JSON resource references to the names the widgets load.

#include "studio/gui/Label.h"
#include "studio/gui/TextField.h"
#include "studio/reader/JsonFieldHelper.h"

#include <rapidjson/document.h>

#include <string>

namespace gx::extension::readersupport {

inline JsonFieldHelper* json() { return JsonFieldHelper::sharedInstance(); }

// The low 8 bits, as the editor's colour and opacity values are applied.
inline unsigned char lowByte(int value) { return static_cast<unsigned char>(value); }

// An enumeration value from a file number; numbers outside 0..last become 0, so no enum ever
// holds a value it does not name.
template <typename E>
E enumFrom(int value, int last) {
    return static_cast<E>(value >= 0 && value <= last ? value : 0);
}

// Text alignments (left/top, centre, right/bottom); others become 0.
inline int textAlignment(int value) { return value >= 0 && value <= 2 ? value : 0; }

// A float from a file cut toward zero to an int, saturating instead of overflowing.
inline int cutToInt(float value) {
    if (!(value == value)) return 0;
    if (value >= 2147483520.0f) return 2147483647;
    if (value <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<int>(value);
}

// Whether the options have both keys.
inline bool hasBoth(const rapidjson::Value& options, const char* a, const char* b) {
    return json()->hasMember(options, a) && json()->hasMember(options, b);
}

// Hands the image of the JSON resource reference under `key` to load(name, type): type 0 the
// file `directory` + "path" (nothing for an absent or empty "path"), type 1 the sprite frame
// "path", other types nothing.
template <typename Load>
void loadJsonResource(const rapidjson::Value& options, const char* key, const std::string& directory, Load&& load) {
    const rapidjson::Value& resource = json()->getMember(options, key);
    const int type = json()->getIntValue(resource, "resourceType");
    const char* path = json()->getStringValue(resource, "path");
    if (path == nullptr) return;
    if (type == 0 && path[0] != '\0') {
        const std::string file = directory + path;
        load(file.c_str(), 0);
    } else if (type == 1) {
        load(path, 1);
    }
}

// The nine-slice insets from "capInsetsX/Y/Width/Height" (0 when absent).
inline gx::GXRect capInsets(const rapidjson::Value& options) {
    return gx::GXRect(json()->getFloatValue(options, "capInsetsX"), json()->getFloatValue(options, "capInsetsY"),
                      json()->getFloatValue(options, "capInsetsWidth"),
                      json()->getFloatValue(options, "capInsetsHeight"));
}

// A colour from three channel keys, each `fallback` when absent, cut to its low byte.
inline gx::gxColor3B colour(const rapidjson::Value& options, const char* r, const char* g, const char* b,
                            int fallback) {
    return gx::gxColor3B{lowByte(json()->getIntValue(options, r, fallback)),
                         lowByte(json()->getIntValue(options, g, fallback)),
                         lowByte(json()->getIntValue(options, b, fallback))};
}

// A string option, empty when absent.
inline std::string text(const rapidjson::Value& options, const char* key) {
    return json()->getStringValue(options, key, "");
}

// The text options of a label entry: touch scaling, text, font size and name, text area
// (only with both sides) and the two alignments (each only when present).
inline void applyJsonLabelOptions(gx::ui::Label* label, const rapidjson::Value& options) {
    label->setTouchScaleChangeEnabled(json()->getBoolValue(options, "touchScaleEnable"));
    label->setText(text(options, "text"));
    if (json()->hasMember(options, "fontSize")) label->setFontSize(json()->getIntValue(options, "fontSize"));
    if (json()->hasMember(options, "fontName")) label->setFontName(text(options, "fontName"));
    if (hasBoth(options, "areaWidth", "areaHeight")) {
        label->setTextAreaSize(
            gx::GXSize(json()->getFloatValue(options, "areaWidth"), json()->getFloatValue(options, "areaHeight")));
    }
    if (json()->hasMember(options, "hAlignment")) {
        label->setTextHorizontalAlignment(textAlignment(json()->getIntValue(options, "hAlignment")));
    }
    if (json()->hasMember(options, "vAlignment")) {
        label->setTextVerticalAlignment(textAlignment(json()->getIntValue(options, "vAlignment")));
    }
}

// The options of a text field entry: place holder, text, font size and name (each only when
// present), touch size (only with both sides), length limit and password style.
inline void applyJsonTextFieldOptions(gx::ui::TextField* field, const rapidjson::Value& options) {
    if (json()->hasMember(options, "placeHolder")) field->setPlaceHolder(text(options, "placeHolder"));
    field->setText(text(options, "text"));
    if (json()->hasMember(options, "fontSize")) field->setFontSize(json()->getIntValue(options, "fontSize"));
    if (json()->hasMember(options, "fontName")) field->setFontName(text(options, "fontName"));
    if (hasBoth(options, "touchSizeWidth", "touchSizeHeight")) {
        field->setTouchSize(gx::GXSize(json()->getFloatValue(options, "touchSizeWidth"),
                                       json()->getFloatValue(options, "touchSizeHeight")));
    }
    const bool limited = json()->getBoolValue(options, "maxLengthEnable");
    field->setMaxLengthEnabled(limited);
    if (limited) field->setMaxLength(json()->getIntValue(options, "maxLength"));
    const bool password = json()->getBoolValue(options, "passwordEnable");
    field->setPasswordEnabled(password);
    if (password) field->setPasswordStyleText(json()->getStringValue(options, "passwordStyleText"));
}

}  // namespace gx::extension::readersupport
