#pragma once
// The client's side of one media session: login and keep-alive, reliable control messages
// with back-off, the local user's media split into packets (with parity and a resend
// history), answers to the server's resend requests, the server's control messages, the
// table of remote users whose media is received, and the loss and round-trip figures.
//
// Threads: everything runs on the UDP thread except what the media module calls on its own
// thread (InsertUser, DeleteUser, the own-flag and receive-choice messages, SendAVUnit,
// AddContentBuffer, SendLogin through the UDP thread's InsertUser/DeleteUser, and the
// getters). Locks, none held while taking another except the media lock (which is taken
// first, before the counter-free send queue and the pending-history lock): send lock (the
// queue), user-list lock, user-table lock, deferred-delete lock, reliable-queue lock,
// pending-history lock, injected-datagram lock, media lock (parity encoder state and the
// order of one unit's packets in the queue). The sink is never called with any of them held.

#include "media/socket/CMultiCommonUDP.h"
#include "media/socket/CMyDWordArray.h"
#include "media/socket/CSafeBuffer.h"
#include "media/socket/IAVSocket.h"
#include "media/socket/UDPPacket.h"
#include "media/util/CHash.h"
#include "media/util/CThreadLock.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class CUDPThread;
class CUDPUser;

// Empty base of the client-side sockets.
class IClientInterface {
public:
    virtual ~IClientInterface() = default;
};

class CUDPSocket : public CMultiCommonUDP, public IClientInterface {
public:
    static constexpr int kSendQueueLimit = 251;
    static constexpr uint32_t kDeleteDelay = 30000;
    // Datagrams from other addresses are answered with a logout, at most this many a second
    // (a flood of them must not turn the client into a sender of as many).
    static constexpr int kOtherAnswers = 10;
    // A login result counts only as the answer to the latest login, within this many ms of it.
    static constexpr uint32_t kLoginAnswerWindow = 5000;
    // After a refusal the next login goes out this many ms later.
    static constexpr uint32_t kRefusedRetry = 10000;
    // The server's play-out delay is taken up to this many ms.
    static constexpr uint32_t kMaxServerDelay = 10000;
    // Users the server's lists and states may add to the table (the module's own always go in).
    static constexpr int kMaxUsers = 5000;

    CUDPSocket();
    ~CUDPSocket() override;

    int OnOtherData(CBuffer* pBuffer, uint32_t address, uint32_t port) override;
    int OnServerData(CBuffer* pBuffer, uint32_t address, uint32_t port) override;

    // Index 0 to 9: the user's two reception counters at that index (0 when the user is
    // unknown); returns 0. Another index returns 1.
    virtual int GetUserStat(uint32_t user, int index, uint32_t& first, uint32_t& second);
    virtual void SendParam(uint32_t value1, uint32_t value2, uint8_t flag);
    // Queues a datagram for the receive pipeline's next pass (commands 20, 21, 22).
    virtual void InjectPacket(const uint8_t* bytes, int length);
    virtual void RequestAVStatusList();
    // Splits a unit into packets of one sequence number and time (0 = now) and queues them.
    virtual void SendAVUnit(const uint8_t* bytes, int length, uint16_t command, uint32_t time);
    virtual void CheckKeepAlive();

    // ---- set-up (before the thread runs, or by SetBaseInfo) ----
    void SetOwnNumbers(uint32_t user, uint32_t room) {
        m_dwUserID = user;
        m_dwRoomID = room;
    }
    uint32_t GetOwnUser() const { return m_dwUserID; }
    uint32_t GetOwnRoom() const { return m_dwRoomID; }
    void SetThread(CUDPThread* pThread) { m_pThread = pThread; }
    void SetSink(IAVSocketMessage* pSink) { m_pSink = pSink; }
    void SetBasePlayDelay(int delay) { m_nBasePlayDelay = delay; }
    void SetReserved(bool reserved) { m_bReserved = reserved; }
    void SetOnMicrophone(bool on) { m_bOnMicrophone = on; }
    bool IsOnMicrophone() const { return m_bOnMicrophone; }

    // ---- session ----
    void SendLogin();
    // Whether the UDP thread's once-a-second check sends a login now: not logged in, and
    // kRefusedRetry passed since a refusal.
    bool LoginDue(uint32_t now) const;
    void SendLogout();
    int SendSafeBuffer();
    void DecayLoss();
    void PurgeDeletedUsers();
    // One pass of the receive pipeline (UDP thread).
    void ProcessUsers();
    // Milliseconds from local tick `now` until a pass of the pipeline has work that only time
    // brings (CUDPUser::kNoWork when none); 0 when injected datagrams wait (UDP thread).
    uint32_t NextWorkDelay(uint32_t now);
    // Entry of a media or parity packet from the server (UDP thread).
    void OnAVPacket(const uint8_t* data, size_t length);

    // Audio unit with trailing other bytes (command 22 only; one packet).
    void AddContentBuffer(const uint8_t* bytes, int nLen, const uint8_t* other, int nOtherLen, uint16_t command);

    void InsertUser(uint32_t user);
    bool DeleteUser(uint32_t user);
    bool IsUserListed(uint32_t user);

    void SetAudioOpen(bool open);
    void SetVideoOpen(bool open);
    void SetAVOpen(uint8_t flags);
    void SetAVStatus(uint32_t user, bool video, bool audio);

    void SetResendMode(int mode) { m_nResendMode = mode; }
    void SetStopped() { m_bStopped = true; }
    bool IsStopped() const { return m_bStopped; }
    bool IsLogin() const { return m_nState == 1; }
    bool IsRefused() const { return m_bRefused; }
    int GetState() const { return m_nState; }
    uint32_t GetPeerMode() const { return m_nMode; }
    double GetLossRate();
    double GetServerLossRate();
    int GetPlayDelay() const;
    int GetRoundTrip() const { return m_nRoundTrip; }
    uint32_t GetServerDelay() const { return m_nServerDelay; }
    bool IsFecOn() const { return m_bFec; }
    bool IsKeepingHistory() const { return m_bKeepHistory; }
    uint32_t GetInputServerAddress() const { return m_dwInputAddr; }
    uint32_t GetInputServerPort() const { return m_nInputPort; }
    int GetTotalCount() const { return m_nTotalCount; }
    int GetLostCount() const { return m_nLostCount; }
    // Media packets dropped because their sequence number or time did not fit the stream
    // (forged or replayed datagrams) and users of the server's lists past kMaxUsers; and
    // datagrams from other addresses not answered.
    uint32_t GetImplausibleCount() const { return m_nImplausible; }
    uint32_t GetUnansweredCount() const { return m_nUnanswered; }
    // Login results that answered no login (ignored).
    uint32_t GetUnaskedCount() const { return m_nUnasked; }
    // Lost audio packets rebuilt from parity packets.
    uint32_t GetRebuiltCount() const { return m_nRebuilt; }

    // ---- used by the receive pipeline (UDP thread) ----
    // Sends command 99 at once, outside the queue.
    void SendResendRequest(const UDPResendEntry& entry);
    // Adds to the total and lost packet counts (negative values take off; never below 0).
    void AddCounts(int total, int lost);
    void CountImplausible() { m_nImplausible.fetch_add(1, std::memory_order_relaxed); }
    void CountRebuilt() { m_nRebuilt.fetch_add(1, std::memory_order_relaxed); }
    IAVSocketMessage* GetSink() const { return m_pSink; }

    // Observation (tests, statistics).
    int GetReliableCount();
    size_t GetHistoryCount(bool alternate) const { return (alternate ? m_HistoryB : m_HistoryA).size(); }
    bool HasUser(uint32_t user);
    // The user's pipeline; valid on the UDP thread until PurgeDeletedUsers frees it.
    CUDPUser* GetUser(uint32_t user);
    int GetDeferredCount();

protected:
    // The head of every packet the client builds: sequence number, time now, own numbers.
    UDPHead BaseHead(uint32_t seq) const;
    uint32_t NextControlSeq() { return ++m_dwControlSeq; }
    uint32_t NextDataSeq() { return ++m_dwDataSeq; }
    uint32_t NextAltSeq() { return ++m_dwAltSeq; }
    int SendToServer(const CBuffer& packet);

    void OnLoginResult(const uint8_t* data, size_t length);
    void OnAck(const uint8_t* data, size_t length);
    void RemoveSafeBuffer(const UDPHead& reply);
    void SendAck(const UDPHead& received);
    void OnResendRequest(const UDPHead& request);
    void OnOpenFlag(const uint8_t* data, size_t length);
    void OnAVStatusList(const uint8_t* data, size_t length);
    void OnAVStatus(const uint8_t* data, size_t length);
    void OnRemoveUser(const uint8_t* data, size_t length);
    void DoUpdatePeerServerInfo(const uint8_t* data, size_t length);
    void OnUserRate(const uint8_t* data, size_t length);
    void SetInputServerFromScrambled(uint32_t keyIndex, const uint8_t scrambled[20]);

    void UpdateUserState(uint32_t user, bool video, bool audio, bool update);
    void AddSafeBuffer(UDPPacketPtr packet);
    // Parity, history copy and queueing of one media packet (media lock held).
    void QueueMediaPacket(UDPPacketPtr packet, uint16_t command);
    UDPPacketPtr MakeFecPacket(const CBuffer& packet, bool alternate);
    void FlushHistory();
    void AddHistory(std::unique_ptr<CBuffer> copy);
    void HandleInjected();
    void ReportFlags(uint32_t user, bool video, bool audio);

    // Own numbers and configuration.
    std::atomic<uint32_t> m_dwRoomID{0};
    std::atomic<uint32_t> m_dwUserID{0};
    CMyDWordArray m_UserList;
    CThreadLock m_UserListLock;
    CUDPThread* m_pThread = nullptr;
    std::atomic<IAVSocketMessage*> m_pSink{nullptr};
    std::vector<CUDPUser*> m_Deferred;  // removed users, freed kDeleteDelay after removal
    CThreadLock m_DeferredLock;
    std::atomic<uint32_t> m_dwInputAddr{0};
    std::atomic<uint32_t> m_nInputPort{0};
    std::atomic<int> m_nBasePlayDelay{-1};
    std::atomic<int> m_nRoundTrip{0};
    std::atomic<uint32_t> m_dwLoginSendTick{0};
    std::atomic<bool> m_bLoginAsked{false};  // a login waits for its result
    std::atomic<uint32_t> m_dwRefusedTick{0};
    std::atomic<uint32_t> m_nUnasked{0};
    uint32_t m_dwReloginTick = 0;  // the server's last re-login request answered (UDP thread)
    bool m_bReloginAnswered = false;
    std::atomic<int> m_nTotalCount{0};
    std::atomic<int> m_nLostCount{0};
    std::atomic<uint32_t> m_nImplausible{0};
    std::atomic<uint32_t> m_nUnanswered{0};
    std::atomic<uint32_t> m_nRebuilt{0};
    // Answers to datagrams from other addresses: at most kOtherAnswers per second.
    uint32_t m_dwOtherAnswerTick = 0;
    int m_nOtherAnswers = 0;
    std::atomic<double> m_dServerLoss{0};
    std::atomic<bool> m_bOnMicrophone{false};
    std::atomic<uint32_t> m_dwControlSeq{0};
    std::atomic<uint32_t> m_dwDataSeq{0};
    std::atomic<uint32_t> m_dwAltSeq{0};
    std::atomic<int> m_nState{-1};
    CHash m_UserTable{30};
    CThreadLock m_UserTableLock;
    std::atomic<bool> m_bKeepHistory{false};
    std::atomic<uint32_t> m_nServerDelay{1000};
    std::deque<std::unique_ptr<CBuffer>> m_HistoryA;  // UDP thread only
    std::deque<std::unique_ptr<CBuffer>> m_HistoryB;
    std::atomic<bool> m_bRefused{false};
    CMyPtrList m_SafeList{10};  // CSafeBuffer*
    std::atomic<uint32_t> m_nMode{0};
    int m_nUDPPckLen = 1024;
    std::vector<std::unique_ptr<CBuffer>> m_Injected;
    CThreadLock m_InjectedLock;
    CThreadLock m_SafeLock;
    std::atomic<bool> m_bAudioOpen{false};
    std::atomic<bool> m_bVideoOpen{false};
    // Parity encoder (media lock).
    uint8_t m_FecSlot[3][1500] = {};
    size_t m_nFecLen[3] = {};
    int m_nFecIndex = 0;
    std::atomic<bool> m_bFec{false};
    std::atomic<int> m_nResendMode{0};
    std::vector<uint32_t> m_UserSnapshot;  // UDP thread only, at most 500
    std::vector<std::unique_ptr<CBuffer>> m_Pending;
    CThreadLock m_PendingLock;
    CThreadLock m_MediaLock;
    std::atomic<bool> m_bStopped{false};
    bool m_bReserved = false;
};
