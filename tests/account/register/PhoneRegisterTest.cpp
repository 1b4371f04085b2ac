// Phone registration: the number, code and password screens against the loopback web and
// login peers.
#include "RegisterTestSupport.h"

#include "account/register/PhoneRegisterViewController.h"
#include "account/register/RegisterSupport.h"
#include "account/register/SetPasswordViewController.h"
#include "account/register/textRegisterViewController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "shell/login/LoginViewController.h"
#include "shell/login/RegisterViewController.h"

using namespace platform::ui;

namespace {

// Follows phone registration through its three screens. The number screen asks checkuid and then
// code, the code screen sends checkcode, and the password screen sends reg and then logs in. The
// next screen appears only after a good reply, so the fixture's helpers build on one another and
// poll the top of the navigation stack. A scripted reply replaces the service's own answer for an
// action until it is reset with std::nullopt. Results are read from toasts, the progress
// indicator, the recorded requests and the login peer.
struct Opener : LoginViewControllerDelegate {
    int successes = 0;
    void loginSuccess() override { ++successes; }
};

}  // namespace

struct PhoneRegisterTest : RegisterTest {
    // Each call pushes another number screen on top of whatever is showing, so a test can go
    // through the flow twice without unwinding the stack.
    std::shared_ptr<PhoneRegisterViewController> pushPhone() {
        auto screen = PhoneRegisterViewController::make();
        navigation->pushViewControllerAnimated(screen, false);
        return screen;
    }
    // The code screen for `number`, reached through the number screen.
    std::shared_ptr<textRegisterViewController> toCodeScreen(const std::string& number) {
        auto phone = pushPhone();
        UiTesting::typeText(phone->phoneNumText(), number);
        UiTesting::tap(phone->nextStepBtn());
        std::shared_ptr<textRegisterViewController> code;
        // The condition assigns as it tests: code holds the screen as soon as it is on top, and
        // stays null if it never gets there. The caller has to check for null.
        runUntil([&] {
            return (code = std::dynamic_pointer_cast<textRegisterViewController>(navigation->topViewController())) !=
                   nullptr;
        });
        return code;
    }
    std::shared_ptr<SetPasswordViewController> toPasswordScreen(const std::string& number) {
        auto code = toCodeScreen(number);
        // Passes the failure on, since the next lines would dereference the null screen.
        if (!code) return nullptr;
        // "123456" is the code the service accepts in these tests; "123459" is the one used for a
        // refusal.
        UiTesting::typeText(code->registerNumber(), "123456");
        UiTesting::tap(code->nextStepBtn());
        std::shared_ptr<SetPasswordViewController> password;
        runUntil([&] {
            return (password = std::dynamic_pointer_cast<SetPasswordViewController>(navigation->topViewController())) !=
                   nullptr;
        });
        return password;
    }
};

// The only test here that enters through the login screen and the chooser, so it is the one that
// checks the whole stack is unwound. The steps run in the user's order, and the recorded requests
// are compared at the end.
TEST_F(PhoneRegisterTest, WholeFlowFromTheLoginScreen) {
    const std::string number = "13800138000";
    accept("20001");
    auto opener = std::make_shared<Opener>();
    auto login = LoginViewController::initWithNibNameBundle();
    login->setDelegate(opener);
    navigation->pushViewControllerAnimated(login, false);
    login->registe();
    auto chooser = std::dynamic_pointer_cast<RegisterViewController>(navigation->topViewController());
    ASSERT_TRUE(chooser);
    chooser->phoneNumRegisterAction();
    auto phone = std::dynamic_pointer_cast<PhoneRegisterViewController>(navigation->topViewController());
    ASSERT_TRUE(phone);
    EXPECT_EQ(phone->title(), "手机号注册");
    EXPECT_EQ(phone->phoneNumText()->placeholder(), "请输入手机号码");
    EXPECT_GT(phone->phoneNumText()->borderWidth(), 0);
    EXPECT_EQ(phone->phoneNumText()->keyboardType(), KeyboardType::NumberPad);
    EXPECT_TRUE(phone->phoneNumText()->isFirstResponder());
    // typeText returns how many characters the field took; 11 means that no digit was refused.
    EXPECT_EQ(UiTesting::typeText(phone->phoneNumText(), number), 11u);
    ASSERT_TRUE(UiTesting::tap(phone->nextStepBtn()));
    // The indicator is up as soon as the tap returns, before a reply can be handled. The cast
    // gives null if something other than a ProgressHUD is showing.
    auto hud = std::dynamic_pointer_cast<ProgressHUD>(indicator(*phone));
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->labelText(), "正在发送...");
    std::shared_ptr<textRegisterViewController> code;
    ASSERT_TRUE(runUntil([&] {
        return (code = std::dynamic_pointer_cast<textRegisterViewController>(navigation->topViewController())) !=
               nullptr;
    }));
    // The number screen stays on the stack below the code screen, so its indicator must be gone or
    // it would still show on going back.
    EXPECT_FALSE(indicator(*phone));
    EXPECT_EQ(code->phoneNumber(), number);
    // The line break is part of the text, placed for the label's width with an 11-digit number.
    EXPECT_EQ(code->noticeLabel()->text(), "我们已给你的手机号码13800138000发送了一\n条验证短信。");
    UiTesting::typeText(code->registerNumber(), "123456");
    ASSERT_TRUE(UiTesting::tap(code->nextStepBtn()));
    std::shared_ptr<SetPasswordViewController> password;
    ASSERT_TRUE(runUntil([&] {
        return (password = std::dynamic_pointer_cast<SetPasswordViewController>(navigation->topViewController())) !=
               nullptr;
    }));
    // The code travels on to the password screen because the reg request carries it again, in its
    // sign as well.
    EXPECT_EQ(password->authCode(), "123456");
    password->enterPassword()->setText("abc123");
    ASSERT_TRUE(UiTesting::tap(password->finishRegister()));
    // The success notice and the return to the root are separate effects, so the wait needs both.
    ASSERT_TRUE(runUntil([&] { return registeSuccesses == 1 && navigation->topViewController() == root; }));
    drain();
    EXPECT_EQ(registeSuccesses, 1);
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_FALSE(navigation->isNavigationBarHidden());
    EXPECT_TRUE(UserStatus::getGlobalUserStatus()->isLogin());

    // What the service received, signs included.
    ASSERT_EQ(requestCount("checkuid"), 1u);
    EXPECT_EQ(requests("checkuid")[0].queryValue("uid"), number);
    ASSERT_EQ(requestCount("code"), 1u);
    // The sign grows with the step: the number alone here, number and code joined for checkcode,
    // and five parts for reg.
    EXPECT_EQ(requests("code")[0].queryValue("sign"), sign(number));
    ASSERT_EQ(requestCount("checkcode"), 1u);
    EXPECT_EQ(requests("checkcode")[0].queryValue("sign"), sign(number + "123456"));
    ASSERT_EQ(requestCount("reg"), 1u);
    const auto reg = requests("reg")[0];
    // No screen on this path asks for the sex, and the request still carries "0", which the sign
    // must include.
    EXPECT_EQ(reg.queryValue("sex"), "0");
    EXPECT_EQ(reg.queryValue("recommend"), "");
    EXPECT_EQ(reg.queryValue("pwd"), "abc123");
    // The number comes first as the account name and last as the phone, around password, code and
    // sex: "13800138000" + "abc123" + "123456" + "0" + "13800138000". The service can match the
    // sign only if the order is the same.
    EXPECT_EQ(reg.queryValue("sign"), sign(number + "abc123" + "123456" + "0" + number));
    EXPECT_EQ(service.created().count(number), 1u);
    // The login server saw the number and password; the registration was reported.
    const auto request = loginServer.waitCommand(peers::login::kRequest);
    ASSERT_TRUE(request);
    peers::login::LoginRequest fields;
    ASSERT_TRUE(peers::login::readLoginRequest(*request, fields));
    EXPECT_EQ(fields.user, number);
    EXPECT_EQ(fields.password, "abc123");
    // The report is a request of its own that may arrive after the root screen is back, so it is
    // waited for among all recorded requests.
    ASSERT_TRUE(runUntil([&] {
        for (const auto& r : web.requests())
            if (r.path == peers::UserRoutes::kMobileInfoPath && r.queryValue("type") == "6") return true;
        return false;
    }));
}

// The number must have exactly 11 digits: 10 and 12 are refused with one message and an empty
// field with another. These checks run before anything is sent, so no indicator appears and no
// checkuid arrives.
TEST_F(PhoneRegisterTest, NumberScreenChecksTheNumberAndTheTerms) {
    auto phone = pushPhone();
    struct Case {
        std::string number, toast;
    };
    for (const Case& c : {Case{"1380013800", "输入的手机号码错误"}, Case{"138001380001", "输入的手机号码错误"},
                          Case{"", "请输入您的手机号"}}) {
        // setText puts the whole value in at once, which lets a 12-digit number reach the check
        // made on the next button.
        phone->phoneNumText()->setText(c.number);
        ASSERT_TRUE(UiTesting::tap(phone->nextStepBtn()));
        EXPECT_EQ(toastTexts(), std::vector<std::string>{c.toast}) << c.number;
        dismissToasts();
        EXPECT_FALSE(indicator(*phone));
    }
    drain();
    EXPECT_EQ(requestCount("checkuid"), 0u);
    // Letters never get in.
    phone->phoneNumText()->setText("");
    // Of "1a3b" the field takes 1 and 3 and refuses the letters one at a time, so typing goes on
    // after a refused character.
    EXPECT_EQ(UiTesting::typeText(phone->phoneNumText(), "1a3b"), 2u);
    EXPECT_EQ(phone->phoneNumText()->text(), "13");
    // The terms box: unticked disables next, ticked enables it again.
    EXPECT_TRUE(phone->nextStepBtn()->isEnabled());
    ASSERT_TRUE(UiTesting::tap(phone->checkBox()));
    EXPECT_FALSE(phone->nextStepBtn()->isEnabled());
    // Selected means unticked: the first tap selects the box and withdraws the agreement, and that
    // disables the next button.
    EXPECT_TRUE(phone->checkBox()->isSelected());
    ASSERT_TRUE(UiTesting::tap(phone->checkBox()));
    EXPECT_TRUE(phone->nextStepBtn()->isEnabled());
    // The link shows the terms once the field gave up the keyboard.
    EXPECT_EQ(phone->termsLink()->titleForState(ControlStates::Normal),
              std::string("“") + custom::kAgreementTitle + "”");
    ASSERT_TRUE(UiTesting::tap(phone->termsLink()));
    // The number field had the focus since the screen appeared, so this shows that the link's tap
    // took it away.
    EXPECT_FALSE(phone->phoneNumText()->isFirstResponder());
    // The terms open as a modal view and not as a pushed screen, so they are looked up by class
    // name.
    EXPECT_FALSE(UiTesting::findByClass("BlurModalView").empty());
}

// The same code A00001 means "taken" as a reply to checkuid and "not sent" as a reply to code. In
// the last case only code is scripted, so checkuid passes and the flow gets as far as the second
// request.
TEST_F(PhoneRegisterTest, NumberScreenReplies) {
    struct Case {
        const char* name;
        const char* action;
        std::string json;
        std::string toast;
    };
    const std::vector<Case> cases = {
        {"taken", "checkuid", R"({"code":"A00001"})", "注册失败，该号码已被注册过!"},
        {"other checkuid code", "checkuid", R"({"code":"A99999"})", "网络异常"},
        {"code refused", "code", R"({"code":"A00001"})", "验证码发送失败"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.script(c.action, c.json);
        auto phone = pushPhone();
        phone->phoneNumText()->setText("13800138000");
        ASSERT_TRUE(UiTesting::tap(phone->nextStepBtn()));
        ASSERT_TRUE(toastShows(c.toast));
        // After each refusal the indicator is gone and the number screen is still on top, so the
        // user can try again.
        EXPECT_FALSE(indicator(*phone));
        EXPECT_EQ(navigation->topViewController(), phone);
        dismissToasts();
        // Takes the scripted reply back; left in place, the checkuid refusal would stop the "code
        // refused" case before its own request.
        service.script(c.action, std::nullopt);
        navigation->popViewControllerAnimated(false);
    }
}

TEST_F(PhoneRegisterTest, NotJsonAndTransportFailuresLeaveTheScreenAsItWas) {
    service.script("checkuid", "not json");
    auto phone = pushPhone();
    phone->phoneNumText()->setText("13800138000");
    ASSERT_TRUE(UiTesting::tap(phone->nextStepBtn()));
    ASSERT_TRUE(runUntil([&] { return requestCount("checkuid") == 1; }));
    // Lets 11 seconds go by so that a toast shown late, after a timer, would be seen too.
    advance(11);
    drain();
    EXPECT_TRUE(toastTexts().empty());
    EXPECT_EQ(navigation->topViewController(), phone);
    // The reply was dropped as it came: the indicator it would have taken away stays.
    EXPECT_TRUE(indicator(*phone));
    // Removed by hand because the dropped reply left it there. The wait further down then follows
    // the indicator of the second tap and not this old one.
    custom::removeProgressingView(*phone);
    // Nothing listens: the indicator goes, nothing is shown.
    ServiceRoots::setWebRoot(kNowhere);
    ASSERT_TRUE(UiTesting::tap(phone->nextStepBtn()));
    // The tap puts an indicator up, so its absence marks the failed connection as handled.
    ASSERT_TRUE(runUntil([&] { return !indicator(*phone); }));
    EXPECT_TRUE(toastTexts().empty());
}

// The button counts down from 60 and is enabled at 0; advance takes seconds, so 1 and then 59 make
// up the full minute. The restart happens on a successful reply, while a refusal skips the
// countdown.
TEST_F(PhoneRegisterTest, CodeScreenCountsDownAndSendsAgain) {
    auto code = toCodeScreen("13800138000");
    ASSERT_TRUE(code);
    EXPECT_EQ(code->title(), "填写验证码");
    EXPECT_FALSE(code->sendAgainBtn()->isEnabled());
    EXPECT_FALSE(code->nextStepBtn()->isEnabled());
    EXPECT_EQ(code->sendAgainBtn()->titleForState(ControlStates::Disabled), "60秒后");
    advance(1);
    EXPECT_EQ(code->sendAgainBtn()->titleForState(ControlStates::Disabled), "59秒后");
    advance(59);
    EXPECT_EQ(code->secondsCountDown(), 0);
    EXPECT_TRUE(code->sendAgainBtn()->isEnabled());
    // A successful re-send counts from 60 again.
    ASSERT_TRUE(UiTesting::tap(code->sendAgainBtn()));
    // Disabled at the tap, before the reply, so a second tap cannot send another request
    // meanwhile.
    EXPECT_FALSE(code->sendAgainBtn()->isEnabled());
    ASSERT_TRUE(toastShows("验证码发送成功"));
    dismissToasts();
    EXPECT_EQ(code->sendAgainBtn()->titleForState(ControlStates::Disabled), "60秒后");
    advance(1);
    EXPECT_EQ(code->sendAgainBtn()->titleForState(ControlStates::Disabled), "59秒后");
    // Runs the second countdown out, since the button has to be enabled again for the next tap.
    advance(59);
    // A refused one enables the button.
    service.script("code", R"({"code":"A00001"})");
    ASSERT_TRUE(UiTesting::tap(code->sendAgainBtn()));
    ASSERT_TRUE(toastShows("验证码发送失败"));
    EXPECT_TRUE(code->sendAgainBtn()->isEnabled());
    // Three in all: the one from the number screen, the successful re-send and the refused one.
    // The field checks of this screen add none.
    EXPECT_EQ(requestCount("code"), 3u);
    for (const auto& r : requests("code")) EXPECT_EQ(r.queryValue("sign"), sign("13800138000"));
}

// Next depends only on the number of digits; whether the code is right is decided by the service.
// "12a34" leaves 1234, "5" makes five digits with the button still disabled, and "9" makes the
// sixth.
TEST_F(PhoneRegisterTest, CodeScreenTypingAndAWrongCode) {
    auto code = toCodeScreen("13800138000");
    ASSERT_TRUE(code);
    EXPECT_EQ(UiTesting::typeText(code->registerNumber(), "12a34"), 4u);
    EXPECT_FALSE(code->nextStepBtn()->isEnabled());
    UiTesting::typeText(code->registerNumber(), "5");
    EXPECT_FALSE(code->nextStepBtn()->isEnabled());
    UiTesting::typeText(code->registerNumber(), "9");  // the sixth digit
    EXPECT_TRUE(code->nextStepBtn()->isEnabled());
    EXPECT_EQ(code->registerNumber()->text(), "123459");
    ASSERT_TRUE(UiTesting::tap(code->nextStepBtn()));
    ASSERT_TRUE(toastShows("验证码错误，请重新输入"));
    // A wrong code leaves the user on this screen to type another one.
    EXPECT_EQ(navigation->topViewController(), code);
}

// The code screen's notice shows whole; the code and password screens' main buttons read on
// their pictures: the register button's picture with a white title, while disabled its blank
// picture with a grey title; each step's field is a white box with a border on the grey page.
TEST_F(PhoneRegisterTest, TheNoticeAndTheMainButtonsRead) {
    // A field counts as boxed only with both the white background and a border; white alone would
    // not prove the outline.
    auto boxed = [](const TextField& field) {
        return field.backgroundColor() == Color::whiteColor() && field.borderWidth() > 0;
    };
    auto code = toCodeScreen("13800138000");
    ASSERT_TRUE(code);
    EXPECT_TRUE(boxed(*code->registerNumber()));
    // The notice's two lines, as written, each on a line of its label.
    EXPECT_EQ(code->noticeLabel()->displayedLines(),
              (std::vector<std::string>{"我们已给你的手机号码13800138000发送了一", "条验证短信。"}));
    // No code has been typed, so the button is disabled and the current picture and title colour
    // are those of that state. The reference stays valid below because code keeps the screen
    // alive.
    const auto& next = *code->nextStepBtn();
    EXPECT_FALSE(next.isEnabled());
    ASSERT_TRUE(next.currentBackgroundImage());
    EXPECT_EQ(next.currentBackgroundImage()->name(), "registerNext_btn_blank.png");
    EXPECT_EQ(next.currentTitleColor(), *Color::fromHexString(RegisterSupport::kDisabledInk));
    // Goes through the flow again from a new number screen, pushed above the first code screen.
    auto password = toPasswordScreen("13800138000");
    ASSERT_TRUE(password);
    EXPECT_TRUE(boxed(*password->enterPassword()));
    // This button is enabled even with an empty field, so it shows the normal picture and the
    // white title at once.
    const auto& finish = *password->finishRegister();
    ASSERT_TRUE(finish.currentBackgroundImage());
    EXPECT_EQ(finish.currentBackgroundImage()->name(), "registerNext_btn.png");
    EXPECT_EQ(finish.currentTitleColor(), Color::whiteColor());
}

// A password has 6 to 16 characters, letters and digits only, with at least one of each. The cases
// sit on the edges: 5 and 17 characters are refused, 6 and 16 are sent. An empty field has a
// message of its own.
TEST_F(PhoneRegisterTest, PasswordRules) {
    auto password = toPasswordScreen("13800138000");
    ASSERT_TRUE(password);
    struct Case {
        std::string text;
        std::string toast;  // empty: sent
    };
    const std::vector<Case> cases = {
        {"123456", "密码格式错误"},
        {"abcdef", "密码格式错误"},
        {"abc12", "密码格式错误"},
        {"abc_123", "密码格式错误"},
        {"abcdefghij1234567", "密码格式错误"},
        {"", "请输入密码"},
        {"abc123", ""},
        {"abcdefghij123456", ""},
    };
    size_t sent = 0;
    // The service refuses every registration, which keeps the password screen up so that one
    // screen serves all the cases.
    service.script("reg", R"({"nStatus":"1"})");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        password->enterPassword()->setText(c.text);
        ASSERT_TRUE(UiTesting::tap(password->finishRegister()));
        // A password that passes is answered by the service, so its toast is waited for; a refused
        // one has its toast as soon as the tap returns.
        if (c.toast.empty()) {
            ++sent;
            ASSERT_TRUE(toastShows("该号码已注册"));
        } else {
            EXPECT_EQ(toastTexts(), std::vector<std::string>{c.toast});
        }
        dismissToasts();
        drain();
        // sent goes up only for passwords that pass, so a request made for a refused one would
        // show as a surplus here.
        EXPECT_EQ(requestCount("reg"), sent);
    }
}

TEST_F(PhoneRegisterTest, RegistrationAndLoginResults) {
    auto password = toPasswordScreen("13800138000");
    ASSERT_TRUE(password);
    password->enterPassword()->setText("abc123");
    // A status other than the "already registered" one gives the general failure message.
    service.script("reg", R"({"nStatus":"7"})");
    ASSERT_TRUE(UiTesting::tap(password->finishRegister()));
    ASSERT_TRUE(toastShows("注册失败"));
    dismissToasts();
    service.script("reg", std::nullopt);
    struct Case {
        int code;
        std::string toast;
    };
    // The handler is called directly with each code, so no login is needed. The leading spaces in
    // two of the messages belong to the expected text.
    for (const Case& c : {Case{1, "您的帐号或密码有误，请重试"}, Case{3, " 您的IP被封..."}, Case{5, " 登录失败..."}}) {
        SCOPED_TRACE(c.code);
        // Puts up the indicator that a running login would show, so that its removal by the
        // failure handler can be checked.
        custom::addProgressingViewWithMessage(*password, "正在登录中，请稍后....");
        password->autoLoginFailed(c.code);
        ASSERT_TRUE(toastShows(c.toast));
        EXPECT_FALSE(indicator(*password));
        dismissToasts();
    }
    // A login that the server refuses after a real registration.
    refuse(1);
    // The scripted reply was reset above, so this registers the number for real and only the login
    // after it is refused.
    ASSERT_TRUE(UiTesting::tap(password->finishRegister()));
    ASSERT_TRUE(toastShows("您的帐号或密码有误，请重试"));
    EXPECT_FALSE(indicator(*password));
    // The registration went through, yet success is not reported, because the notice depends on
    // the login as well.
    EXPECT_EQ(registeSuccesses, 0);
    // Registered now: the second try is refused by the service.
    dismissToasts();
    // The screen is still there after the failed login, but the number now exists, so trying again
    // ends at the registration step and not at the login.
    ASSERT_TRUE(UiTesting::tap(password->finishRegister()));
    ASSERT_TRUE(toastShows("该号码已注册"));
}
