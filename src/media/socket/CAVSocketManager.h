/*
 * Declares the IAVSocket implementation that owns its CUDPThread through a raw pointer. The
 * pointer is null until Init, is replaced by another Init and is deleted with the object, so its
 * lifetime follows those calls.
 */
#pragma once
// The media module's transport: forwards every IAVSocket call to one UDP thread.

#include "media/socket/CUDPThread.h"
#include "media/socket/IAVSocket.h"

class CAVSocketManager : public IAVSocket {
public:
    CAVSocketManager() = default;
    ~CAVSocketManager() override;

    bool Init(IAVSocketMessage* pSink, const TBASEINFO& baseInfo) override;
    void SetBaseInfo(const TBASEINFO& baseInfo) override;
    void SetAudioOpen(bool bOpen) override;
    void SetVideoOpen(bool bOpen) override;
    void SetAVStatus(uint32_t user, bool bVideo, bool bAudio) override;
    uint32_t GetNetRate() override;
    void InsertUser(uint32_t user) override;
    bool DeleteUser(uint32_t user) override;
    void Stop() override;
    void Release() override;
    void SendAVData(int type, const uint8_t* bytes, int length) override;
    void SendAudioData(int type, const uint8_t* bytes, int length, const uint8_t* other, int otherLength) override;
    void SetResendMode(int mode) override;
    void SetAVOpen(uint8_t flags) override;

    // Lends the thread without giving up ownership: null before Init, and not to be kept across
    // another Init or Release.
    CUDPThread* GetThread() const { return m_pUDPThread; }

private:
    CUDPThread* m_pUDPThread = nullptr;
};
