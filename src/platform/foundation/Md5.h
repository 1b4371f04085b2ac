#pragma once
// MD5 digests (OpenSSL) as raw bytes or as hex text in either case.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

std::array<uint8_t, 16> md5Digest(std::string_view data);
std::string md5LowerHex(std::string_view data);
std::string md5UpperHex(std::string_view data);

}  // namespace platform
