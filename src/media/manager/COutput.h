#pragma once
// One remote user inside the media module: the user's video and audio decoders and play
// thread. Units come in on the UDP thread (AddAVData), which decodes those due at once
// itself (PlayQueued); the play thread decodes the ones that fall due later. Results go to
// the status sink.

#include "media/manager/CAVBase.h"
#include "media/manager/IAVStatus.h"
#include "media/socket/TAudioInfo.h"
#include "media/video/TVideoInfo.h"

#include <atomic>
#include <cstdint>
#include <vector>

class CPlayThread;
class IAudioOut;
class IVideoOut;

class COutput : public CAVBase {
public:
    // The status sink may be null (nothing is reported then).
    COutput(int32_t nUserID, IAVStatus* pStatus);
    ~COutput() override;

    bool InitVideo(const _TVIDEOINFO& videoInfo);
    bool InitAudio(const _TAUDIOINFO& audioInfo);
    // `driven`: the UDP thread runs the passes that fall due (NextDueDelay, RunDue), the play
    // thread stands by (CPlayThread::SetDriven).
    bool CreatePlayThread(int nPeriod, bool driven = false);
    uint32_t NextDueDelay() const;
    void RunDue();

    // On the UDP thread: queues a unit (dropped when stopped or closed) without waking the
    // play thread; PlayQueued follows, outside the locks the caller's callers take.
    void AddAVData(bool bVideo, const uint8_t* pBytes, int nLength);
    void PlayQueued();
    // Kept from deletion while a thread that found the output plays its units (Hold is
    // taken under the lock that finds it). Deleting waits for WaitUnheld.
    void Hold() { ++m_nHolds; }
    void Unhold();
    bool IsHeld() const { return m_nHolds.load() > 0; }
    void WaitUnheld();

    // On the play thread (virtual so the play thread can be driven by a stand-in).
    virtual bool DecodeVideoData(const uint8_t* pBytes, int nLength);
    // The unit is one byte L, the coded audio, then L other bytes.
    virtual bool DecodeAudioData(const uint8_t* pBytes, int nLength);
    virtual int32_t GetAudioBufferCount();
    // Milliseconds until the player's buffer playing now finishes; -1 when unknown.
    virtual int32_t GetAudioPlayedIn();
    virtual void OnDeleteOutput();

    void Stop();
    void Close();
    int32_t GetUserID() const { return m_nUserID; }
    bool IsStopped() const { return m_bStopped; }
    CPlayThread* GetPlayThread() const { return m_pPlayThread; }

private:
    int m_nVideoFrameRate = 5;
    IVideoOut* m_pVideoOut = nullptr;
    IAudioOut* m_pAudioOut = nullptr;
    int32_t m_nUserID;
    IAVStatus* m_pStatus;
    std::vector<uint8_t> m_rgb;
    int m_nRgbSize = 0;
    int32_t m_nWidth = 0;  // the picture's size, with m_nRgbSize
    int32_t m_nHeight = 0;
    bool m_bPicturesTaken = false;  // the sink took the last RGB24 picture (m_rgb is not it)
    CPlayThread* m_pPlayThread = nullptr;
    std::atomic<bool> m_bStopped{false};
    std::atomic<int> m_nHolds{0};
    int m_nAudioFrameRate = 15;
    std::vector<uint8_t> m_pcm;
    int m_nPcmFrameSize = 0;
};
