#include "engine/support/base64.h"

#include "platform/foundation/Base64.h"

#include <cstring>
#include <new>
#include <string_view>

namespace gx {

namespace {

bool isSymbol(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

}  // namespace

int base64Decode(const unsigned char* in, unsigned int inLength, unsigned char** out) {
    if (out == nullptr) return 0;
    *out = nullptr;
    if (in == nullptr && inLength > 0) return 0;
    std::string_view text(reinterpret_cast<const char*>(in), inLength);
    // The engine's files end the data at the first '='; without one, only whole groups of
    // four symbols count. Either way the foundation's decoder then sees no padding.
    const size_t padding = text.find('=');
    const bool padded = padding != std::string_view::npos;
    if (padded) text = text.substr(0, padding);
    size_t symbols = 0, wholeGroupsEnd = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!isSymbol(text[i])) continue;
        if (++symbols % 4 == 0) wholeGroupsEnd = i + 1;
    }
    if (!padded) text = text.substr(0, wholeGroupsEnd);
    const auto decoded = platform::base64Decode(text, platform::Base64Garbage::Ignore);
    if (!decoded || decoded->size() > 0x7FFFFFFF) return 0;
    auto* buffer = new (std::nothrow) unsigned char[decoded->size() + 1];
    if (buffer == nullptr) return 0;
    std::memcpy(buffer, decoded->data(), decoded->size());
    *out = buffer;
    return static_cast<int>(decoded->size());
}

}  // namespace gx
