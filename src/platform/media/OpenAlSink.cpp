/*
 * Streams PCM by cycling buffer names between a free list and the source's queue. submit fills a
 * free name and queues it, collectPlayed moves finished names back, and playIfStarved starts the
 * source whenever it should be running but is not. m_queued and m_queuedFrames must change
 * together, since both describe the same queue in the same order.
 */
#include "platform/media/OpenAlSink.h"

#include "platform/media/OpenAlDevice.h"

#include <AL/al.h>

#include <chrono>

namespace platform::media {

OpenAlSink::~OpenAlSink() { close(); }

bool OpenAlSink::open(const AudioFormat& format) {
    if (m_open || !format.isPlayable() || !OpenAlDevice::shared().available()) return false;
    // Clears any error left by earlier calls, so that the check below speaks for alGenSources
    // alone.
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) return false;
    m_source = source;
    m_format = format;
    m_open = true;
    return true;
}

void OpenAlSink::submit(const uint8_t* data, size_t size) {
    if (!m_open || size == 0) return;
    ALuint buffer = 0;
    // Names are reused, so new ones are generated only while the queue grows beyond its earlier
    // peak.
    if (!m_free.empty()) {
        buffer = m_free.back();
        m_free.pop_back();
    } else {
        alGenBuffers(1, &buffer);
    }
    const ALenum alFormat = m_format.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    alBufferData(buffer, alFormat, data, static_cast<ALsizei>(size), static_cast<ALsizei>(m_format.sampleRate));
    alSourceQueueBuffers(m_source, 1, &buffer);
    m_queued.push_back(buffer);
    m_queuedFrames.push_back(static_cast<int>(size / static_cast<size_t>(m_format.bytesPerFrame())));
    playIfStarved();
}

void OpenAlSink::playIfStarved() {
    // While paused, submitted data only queues up; resume sets the flag and comes here to start
    // it.
    if (!m_running || m_queued.empty()) return;
    ALint state = 0;
    alGetSourcei(m_source, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING) alSourcePlay(m_source);
}

size_t OpenAlSink::collectPlayed() {
    if (!m_open) return 0;
    ALint processed = 0;
    alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
    size_t n = 0;
    // Unqueues from the front because OpenAL releases buffers in the order they were queued.
    for (; processed > 0 && !m_queued.empty(); --processed, ++n) {
        ALuint buffer = m_queued.front();
        alSourceUnqueueBuffers(m_source, 1, &buffer);
        m_free.push_back(buffer);
        m_queued.pop_front();
        m_queuedFrames.pop_front();
    }
    playIfStarved();  // an underrun stops the source; the next data restarts it
    return n;
}

std::optional<Nanos> OpenAlSink::nextCompletion() {
    if (!m_open || !m_running || m_queued.empty()) return std::nullopt;
    ALint offset = 0;
    alGetSourcei(m_source, AL_SAMPLE_OFFSET, &offset);
    // The offset counts from the start of the queue. With 4410 frames in front and an offset of
    // 4000, 410 are left; an offset of 5000 gives -590, taken as 0, so the caller wakes in 2 ms
    // and collects.
    const int left = m_queuedFrames.front() - offset;
    const double seconds = (left > 0 ? left : 0) / m_format.sampleRate;
    // OpenAL reports no events: wake a little after the buffer's expected end.
    return Clock::now() + secondsToNanos(seconds) + std::chrono::milliseconds(2);
}

void OpenAlSink::pause() {
    m_running = false;
    if (m_open) alSourcePause(m_source);
}

void OpenAlSink::resume() {
    m_running = true;
    playIfStarved();
}

void OpenAlSink::flush() {
    if (!m_open) return;
    alSourceStop(m_source);
    // OpenAL accepts this only on a source that is not playing or paused, hence the stop before
    // it.
    alSourcei(m_source, AL_BUFFER, 0);  // unqueues everything
    for (unsigned b : m_queued) m_free.push_back(b);
    m_queued.clear();
    m_queuedFrames.clear();
}

void OpenAlSink::setGain(float gain) {
    if (m_open) alSourcef(m_source, AL_GAIN, gain);
}

void OpenAlSink::close() {
    if (!m_open) return;
    // Flushing first moves every queued name to m_free, so the deletion below covers them all, and
    // by then no source holds them.
    flush();
    alDeleteSources(1, &m_source);
    if (!m_free.empty()) alDeleteBuffers(static_cast<ALsizei>(m_free.size()), m_free.data());
    m_free.clear();
    m_source = 0;
    m_open = false;
}

}  // namespace platform::media
