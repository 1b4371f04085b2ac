/*
 * Hashes a byte string with OpenSSL's one-shot EVP_Digest and, for the hex forms, spells the same
 * 16 bytes out as 32 characters, the digit table choosing the case.
 */
#include "platform/foundation/Md5.h"

#include <openssl/evp.h>

namespace platform {

std::array<uint8_t, 16> md5Digest(std::string_view data) {
    std::array<uint8_t, 16> out{};
    unsigned int size = 0;
    EVP_Digest(data.data(), data.size(), out.data(), &size, EVP_md5(), nullptr);
    return out;
}

namespace {
std::string hex(std::string_view data, const char* digits) {
    const auto d = md5Digest(data);
    std::string out;
    out.reserve(32);
    for (const uint8_t b : d) {
        // High half first: the byte 0x3a gives '3', then 'a'.
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}
}  // namespace

std::string md5LowerHex(std::string_view data) { return hex(data, "0123456789abcdef"); }
std::string md5UpperHex(std::string_view data) { return hex(data, "0123456789ABCDEF"); }

}  // namespace platform
