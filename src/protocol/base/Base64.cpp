/*
 * Converts between bytes and Base64 text on top of the platform's coder, adding tolerance for
 * foreign characters and versions for fixed areas. The area versions call the string versions,
 * copy what fits and return the count.
 */
#include "protocol/base/Base64.h"

#include "platform/foundation/Base64.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

bool inAlphabet(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

}  // namespace

std::string Base64Encode(std::string_view bytes) {
    if (bytes.empty()) return {};
    return platform::base64Encode(bytes);
}

std::string Base64Decode(std::string_view text) {
    std::string clean;
    clean.reserve(text.size());
    for (char c : text)
        if (inAlphabet(c)) clean += c;
    // A count of 5 drops to 4, which give three bytes.
    if (clean.size() % 4 == 1) clean.pop_back();  // six bits make no byte
    if (clean.empty()) return {};
    std::optional<std::string> bytes = platform::base64Decode(clean);
    // Text the platform coder refuses gives an empty result, the same as empty input.
    return bytes ? std::move(*bytes) : std::string();
}

int Base64Encode(const unsigned char* pIn, size_t nLength, char* pOut, size_t nOutSize) {
    if (pIn == nullptr || nLength == 0 || pOut == nullptr) return 0;
    const std::string text = Base64Encode(std::string_view(reinterpret_cast<const char*>(pIn), nLength));
    // An area of 10 takes 8 characters, two whole groups, so a cut text still decodes.
    const size_t n = std::min(text.size(), nOutSize / 4 * 4);
    std::memcpy(pOut, text.data(), n);
    return static_cast<int>(n);
}

int Base64Decode(const char* pIn, size_t nLength, unsigned char* pOut, size_t nOutSize) {
    if (pIn == nullptr || nLength == 0 || pOut == nullptr) return 0;
    const std::string bytes = Base64Decode(std::string_view(pIn, nLength));
    const size_t n = std::min(bytes.size(), nOutSize);
    std::memcpy(pOut, bytes.data(), n);
    return static_cast<int>(n);
}
