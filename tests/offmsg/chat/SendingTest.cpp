// Sending from the chat screen: what reaches the peer and the store, receipts, refusals, the
// talk stamp, the length limit and the offline alerts.
#include "core/CoreNotifications.h"
#include "offmsg/chat/ChatTestSupport.h"

#include "base/CAutoLock.h"
#include "base/CMutex.h"

using namespace chattest;
namespace off = peers::offchat;

namespace {

using SendingTest = ChatTest;

// Follows one line through the peer, the list and the store. The two states run in step: sendType
// 1 is stored as fromsex 5 while sending, 0 as 4 once received, and 2 as 6 when failed.
TEST_F(SendingTest, ALineReachesThePeerAndItsReceiptMarksIt) {
    open(partner());
    send("hi");
    const auto request = chatRequest();
    ASSERT_TRUE(request);
    EXPECT_NE(request->xml.find("<Tx>hi</Tx>"), std::string::npos);
    EXPECT_EQ(request->tail.toId, kPartner);
    EXPECT_EQ(request->tail.roomIdx, kRoom);
    ASSERT_EQ(screen->wholeChatArray().size(), 1u);
    auto message = screen->wholeChatArray()[0];
    EXPECT_EQ(message->sendType, 1);
    ASSERT_EQ(stored().size(), 1u);
    EXPECT_EQ(stored()[0].fromsex, 5);
    EXPECT_EQ(stored()[0].messageContent, "hi");
    // The field is emptied only when a line is accepted; the refusals tested further down leave
    // the text in place.
    EXPECT_EQ(screen->sending().inputTextView()->text(), "");

    // A receipt names its message by a number made from the message's date, so the date must stay
    // as it was when sent.
    const int32_t serial = OffChatSocketManager::serialNumberOfDate(message->date);
    // The unmatched receipt goes first and must not keep the right one behind it from being
    // handled.
    offline.send(off::receipt(1, 0, serial + 1));  // no message of that date
    offline.send(off::receipt(1, 0, serial));
    ASSERT_TRUE(runUntil([&] { return message->sendType == 0; }));
    EXPECT_EQ(stored()[0].fromsex, 4);
}

TEST_F(SendingTest, AReceiptOtherThanOneMarksFailed) {
    open(partner());
    send("hi");
    ASSERT_TRUE(chatRequest());
    auto message = screen->wholeChatArray()[0];
    // The first argument is the result: 0 here gives sendType 2 and a stored 6, where 1 would give
    // 0 and 4.
    offline.send(off::receipt(0, 0, OffChatSocketManager::serialNumberOfDate(message->date)));
    ASSERT_TRUE(runUntil([&] { return message->sendType == 2; }));
    EXPECT_EQ(stored()[0].fromsex, 6);
}

// Messages of the same second share one serial number, so a receipt cannot say which it means. The
// newest one still sending takes it: the first receipt settles "two", the next one "one".
TEST_F(SendingTest, TwoMessagesOfOneSecondAreMarkedOneByOne) {
    open(partner());
    send("one");
    send("two");
    // Requests are counted from 0, so this waits for the second message to reach the peer.
    ASSERT_TRUE(chatRequest(1));
    auto first = screen->wholeChatArray()[0], second = screen->wholeChatArray()[1];
    // The case exists only if both dates are equal; with different dates each receipt would match
    // one message alone.
    ASSERT_EQ(first->date, second->date);
    const int32_t serial = OffChatSocketManager::serialNumberOfDate(first->date);
    offline.send(off::receipt(1, 0, serial));
    ASSERT_TRUE(runUntil([&] { return second->sendType == 0; }));
    EXPECT_EQ(first->sendType, 1);
    offline.send(off::receipt(0, 0, serial));
    ASSERT_TRUE(runUntil([&] { return first->sendType == 2; }));
    // The failed result must fall on the first message only and not overwrite the one already
    // settled.
    EXPECT_EQ(second->sendType, 0);
    const auto rows = stored();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].fromsex, 6);
    EXPECT_EQ(rows[1].fromsex, 4);
}

TEST_F(SendingTest, ASendTheManagerRefusesIsFailedAtOnce) {
    std::atomic<bool> lost{false};
    // Only its address matters: it identifies the observer when it is removed.
    int owner = 0;
    // Before the manager's handler, which observes anew at each connect.
    platform::NotificationCenter::defaultCenter().addObserver(
        notification::kOffChatSocketMessage, &owner, [&](const platform::Notification& n) {
            if (n.userInfo["message"].intValue() == WM_CONNECTION_LOST) lost = true;
            // Wakes the main loop so that runUntil tests its condition again after the flag is
            // set.
            platform::RunLoop::main().wakeUp();
        });
    manager.connectToServer();
    manager.loginWithUID(static_cast<int32_t>(kUser));
    // The fixture's connection and this one: once the peer has taken this one, close() ends it.
    ASSERT_TRUE(offline.waitClients(2));
    open(partner());
    {
        // The manager's event mutex is held from the closing of the connection until after the
        // send, and released at the end of this block. The send thus comes once the loss has been
        // announced but with the mutex still held.
        CAutoLock hold(&OffChatSocketManager::eventMutex());
        offline.close();
        ASSERT_TRUE(runUntil([&] { return lost.load(); }));
        send("hi");
    }
    // The observer refers to local variables, so it has to be gone before they are.
    platform::NotificationCenter::defaultCenter().removeObserversOf(&owner);
    ASSERT_EQ(screen->wholeChatArray().size(), 1u);
    // The message is kept and marked failed, unlike a send after disConnect(), which leaves
    // nothing in the list or the store.
    EXPECT_EQ(screen->wholeChatArray()[0]->sendType, 2);
    EXPECT_EQ(stored()[0].fromsex, 6);
    EXPECT_TRUE(alertSays(alert(), {"发送失败", "您已经离线", "取消"}));
}

TEST_F(SendingTest, ARowLeftSendingLoadsAsFailed) {
    // The second argument is 1 for an own message and 0 for the partner's. A stored 5 means no
    // receipt ever came, so it loads as failed (2), while 4 loads as received (0).
    storeRow(kPartner, 1, 5, "waiting", "2024-06-01 12:00:00");
    storeRow(kPartner, 1, 4, "done", "2024-06-01 12:00:01");
    storeRow(kPartner, 0, 1, "theirs", "2024-06-01 12:00:02");
    open(partner());
    const auto& list = screen->wholeChatArray();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->sendType, 2);
    EXPECT_EQ(list[1]->sendType, 0);
    EXPECT_EQ(list[2]->fromType, 2);
    // Own messages are aligned by their right edge, so the sum of x and width is checked; the
    // partner's are aligned by their left edge.
    EXPECT_EQ(screen->allVoiceBtnArray()[0]->frame().origin.x + screen->allVoiceBtnArray()[0]->frame().size.width, 233);
    EXPECT_EQ(screen->allVoiceBtnArray()[2]->frame().origin, (platform::ui::Point{80, 35}));
}

TEST_F(SendingTest, WithoutVipTheTalkStampPacesSends) {
    UserStatus::getGlobalUserStatus()->setIsVIP(false);
    // The timer is chosen at connecting, so the connection is made again after the VIP flag has
    // changed.
    manager.disConnect();
    manager.connectToServer();  // with the talk-stamp timer of a user without VIP
    manager.loginWithUID(static_cast<int32_t>(kUser));
    drain();
    open(partner());
    // The stamp starts at the full six seconds, so a first send is not held back.
    EXPECT_EQ(manager.talkStamp(), 6);
    send("");  // refused as empty, and the stamp restarts
    EXPECT_TRUE(alertSays(alert(), {"发送失败！", "发送的内容不能为空！", "确定"}));
    EXPECT_EQ(manager.talkStamp(), 0);
    send("hi");
    EXPECT_TRUE(toastShown("游客发言间隔6秒，无限制发言需升级到VIP"));
    EXPECT_TRUE(screen->wholeChatArray().empty());
    // The refused text stays in the field, which is why the later clicks need no typing: refused
    // at 5 seconds, sent at 6.
    EXPECT_EQ(screen->sending().inputTextView()->text(), "hi");
    advance(5);
    ASSERT_EQ(manager.talkStamp(), 5);
    screen->sending().sendMessage_Click();  // still too soon
    EXPECT_TRUE(screen->wholeChatArray().empty());
    EXPECT_EQ(screen->sending().inputTextView()->text(), "hi");
    advance(1);
    ASSERT_EQ(manager.talkStamp(), 6);
    screen->sending().sendMessage_Click();
    EXPECT_EQ(screen->wholeChatArray().size(), 1u);
}

TEST_F(SendingTest, AVipSendsTwiceInASecond) {
    open(partner());
    send("one");
    send("two");
    EXPECT_EQ(screen->wholeChatArray().size(), 2u);
    // Both messages really went out: index 1 is the second request.
    EXPECT_TRUE(chatRequest(1));
}

TEST_F(SendingTest, ThirtyUnitsAreSentThirtyOneRefused) {
    open(partner());
    const std::string thirty(30, 'a');
    send(thirty + "b");
    EXPECT_TRUE(toastShown("您一次最多只能发送30个字哦"));
    EXPECT_EQ(screen->sending().inputTextView()->text(), thirty + "b");
    EXPECT_TRUE(screen->wholeChatArray().empty());
    // Units are characters here and not bytes: one Chinese character and 29 letters are 30 units,
    // though 32 bytes in UTF-8.
    send("我" + std::string(29, 'a'));
    EXPECT_EQ(screen->wholeChatArray().size(), 1u);
}

TEST_F(SendingTest, DisconnectedTheMessageIsNotKept) {
    open(partner());
    manager.disConnect();
    send("hi");
    EXPECT_TRUE(alertSays(alert(), {"发送失败", "您已经离线", "取消"}));
    EXPECT_TRUE(screen->wholeChatArray().empty());
    EXPECT_TRUE(stored().empty());
    // The bar is at its one-line height after the refusal.
    EXPECT_EQ(screen->sending().toolbarView()->frame().size.height, 44);
}

}  // namespace
