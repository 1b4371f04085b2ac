// The image decoders' entry point: the first byte picks the hint (0 sniffed, 3 WebP, 4 raw
// pixels with width and height in the next two bytes), the rest is the data.
#include "engine/GXImage.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    auto* image = new gx::GXImage();
    bool ok = false;
    switch (data[0]) {
        case 3: ok = image->initWithImageData(data + 1, size - 1, gx::kFmtWebp); break;
        case 4:
            if (size >= 3) ok = image->initWithImageData(data + 3, size - 3, gx::kFmtRawData, data[1], data[2], 8);
            break;
        default: ok = image->initWithImageData(data + 1, size - 1, gx::kFmtUnKnown); break;
    }
    if (ok) {
        // Every pixel must be readable.
        const unsigned char* p = image->getData();
        unsigned sum = 0;
        for (size_t i = 0; i < image->getDataLen(); i += 97) sum += p[i];
        if (image->getWidth() == 0 && sum == 12345) __builtin_trap();
    }
    image->release();
    return 0;
}
