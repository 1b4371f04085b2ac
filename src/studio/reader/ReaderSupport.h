#pragma once
// Small conversions the GUI file readers share: file numbers to bytes and enumerations, and
// JSON resource references to the names the widgets load.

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

}  // namespace gx::extension::readersupport
