/*
 * Turns one user's queued media units into pictures and PCM for the status sink. AddAVData puts
 * units in the play thread's queues, and a pass of that thread's code calls back into
 * DecodeVideoData and DecodeAudioData, which use the decoders and buffers set up by InitVideo and
 * InitAudio. Both must run before CreatePlayThread, which hands over the frame rates they store.
 * Stop ends playing but keeps the decoders; Close gives everything up.
 */
#include "media/manager/COutput.h"

#include "media/manager/CPlayThread.h"
#include "media/util/AVUtil.h"
#include "media/video/IAudioOut.h"
#include "media/video/IVideoOut.h"

#include <cstring>

namespace {
// The other bytes number at most 255, since one byte holds their count; with two 4-byte length
// words that makes 263.
constexpr int kPcmSpare = 1024;  // room after the PCM frame for the unit's other bytes

// Copied bytewise because p may be unaligned: the second word follows a PCM frame of any size.
void PutWord(uint8_t* p, int32_t value) { std::memcpy(p, &value, sizeof(value)); }
}  // namespace

COutput::COutput(int32_t nUserID, IAVStatus* pStatus) : m_nUserID(nUserID), m_pStatus(pStatus) {}

COutput::~COutput() { Close(); }

bool COutput::InitVideo(const _TVIDEOINFO& videoInfo) {
    if (m_pVideoOut != nullptr) m_pVideoOut->Release();
    m_pVideoOut = CreateCamOut();
    // Three bytes per pixel, so 640 x 480 gives 921600. The product is widened because 40000 x
    // 40000 x 3 would not fit in 32 bits.
    const int64_t size = videoInfo.nWidth > 0 && videoInfo.nHeight > 0
                             ? static_cast<int64_t>(videoInfo.nWidth) * videoInfo.nHeight * 3
                             : 0;
    // Above 268435456 bytes the size becomes 0, as for an empty picture, and DecodeVideoData then
    // refuses each unit.
    m_nRgbSize = size <= (1 << 28) ? static_cast<int>(size) : 0;
    m_nWidth = m_nRgbSize != 0 ? videoInfo.nWidth : 0;
    m_nHeight = m_nRgbSize != 0 ? videoInfo.nHeight : 0;
    m_rgb.assign(static_cast<size_t>(m_nRgbSize), 0);
    m_bPicturesTaken = false;
    m_nVideoFrameRate = videoInfo.nFrameRate;
    return m_pVideoOut != nullptr && m_pVideoOut->Open(videoInfo);
}

bool COutput::InitAudio(const _TAUDIOINFO& audioInfo) {
    if (m_nUserID <= 0) return false;
    if (m_pAudioOut != nullptr) m_pAudioOut->Release();
    m_pAudioOut = CreateAudioOut();
    if (m_pAudioOut == nullptr) return false;
    if (!m_pAudioOut->Init(audioInfo.nCodecType, audioInfo.nSampleRate, audioInfo.nChannels, audioInfo.nBitsPerSample,
                           m_nUserID)) {
        return false;
    }
    m_nPcmFrameSize = m_pAudioOut->GetFrameSize();
    if (m_nPcmFrameSize < 0) m_nPcmFrameSize = 0;
    // With a frame size of 0 only the spare room remains, and DecodeAudioData turns units down.
    m_pcm.assign(static_cast<size_t>(m_nPcmFrameSize) + kPcmSpare, 0);
    if (m_nPcmFrameSize != 0) {
        // For example, 8000 Hz, mono, 16 bits is 16000 bytes a second; frames of 640 bytes then
        // give a rate of 25, which the play thread turns into a 40 ms interval.
        const uint32_t bytesPerSecond = audioInfo.nSampleRate * static_cast<uint32_t>(audioInfo.nChannels) *
                                        static_cast<uint32_t>(audioInfo.nBitsPerSample / 8);
        m_nAudioFrameRate = static_cast<int>(bytesPerSecond / static_cast<uint32_t>(m_nPcmFrameSize));
    }
    return true;
}

bool COutput::CreatePlayThread(int nPeriod, bool driven) {
    delete m_pPlayThread;
    m_pPlayThread = new CPlayThread();
    m_pPlayThread->SetOutput(this);
    m_pPlayThread->SetDriven(driven);
    m_pPlayThread->SetSleepTime(nPeriod);
    // The rates are taken over as intervals here, so a later Init call does not reach a running
    // thread.
    m_pPlayThread->SetIntervals(m_nVideoFrameRate, m_nAudioFrameRate);
    return m_pPlayThread->Start();
}

void COutput::AddAVData(bool bVideo, const uint8_t* pBytes, int nLength) {
    if (m_bStopped || m_pPlayThread == nullptr) return;
    if (bVideo) {
        if (GetVideoOpen()) m_pPlayThread->QueueVideoData(pBytes, nLength);
    } else {
        if (GetAudioOpen()) m_pPlayThread->QueueAudioData(pBytes, nLength);
    }
}

void COutput::PlayQueued() {
    if (!m_bStopped && m_pPlayThread != nullptr) m_pPlayThread->PlayQueued();
}

uint32_t COutput::NextDueDelay() const {
    return !m_bStopped && m_pPlayThread != nullptr ? m_pPlayThread->NextDueDelay() : CPlayThread::kNoDue;
}

void COutput::RunDue() {
    if (!m_bStopped && m_pPlayThread != nullptr) m_pPlayThread->RunDue();
}

void COutput::Unhold() {
    if (--m_nHolds == 0) m_nHolds.notify_all();
}

void COutput::WaitUnheld() {
    // The count is reloaded after each wake-up, because wait only reports that it differs from the
    // value seen.
    for (int holds = m_nHolds.load(); holds > 0; holds = m_nHolds.load()) m_nHolds.wait(holds);
}

bool COutput::DecodeVideoData(const uint8_t* pBytes, int nLength) {
    if (m_pVideoOut == nullptr || m_nRgbSize == 0 || pBytes == nullptr || nLength <= 0) return false;
    bool bRGB24 = false;
    if (!m_pVideoOut->DecodePicture(pBytes, nLength, &bRGB24)) return false;
    if (bRGB24 && m_pStatus != nullptr) {
        // Written once, straight into the view's next picture when the sink takes it that way.
        const IAVStatus::PictureWriter write = [](const void* out, uint8_t* rgb, bool bottomFirst) {
            static_cast<const IVideoOut*>(out)->WritePicture(rgb, bottomFirst);
        };
        // The decoder travels as an untyped pointer that the writer casts back, so it must be
        // passed as an IVideoOut pointer.
        if (m_pStatus->OnOutputVideoPicture(m_nUserID, m_nWidth, m_nHeight, write, m_pVideoOut)) {
            m_bPicturesTaken = true;
            return true;
        }
    }
    // A unit of another output type has no picture of its own: the last one is handed on
    // again, which a sink that took the pictures shows already.
    if (!bRGB24 && m_bPicturesTaken) return true;
    // Refreshing m_rgb makes it the last picture again, so a later unit without one can resend it.
    if (bRGB24) {
        m_pVideoOut->WritePicture(m_rgb.data(), true);
        m_bPicturesTaken = false;
    }
    if (m_pStatus != nullptr) m_pStatus->OnOutputVideoData(m_nUserID, m_rgb.data(), m_nRgbSize);
    return true;
}

bool COutput::DecodeAudioData(const uint8_t* pBytes, int nLength) {
    if (!GetAudioOpen()) {
        AVTrace("DecodeAudioData 1\r\n");
        return false;
    }
    if (m_pAudioOut == nullptr) {
        AVTrace("DecodeAudioData 2\r\n");
        return false;
    }
    if (pBytes == nullptr || nLength <= 0) return false;
    const int nOther = pBytes[0];
    // With nLength 50 and a first byte of 4, the coded audio is 45 bytes (1 to 45) and the other
    // bytes are 46 to 49.
    const int nCoded = nLength - 1 - nOther;
    if (nCoded <= 0) {
        AVTrace("DecodeAudioData 3 %d %d\r\n", nLength, nOther);
        return false;
    }
    uint32_t levelsLow = 0;
    uint32_t levelsHigh = 0;
    // The decoder writes one frame of its own size; the buffer has room for the size the
    // codec type announced.
    if (m_pAudioOut->GetFrameSize() > m_nPcmFrameSize) return false;
    // Decoding starts at offset 4 to leave room for the length word, which is known only
    // afterwards.
    const int r = m_pAudioOut->Decode(pBytes + 1, nCoded, &levelsLow, &levelsHigh, m_pcm.data() + 4);
    if (r < 0) return false;
    // The length word states the PCM bytes actually decoded, so a frame shorter than the
    // announced size is never passed on padded with stale bytes.
    const int nFrame = m_pAudioOut->GetFrameSize();
    if (nFrame <= 0 || nFrame > m_nPcmFrameSize) return false;
    // A 640-byte frame with 4 other bytes gives words at offsets 0 and 644 and a total of 652;
    // without other bytes the second word is left out and the total is 644.
    PutWord(m_pcm.data(), nFrame);
    int n = nFrame + 4;
    if (nOther > 0) {
        PutWord(m_pcm.data() + n, nOther);
        std::memcpy(m_pcm.data() + n + 4, pBytes + nLength - nOther, static_cast<size_t>(nOther));
        n += nOther + 4;
    }
    if (m_pStatus != nullptr) m_pStatus->OnOutputAudioData(m_nUserID, levelsLow, levelsHigh, 0, 0, 0, m_pcm.data(), n);
    return true;
}

int32_t COutput::GetAudioBufferCount() {
    if (m_pAudioOut == nullptr || m_pStatus == nullptr) return 0;
    return m_pStatus->GetAudioBufferCount(m_nUserID);
}

int32_t COutput::GetAudioPlayedIn() {
    // Unlike a 0, which would mean the buffer ends now, -1 makes the play thread look again after
    // one period.
    if (m_pAudioOut == nullptr || m_pStatus == nullptr) return -1;
    return m_pStatus->GetAudioPlayedIn(m_nUserID);
}

void COutput::OnDeleteOutput() {
    if (m_pStatus != nullptr) m_pStatus->OnDeleteOutput(m_nUserID);
}

void COutput::Stop() {
    // Set first, so that no new units are queued while the thread is being stopped. StopThread's
    // wait is bounded and a pass may outlast it, which is why the decoders are not released here.
    m_bStopped = true;
    if (m_pAudioOut != nullptr) m_pAudioOut->Stop();
    if (m_pPlayThread != nullptr) m_pPlayThread->StopThread();
}

void COutput::Close() {
    SetVideoOpen(false);
    SetAudioOpen(false);
    // Must come before the releases, since a pass uses both decoders and both buffers. The ending
    // loop may still call OnDeleteOutput, so the status sink has to be alive. Clearing the
    // pointers lets the destructor call Close again.
    delete m_pPlayThread;  // joins the loop
    m_pPlayThread = nullptr;
    if (m_pVideoOut != nullptr) m_pVideoOut->Release();
    m_pVideoOut = nullptr;
    if (m_pAudioOut != nullptr) m_pAudioOut->Release();
    m_pAudioOut = nullptr;
    m_rgb = {};
    m_pcm = {};
    m_nRgbSize = 0;
    m_nPcmFrameSize = 0;
}
