// Sending a chat message: refused while disconnected or after the peer dropped the socket;
// otherwise the font record and envelope as the server reads them, with the date as serial.
#include "core/CoreNotifications.h"
#include "offmsg/manager/ManagerFixture.h"

#include "base/CAutoLock.h"
#include "base/CMutex.h"
#include "core/models/BriskoChatMessage.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Charset.h"

using namespace offmsgtest;
namespace off = peers::offchat;

namespace {

using SendTest = ManagerTest;

// The conversion's result is taken without a check, so pass only text that GBK can represent.
std::string gbk(std::string_view utf8) { return *platform::utf8ToGbk(utf8); }

// A complete message whose fields differ from one another, so that a swapped pair shows up in the
// checks below. The date is ten seconds past the epoch when read at UTC+8, which is where the
// expected serial 10 comes from.
BriskoChatMessage sample() {
    BriskoChatMessage m;
    m.roomidx = 7001;
    m.date = "1970-01-01 08:00:10";
    m.fromId = 10086;
    m.userName = "小明";
    m.fromsex = 1;
    m.toId = 20005;
    m.toUserName = "小红";
    m.tosex = 2;
    m.roomName = "hall-9";
    m.messageContent = "你好/[MRF_100012";
    return m;
}

// Covers both ways of being disconnected, before the first connect and after disConnect(). The
// count taken at the server shows that the refused messages did not go out either.
TEST_F(SendTest, DisconnectedSendsNothing) {
    BriskoChatMessage m = sample();
    EXPECT_EQ(manager.sendChatMessage(m), -1);
    connectAndLogin();
    manager.disConnect();
    EXPECT_EQ(manager.sendChatMessage(m), -1);
    EXPECT_EQ(offline.commandCount(off::kChat), 0u);
}

TEST_F(SendTest, FontRecordAndEnvelopeWithTheDateAsSerial) {
    connectAndLogin();
    BriskoChatMessage m = sample();
    ASSERT_EQ(manager.sendChatMessage(m), 0);
    const auto frame = offline.waitCommand(off::kChat);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->sequence, 10u);
    off::ChatRequest request;
    ASSERT_TRUE(off::readChatRequest(*frame, request));
    // The two names travel as base64 of their GBK bytes, while the message text is plain GBK with
    // its face code left as typed.
    EXPECT_EQ(request.xml, "<Log><Fr>" + platform::base64Encode(gbk("小明")) +
                               "</Fr><Fa></Fa><B>0</B><I>0</I><U>0</U><FC>0</FC><Tx>" + gbk("你好/[MRF_100012") +
                               "</Tx><Tp></Tp><To>" + platform::base64Encode(gbk("小红")) +
                               "</To><CF>10086</CF><CT>20005</CT><Ft>Times New Roman</Ft><Fs>12</Fs><Rp>0</Rp></Log>");
    EXPECT_EQ(request.receiverText, "20005");
    EXPECT_EQ(request.tail.roomIdx, 7001);
    EXPECT_EQ(request.tail.time, "1970-01-01 08:00:10");
    EXPECT_EQ(request.tail.fromId, 10086);
    EXPECT_EQ(request.tail.fromName, off::gbkBase64("小明"));
    EXPECT_EQ(request.tail.fromSex, 1);
    EXPECT_EQ(request.tail.toId, 20005);
    EXPECT_EQ(request.tail.toName, off::gbkBase64("小红"));
    EXPECT_EQ(request.tail.toSex, 2);
    EXPECT_EQ(request.tail.roomName, "hall-9");
    EXPECT_EQ(request.tail.platform, 1);
}

TEST_F(SendTest, UnreadableDateSendsSerialZeroAndLongNamesAreCutOnACharacter) {
    connectAndLogin();
    BriskoChatMessage m = sample();
    m.date = "yesterday";
    // Thirteen characters of 3 bytes and one letter make the 40 bytes in UTF-8; in GBK they are
    // 27.
    m.userName = "一二三四五六七八九十甲乙丙a";  // 40 bytes
    ASSERT_EQ(manager.sendChatMessage(m), 0);
    const auto frame = offline.waitCommand(off::kChat);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->sequence, 0u);
    off::ChatRequest request;
    ASSERT_TRUE(off::readChatRequest(*frame, request));
    const auto name = platform::base64Decode(request.tail.fromName);
    ASSERT_TRUE(name);
    // The ten characters left take 20 bytes in GBK. A cut inside a two-byte character would not
    // convert back to exactly this text.
    EXPECT_EQ(platform::gbkToUtf8(*name), std::optional<std::string>("一二三四五六七八九十"));
}

TEST_F(SendTest, AfterThePeerDroppedTheSocketTheSendIsRefused) {
    std::atomic<bool> lost{false};
    // Its address alone matters: it identifies the observer for the removal at the end. The
    // observer's lambda refers to locals of this test, so it must be removed before they go.
    int owner = 0;
    // Runs before the manager's handler, which observes anew at each connect.
    platform::NotificationCenter::defaultCenter().addObserver(
        notification::kOffChatSocketMessage, &owner, [&](const platform::Notification& n) {
            if (n.userInfo["message"].intValue() == WM_CONNECTION_LOST) lost = true;
            platform::RunLoop::main().wakeUp();
        });
    connectAndLogin();
    {
        // The loss is not handled yet: the manager still counts itself connected.
        CAutoLock hold(&OffChatSocketManager::eventMutex());
        // With the event mutex held, the loss is announced but not yet handled. This keeps open
        // the short interval in which isConnected() is still true and the send must nevertheless
        // return -1.
        offline.close();
        ASSERT_TRUE(testsupport::runUntil([&] { return lost.load(); }));
        EXPECT_TRUE(manager.isConnected());
        BriskoChatMessage m = sample();
        EXPECT_EQ(manager.sendChatMessage(m), -1);
    }
    // The mutex is released by now, so the pending loss can be handled; the manager reports itself
    // disconnected only after that.
    settle();
    platform::NotificationCenter::defaultCenter().removeObserversOf(&owner);
    EXPECT_FALSE(manager.isConnected());
}

}  // namespace
