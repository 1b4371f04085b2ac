// Audio units into an MP3 audio output (frame cutting, LAME's decoder, restarts, levels).
// Input: one byte choosing the stream's sample rate and channels, then units, each a 16-bit
// little-endian length and that many coded bytes.

#include "AudioUnits.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static constexpr uint32_t kRates[4] = {32000, 44100, 48000, 22050};
    IAudioOut* out = CreateAudioOut();
    out->Init(0, kRates[data[0] & 3], (data[0] & 4) != 0 ? 2 : 1, 16, 5);
    decodeUnits(out, data, size);
    return 0;
}
