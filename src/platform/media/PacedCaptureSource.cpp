/*
 * Turns recorded clock time into a count of frames owed and generates those not yet handed out.
 */
#include "platform/media/PacedCaptureSource.h"

#include <chrono>

namespace platform::media {

bool PacedCaptureSource::open(double sampleRate, int channels) {
    if ((channels != 1 && channels != 2) || sampleRate < 1000 || sampleRate > 384000) return false;
    if (!accepts(sampleRate, channels)) return false;
    m_rate = sampleRate;
    m_channels = channels;
    return true;
}

void PacedCaptureSource::start() {
    if (m_running) return;
    m_running = true;
    m_runningSince = Clock::now();
}

void PacedCaptureSource::stop() {
    if (!m_running) return;
    // Banks the finished run, so time spent stopped adds no frames.
    m_runBefore += Clock::now() - m_runningSince;
    m_running = false;
}

size_t PacedCaptureSource::read(int16_t* out, size_t maxFrames) {
    const Nanos recorded = m_runBefore + (m_running ? Clock::now() - m_runningSince : Nanos(0));
    // Computed from the total time, so rounding does not build up between reads. For example, 1.5
    // s at 8000 Hz makes 12000 due; with 11000 produced and maxFrames 400, this read gives 400 and
    // 600 stay owed.
    const auto due = static_cast<uint64_t>(std::chrono::duration<double>(recorded).count() * m_rate);
    const size_t n = static_cast<size_t>(std::min<uint64_t>(due > m_produced ? due - m_produced : 0, maxFrames));
    if (n > 0) generate(out, m_produced, n);
    m_produced += n;
    return n;
}

}  // namespace platform::media
