// The account screen against the loopback web server's profile page.
#include "shell/ScreenTestSupport.h"

#include "account/AccountScreens.h"
#include "account/displays/ShowAccountViewController.h"
#include "core/session/FileHelperAPI.h"
#include "peers/web/ProfileRoutes.h"
#include "peers/web/ServiceWebPeer.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/testing/UiTesting.h"

using namespace platform::ui;
using peers::ProfileRoutes;

// Signs a user in against a web peer of the test's own. The peer is declared before the routes
// because they are built on a reference to it. GoogleTest makes a new fixture for each test, so
// the request counts start from zero.
struct ShowAccountTest : ScreenTest {
    peers::ServiceWebPeer peer;
    ProfileRoutes profiles{peer};
    void SetUp() override {
        ServiceRoots::setWebRoot(peer.baseUrl());
        // The two profiles differ on purpose in form as well as in value: ownscore is the string
        // "7" in one and the number 0 in the other, and the levels 11 and 200 give a short name
        // and an empty one on this screen.
        profiles.setProfile(10086, "pw", R"({"id":10086,"login_name":"ming","level":11,"ownscore":"7","point":400})");
        profiles.setProfile(10087, "pw2", R"({"id":10087,"login_name":"hong","level":200,"ownscore":0,"point":5})");
        signIn("10086", "pw");
    }
    // Writes the shared user status directly. A screen already open learns of the change at its
    // next viewWillAppear.
    static void signIn(const std::string& uid, const std::string& password) {
        auto status = UserStatus::getGlobalUserStatus();
        status->setIsLogin(true);
        status->setUserid(uid);
        status->setPassword(password);
    }
    static bool toastShows(const std::string& text) {
        // Several toasts may be up at once, so any one with exactly this text ends the wait.
        return runUntil([&] {
            for (const auto& v : UiTesting::findByClass("Toast"))
                if (std::static_pointer_cast<Toast>(v)->text() == text) return true;
            return false;
        });
    }
};

// Each row holds a level, the name this screen gives it and the name the profile table gives it.
// They part at 11 ("vip" against "VIP1") and at 12, 14 and 200, where the screen shows nothing;
// the other rows agree.
TEST(AccountLevelNames, DiffersFromTheProfileTable) {
    const std::vector<std::tuple<int, const char*, const char*>> cases = {
        {10, "普通用户", "普通用户"},
        {11, "vip", "VIP1"},
        {12, "", "VIP2"},
        {14, "", "VIP5"},
        {21, "1星主持", "1星主持"},
        {26, "超级主持", "超级主持"},
        {30, "大亨", "大亨"},
        {36, "代理", "代理"},
        {200, "", "财主"},
        {300, "超管", "超管"},
        {500, "巡管", "巡管"},
    };
    for (const auto& [level, here, there] : cases) {
        EXPECT_EQ(ShowAccountViewController::getStatusGender(level, 1), here) << level;
        EXPECT_EQ(BKUser::getStatusStringByLevel(level), there) << level;
    }
}

TEST_F(ShowAccountTest, ShowsTheAccountAndReloadsOnlyForAnotherUser) {
    auto screen = ShowAccountViewController::make();
    auto navigation = showInNavigation(screen);
    // The gold label is the sign that the reply has arrived, so the labels below can be read
    // without waiting. Mind the crossed names: gold shows the reply's point (400), while the point
    // label shows its ownscore (7).
    ASSERT_TRUE(runUntil([&] { return screen->goldContentLabel()->text() == "400"; }));
    EXPECT_EQ(screen->nameContentLable()->text(), "ming");
    EXPECT_EQ(screen->numberContentLabel()->text(), "10086");
    EXPECT_EQ(screen->levelContentLable()->text(), "vip");
    EXPECT_EQ(screen->pointContentLabel()->text(), "7");
    EXPECT_EQ(screen->nameLabel()->textColor(), FileHelperAPI::colorWithHexString1("#a5a5a5"));
    EXPECT_EQ(screen->nameContentLable()->textColor(), FileHelperAPI::colorWithHexString1("#474747"));
    EXPECT_EQ(screen->currentUserId(), 10086);
    EXPECT_EQ(peer.requestCount(ProfileRoutes::kLoadPath), 1u);

    screen->viewWillAppear(false);  // the same user: nothing is loaded
    drain();
    EXPECT_EQ(peer.requestCount(ProfileRoutes::kLoadPath), 1u);

    signIn("10087", "pw2");
    screen->viewWillAppear(false);
    // The name has to change from "ming" to "hong", so the wait cannot end on the first user's
    // texts. Level 200 then empties the level label that read "vip".
    ASSERT_TRUE(runUntil([&] { return screen->nameContentLable()->text() == "hong"; }));
    EXPECT_EQ(screen->levelContentLable()->text(), "");
    EXPECT_EQ(peer.requestCount(ProfileRoutes::kLoadPath), 2u);
}

TEST_F(ShowAccountTest, RefusalAndFailureToasts) {
    // Set before the screen is made, so its first load meets the refusal. The toast carries the
    // reply's own msg, and the name stays empty.
    profiles.setLoadReply(R"({"code":"A40000","msg":"密码错误"})");
    auto screen = ShowAccountViewController::make();
    showInNavigation(screen);
    ASSERT_TRUE(toastShows("密码错误"));
    EXPECT_EQ(screen->nameContentLable()->text(), "");

    // An array has no msg to show, so the screen falls back on its own failure text. Another user
    // signs in first because a changed user is what makes viewWillAppear load again.
    profiles.setLoadReply("[]");
    signIn("10087", "pw2");
    screen->viewWillAppear(false);
    ASSERT_TRUE(toastShows("获取用户信息失败"));
}

TEST_F(ShowAccountTest, SignedOutShowsAnAlertThatOnlyCloses) {
    // Undoes the sign-in of SetUp, and must come before the screen is shown.
    UserStatus::getGlobalUserStatus()->setIsLogin(false);
    auto screen = ShowAccountViewController::make();
    auto navigation = showInNavigation(screen);
    ASSERT_TRUE(runUntil([] { return UiTesting::topAlert() != nullptr; }));
    auto alert = std::dynamic_pointer_cast<AlertView>(UiTesting::topAlert());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "您未登录！");
    // Closing the alert must neither leave the screen nor start a load: the stack still holds one
    // controller and the peer has counted no request.
    ASSERT_TRUE(UiTesting::tapAlertButton(1));
    ASSERT_TRUE(runUntil([] { return UiTesting::topAlert() == nullptr; }));
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_EQ(peer.requestCount(ProfileRoutes::kLoadPath), 0u);
}

TEST_F(ShowAccountTest, BackLeavesThePaymentScreenToo) {
    AccountScreens::registerScreens();
    auto hall = std::make_shared<ViewController>();
    auto navigation = showInNavigation(hall);
    // A plain controller takes the payment screen's place between the hall and the account screen.
    // The stack is three deep, and one back action must bring it down to the hall.
    navigation->pushViewControllerAnimated(std::make_shared<ViewController>(), false);
    auto screen = std::dynamic_pointer_cast<ShowAccountViewController>(
        ScreenRegistry::makeViewController("ShowAccountViewController"));
    ASSERT_TRUE(screen);
    navigation->pushViewControllerAnimated(screen, false);
    screen->backAction();
    ASSERT_TRUE(runUntil([&] { return navigation->viewControllers().size() == 1; }));
    EXPECT_EQ(navigation->topViewController(), hall);

    // Pushed straight onto the root, back pops just this screen.
    auto second = ShowAccountViewController::make();
    navigation->pushViewControllerAnimated(second, false);
    second->backAction();
    ASSERT_TRUE(runUntil([&] { return navigation->viewControllers().size() == 1; }));
}
