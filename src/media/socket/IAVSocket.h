#pragma once
// The media module's view of the UDP transport, and the sink through which the transport
// hands it complete media units and remote users' open flags.

#include "media/socket/TBaseInfo.h"

#include <cstdint>

class IAVSocketMessage {
public:
    // A complete unit (command 21 video, 22 audio; time = the unit's sender time) or a remote
    // user's open flag (command 128 video, 129 audio; time 0; one byte, 1 = open). The bytes
    // are valid only during the call. Called on the UDP thread, or on the caller's thread
    // when IAVSocket::InsertUser reports a user already known. Never called with a lock of
    // the transport held; still, the sink must not call InsertUser/DeleteUser while holding
    // a lock that OnAVData takes.
    virtual void OnAVData(uint32_t user, int command, uint32_t time, const uint8_t* bytes, int length) = 0;
    // The UDP thread's loop has ended.
    virtual void OnRelease() = 0;
    // Work of the sink that only time brings, which the UDP thread runs between its datagrams
    // (so that no other thread wakes for it): milliseconds from now until some falls due
    // (kNoTimedWork when none), and the running of what is due. On the UDP thread.
    static constexpr uint32_t kNoTimedWork = UINT32_MAX;
    virtual uint32_t NextTimedWork() { return kNoTimedWork; }
    virtual void RunTimedWork() {}

protected:
    virtual ~IAVSocketMessage() = default;
};

// Whether a transport takes the record at all: an address text of more than 7 characters, and
// user, port and room above 0 (what Init refuses before it resolves or opens anything).
bool AVSocketAccepts(const TBASEINFO& baseInfo);

class IAVSocket {
public:
    // Starts the transport: deletes an earlier thread, opens the session socket, sends the
    // first login and starts the UDP thread. False when the record is refused (address
    // text of 7 characters or fewer, user, port or room 0), unresolvable, or the socket or
    // thread cannot be made.
    virtual bool Init(IAVSocketMessage* pSink, const TBASEINFO& baseInfo) = 0;
    virtual void SetBaseInfo(const TBASEINFO& baseInfo) = 0;
    // Own flags and receive choices; sent only while the session is logged in.
    virtual void SetAudioOpen(bool bOpen) = 0;
    virtual void SetVideoOpen(bool bOpen) = 0;
    virtual void SetAVStatus(uint32_t user, bool bVideo, bool bAudio) = 0;
    // Bits 0-7 own loss × 100, 8-15 the server's loss figure × 100, 16-31 round trip / 2 ms.
    virtual uint32_t GetNetRate() = 0;
    virtual void InsertUser(uint32_t user) = 0;
    virtual bool DeleteUser(uint32_t user) = 0;
    // Ends the UDP thread's loop (logout sent, sink told OnRelease); waits briefly for it.
    virtual void Stop() = 0;
    // Deletes the transport.
    virtual void Release() = 0;
    // Type 0 audio (command 22), 1 video (21); other types are ignored.
    virtual void SendAVData(int type, const uint8_t* bytes, int length) = 0;
    virtual void SendAudioData(int type, const uint8_t* bytes, int length, const uint8_t* other, int otherLength) = 0;
    virtual void SetResendMode(int mode) = 0;
    // Bit 0 video, bit 1 audio.
    virtual void SetAVOpen(uint8_t flags) = 0;

protected:
    virtual ~IAVSocket() = default;
};

IAVSocket* CreateAVSocket();
