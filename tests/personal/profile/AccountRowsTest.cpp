// The profile screen's account rows (recharge, password change, account switching), the
// log-out against the loopback offline-message server, and the back button.
#include "ProfileTestSupport.h"

#include "core/login/OffChatSocketManager.h"
#include "core/store/PDataBase.h"
#include "core/util/Additions.h"
#include "peers/base/TcpPeer.h"
#include "peers/chat/OffChatPeer.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/composites/Popup.h"
#include "shell/ShellNotifications.h"
#include "shell/ShellTexts.h"

#include <atomic>
#include <mutex>

using namespace platform::ui;

namespace {

constexpr const char* kProfile = R"({"id":10086,"login_name":"alice","screen_name":"小明","level":11})";

}  // namespace

struct AccountRowsTest : ProfileTest {
    // The session, VIP flag and server answer are set before the screen opens, since it loads from
    // them. The profile JSON keeps the login name "alice" whatever name is passed; only the
    // session's name changes. ASSERT_TRUE needs a void function, so the helper returns nothing.
    void openOwn(const std::string& name, bool vip = false) {
        signIn("10086", name, "secret");
        UserStatus::getGlobalUserStatus()->setIsVIP(vip);
        setOwnProfile(10086, "secret", kProfile);
        // Equal ids open the user's own profile. With true as the last argument the back button
        // opens the side menu, as BackOpensTheMenuOrPops shows.
        openLoaded("10086", "10086", true);
        ASSERT_TRUE(waitIndicatorGone());
    }
    std::shared_ptr<AccountScreenStandIn> top() const {
        return std::dynamic_pointer_cast<AccountScreenStandIn>(navigation->topViewController());
    }
};

TEST_F(AccountRowsTest, TrialAccountGetsThePasswordPopupFromBothRows) {
    // The stored value equals the name signed in with on the next line; the trial case rests on
    // that match.
    platform::UserDefaults::standard().setObjectForKey(platform::Value("2000123"), "7DayVip");
    openOwn("2000123");
    // Section and row: {2, 3} is the recharge row, {3, 0} the password row.
    for (const auto& at : std::vector<std::pair<int, int>>{{2, 3}, {3, 0}}) {
        SCOPED_TRACE(at.first);
        // Cleared on each turn, so a set changePwd proves that this tap made the view, not the one
        // before.
        changePwd.reset();
        tapLow(screen->valueButton(at.first, at.second));
        ASSERT_TRUE(changePwd);
        const auto popups = UiTesting::findByClass("Popup");
        ASSERT_EQ(popups.size(), 1u);
        // A tap on the dimmed background does not close it; the view's block does.
        UiTesting::tapAt(popups.front(), {5, 5});
        EXPECT_EQ(UiTesting::findByClass("Popup").size(), 1u);
        (at.first == 2 ? changePwd->useAccount : changePwd->cancel)();
        drain();
        advance(1);
        EXPECT_TRUE(UiTesting::findByClass("Popup").empty());
        // Both ways out of the popup, useAccount for the first row and cancel for the second,
        // leave the profile on top.
        EXPECT_EQ(navigation->topViewController(), screen);
    }
    // Once the password was changed the rows lead to their pages.
    platform::UserDefaults::standard().setBoolForKey(true, "haveChanged7DayVipPwd");
    // Same screen and same stored trial name as before; only the flag differs, so it is read at
    // the time of the tap.
    tapLow(screen->valueButton(3, 0));
    ASSERT_TRUE(top());
    EXPECT_EQ(top()->className(), "ChangePasswordViewController");
}

TEST_F(AccountRowsTest, PasswordRowRefusals) {
    openOwn("QQ8812345");
    tapLow(screen->valueButton(3, 0));
    EXPECT_TRUE(toastShown(texts::kNoPasswordForWeiboOrQq));
    // The name changes while the screen is open: the action looks at the current session on each
    // call, not at the name it was opened with.
    UserStatus::getGlobalUserStatus()->setUsername("Sina_bob");
    screen->account().changePswAction();
    EXPECT_EQ(toastShown(texts::kNoPasswordForWeiboOrQq), true);
    // The name is still "Sina_bob", yet the message becomes the sign-in one, so the login check
    // comes before the check of the name.
    UserStatus::getGlobalUserStatus()->setIsLogin(false);
    screen->account().changePswAction();
    EXPECT_TRUE(toastShown(texts::kSignInFirst));
    EXPECT_EQ(navigation->topViewController(), screen);
}

TEST_F(AccountRowsTest, RechargeRowOpensThePaymentPageByVipState) {
    struct Case {
        bool vip;
        std::string page, title;
    };
    for (const auto& c :
         std::vector<Case>{{true, "MobilePay/Alipayway.aspx", "充值"}, {false, "MobilePay/AlipayVip.aspx", "VIP"}}) {
        SCOPED_TRACE(c.title);
        // Opened anew for each case, because the VIP flag is set before the screen loads.
        openOwn("alice", c.vip);
        tapLow(screen->valueButton(2, 3));
        auto page = top();
        ASSERT_TRUE(page);
        EXPECT_EQ(page->className(), "RechargeView");
        EXPECT_EQ(page->titles, std::vector<std::string>{c.title});
        EXPECT_TRUE(page->loads.empty());  // 0.3 s later
        advance(PersonalInfo::kLateCall);
        ASSERT_EQ(page->loads.size(), 1u);
        // For the VIP case this is the base address, then
        // MobilePay/Alipayway.aspx?useridx=10086&username=alice&password=, the MD5 of "secret",
        // and &masterid=0.
        EXPECT_EQ(page->loads[0], web.baseUrl() + c.page + "?useridx=10086&username=alice&password=" +
                                      Additions::md5("secret") + "&masterid=0");
    }
    // Without network: the standard alert, no page.
    platform::Reachability::shared().setStatus(platform::Reachability::Status::NotReachable);
    // The loop has already made pages, so the count is compared with its value just before the
    // action.
    const size_t pages = made.size();
    screen->account().modifyRechargeAction();
    EXPECT_TRUE(std::dynamic_pointer_cast<AlertView>(UiTesting::topAlert()));
    EXPECT_EQ(made.size(), pages);
}

TEST_F(AccountRowsTest, SwitchAccountAsksTheHungUpRoomToQuitFirst) {
    openOwn("alice");
    int quits = 0;
    // The block holds a reference to the local counter, so it has to be removed before the test
    // returns.
    platform::NotificationCenter::defaultCenter().addObserver(notification::kQuitMyHangUpRoom, this,
                                                              [&](const platform::Notification&) { ++quits; });
    UserStatus::getGlobalUserStatus()->setHangupAnchorView(std::make_shared<ViewController>());
    tapLow(screen->valueButton(3, 1));
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(navigation->topViewController()->className(), "AccountManager");
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
}

TEST_F(AccountRowsTest, BackOpensTheMenuOrPops) {
    openOwn("alice");
    UiTesting::tap(screen->backBtn());
    EXPECT_TRUE(container->isLeftShown());
    // Puts the centre back in place, so the second half does not start with the menu open.
    container->showRootController(false);

    signIn("10086", "alice", "secret");
    // With false the profile is pushed on top of another screen, giving a stack of 2, and the same
    // back action pops it instead of opening the menu.
    open("10086", "10086", false);
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    screen->account().backAction();
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_FALSE(navigation->isNavigationBarHidden());
}

// Adds a loopback server and two recorders, one for the unread-count notification and one for
// socket states, to follow a log-out from outside the screen.
struct LogOutTest : AccountRowsTest {
    peers::TcpPeer offline;
    std::vector<std::string> newMessages;
    // Guards states, which the socket callback may fill on a worker thread while the test reads
    // it.
    std::mutex mutex;
    std::vector<std::pair<std::string, bool>> states;  // new state, on the main thread
    uint64_t observer = 0;

    LogOutTest() {
        // The peer is a member, so it already has its port here; the address must be set before
        // anything connects.
        OffChatSocketManager::setServerAddress(offline.host(), offline.port());
        platform::NotificationCenter::defaultCenter().addObserver(
            "offchat.new.message", this, [this](const platform::Notification& n) {
                // Joins the two counts into one string: both zero is recorded as "0/0".
                newMessages.push_back(n.userInfo["UnReadcount"].stringValue() + "/" +
                                      n.userInfo["readedCount"].stringValue());
            });
        observer = OffChatSocketManager::shareManager().addSockStateObserver(
            [this](const std::optional<std::string>&, const std::optional<std::string>& now) {
                std::lock_guard lock(mutex);
                // A missing state is kept as an empty string.
                states.emplace_back(now.value_or(""), platform::RunLoop::isMainThread());
            });
    }
    ~LogOutTest() override {
        // The observers capture this, so they go first; a state change caused by disConnect() then
        // cannot reach a fixture being torn down. The peer outlives all three calls, as members
        // are destroyed after this body.
        OffChatSocketManager::shareManager().removeSockStateObserver(observer);
        platform::NotificationCenter::defaultCenter().removeObserversOf(this);
        OffChatSocketManager::shareManager().disConnect();
    }
};

TEST_F(LogOutTest, ConfirmedLogOutEndsTheSessionAndShowsTheHall) {
    {
        PDataBase store;
        store.open();
        // Two saved logins, of which only 10086 is signed in: the log-out has to remove that one
        // and leave 10087.
        store.insertLoginSetNameSetPassWordSetLoginTime(10086, "alice", "secret", 1);
        store.insertLoginSetNameSetPassWordSetLoginTime(10087, "bob", "pw", 2);
        store.close();
    }
    openOwn("alice", true);
    ASSERT_TRUE(screen->logOutButton());
    int quits = 0;
    platform::NotificationCenter::defaultCenter().addObserver(notification::kQuitMyHangUpRoom, this,
                                                              [&](const platform::Notification&) { ++quits; });
    UserStatus::getGlobalUserStatus()->setHangupAnchorView(std::make_shared<ViewController>());

    tapLow(screen->logOutButton());
    auto alert = std::dynamic_pointer_cast<AlertView>(UiTesting::topAlert());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "确定要退出登录吗?");
    alert->tapButtonAtIndex(alert->cancelButtonIndex());  // "取消": nothing
    drain();
    EXPECT_TRUE(UserStatus::getGlobalUserStatus()->isLogin());
    // Cancelling must not even open a connection to the server.
    EXPECT_EQ(offline.clientCount(), 0u);

    tapLow(screen->logOutButton());
    alert = std::dynamic_pointer_cast<AlertView>(UiTesting::topAlert());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "确定");
    alert->tapButtonAtIndex(1);
    drain();

    // Connect, cancel the registration, disconnect: in that order, on a worker thread.
    ASSERT_TRUE(offline.waitClients(1));
    const auto frame = offline.waitCommand(peers::offchat::kRegister);
    ASSERT_TRUE(frame);
    // Bytes 0 to 3 of the payload hold the user id. The byte after them is the character '0', not
    // the number zero.
    EXPECT_EQ(peers::readU32(frame->payload, 0), 10086u);
    EXPECT_EQ(frame->payload[4], '0');
    EXPECT_TRUE(offline.waitClosed());
    // The server seeing the close does not mean that the manager has updated its own state yet, so
    // this is waited for separately.
    ASSERT_TRUE(runUntil([] { return !OffChatSocketManager::shareManager().isConnected(); }));
    {
        std::lock_guard lock(mutex);
        ASSERT_FALSE(states.empty());
        // The first state is connecting, and false says that it was reported off the main thread.
        EXPECT_EQ(states.front(), std::make_pair(std::string(OffChatSocketManager::kConnecting), false));
    }

    EXPECT_EQ(newMessages, std::vector<std::string>{"0/0"});
    // One in total over both taps, so the cancelled attempt did not ask the room to quit.
    EXPECT_EQ(quits, 1);
    auto status = UserStatus::getGlobalUserStatus();
    EXPECT_FALSE(status->isLogin());
    EXPECT_FALSE(status->isVIP());
    EXPECT_FALSE(status->userid());
    EXPECT_FALSE(status->password());
    EXPECT_FALSE(status->hangupAnchorView());
    PDataBase store;
    store.open();
    const auto saved = store.getLoginHistory();
    store.close();
    // Checked before saved[0] is read; the one left is bob's.
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].uid, 10087);
    // The hall is the centre again.
    EXPECT_EQ(container->rootViewController(), tabs);
    // Removal goes by owner, so this drops the fixture's message observer along with the counter's
    // block, which refers to a local about to go away.
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
}
