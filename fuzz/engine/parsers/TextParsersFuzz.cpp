// The engine's text readers on arbitrary bytes: "{x,y}" and "{{x,y},{w,h}}" parsers,
// Base64 and UTF-8 to UTF-16.
#include "engine/GXGeometry.h"
#include "engine/support/base64.h"
#include "engine/support/gxUTF8.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The copy adds the terminating zero that the C-string readers need. They stop at the first
    // zero byte: 41 00 42 reaches them as "A", while Base64 gets all three bytes.
    const std::string text(reinterpret_cast<const char*>(data), size);
    gx::GXPointFromString(text.c_str());
    gx::GXSizeFromString(text.c_str());
    gx::GXRectFromString(text.c_str());

    unsigned char* decoded = nullptr;
    const int n = gx::base64Decode(data, static_cast<unsigned int>(size), &decoded);
    // A null buffer is accepted only with a count of 0.
    if (n < 0 || (decoded == nullptr && n != 0)) __builtin_trap();
    delete[] decoded;

    int length = 0;
    unsigned short* utf16 = gx::gx_utf8_to_utf16(text.c_str(), &length);
    if (utf16 != nullptr) {
        std::vector<unsigned short> units = gx::gx_utf16_vector_from_text(utf16);
        // The reported length must equal the units counted from the array itself.
        if (static_cast<int>(units.size()) != length) __builtin_trap();
        // Trimming comes after the length check because it may shorten the vector.
        gx::gx_utf16_trim_trailing_whitespace(&units);
        delete[] utf16;
    }
    return 0;
}
