/*
 * Replaces the process's sink factory with one that makes recording sinks and remembers them for
 * the test.
 */
#include "platform/media/RecordingAudioDevice.h"

namespace platform::media {

std::shared_ptr<RecordingAudioDevice> RecordingAudioDevice::install(Pace pace, bool available, Keep keep) {
    auto device = std::make_shared<RecordingAudioDevice>(pace, available, keep);
    // The captured pointer keeps the device alive for as long as the factory is installed, even if
    // the test drops its own.
    AudioSink::setFactory([device] { return device->makeSink(); });
    return device;
}

void RecordingAudioDevice::uninstall() { AudioSink::setFactory(nullptr); }

std::shared_ptr<AudioSink> RecordingAudioDevice::makeSink() {
    auto sink = std::make_shared<RecordingAudioSink>(m_pace, m_available, m_keep);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sinks.push_back(sink);
    return sink;
}

std::vector<std::shared_ptr<RecordingAudioSink>> RecordingAudioDevice::sinks() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sinks;
}

std::vector<std::shared_ptr<RecordingAudioSink>> RecordingAudioDevice::openedSinks() const {
    std::vector<std::shared_ptr<RecordingAudioSink>> out;
    // sinks() takes the lock and returns a copy; holding m_mutex here as well would deadlock.
    for (const auto& s : sinks()) {
        if (s->isOpen()) out.push_back(s);
    }
    return out;
}

}  // namespace platform::media
