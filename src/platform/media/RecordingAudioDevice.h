#pragma once
// Test stand-in for the sound card: while installed, every audio sink the process makes is
// a RecordingAudioSink of this device, kept here in the order made. With the device marked
// unavailable, sinks fail to open as they would without a sound card.

#include "platform/media/RecordingAudioSink.h"

#include <memory>
#include <mutex>
#include <vector>

namespace platform::media {

class RecordingAudioDevice : public std::enable_shared_from_this<RecordingAudioDevice> {
public:
    using Pace = RecordingAudioSink::Pace;
    using Keep = RecordingAudioSink::Keep;

    // Installs a new device for the whole process and returns it.
    static std::shared_ptr<RecordingAudioDevice> install(Pace pace, bool available = true, Keep keep = Keep::Bytes);
    // Restores the program's OpenAL sinks.
    static void uninstall();

    RecordingAudioDevice(Pace pace, bool available, Keep keep) : m_pace(pace), m_available(available), m_keep(keep) {}

    std::vector<std::shared_ptr<RecordingAudioSink>> sinks() const;
    // The sinks that were opened successfully, in order.
    std::vector<std::shared_ptr<RecordingAudioSink>> openedSinks() const;

private:
    std::shared_ptr<AudioSink> makeSink();

    const Pace m_pace;
    const bool m_available;
    const Keep m_keep;
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<RecordingAudioSink>> m_sinks;
};

}  // namespace platform::media
