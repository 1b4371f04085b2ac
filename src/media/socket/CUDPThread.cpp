/*
 * Runs the worker thread that moves media datagrams for the session socket and, in mode 1, for a
 * second socket toward an input server. Init applies the record, opens the socket, sends the
 * log-in and starts Run, whose passes send, receive, play out and serve the session timers, then
 * rest for as long as NextWorkDelay says. Stop and StopThread end that loop, and EndLoop reports
 * its end under m_WaitMutex. The rest is broken through m_hWake when the system clock is in use
 * and through m_Wake otherwise. The remaining calls pass work to whichever socket the mode
 * selects.
 */
#include "media/socket/CUDPThread.h"
#include "media/socket/CUDPUser.h"

#include "media/util/AVUtil.h"
#include "platform/foundation/Clock.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>

// The server text is measured within its field, so it need not be terminated. It must have at
// least 8 characters, and the three numbers must be above zero. Init and SetBaseInfo both refuse a
// record that fails here before they touch the socket with it.
bool AVSocketAccepts(const TBASEINFO& info) {
    return strnlen(info.szServerIP, sizeof info.szServerIP) > 7 && info.nUserID > 0 && info.nServerPort > 0 &&
           info.nRoomID > 0;
}

// The eventfd is non-blocking so that Init can drain it even when nothing was written. If it can't
// be created it stays -1, which the other methods test for, and WaitForWork then rests on the
// condition variable.
CUDPThread::CUDPThread() : m_hWake(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    AVTrace("CUDPThread start... %o\r\n", this);
}

// The order matters: Kill comes while both sockets still exist, because Run holds plain pointers
// to them. The eventfd is closed last, since the hooks of the sockets write to it through Wake.
CUDPThread::~CUDPThread() {
    AVTrace("CUDPThread start kill... %o\r\n", this);
    Kill();
    m_pSocket.reset();
    AVTrace("CUDPThread start kill m_pInputSocket ... %o\r\n", this);
    if (CUDPSocket* input = m_pInputSocket.exchange(nullptr)) {
        AVTrace("CUDPThread start kill m_pInputSocket != NULL... %o\r\n", this);
        delete input;
    }
    if (m_hWake != -1) ::close(m_hWake);
    AVTrace("CUDPThread end... %o\r\n", this);
}

// Returns the address in network byte order, or 0 on failure. A dotted text is converted at once;
// other text goes to getaddrinfo, which can block the caller for the length of a name look-up.
uint32_t CUDPThread::ResolveAddress(const char* text) {
    if (text == nullptr || *text == '\0') return 0;
    in_addr address{};
    if (::inet_pton(AF_INET, text, &address) == 1) return address.s_addr;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(text, nullptr, &hints, &found) != 0 || found == nullptr) return 0;
    // Only the first result is used. The cast holds because the hints ask for AF_INET alone, and
    // the value has to be read before the list is freed.
    const uint32_t result = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    ::freeaddrinfo(found);
    return result;
}

// Needs m_pSocket to exist; both callers make sure of it. Nothing is sent or opened here, so the
// callers decide afterwards whether the resolved address is good enough for a log-in.
void CUDPThread::ApplyBaseInfo(const TBASEINFO& info) {
    // The caller's record is left as it is; its text is split in a copy.
    const std::string text(info.szServerIP, strnlen(info.szServerIP, sizeof info.szServerIP));
    // "one;two" gives "one" and "two". Without a semicolon the first part is the whole text and
    // the second address becomes 0. Further semicolons stay in the second part.
    const size_t split = text.find(';');
    const std::string first = text.substr(0, split);
    const std::string second = split == std::string::npos ? std::string() : text.substr(split + 1);
    // A value outside 1 to 99 leaves the present period alone, which is the default or the one an
    // earlier record set.
    if (info.nThreadSleep >= 1 && info.nThreadSleep <= 99) m_nPeriod = info.nThreadSleep;
    const uint32_t address1 = ResolveAddress(first.c_str());
    const uint32_t address2 = second.empty() ? 0 : ResolveAddress(second.c_str());
    m_pSocket->SetServer(address1, address2, info.nServerPort);
    m_pSocket->SetOwnNumbers(static_cast<uint32_t>(info.nUserID), static_cast<uint32_t>(info.nRoomID));
    m_pSocket->SetThread(this);
    m_pSocket->SetBasePlayDelay(info.nPlayDelay);
    // The flag is only ever switched on here; a later record without it does not switch it off.
    if (info.bReserved) m_pSocket->SetReserved(true);
}

// The hook captures this thread object, so a hooked socket must not outlive it. The destructor
// frees both sockets before the members Wake uses are gone.
void CUDPThread::HookSocket(CUDPSocket& socket) {
    socket.SetQueuedHook([this] { Wake(); });
}

// A second call keeps the existing socket and applies the new record to it. A false result means
// the loop was not started, though the record and sink may already have been applied by then.
bool CUDPThread::Init(IAVSocketMessage* pSink, const TBASEINFO& baseInfo) {
    if (!AVSocketAccepts(baseInfo)) return false;
    if (!m_pSocket) {
        m_pSocket = std::make_unique<CUDPSocket>();
        HookSocket(*m_pSocket);
    }
    AVTrace("socket Init %s %d %d %d %d\r\n", baseInfo.szServerIP, baseInfo.nServerPort, baseInfo.nUserID,
            baseInfo.nRoomID, baseInfo.nThreadSleep);
    ApplyBaseInfo(baseInfo);
    // The sink is set on the socket and here before the loop starts, so the first pass already has
    // it for received data and for RunTimedWork.
    m_pSocket->SetSink(pSink);
    m_pSink = pSink;
    if (m_pSocket->GetServerAddress1() == 0 || m_pSocket->GetServerPort() == 0) return false;
    if (!m_pSocket->Open(0)) return false;
    AVTrace("init \r\n");
    m_pSocket->SendLogin();
    {
        // Without this reset, Stop would see the end of an earlier run and return without waiting
        // for the new loop.
        std::lock_guard<std::mutex> lock(m_WaitMutex);
        m_bLoopEnded = false;
    }
    if (m_hWake != -1) {
        uint64_t count = 0;  // a stop of an earlier run is forgotten
        // Reading sets the counter back to zero, and fails at once if it was zero already. A
        // wake-up swallowed here costs nothing, because the first pass works through the send
        // queue before it rests.
        [[maybe_unused]] const ssize_t got = ::read(m_hWake, &count, sizeof count);
    }
    return Start();
}

// Applies a new record to a live session without reopening the socket. A server that does not
// resolve is still set, as 0, but then no log-in is sent.
void CUDPThread::SetBaseInfo(const TBASEINFO& baseInfo) {
    if (!m_pSocket || !AVSocketAccepts(baseInfo)) return;
    ApplyBaseInfo(baseInfo);
    if (m_pSocket->GetServerAddress1() != 0 && m_pSocket->GetServerPort() != 0) m_pSocket->SendLogin();
}

void CUDPThread::StopThread() {
    CEventThread::StopThread();
    { std::lock_guard<std::mutex> lock(m_WaitMutex); }
    // The mutex was taken and released just before this for a reason: WaitForWork tests the stop
    // flag under it, and without that step the notification could fall between the test and the
    // wait and be lost.
    m_Wake.notify_all();
    if (m_hWake != -1) {
        // Written whatever m_bWakePending says, unlike in Wake, so a stop makes the eventfd
        // readable in any case.
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_hWake, &one, sizeof one);
    }
}

void CUDPThread::Wake() {
    // The exchange lets the first caller write and the others skip, so three datagrams queued
    // during one rest cost one write. Run clears the flag before it empties the queue, so one
    // queued later writes again.
    if (m_hWake == -1 || m_bWakePending.exchange(true)) return;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_hWake, &one, sizeof one);
}

// Measuring from the caller's `from` instead of the present keeps the time spent working out the
// delay from being added to the rest.
void CUDPThread::WaitForWork(platform::Nanos from, uint32_t milliseconds) {
    platform::Clock& clock = platform::Clock::current();
    const platform::Nanos deadline = from + std::chrono::milliseconds(milliseconds);
    if (dynamic_cast<platform::SystemClock*>(&clock) != nullptr && m_hWake != -1) {
        // Real time: sleep in poll, so that datagrams are handled as they come.
        CUDPSocket* input = m_pInputSocket.load();
        // poll skips negative descriptors, so a missing socket is simply passed as -1. An input
        // socket created during the wait is watched from the next pass on.
        pollfd fds[3] = {{m_hWake, POLLIN, 0},
                         {m_pSocket ? m_pSocket->GetHandle() : -1, POLLIN, 0},
                         {input != nullptr ? input->GetHandle() : -1, POLLIN, 0}};
        // A stop set before this test returns here; one set after it still ends the poll, because
        // StopThread writes to the eventfd.
        if (m_bStop) return;
        // A pending error on a socket ends the wait too: the pass's read takes it off.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - clock.monotonic()).count();
        // The time left is rounded up: with 0.4 ms to go, a timeout of 0 would make the loop spin
        // until the deadline. It is also kept from going negative, which poll would take as no
        // limit at all.
        if (::poll(fds, 3, static_cast<int>(std::max<int64_t>(left, 0))) > 0 && (fds[0].revents & POLLIN) != 0) {
            // The counter must be drained, or it would stay readable and end the following polls
            // at once.
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t got = ::read(m_hWake, &count, sizeof count);
        }
        return;
    }
    // Used for a manual clock or when there is no eventfd. The condition is tested again after
    // each wake-up, since m_Wake also serves Stop and can wake without cause.
    std::unique_lock<std::mutex> lock(m_WaitMutex);
    while (!m_bStop && clock.monotonic() < deadline) clock.waitUntil(m_Wake, lock, deadline);
}

uint32_t CUDPThread::NextWorkDelay(uint32_t now, uint32_t t1s, uint32_t t10s, uint32_t t90) {
    CUDPSocket* socket = m_pSocket.get();
    // Unsigned subtraction keeps this right when the tick counter wraps: from tick 0xFFFFFF00 to
    // now 0x100 is 512 ms, which leaves 488 of a span of 1000. An overdue timer gives 0.
    const auto until = [now](uint32_t tick, uint32_t span) {
        const uint32_t since = now - tick;
        return since < span ? span - since : 0;
    };
    const auto period = static_cast<uint32_t>(m_nPeriod.load());
    uint32_t delay = until(t1s, 1000);
    // 10001 because DoTimedWork asks for more than 10000 ms; a rest of exactly 10000 would wake
    // the loop one millisecond too early. A refused session sends no keep-alive, so it does not
    // wake for one.
    if (!socket->IsRefused()) delay = std::min(delay, until(t10s, 10001));
    // A unit due to play or a request due to repeat may wait up to a period for a pass that
    // a datagram brings anyway (a loop that ran once a period was as late): a steady stream's
    // due times then mostly ride on its arrivals instead of waking the loop again. So may a
    // play pass of the sink (a frame the pacing held for the audio heard, a unit waiting for
    // its stream's turn): held for the audio, a frame otherwise woke the loop at the end of
    // nearly every sound buffer.
    uint32_t pipeline = socket->NextWorkDelay(now);
    // Work due in 7 ms with a period of 20 gives 27. Zero stays zero, as that work is already due,
    // and kNoWork stays as it is because nothing is planned.
    if (pipeline > 0 && pipeline < CUDPUser::kNoWork) pipeline += period;
    delay = std::min({delay, until(t90, 90000), pipeline});
    if (IAVSocketMessage* sink = m_pSink) {
        uint32_t timed = sink->NextTimedWork();
        if (timed > 0 && timed < IAVSocketMessage::kNoTimedWork) timed += period;
        delay = std::min(delay, timed);
    }
    CUDPSocket* input = m_pInputSocket.load();
    // A send that failed is tried again a period later.
    if (socket->GetSendQueueCount() > 0 || (input != nullptr && input->GetSendQueueCount() > 0))
        delay = std::min(delay, period);
    // On the manual clock no datagram ends a rest: the tests move the clock a period at a time.
    if (dynamic_cast<platform::SystemClock*>(&platform::Clock::current()) == nullptr) delay = std::min(delay, period);
    // A pass in the same millisecond as the last does nothing in the pipeline.
    return std::max<uint32_t>(delay, 1);
}

// Each timer is set to `now` rather than moved on by its span, so a late pass does not cause a
// burst of catching up: a one-second pass made 1030 ms after the last is followed by the next 1000
// ms later.
void CUDPThread::DoTimedWork(CUDPSocket* input, uint32_t now, uint32_t& t1s, uint32_t& t10s, uint32_t& t90) {
    CUDPSocket* socket = m_pSocket.get();
    if (!socket->IsRefused() && now - t10s > 10000) {
        t10s = now;
        socket->CheckKeepAlive();
    }
    if (now - t1s >= 1000) {
        t1s = now;
        if (socket->LoginDue(now)) {
            AVTrace("not login \r\n");
            socket->SendLogin();
        }
        socket->SendSafeBuffer();
        if (input != nullptr) {
            // The input socket logs in only while this user is on the microphone, but its safe
            // buffer is sent either way.
            if (m_bOnMicrophone && input->LoginDue(now)) input->SendLogin();
            input->SendSafeBuffer();
        }
    }
    if (now - t90 >= 90000) {
        t90 = now;
        socket->DecayLoss();
    }
}

void CUDPThread::EndLoop() {
    CUDPSocket* socket = m_pSocket.get();
    // The log-outs go before m_bLoopEnded is set, so a Stop that sees the flag returns after they
    // were made.
    socket->SendLogout();
    CUDPSocket* input = m_pInputSocket.load();
    if (m_bOnMicrophone && input != nullptr) input->SendLogout();
    {
        std::lock_guard<std::mutex> lock(m_WaitMutex);
        m_bLoopEnded = true;
    }
    m_Wake.notify_all();
    // Called outside the lock and after Stop was notified, so Stop may already have returned: the
    // sink has to stay alive until this call is over, not just until Stop returns.
    if (IAVSocketMessage* sink = m_pSink) sink->OnRelease();
}

int CUDPThread::Run() {
    AVNameThread("media-udp");
    CUDPSocket* socket = m_pSocket.get();
    // The three timers start together, so the first log-in check comes a second after the start
    // and not in the first pass.
    uint32_t t90 = AVGetTickCount(), t1s = t90, t10s = t90;
    while (!m_bStop) {
        // Datagrams queued from here on end the next wait.
        m_bWakePending = false;
        socket->SendQueue();
        socket->RecvLoop(m_bStop);
        // Comes after receiving, so packets read in this pass can be played or asked for in the
        // same pass.
        socket->ProcessUsers();
        if (IAVSocketMessage* sink = m_pSink) sink->RunTimedWork();
        // Loaded anew in each pass, because PointInputSocket can publish the socket while the loop
        // runs.
        CUDPSocket* input = m_pInputSocket.load();
        if (input != nullptr) {
            input->SendQueue();
            input->RecvLoop(m_bStop);
        }
        DoTimedWork(input, AVGetTickCount(), t1s, t10s, t90);
        if (m_bStop) break;
        // The rest is measured from before the delay is worked out, so that time moving on
        // meanwhile shortens it rather than lengthening it.
        const platform::Nanos from = platform::Clock::current().monotonic();
        const uint32_t rest = NextWorkDelay(AVGetTickCount(), t1s, t10s, t90);
        AVTrace("socket thread %d %d\r\n", rest, m_nPeriod.load());
        WaitForWork(from, rest);
    }
    EndLoop();
    AVTrace("socket thread ...........over\r\n");
    return 0;
}

// Returning does not prove that the loop has ended, since the wait gives up at its deadline.
void CUDPThread::Stop() {
    StopThread();
    if (m_pSocket) m_pSocket->SetStopped();
    // With no loop running, nothing would set m_bLoopEnded, and the wait below could use up its
    // full time.
    if (!IsRunning()) return;
    // The loop wakes at once (StopThread), finishes its pass and says so; wait about 100 ms
    // for that on the program's clock.
    platform::Clock& clock = platform::Clock::current();
    const platform::Nanos deadline = clock.monotonic() + std::chrono::milliseconds(100);
    std::unique_lock<std::mutex> lock(m_WaitMutex);
    while (!m_bLoopEnded && clock.monotonic() < deadline) clock.waitUntil(m_Wake, lock, deadline);
    AVTrace("UDPThread sleep times=%d\r\n", m_bLoopEnded ? 0 : 10);
}

void CUDPThread::InsertUser(uint32_t user) {
    if (!m_pSocket) return;
    // The user's own number means going on the microphone: the flags are set before the log-in is
    // sent, and in mode 1 the input socket follows. The user is then inserted like others.
    if (user == m_pSocket->GetOwnUser()) {
        m_bOnMicrophone = true;
        m_pSocket->SetOnMicrophone(true);
        m_pSocket->SendLogin();
        CUDPSocket* input = m_pInputSocket.load();
        if (m_nMode == 1 && input != nullptr) {
            AVTrace("insertUser\r\n");
            input->SetOnMicrophone(true);
            input->SendLogin();
        }
    }
    m_pSocket->InsertUser(user);
}

bool CUDPThread::DeleteUser(uint32_t user) {
    if (!m_pSocket) return false;
    if (user == m_pSocket->GetOwnUser()) {
        m_bOnMicrophone = false;
        m_pSocket->SetOnMicrophone(false);
        m_pSocket->SendLogin();
        CUDPSocket* input = m_pInputSocket.load();
        // The input socket is closed but not deleted, because the loop and the senders may hold
        // its pointer. Only the destructor frees it.
        if (m_nMode == 1 && input != nullptr) {
            input->SetOnMicrophone(false);
            input->Close();
        }
    }
    return m_pSocket->DeleteUser(user);
}

// While the session is not logged in, the call is dropped and not remembered. The same goes for
// the next three setters, but not for SetResendMode.
void CUDPThread::SetAudioOpen(bool open) {
    if (m_pSocket && m_pSocket->IsLogin()) m_pSocket->SetAudioOpen(open);
}

void CUDPThread::SetVideoOpen(bool open) {
    if (m_pSocket && m_pSocket->IsLogin()) m_pSocket->SetVideoOpen(open);
}

void CUDPThread::SetAVOpen(uint8_t flags) {
    if (m_pSocket && m_pSocket->IsLogin()) m_pSocket->SetAVOpen(flags);
}

void CUDPThread::SetAVStatus(uint32_t user, bool video, bool audio) {
    if (m_pSocket && m_pSocket->IsLogin()) m_pSocket->SetAVStatus(user, video, audio);
}

void CUDPThread::SetResendMode(int mode) {
    if (m_pSocket) m_pSocket->SetResendMode(mode);
}

// A loss of 0.05, a server loss of 0.125 and a round trip of 81 give 5, 12 and 40, packed as
// 0x280C05.
uint32_t CUDPThread::PackNetRate(double loss, double serverLoss, int roundTrip) {
    const auto percent = [](double figure) {
        const double p = figure * 100;
        // The range is tested before the cast, which would be undefined for a figure too large.
        // Such figures become 255; negative ones and NaN become 0.
        return p > 0 && p < 256 ? static_cast<uint32_t>(p) : p >= 256 ? 255u : 0u;
    };
    const uint32_t half = roundTrip > 0 ? static_cast<uint32_t>(roundTrip / 2) & 0xFFFF : 0;
    return percent(loss) | (percent(serverLoss) << 8) | (half << 16);
}

uint32_t CUDPThread::GetNetRate() {
    if (!m_pSocket) return 0;
    return PackNetRate(m_pSocket->GetLossRate(), m_pSocket->GetServerLossRate(), m_pSocket->GetRoundTrip());
}

void CUDPThread::SendAVData(const uint8_t* bytes, int length, uint16_t command, uint32_t time) {
    if (!m_pSocket) return;
    // In mode 1 the data goes through the input socket or is dropped; it does not fall back to the
    // session socket when the input socket is missing or not logged in.
    if (m_nMode == 1) {
        CUDPSocket* input = m_pInputSocket.load();
        if (input != nullptr && input->IsLogin()) input->SendAVUnit(bytes, length, command, time);
    } else if (m_pSocket->IsLogin()) {
        m_pSocket->SendAVUnit(bytes, length, command, time);
    }
}

void CUDPThread::SendAudioData(const uint8_t* bytes, int length, const uint8_t* other, int otherLength,
                               uint16_t command, uint32_t time) {
    // Other commands are ignored. In mode 1 `other` is not sent; outside it both byte ranges go to
    // AddContentBuffer.
    if (!m_pSocket || command != AV_UDP_SEND_P2S_AUDIO) return;
    if (m_nMode == 1) {
        CUDPSocket* input = m_pInputSocket.load();
        if (input != nullptr && input->IsLogin()) input->SendAVUnit(bytes, length, command, time);
    } else if (m_pSocket->IsLogin()) {
        m_pSocket->AddContentBuffer(bytes, length, other, otherLength, command);
    }
}

void CUDPThread::PointInputSocket(uint32_t address, uint32_t port) {
    // The UDP thread comes here through UpdateInputSocket and other callers through
    // SetInputServer. Without the lock, two of them could both find no socket and each create one.
    // Both callers have checked m_pSocket.
    std::lock_guard<std::mutex> lock(m_InputMutex);
    CUDPSocket* input = m_pInputSocket.load();
    if (input == nullptr) {
        // The socket is set up completely before its pointer is stored, because the loop and the
        // senders load that pointer without the lock.
        auto created = std::make_unique<CUDPSocket>();
        HookSocket(*created);
        created->SetServer(address, 0, port);
        created->SetOwnNumbers(m_pSocket->GetOwnUser(), m_pSocket->GetOwnRoom());
        created->SetOnMicrophone(m_bOnMicrophone);
        created->Open(0);
        if (m_bOnMicrophone) created->SendLogin();
        m_pInputSocket = created.release();
        return;
    }
    if (input->GetServerAddress1() != address || input->GetServerPort() != port) {
        // The log-out is made while the old server is still set; after SetServer it would concern
        // the new one. An unchanged address and port leave the socket alone.
        input->SendLogout();
        input->SetServer(address, 0, port);
        if (m_bOnMicrophone) input->SendLogin();
    }
}

void CUDPThread::UpdateInputSocket(CUDPSocket* pSocket) {
    if (pSocket == nullptr) return;
    // The mode is stored even when it is not 1, which turns the senders back to the session
    // socket. An existing input socket is kept.
    m_nMode = pSocket->GetPeerMode();
    if (m_nMode != 1 || !m_pSocket) return;
    PointInputSocket(pSocket->GetInputServerAddress(), pSocket->GetInputServerPort());
}

bool CUDPThread::SetInputServer(uint32_t address, uint32_t port) {
    if (!m_pSocket || m_pSocket->GetPeerMode() != 1) return false;
    PointInputSocket(address, port);
    return true;
}
