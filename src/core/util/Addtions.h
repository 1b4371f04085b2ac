#pragma once
// Tools on byte blocks.

#include <string>
#include <string_view>

class Addtions {
public:
    // MD5 of the bytes, 32 lower-case hex digits.
    static std::string md5Hash(std::string_view bytes);
};
