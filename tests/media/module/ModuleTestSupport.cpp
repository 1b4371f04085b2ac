/*
 * Counts the threads of the process, polls a condition in real time and records the callbacks a
 * module makes. One mutex guards the recordings and the getters return copies made under it, so a
 * test can read them while callbacks still arrive on another thread.
 */
#include "ModuleTestSupport.h"

#include <filesystem>
#include <thread>

namespace moduletest {

int ThreadCount() {
    int n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds bound) {
    const auto end = std::chrono::steady_clock::now() + bound;
    // The condition is tested before the deadline, so it gets at least one try even with a bound
    // of zero.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void RecordingStatus::OnUserAVStatus(int32_t user, int audio, int video) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_flags.push_back({user, audio, video});
}

void RecordingStatus::OnOutputVideoData(int32_t, const uint8_t*, int) {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_video;
}

void RecordingStatus::OnOutputAudioData(int32_t, uint32_t, uint32_t, int, int, int, const uint8_t* buffer, int length) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Copies the bytes, so the record does not depend on the caller's buffer after the call.
    m_audio.emplace_back(buffer, buffer + length);
}

std::vector<RecordingStatus::FlagCall> RecordingStatus::Flags() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_flags;
}

std::vector<Bytes> RecordingStatus::Audio() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_audio;
}

int RecordingStatus::VideoCount() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_video;
}

}  // namespace moduletest
