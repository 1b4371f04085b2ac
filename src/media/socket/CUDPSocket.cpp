/*
 * Runs the client's end of a UDP media session. OnServerData sorts the server's datagrams by
 * command: login results set the state and delays that other methods read, acknowledgements
 * release the head of the reliable list, and media goes through OnAVPacket to its sender's
 * CUDPUser. Outgoing media is numbered, given parity and queued under the media lock, while copies
 * for resends wait in m_Pending until ProcessUsers moves them into the histories. A removed user
 * leaves the table first and is freed later, because the UDP thread uses user pointers after
 * letting the table lock go.
 */
#include "media/socket/CUDPSocket.h"

#include "media/socket/CUDPThread.h"
#include "media/socket/CUDPUser.h"
#include "media/socket/UDPAddressKey.h"
#include "media/util/AVUtil.h"

#include <arpa/inet.h>

#include <algorithm>
#include <mutex>

using namespace udp;

namespace {

// Milliseconds without a send after which CheckKeepAlive sends a probe.
constexpr uint32_t kKeepAliveSilence = 10000;
// Age in ms of the last login result at which CheckKeepAlive logs in again. This renews a healthy
// session too, not just a broken one.
constexpr uint32_t kReloginAfter = 25000;
// Server silence in ms after which the loss getters declare the session gone and set m_nState to
// -1.
constexpr uint32_t kSessionLost = 50000;
// With the back-off table of CSafeBuffer the sixth send falls due 5000 ms after queueing, and the
// message is dropped right after it.
constexpr int kMaxSends = 6;
// Users handled in one pass of ProcessUsers; entries of the user list past this number get no
// Process call.
constexpr size_t kMaxSnapshot = 500;

// These readers take head fields at fixed offsets and check no length. They are used here on
// packets the client built itself; received bytes go through UDPHead::Read instead.
uint16_t CommandOf(const CBuffer& b) { return Get16(b.GetBuffer() + 2); }
uint32_t TimeOf(const CBuffer& b) { return Get32(b.GetBuffer() + 4); }
uint32_t SeqOf(const CBuffer& b) { return Get32(b.GetBuffer() + 8); }
uint32_t CountOf(const CBuffer& b) { return Get32(b.GetBuffer() + 12); }
uint32_t IndexOf(const CBuffer& b) { return Get32(b.GetBuffer() + 16); }

// A queued reliable message answered by `head`: same sequence number, packet count and
// index, and the given command.
bool Answers(const CBuffer& queued, const UDPHead& head, uint32_t command) {
    // The sequence number alone is not enough: the command must agree as well, so an answer to one
    // kind of message cannot release another.
    return SeqOf(queued) == head.dwSeq && CountOf(queued) == head.dwPackCount && IndexOf(queued) == head.dwPackIndex &&
           CommandOf(queued) == command;
}

}  // namespace

// The table must be initialised before the first Lookup or SetAt.
CUDPSocket::CUDPSocket() { m_UserTable.InitHashTable(); }

// Frees what the socket owns through raw pointers. A user is either in the table or in m_Deferred,
// since DeleteUser takes it out of one before adding it to the other, so none is deleted twice.
CUDPSocket::~CUDPSocket() {
    AVTrace("CUDPSocket release 0 %o\r\n", this);
    {
        std::lock_guard<CThreadLock> lock(m_UserTableLock);
        CHash::CHashItem* item = nullptr;
        m_UserTable.ResetIteration();
        while (void* user = m_UserTable.GetNext(item)) delete static_cast<CUDPUser*>(user);
        // The table holds plain pointers, so the users are deleted first and the entries that
        // still point to them are dropped here, under the same lock.
        m_UserTable.RemoveAll();
    }
    AVTrace("CUDPSocket release 1 %o\r\n", this);
    {
        std::lock_guard<CThreadLock> lock(m_SafeLock);
        while (!m_SafeList.IsEmpty()) delete static_cast<CSafeBuffer*>(m_SafeList.RemoveHead());
    }
    AVTrace("CUDPSocket release 2 %o\r\n", this);
    m_HistoryA.clear();
    m_HistoryB.clear();
    AVTrace("CUDPSocket release 3 %o\r\n", this);
    {
        std::lock_guard<CThreadLock> lock(m_DeferredLock);
        for (CUDPUser* user : m_Deferred) delete user;
        m_Deferred.clear();
    }
    AVTrace("CUDPSocket release 4 %o\r\n", this);
    {
        std::lock_guard<CThreadLock> lock(m_InjectedLock);
        m_Injected.clear();
    }
    AVTrace("CUDPSocket release 5 %o\r\n", this);
    {
        std::lock_guard<CThreadLock> lock(m_PendingLock);
        m_Pending.clear();
    }
    AVTrace("CUDPSocket release 6 %o\r\n", this);
    {
        std::lock_guard<CThreadLock> lock(m_UserListLock);
        m_UserList.SetSize(0);
    }
    AVTrace("CUDPSocket release 7 %o\r\n", this);
}

// The caller draws the sequence number, because control messages, normal media and alternate audio
// each count in a series of their own.
UDPHead CUDPSocket::BaseHead(uint32_t seq) const {
    UDPHead head;
    head.dwSeq = seq;
    head.dwTime = AVGetTickCount();
    head.dwUserID = m_dwUserID;
    head.dwRoomID = m_dwRoomID;
    return head;
}

// Goes straight to SendData and so overtakes packets that still wait in the send queue.
int CUDPSocket::SendToServer(const CBuffer& packet) {
    return SendData(packet.GetBuffer(), static_cast<int>(packet.GetBufferLen()), m_nServerPort, m_dwServerAddr1);
}

// ---- login, keep-alive, figures --------------------------------------------------------

void CUDPSocket::SendLogin() {
    // GetLossRate is more than a read: after 50 s of server silence it sets m_nState to -1 and the
    // login then reports a loss of 1.0.
    const UDPPacketPtr packet = MakeLoginPacket(BaseHead(NextControlSeq()), m_bOnMicrophone,
                                                static_cast<uint32_t>(m_nRoundTrip.load()), GetLossRate());
    // The tick is stored before the flag, and both before the datagram leaves. OnLoginResult tests
    // the flag first, so once it sees the flag it measures from this login and not from an older
    // one.
    m_dwLoginSendTick = AVGetTickCount();
    m_bLoginAsked = true;
    SendToServer(*packet);
}

// The unsigned difference stays right when the tick counter wraps. After a refusal at tick 50000 a
// login is due again from tick 60000; without a refusal it is due at once.
bool CUDPSocket::LoginDue(uint32_t now) const {
    if (IsLogin() || IsClosed()) return false;
    return !m_bRefused || now - m_dwRefusedTick >= kRefusedRetry;
}

// The state drops to -1 without waiting for an answer, so the loss getters report 1.0 from here on
// and IsLogin is false.
void CUDPSocket::SendLogout() {
    m_nState = -1;
    const UDPPacketPtr packet = MakeLogoutPacket(BaseHead(NextControlSeq()));
    SendToServer(*packet);
}

// Takes over the session settings of a login result. The steps depend on order: the old state is
// needed before the new one is stored, and the send tick must still be that of the login being
// answered.
void CUDPSocket::OnLoginResult(const uint8_t* data, size_t length) {
    UDPLoginResult result;
    if (!ReadLoginResult(data, length, result)) return;
    const uint32_t now = AVGetTickCount();
    // Only the answer to a login sent counts, once: a result nobody asked for (forged, or a
    // late copy) would otherwise end the session or give a round trip measured from nothing.
    if (!m_bLoginAsked || now - m_dwLoginSendTick > kLoginAnswerWindow) {
        m_nUnasked.fetch_add(1, std::memory_order_relaxed);
        AVTrace("login result without a login\r\n");
        return;
    }
    // Cleared before anything is applied, so a second copy of the same result ends up in
    // m_nUnasked.
    m_bLoginAsked = false;
    // m_nState still holds the state before this result, so this must stay above the assignment
    // below. The list is requested when the session comes up from -1 or 0, not on each renewal of
    // a running one.
    if (m_nState < 1 && result.nStatus == 0) RequestAVStatusList();
    m_bKeepHistory = result.bKeepHistory;
    // The cap also bounds the resend history, which AddHistory keeps for this delay plus 5000 ms:
    // at most 15000 ms of media.
    m_nServerDelay = std::min(result.nServerDelay, kMaxServerDelay);
    m_nMode = result.nMode;
    m_dServerLoss = result.dServerLoss;
    m_bFec = result.bFec;
    // 1 is logged in and 0 is refused; -1, set elsewhere, means no session. Any status other than
    // 0 counts as a refusal.
    m_nState = result.nStatus == 0 ? 1 : 0;
    m_bRefused = m_nState == 0;
    // A refusal stops the session's sending (its media and control messages wait for a login)
    // but not what still arrives, and a login goes out again kRefusedRetry later: a datagram
    // from the server's address proves little, and a refusal that was not the server's must
    // not silence the room for good.
    if (m_bRefused) m_dwRefusedTick = now;
    // Mode 1 takes the input server's address from the result and leaves the round trip as it was.
    // SetInputServerFromScrambled then tells the thread itself, which is why the call to
    // UpdateInputSocket stands in the other branch only.
    if (result.nMode == 1) {
        if (result.bHasInputServer) SetInputServerFromScrambled(result.nKeyIndex, result.scrambled);
    } else {
        // A login sent at tick 1000 and answered at 1080 gives 80 ms. Answers are accepted for up
        // to 5000 ms, so one that took 3000 ms is stored as 1000.
        const int32_t roundTrip = static_cast<int32_t>(now - m_dwLoginSendTick);
        m_nRoundTrip = std::clamp(roundTrip, 0, 1000);
        if (m_pThread != nullptr) m_pThread->UpdateInputSocket(this);
    }
    // Set after a refusal too: CheckKeepAlive then does not log in for 25 s, and the earlier retry
    // comes from LoginDue.
    m_dwLastLoginResultTick = now;
}

// When unscrambling fails, the address and port in use stay. When it succeeds but the text is no
// IPv4 address, the address becomes 0 while the port is still replaced, and the thread is told of
// both.
void CUDPSocket::SetInputServerFromScrambled(uint32_t keyIndex, const uint8_t scrambled[20]) {
    char text[17];
    uint32_t port = 0;
    if (!UnscrambleInputServer(keyIndex, scrambled, text, port)) return;
    in_addr address{};
    // s_addr is in network byte order, and the member keeps it that way.
    m_dwInputAddr = ::inet_pton(AF_INET, text, &address) == 1 ? address.s_addr : 0;
    m_nInputPort = port;
    if (m_pThread != nullptr) m_pThread->UpdateInputSocket(this);
}

// Chooses between a cheap probe and a full login by the age of the last login result. In the first
// 25 s it sends at most a probe.
void CUDPSocket::CheckKeepAlive() {
    if (IsClosed()) return;
    const uint32_t now = AVGetTickCount();
    if (now - m_dwLastLoginResultTick < kReloginAfter) {
        // Signed on purpose: another thread may stamp a send after `now` was read. With now = 5000
        // and a last send at 5003 the result is -3, whereas the unsigned value would be about 4.29
        // billion and trigger a needless probe.
        const int32_t silence = static_cast<int32_t>(now - m_dwLastSendTick);
        if (silence > static_cast<int32_t>(kKeepAliveSilence)) {
            SendData(kSessionProbe, static_cast<int>(kProbeLen), m_nServerPort, m_dwServerAddr1);
            m_dwLastSendTick = now;
        }
        return;
    }
    SendLogin();
    // Removed users are freed on this path, so one can outlive kDeleteDelay until the next renewal
    // of the login.
    PurgeDeletedUsers();
    AVTrace("Send init \r\n");
}

// Quarters both counts so that old traffic loses weight while the ratio stays close: 1000 packets
// with 50 lost become 250 and 12, or 4.8% instead of 5%. Integer division turns a loss count below
// 4 into 0.
void CUDPSocket::DecayLoss() {
    m_nTotalCount = m_nTotalCount / 4;
    m_nLostCount = m_nLostCount / 4;
}

// Also acts as the session's time-out: the call that finds the server silent for too long changes
// the state, after which IsLogin is false and LoginDue can ask for a login. From then on the
// result is 1.0 until the state leaves -1.
double CUDPSocket::GetLossRate() {
    if (m_nState == -1) return 1.0;
    if (AVGetTickCount() - m_dwLastServerTick > kSessionLost) {
        m_nState = -1;
        return 1.0;
    }
    // Each counter is read once, so a DecayLoss on another thread cannot make the total 0 between
    // the test and the division.
    const int total = m_nTotalCount, lost = m_nLostCount;
    if (total == 0 || lost == 0) return 0;
    return static_cast<double>(lost) / total;
}

// Applies the same time-out and state change as GetLossRate, but returns the figure the server
// last reported instead of the local counts.
double CUDPSocket::GetServerLossRate() {
    if (m_nState == -1) return 1.0;
    if (AVGetTickCount() - m_dwLastServerTick > kSessionLost) {
        m_nState = -1;
        return 1.0;
    }
    return m_dServerLoss;
}

// A local setting of 1 ms or more wins. With the initial -1, or with 0, the server's delay is
// used, which is 1000 ms until a login result changes it.
int CUDPSocket::GetPlayDelay() const {
    const int base = m_nBasePlayDelay;
    return base >= 1 ? base : static_cast<int>(m_nServerDelay.load());
}

// ---- reliable control messages ---------------------------------------------------------

void CUDPSocket::AddSafeBuffer(UDPPacketPtr packet) {
    // SendSafeBuffer and OnAck dereference the packet of each entry without a test, so an entry
    // without one must not get into the list.
    if (!packet) return;
    // From here the list owns the entry. It is deleted when an answer matches it, after its last
    // send, or by the destructor.
    auto* entry = new CSafeBuffer(std::move(packet), AVGetTickCount());
    std::lock_guard<CThreadLock> lock(m_SafeLock);
    m_SafeList.AddTail(entry);
}

// Sends the first message that is due and then stops, so a backlog goes out over several calls.
// Messages waiting for their next turn are skipped and do not hold up later ones. Returns the
// result of the last send, or 0 when nothing was due.
int CUDPSocket::SendSafeBuffer() {
    std::lock_guard<CThreadLock> lock(m_SafeLock);
    int result = 0;
    CMyPtrList::POSITION position = m_SafeList.GetHeadPosition();
    while (position != nullptr) {
        // GetNext moves `position` on, so the entry's own place is kept here. Removing it later
        // then leaves the walk standing on the next entry.
        const CMyPtrList::POSITION at = position;
        auto* entry = static_cast<CSafeBuffer*>(m_SafeList.GetNext(position));
        const uint32_t now = AVGetTickCount();
        // The delay counts from queueing, not from the last send. A message queued at tick 0 and
        // first sent at 300 is due again at 1000, not at 1300.
        if (!entry->IsDue(now)) continue;
        result = SendToServer(*entry->GetBuffer());
        m_dwLastSendTick = now;
        // Sends one to five end the pass here. The sixth brings the count to 6, so the entry is
        // removed without waiting for an answer and the walk goes on to the next one.
        if (entry->AddCount() < kMaxSends) break;
        m_SafeList.RemoveAt(at);
        delete entry;
    }
    return result;
}

int CUDPSocket::GetReliableCount() {
    std::lock_guard<CThreadLock> lock(m_SafeLock);
    return m_SafeList.GetCount();
}

// Compares the acknowledgement with the oldest waiting message only; one that matches a later
// entry removes nothing.
void CUDPSocket::OnAck(const uint8_t* data, size_t length) {
    UDPAck ack;
    if (!ReadAck(data, length, ack)) return;
    {
        std::lock_guard<CThreadLock> lock(m_SafeLock);
        if (!m_SafeList.IsEmpty()) {
            auto* head = static_cast<CSafeBuffer*>(m_SafeList.GetHead());
            if (Answers(*head->GetBuffer(), ack.head, ack.nAckCommand)) {
                m_SafeList.RemoveHead();
                delete head;
            }
        }
    }
    // Called after the block above has let m_SafeLock go, because SendSafeBuffer takes that lock
    // itself. A message that is due goes out now instead of waiting for the next timed call.
    SendSafeBuffer();
}

// For replies that carry the request's own command, such as the status list. OnAck differs in
// comparing the command named inside the acknowledgement.
void CUDPSocket::RemoveSafeBuffer(const UDPHead& reply) {
    std::lock_guard<CThreadLock> lock(m_SafeLock);
    if (m_SafeList.IsEmpty()) return;
    auto* head = static_cast<CSafeBuffer*>(m_SafeList.GetHead());
    if (Answers(*head->GetBuffer(), reply, reply.wCommandID)) {
        m_SafeList.RemoveHead();
        delete head;
    }
}

// The queue takes over the packet through release(). Unlike the reliable messages, an
// acknowledgement is sent once and not repeated.
void CUDPSocket::SendAck(const UDPHead& received) {
    AddSendBuffer(MakeAckPacket(received, m_dwUserID, m_dwRoomID).release());
    SendQueue();
}

// Queues the message without sending it; a later SendSafeBuffer call does that.
void CUDPSocket::SetAudioOpen(bool open) {
    m_bAudioOpen = open;
    AddSafeBuffer(MakeOpenFlagPacket(AV_UDP_AUDIO_OPEN, BaseHead(NextControlSeq()), open));
}

void CUDPSocket::SetVideoOpen(bool open) {
    m_bVideoOpen = open;
    AddSafeBuffer(MakeOpenFlagPacket(AV_UDP_VIDEO_OPEN, BaseHead(NextControlSeq()), open));
}

// Bit value 2 is audio and 1 is video, so flags = 3 opens both and flags = 2 opens audio alone.
// One message carries both flags.
void CUDPSocket::SetAVOpen(uint8_t flags) {
    m_bAudioOpen = (flags & 2) != 0;
    m_bVideoOpen = (flags & 1) != 0;
    AddSafeBuffer(MakeAVStatusPacket(BaseHead(NextControlSeq()), m_dwUserID, flags));
}

// Concerns the media of another user, so the own flags stay untouched. OnAVPacket uses it with
// both values false for senders missing from the table.
void CUDPSocket::SetAVStatus(uint32_t user, bool video, bool audio) {
    AddSafeBuffer(MakeSetAVStatusPacket(BaseHead(NextControlSeq()), user, video, audio));
}

void CUDPSocket::SendParam(uint32_t value1, uint32_t value2, uint8_t flag) {
    AddSafeBuffer(MakeParamPacket(BaseHead(NextControlSeq()), value1, value2, flag));
}

void CUDPSocket::RequestAVStatusList() {
    AddSafeBuffer(MakeAVStatusListRequest(BaseHead(NextControlSeq())));
    // Sends the first message that is due, which is an older one if such a message stands ahead of
    // this request.
    SendSafeBuffer();
}

// ---- dispatch of the server's datagrams ------------------------------------------------

int CUDPSocket::OnOtherData(CBuffer*, uint32_t address, uint32_t port) {
    const uint32_t now = AVGetTickCount();
    // The window starts anew with the first datagram that comes 1000 ms or more after the last
    // start. Of 25 datagrams within 100 ms, 10 are answered and 15 only counted.
    if (now - m_dwOtherAnswerTick >= 1000) {
        m_dwOtherAnswerTick = now;
        m_nOtherAnswers = 0;
    }
    if (m_nOtherAnswers >= kOtherAnswers) {
        m_nUnanswered.fetch_add(1, std::memory_order_relaxed);
        return 0;
    }
    ++m_nOtherAnswers;
    // Built like the packet of SendLogout, but it goes to the sender's address and leaves m_nState
    // alone, so the running session is not affected.
    const UDPPacketPtr packet = MakeLogoutPacket(BaseHead(NextControlSeq()));
    SendData(packet->GetBuffer(), static_cast<int>(packet->GetBufferLen()), port, address);
    return 0;
}

// Returns 0 for a command it handled, even when the handler rejected the contents, and -2 for a
// missing buffer or a command not listed here.
int CUDPSocket::OnServerData(CBuffer* pBuffer, uint32_t, uint32_t) {
    if (pBuffer == nullptr) return -2;
    const uint8_t* data = pBuffer->GetBuffer();
    const size_t length = pBuffer->GetBufferLen();
    const int command = CheckServerDatagram(data, length);
    AVTrace("Work %x %d %d %d\r\n", command, static_cast<int>(length), 0, 0);
    UDPHead head;
    const bool hasHead = UDPHead::Read(data, length, head);
    switch (command) {
        case AV_UDP_SEND_S2P_LOGIN_RESULT: OnLoginResult(data, length); break;
        case AV_UDP_SEND_P2S_AUDIO_FEC:
        case AV_UDP_SEND_P2S_AUDIO_FEC_EX:
        case AV_UDP_SEND_P2S_VIDEO:
        case AV_UDP_SEND_P2S_AUDIO:
        case AV_UDP_SEND_P2S_AUDIO_EX: OnAVPacket(data, length); break;
        case AV_UDP_ACK: OnAck(data, length); break;
        case AV_UDP_SEND_S2P_RELOGIN: {
            // At most one login a second for these: a flood of them must not make the client
            // a sender of as many.
            const uint32_t now = AVGetTickCount();
            // The flag covers the first request: m_dwReloginTick starts at 0, so a tick counter
            // still below 1000 would otherwise suppress it.
            if (m_bReloginAnswered && now - m_dwReloginTick < 1000) break;
            m_bReloginAnswered = true;
            m_dwReloginTick = now;
            SendLogin();
            break;
        }
        case AV_UDP_RESEND: OnResendRequest(head); break;
        case AV_UDP_VIDEO_OPEN:
        case AV_UDP_AUDIO_OPEN:
            OnOpenFlag(data, length);
            // The acknowledgement goes out whatever the handler made of the contents, for example
            // when the user is not in the table.
            SendAck(head);
            break;
        // Not acknowledged, since the list is itself the answer to a request; the handler takes
        // that request off the reliable list.
        case AV_UDP_AV_STATUS_LIST: OnAVStatusList(data, length); break;
        case AV_UDP_AV_STATUS:
            OnAVStatus(data, length);
            SendAck(head);
            break;
        case AV_UDP_SEND_S2P_REMOVE_USER:
            OnRemoveUser(data, length);
            SendAck(head);
            break;
        case AV_UDP_SEND_S2P_PEER_SERVER:
            DoUpdatePeerServerInfo(data, length);
            SendAck(head);
            break;
        case AV_UDP_SEND_S2P_USER_RATE: OnUserRate(data, length); break;
        case AV_UDP_SEND_S2P_LOSS_RATE: {
            double loss = 0;
            if (ReadLossRate(data, length, loss)) m_dServerLoss = loss;
            break;
        }
        default: return -2;
    }
    (void)hasHead;  // every command above but 151 passed the head check
    return 0;
}

// Puts copies of sent packets back into the send queue. Packets sent since the last FlushHistory
// are not in the histories yet and cannot be found.
void CUDPSocket::OnResendRequest(const UDPHead& request) {
    // The time field of a resend request serves as a selector: 1 means the alternate audio series,
    // and other values mean the normal one. The two series reuse the same numbers, so the wrong
    // history would give the wrong packet.
    auto& history = request.dwTime == 1 ? m_HistoryB : m_HistoryA;
    bool queued = false;
    for (const auto& copy : history) {
        const uint32_t seq = SeqOf(*copy);
        // Copies are stored in the order of their sequence numbers, so the search can end at the
        // first larger one.
        if (seq > request.dwSeq) break;
        if (seq != request.dwSeq) continue;
        // A packet count of 0 asks for the whole unit, so the loop goes on through all packets
        // with this number. Otherwise one packet is meant, and the loop stops once it is found.
        if (request.dwPackCount == 0) {
            // The queue gets a copy of its own; the history keeps its packet for further requests.
            AddSendBufferHead(new CBuffer(*copy));
            AVTrace("resend %d, %d, %d\r\n", seq, CountOf(*copy), IndexOf(*copy));
            queued = true;
        } else if (CountOf(*copy) == request.dwPackCount && IndexOf(*copy) == request.dwPackIndex) {
            AddSendBufferHead(new CBuffer(*copy));
            AVTrace("resend %d, %d, %d\r\n", seq, CountOf(*copy), IndexOf(*copy));
            queued = true;
            break;
        }
    }
    if (queued)
        SendQueue();
    else
        AVTrace("no find resend buffer\r\n");
}

void CUDPSocket::ReportFlags(uint32_t user, bool video, bool audio) {
    // Loaded once, so that the test and both calls use the same pointer even if SetSink runs
    // meanwhile.
    IAVSocketMessage* sink = m_pSink;
    if (sink == nullptr) return;
    uint8_t flag = video ? 1 : 0;
    // `flag` is a local that is reused for the second call, so the sink may read the byte only
    // during the call.
    sink->OnAVData(user, AV_UDP_VIDEO_OPEN, 0, &flag, 1);
    flag = audio ? 1 : 0;
    sink->OnAVData(user, AV_UDP_AUDIO_OPEN, 0, &flag, 1);
}

void CUDPSocket::OnOpenFlag(const uint8_t* data, size_t length) {
    UDPOpenFlag open;
    if (!ReadOpenFlag(data, length, open)) return;
    // Carries the outcome out of the locked block, so that the sink is called with the table lock
    // free. A sink that calls back into the socket could otherwise block on it.
    bool found = false;
    {
        std::lock_guard<CThreadLock> lock(m_UserTableLock);
        auto* user = static_cast<CUDPUser*>(m_UserTable.Lookup(static_cast<int>(open.dwUserID)));
        if (user != nullptr) {
            found = true;
            (open.wCommandID == AV_UDP_VIDEO_OPEN ? user->m_bVideoOpen : user->m_bAudioOpen) = open.bFlag != 0;
        }
    }
    IAVSocketMessage* sink = m_pSink;
    if (found && sink != nullptr) {
        const uint8_t flag = open.bFlag != 0 ? 1 : 0;
        sink->OnAVData(open.dwUserID, open.wCommandID, 0, &flag, 1);
    }
}

void CUDPSocket::OnAVStatusList(const uint8_t* data, size_t length) {
    std::vector<UDPAVStatusRecord> records;
    UDPHead head;
    if (!ReadAVStatusList(data, length, records) || !UDPHead::Read(data, length, head)) return;
    for (const auto& record : records)
        UpdateUserState(record.dwUserID, (record.bFlags & 1) != 0, (record.bFlags & 2) != 0, true);
    // The request is dropped only after a list that could be read; a damaged one leaves it
    // waiting, to be sent again.
    RemoveSafeBuffer(head);
}

void CUDPSocket::OnAVStatus(const uint8_t* data, size_t length) {
    UDPAVStatusRecord record;
    if (ReadAVStatus(data, length, record))
        UpdateUserState(record.dwUserID, (record.bFlags & 1) != 0, (record.bFlags & 2) != 0, true);
}

// Users the module added with InsertUser stay, whatever the server says; only those that came from
// the server's lists and states are removed here.
void CUDPSocket::OnRemoveUser(const uint8_t* data, size_t length) {
    uint32_t user = 0;
    if (ReadRemoveUser(data, length, user) && !IsUserListed(user)) DeleteUser(user);
}

void CUDPSocket::DoUpdatePeerServerInfo(const uint8_t* data, size_t length) {
    AVTrace("DoUpdatePeerServerInfo\r\n");
    UDPPeerServer peer;
    if (!ReadPeerServer(data, length, peer)) return;
    // The mode is taken over even when the key is not valid; the input server then stays as it is.
    m_nMode = peer.nMode;
    if (peer.bKeyValid) SetInputServerFromScrambled(peer.nKeyIndex, peer.scrambled);
}

// Rates for users not in the table are skipped, and no entry is made for them. The value is capped
// at 1000 and the figure at 0.5.
void CUDPSocket::OnUserRate(const uint8_t* data, size_t length) {
    std::vector<UDPUserRate> rates;
    if (!ReadUserRates(data, length, rates)) return;
    std::lock_guard<CThreadLock> lock(m_UserTableLock);
    for (const auto& rate : rates) {
        auto* user = static_cast<CUDPUser*>(m_UserTable.Lookup(static_cast<int>(rate.dwUserID)));
        if (user == nullptr) continue;
        user->m_nRateValue = std::min<uint32_t>(rate.nValue, 1000);
        user->m_dRateFigure = rate.dFigure > 0.5 ? 0.5 : rate.dFigure;
    }
}

// ---- user table ------------------------------------------------------------------------

void CUDPSocket::InsertUser(uint32_t user) {
    {
        // The list lock is released before UpdateUserState takes the table lock, as these two are
        // not held together.
        std::lock_guard<CThreadLock> lock(m_UserListLock);
        m_UserList.Add(user);
    }
    // With `update` false a user the server already announced keeps its flags and they are
    // reported to the sink. A new user starts with video and audio open.
    UpdateUserState(user, true, true, false);
}

// Creates the entry or, with `update` set, changes its flags. The sink hears about existing
// entries only; a new one is added without a report.
void CUDPSocket::UpdateUserState(uint32_t user, bool video, bool audio, bool update) {
    if (user == 0) return;  // the table cannot hold key 0
    bool report = false;
    bool reportVideo = false, reportAudio = false;
    {
        std::lock_guard<CThreadLock> lock(m_UserTableLock);
        auto* entry = static_cast<CUDPUser*>(m_UserTable.Lookup(static_cast<int>(user)));
        if (entry == nullptr) {
            // The server's user lists and states make entries too, up to a bound: forged ones
            // must not grow the table without end.
            if (update && m_UserTable.GetCount() >= kMaxUsers) {
                // With 5000 entries in the table the next unknown user from the server is counted
                // and dropped. InsertUser passes `update` false and is not limited.
                m_nImplausible.fetch_add(1, std::memory_order_relaxed);
                return;
            }
            entry = new CUDPUser(user, video, audio, this);
            // The table owns the entry only if SetAt succeeds, so otherwise it is deleted here.
            if (!m_UserTable.SetAt(static_cast<int>(user), entry)) delete entry;
        } else {
            if (update) {
                entry->m_bVideoOpen = video;
                entry->m_bAudioOpen = audio;
            }
            report = true;
            reportVideo = entry->m_bVideoOpen;
            reportAudio = entry->m_bAudioOpen;
        }
    }
    // The flags were copied under the lock, so the report needs neither the lock nor the entry,
    // which may already be removed by now.
    if (report) ReportFlags(user, reportVideo, reportAudio);
}

// Takes the user out of the table first, so new lookups miss it, and then parks it: the UDP thread
// may still be working with a pointer it looked up earlier. For a user not in the table it returns
// false, sends nothing and leaves the user list alone.
bool CUDPSocket::DeleteUser(uint32_t user) {
    CUDPUser* removed;
    {
        std::lock_guard<CThreadLock> lock(m_UserTableLock);
        removed = static_cast<CUDPUser*>(m_UserTable.RemoveKey(static_cast<int>(user)));
    }
    if (removed == nullptr) return false;
    {
        std::lock_guard<CThreadLock> lock(m_DeferredLock);
        // Starts the waiting time that PurgeDeletedUsers measures.
        removed->m_dwRemoveTick = AVGetTickCount();
        m_Deferred.push_back(removed);
    }
    AddSafeBuffer(MakeDeleteUserPacket(BaseHead(NextControlSeq()), user));
    std::lock_guard<CThreadLock> lock(m_UserListLock);
    for (int i = 0; i < m_UserList.GetSize(); ++i) {
        if (m_UserList[i] == user) {
            m_UserList.RemoveAt(i, 1);
            break;
        }
    }
    return true;
}

bool CUDPSocket::IsUserListed(uint32_t user) {
    if (m_bStopped) return false;
    std::lock_guard<CThreadLock> lock(m_UserListLock);
    const uint32_t* values = m_UserList.GetData();
    return std::find(values, values + m_UserList.GetSize(), user) != values + m_UserList.GetSize();
}

bool CUDPSocket::HasUser(uint32_t user) {
    std::lock_guard<CThreadLock> lock(m_UserTableLock);
    return m_UserTable.Lookup(static_cast<int>(user)) != nullptr;
}

// Must run on the UDP thread, because that thread keeps using user pointers outside the table
// lock. A user removed at tick 100000 is still kept at 130000 and goes from 130001 on.
void CUDPSocket::PurgeDeletedUsers() {
    const uint32_t now = AVGetTickCount();
    std::vector<CUDPUser*> expired;
    {
        std::lock_guard<CThreadLock> lock(m_DeferredLock);
        // Moves the users to keep to the front and the expired ones behind them. The order within
        // each group may change, which does not matter as each carries its own tick.
        auto keep = std::partition(m_Deferred.begin(), m_Deferred.end(),
                                   [now](CUDPUser* u) { return now - u->m_dwRemoveTick <= kDeleteDelay; });
        expired.assign(keep, m_Deferred.end());
        m_Deferred.erase(keep, m_Deferred.end());
    }
    // Deleted after the lock is released, so DeleteUser on another thread does not wait for the
    // destructors.
    for (CUDPUser* user : expired) delete user;
}

int CUDPSocket::GetDeferredCount() {
    std::lock_guard<CThreadLock> lock(m_DeferredLock);
    return static_cast<int>(m_Deferred.size());
}

// A bad index leaves both outputs untouched. An unknown user gives 0 and 0 with the same return
// value as a known one, so the result does not tell them apart.
int CUDPSocket::GetUserStat(uint32_t user, int index, uint32_t& first, uint32_t& second) {
    if (index < 0 || index > 9) return 1;
    first = second = 0;
    std::lock_guard<CThreadLock> lock(m_UserTableLock);
    if (auto* entry = static_cast<CUDPUser*>(m_UserTable.Lookup(static_cast<int>(user)))) {
        first = entry->m_nStat1[index];
        second = entry->m_nStat2[index];
    }
    return 0;
}

// ---- sending media ---------------------------------------------------------------------

void CUDPSocket::SendAVUnit(const uint8_t* bytes, int length, uint16_t command, uint32_t time) {
    if (bytes == nullptr || length <= 0) return;
    // Tested before a sequence number is drawn, so a unit dropped for a full queue leaves no gap
    // in the series.
    if (GetSendQueueCount() >= kSendQueueLimit) return;
    // Held until the whole unit is queued. Two threads sending at once would otherwise mix their
    // packets, or queue them out of sequence order.
    std::lock_guard<CThreadLock> lock(m_MediaLock);
    // In resend mode 1 audio moves to a command and a number series of its own; video stays in the
    // normal series.
    const bool alternate = m_nResendMode == 1 && command == AV_UDP_SEND_P2S_AUDIO;
    if (alternate) command = AV_UDP_SEND_P2S_AUDIO_EX;
    // Drawn once for the unit: its packets share this number and differ in their packet index.
    UDPHead base = BaseHead(alternate ? NextAltSeq() : NextDataSeq());
    if (time != 0) base.dwTime = time;
    for (UDPPacketPtr& packet :
         MakeMediaPackets(command, base, bytes, static_cast<size_t>(length), static_cast<size_t>(m_nUDPPckLen)))
        QueueMediaPacket(std::move(packet), command);
}

void CUDPSocket::AddContentBuffer(const uint8_t* bytes, int nLen, const uint8_t* other, int nOtherLen,
                                  uint16_t command) {
    if (m_bStopped) return;
    // Audio, other bytes and head must fit into one packet, since this path does not split. The
    // limit is m_nUDPPckLen, initially 1024 bytes.
    if (command != AV_UDP_SEND_P2S_AUDIO || nLen < 0 || nOtherLen < 0 || nOtherLen > 255 ||
        nLen + nOtherLen + static_cast<int>(kMediaHeadLen) > m_nUDPPckLen || (bytes == nullptr && nLen > 0))
        return;
    if (GetSendQueueCount() >= kSendQueueLimit) {
        AVTrace("av size is too long\r\n");
        return;
    }
    if (nOtherLen > static_cast<int>(kMaxOtherLen)) {
        AVTrace("otherlen size is too long %d\r\n", nOtherLen);
        // Only the extra bytes are given up; the audio itself is still sent.
        nOtherLen = 0;
    }
    std::lock_guard<CThreadLock> lock(m_MediaLock);
    const bool alternate = m_nResendMode == 1;
    const uint16_t sendCommand = alternate ? AV_UDP_SEND_P2S_AUDIO_EX : AV_UDP_SEND_P2S_AUDIO;
    UDPPacketPtr packet = MakeContentPacket(sendCommand, BaseHead(alternate ? NextAltSeq() : NextDataSeq()), bytes,
                                            static_cast<size_t>(nLen), other, static_cast<size_t>(nOtherLen),
                                            static_cast<size_t>(m_nUDPPckLen));
    if (packet) QueueMediaPacket(std::move(packet), sendCommand);
}

// The packet is copied for parity and history before it is released: once in the queue it belongs
// to the queue, and the UDP thread may already have sent and freed it.
void CUDPSocket::QueueMediaPacket(UDPPacketPtr packet, uint16_t command) {
    UDPPacketPtr parity;
    if (m_bFec && (command == AV_UDP_SEND_P2S_AUDIO || command == AV_UDP_SEND_P2S_AUDIO_EX))
        parity = MakeFecPacket(*packet, command == AV_UDP_SEND_P2S_AUDIO_EX);
    // The histories belong to the UDP thread, so the copy waits in m_Pending. Parity packets are
    // not copied, so a resend request for a parity packet's number finds nothing.
    if (m_bKeepHistory) {
        auto copy = std::make_unique<CBuffer>(*packet);
        std::lock_guard<CThreadLock> lock(m_PendingLock);
        m_Pending.push_back(std::move(copy));
    }
    AddSendBuffer(packet.release());
    // Parity follows the third packet it covers and has the next number of the series, drawn after
    // those of the audio.
    if (parity) AddSendBuffer(parity.release());
}

// Collects packets in three slots. The first and second call return null; the third returns the
// parity packet over all three and starts again at slot 0.
UDPPacketPtr CUDPSocket::MakeFecPacket(const CBuffer& packet, bool alternate) {
    // Cut to the 1500 bytes of a slot, so the copy cannot run into the next one.
    const size_t length = std::min<size_t>(packet.GetBufferLen(), sizeof m_FecSlot[0]);
    std::memcpy(m_FecSlot[m_nFecIndex], packet.GetBuffer(), length);
    m_nFecLen[m_nFecIndex] = length;
    if (m_nFecIndex < 2) {
        ++m_nFecIndex;
        return nullptr;
    }
    m_nFecIndex = 0;
    const uint8_t* const slots[3] = {m_FecSlot[0], m_FecSlot[1], m_FecSlot[2]};
    // The leading :: is needed: inside the class the plain name finds this member and hides the
    // free function.
    return ::MakeFecPacket(alternate ? AV_UDP_SEND_P2S_AUDIO_FEC_EX : AV_UDP_SEND_P2S_AUDIO_FEC,
                           BaseHead(alternate ? NextAltSeq() : NextDataSeq()), slots, m_nFecLen);
}

// Swaps the pending copies out under the lock and files them after it, so a sending thread waits
// for no more than the swap.
void CUDPSocket::FlushHistory() {
    std::vector<std::unique_ptr<CBuffer>> pending;
    {
        std::lock_guard<CThreadLock> lock(m_PendingLock);
        pending.swap(m_Pending);
    }
    for (auto& copy : pending) AddHistory(std::move(copy));
}

void CUDPSocket::AddHistory(std::unique_ptr<CBuffer> copy) {
    const uint16_t command = CommandOf(*copy);
    auto& history =
        (command == AV_UDP_SEND_P2S_AUDIO_EX || command == AV_UDP_SEND_P2S_AUDIO_FEC_EX) ? m_HistoryB : m_HistoryA;
    history.push_back(std::move(copy));
    // With the initial delay of 1000 ms a history spans 6000 ms, measured by the packets' own time
    // fields and not by the clock. The newest packet stays in any case. The difference is
    // unsigned, so a time that steps back looks like a huge span and drops older copies.
    const uint32_t keep = m_nServerDelay + 5000;
    while (history.size() > 1 && TimeOf(*history.back()) - TimeOf(*history.front()) > keep) history.pop_front();
}

// ---- receive pipeline entry ------------------------------------------------------------

void CUDPSocket::InjectPacket(const uint8_t* bytes, int length) {
    if (m_bStopped || bytes == nullptr || length <= 0) return;
    auto copy = std::make_unique<CBuffer>(bytes, static_cast<uint32_t>(length));
    {
        std::lock_guard<CThreadLock> lock(m_InjectedLock);
        m_Injected.push_back(std::move(copy));
    }
    Queued();
}

void CUDPSocket::HandleInjected() {
    std::vector<std::unique_ptr<CBuffer>> injected;
    {
        std::lock_guard<CThreadLock> lock(m_InjectedLock);
        injected.swap(m_Injected);
    }
    for (const auto& datagram : injected) {
        // Tested for each datagram, so a stop during the loop discards the rest of the batch.
        if (m_bStopped) return;
        const uint8_t* data = datagram->GetBuffer();
        const size_t length = datagram->GetBufferLen();
        // Injected datagrams pass the same check as those from the network; commands other than
        // the three below are dropped without a trace.
        const int command = CheckServerDatagram(data, length);
        if (command == AV_UDP_SEND_P2S_AUDIO_FEC || command == AV_UDP_SEND_P2S_VIDEO ||
            command == AV_UDP_SEND_P2S_AUDIO)
            OnAVPacket(data, length);
    }
}

void CUDPSocket::SendResendRequest(const UDPResendEntry& entry) {
    const UDPPacketPtr packet = MakeResendRequest(BaseHead(NextControlSeq()), entry);
    SendToServer(*packet);
}

// The floor matters after DecayLoss: one lost packet is decayed to 0, and when it then arrives
// late, AddCounts(-1, -1) would make the count negative.
void CUDPSocket::AddCounts(int total, int lost) {
    m_nTotalCount = std::max(0, m_nTotalCount + total);
    m_nLostCount = std::max(0, m_nLostCount + lost);
}

void CUDPSocket::OnAVPacket(const uint8_t* data, size_t length) {
    UDPHead head;
    if (!UDPHead::Read(data, length, head)) return;
    const uint16_t command = head.wCommandID;
    if (command == AV_UDP_SEND_P2S_AUDIO_FEC || command == AV_UDP_SEND_P2S_AUDIO_FEC_EX) {
        UDPFecPacket fec;
        // A parity packet is a unit of its own, so its count must be 1 and its index 0.
        if (!ReadFecPacket(data, length, fec) || head.dwPackCount != 1 || head.dwPackIndex != 0) return;
    } else {
        // A unit holds 1 to 50 packets, audio exactly one; anything else is refused here so
        // that no later step has to trust it.
        UDPMediaPacket media;
        if (!ReadMediaPacket(data, length, media)) return;
        if (head.dwPackCount == 0 || head.dwPackCount > static_cast<uint32_t>(CUDPUser::kMaxUnitPackets) ||
            head.dwPackIndex >= head.dwPackCount || (command != AV_UDP_SEND_P2S_VIDEO && head.dwPackCount != 1)) {
            AVTrace("refused av packet %d %d %d %d\r\n", command, head.dwSeq, head.dwPackCount, head.dwPackIndex);
            return;
        }
    }
    CUDPUser* user;
    {
        std::lock_guard<CThreadLock> lock(m_UserTableLock);
        user = static_cast<CUDPUser*>(m_UserTable.Lookup(static_cast<int>(head.dwUserID)));
    }
    if (user == nullptr) {
        // Ask the server once to stop sending this user: a 146 for the user still waiting in
        // the reliable queue is not queued again.
        bool waiting = false;
        {
            std::lock_guard<CThreadLock> lock(m_SafeLock);
            CMyPtrList::POSITION position = m_SafeList.GetHeadPosition();
            while (position != nullptr && !waiting) {
                const CBuffer& queued = *static_cast<CSafeBuffer*>(m_SafeList.GetNext(position))->GetBuffer();
                // Offset 28 is where this message holds the number of the user it concerns, so it
                // has to agree with what MakeSetAVStatusPacket writes. The head names the client
                // itself and would not do.
                waiting = CommandOf(queued) == AV_UDP_SEND_P2S_SET_AV_STATUS &&
                          Get32(queued.GetBuffer() + 28) == head.dwUserID;
            }
        }
        // Runs after m_SafeLock is released, because AddSafeBuffer takes it. Once this message is
        // answered or given up, a further packet from the user queues a new one.
        if (!waiting) SetAVStatus(head.dwUserID, false, false);
        return;
    }
    // Removed users are freed on this thread only (PurgeDeletedUsers), so `user` stays valid.
    user->InsertPacket(data, length, head);
    // Each accepted packet counts once. If RemoveReSend then returns 1, the packet was awaited and
    // already counted as lost, so both counts go down: 100 and 3 become 101 and 3, then 100 and 2.
    AddCounts(1, 0);
    if (head.dwSeq <= user->GetMaxMissSeq() && user->RemoveReSend(head) == 1) AddCounts(-1, -1);
}

// Injected datagrams are handled first, so that they are in their users' pipelines before Process
// runs in the same pass.
void CUDPSocket::ProcessUsers() {
    if (m_bStopped) return;
    HandleInjected();
    FlushHistory();
    {
        std::lock_guard<CThreadLock> lock(m_UserListLock);
        // Built from the user list and not from the table, so users known only from the server's
        // lists get no Process call. Copying the numbers frees the list lock before the longer
        // work starts.
        const size_t count = std::min<size_t>(static_cast<size_t>(m_UserList.GetSize()), kMaxSnapshot);
        m_UserSnapshot.assign(m_UserList.GetData(), m_UserList.GetData() + count);
    }
    const uint32_t now = AVGetTickCount();
    for (const uint32_t number : m_UserSnapshot) {
        CUDPUser* user;
        {
            std::lock_guard<CThreadLock> lock(m_UserTableLock);
            // Looked up anew for each number, since DeleteUser may have removed the user after the
            // copy was made. The pointer stays usable after the unlock because users are freed on
            // this thread.
            user = static_cast<CUDPUser*>(m_UserTable.Lookup(static_cast<int>(number)));
        }
        if (user != nullptr) user->Process(now);
    }
}

// Gives the shortest wait among the users: with 40 ms for one and 15 ms for another the result is
// 15. Numbers whose user has been removed since the last pass are skipped.
uint32_t CUDPSocket::NextWorkDelay(uint32_t now) {
    {
        std::lock_guard<CThreadLock> lock(m_InjectedLock);
        if (!m_Injected.empty()) return 0;
    }
    uint32_t delay = CUDPUser::kNoWork;
    // The users of the last pass: a user inserted since has no packets yet.
    for (const uint32_t number : m_UserSnapshot) {
        if (const CUDPUser* user = GetUser(number)) delay = std::min(delay, user->NextWorkDelay(now));
    }
    return delay;
}

// The lock covers the lookup alone. What keeps the returned pointer alive is the delayed freeing
// on the UDP thread, so other threads must not hold on to it.
CUDPUser* CUDPSocket::GetUser(uint32_t user) {
    std::lock_guard<CThreadLock> lock(m_UserTableLock);
    return static_cast<CUDPUser*>(m_UserTable.Lookup(static_cast<int>(user)));
}
