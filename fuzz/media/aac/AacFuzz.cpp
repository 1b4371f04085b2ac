// Audio units into an AAC audio output: raw frames (types 1 and 5, configured from the
// sample rate) and LOAS frames (type 6, configured by the stream). Input: one byte choosing
// the type, the sample rate and the channels, then units, each a 16-bit little-endian
// length and that many coded bytes.

#include "AudioUnits.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static constexpr int kTypes[4] = {6, 1, 5, 6};
    static constexpr uint32_t kRates[4] = {44100, 48000, 22050, 32000};
    const int type = kTypes[data[0] & 3];
    IAudioOut* out = CreateAudioOut();
    out->Init(type, kRates[(data[0] >> 2) & 3], (data[0] & 16) != 0 ? 2 : 1, 16, 5);
    decodeUnits(out, data, size);
    return 0;
}
