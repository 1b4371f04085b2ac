/*
 * Feeds fixed-size PCM frames to an audio queue through a ring of reusable buffers. InitAudio has
 * to succeed before AddBuffer does anything. From then on AddBuffer raises the count of waiting
 * buffers, and the queue's buffer-done callback lowers it, both under m_lock. When the count
 * reaches zero the callback pauses the queue and sets m_bDelay, which makes the next AddBuffer
 * start it again.
 */
#include "media/AudioPlay.h"

#include "media/CAVOutput.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>

using platform::media::AudioFormat;
using platform::media::AudioQueue;

std::unique_ptr<AudioPlay> AudioPlay::Create() { return std::make_unique<AudioPlay>(); }

AudioPlay::AudioPlay() = default;

AudioPlay::~AudioPlay() { Close(); }

int AudioPlay::InitAudio(CAVOutput* pOutput, const _TAUDIOINFO* pAudioInfo) {
    // A repeated call drops the previous queue and its buffers before the new settings are stored.
    Close();
    m_pOutput = pOutput;
    m_pAudioInfo = pAudioInfo;
    if (pOutput == nullptr || pAudioInfo == nullptr) return -1;
    m_nBufferSize = pOutput->GetAudioBufferSize();
    AudioFormat format = AudioFormat::pcm16(static_cast<double>(pAudioInfo->nSampleRate), pAudioInfo->nChannels);
    format.bitsPerChannel = pAudioInfo->nBitsPerSample;
    int status = AudioQueue::kNoErr;
    // The callback captures this, so the queue must be disposed before the player goes; the
    // destructor does that through Close.
    m_queue = AudioQueue::newOutput(
        format, [this](AudioQueue&, platform::media::AudioQueueBuffer*) { SubReadyBufferCount(); }, &status);
    // A missing queue without an error status becomes -1, so 0 is never returned without a queue.
    if (m_queue == nullptr) return status != AudioQueue::kNoErr ? status : -1;
    if (m_nBufferSize > 0) {
        // With a size of zero or less the slots stay null, and AddBuffer drops each frame.
        for (auto*& buffer : m_bufferRef) buffer = m_queue->allocateBuffer(static_cast<uint32_t>(m_nBufferSize));
    }
    m_bufferPos = 0;
    m_readyBufferCount = 0;
    Play();
    m_bStop = false;
    std::lock_guard<CThreadLock> lock(m_lock);
    m_bDelay = true;
    return 0;
}

void AudioPlay::AddBuffer(const uint8_t* pBytes, int nLength) {
    if (m_bStop || m_queue == nullptr || pBytes == nullptr) return;
    std::lock_guard<CThreadLock> lock(m_lock);
    if (m_readyBufferCount > kBufferCount - 1) return;  // all 30 wait to be played
    platform::media::AudioQueueBuffer* buffer = m_bufferRef[m_bufferPos];
    if (buffer == nullptr || nLength != m_nBufferSize) return;
    if (m_bDelay) {
        m_bDelay = false;
        Play();
    }
    std::memcpy(buffer->audioData.data(), pBytes, static_cast<size_t>(m_nBufferSize));
    buffer->audioDataByteSize = static_cast<uint32_t>(m_nBufferSize);
    // Enqueued under m_lock: a buffer done at once waits in SubReadyBufferCount until it has been
    // counted. A failed enqueue leaves the position alone, so the next frame reuses this buffer.
    if (m_queue->enqueueBuffer(buffer) != AudioQueue::kNoErr) return;
    // Wraps from 29 to 0.
    m_bufferPos = (m_bufferPos + 1) % kBufferCount;
    AddReadyBufferCount();
}

int AudioPlay::Play() { return m_queue != nullptr ? m_queue->start() : -1; }

void AudioPlay::Stop() {
    m_bStop = true;
    if (m_queue != nullptr) m_queue->stop();
}

void AudioPlay::Pause() {
    if (m_queue != nullptr) m_queue->pause();
}

void AudioPlay::Close() {
    if (m_queue == nullptr) return;
    // Dispose first: afterwards no buffer-done callback runs.
    m_queue->dispose();
    for (auto*& buffer : m_bufferRef) buffer = nullptr;  // freed with the queue
    m_queue.reset();
}

void AudioPlay::AddReadyBufferCount() { ++m_readyBufferCount; }

void AudioPlay::SubReadyBufferCount() {
    std::lock_guard<CThreadLock> lock(m_lock);
    if (--m_readyBufferCount <= 0) {
        m_readyBufferCount = 0;
        // Drained: wait for the next frame instead of running dry.
        Pause();
        m_bDelay = true;
    }
}

int32_t AudioPlay::GetPlayedIn() const {
    const std::optional<platform::Nanos> done = m_queue != nullptr ? m_queue->nextBufferDone() : std::nullopt;
    if (!done) return -1;
    // Rounds up, so 0.2 ms left gives 1; a finish time already past gives 0, which stays distinct
    // from the -1 for nothing playing.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*done - platform::Clock::now()).count();
    return static_cast<int32_t>(std::clamp<int64_t>(left, 0, INT32_MAX));
}

bool AudioPlay::IsPlaying() const { return m_queue != nullptr && m_queue->isRunning(); }
