#pragma once
// Description of a linear PCM stream: what an audio queue plays and a recorder writes.

#include <cstdint>

namespace platform::media {

struct AudioFormat {
    // Format flags of signed, packed integer samples (the only layout the sinks play).
    static constexpr uint32_t kSignedIntegerPacked = 12;

    double sampleRate = 44100.0;
    int channels = 1;
    int bitsPerChannel = 16;
    uint32_t formatFlags = kSignedIntegerPacked;

    static AudioFormat pcm16(double rate, int channels) {
        return AudioFormat{rate, channels, 16, kSignedIntegerPacked};
    }

    int bytesPerFrame() const { return channels * bitsPerChannel / 8; }
    // Signed 16-bit packed samples, one or two channels, a sane rate.
    bool isPlayable() const {
        return formatFlags == kSignedIntegerPacked && bitsPerChannel == 16 && (channels == 1 || channels == 2) &&
               sampleRate >= 1000.0 && sampleRate <= 384000.0;
    }
    // Seconds of sound in `bytes` bytes of this format (0 for an unusable format).
    double secondsOf(uint64_t bytes) const {
        const int frame = bytesPerFrame();
        return frame > 0 && sampleRate > 0 ? static_cast<double>(bytes / static_cast<uint64_t>(frame)) / sampleRate
                                           : 0.0;
    }
};

}  // namespace platform::media
