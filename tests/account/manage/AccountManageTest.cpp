// Account management, the authorisation list and the binding screen, with the recording
// Sina Weibo and Tencent Weibo clients.
#include "account/manage/AccountBindingViewController.h"
#include "account/manage/AuthorCell.h"
#include "account/manage/AuthorViewController.h"
#include "account/manage/NewAccountManageViewController.h"
#include "account/password/ChangePasswordViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/SinaWeibo.h"
#include "platform/services/TencentWeibo.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/testing/UiTesting.h"
#include "platform/ui/views/Image.h"
#include "shell/AppDelegate.h"
#include "shell/ScreenTestSupport.h"
#include "shell/ShellSettingsKeys.h"
#include "shell/account/AccountManager.h"
#include "support/Toasts.h"

#include <chrono>

using namespace platform::ui;
using platform::Value;
namespace services = platform::services;

namespace {

// Seconds since the epoch as a fraction-bearing number, the form setExpireTime is given below,
// read from the platform's clock.
double wallSeconds() {
    return std::chrono::duration<double>(platform::Clock::current().wall().time_since_epoch()).count();
}

}  // namespace

// Puts an app delegate with both weibo clients in place, then shows an empty root screen in a
// navigation controller. The constructor's body runs after the members' initializers, so the
// delegate and root exist by then; the navigation controller is made last, once the delegate is
// set. Tests reach the clients through the delegate.
struct AccountManageTest : ScreenTest {
    std::shared_ptr<AppDelegate> app = AppDelegate::make();
    std::shared_ptr<ViewController> root = std::make_shared<ViewController>();
    std::shared_ptr<NavigationController> navigation;

    AccountManageTest() {
        Application::sharedApplication().setDelegate(app);
        app->setSinaweib(std::make_shared<services::SinaWeibo>("key", "secret", "http://www.corvina.cn/sina"));
        app->setTenXWb(std::make_shared<services::TencentWeibo>("key", "secret", "http://www.corvina.cn"));
        navigation = showInNavigation(root);
    }

    // Pushed without animation and drained, so that the caller can read the table's rows straight
    // away.
    std::shared_ptr<NewAccountManageViewController> openManage() {
        auto screen = NewAccountManageViewController::initWithNibNameBundle();
        navigation->pushViewControllerAnimated(screen, false);
        drain();
        return screen;
    }
    // Calls the table's selection handler directly, without a touch. Whether a finger could reach
    // the row is a separate question, which the first test asks with isHittable.
    static void select(const std::shared_ptr<NewAccountManageViewController>& screen, int row) {
        screen->tableViewDidSelectRowAtIndexPath(*screen->tableView(), IndexPath::indexPathForRowInSection(row, 0));
    }
    // Sets the login flag to true whatever was there, and resets the guest flag unless asked
    // otherwise. A case that needs a signed-out user must clear the flag after this call. The user
    // id stays "500" for all names, so the cases differ by name and flags.
    static void signIn(const std::string& name, bool guest = false) {
        auto status = UserStatus::getGlobalUserStatus();
        status->setIsLogin(true);
        status->setIsGuest(guest);
        status->setUserid("500");
        status->setUsername(name);
        status->setPassword("secret1");
    }
};

TEST_F(AccountManageTest, PasswordRowDecidesWhoMayChange) {
    auto screen = openManage();
    ASSERT_EQ(screen->tableViewNumberOfRowsInSection(*screen->tableView(), 0), 3);
    EXPECT_EQ(
        screen->tableView()->cellForRowAtIndexPath(IndexPath::indexPathForRowInSection(0, 0))->textLabel()->text(),
        "修改密码");
    // Every row lies below the navigation bar, where a tap reaches it.
    for (int row = 0; row < 3; ++row)
        EXPECT_TRUE(platform::ui::UiTesting::isHittable(
            screen->tableView()->cellForRowAtIndexPath(IndexPath::indexPathForRowInSection(row, 0))))
            << row;
    EXPECT_EQ(screen->tableView()->style(), TableViewStyle::Grouped);
    struct Case {
        std::string name;
        bool signedIn, guest;
        const char* text;  // nullptr: the change screen
    };
    auto& defaults = platform::UserDefaults::standard();
    defaults.setObjectForKey(Value("2000123"), "7DayVip");  // a trial account: no popup here
    // The order matters: the last case pushes the password screen and nothing pops it, while the
    // others expect the management screen still on top. A signed-out user and a guest get the same
    // text; QQ12345 and Sina_bob are refused by their names although they are signed in. The last
    // name equals the trial account stored above.
    const Case cases[] = {
        {"alice", false, false, "请先登录..."},
        {"guest1", true, true, "请先登录..."},
        {"QQ12345", true, false, "新浪微博与QQ帐号无法修改密码..."},
        {"Sina_bob", true, false, "新浪微博与QQ帐号无法修改密码..."},
        {"2000123", true, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        signIn(c.name, c.guest);
        // Comes after signIn, which has just set the flag to true.
        UserStatus::getGlobalUserStatus()->setIsLogin(c.signedIn);
        // Clears the previous case's toast, since the comparison below expects the complete list
        // to be this case's one text.
        dismissToasts();
        select(screen, 0);
        if (c.text) {
            // Read right after the selection, with no wait: the toast has to be up by the time the
            // handler returns.
            EXPECT_EQ(toastTexts(), std::vector<std::string>{c.text});
            EXPECT_EQ(navigation->topViewController(), screen);
        } else {
            EXPECT_TRUE(toastTexts().empty());
            EXPECT_TRUE(std::dynamic_pointer_cast<ChangePasswordViewController>(navigation->topViewController()));
        }
    }
}

// The room must be told to quit while the management screen is still on top, before the account
// screen is pushed over it.
TEST_F(AccountManageTest, SwitchingAccountsLeavesTheHungUpRoomFirst) {
    signIn("alice");
    UserStatus::getGlobalUserStatus()->setHangupAnchorView(std::make_shared<ViewController>());
    auto screen = openManage();
    std::vector<std::string> seen;
    // Notes which screen is on top at the moment of the post. Had the push come first, the name
    // noted would be the account screen's; a second post would add a second entry and fail the
    // comparison too.
    platform::NotificationCenter::defaultCenter().addObserver(
        "QuitMyHangUpRoom", this, [&](const auto&) { seen.push_back(navigation->topViewController()->className()); });
    select(screen, 1);
    // The observer refers to the local vector and to this fixture, so it must not outlast them.
    // Left in place, it would also answer in the second half, beside the observer added there.
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
    EXPECT_EQ(seen, std::vector<std::string>{"NewAccountManageViewController"});
    EXPECT_TRUE(std::dynamic_pointer_cast<AccountManager>(navigation->topViewController()));

    // Without a hung-up room nothing is posted.
    navigation->popViewControllerAnimated(false);
    // The pop has brought the same management screen back, so the same row can be chosen again
    // with just this one condition changed.
    UserStatus::getGlobalUserStatus()->setHangupAnchorView(nullptr);
    seen.clear();
    platform::NotificationCenter::defaultCenter().addObserver("QuitMyHangUpRoom", this,
                                                              [&](const auto&) { seen.push_back("posted"); });
    select(screen, 1);
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
    // An empty list means something because the first half has shown that this row does post when
    // a room is hung up.
    EXPECT_TRUE(seen.empty());
}

// The third row opens the account binding.
TEST_F(AccountManageTest, TheBindingRowOpensTheBindingScreen) {
    signIn("alice");
    auto screen = openManage();
    EXPECT_EQ(
        screen->tableView()->cellForRowAtIndexPath(IndexPath::indexPathForRowInSection(2, 0))->textLabel()->text(),
        "帐号绑定");
    select(screen, 2);
    EXPECT_TRUE(std::dynamic_pointer_cast<AccountBindingViewController>(navigation->topViewController()));
}

// The list begins right under the navigation bar, opaque (as the settings tab has it: the
// screen is laid out below it; the table was moved down by the bar's height once more, under
// an empty band of 64 points) or translucent (the list's inset keeps it clear of the bar).
TEST_F(AccountManageTest, TheListBeginsRightUnderTheBar) {
    signIn("alice");
    for (const bool translucent : {false, true}) {
        SCOPED_TRACE(translucent);
        const auto bar = navigation->navigationBar();
        // Set before the screen is pushed, so that its layout is made for this kind of bar.
        bar->setTranslucent(translucent);
        auto screen = openManage();
        // A null target gives window coordinates. The table's top is converted likewise, from its
        // superview, in whose coordinates its frame is given, so the two edges can be compared.
        const double barBottom = bar->convertRectToView(bar->bounds(), nullptr).maxY();
        const auto table = screen->tableView();
        const double top = table->superview()->convertRectToView(table->frame(), nullptr).minY();
        // The sum covers both layouts. With a bar ending at 64, a table at 64 without inset
        // passes, and so does one at 0 with an inset of 64; a table at 128 fails.
        EXPECT_DOUBLE_EQ(top + table->contentInset().top, barBottom);
        // Takes this pass's screen away, so that the next one is made anew under the other bar
        // setting.
        navigation->popViewControllerAnimated(false);
        drain();
    }
}

// The stored key decides the button, whatever the client's own authorisation says. The two rows
// are set up to contradict it in opposite ways: Sina Weibo is authorised but has no key and shows
// the unlocked picture, while Tencent Weibo has expired but its key is "NO" and shows the locked
// one.
TEST_F(AccountManageTest, AuthorisationListButtonsFollowTheirKeys) {
    auto& defaults = platform::UserDefaults::standard();
    // Sina Weibo: the key is missing, while the client holds a valid authorisation.
    auto sina = app->sinaweib();
    sina->setAccessToken("token");
    sina->setUserID("42");
    // A day ahead, so that isAuthValid can still be true after the tap; if it turned false, the
    // tap would have ended the authorisation.
    sina->setExpirationDate(platform::Clock::current().wall() + std::chrono::hours(24));
    // Tencent Weibo: "NO", with an expired authorisation.
    defaults.setObjectForKey(Value("NO"), settings::kCancelTen);
    auto tencent = app->tenXWb();
    tencent->setAccessToken("old");
    // A minute in the past, so the authorisation has run out before the list is opened.
    tencent->setExpireTime(wallSeconds() - 60);

    auto list = AuthorViewController::make();
    root->presentViewControllerAnimatedCompletion(list, false);
    drain();
    EXPECT_EQ(list->labView()->text(), "账号解绑");
    // The bar sits below the status bar, the list below the bar.
    EXPECT_EQ(list->labView()->superview()->convertPointToView({0, 0}, nullptr).y, 20);
    // The bar starts at 20 and the list at 64, which leaves 44 points for the bar.
    EXPECT_EQ(list->authorTableView()->frame().origin.y, 64);
    auto sinaCell = std::dynamic_pointer_cast<AuthorCell>(
        list->authorTableView()->cellForRowAtIndexPath(IndexPath::indexPathForRowInSection(0, 0)));
    auto tenCell = std::dynamic_pointer_cast<AuthorCell>(
        list->authorTableView()->cellForRowAtIndexPath(IndexPath::indexPathForRowInSection(1, 0)));
    ASSERT_TRUE(sinaCell && tenCell);
    EXPECT_EQ(sinaCell->platDesc()->text(), "新浪微博");
    EXPECT_EQ(tenCell->platDesc()->text(), "腾讯微博");

    EXPECT_EQ(sinaCell->authorBtn()->imageForState(ControlStates::Normal)->name(), "unlockBtn.png");
    // The tap's own result is not asserted, unlike the one on the other row. What counts is that
    // the authorisation is still valid and the key still empty afterwards.
    UiTesting::tap(sinaCell->authorBtn());
    EXPECT_TRUE(sina->isAuthValid());
    EXPECT_EQ(defaults.stringForKey(settings::kCancelSina), "");

    EXPECT_EQ(tenCell->authorBtn()->imageForState(ControlStates::Normal)->name(), "lockBtn.png");
    ASSERT_TRUE(UiTesting::tap(tenCell->authorBtn()));
    // The locked row does act: the client is told to cancel, the picture turns to unlocked and the
    // key goes from "NO" to "YES". The cell fetched before the tap is read again, so it has to be
    // updated in place.
    EXPECT_TRUE(services::ServiceScript::shared().wasCalled("tencentWeibo", "cancelAuth"));
    EXPECT_EQ(tenCell->authorBtn()->imageForState(ControlStates::Normal)->name(), "unlockBtn.png");
    EXPECT_EQ(defaults.stringForKey(settings::kCancelTen), "YES");
    // Checked after both taps: cancelling one service must not log the other out.
    EXPECT_FALSE(services::ServiceScript::shared().wasCalled("sina", "logOut"));

    list->backAction();
    drain();
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(AccountManageTest, SinaLoginOnTheBindingScreenIsKept) {
    auto& script = services::ServiceScript::shared();
    // The answer is queued before the row is chosen, ready for the log-in that follows. Its
    // expiresIn is a span of 3600 seconds, whereas the saved entry checked below must hold a date.
    script.push("sina", "logIn",
                Value::dictionary({{"accessToken", Value("T0K3N")},
                                   {"userID", Value("42")},
                                   {"expiresIn", Value(int64_t{3600})},
                                   {"refreshToken", Value("R3FR3SH")}}));
    auto screen = AccountBindingViewController::make();
    navigation->pushViewControllerAnimated(screen, false);
    drain();
    // This screen's client goes by the screen's own key constant, not by the key of the client
    // that the fixture gave the app delegate.
    EXPECT_EQ(screen->sinaweibo()->appKey(), AccountBindingViewController::kAppKey);
    // Fetches the cell anew at each call, so that the same helper reads the row before and after
    // the binding.
    auto rowText = [&](int row) {
        return screen->tableView()
            ->cellForRowAtIndexPath(IndexPath::indexPathForRowInSection(row, 0))
            ->textLabel()
            ->text();
    };
    // The run of spaces belongs to the row's text, so changing the padding in the screen breaks
    // these comparisons as well.
    EXPECT_EQ(rowText(0), "QQ帐号                 未绑定");
    EXPECT_EQ(rowText(1), "新浪微博帐号        未绑定");
    // Each row's text ends inside the row, before its arrow.
    for (int row = 0; row < 2; ++row) {
        auto cell = screen->tableView()->cellForRowAtIndexPath(IndexPath::indexPathForRowInSection(row, 0));
        // The label has its final width after layout, and the two measures below depend on it. The
        // first compares the width the text wants with the width it has, so a shortened text fails
        // even if the label itself fits the row.
        cell->layoutIfNeeded();
        const auto& label = *cell->textLabel();
        EXPECT_LE(label.sizeThatFits({}).width, label.bounds().width()) << row;
        EXPECT_LE(label.frame().maxX(), cell->contentView()->bounds().width()) << row;
    }
    // Opened before the log-in starts, so that whatever it writes is caught. Neither the access
    // token nor the refresh token may turn up there.
    platform::LogCapture log;
    screen->tableViewDidSelectRowAtIndexPath(*screen->tableView(), IndexPath::indexPathForRowInSection(1, 0));
    ASSERT_TRUE(runUntil([&] { return screen->sinaweibo()->isAuthValid(); }));
    // The client's authorisation turning valid ends the wait; what is still queued then gets its
    // turn before the saved entry and the row's text are read.
    drain();
    const Value saved = platform::UserDefaults::standard().objectForKey(settings::kBindingSinaWeiboAuthData);
    // The entry's names do not follow one style (refresh_token beside AccessTokenKey), and they
    // have to match exactly for the values to be found.
    EXPECT_EQ(saved["AccessTokenKey"].stringValue(), "T0K3N");
    EXPECT_EQ(saved["UserIDKey"].stringValue(), "42");
    EXPECT_EQ(saved["refresh_token"].stringValue(), "R3FR3SH");
    EXPECT_TRUE(saved["ExpirationDateKey"].isDate());
    EXPECT_EQ(rowText(1), "新浪微博帐号        已绑定");
    EXPECT_FALSE(log.contains("T0K3N"));
    EXPECT_FALSE(log.contains("R3FR3SH"));

    // A new binding screen takes the kept authorisation; removing it forgets it.
    auto again = AccountBindingViewController::make();
    // Asking for the view makes the screen load it; the kept authorisation is looked for after
    // that.
    again->view();
    EXPECT_TRUE(again->sinaweibo()->isAuthValid());
    again->removeAuthData();
    EXPECT_TRUE(platform::UserDefaults::standard().objectForKey(settings::kBindingSinaWeiboAuthData).isNull());
}

// Where the outside service is not there, each row's tap says so in an alert (and the log),
// as the program's other ways out do; nothing is bound or kept.
TEST_F(AccountManageTest, BindingRowsSayWhenTheirServiceIsNotThere) {
    auto screen = AccountBindingViewController::make();
    navigation->pushViewControllerAnimated(screen, false);
    drain();
    // Row 0 has one outcome here, row 1 two: without a scripted answer the service counts as
    // absent, and with an error the alert shows the screen's general failure text while the log
    // keeps the service's own words, "access denied".
    const struct {
        int row;
        const char* refusal;  // Sina Weibo's answer to the log-in; none: the service is not there
        const char* says;
        const char* logged;
    } cases[] = {{0, nullptr, AccountBindingViewController::kNoQQBinding, "QQ binding is not available"},
                 {1, nullptr, AccountBindingViewController::kNoSinaWeibo, services::SinaWeibo::kNotAvailable},
                 {1, "access denied", AccountBindingViewController::kSinaWeiboFailed, "access denied"}};
    // Null when no alert is up or the top one is of another kind, so it serves both to wait for
    // the alert and to check that it has gone.
    const auto alert = [] { return std::dynamic_pointer_cast<AlertView>(UiTesting::topAlert()); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        // Queued just before its own tap and not ahead of the loop, or the second case would meet
        // an answer where it needs none.
        if (c.refusal)
            services::ServiceScript::shared().push("sina", "logIn", Value::dictionary({{"error", Value(c.refusal)}}));
        // A new capture for each case, so that a line logged by an earlier one cannot satisfy the
        // check.
        platform::LogCapture log;
        // A real tap this time, so the row must also be within a finger's reach.
        ASSERT_TRUE(
            UiTesting::tap(screen->tableView()->cellForRowAtIndexPath(IndexPath::indexPathForRowInSection(c.row, 0))));
        ASSERT_TRUE(runUntil([&] { return alert() != nullptr; }));
        EXPECT_EQ(alert()->message(), c.says);
        EXPECT_TRUE(log.contains(c.logged));
        ASSERT_TRUE(UiTesting::tapAlertButton(0));
        drain();
        // The alert has to be gone before the next case, whose wait would otherwise end at once on
        // the old one.
        EXPECT_EQ(alert(), nullptr);
        EXPECT_EQ(navigation->topViewController(), screen);
    }
    // Holds for all three cases together, as nothing in the loop resets the client or the saved
    // entry.
    EXPECT_FALSE(screen->sinaweibo()->isAuthValid());
    EXPECT_TRUE(platform::UserDefaults::standard().objectForKey(settings::kBindingSinaWeiboAuthData).isNull());
}
