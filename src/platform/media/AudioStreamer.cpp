/*
 * Streams an MP3 into a sound queue: downloaded bytes gather in m_input, LAME turns them into
 * 16-bit samples in m_carry, and those fill a few buffers that travel between m_idle and the
 * queue. Arriving data drives this through onData() and pumpLocked(), and played buffers drive it
 * through bufferDone(). Methods ending in Locked expect m_mutex to be held; LAME's process-wide
 * lock is always taken after it, never before.
 */
#include "platform/media/AudioStreamer.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/LameLibrary.h"

#include <lame/lame.h>

#include <cstdarg>
#include <cstring>

namespace platform::media {

namespace {
// Given to the decoder for its error, debug and message reports, so that none of them is printed.
void silentReport(const char*, va_list) {}
constexpr int kBuffers = 3;
}  // namespace

std::shared_ptr<AudioStreamer> AudioStreamer::make(std::string url) {
    return std::make_shared<AudioStreamer>(std::move(url));
}

AudioStreamer::AudioStreamer(std::string url) : m_url(std::move(url)) {}

AudioStreamer::~AudioStreamer() { teardown(); }

void AudioStreamer::teardown() {
    http::CallPtr call;
    std::unique_ptr<AudioQueue> queue;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Moving the call and the queue out under the lock leaves the members empty, so a second
        // teardown, such as the destructor's after stop(), finds nothing to do.
        call = std::move(m_call);
        queue = std::move(m_queue);
        m_idle.clear();
        m_outstanding = 0;
    }
    if (call) call->cancel();
    if (queue) queue->dispose();  // outside the lock: it waits for a running callback
    // The decoder goes last, once the queue can no longer call back. Clearing m_hip makes any
    // later decodeLocked() return false.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_hip != nullptr) {
        std::lock_guard<std::mutex> lib(LameLibrary::decoderLock());
        hip_decode_exit(static_cast<hip_t>(m_hip));
        m_hip = nullptr;
    }
}

void AudioStreamer::setStateLocked(State state, StopReason reason) {
    // Repeating a state posts nothing, and the first stop reason stays: a later Stopped with
    // another reason returns here.
    if (m_state == state) return;
    m_state = state;
    if (state == State::Stopped) m_reason = reason;
    std::weak_ptr<AudioStreamer> weakSelf = weak_from_this();
    // Posted from the main run loop rather than here, where m_mutex is held, so observers can call
    // state() or stop(). The weak pointer lets a streamer that has since been released go without
    // a notification.
    RunLoop::main().perform([weakSelf, state] {
        auto self = weakSelf.lock();
        if (!self) return;
        NotificationCenter::defaultCenter().post(StatusChangedNotification, self,
                                                 Value::dictionary({{StateKey, Value(static_cast<int>(state))}}));
    });
}

void AudioStreamer::start() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A streamer runs once. No path leads back to Initialized, so playing the address again takes
    // a new object.
    if (m_state != State::Initialized) return;
    {
        std::lock_guard<std::mutex> lib(LameLibrary::decoderLock());
        hip_t hip = hip_decode_init();
        if (hip != nullptr) {
            hip_set_errorf(hip, silentReport);
            hip_set_debugf(hip, silentReport);
            hip_set_msgf(hip, silentReport);
        }
        m_hip = hip;
    }
    if (m_hip == nullptr) {
        setStateLocked(State::Stopped, StopReason::Error);
        return;
    }
    setStateLocked(State::WaitingForData);
    std::weak_ptr<AudioStreamer> weakSelf = weak_from_this();
    // The callbacks hold weak pointers, so a download does not keep its streamer alive. They lock
    // m_mutex, which is held here, so they must arrive later from the run loop and not from inside
    // this call.
    m_call = http::start(http::get(m_url), {
                                               .onData =
                                                   [weakSelf](std::string_view chunk) {
                                                       if (auto self = weakSelf.lock()) self->onData(chunk);
                                                   },
                                               .onFailure =
                                                   [weakSelf](const std::string& error) {
                                                       if (auto self = weakSelf.lock()) {
                                                           logf("Audio: streaming {} failed: {}", self->m_url, error);
                                                           self->onEnd(false);
                                                       }
                                                   },
                                               .onFinish =
                                                   [weakSelf](const http::Response& r, const std::string&) {
                                                       if (auto self = weakSelf.lock()) {
                                                           if (r.status != 200)
                                                               logf("Audio: streaming {} answered {}", self->m_url,
                                                                    r.status);
                                                           self->onEnd(r.status == 200);
                                                       }
                                                   },
                                           });
}

// Decodes frame by frame until m_carry holds wantSamples unread values. These are single 16-bit
// values, not frames: one 1152-sample stereo frame adds 2304. On false, whatever was decoded
// before stays in m_carry and can still be played.
bool AudioStreamer::decodeLocked(size_t wantSamples) {
    if (m_hip == nullptr || m_decodeFailed) return false;
    short left[1152 * 2], right[1152 * 2];
    std::lock_guard<std::mutex> lib(LameLibrary::decoderLock());
    while (m_carry.size() - m_carryPos < wantSamples) {
        const size_t fresh = m_input.size() - m_fed;
        // LAME keeps its own copy of the bytes it is given, so each byte is passed once. Later
        // rounds pass no input and draw the next frame from that store.
        auto* in = fresh > 0 ? reinterpret_cast<unsigned char*>(m_input.data() + m_fed) : nullptr;
        mp3data_struct info;
        std::memset(&info, 0, sizeof(info));
        int n = hip_decode1_headers(static_cast<hip_t>(m_hip), in, fresh, left, right, &info);
        m_fed = m_input.size();
        // Zero means no samples yet. Right after new bytes this may only mean that a header was
        // read, so ask once more before concluding that data is short.
        if (n == 0 && fresh > 0) n = hip_decode1_headers(static_cast<hip_t>(m_hip), nullptr, 0, left, right, &info);
        if (n < 0) {
            m_decodeFailed = true;
            return false;
        }
        if (n == 0) return false;
        const int channels = info.stereo == 2 ? 2 : 1;
        if (!m_haveFormat) {
            if (info.samplerate <= 0) {
                m_decodeFailed = true;
                return false;
            }
            // The first decoded frame fixes the format for the whole stream. The queue is opened
            // with it, so a later change in channel count counts as a decoding failure.
            m_format = AudioFormat::pcm16(info.samplerate, channels);
            m_haveFormat = true;
        } else if (channels != m_format.channels) {
            m_decodeFailed = true;
            return false;
        }
        // Storage is reclaimed only when every value has been read; until then m_carryPos moves
        // forward and the vector keeps growing at its end.
        if (m_carryPos > 0 && m_carryPos == m_carry.size()) {
            m_carry.clear();
            m_carryPos = 0;
        }
        for (int i = 0; i < n && i < 1152 * 2; ++i) {
            m_carry.push_back(left[i]);
            if (channels == 2) m_carry.push_back(right[i]);
        }
    }
    return true;
}

bool AudioStreamer::fillLocked(AudioQueueBuffer* buffer) {
    const size_t want = buffer->capacity() / 2;
    // The result is ignored on purpose: a short decode still leaves samples worth playing, and
    // only an empty m_carry makes this return false. For a 17640-byte buffer want is 8820;
    // starting empty, four stereo frames give 9216 values and 396 remain for the next buffer.
    decodeLocked(want);
    const size_t have = std::min(want, m_carry.size() - m_carryPos);
    if (have == 0) return false;
    std::memcpy(buffer->audioData.data(), m_carry.data() + m_carryPos, have * 2);
    buffer->audioDataByteSize = static_cast<uint32_t>(have * 2);
    m_carryPos += have;
    if (m_carryPos == m_carry.size()) {
        m_carry.clear();
        m_carryPos = 0;
    }
    return true;
}

void AudioStreamer::openQueueLocked() {
    std::weak_ptr<AudioStreamer> weakSelf = weak_from_this();
    int status = 0;
    m_queue = AudioQueue::newOutput(
        m_format,
        [weakSelf](AudioQueue& q, AudioQueueBuffer* b) {
            if (auto self = weakSelf.lock()) self->bufferDone(q, b);
        },
        &status);
    if (!m_queue) {
        logf("Audio: the streamer cannot open the sound output ({})", status);
        setStateLocked(State::Stopped, StopReason::Error);
        return;
    }
    // About a tenth of a second per buffer, but at least 4096 bytes. At 44100 Hz stereo that is
    // 4410 * 4 = 17640 bytes; at 8000 Hz mono 800 * 2 = 1600 is raised to 4096.
    const auto bytes = static_cast<uint32_t>(std::max<size_t>(
        4096, static_cast<size_t>(m_format.sampleRate / 10) * static_cast<size_t>(m_format.bytesPerFrame())));
    for (int i = 0; i < kBuffers; ++i) m_idle.push_back(m_queue->allocateBuffer(bytes));
}

void AudioStreamer::onData(std::string_view chunk) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Chunks still arriving after a stop are dropped, since the decoder and queue may already be
    // gone.
    if (m_state == State::Stopped || m_state == State::Initialized) return;
    if (m_input.size() + chunk.size() > kMaxBytes) {
        log("Audio: the stream is too long; it ends here");
        m_downloadDone = true;
        if (m_call) m_call->cancel();
        return;
    }
    // Bytes handed to the decoder are no longer needed.
    if (m_fed > 0 && m_fed == m_input.size()) {
        m_input.clear();
        m_fed = 0;
    }
    m_input.append(chunk);
    pumpLocked();
}

void AudioStreamer::pumpLocked() {
    // Asking for a single value is enough to learn the format, without which no queue can be
    // opened. The samples decoded on the way stay in m_carry and are played.
    if (!m_haveFormat) decodeLocked(1);
    if (!m_haveFormat) return;
    if (!m_queue) openQueueLocked();
    if (!m_queue) return;
    while (!m_idle.empty() && fillLocked(m_idle.back())) {
        if (m_queue->enqueueBuffer(m_idle.back()) == AudioQueue::kNoErr) ++m_outstanding;
        m_idle.pop_back();
    }
    // Starts the queue only from WaitingForData. A paused stream has its idle buffers filled as
    // well but stays silent until pause() is called again.
    if (m_outstanding > 0 && m_state == State::WaitingForData) {
        m_queue->start();
        setStateLocked(State::Playing);
    }
}

void AudioStreamer::onEnd(bool ok) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_downloadDone = true;
    m_call.reset();
    if (m_state == State::Stopped) return;
    if (ok) pumpLocked();  // the last bytes may complete a frame
    // Buffers still playing are left to finish, and bufferDone() stops the stream when the last
    // one returns. A complete download in which no frame was found is reported as an error.
    if (m_outstanding == 0 && m_state != State::Stopped) {
        setStateLocked(State::Stopped, ok && m_haveFormat ? StopReason::Ended : StopReason::Error);
    }
}

// Called by the queue when a buffer has been played. The buffer is refilled and queued again at
// once, or parked in m_idle until pumpLocked() has data for it.
void AudioStreamer::bufferDone(AudioQueue& queue, AudioQueueBuffer* buffer) {
    std::lock_guard<std::mutex> lock(m_mutex);
    --m_outstanding;
    m_playedFrames += buffer->audioDataByteSize / static_cast<uint32_t>(m_format.bytesPerFrame());
    if (m_state == State::Stopped) return;
    if (fillLocked(buffer)) {
        if (queue.enqueueBuffer(buffer) == AudioQueue::kNoErr) ++m_outstanding;
    } else {
        m_idle.push_back(buffer);
    }
    // Nothing is left to play. If the download is done this is the end; otherwise the queue is
    // paused, and pumpLocked() restarts it when more data has been decoded.
    if (m_outstanding == 0) {
        if (m_downloadDone) {
            setStateLocked(State::Stopped, StopReason::Ended);
        } else if (m_state == State::Playing) {
            queue.pause();
            setStateLocked(State::WaitingForData);
        }
    }
}

void AudioStreamer::stop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_state == State::Stopped) return;
        // The state changes before the teardown so that a buffer returned meanwhile is not
        // refilled. The lock must be released first, because teardown() takes it itself.
        setStateLocked(State::Stopped, StopReason::Stopped);
    }
    teardown();
}

void AudioStreamer::pause() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_state == State::Playing) {
        if (m_queue) m_queue->pause();
        setStateLocked(State::Paused);
    } else if (m_state == State::Paused) {
        if (m_queue) m_queue->start();
        // With no buffer queued there is nothing to hear yet, so the stream resumes as waiting and
        // the next pumpLocked() moves it to Playing.
        setStateLocked(m_outstanding > 0 ? State::Playing : State::WaitingForData);
    }
}

AudioStreamer::State AudioStreamer::state() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state;
}

AudioStreamer::StopReason AudioStreamer::stopReason() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_reason;
}

double AudioStreamer::progress() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Counts returned buffers only, so it advances in steps: 4410 frames at 44100 Hz add 0.1
    // seconds.
    return m_haveFormat ? static_cast<double>(m_playedFrames) / m_format.sampleRate : 0.0;
}

}  // namespace platform::media
