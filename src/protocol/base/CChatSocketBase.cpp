/*
 * Runs one TCP connection with two threads: a writer that empties a bounded send queue, and a
 * receiver that cuts the stream into messages and hands them to SocketWork. ConnectServer ends an
 * earlier connection, opens and connects a socket and starts both threads; CloseAll flushes the
 * queue, shuts the socket down and waits for the receiver. m_sendLock guards the queue, its byte
 * count, the writer flags and the sequence number, m_callbackLock the callback. A connection lost
 * without being closed here is reported as WM_CONNECTION_LOST.
 */
#include "protocol/base/CChatSocketBase.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ThreadCheck.h"
#include "protocol/base/CMessageCutter.h"
#include "protocol/base/HostAddress.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <csignal>

#include <new>
#include <system_error>
#include <utility>

namespace {

// Connects a blocking socket, waiting until `deadline` at most and no longer than until
// `cancel` becomes readable. True when connected.
bool connectWithTimeout(int fd, const sockaddr_in& address, std::chrono::steady_clock::time_point deadline,
                        int cancel) {
    // Non-blocking mode lasts for the connect alone; the old flags are put back at the end because
    // send and recv rely on blocking with a time-out.
    const int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return false;
    bool connected = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
        connected = true;
    } else if (errno == EINPROGRESS) {
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd p[2] = {{fd, POLLOUT, 0}, {cancel, POLLIN, 0}};
            const int ready = ::poll(p, cancel >= 0 ? 2 : 1, static_cast<int>(left.count()));
            if (ready < 0 && errno == EINTR) continue;
            // An error also sets revents, so SO_ERROR decides whether the connect succeeded. If
            // only cancel became readable, revents is 0 here and the result stays false.
            if (ready > 0 && p[0].revents != 0) {
                int error = 0;
                socklen_t length = sizeof(error);
                connected = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
            }
            break;
        }
    }
    if (::fcntl(fd, F_SETFL, flags) < 0) return false;
    return connected;
}

}  // namespace

CChatSocketBase::CChatSocketBase() : m_nAbandonFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    // Writing to a connection the peer has closed must fail, not end the process.
    std::signal(SIGPIPE, SIG_IGN);
}

CChatSocketBase::~CChatSocketBase() {
    SetCallback(nullptr);
    CloseAll();
    StopWriter();
    if (m_hReceiveThread.joinable()) {
        if (m_hReceiveThread.get_id() == std::this_thread::get_id()) {
            platform::log("CChatSocketBase deleted on its own receive thread");
            m_hReceiveThread.detach();
            return;
        }
        m_hReceiveThread.join();
    }
    ReleaseDescriptor();
    if (m_nAbandonFd >= 0) ::close(m_nAbandonFd);
}

int CChatSocketBase::SocketWork(CBuffer* /*pBuffer*/) {
    platform::log("CChatSocketBase::SocketWork(CBuffer *pBuffer) ");
    return 0;
}

void CChatSocketBase::SetCallback(SocketMessageCallback lpSocketMessage) {
    std::lock_guard lock(m_callbackLock);
    m_lpSocketMessage = lpSocketMessage;
}

// The callback runs with m_callbackLock held, so SetCallback(nullptr) returns only after a running
// callback has finished; the callback must not call SetCallback itself. False means that nobody
// took pObject and the caller still owns it.
bool CChatSocketBase::Report(int nMessage, int nArg0, int nArg1, void* pObject) {
    std::lock_guard lock(m_callbackLock);
    if (m_lpSocketMessage == nullptr) return false;
    m_lpSocketMessage(nMessage, nArg0, nArg1, pObject);
    return true;
}

// AbandonConnect and CloseAll are final: their flags stay set, so later calls fail here. A call on
// the receive thread of an earlier connection fails too, as that thread cannot join itself.
bool CChatSocketBase::ConnectServer(const char* szIP, int nPort) {
    if (m_bAbandoned.load()) {
        platform::log("CChatSocketBase::ConnectServer abandoned");
        return false;
    }
    if (m_bClosing.load() || !EndEarlierConnection()) {
        platform::log("CChatSocketBase::ConnectServer fail! ");
        return false;
    }
    // Also needed without a receive thread: if StartThreads got only the writer going, it must be
    // joined before its std::thread is assigned again.
    StopWriter();
    ReleaseDescriptor();

    const int fd = OpenDescriptor();
    if (fd < 0) return false;
    // The second test catches an abandonment that came just after the connect succeeded. After a
    // failure the descriptor stays in m_nDescriptor until the next ConnectServer, CloseAll or the
    // destructor closes it.
    if (!ConnectDescriptor(fd, szIP, nPort) || m_bAbandoned.load()) {
        platform::log(m_bAbandoned.load() ? "CChatSocketBase::ConnectServer abandoned"
                                          : "CChatSocketBase::ConnectServer fail! ");
        m_bConnected = false;
        return false;
    }
    platform::log("CChatSocketBase::ConnectServer success! ");
    m_bConnected = true;
    return StartThreads();
}

void CChatSocketBase::AbandonConnect() {
    m_bAbandoned = true;
    // Stays readable: every later wait of a connect sees it too.
    const uint64_t one = 1;
    if (m_nAbandonFd < 0) return;
    [[maybe_unused]] const ssize_t n = ::write(m_nAbandonFd, &one, sizeof one);
}

bool CChatSocketBase::EndEarlierConnection() {
    if (!m_hReceiveThread.joinable()) return true;
    // An earlier connection of this object: end it quietly before making the new one.
    if (m_hReceiveThread.get_id() == std::this_thread::get_id()) return false;
    // With the flag set, the receive thread ends on the shutdown without reporting a loss; it is
    // cleared after the join so that the new connection reports its own.
    m_bClosing = true;
    StopWriter();
    ShutdownSocket();
    m_hReceiveThread.join();
    m_bClosing = false;
    return true;
}

int CChatSocketBase::OpenDescriptor() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        platform::log("Create socket fail! \r");
        return -1;
    }
    {
        std::lock_guard lock(m_sendLock);
        // m_nDescriptor owns the number until the close, while m_nSocket turns -1 at shutdown to
        // stop further reads and sends. Staying open until then keeps the system from reusing the
        // number while a thread still works with it.
        m_nDescriptor = fd;
    }
    m_nSocket = fd;

    timeval timeout{m_nTimeoutSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    return fd;
}

bool CChatSocketBase::ConnectDescriptor(int fd, const char* szIP, int nPort) {
    // The port must fit 16 bits: 65536 would become 0 in the cast below.
    if (szIP == nullptr || nPort <= 0 || nPort > 65535) return false;
    platform::noteNetworkWait("connect");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Dotted text or a host name; the name look-up and the connect share one time bound.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kConnectTimeoutSeconds);
    const std::optional<in_addr> host = ResolveIPv4(szIP, std::chrono::seconds(kConnectTimeoutSeconds), m_nAbandonFd);
    address.sin_port = htons(static_cast<uint16_t>(nPort));
    if (host) address.sin_addr = *host;
    return host && connectWithTimeout(fd, address, deadline, m_nAbandonFd);
}

bool CChatSocketBase::StartThreads() {
    {
        std::lock_guard lock(m_sendLock);
        // StopWriter has left m_bWriterStop set, so AddWriteBuffer refused messages while
        // connecting. It is cleared here before the writer starts, which would otherwise end at
        // once.
        m_sendQueue.clear();
        m_nQueuedBytes = 0;
        m_bWriterStop = false;
        m_bWriterIdle = true;
    }
    try {
        m_hWriterThread = std::thread(&CChatSocketBase::WriterThread, this);
        m_hReceiveThread = std::thread(&CChatSocketBase::ReceiveThread, this);
    } catch (const std::system_error&) {
        platform::log("CChatSocketBase::ConnectServer fail! ");
        ShutdownSocket();
        return false;
    }
    return true;
}

void CChatSocketBase::AddWriteBuffer(CBuffer* pBuffer, bool bNumbered) {
    if (pBuffer == nullptr) return;
    try {
        std::lock_guard lock(m_sendLock);
        if (m_nSocket.load() == -1 || m_bWriterStop) return;
        if (pBuffer->GetOffset() > pBuffer->GetDataEnd() || pBuffer->GetDataEnd() > pBuffer->GetBufferLen()) {
            platform::log("CChatSocketBase::AddWriteBuffer, bad range");
            return;
        }
        // Numbered under the lock, so the numbers rise in the order of the queue. The number fills
        // the four bytes from offset 12 of the head, so buffers shorter than a head are left
        // alone.
        if (bNumbered && pBuffer->GetBufferLen() >= MSG_HEAD_LENGTH)
            WriteUInt32LE(pBuffer->GetBuffer() + 12, ++m_nSequence);
        const uint32_t length = pBuffer->GetRemainLen();
        if (length == 0) return;
        if (m_sendQueue.size() >= kMaxSendBacklogMessages || m_nQueuedBytes + length > kMaxSendBacklogBytes) {
            // The peer stopped reading: waiting longer only grows the backlog.
            platform::logf("CChatSocketBase::AddWriteBuffer, {} messages ({} bytes) not sent: connection lost",
                           m_sendQueue.size(), m_nQueuedBytes);
            m_sendQueue.clear();
            m_nQueuedBytes = 0;
            ShutdownSocket();
            return;
        }
        // The bytes are copied, so the caller may reuse or free its buffer at once.
        m_sendQueue.emplace_back(pBuffer->GetCurrent(), pBuffer->GetCurrent() + length);
        m_nQueuedBytes += length;
        m_bWriterIdle = false;
        pBuffer->SetRange(pBuffer->GetDataEnd(), pBuffer->GetDataEnd());
        m_sendWake.notify_all();
    } catch (...) {
        platform::log("CChatSocketBase::AddWriteBuffer,find catch!");
    }
}

void CChatSocketBase::WriterThread() {
    std::unique_lock lock(m_sendLock);
    for (;;) {
        m_sendWake.wait(lock, [this] { return !m_sendQueue.empty() || m_bWriterStop; });
        // The stop flag alone does not end the loop: messages queued before it are still sent.
        if (m_sendQueue.empty()) break;  // told to stop, and everything is sent
        std::vector<unsigned char> message = std::move(m_sendQueue.front());
        m_sendQueue.pop_front();
        m_nQueuedBytes -= message.size();
        // Unlocked while sending, so that AddWriteBuffer does not wait for the network.
        // m_bWriterIdle stays false meanwhile; even with the queue empty, it tells StopWriter that
        // the last message is still on its way.
        lock.unlock();
        const bool sent = SendWhole(message);
        lock.lock();
        if (!sent) {
            m_sendQueue.clear();
            m_nQueuedBytes = 0;
        }
        if (m_sendQueue.empty()) {
            m_bWriterIdle = true;
            m_sendWake.notify_all();
        }
    }
    m_bWriterIdle = true;
    m_sendWake.notify_all();
}

bool CChatSocketBase::SendWhole(const std::vector<unsigned char>& message) {
    platform::noteNetworkWait("send");
    for (size_t done = 0; done < message.size();) {
        const int fd = m_nSocket.load();
        if (fd < 0) return false;
        // send may take a part: of 1000 bytes it may take 600, and the next round sends the
        // remaining 400 from offset 600.
        const ssize_t n = ::send(fd, message.data() + done, message.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // The peer is gone, or took nothing for the whole send time-out. A message cut
            // short leaves the stream out of step: the connection is over.
            platform::logf("-------------m_nSocket nResult:{}", n);
            ShutdownSocket();
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

void CChatSocketBase::StopWriter() {
    bool flushed = true;
    {
        std::unique_lock lock(m_sendLock);
        m_bWriterStop = true;
        m_sendWake.notify_all();
        if (!m_hWriterThread.joinable()) return;
        // What was queued before the close goes out, unless the peer does not take it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCloseFlushMs);
        flushed = m_sendWake.wait_until(lock, deadline, [this] { return m_bWriterIdle && m_sendQueue.empty(); });
        if (!flushed) platform::logf("CChatSocketBase: {} bytes not sent before the close", m_nQueuedBytes);
    }
    // A send still blocked fails once the connection is shut down.
    if (!flushed) ShutdownSocket();
    // Joined outside the block above, since the writer takes m_sendLock once more before it ends.
    m_hWriterThread.join();
}

void CChatSocketBase::CloseAll() {
    platform::log("CloseAll ");
    if (m_bClosing.exchange(true)) return;
    // Writer first, socket second: the other way round the queued messages could not go out.
    StopWriter();
    ShutdownSocket();
    if (!m_hReceiveThread.joinable()) {
        ReleaseDescriptor();
        return;
    }
    // On the receive thread itself the thread ends once the handler returns; the destructor
    // waits for it.
    if (m_hReceiveThread.get_id() == std::this_thread::get_id()) return;
    m_hReceiveThread.join();
    platform::log("pthread_canceled 0 \n");
    ReleaseDescriptor();
}

// Writer, receiver and closing thread may all come here; the exchange lets one through. The
// shutdown wakes a blocked recv or send, while closing is left to ReleaseDescriptor, once the
// threads have ended.
void CChatSocketBase::ShutdownSocket() {
    if (!m_bConnected.exchange(false)) return;
    const int fd = m_nSocket.exchange(-1);
    if (fd != -1) ::shutdown(fd, SHUT_RDWR);
}

void CChatSocketBase::ReleaseDescriptor() {
    std::lock_guard lock(m_sendLock);
    if (m_nDescriptor >= 0) ::close(m_nDescriptor);
    m_nDescriptor = -1;
    m_nSocket = -1;
}

// The length field is taken from the buffer, which therefore needs its final size before this
// call.
void CChatSocketBase::WriteRequestHead(CBuffer* pBuffer, uint32_t dwCommandID) {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(platform::Clock::current().wall().time_since_epoch());
    WriteMsgHead(pBuffer->GetBuffer(),
                 MsgHead{pBuffer->GetBufferLen(), dwCommandID, static_cast<uint32_t>(seconds.count()), 0});
}

uint32_t CChatSocketBase::CurrentSequence() {
    std::lock_guard lock(m_sendLock);
    return m_nSequence;
}

void CChatSocketBase::ReceiveThread(CChatSocketBase* pSocket) {
    platform::log("=====ReceiveThread start..======");
    CMessageCutter cutter;
    // The socket is shut down before the report, so the callback meets a connection that is
    // already over. Without `always`, nothing is done while the object is closing.
    auto dropped = [pSocket](bool always) {
        if (always || !pSocket->m_bClosing.load()) {
            pSocket->ShutdownSocket();
            pSocket->Report(WM_CONNECTION_LOST, 0, 0, nullptr);
        }
    };
    for (;;) {
        const int fd = pSocket->m_nSocket.load();
        if (fd < 0) {
            // Shut down by the writer (a send that failed) before this read began: the
            // connection is lost all the same, unless it is being closed.
            dropped(false);
            return;
        }
        CMessageCutter::Status status;
        try {
            unsigned char* space = cutter.Space();
            const ssize_t n = ::recv(fd, space, cutter.SpaceLen(), 0);
            if (n < 0 && errno == EINTR) continue;
            // 0 is an orderly end by the peer. A receive time-out comes here as -1 too, so a peer
            // silent that long counts as lost.
            if (n <= 0) {
                if (n == 0 || n == -1) platform::logf("Connection   Closed! nResult:{} \n ", n);
                platform::logf("nResult = {} Return.99999\n", n);
                if (!pSocket->m_bClosing.load()) {
                    dropped(false);
                    platform::logf("close Socket  - nResult = {} Return.100001\n", n);
                }
                return;
            }
            status = cutter.Commit(static_cast<uint32_t>(n));
        } catch (const std::bad_alloc&) {
            platform::log("=====pReadBuffer==NULL 11111");
            dropped(false);
            return;
        }
        if (status == CMessageCutter::kBadLength) {
            dropped(true);
            platform::log("pthread_exit --------");
            return;
        }
        // The message is destroyed after SocketWork, so handlers must copy what they keep. A
        // result of -1 is logged and does not end the connection.
        if (status == CMessageCutter::kMessage) {
            std::unique_ptr<CBuffer> message = cutter.TakeMessage();
            if (pSocket->SocketWork(message.get()) == -1) platform::log("nWorkRet == -1.");
        }
    }
}
