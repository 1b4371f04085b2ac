// The main tab bar controller: its tabs, the unread badge, the invitations and the hang-up
// announcement.
#include "RootTestSupport.h"

#include "core/CoreNotifications.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "shell/ShellNotifications.h"

#include <thread>

using namespace platform::ui;
using platform::Value;

namespace {

Value invitation(const std::string& name, int room) {
    return Value::dictionary(
        {{"USER_NAME", Value(name)},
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

TEST_F(RootTest, FiveTabsBehindTheOwnBarAndAboveIt) {
    const std::vector<std::string> titles = {"直播大厅", "辩论", "离线消息", "我的", "设置"};
    EXPECT_EQ(root->theTitleList(), titles);
    ASSERT_EQ(root->viewControllers().size(), titles.size());
    for (size_t i = 0; i < titles.size(); ++i) {
        auto nav = std::dynamic_pointer_cast<NavigationController>(root->viewControllers()[i]);
        ASSERT_TRUE(nav);
        EXPECT_EQ(nav->viewControllers().front()->className(), RootViewController::kTabScreens[i]);
        EXPECT_EQ(root->theIconList()[i].find("tab_"), 0u);
        EXPECT_EQ(root->theSelectedIconList()[i].find("tab_"), 0u);
    }
    EXPECT_EQ(root->selectedIndex(), 0u);
    auto bar = root->tabBarView();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->items().size(), titles.size());
    const double barTop = root->view()->bounds().size.height - SSCustomTabBarView::kHeight;
    EXPECT_EQ(bar->frame().origin.y, barTop);
    EXPECT_TRUE(root->notReadBtn()->isHidden());
    EXPECT_TRUE(root->notReadLabel()->isHidden());
    // Each tab's screen ends where the bar begins; with the bar hidden it has the whole height.
    for (int tab = 0; tab < static_cast<int>(titles.size()); ++tab) {
        SCOPED_TRACE(tab);
        bar->selectedAtIndex(tab);
        auto nav = std::dynamic_pointer_cast<NavigationController>(root->selectedViewController());
        EXPECT_EQ(nav->view()->frame(), Rect(0, 0, 320, barTop));
        const Rect top = nav->topViewController()->view()->frame();
        EXPECT_EQ(top, nav->screenFrame());
        EXPECT_EQ(top.origin.y + top.size.height, barTop);
        // The marker stands behind the chosen item.
        EXPECT_EQ(bar->slideLabel()->frame().x(), bar->itemAtIndex(tab)->frame().x());
    }
    root->hideSScustomTab();
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(root->selectedViewController()->view()->frame().size.height, root->view()->bounds().size.height);
    root->showSScustomTab();
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(root->selectedViewController()->view()->frame().size.height, barTop);
    // The hall under its opaque bar stays below the bar when the tab bar comes back.
    bar->selectedAtIndex(0);
    auto hall = std::dynamic_pointer_cast<NavigationController>(root->selectedViewController());
    hall->navigationBar()->setTranslucent(false);
    root->hideSScustomTab();
    root->showSScustomTab();
    EXPECT_EQ(hall->topViewController()->view()->frame(), Rect(0, 64, 320, barTop - 64));
}

// The invitation bar shows on the offline tab; its tap takes the user to the hall, whose stack
// goes back to the hall's screen, and the hall is asked once to enter the room.
TEST_F(RootTest, TheInvitationBarAwayFromTheHallLeadsIntoTheRoom) {
    ASSERT_TRUE(hall);
    auto hallNav =
        std::dynamic_pointer_cast<NavigationController>(root->viewControllers()[RootViewController::kHallTab]);
    hallNav->pushViewControllerAnimated(std::make_shared<ViewController>(), false);
    root->tabBarView()->selectedAtIndex(RootViewController::kOffMsgTab);
    platform::NotificationCenter::defaultCenter().post(notification::kNewInviteCommunityMsg, invitation("小李", 80002));
    ASSERT_FALSE(bars().infoBar()->isHidden());
    ASSERT_TRUE(platform::ui::UiTesting::tap(bars().infoBar()));
    EXPECT_EQ(root->selectedIndex(), static_cast<size_t>(RootViewController::kHallTab));
    EXPECT_EQ(root->tabBarView()->currentSelectedIndex(), RootViewController::kHallTab);
    EXPECT_EQ(hallNav->viewControllers().size(), 1u);
    EXPECT_EQ(hall->invitations, std::vector<std::string>{"80002"});
    // On the hall the hall alone takes the tap.
    platform::NotificationCenter::defaultCenter().post(notification::kEnterInviteRoom, std::string("80003"));
    EXPECT_EQ(hall->invitations, (std::vector<std::string>{"80002", "80003"}));
}

TEST_F(RootTest, BadgeFollowsTheUnreadCountFromAnyThread) {
    struct Case {
        int count;
        std::string text;  // empty: hidden
        double width;
    };
    const std::vector<Case> cases = {{-3, "", 0},    {0, "", 0},       {9, "9", 17},    {10, "10", 23},
                                     {99, "99", 23}, {100, "99+", 29}, {250, "99+", 29}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        root->setOffMsgUnReadCount(5);  // something shown before
        std::thread poster([count = c.count] {
            platform::NotificationCenter::defaultCenter().post(
                notification::kOffChatNewMessage, nullptr,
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

TEST_F(RootTest, TheOfflineTabHidesBothBars) {
    bars().showInfoBarWithMessageIconURLRoomID("hello", std::nullopt, 80001);
    bars().showHangupInfoBarRoomNameRoomID(std::nullopt, "Music room", 80001);
    root->tabBarView()->selectedAtIndex(0);
    EXPECT_FALSE(bars().infoBar()->isHidden());
    EXPECT_FALSE(bars().hangupBar()->isHidden());
    // The debate tab leaves them too; the offline tab hides both.
    root->tabBarView()->selectedAtIndex(RootViewController::kDebateTab);
    EXPECT_FALSE(bars().infoBar()->isHidden());
    root->tabBarView()->selectedAtIndex(RootViewController::kOffMsgTab);
    EXPECT_EQ(root->selectedIndex(), static_cast<size_t>(RootViewController::kOffMsgTab));
    EXPECT_TRUE(bars().infoBar()->isHidden());
    EXPECT_TRUE(bars().hangupBar()->isHidden());
    EXPECT_EQ(root->tabBarView()->currentSelectedIndex(), RootViewController::kOffMsgTab);
}

// The hang-up bar stands over the halls' own screens only: another tab's screen, or a screen
// pushed over any tab, would lie under it with nobody to answer a tap on it.
TEST_F(RootTest, TheHangupBarGoesWithOtherTabsAndPushedScreens) {
    const auto show = [] {
        bars().showInfoBarWithMessageIconURLRoomID("hello", std::nullopt, 80001);
        bars().showHangupInfoBarRoomNameRoomID(std::nullopt, "Music room", 80001);
    };
    for (int tab : {RootViewController::kPersonalTab, RootViewController::kMoreTab}) {
        SCOPED_TRACE(tab);
        root->tabBarView()->selectedAtIndex(RootViewController::kHallTab);
        show();
        root->tabBarView()->selectedAtIndex(tab);
        EXPECT_TRUE(bars().hangupBar()->isHidden());
        EXPECT_FALSE(bars().infoBar()->isHidden());  // a tap on it is taken to the hall
    }
    for (int tab : {RootViewController::kHallTab, RootViewController::kDebateTab, RootViewController::kMoreTab}) {
        SCOPED_TRACE(tab);
        root->tabBarView()->selectedAtIndex(tab);
        show();
        auto navigation = std::dynamic_pointer_cast<NavigationController>(root->selectedViewController());
        ASSERT_TRUE(navigation);
        navigation->pushViewControllerAnimated(std::make_shared<ViewController>(), false);
        EXPECT_TRUE(bars().hangupBar()->isHidden());
        EXPECT_TRUE(bars().infoBar()->isHidden());
        // Back at the tab's own screen the bars stay away until a hall shows them again.
        navigation->popViewControllerAnimated(false);
        EXPECT_TRUE(bars().hangupBar()->isHidden());
    }
    // The halls keep the bar.
    root->tabBarView()->selectedAtIndex(RootViewController::kHallTab);
    show();
    root->tabBarView()->selectedAtIndex(RootViewController::kDebateTab);
    EXPECT_FALSE(bars().hangupBar()->isHidden());
}

TEST_F(RootTest, InvitationsAreStoredAndAnnouncedOnTheOfflineTab) {
    auto& center = platform::NotificationCenter::defaultCenter();
    center.post(notification::kNewInviteCommunityMsg, invitation("小王", 80001));
    auto rows = invitationRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(bars().infoBar()->isHidden());  // tab 0: stored only

    root->tabBarView()->selectedAtIndex(RootViewController::kOffMsgTab);
    center.post(notification::kNewInviteCommunityMsg, invitation("小李", 80002));
    rows = invitationRows();
    ASSERT_EQ(rows.size(), 2u);  // each invitation keeps its own row
    EXPECT_NE(rows[0].messageid(), rows[1].messageid());
    EXPECT_FALSE(bars().infoBar()->isHidden());
    EXPECT_EQ(bars().infoBar()->inforLabel()->text(), "小李 刚给您发来一个房间邀请，点击进入");
    EXPECT_EQ(bars().infoBar()->roomID(), 80002);
}

TEST_F(RootTest, HangUpAnnouncementShowsItsBarOnEitherTab) {
    for (int tab : {RootViewController::kHallTab, RootViewController::kOffMsgTab, RootViewController::kMoreTab}) {
        SCOPED_TRACE(tab);
        root->tabBarView()->selectedAtIndex(tab);
        platform::NotificationCenter::defaultCenter().post(
            notification::kHangupRoomMsg, Value::dictionary({{"ROOM_NAME", Value("Music room")},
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
