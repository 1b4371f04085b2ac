#pragma once
// Base of the TCP chat clients: one connection to a server given as dotted IPv4 text or a
// host name and a port, one receive thread that cuts the stream into messages by the 16-byte header and hands
// each to SocketWork on that thread, one writer thread that sends the requests queued by any
// thread (a caller never waits for the network), and the registered message callback through
// which handlers report.
//
// A derived client:
//   - overrides SocketWork(CBuffer*) with its command dispatch (ReadMsgHead(GetBuffer()),
//     GetBufferLen() is the whole message length; the byte after it is 0). The buffer is only
//     lent: copy what must outlive the call;
//   - sends with AddWriteBuffer(pBuffer, bNumbered), which queues a copy of the whole range
//     under one send lock and, when bNumbered, first stamps the next sequence number into the
//     header; the writer thread sends the queue in order;
//   - reports with Report(code, arg0, arg1, record), which returns false when no callback is
//     set (the record then still belongs to the caller);
//   - calls SetCallback(nullptr) and CloseAll() first in its own destructor, so that the
//     receive thread has ended before the derived part is destroyed.

#include "base/CBuffer.h"
#include "protocol/base/MsgHead.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

class CChatSocketBase {
public:
    CChatSocketBase();
    virtual ~CChatSocketBase();
    CChatSocketBase(const CChatSocketBase&) = delete;
    CChatSocketBase& operator=(const CChatSocketBase&) = delete;

    // One complete message, on the receive thread. -1: not handled (logged only).
    virtual int SocketWork(CBuffer* pBuffer);

    void SetCallback(SocketMessageCallback lpSocketMessage);

    // Looks the host up and connects (both within 10 s) and starts the receive thread. False on
    // any failure, and once AbandonConnect() was called. It blocks: callers connect from a
    // worker thread.
    bool ConnectServer(const char* szIP, int nPort);

    // From any thread (the program's end): a look-up or connect of this client under way fails
    // at once, and so does every later ConnectServer. A connection already made stays.
    void AbandonConnect();

    // Queues the buffer's range [offset, data end) for the writer thread and returns at once;
    // the offset moves to the data end. With bNumbered the client's counter is incremented
    // and the new value written as the header's sequence number, under the same lock as the
    // queueing, so numbered messages from several threads go out whole and in number order.
    // Without a connection nothing is queued and the buffer is left as it was.
    //
    // A failure is not reported here: a send that fails (the peer gone, or kSocketTimeoutSeconds
    // without progress) and a backlog over kMaxSendBacklogBytes or kMaxSendBacklogMessages
    // (a peer that stopped reading) shut the connection down, and the receive thread reports
    // the loss (1133).
    void AddWriteBuffer(CBuffer* pBuffer, bool bNumbered = false);

    // Lets the writer send what is queued (waiting at most kCloseFlushMs for a peer that does
    // not read), shuts the connection down and waits for both threads. Only the first call
    // acts.
    void CloseAll();

    bool IsConnected() const { return m_bConnected.load(); }

    static constexpr int kSocketTimeoutSeconds = 150;
    static constexpr int kConnectTimeoutSeconds = 10;
    static constexpr size_t kMaxSendBacklogBytes = 4 * 1024 * 1024;
    static constexpr size_t kMaxSendBacklogMessages = 16384;
    static constexpr int kCloseFlushMs = 2000;

protected:
    // Calls the registered callback; false (nothing called) when none is set. Never reaches
    // the receiver once SetCallback(nullptr) has returned.
    bool Report(int nMessage, int nArg0, int nArg1, void* pObject);

    // A header for a request of the buffer's full capacity: length, command, current time,
    // sequence 0. The buffer must hold at least 16 bytes.
    static void WriteRequestHead(CBuffer* pBuffer, uint32_t dwCommandID);

    // Shuts the connection down in both directions (once); the descriptor is released later,
    // after the receive thread has ended.
    void ShutdownSocket();

    uint32_t CurrentSequence();

    std::atomic<int> m_nSocket{-1};
    std::atomic<bool> m_bClosing{false};
    std::atomic<bool> m_bConnected{false};
    std::atomic<bool> m_bAbandoned{false};
    // Send and receive time-out of new connections (seconds).
    int m_nTimeoutSeconds = kSocketTimeoutSeconds;

private:
    static void ReceiveThread(CChatSocketBase* pSocket);
    void WriterThread();
    // Ends the writer: it sends what is queued first, for at most kCloseFlushMs, unless
    // the connection is shut down already.
    void StopWriter();
    void ReleaseDescriptor();
    // Ends an earlier connection's threads; false when called from its own receive thread.
    bool EndEarlierConnection();
    // A new stream socket with the send and receive time-outs; -1 when none can be made.
    int OpenDescriptor();
    // Looks the host up and connects, both within the connect time-out.
    bool ConnectDescriptor(int fd, const char* szIP, int nPort);
    // An empty send queue, then the writer and receive threads.
    bool StartThreads();
    // Sends the whole message on the connection; false when the connection failed (and is
    // shut down now).
    bool SendWhole(const std::vector<unsigned char>& message);

    std::mutex m_callbackLock;
    SocketMessageCallback m_lpSocketMessage = nullptr;
    std::mutex m_sendLock;  // one whole message and its number at a time; the queue
    std::condition_variable m_sendWake;
    uint32_t m_nSequence = 0;                            // guarded by m_sendLock
    std::deque<std::vector<unsigned char>> m_sendQueue;  // guarded by m_sendLock
    size_t m_nQueuedBytes = 0;                           // guarded by m_sendLock
    bool m_bWriterStop = false;                          // guarded by m_sendLock
    bool m_bWriterIdle = true;                           // guarded by m_sendLock: nothing queued or being sent
    int m_nDescriptor = -1;                              // the open descriptor, closed once the threads have ended
    int m_nAbandonFd = -1;  // readable once AbandonConnect() was called: the connect's waits watch it
    std::thread m_hReceiveThread;
    std::thread m_hWriterThread;
};
