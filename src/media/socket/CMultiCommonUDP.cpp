/*
 * Sends queued datagrams to the media server and sorts received ones by sender. Other threads put
 * CBuffer packets into a locked list, and the owning thread drains it with SendQueue. RecvLoop
 * pulls datagrams in batches, and Dispatch passes each to OnServerData or OnOtherData, which
 * derived classes override. The tick members record the latest traffic, and KeepAlive uses the
 * send tick to queue a probe after a quiet spell.
 */
#include "media/socket/CMultiCommonUDP.h"

#include "base/CBuffer.h"
#include "media/socket/UDPHead.h"
#include "media/util/AVUtil.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>

#include <mutex>

// Both ticks start at the present, so an age computed from them begins near 0 and not at the
// clock's whole value.
CMultiCommonUDP::CMultiCommonUDP() : m_dwLastLoginResultTick(AVGetTickCount()), m_dwLastServerTick(AVGetTickCount()) {}

// The lists own their packets, so those still queued are deleted here, each list under its own
// lock.
CMultiCommonUDP::~CMultiCommonUDP() {
    AVTrace("CUDPSocket release 8 %o\r\n", this);
    {
        std::lock_guard<CThreadLock> lock(m_SendLock);
        while (m_SendList.GetCount() > 0) delete static_cast<CBuffer*>(m_SendList.RemoveHead());
    }
    AVTrace("CUDPSocket release 9 %o\r\n", this);
    {
        std::lock_guard<CThreadLock> lock(m_OtherLock);
        while (m_OtherList.GetCount() > 0) delete static_cast<CBuffer*>(m_OtherList.RemoveHead());
    }
    AVTrace("CUDPSocket release 10 %o\r\n", this);
    AVTrace("CUDPSocket release 11 %o\r\n", this);
    AVTrace("CUDPSocket release 12 %o\r\n", this);
    AVTrace("CUDPSocket release 13 %d\r\n", GetHandle());
    Close();
    AVTrace("CUDPSocket release 13 ok %d\r\n", GetHandle());
    AVTrace("CUDPSocket release 14 %o\r\n", this);
}

void CMultiCommonUDP::SetServer(uint32_t address1, uint32_t address2, uint32_t port) {
    m_dwServerAddr1 = address1;
    m_dwServerAddr2 = address2;
    m_nServerPort = port;
}

// May be called again to reopen, as the old descriptor is closed first. Port 0 or below skips Bind
// and leaves the choice of local port to the system.
bool CMultiCommonUDP::Open(int port) {
    Close();
    if (!Create(AF_INET, SOCK_DGRAM, 0)) return false;
    if (port > 0 && !Bind(static_cast<uint32_t>(port), nullptr)) return false;
    // Without this a full send buffer could stall the owning thread inside SendQueue.
    SetBlock(false);
    const int32_t size = m_nBufferSize;
    SetSockOpt(SO_SNDBUF, &size, sizeof size, SOL_SOCKET);
    SetSockOpt(SO_RCVBUF, &size, sizeof size, SOL_SOCKET);
    return true;
}

void CMultiCommonUDP::AddSendBuffer(CBuffer* pBuffer) {
    if (pBuffer == nullptr) return;
    {
        std::lock_guard<CThreadLock> lock(m_SendLock);
        m_SendList.AddTail(pBuffer);
    }
    // Called after the block has released the lock, so a thread woken by the hook can take the
    // queue at once.
    Queued();
}

void CMultiCommonUDP::AddSendBufferHead(CBuffer* pBuffer) {
    if (pBuffer == nullptr) return;
    {
        std::lock_guard<CThreadLock> lock(m_SendLock);
        m_SendList.AddHead(pBuffer);
    }
    Queued();
}

void CMultiCommonUDP::AddOtherBuffer(CBuffer* pBuffer) {
    if (pBuffer == nullptr) return;
    std::lock_guard<CThreadLock> lock(m_OtherLock);
    m_OtherList.AddTail(pBuffer);
}

int CMultiCommonUDP::GetSendQueueCount() {
    std::lock_guard<CThreadLock> lock(m_SendLock);
    return m_SendList.GetCount();
}

int CMultiCommonUDP::SendData(const void* bytes, int length, uint32_t port, uint32_t address) {
    return SendTo(bytes, length, address, port, 0);
}

int CMultiCommonUDP::SendQueue() {
    int result = 0;
    for (;;) {
        CBuffer* packet;
        {
            // The lock covers only the unlinking of one packet, so other threads can go on
            // queueing during the system call.
            std::lock_guard<CThreadLock> lock(m_SendLock);
            if (m_SendList.GetCount() == 0) break;
            packet = static_cast<CBuffer*>(m_SendList.RemoveHead());
        }
        result =
            SendData(packet->GetBuffer(), static_cast<int>(packet->GetBufferLen()), m_nServerPort, m_dwServerAddr1);
        delete packet;
        // Checked after the delete, so a failed packet is freed too, and before the tick is set,
        // so only successful sends count as traffic.
        if (result < 0) return result;
        m_dwLastSendTick = AVGetTickCount();
    }
    return result;
}

struct CMultiCommonUDP::Batch {
    uint8_t bytes[kRecvBatch][udp::kRecvBufferLen];
    sockaddr_in from[kRecvBatch];
    iovec parts[kRecvBatch];
    mmsghdr messages[kRecvBatch];
};

// Each message header points at its own slot of the batch for address and payload. The headers are
// rebuilt on every call because recvmmsg overwrites fields such as the address length. The results
// stay valid until the next call reuses the slots.
int CMultiCommonUDP::RecvBatch(int nCount) {
    const int fd = GetHandle();
    if (fd == -1) return 0;
    if (!m_pBatch) m_pBatch = std::make_unique<Batch>();
    Batch& b = *m_pBatch;
    for (int i = 0; i < nCount; ++i) {
        b.parts[i] = {b.bytes[i], sizeof b.bytes[i]};
        b.messages[i] = {};
        b.messages[i].msg_hdr.msg_name = &b.from[i];
        b.messages[i].msg_hdr.msg_namelen = sizeof b.from[i];
        b.messages[i].msg_hdr.msg_iov = &b.parts[i];
        b.messages[i].msg_hdr.msg_iovlen = 1;
    }
    const int got = ::recvmmsg(fd, b.messages, static_cast<unsigned>(nCount), MSG_DONTWAIT, nullptr);
    return got > 0 ? got : 0;  // empty (it would block), or closed
}

void CMultiCommonUDP::Dispatch(const uint8_t* bytes, size_t length, uint32_t address, uint32_t port) {
    // Too short datagrams are dropped before the sender is examined, so they do not refresh the
    // server tick either.
    if (length < udp::kMinDatagram) return;
    CBuffer packet(bytes, static_cast<uint32_t>(length));
    // Both the port and one of the two addresses must match. An unset server address is 0, and the
    // test for a non-zero sender keeps it from matching.
    const bool fromServer =
        port == m_nServerPort && address != 0 && (address == m_dwServerAddr1 || address == m_dwServerAddr2);
    if (fromServer) {
        m_dwLastServerTick = AVGetTickCount();
        OnServerData(&packet, address, port);
    } else {
        OnOtherData(&packet, address, port);
    }
}

// With a limit of 10, the first batch asks for 8 and the second for 2. If the first brings only 5,
// the loop ends there and returns 5.
int CMultiCommonUDP::RecvLoop(const std::atomic<bool>& bStop, int nMaxDatagrams) {
    int read = 0;
    while (read < nMaxDatagrams) {
        const int want = std::min(kRecvBatch, nMaxDatagrams - read);
        const int got = RecvBatch(want);
        for (int i = 0; i < got; ++i) {
            ++read;
            const Batch& b = *m_pBatch;
            // A datagram longer than the buffer is cut to it, as a single read would.
            const size_t length = std::min<size_t>(b.messages[i].msg_len, sizeof b.bytes[i]);
            Dispatch(b.bytes[i], length, b.from[i].sin_addr.s_addr, ntohs(b.from[i].sin_port));
            if (bStop) return read;
        }
        if (got < want) break;  // the socket is empty now
    }
    return read;
}

void CMultiCommonUDP::KeepAlive() {
    if (IsClosed()) return;
    const uint32_t now = AVGetTickCount();
    // Unsigned subtraction stays right when the tick wraps: now 500 and last send 4294967000 give
    // 796, so no probe is due.
    if (now - m_dwLastSendTick < 9000) return;
    AddSendBuffer(new CBuffer(udp::kSocketProbe, static_cast<uint32_t>(udp::kProbeLen)));
    // Set before sending, so that a failed probe is not repeated until another 9000 ticks have
    // passed.
    m_dwLastSendTick = now;
    SendQueue();
}

// The default hooks ignore the packet. An override must copy what it wants to keep, since the
// packet lives on Dispatch's stack.
int CMultiCommonUDP::OnOtherData(CBuffer*, uint32_t, uint32_t) { return 0; }

int CMultiCommonUDP::OnServerData(CBuffer*, uint32_t, uint32_t) { return 0; }
