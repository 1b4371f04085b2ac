#pragma once
// Shared by the audio decoder targets: after the target's first byte, the input is a list of
// units, each a 16-bit little-endian length and that many coded bytes (the last one cut to
// what is left), decoded one by one into an initialised audio output, which is released.

#include "media/video/CAudioOut.h"

#include <cstddef>
#include <cstdint>
#include <vector>

inline void decodeUnits(IAudioOut* out, const uint8_t* data, size_t size) {
    // The output asks for twice the frame size of the decoder; the PCM copy gets one frame.
    std::vector<uint8_t> pcm(static_cast<size_t>(out->GetFrameSize()));
    size_t at = 1;
    int units = 0;
    while (at + 2 <= size && units < 128) {
        size_t length = data[at] | (data[at + 1] << 8);
        at += 2;
        if (length > size - at) length = size - at;
        const std::vector<uint8_t> unit(data + at, data + at + length);
        uint32_t low = 0, high = 0;
        out->Decode(unit.data(), static_cast<int>(unit.size()), &low, &high, pcm.data());
        at += length;
        ++units;
    }
    out->Release();
}
