#pragma once
// The media module of one room: keeps copies of the room's records, owns the UDP transport
// and one COutput per opened remote user (a hash table by user number). Units arriving on
// the UDP thread go to their user's output; outputs of closed users are parked for at
// least 1000 ms before they are deleted, so units and callbacks on their way find them.
//
// Locks: the table lock guards the output table and the parked list (taken on the UDP
// thread); no transport call, no decoding and no output deletion happens under it. The UDP
// thread holds an output it found (COutput::Hold) while it decodes that user's units outside
// the lock; a parked output still held waits for a later round of deletion. The operation lock
// serializes the IAVManager operations among callers' threads.

#include "media/manager/IAVManager.h"
#include "media/manager/IAudioInMsg.h"
#include "media/manager/IVideoInData.h"
#include "media/socket/IAVSocket.h"
#include "media/util/CHash.h"
#include "media/util/CMyPtrList.h"
#include "media/util/CThreadLock.h"

#include <atomic>
#include <mutex>
#include <vector>

class COutput;

class CAVModule : public IAVManager, public IAudioInMsg, public IVideoInData, public IAVSocketMessage {
public:
    CAVModule();
    ~CAVModule() override;

    bool Reserved0(int) override { return false; }
    void Reserved1() override {}
    bool Reserved2(bool) override { return false; }
    bool Init(IAVStatus* pStatus, const TBASEINFO* pBase, const _TVIDEOINFO* pVideo,
              const _TAUDIOINFO* pAudio) override;
    void SetBaseInfo(const TBASEINFO* pBase) override;
    void SetVideoInfo(const _TVIDEOINFO* pVideo) override;
    void SetAudioInfo(const _TAUDIOINFO* pAudio) override;
    int32_t GetNetRate() override;
    bool Reserved8() override { return true; }
    bool Reserved9() override { return true; }
    bool AddUser(int32_t user) override;
    bool DeleteUser(int32_t user) override;
    bool Reserved12(bool b) override { return b; }
    bool Reserved13(bool b) override { return b; }
    void SetUserVideoOpen(int32_t user, bool bOpen) override;
    void SetUserAudioOpen(int32_t user, bool bOpen) override;
    int32_t GetAudioFrameSize() override;
    void Reserved17(int, int) override {}
    void Reserved18(int, int, int, int) override {}
    void Stop() override;
    void Release() override;

    // IVideoInData
    void OnVideoScrData(int a, int b, const uint8_t* bytes, int length) override;
    void SendVideoData(const uint8_t* bytes, int length) override;
    // IAVSocketMessage (UDP thread, or the caller's thread inside InsertUser)
    void OnAVData(uint32_t user, int command, uint32_t time, const uint8_t* bytes, int length) override;
    void OnRelease() override;
    // The outputs' passes that fall due, run on the UDP thread (their play threads stand by).
    uint32_t NextTimedWork() override;
    void RunTimedWork() override;
    // IAudioInMsg
    int OnAudioInValue(int code, int a, int b) override;
    void SendAudioData(const uint8_t* bytes, int length) override;
    void OnAudioInData(const uint8_t* bytes, int length) override;

    // Diagnostics.
    int GetOutputCount();
    int GetParkedCount();
    int GetPlayPeriod() const { return m_nPlayPeriod; }

private:
    void Close();
    // Unlocked helpers (operation lock held).
    void DeleteUserLocked(int32_t user);
    void SetUserOpen(int32_t user, bool bVideo, bool bOpen);
    void SetBaseInfoLocked(const TBASEINFO& base);
    // Takes the parked outputs due for deletion (all of them when `all`) off the list.
    std::vector<COutput*> TakeParked(bool all);

    TBASEINFO m_baseInfo{};
    _TVIDEOINFO m_videoInfo{};
    _TAUDIOINFO m_audioInfo{};
    IAVStatus* m_pStatus = nullptr;
    CHash m_outputs{10};
    CMyPtrList m_parked{10};
    std::atomic<IAVSocket*> m_pTransport{nullptr};
    int m_nPlayPeriod = 20;

    CThreadLock m_tableLock;
    std::recursive_mutex m_opLock;
};
