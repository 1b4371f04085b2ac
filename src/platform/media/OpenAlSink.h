#pragma once
// Plays a PCM stream through an OpenAL source with a few streaming buffers.

#include "platform/media/AudioSink.h"

#include <deque>
#include <vector>

namespace platform::media {

class OpenAlSink final : public AudioSink {
public:
    OpenAlSink() = default;
    ~OpenAlSink() override;

    bool open(const AudioFormat& format) override;
    void submit(const uint8_t* data, size_t size) override;
    size_t collectPlayed() override;
    std::optional<Nanos> nextCompletion() override;
    void pause() override;
    void resume() override;
    void flush() override;
    void close() override;

    // Gain of the source (1 = as recorded).
    void setGain(float gain);

private:
    void playIfStarved();

    AudioFormat m_format;
    unsigned m_source = 0;
    bool m_open = false;
    bool m_running = true;
    std::vector<unsigned> m_free;    // buffer names ready for data
    std::deque<unsigned> m_queued;   // buffer names queued on the source, oldest first
    std::deque<int> m_queuedFrames;  // their lengths in frames
};

}  // namespace platform::media
