#pragma once
// One special emoticon of "facespecialconfig.xml", shown as a bracketed name.

#include <optional>
#include <string>

class FaceSpecial {
public:
    std::optional<std::string> pic;    // pic
    std::optional<std::string> hk;     // HK: face code, upper-cased
    std::optional<std::string> cn;     // CN: display text, as "[" + text + "]"
    std::optional<std::string> ntype;  // nType
};
