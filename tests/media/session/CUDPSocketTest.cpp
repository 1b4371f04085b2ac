/*
 * Runs a client socket against a scripted server peer and checks the datagrams the peer received,
 * the socket's own figures and the reports to the sink. Most session tests log in first, because
 * an accepted login also queues the user list request; tests that count reliable messages wait for
 * that queue to empty beforehand. Advance moves the clock that the timeouts are measured by, and
 * Pump or WaitCount wait until a reply or datagram has shown up. A mark taken from the peer's
 * count limits later counts to newer datagrams, and a logout sent last shows that everything
 * before it has arrived. The closing MediaRecords tests exercise the array, audio and address
 * helpers without a session.
 */
#include "SessionFixture.h"

#include "media/socket/CMyDWordArray.h"
#include "media/socket/TAudioInfo.h"
#include "media/socket/UDPAddressKey.h"
#include "media/socket/UDPHead.h"
#include "media/util/AVUtil.h"

#include <arpa/inet.h>

#include <cstring>

using namespace std::chrono_literals;
using namespace peers::media;
using peers::readU32;

namespace {

// Joins two 32-bit words, low word first, and copies the bits with memcpy, since reading them
// through a cast pointer would break the aliasing rules. The caller must make sure that eight
// bytes exist from the given offset.
double ReadDouble(const std::string& b, size_t at) {
    // The high word is widened before the shift, because shifting a 32-bit value by 32 is
    // undefined.
    uint64_t bits = readU32(b, at) | (static_cast<uint64_t>(readU32(b, at + 4)) << 32);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Byte i is seed + 7 * i modulo 256, so Pattern(2500, 3) starts 3, 10, 17. Values repeat only
// after 256 bytes, so pieces that are swapped, shifted or lost show up in a comparison.
std::string Pattern(size_t n, uint8_t seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(seed + i * 7);
    return s;
}

// The pointer borrows the string's storage and is valid only while that string lives unchanged. A
// temporary such as U8("xy") lasts until the end of the call it is passed to.
const uint8_t* U8(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

}  // namespace

TEST_F(SessionTest, LoginIs68BytesWithOwnNumbersAndFigures) {
    socket.SetOnMicrophone(true);
    socket.SendLogin();
    const auto login = peer.waitCommand(1);
    ASSERT_TRUE(login);
    const std::string& b = login->bytes;
    // Must stop the test on failure: the reads below reach up to byte 63.
    ASSERT_EQ(b.size(), 68u);
    const Head h = readHead(b);
    EXPECT_EQ(h.user, kOwnUser);
    EXPECT_EQ(h.room, kRoom);
    EXPECT_EQ(h.seq, 1u);
    EXPECT_EQ(h.count, 0u);
    EXPECT_EQ(readU32(b, 48), 1u);      // on the microphone
    EXPECT_EQ(ReadDouble(b, 56), 1.0);  // not logged in yet: loss 1.0
}

TEST_F(SessionTest, AcceptedLoginRequestsUserListReliablyAndAckRemovesIt) {
    // With the peer not answering reliable messages, the list request stays queued and can be
    // counted before the ack is sent by hand.
    peer.setAnswerReliable(false);
    LoginResult result;
    result.serverDelay = 600;
    result.keepHistory = true;
    ASSERT_TRUE(Login(result));
    EXPECT_TRUE(socket.IsLogin());
    EXPECT_EQ(socket.GetPlayDelay(), 600);
    EXPECT_TRUE(socket.IsKeepingHistory());
    const auto request = peer.waitCommand(130);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->bytes.size(), 28u);
    EXPECT_EQ(socket.GetReliableCount(), 1);

    // The ack is built from the request's own bytes, so it names exactly the entry that waits in
    // the queue.
    peer.send(ack(request->bytes));
    ASSERT_TRUE(Pump([&] { return socket.GetReliableCount() == 0; }));
}

TEST_F(SessionTest, UserListReplyRemovesRequestAndCreatesUsers) {
    // Has to be set before the login, since accepting the login is what triggers the list request.
    peer.setUsers({{11, 3}, {12, 1}});
    ASSERT_TRUE(Login());
    ASSERT_TRUE(Pump([&] { return socket.GetReliableCount() == 0; }));
    EXPECT_TRUE(socket.HasUser(11));
    EXPECT_TRUE(socket.HasUser(12));
    EXPECT_TRUE(sink.Calls().empty());  // new users are not reported
}

TEST_F(SessionTest, SecondAcceptedResultRequestsListOnlyAfterSilence) {
    ASSERT_TRUE(Login());
    ASSERT_TRUE(WaitCount(130, 1));
    // The first login's list request lies before this mark, so only a repeated one would be
    // counted.
    const size_t mark = peer.count();
    ASSERT_TRUE(Login());
    socket.SendLogout();  // marker: everything before it has arrived once it has
    ASSERT_TRUE(peer.waitCommand(255, mark));
    EXPECT_EQ(peer.countCommand(130, mark), 0u);

    ASSERT_TRUE(Login());
    Advance(50001);
    EXPECT_EQ(socket.GetLossRate(), 1.0);  // the silence is noticed: session lost
    ASSERT_TRUE(Login());
    // Counting from the old mark still works: no request had followed it by the logout, so this
    // one comes from a login after the silence.
    EXPECT_TRUE(WaitCount(130, 1, mark));
}

TEST_F(SessionTest, UnackedMessageGoesOutSixTimesThenIsDropped) {
    peer.setAnswerReliable(false);
    ASSERT_TRUE(Login());
    ASSERT_TRUE(WaitCount(130, 1));
    // The login already sent the message once. Each round adds one send when a full 1000 ms have
    // passed, so five rounds make six sends, and the entry is still queued just before each of
    // them.
    for (int i = 1; i < 6; ++i) {
        Advance(999);
        socket.SendSafeBuffer();
        EXPECT_EQ(socket.GetReliableCount(), 1);
        Advance(1);
        socket.SendSafeBuffer();
    }
    ASSERT_TRUE(WaitCount(130, 6));
    EXPECT_EQ(socket.GetReliableCount(), 0);
    // Five more seconds and another call give a seventh send its chance; the logout then shows
    // that none was on its way.
    Advance(5000);
    socket.SendSafeBuffer();
    socket.SendLogout();
    ASSERT_TRUE(peer.waitCommand(255));
    EXPECT_EQ(peer.countCommand(130), 6u);
}

TEST_F(SessionTest, OnlyTheHeadCanBeAcknowledged) {
    ASSERT_TRUE(Login());
    // Emptying the queue first makes the audio message below its head and fixes the sequence
    // numbers that the test relies on.
    ASSERT_TRUE(Pump([&] { return socket.GetReliableCount() == 0; }));  // control seqs 1 (login), 2 (130)
    peer.setAnswerReliable(false);
    socket.SetAudioOpen(true);   // seq 3, head
    socket.SetVideoOpen(false);  // seq 4
    // An ack of the second entry removes nothing; the ack still triggers a send of the head.
    peer.send(ack(datagram({128, 0, 4, 1, 0, kOwnUser, kRoom}, 49)));
    ASSERT_TRUE(Pump([&] { return peer.countCommand(129) == 1; }));
    // Sending the head does not remove it: both entries stay until the head itself is
    // acknowledged.
    EXPECT_EQ(socket.GetReliableCount(), 2);
    const auto audio = peer.withCommand(129)[0];
    EXPECT_EQ(audio.bytes.size(), 49u);
    // The flag is the first byte after the 28-byte head: 1 for the opened audio here, 0 for the
    // closed video below.
    EXPECT_EQ(audio.bytes[28], 1);
    EXPECT_EQ(readHead(audio.bytes).seq, 3u);
    // The head's ack removes it and sends the next one.
    peer.send(ack(audio.bytes));
    ASSERT_TRUE(Pump([&] { return peer.countCommand(128) == 1; }));
    EXPECT_EQ(socket.GetReliableCount(), 1);
    EXPECT_EQ(peer.withCommand(128)[0].bytes[28], 0);
}

TEST_F(SessionTest, ARefusedLoginStopsTheSessionUntilALoginTenSecondsLater) {
    LoginResult refused;
    refused.status = 3;
    ASSERT_TRUE(Login(refused));
    EXPECT_EQ(socket.GetState(), 0);
    EXPECT_TRUE(socket.IsRefused());
    // What still arrives is read: a refusal that was not the server's ends nothing for good.
    EXPECT_FALSE(socket.IsClosed());
    // A lambda, so that the clock is read anew at each check; a stored value would miss the
    // Advance calls.
    const auto now = [] { return AVGetTickCount(); };
    // The limit is inclusive: one millisecond short of kRefusedRetry no login is due, at exactly
    // kRefusedRetry it is.
    Advance(CUDPSocket::kRefusedRetry - 1);
    EXPECT_FALSE(socket.LoginDue(now()));
    Advance(1);
    EXPECT_TRUE(socket.LoginDue(now()));
    // Replaces the refusal the peer was set to answer with; otherwise the retry would be refused
    // again.
    peer.setLoginResult({});
    socket.SendLogin();
    ASSERT_TRUE(Pump([&] { return socket.IsLogin(); }));
    EXPECT_FALSE(socket.IsRefused());
    EXPECT_FALSE(socket.LoginDue(now()));
}

// A login result counts only as the answer to the latest login, once and within the answer
// window; any other leaves the session, its figures and its round trip as they were.
TEST_F(SessionTest, OnlyTheAnswerToALoginCounts) {
    // The peer's automatic answers are off, so each result below is sent by hand at a chosen time.
    peer.setAnswerLogins(false);
    socket.SendLogin();
    ASSERT_TRUE(WaitCount(1, 1));
    // The clock moves 40 ms between login and result, which gives the round trip of 40 that the
    // later results must not change.
    Advance(40);
    LoginResult accepted;
    accepted.serverDelay = 600;
    peer.send(loginResult(accepted));
    ASSERT_TRUE(Pump([&] { return socket.IsLogin(); }));
    ASSERT_EQ(socket.GetRoundTrip(), 40);

    struct Case {
        const char* what;
        bool login;        // a login is sent first
        uint32_t advance;  // ms between it (or the last result) and the result
    } cases[] = {{"a second result to one login", false, 3000},
                 {"a result after the answer window", true, CUDPSocket::kLoginAnswerWindow + 1}};
    uint32_t unasked = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.login) {
            // Without the mark, the first login would satisfy the wait and the result could go out
            // before this login had arrived.
            const size_t mark = peer.count();
            socket.SendLogin();
            ASSERT_TRUE(WaitCount(1, 1, mark));
        }
        Advance(c.advance);
        // Carries a refusal and a different delay, so if it were applied, the login state and the
        // server delay would both give it away.
        LoginResult refused;
        refused.status = 1;
        refused.serverDelay = 9000;
        peer.send(loginResult(refused));
        // The rise of the counter shows that the result has been read; checking earlier would pass
        // merely because nothing had arrived yet.
        ASSERT_TRUE(Pump([&] { return socket.GetUnaskedCount() > unasked; }));
        ++unasked;
        EXPECT_TRUE(socket.IsLogin());
        EXPECT_FALSE(socket.IsRefused());
        EXPECT_EQ(socket.GetRoundTrip(), 40);
        EXPECT_EQ(socket.GetServerDelay(), 600u);
    }
}

TEST_F(SessionTest, ALoginResultBeforeAnyLoginIsIgnored) {
    Advance(3000);
    socket.SendLogout();  // the server learns where the client is
    const auto logout = peer.waitCommand(255);
    ASSERT_TRUE(logout);
    peer.udp().sendTo(loginResult({}), logout->from);
    ASSERT_TRUE(Pump([&] { return socket.GetUnaskedCount() == 1; }));
    // Still -1, not the 0 that a refusal leaves, so the result was dropped rather than taken as a
    // refusal.
    EXPECT_EQ(socket.GetState(), -1);
    EXPECT_EQ(socket.GetRoundTrip(), 0);
}

TEST_F(SessionTest, TheServersReloginRequestsGetOneLoginASecond) {
    ASSERT_TRUE(Login());
    const size_t mark = peer.count();
    // A loss figure after them says that the requests before it have been read. The answer to a
    // login they caused carries a figure of its own and may come after it: the figure goes again
    // until it shows.
    const auto readUpTo = [&](double marker) {
        peer.send(lossRate(marker));
        return Pump([&] {
            if (socket.GetServerLossRate() == marker) return true;
            peer.send(lossRate(marker));
            return false;
        });
    };
    // Five requests with no clock step between them may cause one login only. The sixth, a second
    // later, brings the total to two.
    for (int i = 0; i < 5; ++i) peer.send(relogin());
    ASSERT_TRUE(readUpTo(0.25));
    Advance(1000);
    peer.send(relogin());
    // A marker different from the first, so that a leftover 0.25 cannot end this wait. Both values
    // are exact in binary, which lets them be compared with ==.
    ASSERT_TRUE(readUpTo(0.5));
    socket.SendLogout();
    ASSERT_TRUE(peer.waitCommand(255, mark));
    EXPECT_EQ(peer.countCommand(1, mark), 2u);
}

TEST_F(SessionTest, KeepAliveAfterTenSecondsOfSilence) {
    ASSERT_TRUE(Login());
    // An ack can trigger a further send, so the queue must be empty before the last send tick is
    // noted.
    ASSERT_TRUE(Pump([&] { return socket.GetReliableCount() == 0; }));
    const uint32_t lastSend = socket.GetLastSendTick();
    Advance(10000);
    socket.CheckKeepAlive();
    EXPECT_EQ(socket.GetLastSendTick(), lastSend);  // not more than 10 s yet
    Advance(1);
    socket.CheckKeepAlive();
    EXPECT_TRUE(peer.waitProbe());
    // The probe itself counts as a send and restarts the ten seconds.
    EXPECT_EQ(socket.GetLastSendTick(), lastSend + 10001);
}

TEST_F(SessionTest, ReloginAfterTwentyFiveSecondsWithoutResult) {
    ASSERT_TRUE(Login());
    ASSERT_TRUE(WaitCount(1, 1));
    peer.setAnswerLogins(false);
    // At 24999 ms the silence is long enough for a probe but one millisecond short of a new login;
    // unlike the probe's limit, this one is met at exactly 25000.
    Advance(24999);
    socket.CheckKeepAlive();  // a probe, no login
    ASSERT_TRUE(peer.waitProbe());
    EXPECT_EQ(peer.countCommand(1), 1u);
    Advance(1);
    socket.CheckKeepAlive();
    EXPECT_TRUE(WaitCount(1, 2));
}

TEST_F(SessionTest, VideoUnitOf2500BytesIsThreePacketsOfOneSequenceAndTime) {
    ASSERT_TRUE(Login());
    const std::string unit = Pattern(2500, 3);
    // This only queues the unit; the packets leave with SendQueue.
    socket.SendAVUnit(U8(unit), 2500, AV_UDP_SEND_P2S_VIDEO, 0);
    socket.SendQueue();
    ASSERT_TRUE(WaitCount(21, 3));
    const auto packets = peer.withCommand(21);
    ASSERT_EQ(packets.size(), 3u);
    // Each packet has 29 bytes in front of at most 995 bytes of data, 1024 in all. The last takes
    // 2500 - 1990 = 510 bytes and is 539 long.
    const size_t sizes[] = {1024, 1024, 2500 - 2 * 995 + 29};
    std::string joined;
    for (uint32_t i = 0; i < 3; ++i) {
        const Head h = readHead(packets[i].bytes);
        EXPECT_EQ(packets[i].bytes.size(), sizes[i]);
        EXPECT_EQ(h.seq, readHead(packets[0].bytes).seq);
        EXPECT_EQ(h.time, readHead(packets[0].bytes).time);
        EXPECT_EQ(h.count, 3u);
        EXPECT_EQ(h.index, i);
        EXPECT_EQ(packets[i].bytes[28], 0);
        joined += packets[i].bytes.substr(29);
    }
    EXPECT_EQ(joined, unit);
}

TEST_F(SessionTest, ParityFollowsEveryThirdAudioPacket) {
    struct Case {
        int resendMode;
        // Command numbers expected for audio and its parity: 22 and 20 in resend mode 0, 36 and 37
        // in mode 1.
        uint16_t audio, parity;
    } cases[] = {{0, 22, 20}, {1, 36, 37}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resendMode);
        LoginResult result;
        result.fec = true;
        ASSERT_TRUE(Login(result));
        socket.SetResendMode(c.resendMode);
        const size_t mark = peer.count();
        for (int i = 0; i < 6; ++i) {
            // Lengths run from 100 to 350 bytes, so each parity covers packets of unequal size.
            // Even rounds use SendAVUnit and odd ones AddContentBuffer, which shows that both feed
            // the same groups of three.
            const std::string payload = Pattern(100 + 50 * i, static_cast<uint8_t>(i));
            if (i % 2 == 0)
                socket.SendAVUnit(U8(payload), static_cast<int>(payload.size()), AV_UDP_SEND_P2S_AUDIO, 0);
            else
                socket.AddContentBuffer(U8(payload), static_cast<int>(payload.size()), U8("xy"), 2,
                                        AV_UDP_SEND_P2S_AUDIO);
        }
        const std::string video = Pattern(10, 1);
        socket.SendAVUnit(U8(video), 10, AV_UDP_SEND_P2S_VIDEO, 0);
        socket.SendQueue();
        // The video unit was queued last, so its arrival means that the audio and parity packets
        // are there too.
        ASSERT_TRUE(WaitCount(21, 1, mark));
        const auto all = peer.udp().datagrams();
        std::vector<peers::Datagram> got;
        // Logins and list requests may still arrive after the mark and would upset the order, so
        // they are left out. That leaves six audio, two parity and one video packet.
        for (size_t i = mark; i < all.size(); ++i)
            if (commandOf(all[i].bytes) != 1 && commandOf(all[i].bytes) != 130) got.push_back(all[i]);
        ASSERT_EQ(got.size(), 9u);
        const uint16_t order[] = {c.audio, c.audio, c.audio, c.parity, c.audio, c.audio, c.audio, c.parity, 21};
        for (size_t i = 0; i < 9; ++i) EXPECT_EQ(commandOf(got[i].bytes), order[i]) << i;
        // Parity = XOR of the three packets from offset 28, with their numbers and lengths.
        for (size_t p : {3u, 7u}) {
            // The parity at 3 covers packets 0 to 2, the one at 7 covers 4 to 6.
            const std::string expected = MediaStream::parity(c.parity, readHead(got[p].bytes), got[p - 3].bytes,
                                                             got[p - 2].bytes, got[p - 1].bytes);
            EXPECT_EQ(got[p].bytes, expected);
            // Parity takes the next number of the audio sequence, so the audio packet after it
            // skips one.
            EXPECT_EQ(readHead(got[p].bytes).seq, readHead(got[p - 1].bytes).seq + 1);
        }
        // Video keeps the normal counter whatever the audio mode.
        EXPECT_EQ(commandOf(got[8].bytes), 21);
    }
}

TEST_F(SessionTest, ServerResendRequestAnswersFromHistoryAtTheHead) {
    LoginResult result;
    result.keepHistory = true;
    ASSERT_TRUE(Login(result));
    const std::string unit = Pattern(2500, 9);
    socket.SendAVUnit(U8(unit), 2500, AV_UDP_SEND_P2S_VIDEO, 0);
    socket.SendQueue();
    socket.ProcessUsers();  // moves the copies into the history
    ASSERT_EQ(socket.GetHistoryCount(false), 3u);
    ASSERT_TRUE(WaitCount(21, 3));
    const uint32_t seq = readHead(peer.withCommand(21)[0].bytes).seq;

    // Another unit waits in the queue; the resends go out before it, in reverse order.
    const std::string later = Pattern(20, 1);
    socket.SendAVUnit(U8(later), 20, AV_UDP_SEND_P2S_VIDEO, 0);
    const size_t mark = peer.count();
    // Zero for both count and index asks for every packet of the sequence.
    peer.send(resendRequest(false, seq, 0, 0));
    ASSERT_TRUE(Pump([&] { return peer.countCommand(21, mark) >= 4; }, false));
    const auto resent = peer.withCommand(21, mark);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(readHead(resent[i].bytes).seq, seq);
        // Indexes come back as 2, 1, 0: each copy is put in at the head of the queue, so the last
        // one put in leaves first.
        EXPECT_EQ(readHead(resent[i].bytes).index, 2 - i);
    }
    EXPECT_EQ(resent[3].bytes.substr(29), later);

    // One named packet; the alternate history holds nothing.
    const size_t mark2 = peer.count();
    peer.send(resendRequest(true, seq, 3, 1));
    // This request follows the one for the alternate history, so exactly one packet in total shows
    // that the other gave nothing.
    peer.send(resendRequest(false, seq, 3, 1));
    ASSERT_TRUE(Pump([&] { return peer.countCommand(21, mark2) >= 1; }));
    socket.SendLogout();
    ASSERT_TRUE(peer.waitCommand(255, mark2));
    const auto one = peer.withCommand(21, mark2);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(readHead(one[0].bytes).index, 1u);
}

TEST_F(SessionTest, HistoryKeepsServerDelayPlusFiveSeconds) {
    LoginResult result;
    result.keepHistory = true;
    result.serverDelay = 1000;
    ASSERT_TRUE(Login(result));
    const std::string unit = Pattern(10, 1);
    // The explicit unit times stand in for the clock. With a delay of 1000 the history spans 6000
    // ms: at 7000 the unit of 1000 is just kept, at 7001 it is 6001 ms old and goes.
    for (uint32_t t : {1000u, 4000u, 7000u, 7001u}) {
        socket.SendAVUnit(U8(unit), 10, AV_UDP_SEND_P2S_VIDEO, t);
        socket.ProcessUsers();
    }
    EXPECT_EQ(socket.GetHistoryCount(false), 3u);  // 7001 - 1000 > 6000: the first is gone
}

TEST_F(SessionTest, DatagramFromThirdAddressGetsLogout) {
    ASSERT_TRUE(Login());
    const auto client = peer.client();
    ASSERT_TRUE(client);
    peers::UdpPeer third;
    // Sent from a socket of its own, so the source is not the server's address although it reaches
    // the client's port.
    third.sendTo(datagram({22, 0, 1, 1, 0, 5, 0}, 40), *client);
    ASSERT_TRUE(Pump([&] { return third.count() > 0; }));
    const auto bye = third.waitDatagram(0);
    ASSERT_TRUE(bye);
    EXPECT_EQ(bye->bytes.size(), 28u);
    EXPECT_EQ(commandOf(bye->bytes), 255);
    // The packet named user 5, so this is the client's own logout and not an echo.
    EXPECT_EQ(readHead(bye->bytes).user, kOwnUser);
}

TEST_F(SessionTest, OpenFlagsReachSinkForKnownUsersOnlyAndAreAcknowledged) {
    ASSERT_TRUE(Login());
    socket.InsertUser(11);
    peer.send(openFlag(128, 11, false));
    // User 12 was never inserted: the flag is acknowledged like the other but must not reach the
    // sink.
    peer.send(openFlag(129, 12, true));
    ASSERT_TRUE(Pump([&] { return peer.countCommand(96) >= 2; }));
    // Waited for separately, because the acks may reach the peer before the report reaches the
    // sink.
    ASSERT_TRUE(Pump([&] { return !sink.Calls().empty(); }));
    const auto calls = sink.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].user, 11u);
    EXPECT_EQ(calls[0].command, 128);
    EXPECT_EQ(calls[0].bytes, std::string(1, '\0'));
    // The ack's body begins with the command it answers.
    EXPECT_EQ(readU32(peer.withCommand(96)[0].bytes, 28), 128u);
}

TEST_F(SessionTest, InsertingKnownUserReportsFlagsWithoutHoldingTableLock) {
    ASSERT_TRUE(Login());
    socket.InsertUser(11);
    EXPECT_TRUE(sink.Calls().empty());
    // The sink looks into the table and removes the user from inside the report: it would
    // deadlock if the report came under the table lock.
    std::vector<bool> sawUser;
    sink.onData = [&](uint32_t user, int) {
        sawUser.push_back(socket.HasUser(user));
        socket.DeleteUser(user);
    };
    peer.send(avStatus({11, 2}));  // video off, audio on
    ASSERT_TRUE(Pump([&] { return sink.Calls().size() == 2; }));
    // The first report finds the user and deletes it; the second still comes although the user is
    // gone, so the reports do not depend on the table entry.
    EXPECT_EQ(sawUser, (std::vector<bool>{true, false}));
    // The callback holds references to locals of this test, so it must not stay in the sink, which
    // outlives them.
    sink.onData = nullptr;
    const auto calls = sink.Calls();
    EXPECT_EQ(calls[0].command, 128);
    EXPECT_EQ(calls[0].bytes, std::string(1, '\0'));
    EXPECT_EQ(calls[1].command, 129);
    EXPECT_EQ(calls[1].bytes, std::string(1, '\1'));
    EXPECT_FALSE(socket.HasUser(11));
}

TEST_F(SessionTest, DeletedUserIsFreedThirtySecondsLater) {
    ASSERT_TRUE(Login());
    ASSERT_TRUE(Pump([&] { return socket.GetReliableCount() == 0; }));
    EXPECT_FALSE(socket.DeleteUser(11));
    EXPECT_EQ(socket.GetReliableCount(), 0);  // nothing sent for an unknown user
    socket.InsertUser(11);
    EXPECT_TRUE(socket.IsUserListed(11));
    // The user leaves the list at once, a 148 is queued for the server, and the object waits in
    // the deferred list until more than 30000 ms have passed.
    EXPECT_TRUE(socket.DeleteUser(11));
    EXPECT_FALSE(socket.IsUserListed(11));
    EXPECT_EQ(socket.GetReliableCount(), 1);  // 148
    EXPECT_EQ(socket.GetDeferredCount(), 1);
    Advance(30000);
    socket.PurgeDeletedUsers();
    EXPECT_EQ(socket.GetDeferredCount(), 1);
    Advance(1);
    socket.PurgeDeletedUsers();
    EXPECT_EQ(socket.GetDeferredCount(), 0);
    socket.SendSafeBuffer();
    const auto del = peer.waitCommand(148);
    ASSERT_TRUE(del);
    EXPECT_EQ(del->bytes.size(), 52u);
    EXPECT_EQ(readU32(del->bytes, 28), 11u);
}

TEST_F(SessionTest, ServerRemovesOnlyUsersTheModuleDidNotList) {
    peer.setUsers({{11, 3}, {12, 3}});
    ASSERT_TRUE(Login());
    ASSERT_TRUE(Pump([&] { return socket.HasUser(12); }));
    // Listing the user from the module's side, even though the server had already created it, is
    // what protects it from the server's removal.
    socket.InsertUser(12);
    peer.send(removeUser(11));
    peer.send(removeUser(12));
    // Two acks mean that both removals have been read, so finding user 12 afterwards is a real
    // result.
    ASSERT_TRUE(Pump([&] { return peer.countCommand(96) >= 2; }));
    ASSERT_TRUE(Pump([&] { return !socket.HasUser(11); }));
    EXPECT_TRUE(socket.HasUser(12));
}

TEST_F(SessionTest, InputServerTakenOnlyFromValidKey) {
    struct Case {
        uint32_t mode, key;
        bool taken;
    } cases[] = {{1, 5, true}, {1, 80, false}, {0, 5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // A new socket for each case, so that an address taken in one cannot show up in the next.
        CUDPSocket fresh;
        fresh.SetServer(LoopbackAddress(), 0, peer.port());
        ASSERT_TRUE(fresh.Open(0));
        LoginResult result;
        result.mode = c.mode;
        result.withInputServer = true;
        result.keyIndex = c.key;
        result.inputHost = "127.1.2.3";
        result.inputPort = 4321;
        peers::Bytes login = loginResult(result);
        // A result of another mode is extended by 93 - 49 = 44 zero bytes before it is handed in.
        if (c.mode != 1) login = loginResult(result) + std::string(93 - 49, '\0');
        fresh.SendLogin();  // only the answer to a login counts
        CBuffer datagram(login.data(), static_cast<uint32_t>(login.size()));
        fresh.OnServerData(&datagram, 0, 0);
        EXPECT_TRUE(fresh.IsLogin());
        // inet_addr gives network byte order, so the socket keeps the address in that order, while
        // the port is a plain number.
        EXPECT_EQ(fresh.GetInputServerAddress(), c.taken ? ::inet_addr("127.1.2.3") : 0u);
        EXPECT_EQ(fresh.GetInputServerPort(), c.taken ? 4321u : 0u);
    }
}

TEST_F(SessionTest, LossFiguresFromCountsAndServer) {
    ASSERT_TRUE(Login());
    EXPECT_EQ(socket.GetLossRate(), 0.0);
    peer.send(lossRate(0.125));
    ASSERT_TRUE(Pump([&] { return socket.GetServerLossRate() == 0.125; }));
}

TEST(MediaRecords, DWordArrayGrowsByAnEighthWithinFourAnd1024) {
    struct Case {
        // The step is an eighth of the size, held between 4 and 1024: 40 grows by 5, 16 by 4
        // instead of 2, and 9000 by 1024 instead of 1125.
        int size, capacityAfterAdd;
    } cases[] = {{40, 45}, {16, 20}, {9000, 10024}};
    for (const Case& c : cases) {
        CMyDWordArray array;
        array.SetSize(c.size);
        // Marks the last old element, so that a growth that failed to carry the contents over
        // would be noticed.
        array[c.size - 1] = 5;
        EXPECT_EQ(array.Add(77), c.size + 1);
        EXPECT_EQ(array.GetMaxSize(), c.capacityAfterAdd);
        EXPECT_EQ(array[c.size - 1], 5u);
        EXPECT_EQ(array[c.size], 77u);
    }
    CMyDWordArray array;
    for (uint32_t v : {1u, 2u, 3u, 4u}) array.Add(v);
    // Takes out two elements from index 1, so 1, 2, 3, 4 becomes 1, 4.
    array.RemoveAt(1, 2);
    ASSERT_EQ(array.GetSize(), 2);
    EXPECT_EQ(array[1], 4u);
}

TEST(MediaRecords, PcmFrameBytesByAudioCodec) {
    struct Case {
        int type;
        uint32_t rate, bytes;
    } cases[] = {{0, 44100, 4608}, {1, 22050, 4096}, {5, 22050, 4096}, {6, 44100, 4096},
                 {2, 44100, 3528}, {3, 44100, 0},    {4, 8000, 0},     {9, 8000, 0}};
    for (const Case& c : cases) {
        _TAUDIOINFO info;
        info.nCodecType = c.type;
        info.nSampleRate = c.rate;
        EXPECT_EQ(GetPcmFrameBytes(info), c.bytes) << c.type;
    }
}

TEST(MediaRecords, InputServerAddressRoundTripsThroughEveryKey) {
    for (uint32_t key = 0; key < kAddressKeyCount; ++key) {
        uint8_t scrambled[20];
        ASSERT_TRUE(ScrambleInputServer(key, "192.168.100.200", 65000, scrambled));
        // Room for the 15 characters of the longest dotted address and its terminator.
        char text[17];
        uint32_t port = 0;
        ASSERT_TRUE(UnscrambleInputServer(key, scrambled, text, port));
        EXPECT_STREQ(text, "192.168.100.200");
        EXPECT_EQ(port, 65000u);
    }
    uint8_t scrambled[20] = {};
    char text[17];
    uint32_t port;
    // Key 80 is refused, and the port may stay uninitialised here because a failed call's outputs
    // are not read.
    EXPECT_FALSE(UnscrambleInputServer(80, scrambled, text, port));
}

// The server's states of users nobody listed make entries of the user table, but no more than
// its bound: a flood of forged ones for ever new users must not grow it without end.
TEST_F(SessionTest, TheServersUserStatesFillTheTableOnlyToItsBound) {
    ASSERT_TRUE(Login());
    // Takes one place of the table, leaving kMaxUsers - 1 for users that come from the server's
    // states.
    socket.InsertUser(11);
    constexpr uint32_t kFirst = 100000;
    // Noted beforehand because the test needs only the increase, whatever was counted earlier.
    const uint32_t implausible = socket.GetImplausibleCount();
    constexpr uint32_t kUsers = CUDPSocket::kMaxUsers + 100;
    // Batches of at most 200, each acknowledged before the next, keep the flood from overrunning
    // the receive buffer, where lost datagrams would spoil the exact count.
    for (uint32_t sent = 0; sent < kUsers;) {
        for (int i = 0; i < 200 && sent < kUsers; ++i, ++sent) peer.send(avStatus({kFirst + sent, 3}));
        // Each is acknowledged: the acknowledgements say how far the socket has read.
        ASSERT_TRUE(Pump([&] { return peer.countCommand(96) >= sent; })) << sent;
    }
    EXPECT_TRUE(socket.HasUser(kFirst));
    EXPECT_TRUE(socket.HasUser(kFirst + CUDPSocket::kMaxUsers - 2));  // with 11, the table is full
    EXPECT_FALSE(socket.HasUser(kFirst + CUDPSocket::kMaxUsers - 1));
    // Of kMaxUsers + 100 states, kMaxUsers - 1 find a place beside user 11, so 101 are turned away
    // and counted.
    EXPECT_EQ(socket.GetImplausibleCount() - implausible, 101u);
    socket.InsertUser(12);  // the module's own still go in
    EXPECT_TRUE(socket.HasUser(12));
}
