#pragma once
// One emoticon of "faceconfig.xml".

#include <optional>
#include <string>

class PFace {
public:
    std::optional<std::string> fp;  // FP: picture name, ".gif" read as "@2x.png"
    std::optional<std::string> fn;  // FN: face name
    std::optional<std::string> hk;  // HK: face code
};
