// The more tab: each row opens its screen, the log-in / log-out button follows the login
// state, and a log-out clears the session unless a room is hung up.

#include "core/session/UserStatus.h"
#include "core/store/PDataBase.h"
#include "core/util/AlertViewBlocks.h"
#include "personal/AboutMe.h"
#include "personal/MoreControl.h"
#include "personal/PersonalScreens.h"
#include "platform/services/ServiceScript.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/testing/UiTesting.h"
#include "shell/AppDelegate.h"
#include "shell/AppKeys.h"
#include "shell/IPersonalInfo.h"
#include "shell/ISetView.h"
#include "shell/ScreenTestSupport.h"
#include "shell/tabbar/RootViewController.h"
#include "shell/tabbar/SSCustomTabBarView.h"

#include <string>
#include <vector>

using namespace platform::ui;

namespace {

// A screen made by name that remembers the ids it was given.
class StandInScreen : public ViewController, public IPersonalInfo, public ISetView {
public:
    explicit StandInScreen(std::string name) : m_name(std::move(name)) {}
    std::string className() const override { return m_name; }
    // Records the flag in place of acting on it; the field below starts as true, so a false there
    // can come only from a write after construction.
    void setIsFromMenuView(bool fromMenu) override { isFromMenu = fromMenu; }
    void setSelfId(const std::string& id) override { selfId = id; }
    void setOtherId(const std::string& id) override { otherId = id; }
    void setUserFaceUrl(const std::string& url) override { faceUrl = url; }
    bool isFromMenu = true;
    std::string selfId, otherId, faceUrl;

private:
    std::string m_name;
};

}  // namespace

// Each test starts with MoreControl as the root of its own navigation stack and a separate
// RootViewController that supplies the custom tab bar. A pushed screen therefore shows up as a
// second entry on the stack, and a row that opens nothing leaves the count at 1.
class MoreControlTest : public ScreenTest {
protected:
    static constexpr const char* kStandIns[] = {"SetView",      "PersonalInfo",    "NewAccountManageViewController",
                                                "Instructions", "HallViewControl", "OffMsgViewController"};

    MoreControlTest() {
        // The delegate is set before any screen is made, so it is already in place when the
        // screens are built.
        Application::sharedApplication().setDelegate(app);
        // The module's own screens first: the stand-ins replace those of the same name.
        PersonalScreens::registerScreens();
        for (const char* name : kStandIns) {
            ScreenRegistry::registerViewController(
                name, [n = std::string(name)] { return std::make_shared<StandInScreen>(n); });
        }
        tabs = RootViewController::make();
        // Called for its effect, the returned view is dropped. The tests read tabs->tabBarView()
        // later without asking for view() themselves.
        tabs->view();
        app->setTabBarController(tabs);
        // The cast gives null if the name is registered for another class. Fatal gtest asserts
        // cannot be used in a constructor, so the null check stands in the first test.
        more = std::dynamic_pointer_cast<MoreControl>(ScreenRegistry::makeViewController("MoreControl"));
        navigation = showInNavigation(more);
        drain();
    }

    // Writes straight into the global UserStatus, without going through a login screen. With guest
    // set the user is logged in by flag, but the button still offers a login (see
    // ButtonTextFollowsTheLoginState).
    void signIn(const std::string& id, bool guest = false) {
        auto status = UserStatus::getGlobalUserStatus();
        status->setIsLogin(true);
        status->setIsGuest(guest);
        status->setUserid(id);
        status->setPassword("secret");
    }
    // Takes section first, while the index path factory takes row first: select(1, 2) means
    // section 1, row 2, the about row. The delegate method is called directly, and drain() runs
    // the queued work before the caller checks anything.
    void select(int section, int row) {
        more->tableViewDidSelectRowAtIndexPath(*more->moreTable(), IndexPath::indexPathForRowInSection(row, section));
        drain();
    }
    std::string top() const { return navigation->topViewController()->className(); }
    // Null both when no alert is up and when the topmost one is of another class.
    static std::shared_ptr<AlertView> alert() { return std::dynamic_pointer_cast<AlertView>(UiTesting::topAlert()); }
    // Calls the appearance hook by hand, so a test can change the session or pop a screen and then
    // have the settings bring their bar and button up to date.
    void reappear() {
        more->viewWillAppear(false);
        drain();
    }

    // Declared first, so it is released last: members are destroyed in reverse order, and the
    // delegate stays alive while the tabs and screens go.
    std::shared_ptr<AppDelegate> app = AppDelegate::make();
    std::shared_ptr<RootViewController> tabs;
    std::shared_ptr<MoreControl> more;
    std::shared_ptr<NavigationController> navigation;
};

TEST_F(MoreControlTest, RowsOpenTheirScreensWithTheBottomBarHidden) {
    signIn("1234");
    UserStatus::getGlobalUserStatus()->setFaceImageUrl("http://127.0.0.1/Avatar/faces/1234.jpg");
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->navigationItem().title(), "设置");
    struct Case {
        int section, row;
        std::string screen;
    };
    // Row {1, 1} is left out because it pushes no screen; the feedback tests cover it.
    const std::vector<Case> cases = {{0, 0, "SetView"},
                                     {0, 1, "PersonalInfo"},
                                     {0, 2, "NewAccountManageViewController"},
                                     {1, 0, "Instructions"},
                                     {1, 2, "AboutMe"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        // The row before has hidden the custom bar. It must be visible again here, or the hidden
        // check after select() would pass without this row doing anything.
        reappear();
        ASSERT_FALSE(tabs->tabBarView()->isHidden());
        select(c.section, c.row);
        ASSERT_EQ(top(), c.screen);
        EXPECT_TRUE(navigation->topViewController()->hidesBottomBarWhenPushed());
        // The custom tab bar goes too: it would lie over the pushed screen's last rows.
        EXPECT_TRUE(tabs->tabBarView()->isHidden());
        if (c.screen == "PersonalInfo") {
            auto info = std::dynamic_pointer_cast<StandInScreen>(navigation->topViewController());
            // Both ids are the signed-in user's, which means the row opens the user's own profile.
            EXPECT_EQ(info->selfId, "1234");
            EXPECT_EQ(info->otherId, "1234");
            EXPECT_EQ(info->faceUrl, "http://127.0.0.1/Avatar/faces/1234.jpg");  // the user's own picture
        }
        // Popped without animation, so the stack is back to its root before the next case and
        // top() cannot report the previous screen.
        navigation->popToRootViewControllerAnimated(false);
        drain();
    }
}

TEST_F(MoreControlTest, AboutHidesBothBarsAndAppearanceShowsTheCustomBar) {
    reappear();
    EXPECT_FALSE(tabs->tabBarView()->isHidden());
    // The table lies below the bar, with the log-out button in the row the table shows.
    EXPECT_EQ(more->view()->convertPointToView({0, 0}, nullptr).y, 64);
    // The button sits in section 3, row 0; the factory takes the row first, hence (0, 3).
    auto buttonRow = more->moreTable()->cellForRowAtIndexPath(IndexPath::indexPathForRowInSection(0, 3));
    ASSERT_TRUE(buttonRow);
    EXPECT_TRUE(more->loginButton()->isDescendantOfView(buttonRow.get()));
    select(1, 2);
    EXPECT_TRUE(tabs->tabBarView()->isHidden());
    // So does the about page: its logo is not under the bar.
    auto about = std::dynamic_pointer_cast<AboutMe>(navigation->topViewController());
    ASSERT_TRUE(about);
    EXPECT_EQ(about->view()->convertPointToView({0, 0}, nullptr).y, 64);
    navigation->popToRootViewControllerAnimated(false);
    reappear();
    EXPECT_FALSE(tabs->tabBarView()->isHidden());
}

// The about page is pushed with both bars hidden: its back button is the way to the settings,
// which show the custom bar again. Opened as the root of a stack (the side menu) it has none.
TEST_F(MoreControlTest, TheAboutPageLeadsBackToTheSettings) {
    select(1, 2);
    auto about = std::dynamic_pointer_cast<AboutMe>(navigation->topViewController());
    ASSERT_TRUE(about);
    const auto& back = about->navigationItem().leftBarButtonItems();
    ASSERT_FALSE(back.empty());
    // The last of the left items carries the view to tap. The emptiness assert above is needed,
    // since back() on an empty vector is undefined.
    ASSERT_TRUE(UiTesting::tap(back.back()->customView()));
    // Waits for the same MoreControl instance, not just for any settings screen. No reappear()
    // follows, so the bar checked next was brought back by the return itself.
    EXPECT_TRUE(runUntil([this] { return navigation->topViewController() == more; }));
    EXPECT_FALSE(tabs->tabBarView()->isHidden());

    auto root = AboutMe::make();
    showInNavigation(root);
    EXPECT_TRUE(root->navigationItem().leftBarButtonItems().empty());
}

TEST_F(MoreControlTest, FeedbackRatingAndSingRows) {
    auto& script = platform::services::ServiceScript::shared();
    // Where the feedback service is there, its own screen shows and the row says nothing more.
    script.setFlag("feedback", "available", true);
    select(1, 1);
    const auto shown = script.calls("feedback", "showFeedback");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].arguments["appKey"].string(), kFeedbackAppKey);
    EXPECT_EQ(alert(), nullptr);
    // The script is a shared object, so the flag is put back; RowsToServicesThatAreNotHereSaySo
    // expects the service to be absent.
    script.setFlag("feedback", "available", false);

    select(2, 0);
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->message(), "非常感谢您的支持！！！");
    // Closed before the next row, so that this alert does not stay on top of the stack.
    alert()->tapButtonAtIndex(0);
    drain();

    select(2, 1);
    ASSERT_FALSE(Application::sharedApplication().openedURLs().empty());
    EXPECT_EQ(Application::sharedApplication().openedURLs().back(), MoreControl::kSingStoreUrl);
    // Neither feedback, rating nor the sing row pushed a screen: only the root is left.
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

// The outside services the rows lead to are not here: each row says why nothing opens.
TEST_F(MoreControlTest, RowsToServicesThatAreNotHereSaySo) {
    const struct {
        int section, row;
        const char* says;
    } cases[] = {{1, 1, MoreControl::kNoFeedbackService}, {2, 1, MoreControl::kNoStore}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        select(c.section, c.row);
        ASSERT_NE(alert(), nullptr);
        EXPECT_EQ(alert()->message(), c.says);
        alert()->tapButtonAtIndex(0);
        drain();
        // With one alert dismissed none may be left, so the row raised exactly one.
        EXPECT_EQ(alert(), nullptr);
        EXPECT_EQ(navigation->viewControllers().size(), 1u);
    }
}

TEST_F(MoreControlTest, ProfileSignedOutOffersTheLoginScreen) {
    // No signIn() here: the test relies on starting signed out.
    select(0, 1);
    auto shown = alert();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->message(), "您未登录！");
    EXPECT_EQ(top(), "MoreControl");
    // Button 1 is the one that leads to the login screen.
    shown->tapButtonAtIndex(1);
    drain();
    EXPECT_EQ(top(), "LoginViewController");
}

TEST_F(MoreControlTest, ButtonTextFollowsTheLoginState) {
    struct Case {
        bool login, guest;
        std::string title;
    };
    // A guest counts as signed out: {true, true} gives the same title as {false, false}, and only
    // a login that is not a guest's offers the log-out.
    const std::vector<Case> cases = {{false, false, "登录"}, {true, true, "登录"}, {true, false, "退出登录"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        auto status = UserStatus::getGlobalUserStatus();
        status->setIsLogin(c.login);
        status->setIsGuest(c.guest);
        reappear();
        // The cell is asked for because of its effect, so that the button's row is set up for the
        // current state before the title is read.
        more->moreTable()->cellForRowAtIndexPath(IndexPath::indexPathForRowInSection(0, 3));
        EXPECT_EQ(more->loginButton()->currentTitle(), c.title);
    }
    // The last case left the user logged in. Without this the button would ask for a log-out
    // instead of opening the login screen.
    UserStatus::getGlobalUserStatus()->setIsLogin(false);
    more->loginButtonAction();
    drain();
    EXPECT_EQ(top(), "LoginViewController");
}

TEST_F(MoreControlTest, LogOutIsRefusedWhileARoomIsHungUp) {
    signIn("1234");
    UserStatus::getGlobalUserStatus()->setHangupAnchorView(std::make_shared<StandInScreen>("AnchorView"));
    more->loginButtonAction();
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->message(), "您正在房间挂机，请先退出挂机房间！");
    EXPECT_TRUE(UserStatus::getGlobalUserStatus()->isLogin());
}

TEST_F(MoreControlTest, LogOutClearsTheSessionAndTheSavedLogin) {
    signIn("1234");
    // VIP state and level are given values other than the cleared ones, so the checks at the end
    // can tell that the log-out reset them.
    UserStatus::getGlobalUserStatus()->setIsVIP(true);
    UserStatus::getGlobalUserStatus()->setBkLevel(3);
    {
        // The store lives in its own block and is closed before the log-out works on the saved
        // logins. The count of 1 shows that the later empty history comes from a deletion, not
        // from a failed insert.
        PDataBase store;
        store.open();
        store.insertLoginSetNameSetPassWordSetLoginTime(1234, "1234", "secret", 1);
        ASSERT_EQ(store.getLoginHistory().size(), 1u);
        store.close();
    }
    more->loginButtonAction();
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->message(), "确定要退出登录吗?");
    // "取消" leaves everything as it was.
    alert()->tapButtonAtIndex(0);
    drain();
    EXPECT_TRUE(UserStatus::getGlobalUserStatus()->isLogin());

    more->loginButtonAction();
    // Button 1 confirms, button 0 was the cancel tried above.
    alert()->tapButtonAtIndex(1);
    drain();
    auto status = UserStatus::getGlobalUserStatus();
    EXPECT_FALSE(status->isLogin());
    EXPECT_FALSE(status->isVIP());
    // The id and password must be absent, not merely empty strings.
    EXPECT_FALSE(status->userid().has_value());
    EXPECT_FALSE(status->password().has_value());
    EXPECT_EQ(status->bkLevel(), 0);
    EXPECT_EQ(top(), "LoginViewController");
    PDataBase store;
    store.open();
    EXPECT_TRUE(store.getLoginHistory().empty());
    store.close();
    // The static title follows the session too, without a screen being rebuilt.
    EXPECT_EQ(MoreControl::loginButtonTitle(), "登录");
}
