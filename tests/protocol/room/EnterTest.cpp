/*
 * Checks how the room client logs in and what it keeps from the server's frames about the room:
 * key, enter reply, media address and configuration, balances and pings. Some tests run over a
 * real connection to a TcpPeer, which captures what the client sends; others pass a frame straight
 * to a client through feed and then read its records. Reports to the callback end up in the
 * Recorder, which the tests share, as they do the probe set with SetSPProbe and the one client
 * behind the RoomSocket_ functions. A test that changes the probe therefore sets it back to the
 * common values at its end.
 */
#include "RoomTestSupport.h"

#include "peers/base/TcpPeer.h"
#include "peers/chat/RoomPeer.h"
#include "platform/foundation/Log.h"
#include "protocol/room/RoomSocket.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <thread>

using namespace roomtest;
namespace pr = peers::room;
using peers::readText;

namespace {

// One login and the request it must cause. The command is the frame the test waits for, and the
// name ends up in the GoogleTest name, so it may hold only letters, digits and underscores.
struct EnterCase {
    const char* name;
    std::string password;
    int64_t roomID;
    std::string key;
    uint32_t command;
};

class RoomKeyTest : public ::testing::TestWithParam<EnterCase> {};

TEST_P(RoomKeyTest, AnswersWithTheEnterRequest) {
    const EnterCase& c = GetParam();
    peers::TcpPeer peer;
    // The handler has to be set before ConnectServer: it sends the room key as soon as the client
    // is accepted, and the client answers that key with its enter request.
    peer.onConnect([&](peers::TcpPeer& p, int client) { p.send(pr::roomKey(c.key), client); });
    platform::LogCapture log;
    Recorder::instance().clear();
    ASSERT_EQ(RoomSocket_Init(), 0);
    RoomSocket_SetCallback(&Recorder::Callback);
    RoomSocket_SetRoomInfo(peer.host(), peer.port(), c.roomID, "rpw");
    RoomSocket_SetUserInfo("1000", c.password.c_str());
    ASSERT_EQ(RoomSocket_ConnectServer(peer.host(), peer.port()), 0);
    auto frame = peer.waitCommand(c.command);
    ASSERT_TRUE(frame.has_value());
    const std::string& b = frame->payload;
    // The request carries the room number as signed 32-bit text: 0x180000000 keeps 0x80000000,
    // which reads as -2147483648, while 123 stays 123.
    const std::string room = std::to_string(static_cast<int32_t>(static_cast<uint32_t>(c.roomID)));
    EXPECT_EQ(frame->sequence, 1u);
    if (c.command == ROOM_CMD_ENTER) {
        // 148 is the 16-byte header plus 132 bytes of payload, whose last field starts at 112 and
        // is 20 wide.
        EXPECT_EQ(frame->length, 148u);
        EXPECT_EQ(b.substr(0, 32), std::string(c.key) + std::string(32 - c.key.size(), '\0'));
        EXPECT_EQ(readText(b, 32, 20), "1000");
        // Raw bytes are compared because a password of exactly 20 characters leaves no room for a
        // closing zero; a shorter one such as "secret" must be followed by 14 zeros.
        EXPECT_EQ(b.substr(52, 20), (c.password + std::string(20, '\0')).substr(0, 20));
        EXPECT_EQ(readText(b, 72, 20), room);
        EXPECT_EQ(readText(b, 92, 20), "rpw");
        EXPECT_EQ(b.substr(112, 20), std::string("001") + std::string(17, '\0'));
    } else {
        // This form has no room key, so the other fields move up: 20 + 32 + 20 + 20 + 20 bytes
        // make 112, and the header brings the frame to 128.
        EXPECT_EQ(frame->length, 128u);
        EXPECT_EQ(readText(b, 0, 20), "1000");
        EXPECT_EQ(readText(b, 20, 32), c.password);
        EXPECT_EQ(readText(b, 52, 20), room);
        EXPECT_EQ(readText(b, 72, 20), "rpw");
        EXPECT_EQ(b.substr(92, 20), std::string("00") + std::string(18, '\0'));
    }
    RoomSocket_Uninit();
    // Checked after Uninit so that lines logged while closing are covered too.
    EXPECT_FALSE(log.contains(c.password));
}

// The last two rows stand on either side of the limit: 20 characters still fit the password field
// of ROOM_CMD_ENTER, 21 select ROOM_CMD_ENTER_MD5.
INSTANTIATE_TEST_SUITE_P(
    Forms, RoomKeyTest,
    ::testing::Values(EnterCase{"RoomIDKeepsItsLow32BitsSigned", "secret", 0x180000000LL, "AB12cd", ROOM_CMD_ENTER},
                      EnterCase{"PasswordFillsTheField", "abcdefghij0123456789", 123, "KEY45678", ROOM_CMD_ENTER},
                      EnterCase{"LongerPasswordGoesAsDigest", "abcdefghij0123456789X", 123, "KEY45678",
                                ROOM_CMD_ENTER_MD5}),
    [](const ::testing::TestParamInfo<EnterCase>& info) { return std::string(info.param.name); });

struct ReplyCase {
    pr::EnterReply reply;
    int code, arg0, arg1;
    int block, visitor;
};

TEST(RoomEnter, EachReplyGivesItsCode) {
    // The first value of a reply is its result. 0 reports success, 2 and 9 have codes of their
    // own, and 7 and 11 end in WM_ENTERROOM_FAILED with the result as arg0; the 77 in the row for
    // 11 comes back as arg1.
    const ReplyCase cases[] = {
        {{0, '1', 1, 0, "0"}, WM_ENTERROOM_SUCCESS, 1, 0, 1, 0},
        {{0, '0', 0, 0, "1"}, WM_ENTERROOM_SUCCESS, 0, 0, 0, 1},
        {{2}, WM_MULTIROOM_PWDERROR, 0, 0, 0, 0},
        {{9}, WM_ROOM_CLOSED, 9, 0, 0, 0},
        {{11, '0', 0, 77}, WM_ENTERROOM_FAILED, 11, 77, 0, 0},
        {{7}, WM_ENTERROOM_FAILED, 7, 0, 0, 0},
    };
    for (const ReplyCase& c : cases) {
        // A new client per row keeps the room flags of one reply out of the next. The check for a
        // single event also needs the recorder to be empty again here, although the loop itself
        // does not clear it.
        auto client = makeClient();
        EXPECT_EQ(feed(*client, pr::enterReply(c.reply)), 0);
        auto events = Recorder::instance().events();
        ASSERT_EQ(events.size(), 1u) << int(c.reply.result);
        EXPECT_EQ(events[0].code, c.code);
        EXPECT_EQ(events[0].arg0, c.arg0);
        EXPECT_EQ(events[0].arg1, c.arg1);
        EXPECT_FALSE(events[0].hasRecord);
        EXPECT_EQ(client->m_pRoomInfo->m_bBlockSysInfo, c.block);
        EXPECT_EQ(client->m_pRoomInfo->m_nVisitorPrivate, c.visitor);
    }
}

struct AddressCase {
    std::string probeFirst, probeSecond;  // reference addresses; "localhost" is 127.0.0.1
    std::string dx, dxPorts, wt, wtPorts;
    std::string ip;
    int port;
};

// Probe code 1 prefers the WT list, codes 0 and 2 the DX list. When the preferred list is empty,
// or its port is 0, the other list is used. Where two DX entries are given, the second one is
// expected.
TEST(RoomEnter, MediaAddressFollowsTheProbeAndFallsBack) {
    const AddressCase cases[] = {
        {"9.9.9.9", "127.0.0.1", "127.0.1.1;127.0.2.2;", "10;20;", "127.0.3.3;", "30;", "127.0.3.3", 30},  // code 1
        {"9.9.9.9", "127.0.0.1", "127.0.1.1;127.0.2.2;", "10;20;", "", "", "127.0.2.2", 20},  // code 1, no WT
        {"127.0.0.1", "9.9.9.9", "127.0.1.1;127.0.2.2;", "10;20;", "127.0.3.3;", "30;", "127.0.2.2", 20},  // code 0
        {"9.9.9.8", "9.9.9.9", "127.0.1.1;", "10;", "127.0.3.3;", "30;", "127.0.1.1", 10},                 // code 2
        {"127.0.0.1", "9.9.9.9", "", "", "127.0.3.3;", "30;", "127.0.3.3", 30},              // code 0, no DX
        {"127.0.0.1", "9.9.9.9", "127.0.1.1;", "0;", "127.0.3.3;", "30;", "127.0.3.3", 30},  // DX port 0
    };
    for (const AddressCase& c : cases) {
        // The probe setting is static, so it applies to the client made next and has to be in
        // place before the address frame is fed.
        CRoomSocket::SetSPProbe("localhost", c.probeFirst, c.probeSecond);
        auto client = makeClient();
        EXPECT_EQ(feed(*client, pr::avServerAddress(c.dx, c.dxPorts, c.wt, c.wtPorts)), 0);
        EXPECT_EQ(client->m_pRoomInfo->m_sAVIP, c.ip) << c.dx << " / " << c.wt;
        EXPECT_EQ(client->m_pRoomInfo->m_nAVPort, c.port);
        // The address is only stored in the room record; the callback hears nothing of it.
        EXPECT_TRUE(Recorder::instance().events().empty());
    }
    CRoomSocket::SetSPProbe("localhost", "127.0.0.1", "127.0.0.2");
}

// The member function probes anew on each call, so one client gives different codes as the setting
// changes. Code 0 means "localhost" resolved to the first reference address, 1 to the second, 2 to
// neither; without an answer the code is 0 as well.
TEST(RoomEnter, ProbeCodes) {
    CRoomSocket client;
    CRoomSocket::SetSPProbe("localhost", "127.0.0.1", "9.9.9.9");
    EXPECT_EQ(client.GetSPInfo(), 0);
    CRoomSocket::SetSPProbe("localhost", "9.9.9.9", "127.0.0.1");
    EXPECT_EQ(client.GetSPInfo(), 1);
    CRoomSocket::SetSPProbe("localhost", "9.9.9.8", "9.9.9.9");
    EXPECT_EQ(client.GetSPInfo(), 2);
    CRoomSocket::SetSPProbe("", "9.9.9.8", "9.9.9.9");  // no answer
    EXPECT_EQ(client.GetSPInfo(), 0);
    CRoomSocket::SetSPProbe("localhost", "127.0.0.1", "127.0.0.2");
}

// The first argument of avConfig picks what the text sets: 0 the server lists, 1 and 2 the first
// and second set of audio and video values.
TEST(RoomEnter, MediaConfigurationServerListsAndSets) {
    auto client = makeClient();
    std::string xml = "<dx>";
    // Twelve addresses are sent, two more than the ten slots compared below, so a longer list must
    // not disturb the ones before it.
    for (int i = 1; i <= 12; ++i) xml += "<ip>127.0.0." + std::to_string(i) + "</ip>";
    xml += "</dx><wt><ip>127.0.2.1</ip><ip>127.0.2.2</ip></wt>";
    feed(*client, pr::avConfig(0, 7000, xml));
    const CRoomInfo& room = *client->m_pRoomInfo;
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(std::string(room.m_tDxServer[i].szIP), "127.0.0." + std::to_string(i + 1));
        EXPECT_EQ(room.m_tDxServer[i].nPort, 7000);
        EXPECT_EQ(room.m_tDxServer[i].nValid, 1);
    }
    EXPECT_EQ(std::string(room.m_tWtServer[1].szIP), "127.0.2.2");
    // Only two WT addresses were sent, so the third slot must still be marked unused.
    EXPECT_EQ(room.m_tWtServer[2].nValid, 0);
    // The first DX entry also becomes the current media address, with the port of the frame.
    EXPECT_EQ(room.m_sAVIP, "127.0.0.1");
    EXPECT_EQ(room.m_nCurAVPort, 7000);

    feed(*client, pr::avConfig(1, 0,
                               "<vt>1</vt><vw>320</vw><vh>240</vh><vf>15</vf><vr>9</vr>"
                               "<at>2</at><as>44100</as><ac>2</ac><abs>16</abs><ar>3</ar><ab>64</ab><abt>4</abt>"));
    // The values are stored in the order type, width, height, then the vf and vr values; the audio
    // set likewise follows the order of its tags in the text above.
    EXPECT_EQ(std::vector<int>(room.m_tVideo1, room.m_tVideo1 + 5), (std::vector<int>{1, 320, 240, 15, 9}));
    EXPECT_EQ(std::vector<int>(room.m_tAudio1, room.m_tAudio1 + 7), (std::vector<int>{2, 44100, 2, 16, 3, 64, 4}));
    EXPECT_EQ(room.m_nVideoWidth, 320);
    EXPECT_EQ(room.m_nVideoHeight, 240);
    feed(*client, pr::avConfig(2, 0, "<vw>640</vw>"));
    EXPECT_EQ(room.m_tVideo2[1], 640);
    // A tag that is missing leaves its value at 0 in the second set, and the general width stays
    // 320 because it follows the first set only.
    EXPECT_EQ(room.m_tVideo2[0], 0);
    EXPECT_EQ(room.m_nVideoWidth, 320);
    // An empty text and one that does not parse change nothing.
    feed(*client, pr::avConfig(0, 9, ""));
    feed(*client, pr::avConfig(0, 9, "<dx><ip>127.0.1.1</dx>"));
    // Had either text been taken, the port would now be 9 or the address 127.0.1.1.
    EXPECT_EQ(room.m_sAVIP, "127.0.0.1");
    EXPECT_EQ(room.m_tDxServer[0].nPort, 7000);
    // A configuration longer than the old fixed area is read whole.
    std::string longXml = "<dx><ip>127.30.0.1</ip></dx><x>" + std::string(2000, 'a') + "</x>";
    feed(*client, pr::avConfig(0, 8000, longXml));
    EXPECT_EQ(std::string(room.m_tDxServer[0].szIP), "127.30.0.1");
}

TEST(RoomEnter, OwnBalances) {
    auto client = makeClient();
    feed(*client, pr::ownValues(500, 60, 7));
    EXPECT_EQ(client->m_pMyUserInfo->m_nUserCash, 500);
    EXPECT_EQ(client->m_pMyUserInfo->m_nScore, 60);
    EXPECT_EQ(client->m_pMyUserInfo->m_nOwnExtra, 7);
    feed(*client, pr::avHead(0x100000005LL, 61, 8));
    // The cash is kept as 32 bits: 0x100000005 loses its upper half and becomes 5.
    EXPECT_EQ(client->m_pMyUserInfo->m_nUserCash, 5);
    EXPECT_EQ(client->m_pMyUserInfo->m_nScore, 61);
    EXPECT_EQ(client->m_pMyUserInfo->m_nOwnExtra, 8);
    EXPECT_TRUE(Recorder::instance().events().empty());
}

TEST(RoomEnter, NothingIsHandledWithoutCallback) {
    // Built directly, not with makeClient, so that no callback is set. The frames are then refused
    // with -1 and leave the records as they were.
    CRoomSocket client;
    EXPECT_EQ(feed(client, pr::enterReply({0})), -1);
    EXPECT_EQ(feed(client, pr::ownValues(1, 2, 3)), -1);
    EXPECT_EQ(client.m_pMyUserInfo->m_nUserCash, 0);
}

// Each frame would change one of the things checked below if it were read in spite of the missing
// byte. The checks run in full for all frames, so a wrong write to another record shows as well.
TEST(RoomEnter, TruncatedByOneByteIsIgnored) {
    const peers::Bytes frames[] = {
        pr::roomKey("ABCDEFGH"), pr::enterReply({0}), pr::avServerAddress("127.0.1.1;", "10;", "127.0.2.2;", "20;"),
        pr::ownValues(1, 2, 3),  pr::avHead(1, 2, 3), pr::avConfig(0, 9, "<dx><ip>127.0.1.1</ip></dx>"),
    };
    for (const auto& frame : frames) {
        auto client = makeClient();
        feed(*client, pr::truncatedByOne(frame));
        EXPECT_TRUE(Recorder::instance().events().empty());
        EXPECT_TRUE(client->m_sRoomKey.empty());
        EXPECT_TRUE(client->m_pRoomInfo->m_sAVIP.empty());
        EXPECT_EQ(client->m_pRoomInfo->m_tDxServer[0].nValid, 0);
        EXPECT_EQ(client->m_pMyUserInfo->m_nUserCash, 0);
    }
}

TEST(RoomEnter, PingsAreAnsweredInOrder) {
    peers::TcpPeer peer;
    auto client = makeClient();
    // The peer sends no room key here, so no enter request goes out and the ping answers are the
    // only frames, numbered from 1.
    ASSERT_TRUE(client->ConnectServer(peer.host(), peer.port()));
    ASSERT_TRUE(peer.waitClients(1));
    for (int i = 0; i < 3; ++i) peer.send(pr::ping(), -1, i == 1 ? 1 : 0);  // one of them byte by byte
    // The last argument counts from 0, so 2 waits for the third answer.
    auto third = peer.waitCommand(ROOM_CMD_HEARTBEAT, peers::kDefaultWait, 2);
    ASSERT_TRUE(third.has_value());
    const auto frames = peer.frames();
    ASSERT_EQ(frames.size(), 3u);
    for (size_t i = 0; i < frames.size(); ++i) {
        // An answer is the bare 16-byte header.
        EXPECT_EQ(frames[i].length, 16u);
        EXPECT_EQ(frames[i].sequence, i + 1);
    }
}

// Unlike the member function, RoomSocket_GetSPInfo keeps the first code for the rest of the
// process, through Uninit and a changed setting.
TEST(RoomFlat, OneProbePerProcess) {
    platform::LogCapture log;
    RoomSocket_Uninit();
    const int before = RoomSocket_GetSPInfo();  // -1 unless an earlier test of this process probed
    RoomSocket_Init();
    const int first = RoomSocket_GetSPInfo();
    EXPECT_NE(first, -1);
    if (before != -1) {
        EXPECT_EQ(first, before);
    }
    CRoomSocket::SetSPProbe("localhost", "9.9.9.9", "127.0.0.1");  // would now give 1
    EXPECT_EQ(RoomSocket_GetSPInfo(), first);
    RoomSocket_Uninit();
    EXPECT_EQ(RoomSocket_GetSPInfo(), first);
    // One line if this test caused the probe, none if an earlier test had already done so.
    EXPECT_LE(log.count("GetSPInfo"), 1u);
    CRoomSocket::SetSPProbe("localhost", "127.0.0.1", "127.0.0.2");
}

TEST(RoomFlat, InitTwiceClosesTheFirstClient) {
    peers::TcpPeer peer;
    RoomSocket_Init();
    ASSERT_EQ(RoomSocket_ConnectServer(peer.host(), peer.port()), 0);
    ASSERT_TRUE(peer.waitClients(1));
    RoomSocket_Init();
    // The second Init must drop the old client together with its connection, which the peer sees
    // as client 0 closing.
    EXPECT_TRUE(peer.waitClosed(0));
    RoomSocket_Uninit();
    EXPECT_EQ(RoomSocket_GetRoomInfo(), nullptr);
}

// Holds the callback inside the success report, starts Uninit on another thread and checks that it
// does not return before the callback is let go.
TEST(RoomFlat, UninitWaitsForARunningHandler) {
    peers::TcpPeer peer;
    Recorder::instance().clear();
    std::mutex m;
    std::condition_variable cv;
    bool inHandler = false, release = false;
    std::atomic<bool> uninitDone{false};
    std::atomic<bool> doneWhileInHandler{false};
    // The hook refers to locals of this test, so it must not run after the test has returned.
    Recorder::instance().setHook([&](int code) {
        if (code != WM_ENTERROOM_SUCCESS) return;
        std::unique_lock lock(m);
        inHandler = true;
        cv.notify_all();
        cv.wait(lock, [&] { return release; });
        // Read while the callback is still running: true here would mean that Uninit returned too
        // early.
        doneWhileInHandler = uninitDone.load();
    });
    RoomSocket_Init();
    RoomSocket_SetCallback(&Recorder::Callback);
    ASSERT_EQ(RoomSocket_ConnectServer(peer.host(), peer.port()), 0);
    ASSERT_TRUE(peer.waitClients(1));
    peer.send(pr::enterReply({0}));
    {
        std::unique_lock lock(m);
        // Uninit may start only once the callback is known to be running; otherwise the two might
        // not overlap and the test would prove nothing.
        ASSERT_TRUE(testsupport::waitFor(cv, lock, [&] { return inHandler; }));
    }
    platform::LogCapture log;
    std::thread uninit([&] {
        RoomSocket_Uninit();
        uninitDone = true;
    });
    // Release the handler once Uninit is under way.
    for (int i = 0; i < 1000 && !log.contains("delete g_pRoomSocket"); ++i) std::this_thread::yield();
    {
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    uninit.join();
    EXPECT_FALSE(doneWhileInHandler.load());
    EXPECT_EQ(Recorder::instance().codes(), std::vector<int>{WM_ENTERROOM_SUCCESS});
    peer.send(pr::enterReply({2}));  // the connection is gone: nothing more arrives
    EXPECT_TRUE(peer.waitClosed(0));
    EXPECT_EQ(Recorder::instance().count(), 1u);
    Recorder::instance().clear();
}

}  // namespace
