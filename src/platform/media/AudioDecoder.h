#pragma once
// Turns a sound file held in memory into signed 16-bit PCM: MP3 through LAME's decoder,
// or a PCM WAVE file. A stream that breaks off after some good frames keeps what decoded
// and reports the error beside it.

#include "platform/media/AudioFormat.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::media {

class AudioDecoder {
public:
    struct Result {
        AudioFormat format;            // 16-bit, the stream's rate and channels
        std::vector<int16_t> samples;  // interleaved
        std::string error;             // set when decoding stopped early
        size_t frames() const {
            return format.channels > 0 ? samples.size() / static_cast<size_t>(format.channels) : 0;
        }
    };

    // Longest sound decoded; the rest of a longer stream is dropped with an error.
    static constexpr double kMaxSeconds = 20 * 60;

    // Null with `error` set when nothing could be decoded.
    static std::optional<Result> decode(std::string_view bytes, std::string* error = nullptr);
    static std::optional<Result> decodeMp3(std::string_view bytes, std::string* error = nullptr);
    static std::optional<Result> decodeWave(std::string_view bytes, std::string* error = nullptr);
};

}  // namespace platform::media
