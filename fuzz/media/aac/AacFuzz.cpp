// Audio units into an AAC audio output: raw frames (types 1 and 5, configured from the
// sample rate) and LOAS frames (type 6, configured by the stream). Input: one byte choosing
// the type, the sample rate and the channels, then units, each a 16-bit little-endian
// length and that many coded bytes.

#include "media/video/CAudioOut.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static constexpr int kTypes[4] = {6, 1, 5, 6};
    static constexpr uint32_t kRates[4] = {44100, 48000, 22050, 32000};
    const int type = kTypes[data[0] & 3];
    IAudioOut* out = CreateAudioOut();
    out->Init(type, kRates[(data[0] >> 2) & 3], (data[0] & 16) != 0 ? 2 : 1, 16, 5);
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
    return 0;
}
