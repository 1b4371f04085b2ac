// The debate hall's side of the new-user task guide: when the pop-up opens, the hung-up room
// left first, the pop-up's buttons, the login with the task's new account against the
// loopback login server, and the entry into the guide's room.
#include "DebateHallSupport.h"

#include "debate/DebateSettingsKeys.h"
#include "shell/ShellNotifications.h"
#include "shell/ShellSettingsKeys.h"
#include "shell/guide/NewTaskViewController.h"

using namespace platform::ui;

namespace {

// The checks compare this count with an exact 0 or 1, so a pop-up opened twice fails just as a
// missing one does.
size_t popUps() { return UiTesting::findByClass("UserGuidePopView").size(); }

// Takes the pop-ups out of the view tree without pressing their buttons, so neither the task nor a
// reload of the table is set off between two checks.
void removePopUps() {
    for (const auto& pop : UiTesting::findByClass("UserGuidePopView")) pop->removeFromSuperview();
}

}  // namespace

TEST_F(DebateHallTest, TheGuideOpensAtStartUpForANewcomerOnceOrWhenAsked) {
    struct Case {
        const char* name;
        bool signedIn;
        // Level 0 in the signed-out rows is a filler, since signIn is not called for them.
        int level;
        bool finished;
        bool asked;
        size_t shown;
    };
    // Being asked outweighs both the level and the missing login: level 3 alone shows 0, level 3
    // asked shows 1, signed out asked shows 1. Without being asked, only the signed-in level 2
    // user with the task unfinished gets the pop-up.
    const Case cases[] = {
        {"level 2", true, 2, false, false, 1},       {"level 3", true, 3, false, false, 0},
        {"level 3, asked", true, 3, false, true, 1}, {"level 2, task finished", true, 2, true, false, 0},
        {"level 2, asked", true, 2, false, true, 1}, {"signed out, asked", false, 0, false, true, 1},
        {"signed out", false, 0, false, false, 0},
    };
    auto& defaults = platform::UserDefaults::standard();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The defaults are one store shared by all rows. Without this removal, the second row and
        // those after it would begin as a hall that has already been entered.
        defaults.removeObjectForKey(settings::kHaveEnterBKView);
        defaults.setBoolForKey(c.finished, settings::kHaveFinishedNewTask);
        defaults.setBoolForKey(c.asked, settings::kShowNewTask);
        // A login from the row before would otherwise carry over into the signed-out rows, which
        // come last.
        UserStatus::getGlobalUserStatus()->setIsLogin(false);
        if (c.signedIn) signIn(c.level);
        open(false);
        EXPECT_EQ(popUps(), c.shown);
        // The entry is recorded only for a signed-in user. "signed out, asked" shows the pop-up
        // and still leaves this flag false.
        EXPECT_EQ(defaults.boolForKey(settings::kHaveEnterBKView), c.signedIn);
        // The request is used up by the first start-up. In the signed-out asked row the entered
        // flag stays false, so it is this cleared request that keeps the second start-up quiet.
        EXPECT_FALSE(defaults.boolForKey(settings::kShowNewTask));
        removePopUps();

        // The second start-up of the debate hall does not open it again.
        open(false);
        EXPECT_EQ(popUps(), 0u);
        removePopUps();
    }
}

TEST_F(DebateHallTest, OpeningTheGuideLeavesTheHungUpRoomFirst) {
    signIn();
    open();
    auto kept = std::make_shared<debatehall::AnchorStandIn>();
    auto entered = std::make_shared<Room>();
    entered->setRoomId(30010);
    auto status = UserStatus::getGlobalUserStatus();
    // A hung-up room is made of two parts in the user status, the kept screen and the entered
    // room, so both are set before the notification.
    status->setHangupAnchorView(kept);
    status->setEnterRoom(entered);
    platform::NotificationCenter::defaultCenter().post(notification::kShowNewTask);
    drain();
    // Comparing the whole vector also proves that the kept screen was left once and not twice.
    EXPECT_EQ(kept->exits, std::vector<std::string>{"left"});
    EXPECT_FALSE(status->hangupAnchorView());
    EXPECT_EQ(popUps(), 1u);
}

TEST_F(DebateHallTest, ThePopUpsButtonsOpenTheTaskOrReloadTheTable) {
    open();
    hall->goToNewTaskView();
    auto pop = std::static_pointer_cast<UserGuidePopView>(UiTesting::findByClass("UserGuidePopView").at(0));
    UiTesting::tap(pop->finishButton());
    advance(0.5);
    drain();
    EXPECT_EQ(popUps(), 0u);
    EXPECT_TRUE(Application::sharedApplication().isStatusBarHidden());

    // The task screen leaving gives the status bar back and puts the hall below the bar.
    hall->guideViewWillHidden();
    EXPECT_FALSE(Application::sharedApplication().isStatusBarHidden());
    EXPECT_EQ(hall->view()->frame().origin.y, 64);
}

// Runs the same login twice and changes only the state of the guide room's topic. The pending flag
// must clear in both runs, but a room screen may appear only in the live one.
TEST_F(DebateHallTest, TheTasksNewAccountLogsInAndEntersTheGuideRoomOnlyWhenLive) {
    struct Case {
        int32_t state;
        size_t entered;
    };
    for (const Case c : {Case{Brisko::kStateLive, 1}, Case{Brisko::kStateOver, 0}}) {
        SCOPED_TRACE(c.state);
        UserStatus::getGlobalUserStatus()->setIsLogin(false);
        UserStatus::getGlobalUserStatus()->setSelRoom(nullptr);
        {
            // A room screen recorded in the live case would break the zero expected in the second
            // case. The inner block releases madeMutex before the hall opens.
            std::lock_guard lock(madeMutex);
            anchors.clear();
        }
        // Topic 20001 is live in both cases, so an entry that merely took a live topic from the
        // list would show up in the second case.
        debates.setTopics({topic(20001, Brisko::kStateLive), topic(BriskoViewController::kGuideRoomId, c.state)});
        open();
        acceptLogin("106001");
        // The login server keeps its record of users across the two cases, so the new login is
        // measured against this count.
        const size_t logins = loginUsers().size();
        hall->newTaskFinishedWithNewUserNamePwd("newbie", "pw123");
        // The wish to enter is noted at once, while the login is still under way.
        EXPECT_TRUE(hall->needGotoBkRoom());
        ASSERT_TRUE(runUntil([&] { return UserStatus::getGlobalUserStatus()->isLogin() && !hall->needGotoBkRoom(); }));
        EXPECT_EQ(loginUsers().size(), logins + 1);
        EXPECT_EQ(loginUsers().back(), "newbie");
        if (c.entered) {
            ASSERT_TRUE(runUntil([&] { return anchorCount() == 1; }));
            EXPECT_EQ(UserStatus::getGlobalUserStatus()->enterRoom()->roomId(), BriskoViewController::kGuideRoomId);
        }
        // For the topic that is over there is no event to wait for, so the queue is emptied before
        // the zero is checked.
        drain();
        EXPECT_EQ(anchorCount(), c.entered);
        // Ends this case's connection so that the next case logs in from a disconnected state.
        OffChatSocketManager::shareManager().disConnect();
    }
}

TEST_F(DebateHallTest, AFailedLoginToastsItsCodeAndALaterLoginStillEnters) {
    debates.setTopics({topic(BriskoViewController::kGuideRoomId, Brisko::kStateLive)});
    open();
    loginServer.reply(peers::login::kRequest, {peers::login::resultReply(1, "")});
    hall->newTaskFinishedWithNewUserNamePwd("newbie", "wrong");
    ASSERT_TRUE(runUntil([&] { return !toastTexts().empty(); }));
    EXPECT_EQ(toastTexts(), std::vector<std::string>{"您的帐号或密码有误，请重试"});
    // A refused login keeps the wish to enter, which is what lets the later login finish the job.
    EXPECT_TRUE(hall->needGotoBkRoom());
    EXPECT_FALSE(UserStatus::getGlobalUserStatus()->isLogin());
    drain();
    EXPECT_EQ(anchorCount(), 0u);

    acceptLogin("106001");
    // This login goes straight to AutoLogin and not through the hall's task method, so the entry
    // can only come from the flag that was kept.
    AutoLogin::getAutoLogin()->doAutoLoginSetPasswordSetGuest("newbie", "right", false);
    ASSERT_TRUE(runUntil([&] { return anchorCount() == 1; }));
    EXPECT_FALSE(hall->needGotoBkRoom());
    EXPECT_EQ(UserStatus::getGlobalUserStatus()->enterRoom()->roomId(), BriskoViewController::kGuideRoomId);
}

TEST_F(DebateHallTest, TheFinishedTaskEntersTheGuideRoomAfterTwoPointSixSeconds) {
    debates.setTopics({topic(BriskoViewController::kGuideRoomId, Brisko::kStateLive)});
    signIn();
    open();
    hall->newTaskFinishedWithGoToBkRoom();
    // 2.5 seconds must not be enough and the further 0.1 must be, which fixes the delay between
    // 2.5 and 2.6 seconds.
    advance(2.5);
    drain();
    EXPECT_EQ(anchorCount(), 0u);
    advance(0.1);
    ASSERT_TRUE(runUntil([&] { return anchorCount() == 1; }));
    EXPECT_EQ(UserStatus::getGlobalUserStatus()->selRoom()->roomId(), BriskoViewController::kGuideRoomId);
}
