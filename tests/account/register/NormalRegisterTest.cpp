// Registration by account name against the loopback web and login peers.
#include "RegisterTestSupport.h"

#include "account/register/NormalRegisterViewController.h"
#include "core/store/PDataBase.h"
#include "shell/login/LoginViewController.h"
#include "shell/login/RegisterViewController.h"
#include "shell/tabbar/RootViewController.h"

using namespace platform::ui;

// Exercises registration by account name: field checks, the sex choice, the signed request, and
// the login that follows a successful registration. Tests push the screen directly or reach it
// through the login screen and chooser, which matters where the navigation stack is checked
// afterwards. They fill the fields, tap the next button, and read the outcome from toasts, the
// requests the web service received, the login peer and the success count. Screens react to
// replies only as the run loop turns, so outcomes that depend on the network are waited for.
struct NormalRegisterTest : RegisterTest {
    std::shared_ptr<NormalRegisterViewController> pushNormal() {
        auto screen = NormalRegisterViewController::make();
        navigation->pushViewControllerAnimated(screen, false);
        return screen;
    }
    // The login screen pushed, its 注册, then 普通注册 on the chooser: the registration screen (null,
    // a failure, when one of them did not show).
    std::shared_ptr<NormalRegisterViewController> normalFromTheLoginScreen() {
        auto login = LoginViewController::initWithNibNameBundle();
        navigation->pushViewControllerAnimated(login, false);
        // The next screen is read from the top of the stack right after this call, so the push has
        // to happen within it; the same holds for the chooser's action.
        login->registe();
        auto chooser = std::dynamic_pointer_cast<RegisterViewController>(navigation->topViewController());
        // EXPECT is used because an ASSERT macro returns without a value and would not compile in
        // a function that returns a pointer. The caller asserts on the null instead.
        EXPECT_TRUE(chooser) << "no chooser";
        if (!chooser) return nullptr;
        chooser->normalRegisterAction();
        auto screen = std::dynamic_pointer_cast<NormalRegisterViewController>(navigation->topViewController());
        EXPECT_TRUE(screen) << "no registration screen";
        return screen;
    }
    void fill(const std::shared_ptr<NormalRegisterViewController>& screen, const std::string& name,
              const std::string& password) {
        screen->userName()->setText(name);
        screen->password()->setText(password);
    }
};

// The checks run name, password, sex, and stop at the first failure with a single toast. The first
// case breaks all three rules and shows only the name's message; the last has a good name and
// password and so gets to the missing sex.
TEST_F(NormalRegisterTest, FieldsAreCheckedInOrder) {
    auto screen = pushNormal();
    EXPECT_TRUE(screen->userName()->isFirstResponder());
    EXPECT_TRUE(screen->password()->isSecureTextEntry());
    for (const auto& field : {screen->userName(), screen->password()}) EXPECT_GT(field->borderWidth(), 0);
    struct Case {
        std::string name, password;
        bool chooseSex;
        std::string toast;
    };
    const std::vector<Case> cases = {
        {"abcd1", "", false, "用户名格式错误"},                   // 5 characters: before the password
        {"abcdefghij1234567", "abc123", true, "用户名格式错误"},  // 17
        {"abc_1234", "abc123", true, "用户名格式错误"},
        {"abc名1234", "abc123", true, "用户名格式错误"},
        {"abcdef12", "", true, "请输入密码"},
        {"abcdef12", "123456", true, "密码格式错误"},
        {"abcdef12", "abc123", false, "请选择性别"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " / " + c.password);
        fill(screen, c.name, c.password);
        // Male is tapped only while nothing is chosen, because a second tap would flip the choice
        // to female.
        if (c.chooseSex && screen->sex().empty()) {
            ASSERT_TRUE(UiTesting::tap(screen->selectMale()));
        }
        // The buttons can change a choice but not clear it, so a case without one needs a new
        // screen. Its fields start over too, hence the second fill.
        if (!c.chooseSex && !screen->sex().empty()) {
            navigation->popViewControllerAnimated(false);
            screen = pushNormal();
            fill(screen, c.name, c.password);
        }
        ASSERT_TRUE(UiTesting::tap(screen->nextStepBtn()));
        EXPECT_EQ(toastTexts(), std::vector<std::string>{c.toast});
        dismissToasts();
    }
    drain();
    // None of the refused inputs got as far as asking the service whether the name is free. The
    // drain before this lets a stray request arrive first.
    EXPECT_EQ(requestCount("checkuid"), 0u);
}

// Once a sex is chosen, a tap on either button switches to the other value, whichever button it
// was: male gives "1", male again "0", then female "1".
TEST_F(NormalRegisterTest, SexButtonsMoveTheChoice) {
    auto screen = pushNormal();
    EXPECT_EQ(screen->sex(), "");
    ASSERT_TRUE(UiTesting::tap(screen->selectMale()));
    EXPECT_EQ(screen->sex(), "1");
    EXPECT_TRUE(screen->selectMale()->isSelected());
    EXPECT_FALSE(screen->selectFemale()->isSelected());
    ASSERT_TRUE(UiTesting::tap(screen->selectMale()));
    EXPECT_EQ(screen->sex(), "0");
    EXPECT_FALSE(screen->selectMale()->isSelected());
    EXPECT_TRUE(screen->selectFemale()->isSelected());
    ASSERT_TRUE(UiTesting::tap(screen->selectFemale()));
    EXPECT_EQ(screen->sex(), "1");
    // The terms box works as on the phone screen.
    ASSERT_TRUE(UiTesting::tap(screen->checkBox()));
    EXPECT_FALSE(screen->nextStepBtn()->isEnabled());
    ASSERT_TRUE(UiTesting::tap(screen->checkBox()));
    EXPECT_TRUE(screen->nextStepBtn()->isEnabled());
    // Return in the name field moves to the password field.
    screen->userName()->becomeFirstResponder();
    // The delegate method is called directly in place of a Return key press, so the name field is
    // given focus first.
    screen->textFieldShouldReturn(*screen->userName());
    EXPECT_TRUE(screen->password()->isFirstResponder());
}

TEST_F(NormalRegisterTest, SignsCoverNameAndPasswordAndSex) {
    for (const auto& [tapMale, sex] : {std::pair{true, "1"}, std::pair{false, "0"}}) {
        SCOPED_TRACE(sex);
        // This status is a refusal, which keeps the screen up and starts no login, so the loop can
        // pop it and run the second case.
        service.script("reg", R"({"nStatus":"1"})");
        auto screen = pushNormal();
        // The sex is part of the name, giving "user1abc" and "user0abc", so the two rounds
        // register different names.
        fill(screen, std::string("user") + sex + "abc", "abc123");
        ASSERT_TRUE(UiTesting::tap(tapMale ? screen->selectMale() : screen->selectFemale()));
        ASSERT_TRUE(UiTesting::tap(screen->nextStepBtn()));
        ASSERT_TRUE(toastShows("注册失败"));
        dismissToasts();
        // Requests pile up across the rounds; the last one belongs to this round.
        const auto reg = requests("reg").back();
        EXPECT_EQ(reg.queryValue("sex"), sex);
        EXPECT_EQ(reg.queryValue("phone"), "");
        EXPECT_EQ(reg.queryValue("authCode"), "");
        // Phone and authCode are empty and add nothing to the signed text, which leaves name,
        // password and sex. The first round signs "user1abc" + "abc123" + "1".
        EXPECT_EQ(reg.queryValue("sign"), sign(std::string("user") + sex + "abc" + "abc123" + sex));
        navigation->popViewControllerAnimated(false);
    }
}

TEST_F(NormalRegisterTest, TakenNameIsRefused) {
    service.addTaken("takenname1");
    auto screen = pushNormal();
    fill(screen, "takenname1", "abc123");
    ASSERT_TRUE(UiTesting::tap(screen->selectMale()));
    ASSERT_TRUE(UiTesting::tap(screen->nextStepBtn()));
    ASSERT_TRUE(toastShows("注册失败，该账号已被注册过!"));
    // The name check comes before the registration request, so a taken name stops the flow with no
    // reg sent.
    EXPECT_EQ(requestCount("reg"), 0u);
}

TEST_F(NormalRegisterTest, SuccessFromTheLoginScreenPopsBelowIt) {
    accept("30001");
    auto screen = normalFromTheLoginScreen();
    ASSERT_TRUE(screen);
    fill(screen, "newuser01", "abc123");
    ASSERT_TRUE(UiTesting::tap(screen->selectFemale()));
    ASSERT_TRUE(UiTesting::tap(screen->nextStepBtn()));
    // Both conditions are awaited, since the success count and the return to the root need not
    // change in the same turn.
    ASSERT_TRUE(runUntil([&] { return registeSuccesses == 1 && navigation->topViewController() == root; }));
    drain();
    // Checked again after the drain to catch a second success notice that arrives late.
    EXPECT_EQ(registeSuccesses, 1);
    // The login screen, the chooser and the registration screen have all gone, leaving the root
    // alone.
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_FALSE(navigation->isNavigationBarHidden());
    // The service keeps the password and the sex under the name; "0" is the female choice tapped
    // above.
    EXPECT_EQ(service.created().at("newuser01"), (std::pair<std::string, std::string>{"abc123", "0"}));
    const auto request = loginServer.waitCommand(peers::login::kRequest);
    ASSERT_TRUE(request);
    peers::login::LoginRequest fields;
    ASSERT_TRUE(peers::login::readLoginRequest(*request, fields));
    EXPECT_EQ(fields.user, "newuser01");
}

// The tab's badge shows the new account's unread offline messages once the registration has
// signed it in: it kept the count of the account signed in before until the list was opened.
TEST_F(NormalRegisterTest, TheTabsBadgeShowsTheNewAccountsUnreadMessages) {
    auto tabs = RootViewController::make();
    tabs->view();
    // Gives the badge a count of 5 that belongs to no stored message of the new account, so the
    // final value can only be right if it was replaced.
    platform::NotificationCenter::defaultCenter().post(
        "offchat.new.message", nullptr,
        platform::Value::dictionary({{"UnReadcount", platform::Value("5")}, {"readedCount", platform::Value("0")}}));
    ASSERT_EQ(tabs->notReadLabel()->text(), "5");
    // Messages kept for the new number (a device that had it signed in before).
    {
        PDataBase store;
        store.open();
        // The number has to equal the one accept hands out below, or the new account would have no
        // stored messages to count.
        store.insertOffMsgRegisterIsRegisterIsSetting(30001, 1, 1);
        // The arguments follow the order in the method's name: account 30001, sender 501, sender's
        // sex 1, then 2 unread. That 2 is what the badge has to show at the end.
        store
            .insertChatMessageListsetUidSetFuidSetFromsexSetUnreadcountSetContentSetTimeSetRoomIDSetIconURLSetfromoNickName(
                30001, 501, 1, 2, "a", "2024-05-01 10:00:00", 0, "", "x");
        store.close();
    }
    accept("30001");
    auto screen = normalFromTheLoginScreen();
    ASSERT_TRUE(screen);
    fill(screen, "newuser02", "abc123");
    ASSERT_TRUE(UiTesting::tap(screen->selectMale()));
    ASSERT_TRUE(UiTesting::tap(screen->nextStepBtn()));
    ASSERT_TRUE(runUntil([&] { return registeSuccesses == 1; }));
    drain();
    // 2 and not 7: the stored count takes the place of the earlier 5 and is not added to it.
    EXPECT_EQ(tabs->notReadLabel()->text(), "2");
    EXPECT_FALSE(tabs->notReadLabel()->isHidden());
}
