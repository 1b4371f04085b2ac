// The main tab bar controller: its tabs, the unread badge, the invitations and the hang-up
// announcement.
#include "RootTestSupport.h"

#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"

#include <thread>

using namespace platform::ui;
using platform::Value;

namespace {

Value invitation(const std::string& name, int room) {
    return Value::dictionary({{"USER_NAME", Value(name)},
                              {"HEAD_PICURL", Value("http://img.corvina.cn/u/7.jpg")},
                              {"ROOM_ID", Value(static_cast<int64_t>(room))},
                              {"MSG_TEXT", Value("亲,我是" + name + ",来 音乐(" + std::to_string(room) + ")房间,我等你吆")}});
}

std::vector<PushMessage> invitationRows() {
    PDataBase store;
    store.open();
    auto rows = store.getMessageLimitCountByUidAndTypeSetTypeSetCount(-1, RootViewController::kInviteMessageType, 50);
    store.close();
    return rows;
}

}  // namespace

TEST_F(RootTest, TwoTabsBehindTheOwnBar) {
    ASSERT_EQ(root->viewControllers().size(), 2u);
    auto first = std::dynamic_pointer_cast<NavigationController>(root->viewControllers()[0]);
    auto second = std::dynamic_pointer_cast<NavigationController>(root->viewControllers()[1]);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->viewControllers().front()->className(), "HallViewControl");
    EXPECT_EQ(second->viewControllers().front()->className(), "OffMsgViewController");
    EXPECT_EQ(root->selectedIndex(), 0u);
    auto bar = root->tabBarView();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->frame().origin.y + bar->frame().size.height, root->view()->bounds().size.height);
    EXPECT_TRUE(root->notReadBtn()->isHidden());
    EXPECT_TRUE(root->notReadLabel()->isHidden());
    root->hideSScustomTab();
    EXPECT_TRUE(bar->isHidden());
    root->showSScustomTab();
    EXPECT_FALSE(bar->isHidden());
}

TEST_F(RootTest, BadgeFollowsTheUnreadCountFromAnyThread) {
    struct Case {
        int count;
        std::string text;  // empty: hidden
        double width;
    };
    const std::vector<Case> cases = {{-3, "", 0},     {0, "", 0},      {9, "9", 17},     {10, "10", 23},
                                     {99, "99", 23}, {100, "99+", 29}, {250, "99+", 29}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        root->setOffMsgUnReadCount(5);  // something shown before
        std::thread poster([count = c.count] {
            platform::NotificationCenter::defaultCenter().post(
                RootViewController::kNewOffChatMessage, nullptr,
                Value::dictionary({{"UnReadcount", Value(std::to_string(count))}, {"readedCount", Value("0")}}));
        });
        poster.join();
        drain();
        if (c.text.empty()) {
            EXPECT_TRUE(root->notReadBtn()->isHidden());
            EXPECT_TRUE(root->notReadLabel()->isHidden());
        } else {
            EXPECT_FALSE(root->notReadBtn()->isHidden());
            EXPECT_EQ(root->notReadLabel()->text(), c.text);
            EXPECT_EQ(root->notReadBtn()->frame().size.width, c.width);
        }
    }
}

TEST_F(RootTest, TabOneHidesBothBars) {
    bars().showInfoBarWithMessageIconURLRoomID("hello", std::nullopt, 80001);
    bars().showHangupInfoBarRoomNameRoomID(std::nullopt, "Music room", 80001);
    root->tabBarView()->selectedAtIndex(0);
    EXPECT_FALSE(bars().infoBar()->isHidden());
    EXPECT_FALSE(bars().hangupBar()->isHidden());
    root->tabBarView()->selectedAtIndex(1);
    EXPECT_EQ(root->selectedIndex(), 1u);
    EXPECT_TRUE(bars().infoBar()->isHidden());
    EXPECT_TRUE(bars().hangupBar()->isHidden());
    EXPECT_EQ(root->tabBarView()->currentSelectedIndex(), 1);
}

TEST_F(RootTest, InvitationsAreStoredAndAnnouncedOnTabOne) {
    auto& center = platform::NotificationCenter::defaultCenter();
    center.post(RootViewController::kNewInviteCommunityMsg, invitation("小王", 80001));
    auto rows = invitationRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(bars().infoBar()->isHidden());  // tab 0: stored only

    root->tabBarView()->selectedAtIndex(1);
    center.post(RootViewController::kNewInviteCommunityMsg, invitation("小李", 80002));
    rows = invitationRows();
    ASSERT_EQ(rows.size(), 2u);  // each invitation keeps its own row
    EXPECT_NE(rows[0].messageid(), rows[1].messageid());
    EXPECT_FALSE(bars().infoBar()->isHidden());
    EXPECT_EQ(bars().infoBar()->inforLabel()->text(), "小李 刚给您发来一个房间邀请，点击进入");
    EXPECT_EQ(bars().infoBar()->roomID(), 80002);
}

TEST_F(RootTest, HangUpAnnouncementShowsItsBarOnEitherTab) {
    for (int tab : {0, 1}) {
        SCOPED_TRACE(tab);
        root->tabBarView()->selectedAtIndex(tab);
        platform::NotificationCenter::defaultCenter().post(
            RootViewController::kHangupRoomMsg,
            Value::dictionary({{"ROOM_NAME", Value("Music room")},
                               {"ROOM_ICONURL", Value("http://img.corvina.cn/r/1.jpg")},
                               {"ROOM_ID", Value(static_cast<int64_t>(80001))}}));
        EXPECT_FALSE(bars().hangupBar()->isHidden());
        EXPECT_EQ(bars().hangupBar()->inforLabel()->text(), "80001(Music room)");
        bars().hideHangupBarAtOnce();
    }
}

TEST_F(RootTest, InvitationIdsStayUniqueWhenTheClockStands) {
    const int64_t a = RootViewController::nextInviteMessageId();
    const int64_t b = RootViewController::nextInviteMessageId();
    EXPECT_GT(b, a);
}
