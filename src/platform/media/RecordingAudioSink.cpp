/*
 * Simulates a sound card by counting down the duration of queued buffers. Time moves only when
 * advance is called, from collectPlayed or pause, and each buffer that runs out passes through
 * finishHead into the results that tests read. The mutex guards those results, while the playback
 * state relies on the caller's lock.
 */
#include "platform/media/RecordingAudioSink.h"

#include <chrono>

namespace platform::media {

bool RecordingAudioSink::open(const AudioFormat& format) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_deviceAvailable || !format.isPlayable()) return false;
    m_format = format;
    m_open = true;
    m_lastUpdate = Clock::now();
    return true;
}

// Needs a non-empty m_pending. It locks m_mutex itself, so callers must not hold it.
void RecordingAudioSink::finishHead() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_keep == Keep::Bytes) {
        m_played.insert(m_played.end(), m_pending.front().data.begin(), m_pending.front().data.end());
    }
    ++m_playedBuffers;
    m_playedChanged.notify_all();
    m_pending.pop_front();
    ++m_finishedSinceCollect;
}

void RecordingAudioSink::submit(const uint8_t* data, size_t size) {
    const AudioFormat format = this->format();
    const double seconds = format.secondsOf(size);
    m_pending.push_back(Pending{std::vector<uint8_t>(data, data + size), secondsToNanos(seconds)});
    if (m_pace == Pace::AsFastAsPossible) {
        finishHead();
        return;
    }
    // Without this, the idle time before the submit would be charged to the new buffer.
    if (m_pending.size() == 1) m_lastUpdate = Clock::now();  // playback starts from idle now
}

void RecordingAudioSink::advance(Nanos now) {
    if (m_pace == Pace::AsFastAsPossible || !m_running) {
        // The mark still moves on while paused, so paused time is never deducted from a buffer.
        m_lastUpdate = now;
        return;
    }
    Nanos elapsed = now - m_lastUpdate;
    m_lastUpdate = now;
    // Time left over from one buffer carries into the next: with two buffers of 100 ms and 150 ms
    // elapsed, the first finishes and the second has 50 ms remaining.
    while (!m_pending.empty() && elapsed >= m_pending.front().remaining) {
        elapsed -= m_pending.front().remaining;
        finishHead();
    }
    if (!m_pending.empty()) m_pending.front().remaining -= elapsed;
}

size_t RecordingAudioSink::collectPlayed() {
    advance(Clock::now());
    const size_t n = m_finishedSinceCollect;
    m_finishedSinceCollect = 0;
    return n;
}

std::optional<Nanos> RecordingAudioSink::nextCompletion() {
    if (!m_running || m_pending.empty()) return std::nullopt;
    // remaining is counted from m_lastUpdate, so the two are valid only as a pair.
    return m_lastUpdate + m_pending.front().remaining;
}

void RecordingAudioSink::pause() {
    // Credits the time played so far before the flag stops the countdown.
    advance(Clock::now());
    m_running = false;
}

void RecordingAudioSink::resume() {
    if (m_running) return;
    m_lastUpdate = Clock::now();
    m_running = true;
}

// Dropped buffers are neither recorded nor counted, but those already finished are still reported
// by the next collectPlayed.
void RecordingAudioSink::flush() { m_pending.clear(); }

void RecordingAudioSink::close() {
    m_pending.clear();
    std::lock_guard<std::mutex> lock(m_mutex);
    // m_open stays true, so RecordingAudioDevice::openedSinks still lists a sink after it is
    // closed.
    m_closed = true;
}

AudioFormat RecordingAudioSink::format() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_format;
}

std::vector<uint8_t> RecordingAudioSink::played() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_played;
}

size_t RecordingAudioSink::playedBuffers() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_playedBuffers;
}

bool RecordingAudioSink::waitForPlayedBuffers(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(m_mutex);
    // Returns at once if the count is already reached; the predicate also guards against spurious
    // wakeups.
    return m_playedChanged.wait_for(lock, timeout, [&] { return m_playedBuffers >= count; });
}

bool RecordingAudioSink::isOpen() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_open;
}

bool RecordingAudioSink::isClosed() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_closed;
}

}  // namespace platform::media
