#pragma once
// One remote user whose media the session receives: open flags, rate figures from the
// server, reception counters and the removal tick. Owned by the session's user table, then
// by its deferred-delete list.

#include <atomic>
#include <cstdint>

class CUDPSocket;

class CUDPUser {
public:
    CUDPUser(uint32_t user, bool bVideoOpen, bool bAudioOpen, CUDPSocket* pOwner);
    ~CUDPUser();
    CUDPUser(const CUDPUser&) = delete;
    CUDPUser& operator=(const CUDPUser&) = delete;

    uint32_t GetUserID() const { return m_dwUserID; }

    // Written on the UDP thread, read on the module's thread.
    std::atomic<bool> m_bVideoOpen;
    std::atomic<bool> m_bAudioOpen;
    // Guarded by the owner's deferred-delete lock.
    uint32_t m_dwRemoveTick = 0;
    // From command 145 (UDP thread), capped at 1000 and 0.5.
    uint32_t m_nRateValue = 100;
    double m_dRateFigure = 0;
    // Reception counters by sequence number modulo 10 (the first array stays 0).
    std::atomic<uint32_t> m_nStat1[10] = {};
    std::atomic<uint32_t> m_nStat2[10] = {};

private:
    uint32_t m_dwUserID;
    [[maybe_unused]] CUDPSocket* m_pOwner;
};
