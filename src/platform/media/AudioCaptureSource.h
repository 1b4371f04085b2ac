#pragma once
// Where a recorder's samples come from: the microphone through OpenAL capture in the
// program, a tone or a file in tests. Sources deliver interleaved signed 16-bit samples at
// the rate and channel count asked, as they become available; read() never blocks.
// A recorder calls its source under its own lock.

#include "platform/media/AudioFormat.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace platform::media {

class AudioCaptureSource {
public:
    virtual ~AudioCaptureSource() = default;
    // False when there is no device to record from (or the format cannot be had).
    virtual bool open(double sampleRate, int channels) = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    // Copies up to `maxFrames` frames captured so far into `out`; returns the frame count.
    virtual size_t read(int16_t* out, size_t maxFrames) = 0;
    virtual void close() {}

    using Factory = std::function<std::unique_ptr<AudioCaptureSource>()>;
    // A new source of the installed kind (OpenAL capture unless a test installed another).
    static std::unique_ptr<AudioCaptureSource> create();
    static void setFactory(Factory factory);
};

}  // namespace platform::media
