// The GIF, BMP and four-colour JPEG decoders behind the image decoder's sniffing. Inputs that
// do not start like one of those are skipped (the general image target covers the rest).
#include "engine/GXImage.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const bool gif = size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0);
    const bool bmp = size >= 2 && data[0] == 'B' && data[1] == 'M';
    const bool jpeg = size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
    if (!gif && !bmp && !jpeg) return 0;
    auto* image = new gx::GXImage();
    if (image->initWithImageData(data, size, gx::kFmtUnKnown)) {
        // Every pixel must be readable, and alpha never below a premultiplied colour.
        const unsigned char* p = image->getData();
        const size_t n = image->getDataLen();
        if (p == nullptr || n != static_cast<size_t>(image->getWidth()) * image->getHeight() * 4) __builtin_trap();
        for (size_t i = 0; i < n; i += 4) {
            if (image->isPremultipliedAlpha() && (p[i] > p[i + 3] || p[i + 1] > p[i + 3] || p[i + 2] > p[i + 3])) {
                __builtin_trap();
            }
        }
    }
    image->release();
    return 0;
}
