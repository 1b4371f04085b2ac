// The hall's automatic login against the loopback login and web peers: the saved guest
// account's age, the account the web server hands out, the login results and the
// appearances that start a login.
#include "HallTestSupport.h"

#include "core/CoreSettingsKeys.h"
#include "core/models/Room.h"
#include "hall/HallSettingsKeys.h"
#include "platform/ui/composites/Popup.h"
#include "shell/ShellSettingsKeys.h"
#include "shell/login/LoginViewController.h"

#include <random>

using namespace platform::ui;
using platform::Value;

// Five days are 432000 seconds: an account aged 431999 still signs in, one aged exactly 432000
// does not.
TEST_F(HallTest, GuestAccountIsUsedOnlyWhileYoungerThanFiveDays) {
    struct Case {
        std::string date;
        bool used;
    };
    const std::vector<Case> cases = {
        {guestDate(431999), true}, {guestDate(432000), false}, {"not a date", true},  // counts as age 0
    };
    // The first appearance starts no login, so it is used up here and each case below gets its
    // login from appearAgain().
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        // A case before this one may have signed in, and an appearance while signed in starts no
        // login.
        UserStatus::getGlobalUserStatus()->setIsLogin(false);
        saveGuest(c.date);
        const size_t before = loginUsers().size();
        if (c.used) acceptLogin("10055");
        appearAgain();
        if (c.used) {
            ASSERT_TRUE(runUntil([&] { return UserStatus::getGlobalUserStatus()->isLogin(); }));
            EXPECT_EQ(loginUsers().back(), "10055");
            EXPECT_TRUE(UserStatus::getGlobalUserStatus()->isGuest());
        } else {
            drain();
            EXPECT_FALSE(UserStatus::getGlobalUserStatus()->isLogin());
            EXPECT_EQ(loginUsers().size(), before);
            // An account that is too old ends the attempt: it is not used, and no new one is asked
            // from the web server either. The count covers the earlier cases too, which used the
            // saved account.
            EXPECT_EQ(accountRequests(), 0u);
        }
    }
}

TEST_F(HallTest, FirstAppearanceSignedOutLogsNobodyIn) {
    // The account is fresh and the login peer is ready before the hall opens, so nothing but the
    // rule about the first appearance can hold the login back.
    saveGuest(guestDate(10));
    acceptLogin("10055");
    open();
    drain();
    EXPECT_TRUE(HallViewControl::appearedFlag());
    EXPECT_TRUE(loginUsers().empty());
    // The same account, untouched, signs in on the second appearance.
    appearAgain();
    ASSERT_TRUE(runUntil([&] { return UserStatus::getGlobalUserStatus()->isLogin(); }));
    EXPECT_EQ(loginUsers(), std::vector<std::string>{"10055"});
}

// With no guest account saved beforehand, the login asks the web server for one, signs in with it
// and keeps it under kGuestInfo, dated now, for later launches.
TEST_F(HallTest, PlainAccountFromTheWebIsSavedAndUsedAsGuest) {
    platform::LogCapture log;
    accounts.setAccount({"10077", "s3cr3tpw", "游客10077"});
    acceptLogin("10077");
    open();
    appearAgain();
    ASSERT_TRUE(runUntil([&] { return UserStatus::getGlobalUserStatus()->isLogin(); }));
    EXPECT_EQ(loginUsers(), std::vector<std::string>{"10077"});
    EXPECT_TRUE(UserStatus::getGlobalUserStatus()->isGuest());
    const auto guest = platform::UserDefaults::standard().objectForKey(settings::kGuestInfo);
    EXPECT_EQ(guest["userName"].stringValue(), "10077");
    EXPECT_EQ(guest["password"].stringValue(), "s3cr3tpw");
    EXPECT_EQ(guest["date"].stringValue(), guestDate(0));
    // The log names the account request but must not contain the password that came back.
    EXPECT_TRUE(log.contains("get7DayVip"));
    EXPECT_FALSE(log.contains("s3cr3tpw"));
}

// Unlike a plain account, this one is kept under kSevenDayVip and not as the guest, and it signs
// in as a regular user. The login waits for the offer's use().
TEST_F(HallTest, TrialAccountIsOfferedAndUsedOnlyThroughItsUseBlock) {
    accounts.setAccount({"20001234", "trialpw", "体验"});
    acceptLogin("20001234");
    open();
    appearAgain();
    ASSERT_TRUE(runUntil([&] { return offer != nullptr && hall->signIn().accountPopup() != nullptr; }));
    EXPECT_EQ(platform::UserDefaults::standard().stringForKey(settings::kSevenDayVip), "20001234");
    EXPECT_EQ(offer->userId, "20001234");
    EXPECT_EQ(offer->nickName, "体验");
    EXPECT_EQ(offer->frame().size.width, 320);
    EXPECT_EQ(offer->frame().size.height, 300);
    EXPECT_TRUE(platform::UserDefaults::standard().objectForKey(settings::kGuestInfo).isNull());
    // Gives a login started without consent the time to show up before the list is checked.
    drain();
    EXPECT_TRUE(loginUsers().empty());

    offer->use();
    // The popup is gone as soon as use() returns, while the login itself finishes later and has to
    // be waited for.
    EXPECT_EQ(hall->signIn().accountPopup(), nullptr);
    ASSERT_TRUE(runUntil([&] { return UserStatus::getGlobalUserStatus()->isLogin(); }));
    EXPECT_EQ(loginUsers(), std::vector<std::string>{"20001234"});
    EXPECT_FALSE(UserStatus::getGlobalUserStatus()->isGuest());
}

TEST_F(HallTest, DecliningTheTrialAccountLeavesTheHungUpRoomAndPresentsTheLoginScreen) {
    accounts.setAccount({"20005678", "trialpw", "体验"});
    open();
    // Stands for a room left hanging in the background; declining must post its quit notice before
    // the user goes to the login screen.
    UserStatus::getGlobalUserStatus()->setHangupAnchorView(std::make_shared<hallsupport::AnchorStandIn>());
    appearAgain();
    ASSERT_TRUE(runUntil([&] { return offer != nullptr; }));
    offer->decline();
    EXPECT_EQ(hangupPosts, std::vector<std::string>{"QuitMyHangUpRoom"});
    // The login screen comes inside a navigation controller of its own, as its first screen, and
    // is told that it was presented modally.
    auto presented = std::dynamic_pointer_cast<NavigationController>(container->presentedViewController());
    ASSERT_NE(presented, nullptr);
    auto login = std::dynamic_pointer_cast<LoginViewController>(presented->viewControllers().front());
    ASSERT_NE(login, nullptr);
    EXPECT_TRUE(login->isPresentModalViewController());
    EXPECT_TRUE(loginUsers().empty());
}

TEST_F(HallTest, AccountReplyFailuresToast) {
    struct Case {
        std::function<void()> arrange;
        std::string toast;
    };
    // A refusal shows the server's own text after a leading space; a reply that cannot be parsed
    // and a server that cannot be reached share one general text. The unreachable root comes last
    // because it stays set for whatever follows.
    const std::vector<Case> cases = {
        {[&] { accounts.refuse("今日帐号已发完"); }, " 今日帐号已发完"},
        {[&] { accounts.setRawReply("<html>busy</html>"); }, " 帐号获取失败"},
        {[&] { ServiceRoots::setWebRoot(kNowhere); }, " 帐号获取失败"},
    };
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toast);
        c.arrange();
        // (The configuration load may toast its own failure meanwhile.)
        auto shown = [&] {
            const auto texts = toastTexts();
            return std::count(texts.begin(), texts.end(), c.toast);
        };
        // Counted before the attempt, since two cases expect the same text: finding it once would
        // not show that the second attempt toasted.
        const auto before = shown();
        hall->signIn().autoLogin();
        ASSERT_TRUE(runUntil([&] { return shown() > before; }));
        // The progress view must go on failure too, or it would stay over the hall.
        EXPECT_EQ(hall->view()->viewWithTag(custom::kProgressViewTag), nullptr);
        EXPECT_FALSE(UserStatus::getGlobalUserStatus()->isLogin());
    }
}

TEST_F(HallTest, LoginFailuresToastByCodeAndAlwaysDropTheIndicator) {
    struct Case {
        int code;
        std::string toast;  // empty: none
    };
    // Codes 1, 3 and 5 each have a text of their own. Code 7 shows nothing but must still take the
    // indicator down.
    const std::vector<Case> cases = {
        {1, "您的帐号或密码有误，请重试"}, {3, " 您的IP被封..."}, {5, " 登录失败..."}, {7, ""}};
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // The test puts the indicator up itself, because autoLoginFailed() is called directly and
        // no login has shown one.
        custom::addProgressingViewToNavigationViewWithMessage(*hall, "登录中...1");
        ASSERT_TRUE(navigationIndicatorShown());
        const size_t before = toastTexts().size();
        hall->signIn().autoLoginFailed(c.code);
        EXPECT_FALSE(navigationIndicatorShown());
        if (c.toast.empty()) {
            EXPECT_EQ(toastTexts().size(), before);
        } else {
            ASSERT_EQ(toastTexts().size(), before + 1);
            EXPECT_EQ(toastTexts().back(), c.toast);
        }
    }
}

TEST_F(HallTest, LoginSuccessPostsTheUnreadSumForRegisteredUsers) {
    open();
    // Two conversations of user 10088, with 2 and 3 unread messages, give the 5 in "5/0". The
    // store is closed again before the hall's sign-in code runs.
    PDataBase store;
    store.open();
    store.insertOffMsgRegisterIsRegisterIsSetting(10088, 1, 1);
    store
        .insertChatMessageListsetUidSetFuidSetFromsexSetUnreadcountSetContentSetTimeSetRoomIDSetIconURLSetfromoNickName(
            10088, 501, 1, 2, "a", "2024-05-01 10:00:00", 0, "", "x");
    store
        .insertChatMessageListsetUidSetFuidSetFromsexSetUnreadcountSetContentSetTimeSetRoomIDSetIconURLSetfromoNickName(
            10088, 502, 1, 3, "b", "2024-05-01 10:01:00", 0, "", "y");
    store.close();
    signIn("10088");
    hall->signIn().autoLoginSuccess();
    EXPECT_EQ(newMessages, std::vector<std::string>{"5/0"});
    EXPECT_EQ(hall->navigationItem().title(), "昵称10088");

    // A guest, and a registered user without unread messages, have none: posted too, so that
    // the badge drops the count of the account signed in before.
    signIn("10088", true);
    // The unread rows of 10088 are still stored here, so the zero comes from being a guest and not
    // from an empty table.
    hall->signIn().autoLoginSuccess();
    EXPECT_EQ(newMessages, (std::vector<std::string>{"5/0", "0/0"}));
    store.open();
    // Now the user is registered again but the rows are gone: the zero has to be posted in this
    // case as well.
    store.deleteAllOffListByUid(10088);
    store.close();
    signIn("10088");
    hall->signIn().autoLoginSuccess();
    EXPECT_EQ(newMessages, (std::vector<std::string>{"5/0", "0/0", "0/0"}));
}

TEST_F(HallTest, FirstLaunchEntersOneRoomOnce) {
    auto& defaults = platform::UserDefaults::standard();
    open();
    defaults.setBoolForKey(true, settings::kFirstLaunch);
    signIn("10088");

    // An empty list enters nothing but the entry counts as done.
    hall->signIn().autoLoginSuccess();
    EXPECT_TRUE(defaults.boolForKey(settings::kFirstEnterRoom));
    drain();
    EXPECT_TRUE(anchors.empty());

    // Takes the mark back so that the entry can be tried again, this time with a room in the list.
    defaults.setBoolForKey(false, settings::kFirstEnterRoom);
    auto room = std::make_shared<Room>();
    room->setRoomId(80001);
    room->setTitle("Music room");
    // With a single room the index is 0 whatever the random number and the clock, so the room
    // entered is known.
    hall->directory().roomArray() = {room};
    hall->signIn().autoLoginSuccess();
    EXPECT_FALSE(defaults.boolForKey(settings::kHasOutRoom));
    // The entry goes on after autoLoginSuccess() returns, so it is waited for; `anchors` is read
    // under madeMutex.
    ASSERT_TRUE(runUntil([&] {
        std::lock_guard lock(madeMutex);
        return !anchors.empty();
    }));
    EXPECT_EQ(UserStatus::getGlobalUserStatus()->selRoom(), room);

    // Done once: a later success with the room not left does nothing more.
    UserStatus::getGlobalUserStatus()->setSelRoom(nullptr);
    hall->signIn().autoLoginSuccess();
    drain();
    std::lock_guard lock(madeMutex);
    EXPECT_EQ(anchors.size(), 1u);
}

TEST_F(HallTest, FirstLaunchInReviewModeEntersNoRoom) {
    auto& defaults = platform::UserDefaults::standard();
    open();
    defaults.setBoolForKey(true, settings::kFirstLaunch);
    signIn("10088");
    // The list holds a room and this is the first launch, so only this flag keeps the room from
    // being entered. The entry still counts as done and is not made up for later.
    UserStatus::getGlobalUserStatus()->setIsCheck(true);
    auto room = std::make_shared<Room>();
    room->setRoomId(80001);
    hall->directory().roomArray() = {room};
    hall->signIn().autoLoginSuccess();
    EXPECT_TRUE(defaults.boolForKey(settings::kFirstEnterRoom));
    drain();
    std::lock_guard lock(madeMutex);
    EXPECT_TRUE(anchors.empty());
    EXPECT_EQ(UserStatus::getGlobalUserStatus()->selRoom(), nullptr);
}

TEST_F(HallTest, FirstRoomIndexWrapsAndStaysInTheList) {
    struct Case {
        uint32_t random;
        int64_t seconds;
        int32_t count, index;
    };
    // The index is the sum of random number and seconds, kept to 32 unsigned bits, modulo the
    // count: 5 + 10 = 15, and 15 % 4 = 3. For 0xffffffff + 2 the sum wraps to 1. Signed arithmetic
    // could give a negative index at 0x80000000, where 2 is expected for three rooms. An empty
    // list gives -1.
    const std::vector<Case> cases = {
        {5, 10, 4, 3},
        {0x7fffffffu, 1, 3, static_cast<int32_t>(0x80000000u % 3)},  // past the signed range
        {0xffffffffu, 0, 5, static_cast<int32_t>(0xffffffffu % 5)},
        {0xffffffffu, 2, 5, 1},  // wraps to 1
        {1, 1, 0, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(HallSignIn::firstRoomIndex(c.random, c.seconds, c.count), c.index);

    // 10,000 draws against today's clock, as a first launch makes them: every one a room.
    std::mt19937 generator{20261213};
    // Large enough for the sum to wrap often: at the first draw, any random number from 2529383296
    // up passes 32 bits. The fixed seed makes a failing draw repeatable.
    const int64_t now = 1765584000;
    for (int draw = 0; draw < 10000; ++draw) {
        // List sizes run from 1 to 97 and start over, so the smallest list, where only 0 is valid,
        // is drawn many times.
        const int32_t count = 1 + draw % 97;
        const int32_t index = HallSignIn::firstRoomIndex(generator(), now + draw, count);
        ASSERT_GE(index, 0) << "draw " << draw;
        ASSERT_LT(index, count) << "draw " << draw;
    }
}

TEST_F(HallTest, SignedInAppearanceEntersTheSelectedRoom) {
    open();
    signIn("10088");
    auto room = std::make_shared<Room>();
    room->setRoomId(80001);
    // Selected after the hall has opened, so it is the next appearance that finds a signed-in user
    // with a room and enters it.
    UserStatus::getGlobalUserStatus()->setSelRoom(room);
    appearAgain();
    ASSERT_TRUE(runUntil([&] {
        std::lock_guard lock(madeMutex);
        return !anchors.empty();
    }));
    EXPECT_EQ(hall->navigationItem().title(), "昵称10088");
}

TEST_F(HallTest, InvitationsAreHeardWhileShownAndThePanelAlways) {
    open();
    signIn("10088");
    auto& center = platform::NotificationCenter::defaultCenter();
    auto anchorCount = [&] {
        std::lock_guard lock(madeMutex);
        return anchors.size();
    };

    // Covered by another screen: the invitation is not the hall's.
    hallNavigation()->pushViewControllerAnimated(std::make_shared<ViewController>(), false);
    center.post("EnterInviteRoom", std::string("80001"));
    drain();
    EXPECT_EQ(anchorCount(), 0u);

    // Shown: it enters the room, whose screen then covers the hall.
    hallNavigation()->popViewControllerAnimated(false);
    center.post("EnterInviteRoom", std::string("80001"));
    // Making the room's anchor is not enough: the notice below must be posted when the room screen
    // is already on top of the hall.
    ASSERT_TRUE(runUntil([&] { return anchorCount() == 1 && hallNavigation()->topViewController() != hall; }));
    ASSERT_EQ(panels.size(), 1u);

    // The room screen's panel notices still reach the hall.
    const size_t calls = panels[0]->calls.size();
    center.post("showOnline");
    // The panel is called before post() returns, so no wait is needed. Being covered, which made
    // the hall ignore the invitation, does not stop this notice.
    ASSERT_EQ(panels[0]->calls.size(), calls + 1);
    EXPECT_EQ(panels[0]->calls.back(), "show");
}
