// The platform's sound-file reader (MP3 through LAME's decoder, PCM WAVE) on any bytes. The
// first byte picks the entry: 0 by what the bytes look like, 1 as MP3, 2 as WAVE. What
// decodes holds whole frames of a sane format.
#include "platform/media/AudioDecoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using platform::media::AudioDecoder;
    if (size == 0) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string error;
    std::optional<AudioDecoder::Result> result;
    switch (data[0] % 3) {
        case 0: result = AudioDecoder::decode(bytes, &error); break;
        case 1: result = AudioDecoder::decodeMp3(bytes, &error); break;
        default: result = AudioDecoder::decodeWave(bytes, &error); break;
    }
    if (result) {
        if (result->format.channels <= 0 || result->samples.size() % static_cast<size_t>(result->format.channels) != 0)
            std::abort();
    } else if (error.empty()) {
        std::abort();  // a refusal always says why
    }
    return 0;
}
