/*
 * Captures sound from an input source into a PCM file while measuring its level. One mutex guards
 * the recording flags, the source, the file and the meter sums. Sound moves in pumpLocked(), which
 * the capture thread calls at intervals and which pause, stop, currentTime() and updateMeters()
 * call themselves to catch up first. record() opens the file if needed and starts the thread,
 * pause() leaves that thread waiting, and finishLocked() joins it before the file is completed.
 */
#include "platform/media/AudioRecorder.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

#include <chrono>
#include <cmath>
#include <cstdlib>

namespace platform::media {

namespace {
// Frames taken per read. At the highest accepted rate, 192000 Hz, one 20 ms interval brings 3840
// frames, which still fits in one chunk.
constexpr size_t kChunkFrames = 4096;
constexpr auto kCaptureInterval = std::chrono::milliseconds(20);

// Converts a linear level to decibels, held between kSilence and 0. A level of 0.5 gives 20 *
// log10(0.5), about -6.02. Zero is handled first because its logarithm is minus infinity.
float toDb(double level) {
    if (level <= 0) return AudioRecorder::kSilence;
    return std::max(AudioRecorder::kSilence, static_cast<float>(20.0 * std::log10(std::min(level, 1.0))));
}
}  // namespace

std::shared_ptr<AudioRecorder> AudioRecorder::create(const std::filesystem::path& path,
                                                     const AudioRecorderSettings& settings, std::string* error) {
    auto fail = [&](const char* why) -> std::shared_ptr<AudioRecorder> {
        if (error != nullptr) *error = why;
        return nullptr;
    };
    if (path.empty()) return fail("no file to record into");
    if ((settings.channels != 1 && settings.channels != 2) || (settings.bitDepth != 8 && settings.bitDepth != 16) ||
        settings.sampleRate < 1000 || settings.sampleRate > 192000) {
        return fail("the recording settings are not supported");
    }
    auto source = AudioCaptureSource::create();
    if (!source || !source->open(settings.sampleRate, settings.channels)) return fail("no sound input device");
    return std::make_shared<AudioRecorder>(path, settings, std::move(source));
}

AudioRecorder::AudioRecorder(std::filesystem::path path, const AudioRecorderSettings& settings,
                             std::unique_ptr<AudioCaptureSource> source)
    : m_path(std::move(path)), m_settings(settings), m_source(std::move(source)) {
    const size_t ch = static_cast<size_t>(settings.channels);
    m_sumSquares.assign(ch, 0.0);
    m_peak.assign(ch, 0);
    m_average.assign(ch, kSilence);
    m_peakPower.assign(ch, kSilence);
}

AudioRecorder::~AudioRecorder() {
    std::unique_lock<std::mutex> lock(m_mutex);
    bool ok = true;
    finishLocked(lock, &ok);
    if (m_source) m_source->close();
}

void AudioRecorder::setDelegate(std::weak_ptr<AudioRecorderDelegate> delegate) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_delegate = std::move(delegate);
}

bool AudioRecorder::prepareToRecord() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return prepareLocked();
}

bool AudioRecorder::prepareLocked() {
    // An open file must not be opened again here: that would empty it and lose what a paused
    // recording already holds.
    if (m_recording || m_paused || m_prepared) return true;
    const AudioFormat format{m_settings.sampleRate, m_settings.channels, m_settings.bitDepth,
                             AudioFormat::kSignedIntegerPacked};
    m_prepared = m_file.open(m_path, format);
    if (!m_prepared) logf("Audio: cannot write the recording {}", m_path.string());
    return m_prepared;
}

bool AudioRecorder::record() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_recording) return true;
    if (!prepareLocked() || !m_file.isOpen()) return false;
    // Resuming after a pause keeps the frame count, so currentTime() continues; only a fresh
    // recording starts from zero.
    if (!m_paused) {
        m_frames = 0;
        m_meterFrames = 0;
    }
    m_source->start();
    m_recording = true;
    m_paused = false;
    // After a pause the thread still exists and is only woken below. After finishLocked() has
    // moved it out, m_thread is not joinable and a new one starts.
    if (!m_thread.joinable()) {
        m_threadStop = false;
        m_thread = std::thread([this] { captureLoop(); });
    }
    m_wake.notify_all();  // a paused recording's thread rests until now
    return true;
}

void AudioRecorder::pause() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_recording) return;
    // Takes what the source still holds before it stops, so the sound up to the pause reaches the
    // file.
    pumpLocked();
    m_source->stop();
    m_recording = false;
    m_paused = true;
}

// Ends capture and completes the file; `ok` is false when no file was open. Called with the lock
// held, and returns with it held, but releases it during the join.
void AudioRecorder::finishLocked(std::unique_lock<std::mutex>& lock, bool* ok) {
    if (m_recording) pumpLocked();
    if (m_recording || m_paused) m_source->stop();
    m_recording = false;
    m_paused = false;
    m_prepared = false;
    m_threadStop = true;
    m_wake.notify_all();
    std::thread thread = std::move(m_thread);
    if (thread.joinable()) {
        // The capture thread needs this mutex to see m_threadStop and leave its loop, so joining
        // with the lock held would deadlock.
        lock.unlock();
        thread.join();
        lock.lock();
    }
    *ok = m_file.isOpen() ? m_file.finish() : false;
}

void AudioRecorder::stop() {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_recording && !m_paused) return;
    bool ok = false;
    finishLocked(lock, &ok);
    m_frames = 0;
    lock.unlock();
    if (!ok) logf("Audio: the recording {} could not be completed", m_path.string());
    std::weak_ptr<AudioRecorder> weakSelf = weak_from_this();
    // The task holds only a weak reference: a recorder destroyed before the main loop gets to it
    // is not kept alive, and its delegate hears nothing.
    RunLoop::main().perform([weakSelf, ok] {
        auto self = weakSelf.lock();
        if (!self) return;
        std::shared_ptr<AudioRecorderDelegate> delegate;
        {
            std::lock_guard<std::mutex> guard(self->m_mutex);
            delegate = self->m_delegate.lock();
        }
        // Called with the mutex released, so the delegate may call back into the recorder, whose
        // methods lock it again.
        if (delegate) delegate->audioRecorderDidFinishRecordingSuccessfully(*self, ok);
    });
}

bool AudioRecorder::isRecording() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_recording;
}

double AudioRecorder::currentTime() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_recording && !m_paused) return 0.0;
    if (m_recording) pumpLocked();
    return static_cast<double>(m_frames) / m_settings.sampleRate;
}

bool AudioRecorder::deleteRecording() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_recording) return false;
    // With an error code, remove() reports failure as false instead of throwing; a file that does
    // not exist gives false too.
    std::error_code ec;
    return std::filesystem::remove(m_path, ec);
}

void AudioRecorder::setMeteringEnabled(bool enabled) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_metering = enabled;
}

bool AudioRecorder::isMeteringEnabled() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_metering;
}

void AudioRecorder::pumpLocked() {
    const size_t ch = static_cast<size_t>(m_settings.channels);
    m_scratch.resize(kChunkFrames * ch);
    // Reads until the source has nothing left, so a backlog longer than one chunk is taken in one
    // call.
    for (;;) {
        const size_t frames = m_source->read(m_scratch.data(), kChunkFrames);
        if (frames == 0) return;
        const size_t samples = frames * ch;
        if (m_metering) {
            for (size_t i = 0; i < samples; ++i) {
                const int s = m_scratch[i];
                // Samples are interleaved, so i % ch picks the channel: in stereo, samples 0 and 2
                // go to channel 0, 1 and 3 to channel 1.
                m_sumSquares[i % ch] += static_cast<double>(s) * s;
                m_peak[i % ch] = std::max(m_peak[i % ch], std::abs(s));
            }
            m_meterFrames += frames;
        }
        if (m_settings.bitDepth == 8) {
            m_bytes.resize(samples);
            // Keeps the high byte and shifts it to unsigned: -32768 becomes 0, 0 becomes 128 and
            // 32767 becomes 255.
            for (size_t i = 0; i < samples; ++i) m_bytes[i] = static_cast<uint8_t>((m_scratch[i] >> 8) + 128);
        } else {
            m_bytes.resize(samples * 2);
            for (size_t i = 0; i < samples; ++i) {
                // Low byte first, whatever the machine's byte order: 0x1234 is stored as 0x34,
                // 0x12.
                m_bytes[2 * i] = static_cast<uint8_t>(m_scratch[i] & 0xff);
                m_bytes[2 * i + 1] = static_cast<uint8_t>((static_cast<uint16_t>(m_scratch[i]) >> 8) & 0xff);
            }
        }
        if (!m_file.append(m_bytes.data(), m_bytes.size())) {
            logf("Audio: writing the recording {} failed", m_path.string());
        }
        m_frames += frames;
    }
}

void AudioRecorder::captureLoop() {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_threadStop) {
        if (!m_recording) {
            // Paused: nothing to take from the source until record() or the end wakes it.
            m_wake.wait(lock);
            continue;
        }
        pumpLocked();
        // The wait releases the mutex, letting other calls in between reads; finishLocked()
        // notifies m_wake to cut it short.
        Clock::current().waitUntil(m_wake, lock, Clock::now() + kCaptureInterval);
    }
}

void AudioRecorder::updateMeters() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_recording) pumpLocked();
    // With no new frames the previous readings stay, and the division below never sees a zero
    // count.
    if (!m_metering || m_meterFrames == 0) return;
    for (size_t c = 0; c < m_average.size(); ++c) {
        // Root mean square as a fraction of full scale: a steady 16384 gives 0.5, shown as about
        // -6 dB.
        const double rms = std::sqrt(m_sumSquares[c] / static_cast<double>(m_meterFrames)) / 32768.0;
        m_average[c] = toDb(rms);
        m_peakPower[c] = toDb(m_peak[c] / 32768.0);
        m_sumSquares[c] = 0;
        m_peak[c] = 0;
    }
    m_meterFrames = 0;
}

// Returns the value from the last updateMeters() without measuring anew; an unknown channel reads
// as silence.
float AudioRecorder::averagePowerForChannel(int channel) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_metering || channel < 0 || static_cast<size_t>(channel) >= m_average.size()) return kSilence;
    return m_average[static_cast<size_t>(channel)];
}

float AudioRecorder::peakPowerForChannel(int channel) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_metering || channel < 0 || static_cast<size_t>(channel) >= m_peakPower.size()) return kSilence;
    return m_peakPower[static_cast<size_t>(channel)];
}

}  // namespace platform::media
