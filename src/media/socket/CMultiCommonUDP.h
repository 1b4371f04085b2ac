#pragma once
// A media socket: the server's address and port, a send queue drained by the owning
// thread, and a receive loop that reads until the socket is empty and routes each datagram
// by its sender. Packets may be queued from any thread; everything else runs on the thread
// that owns the socket.

#include "media/socket/CKKSock.h"
#include "media/util/CMyPtrList.h"
#include "media/util/CThreadLock.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class CBuffer;

class CMultiCommonUDP : public CKKSock {
public:
    CMultiCommonUDP();
    ~CMultiCommonUDP() override;

    // Takes the datagram; it is freed once sent (or with the socket).
    virtual void AddSendBuffer(CBuffer* pBuffer);
    virtual void AddOtherBuffer(CBuffer* pBuffer);
    // At most this many datagrams are read by one call of RecvLoop, so that a flood of
    // datagrams cannot keep the owning thread from its other work.
    static constexpr int kRecvBound = 256;
    // Datagrams taken from the socket by one system call: a burst costs one call, and a
    // call that brings fewer says the socket is empty without another that finds nothing.
    static constexpr int kRecvBatch = 8;
    // Reads waiting datagrams until none is left, `bStop` is set or `nMaxDatagrams` were
    // read. Returns the number read (when it is `nMaxDatagrams`, more may be waiting). Once
    // `bStop` is set, the rest of a batch already taken from the socket is dropped unread.
    virtual int RecvLoop(const std::atomic<bool>& bStop, int nMaxDatagrams = kRecvBound);
    // Sends the queued datagrams to server address 1. Stops at the first failed send (that
    // datagram is lost, the rest stay queued) and returns its result; otherwise the result of
    // the last send, 0 when nothing was queued.
    virtual int SendQueue();
    virtual void KeepAlive();
    // Receive hooks; the buffer is freed after the call.
    virtual int OnOtherData(CBuffer* pBuffer, uint32_t address, uint32_t port);
    virtual int OnServerData(CBuffer* pBuffer, uint32_t address, uint32_t port);
    virtual int SendData(const void* bytes, int length, uint32_t port, uint32_t address);
    virtual bool Open(int port);

    // Puts a datagram before every queued one (answers to resend requests).
    void AddSendBufferHead(CBuffer* pBuffer);
    // Called (on the queueing thread, no lock held) after a datagram was queued, so that the
    // owning thread sends it without waiting for a period. Set before the socket is shared.
    void SetQueuedHook(std::function<void()> hook) { m_queuedHook = std::move(hook); }
    int GetSendQueueCount();

    // IPv4 addresses in network order (0 = none), port in host order.
    void SetServer(uint32_t address1, uint32_t address2, uint32_t port);
    uint32_t GetServerAddress1() const { return m_dwServerAddr1; }
    uint32_t GetServerAddress2() const { return m_dwServerAddr2; }
    uint32_t GetServerPort() const { return m_nServerPort; }

    uint32_t GetLastSendTick() const { return m_dwLastSendTick; }
    uint32_t GetLastServerTick() const { return m_dwLastServerTick; }

protected:
    std::atomic<uint32_t> m_dwServerAddr1{0};
    std::atomic<uint32_t> m_dwServerAddr2{0};
    std::atomic<uint32_t> m_nServerPort{0};
    CMyPtrList m_SendList{10};
    CMyPtrList m_OtherList{10};
    CThreadLock m_SendLock;
    CThreadLock m_OtherLock;
    int m_nBufferSize = 512000;
    std::atomic<uint32_t> m_dwLastSendTick{0};
    std::atomic<uint32_t> m_dwLastLoginResultTick;
    std::atomic<uint32_t> m_dwLastServerTick;

protected:
    void Queued() {
        if (m_queuedHook) m_queuedHook();
    }

private:
    // Takes up to `nCount` (at most kRecvBatch) waiting datagrams into m_pBatch without
    // blocking; the number taken, 0 when none waits (or the socket is closed).
    int RecvBatch(int nCount);
    // Routes one received datagram by its sender.
    void Dispatch(const uint8_t* bytes, size_t length, uint32_t address, uint32_t port);

    std::function<void()> m_queuedHook;
    struct Batch;
    std::unique_ptr<Batch> m_pBatch;  // made by the first RecvLoop (owning thread)
};
