/*
 * Plays an already decoded sound by cycling a set of buffers through an audio queue. play() fills
 * and enqueues them, the queue returns each one to bufferDone() for refilling, and once the last
 * is back finished() informs the delegate on the main run loop. m_position is where the next fill
 * reads, while m_played follows as buffers come back. The mutex guards this state and is not
 * recursive, so it must be free when a method that locks it is called.
 */
#include "platform/media/AudioPlayer.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::media {

std::shared_ptr<AudioPlayer> AudioPlayer::createWithData(std::string_view bytes, std::string* error) {
    auto sound = AudioDecoder::decode(bytes, error);
    if (!sound) return nullptr;
    // Shared ownership is required: the callbacks hold weak_from_this(), which stays empty for a
    // player no shared_ptr owns, and they would then do nothing.
    return std::make_shared<AudioPlayer>(std::move(*sound));
}

std::shared_ptr<AudioPlayer> AudioPlayer::createWithContentsOfFile(const std::filesystem::path& path,
                                                                   std::string* error) {
    auto bytes = readFile(path, error);
    if (!bytes) return nullptr;
    return createWithData(*bytes, error);
}

AudioPlayer::AudioPlayer(AudioDecoder::Result sound) : m_sound(std::move(sound)) {}

AudioPlayer::~AudioPlayer() {
    // The shared count is already zero here, so a callback that still arrives fails to lock its
    // weak pointer and never reaches bufferDone().
    std::unique_ptr<AudioQueue> queue;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        queue = std::move(m_queue);
    }
    if (queue) queue->dispose();
}

void AudioPlayer::setDelegate(std::weak_ptr<AudioPlayerDelegate> delegate) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_delegate = std::move(delegate);
}

bool AudioPlayer::prepareToPlay() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_queue) return true;
    std::weak_ptr<AudioPlayer> weakSelf = weak_from_this();
    int status = 0;
    m_queue = AudioQueue::newOutput(
        m_sound.format,
        [weakSelf](AudioQueue& q, AudioQueueBuffer* b) {
            if (auto self = weakSelf.lock()) self->bufferDone(q, b);
        },
        &status);
    if (!m_queue) {
        logf("Audio: the player cannot open the sound output ({})", status);
        return false;
    }
    // About a tenth of a second per buffer, but at least 4096 bytes: 44100 Hz stereo gives 4410 *
    // 4 = 17640, while 8000 Hz mono gives 1600 and is raised to 4096.
    const size_t bytes = std::max<size_t>(4096, static_cast<size_t>(m_sound.format.sampleRate / 10) *
                                                    static_cast<size_t>(m_sound.format.bytesPerFrame()));
    for (auto& b : m_buffers) b = m_queue->allocateBuffer(static_cast<uint32_t>(bytes));
    return true;
}

// The caller holds m_mutex. Returns false once the sound and its repeats are used up; a negative
// m_loops repeats forever. With m_loops = 1 the first end rewinds and the second returns false, so
// the sound is heard twice. A buffer never spans two passes, so the last one of a pass may be
// short.
bool AudioPlayer::fillLocked(AudioQueueBuffer* buffer) {
    const size_t total = m_sound.frames();
    const size_t ch = static_cast<size_t>(m_sound.format.channels);
    if (m_position >= total) {
        if (m_loops >= 0 && m_loopsDone >= m_loops) return false;
        ++m_loopsDone;
        m_position = 0;
    }
    const size_t frames = std::min(total - m_position, buffer->capacity() / (ch * 2));
    auto* out = reinterpret_cast<int16_t*>(buffer->audioData.data());
    const int16_t* in = m_sound.samples.data() + m_position * ch;
    // Volume is applied while filling, so a change is heard only after the buffers already queued
    // have played.
    if (m_volume >= 1.0f) {
        std::memcpy(out, in, frames * ch * 2);
    } else {
        for (size_t i = 0; i < frames * ch; ++i) out[i] = static_cast<int16_t>(std::lround(in[i] * m_volume));
    }
    buffer->audioDataByteSize = static_cast<uint32_t>(frames * ch * 2);
    m_position += frames;
    return true;
}

bool AudioPlayer::play() {
    // Comes before the lock because prepareToPlay() takes the same mutex.
    if (!prepareToPlay()) return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_playing) return true;
    if (m_position >= m_sound.frames() && m_loops >= 0) {
        m_position = 0;  // played to the end before: start again
        m_played = 0;
        m_loopsDone = 0;
    }
    // After a pause, buffers may still be queued; they simply continue, since refilling them would
    // overwrite sound not yet heard.
    if (m_outstanding == 0) {
        for (auto* b : m_buffers) {
            // A short sound may run out before every buffer is filled; the rest stay unused.
            if (b == nullptr || !fillLocked(b)) break;
            if (m_queue->enqueueBuffer(b) == AudioQueue::kNoErr) ++m_outstanding;
        }
    }
    // Set under the lock before start(), so a buffer that comes back at once finds m_playing true
    // and is refilled.
    m_playing = true;
    ++m_run;
    m_queue->start();
    return true;
}

void AudioPlayer::pause() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_playing || !m_queue) return;
    m_playing = false;
    m_queue->pause();
}

void AudioPlayer::stop() {
    AudioQueue* queue = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_queue) return;
        // Cleared before the queue stops, so buffers returned by stopping are neither refilled nor
        // taken for a natural finish.
        m_playing = false;
        ++m_run;
        queue = m_queue.get();
    }
    queue->stop();  // outside the lock: it waits for a running callback, which takes it
    std::lock_guard<std::mutex> lock(m_mutex);
    m_outstanding = 0;
    // The fill position falls back to the frames counted as played, so the next play() continues
    // from there rather than from zero.
    m_position = std::min(m_played, m_sound.frames());
}

void AudioPlayer::bufferDone(AudioQueue& queue, AudioQueueBuffer* buffer) {
    bool done = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        --m_outstanding;
        // Progress moves by whole buffers, so currentTime() advances in steps.
        m_played = std::min(m_played + buffer->audioDataByteSize / static_cast<size_t>(m_sound.format.bytesPerFrame()),
                            m_sound.frames());
        if (m_played >= m_sound.frames() && m_position < m_played) m_played = m_position;  // looped
        if (m_playing && fillLocked(buffer)) {
            if (queue.enqueueBuffer(buffer) == AudioQueue::kNoErr) ++m_outstanding;
        }
        // Running out of data is not the end: the buffers still queued hold sound, so only the
        // return of the last one finishes playback.
        if (m_playing && m_outstanding == 0) {
            m_playing = false;
            done = true;
        }
    }
    if (done) finished();
}

void AudioPlayer::finished() {
    std::weak_ptr<AudioPlayer> weakSelf = weak_from_this();
    RunLoop::main().perform([weakSelf] {
        auto self = weakSelf.lock();
        if (!self) return;
        std::shared_ptr<AudioPlayerDelegate> delegate;
        {
            std::lock_guard<std::mutex> lock(self->m_mutex);
            if (self->m_playing) return;  // played again meanwhile
            // Taken under the lock but called after it, so the delegate may call play() or other
            // methods of the player.
            delegate = self->m_delegate.lock();
        }
        if (!delegate) return;
        // Decoding that broke off early is reported here, after the good part has played, in place
        // of success.
        if (!self->m_sound.error.empty()) {
            delegate->audioPlayerDecodeErrorDidOccur(*self, self->m_sound.error);
        } else {
            delegate->audioPlayerDidFinishPlayingSuccessfully(*self, true);
        }
    });
}

bool AudioPlayer::isPlaying() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_playing;
}

float AudioPlayer::volume() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_volume;
}

void AudioPlayer::setVolume(float volume) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // NaN needs its own case, as its comparisons are false and clamp would let it through.
    m_volume = std::isnan(volume) ? 1.0f : std::clamp(volume, 0.0f, 1.0f);
}

int AudioPlayer::numberOfLoops() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_loops;
}

void AudioPlayer::setNumberOfLoops(int loops) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Takes effect when fillLocked() next reaches the end, which happens before that end is heard.
    m_loops = loops;
}

// Reads only m_sound, which stays unchanged during playback, and takes no lock; setCurrentTime()
// relies on this when it calls here with the mutex held.
double AudioPlayer::duration() const { return static_cast<double>(m_sound.frames()) / m_sound.format.sampleRate; }

double AudioPlayer::currentTime() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<double>(m_played) / m_sound.format.sampleRate;
}

void AudioPlayer::setCurrentTime(double seconds) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_playing || std::isnan(seconds)) return;
    // Clamped before the cast, since a negative double does not convert to size_t. At 44100 Hz,
    // 2.5 seconds becomes frame 110250.
    const auto frame = static_cast<size_t>(std::clamp(seconds, 0.0, duration()) * m_sound.format.sampleRate);
    m_position = m_played = std::min(frame, m_sound.frames());
}

}  // namespace platform::media
