// Video units into a user's video output (frame header, H.264 decoding, colour conversion).
// Input: one byte choosing the stream's picture size and decoder type, then units, each a
// 16-bit little-endian length and that many bytes (12-byte frame header, H.264 data, two
// trailer bytes, as the transport delivers them).

#include "media/video/CCamOut.h"

extern "C" {
#include <libavutil/log.h>
}

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

struct Size {
    int width, height;
};
constexpr Size kSizes[4] = {{32, 32}, {16, 16}, {48, 32}, {320, 240}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        av_log_set_level(AV_LOG_QUIET);  // the decoder's complaints about damaged streams
        return true;
    }();
    (void)quiet;
    if (size < 1) return 0;
    const Size picture = kSizes[data[0] & 3];
    _TVIDEOINFO info;
    info.nWidth = picture.width;
    info.nHeight = picture.height;
    info.nFrameRate = 25;
    info.nCodecType = (data[0] >> 2) % 4;  // 3 has no decoder
    IVideoOut* out = CreateCamOut();
    out->Open(info);
    std::vector<uint8_t> rgb(static_cast<size_t>(picture.width) * picture.height * 3);
    size_t at = 1;
    int units = 0;
    while (at + 2 <= size && units < 64) {
        size_t length = data[at] | (data[at + 1] << 8);
        at += 2;
        if (length > size - at) length = size - at;
        // The unit in a buffer of its own, so that a read past its end is seen. The play
        // queue holds no empty units.
        const std::vector<uint8_t> unit(data + at, data + at + length);
        if (!unit.empty())
            out->DecodeData(unit.data(), static_cast<int>(unit.size()), rgb.data(), static_cast<int>(rgb.size()));
        at += length;
        ++units;
    }
    out->Release();
    return 0;
}
