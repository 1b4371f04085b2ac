#pragma once
// Where an audio queue's buffers are played. A sink plays one stream of one format; the
// queue that owns it calls it from its own thread and from its callers, always under the
// queue's lock, so a sink needs no lock of its own for these calls.
//
// The program's sinks play through OpenAL Soft; tests install a RecordingAudioDevice,
// whose sinks keep what was played. AudioSink::create() makes a sink of the installed kind.

#include "platform/foundation/Clock.h"
#include "platform/media/AudioFormat.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace platform::media {

class AudioSink {
public:
    virtual ~AudioSink() = default;

    // Prepares the sink for `format`. False when there is no device to play on.
    virtual bool open(const AudioFormat& format) = 0;
    // Takes a copy of `size` bytes to play after what was submitted before.
    virtual void submit(const uint8_t* data, size_t size) = 0;
    // Number of submitted buffers that finished playing since the last call (oldest first).
    virtual size_t collectPlayed() = 0;
    // When the oldest unfinished buffer is expected to finish (Clock time); none when
    // nothing is playing (idle or paused).
    virtual std::optional<Nanos> nextCompletion() = 0;
    // How many submitted buffers may be unfinished at once.
    virtual size_t maxInFlight() const { return 3; }
    virtual void pause() = 0;
    virtual void resume() = 0;
    // Drops every unfinished buffer at once.
    virtual void flush() = 0;
    virtual void close() = 0;

    using Factory = std::function<std::shared_ptr<AudioSink>()>;
    // A new, unopened sink of the installed kind (OpenAL unless a test installed another).
    static std::shared_ptr<AudioSink> create();
    // Installs the maker of sinks for the whole process; an empty factory restores OpenAL.
    static void setFactory(Factory factory);
};

}  // namespace platform::media
