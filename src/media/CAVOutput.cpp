/*
 * Feeds one remote user's decoded pictures to a VideoPlay and PCM frames to an AudioPlay, both
 * reached under m_lock. Open makes the view at once and works out the PCM frame size; the audio
 * player waits for the first AddAudio call. Stop silences both but keeps them, while Close, a new
 * Open or the destructor drops them. The atomic m_bStopped is also read before the lock, so a
 * feeding thread can turn back without waiting.
 */
#include "media/CAVOutput.h"

#include <cstring>

CAVOutput::~CAVOutput() { Close(); }

int32_t CAVOutput::AudioBufferSizeFor(const _TAUDIOINFO& audioInfo) {
    switch (audioInfo.nCodecType) {
        case 0: return 4608;
        case 1:
        case 5:
        case 6: return 4096;
        // Multiplied before dividing, so less is lost to truncation: 8000 Hz gives 32000 / 50 =
        // 640 bytes, and 11025 Hz gives 44100 / 50 = 882, where dividing first would give 880.
        case 2: return static_cast<int32_t>(audioInfo.nSampleRate * 4u / 50u);
        // With a size of 0, AddAudio drops each buffer it gets.
        default: return 0;
    }
}

void CAVOutput::Open(const std::shared_ptr<platform::ui::View>& parent, int32_t x, int32_t y, int32_t width,
                     int32_t height, _TAUDIOINFO* pAudioInfo, const _TVIDEOINFO* pVideoInfo,
                     const std::vector<uint8_t>& firstPicture) {
    std::lock_guard<std::mutex> lock(m_lock);
    // Close would lock m_lock a second time and deadlock, so the unlocked helper is used. It also
    // clears m_bAudioStarted, which lets the next audio buffer make a player for the new record.
    CloseLocked();
    m_bStopped = false;
    // The view joins its parent with its first picture in it: the parent's thread may draw it
    // at once.
    m_pVideoPlay = VideoPlay::Create(nullptr, x, y, width, height, pVideoInfo != nullptr ? pVideoInfo->nWidth : 0,
                                     pVideoInfo != nullptr ? pVideoInfo->nHeight : 0);
    if (!firstPicture.empty()) m_pVideoPlay->AddBuffer(firstPicture.data(), static_cast<int>(firstPicture.size()));
    m_pVideoPlay->AttachTo(parent);
    // Only the pointer is kept, and StartAudio reads it at the first audio buffer, so the record
    // must outlive this call.
    m_pAudioInfo = pAudioInfo;
    m_pVideoInfo = pVideoInfo;
    m_nAudioBufferSize = 0;
    if (pAudioInfo != nullptr) {
        m_nAudioBufferSize = AudioBufferSizeFor(*pAudioInfo);
        // Written only when it changes: other users' players may be reading the record.
        if ((pAudioInfo->nCodecType == 1 || pAudioInfo->nCodecType == 5) && pAudioInfo->nChannels != 1) {
            pAudioInfo->nChannels = 1;
        }
    }
}

void CAVOutput::AddVideo(const uint8_t* pRGB, int nLength) {
    if (m_bStopped) return;
    std::lock_guard<std::mutex> lock(m_lock);
    // Asked again under the lock, because Stop may have set the flag while this thread waited.
    if (m_bStopped || m_pVideoPlay == nullptr) return;
    m_pVideoPlay->AddBuffer(pRGB, nLength);
}

void CAVOutput::WriteVideo(int32_t width, int32_t height, const std::function<void(uint8_t*)>& write) {
    if (m_bStopped) return;
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_bStopped || m_pVideoPlay == nullptr) return;
    m_pVideoPlay->WriteBuffer(width, height, write);
}

void CAVOutput::AddAudio(const uint8_t* pBuffer, int nLength) {
    if (m_bStopped) return;
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_bStopped) return;
    StartAudio();
    // The buffer must hold the 4-byte length word and a whole frame: for codec type 0 at least
    // 4612 bytes. Anything after the frame is ignored.
    if (m_pAudioPlay == nullptr || pBuffer == nullptr || m_nAudioBufferSize <= 0 || nLength < m_nAudioBufferSize + 4) {
        return;
    }
    int32_t word = 0;
    // Copied bytewise because pBuffer need not be aligned for an int32_t.
    std::memcpy(&word, pBuffer, sizeof(word));
    if (word != m_nAudioBufferSize) return;
    m_pAudioPlay->AddBuffer(pBuffer + 4, m_nAudioBufferSize);
}

void CAVOutput::StartAudio() {
    if (m_bAudioStarted) return;
    m_bAudioStarted = true;  // once, even when no player could be made
    std::unique_ptr<AudioPlay> player = AudioPlay::Create();
    if (player == nullptr) return;
    player->InitAudio(this, m_pAudioInfo);  // a failed queue leaves the player silent
    m_pAudioPlay = std::move(player);
}

void CAVOutput::Stop() {
    // Set before taking the lock, so frames already waiting for it are dropped when they get in.
    // Open is what clears it again.
    m_bStopped = true;
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_pVideoPlay != nullptr) m_pVideoPlay->Stop();
    if (m_pAudioPlay != nullptr) m_pAudioPlay->Stop();
}

void CAVOutput::Close() {
    std::lock_guard<std::mutex> lock(m_lock);
    CloseLocked();
}

void CAVOutput::CloseLocked() {
    // Closed explicitly, since a pointer handed out by GetVideoPlay may keep the object alive
    // after the reset.
    if (m_pVideoPlay != nullptr) m_pVideoPlay->Close();
    m_pVideoPlay.reset();
    if (m_pAudioPlay != nullptr) m_pAudioPlay->Close();
    m_pAudioPlay.reset();
    m_bAudioStarted = false;
}

int32_t CAVOutput::GetBufferCount() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_pAudioPlay != nullptr ? m_pAudioPlay->GetBufferCount() : 0;
}

int32_t CAVOutput::GetAudioPlayedIn() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_pAudioPlay != nullptr ? m_pAudioPlay->GetPlayedIn() : -1;
}

std::shared_ptr<VideoPlay> CAVOutput::GetVideoPlay() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_pVideoPlay;
}

bool CAVOutput::IsAudioStarted() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_bAudioStarted;
}

bool CAVOutput::IsAudioPlaying() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_pAudioPlay != nullptr && m_pAudioPlay->IsPlaying();
}
