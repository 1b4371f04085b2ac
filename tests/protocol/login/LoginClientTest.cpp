// The login client against the loopback login peer, and its handlers fed directly.
#include "peers/base/TcpPeer.h"
#include "peers/chat/LoginPeer.h"
#include "platform/foundation/Log.h"
#include "protocol/login/CLoginSocket.h"
#include "protocol/login/LoginSocket.h"
#include "protocol/login/ReportRecorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
namespace login = peers::login;

namespace {

// A text may fill its field with no terminating zero, so the search for the end stops at the
// width.
std::string field(const char* text, size_t width) { return std::string(text, ::strnlen(text, width)); }

// Feeds one whole message to a client's handler, as the receive thread does.
int feed(CLoginSocket& client, const peers::Bytes& message) {
    CBuffer buffer(message.data(), static_cast<uint32_t>(message.size()));
    return client.SocketWork(&buffer);
}

// A global client connected to the peer, with the recorder's callback.
void connectGlobal(const peers::TcpPeer& peer) {
    // Init comes first, since the other calls need a client, and the callback is set before
    // connecting so that no report can arrive ahead of it. A failed ASSERT leaves only this
    // helper; the calling test runs on.
    ASSERT_EQ(LoginSocket_Init(), 0);
    ASSERT_EQ(LoginSocket_SetCallback(ReportRecorder::Callback), 0);
    ASSERT_EQ(LoginSocket_ConnectServer(peer.host(), peer.port()), 0);
}

// connectGlobal(), then the login of `user` with the password "pw".
void connectAndLogin(const peers::TcpPeer& peer, const char* user) {
    connectGlobal(peer);
    // Login takes no arguments and sends what was set last, so the login data has to be set before
    // it.
    LoginSocket_SetLoginInfo("0", user, "pw", 1, "dev", "ref");
    LoginSocket_Login();
}

login::Elements fullAccount() {
    // Names travel as Base64 of their GBK form, the other values as plain text. The refRoomID of
    // 66 is at least 1, which is what lets the other referral fields be stored.
    return {{"LV", "7"},
            {"NM", login::gbkBase64("小明")},
            {"CP", "10.0.0.8"},
            {"LP", "10.0.0.9"},
            {"LT", "2024-05-01 10:00:00"},
            {"QXID", "xiaoming"},
            {"QXIDX", "4321"},
            {"QXCA", "150"},
            {"PlatID", "3"},
            {"Time", "2020-01-02"},
            {"refRoomID", "66"},
            {"refName", login::gbkBase64("房主")},
            {"refHeadURL", "http://pic.example/a.jpg"},
            {"refRoomName", login::gbkBase64("大厅")},
            {"refRoomDXIP", "127.1.2.4"},
            {"refRoomWTIP", "127.5.6.8"},
            {"refRoomPort", "9100"}};
}

}  // namespace

TEST(LoginRequest, CarriesTheFieldsAndADeviceRecordThatDecodesBack) {
    peers::TcpPeer peer;
    ReportRecorder recorder;
    // Started before the login data is handed over, so the check at the end covers the whole login
    // when it looks for the password in the log.
    platform::LogCapture log;
    connectGlobal(peer);
    const auto before =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    // The client type given is kept but the request always says 1.
    LoginSocket_SetLoginInfo("0", "alice", "s3cr3t-pw", 7, "DEV-1234", "ref9");
    LoginSocket_Login();
    const std::optional<peers::Frame> frame = peer.waitCommand(login::kRequest);
    ASSERT_TRUE(frame);
    login::LoginRequest request;
    ASSERT_TRUE(login::readLoginRequest(*frame, request));
    EXPECT_EQ(request.user, "alice");
    EXPECT_EQ(request.password, "s3cr3t-pw");
    EXPECT_EQ(request.serverType, "0");
    EXPECT_TRUE(request.reservedZero);
    EXPECT_EQ(request.deviceRecord,
              "<log><clienttype>1</clienttype><deviceID>DEV-1234</deviceID><referrer>ref9</referrer></log>");
    // The stated record length counts the terminating zero as well as the Base64 text.
    EXPECT_EQ(request.recordLength, request.base64.size() + 1);
    EXPECT_TRUE(request.terminated);
    // The 113 bytes take in the header, the fixed fields and the terminating zero; only the Base64
    // text varies.
    EXPECT_EQ(frame->length, 113 + request.base64.size());
    EXPECT_EQ(frame->sequence, 1u);
    EXPECT_GE(frame->time, before);
    // The minute of slack keeps a slow run from failing, while the lower bound still catches a
    // time that was not filled in.
    EXPECT_LE(frame->time, before + 60);
    EXPECT_FALSE(log.contains("s3cr3t-pw"));
    LoginSocket_Uninit();
}

TEST(LoginRequest, UserAndPasswordLengthRules) {
    // `sent` tells whether the request leaves at all, and the two field texts are what the peer
    // then reads from it.
    struct Case {
        std::string user, password;
        bool sent;
        std::string userField, passwordField;
    };
    // These probe the limit from both sides: 19 characters arrive whole, 20 are sent but leave
    // their field empty, and 21 stop the request.
    const std::string u19(19, 'u'), u20(20, 'u'), u21(21, 'u');
    const std::vector<Case> cases = {
        {u21, "pw", false, "", ""},    {"bob", u21, false, "", ""}, {"", "pw", false, "", ""},
        {"bob", "", false, "", ""},    {u20, "pw", true, "", "pw"},  // passes the check, but leaves its field zero
        {"bob", u20, true, "bob", ""}, {u19, u19, true, u19, u19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user + "/" + c.password);
        // A new peer for each case starts the frame numbers again, so frame 0 below belongs to
        // this case.
        peers::TcpPeer peer;
        ReportRecorder recorder;
        connectGlobal(peer);
        LoginSocket_SetLoginInfo("0", c.user.c_str(), c.password.c_str(), 1, "d", "r");
        LoginSocket_Login();
        // A marker request after it: when the first was not sent, the marker comes first.
        LoginSocket_SetLoginInfo("0", "marker", "pw", 1, "d", "r");
        LoginSocket_Login();
        // Frame 0 is the first to arrive. If the request under test was held back, this is the
        // marker, so the absence is proved without waiting for a timeout.
        const std::optional<peers::Frame> first = peer.waitFrame(0);
        ASSERT_TRUE(first);
        login::LoginRequest request;
        ASSERT_TRUE(login::readLoginRequest(*first, request));
        if (c.sent) {
            EXPECT_EQ(request.user, c.userField);
            EXPECT_EQ(request.password, c.passwordField);
        } else {
            EXPECT_EQ(request.user, "marker");
        }
        // The peer has no reply prepared, and a request that is refused locally is not reported
        // through the callback either.
        EXPECT_EQ(recorder.count(), 0u);
        LoginSocket_Uninit();
    }
}

TEST(LoginRequest, DeviceRecordIsCutTo511BytesOnACharacterBoundary) {
    struct Case {
        std::string serial;
        // The expected size of the cut record. Plain letters fill all 511 bytes. After the 41
        // bytes in front, 470 remain, which hold 156 characters of 3 bytes (468), so the second
        // record ends at 509 and not in the middle of a character.
        size_t length;
    };
    // The record's text before the serial is 41 bytes; "中" is 3 bytes in UTF-8.
    const std::vector<Case> cases = {{std::string(600, 'x'), 511},
                                     {[] {
                                          std::string s;
                                          for (int i = 0; i < 200; ++i) s += "中";
                                          return s;
                                      }(),
                                      41 + 156 * 3}};
    for (const Case& c : cases) {
        peers::TcpPeer peer;
        ReportRecorder recorder;
        connectGlobal(peer);
        LoginSocket_SetLoginInfo("0", "bob", "pw", 1, c.serial.c_str(), "r");
        LoginSocket_Login();
        const std::optional<peers::Frame> frame = peer.waitCommand(login::kRequest);
        ASSERT_TRUE(frame);
        login::LoginRequest request;
        ASSERT_TRUE(login::readLoginRequest(*frame, request));
        EXPECT_EQ(request.deviceRecord.size(), c.length);
        EXPECT_EQ(request.deviceRecord.substr(0, 41), "<log><clienttype>1</clienttype><deviceID>");
        // From byte 41 on, the record must equal the beginning of the serial: 470 bytes of it in
        // the first case, 468 in the second.
        EXPECT_EQ(c.serial.compare(0, c.length - 41, request.deviceRecord, 41, std::string::npos), 0);
        LoginSocket_Uninit();
    }
}

TEST(LoginExchange, AcceptedLoginReports1034Then1133WithTheDecodedRecord) {
    peers::TcpPeer peer;
    ReportRecorder recorder;
    // One request is answered with both replies in this order. The result reply alone reports
    // nothing; the success report comes with the account record.
    peer.reply(login::kRequest, {login::resultReply(0, "88001", "welcome"), login::accountReply(fullAccount())});
    connectAndLogin(peer, "xiaoming");
    ASSERT_TRUE(recorder.waitCount(2));
    const std::vector<Report> reports = recorder.reports();
    // waitCount is satisfied by two or more reports, so the exact number is checked separately.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].code, WM_LOGIN_SUCCESS);
    // The number comes from the text "88001" in the result reply, not from the account record.
    EXPECT_EQ(reports[0].arg0, 88001);
    EXPECT_EQ(reports[0].arg1, 0);
    EXPECT_EQ(reports[1].code, WM_CONNECTION_LOST);

    _TLoginResult result;
    // Filled with 0x55 so that a field GetLoginResult does not write fails the checks below
    // instead of passing as zero.
    std::memset(&result, 0x55, sizeof(result));
    // The record can still be read after the connection is lost, as long as the client exists.
    ASSERT_EQ(LoginSocket_GetLoginResult(&result), 1);
    EXPECT_EQ(result.nLevel, 7);
    EXPECT_EQ(field(result.szNickName, 32), "小明");
    EXPECT_EQ(field(result.szCurIP, 20), "10.0.0.8");
    EXPECT_EQ(field(result.szLastIP, 20), "10.0.0.9");
    EXPECT_EQ(field(result.szLoginTime, 56), "2024-05-01 10:00:00");
    EXPECT_EQ(field(result.szPubUser, 20), "xiaoming");
    EXPECT_EQ(result.nPubIdx, 4321);
    EXPECT_EQ(result.nPubCash, 150);
    EXPECT_EQ(result.nPlatIdx, 3);
    EXPECT_EQ(field(result.szRegTime, 56), "2020-01-02");
    EXPECT_EQ(result.nRefRoomID, 66);
    EXPECT_EQ(field(result.szRefName, 32), "房主");
    EXPECT_EQ(field(result.szRefHeadURL, 128), "http://pic.example/a.jpg");
    EXPECT_EQ(field(result.szRefRoomName, 32), "大厅");
    EXPECT_EQ(field(result.szRefRoomDXIP, 20), "127.1.2.4");
    EXPECT_EQ(field(result.szRefRoomWTIP, 20), "127.5.6.8");
    EXPECT_EQ(result.nRefRoomPort, 9100);
    EXPECT_EQ(LoginSocket_Uninit(), 0);
}

TEST(LoginExchange, RefusalsReport1035Then1133) {
    // These three codes are reported as refusals; 2 and 4 are tried in the handler test below and
    // report nothing.
    for (uint8_t code : {1, 3, 5}) {
        SCOPED_TRACE(int(code));
        peers::TcpPeer peer;
        ReportRecorder recorder;
        peer.reply(login::kRequest, {login::resultReply(code, "")});
        connectAndLogin(peer, "bob");
        ASSERT_TRUE(recorder.waitCount(2));
        const std::vector<Report> reports = recorder.reports();
        ASSERT_EQ(reports.size(), 2u);
        EXPECT_EQ(reports[0].code, WM_LOGIN_FAILED);
        EXPECT_EQ(reports[0].arg0, code);
        EXPECT_EQ(reports[1].code, WM_CONNECTION_LOST);
        // Checked before Uninit, so the closing cannot be the work of the teardown.
        EXPECT_TRUE(peer.waitClosed());
        LoginSocket_Uninit();
    }
}

TEST(LoginHandlers, ResultRepliesOfWrongLengthOrUnknownCodeReportNothing) {
    struct Case {
        uint8_t result;
        size_t length;
        int expected;
    };
    // Of the lengths tried, only 157 is accepted; one byte fewer or more gives -1 even with a
    // known code. Codes 2 and 4 give 0, and an accepted result gives 1.
    const std::vector<Case> cases = {{1, 156, -1}, {1, 158, -1}, {0, 156, -1}, {2, 157, 0}, {4, 157, 0}, {0, 157, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.result) + "/" + std::to_string(c.length));
        ReportRecorder recorder;
        // This client is never connected; messages go straight to its handler, and reports are
        // counted as soon as the call returns.
        CLoginSocket client;
        client.SetCallback(ReportRecorder::Callback);
        EXPECT_EQ(feed(client, login::resultReply(c.result, "12", "", "", c.length)), c.expected);
        EXPECT_EQ(recorder.count(), 0u);
    }
}

TEST(LoginHandlers, AccountRecordFieldRules) {
    const std::string name33 = "一二三四五六七八九十壹";  // 11 characters, 33 bytes of UTF-8
    const std::string name32(32, 'n');
    struct Case {
        const char* what;
        login::Elements elements;
        // A lambda without captures converts to this plain pointer, so a case can carry its own
        // checks.
        void (*check)(const _TLoginResult&);
    };
    const std::vector<Case> cases = {
        {"referral fields need refRoomID >= 1",
         {{"refRoomID", "0"},
          {"refName", login::gbkBase64("房主")},
          {"refHeadURL", "u"},
          {"refRoomPort", "9"},
          {"refRoomDXIP", "127.0.1.1"}},
         [](const _TLoginResult& r) {
             // All these fields are present in the record, yet a refRoomID of 0 keeps every one of
             // them out.
             EXPECT_EQ(r.szRefName[0], 0);
             EXPECT_EQ(r.szRefHeadURL[0], 0);
             EXPECT_EQ(r.szRefRoomDXIP[0], 0);
             EXPECT_EQ(r.nRefRoomPort, 0);
         }},
        {"absent refRoomID",
         {{"refName", login::gbkBase64("房主")}, {"refRoomPort", "9"}},
         [](const _TLoginResult& r) {
             // A missing refRoomID counts the same as 0.
             EXPECT_EQ(r.szRefName[0], 0);
             EXPECT_EQ(r.nRefRoomPort, 0);
         }},
        {"a nickname of 33 bytes is not stored",
         {{"NM", login::gbkBase64(name33)}, {"LV", "2"}},
         [](const _TLoginResult& r) {
             // A name one byte longer than its field is dropped as a whole, not cut, and the
             // fields after it are still read.
             EXPECT_EQ(r.szNickName[0], 0);
             EXPECT_EQ(r.nLevel, 2);
         }},
        {"texts that fill their field are kept whole",
         {{"NM", login::gbkBase64(name32)}, {"CP", std::string(20, '9')}, {"LP", std::string(21, '9')}},
         [](const _TLoginResult& r) {
             // A full field has no room for a terminating zero, so the text is read by its width.
             // LP, with 21 bytes for a field of 20, stays empty.
             EXPECT_EQ(std::string(r.szNickName, 32), std::string(32, 'n'));
             EXPECT_EQ(std::string(r.szCurIP, 20), std::string(20, '9'));
             EXPECT_EQ(r.szLastIP[0], 0);
         }},
        {"numbers: empty and junk give 0, out-of-range is clamped",
         {{"LV", ""}, {"QXIDX", "abc"}, {"QXCA", "99999999999"}},
         [](const _TLoginResult& r) {
             EXPECT_EQ(r.nLevel, 0);
             EXPECT_EQ(r.nPubIdx, 0);
             // 99999999999 does not fit in 32 bits and becomes the largest int instead of wrapping
             // around.
             EXPECT_EQ(r.nPubCash, 2147483647);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReportRecorder recorder;
        CLoginSocket client;
        client.SetCallback(ReportRecorder::Callback);
        // The result reply supplies the number that the success report carries in arg0; the
        // account record then sets the report off.
        EXPECT_EQ(feed(client, login::resultReply(0, "31")), 1);
        EXPECT_EQ(feed(client, login::accountReply(c.elements)), 0);
        ASSERT_EQ(recorder.codes(), std::vector<int>{WM_LOGIN_SUCCESS});
        EXPECT_EQ(recorder.reports()[0].arg0, 31);
        _TLoginResult result;
        client.GetLoginResult(&result);
        c.check(result);
    }
}

TEST(LoginHandlers, BrokenShortOrRepeatedAccountRepliesReportNothing) {
    ReportRecorder recorder;
    CLoginSocket client;
    client.SetCallback(ReportRecorder::Callback);
    platform::LogCapture log;
    EXPECT_EQ(feed(client, login::accountReplyRaw("")), -1);  // 16 bytes, nothing after the header
    // The user element is not closed, so parsing fails. That is logged and returns 0, whereas the
    // message without any record gives -1.
    EXPECT_EQ(feed(client, login::accountReplyRaw("<user><LV>3</LV>")), 0);
    EXPECT_TRUE(log.contains("LoadXml Failed."));
    EXPECT_EQ(recorder.count(), 0u);

    // The broken records before it do not use up the one account record a client takes, and no
    // result reply is needed for it to count.
    EXPECT_EQ(feed(client, login::accountReply({{"LV", "3"}})), 0);
    EXPECT_EQ(feed(client, login::accountReply({{"LV", "9"}})), 0);  // after the first: ignored
    EXPECT_EQ(recorder.codes(), std::vector<int>{WM_LOGIN_SUCCESS});
    _TLoginResult result;
    client.GetLoginResult(&result);
    // Still the level of the first record: the second one neither reported nor overwrote it.
    EXPECT_EQ(result.nLevel, 3);
    EXPECT_EQ(feed(client, peers::makeFrame(0x77, "x")), -1);  // unknown command
}

TEST(LoginFlat, WithoutAClientEveryFunctionRefuses) {
    // The client behind the flat functions is global, so one left by an earlier test is removed
    // first.
    LoginSocket_Uninit();
    _TLoginResult result{};
    EXPECT_EQ(LoginSocket_SetCallback(ReportRecorder::Callback), -1);
    EXPECT_EQ(LoginSocket_ConnectServer("127.0.0.1", 1), -1);
    EXPECT_EQ(LoginSocket_GetLoginResult(&result), 0);
    // The results of these two calls are not looked at; getting past them with no client is the
    // check.
    LoginSocket_SetLoginInfo("0", "bob", "pw", 1, "d", "r");
    LoginSocket_Login();
    EXPECT_EQ(LoginSocket_Uninit(), 0);
}

TEST(LoginFlat, InitDeletesTheEarlierClientBeforeItsReportsReachTheCallback) {
    peers::TcpPeer peer;
    ReportRecorder recorder;
    connectAndLogin(peer, "bob");
    // Waiting for the request makes sure that the first connection is in use when Init replaces
    // its client.
    ASSERT_TRUE(peer.waitCommand(login::kRequest));
    ASSERT_EQ(LoginSocket_Init(), 0);  // closes the first connection
    EXPECT_TRUE(peer.waitClosed(0));
    EXPECT_EQ(recorder.count(), 0u);  // no 1133 of the first attempt
    // The new client starts without a callback or a connection.
    EXPECT_EQ(LoginSocket_ConnectServer(peer.host(), peer.port()), 0);
    ASSERT_TRUE(peer.waitClients(2));
    // A drop by the peer would bring a connection-lost report if the callback had carried over
    // from the first client, so the count below has to stay 0.
    peer.close(1);
    EXPECT_TRUE(peer.waitClosed(1));
    LoginSocket_Uninit();
    EXPECT_EQ(recorder.count(), 0u);
}

// Init and Uninit on one thread while another keeps using the flat functions: the client a
// call works on is never freed under it (run under ThreadSanitizer and AddressSanitizer).
TEST(LoginFlat, InitAndUninitRaceWithCallsFromAnotherThread) {
    peers::TcpPeer peer;
    ReportRecorder recorder;
    std::atomic<bool> done{false};
    std::thread user([&] {
        // The thread ignores all results, since each call may meet a client or none depending on
        // timing. It never calls Init, so it cannot create a client itself.
        _TLoginResult result;
        while (!done.load()) {
            LoginSocket_SetCallback(ReportRecorder::Callback);
            LoginSocket_SetLoginInfo("0", "bob", "pw", 1, "dev", "ref");
            LoginSocket_Login();
            LoginSocket_GetLoginResult(&result);
        }
    });
    for (int i = 0; i < 40; ++i) {
        LoginSocket_Init();
        // Only every fourth round connects, 10 of the 40, so the other thread meets connected and
        // unconnected clients.
        if (i % 4 == 0) LoginSocket_ConnectServer(peer.host(), peer.port());
        LoginSocket_Uninit();
    }
    // The thread has to end before the last check, or its calls would still be running beside it.
    done = true;
    user.join();
    LoginSocket_Uninit();
    // The race leaves no client behind: the flat functions answer "no client".
    EXPECT_EQ(LoginSocket_ConnectServer(peer.host(), peer.port()), -1);
}
