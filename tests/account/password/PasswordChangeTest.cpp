// The password change on its three forms and the initial-password overlay, against the
// loopback web server's change service.
#include "account/register/RegisterTestSupport.h"

#include "account/password/ChangePasswordViewController.h"
#include "account/password/EnterNewPwdView.h"
#include "account/password/NewAccountChangePwdView.h"
#include "account/password/PasswordChange.h"
#include "account/password/RechargChangePswViewController.h"
#include "core/CoreSettingsKeys.h"
#include "peers/web/PasswordRoutes.h"
#include "platform/foundation/Log.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controls/TextField.h"
#include "support/MainTurns.h"
#include "support/ReferenceDes.h"

#include <cstdio>
#include <functional>

using namespace platform::ui;

namespace {

// signIn() puts this name into the session and the constructor gives the same name and kOld to the
// server's accounts, so both sides start out agreeing. The failure tests then compare the session
// with kOld to see that nothing changed.
constexpr const char* kUser = "alice";
constexpr const char* kOld = "old123";

// Selects the screen that send() drives. The numeric value appears in the failure traces: 0 is the
// change screen, 1 the post-recharge screen and 2 the popup.
enum class Form { Change, AfterRecharge, Popup };

}  // namespace

// Starts with alice signed in and known to the server under kOld. Tests either drive a whole
// exchange through send(), or open a form with the push and show helpers when they need to look at
// it before or without a request.
class PasswordChangeTest : public RegisterTest {
protected:
    // The session is global and outlives a test, so it is set again here for every fixture. The
    // `passwords` routes already exist at this point, because member initializers run before the
    // constructor's body.
    PasswordChangeTest() {
        signIn();
        passwords.addAccount(kUser, kOld);
    }

    // Overwrites the whole session, the password included, so calling it again also undoes a
    // successful change. The user id "500" is the one savedPassword() looks for among the login
    // rows.
    static void signIn(bool guest = false) {
        auto status = UserStatus::getGlobalUserStatus();
        status->setIsLogin(true);
        status->setIsGuest(guest);
        status->setUserid("500");
        status->setUsername(kUser);
        status->setPassword(kOld);
    }

    // Pushed without animation and drained, so that a test can work with the fields as soon as
    // this returns.
    std::shared_ptr<ChangePasswordViewController> pushChange() {
        auto screen = ChangePasswordViewController::make();
        navigation->pushViewControllerAnimated(screen, false);
        drain();
        return screen;
    }
    std::shared_ptr<RechargChangePswViewController> pushAfterRecharge() {
        auto screen = RechargChangePswViewController::make();
        navigation->pushViewControllerAnimated(screen, false);
        drain();
        return screen;
    }
    // Unlike the two screens, the popup is not pushed on the navigation stack: it becomes a
    // subview of the window.
    std::shared_ptr<NewAccountChangePwdView> showPopup() {
        auto popup = NewAccountChangePwdView::initWithFrame({0, 0, 320, 220});
        window->addSubview(popup);
        return popup;
    }

    // Sends `password` from `form` and waits until its exchange is over; the screen (or popup)
    // stays alive in `kept`.
    void send(Form form, const std::string& password) {
        // Requests add up over a test, so the wait below compares with the count at the start. In
        // a test that sends 18 times, an absolute count would be satisfied by the earlier
        // exchanges.
        const size_t before = changeRequests();
        switch (form) {
            case Form::Change: {
                auto screen = pushChange();
                screen->oldPasswordTextField()->setText(kOld);
                screen->newPasswordTextField()->setText(password);
                screen->againNewPasswordTextField()->setText(password);
                // Sent by the form's own button, as a person sends it.
                EXPECT_TRUE(UiTesting::tap(screen->confirmButton()));
                kept = screen;
                break;
            }
            case Form::AfterRecharge: {
                auto screen = pushAfterRecharge();
                // This screen is given just the new password and its repeat; no old password is
                // entered on it.
                screen->newPasswordTextField()->setText(password);
                screen->againNewPasswordTextField()->setText(password);
                EXPECT_TRUE(UiTesting::tap(screen->confirmButton()));
                kept = screen;
                break;
            }
            case Form::Popup: {
                auto popup = showPopup();
                popup->pwdTextField()->setText(password);
                // The popup has a single password field and no repeat. Its button handler is
                // called directly here, while the two screens are sent by a tap.
                popup->useAccountBtnClick();
                kept = popup;
                break;
            }
        }
        // Both conditions are needed: the server has recorded the request before the client has
        // finished with the reply. A failed ASSERT leaves only this helper, so the calling test
        // still runs on and its own checks fail as well.
        ASSERT_TRUE(runUntil([&] { return changeRequests() > before && !platform::http::runningRequests(); }));
        drain();
    }
    // Counts by path, since the web server records requests for its other routes in the same list.
    // The count covers the whole test and is not reset between sends.
    size_t changeRequests() const {
        size_t n = 0;
        for (const auto& r : web.requests()) n += r.path == peers::PasswordRoutes::kPath;
        return n;
    }
    // Goes through the entire list and keeps overwriting, so the latest change request wins. With
    // none recorded the result is a default request, so call it after a send.
    peers::WebRequest lastChange() const {
        peers::WebRequest last;
        for (const auto& r : web.requests())
            if (r.path == peers::PasswordRoutes::kPath) last = r;
        return last;
    }
    // Opens the store anew on each call, so it sees what was written and not a value held by a
    // screen. nullopt means that there is no login row for user 500, which the failure tests take
    // as proof that nothing was stored.
    static std::optional<std::string> savedPassword() {
        PDataBase store;
        store.open();
        for (const auto& saved : store.getLoginHistory())
            if (saved.uid == 500) return saved.password;
        return std::nullopt;
    }

    peers::PasswordRoutes passwords{web};
    // Held as void because the two screens and the popup are different classes; the right deleter
    // still runs. A test that needs the screen back must cast to the class of the form it sent,
    // and the next send() replaces the pointer.
    std::shared_ptr<void> kept;
};

// The trial's password popup, made 320 × 220 as the hall and the menu make it, is covered once
// by its picture: a narrower one was laid again beside itself, a strip with a seam at the right.
TEST_F(PasswordChangeTest, ThePopupsPictureCoversItOnce) {
    auto popup = showPopup();
    ASSERT_TRUE(popup->backgroundColor());
    const auto picture = popup->backgroundColor()->patternImage();
    ASSERT_TRUE(picture);
    // A pattern image is tiled over the view, so it repeats as soon as it is smaller than the
    // bounds. For the 320 × 220 popup the picture must be at least 320 wide and 220 high; a larger
    // one is fine.
    EXPECT_GE(picture->size().width, popup->bounds().width());
    EXPECT_GE(picture->size().height, popup->bounds().height());
    popup->removeFromSuperview();
}

// Follows one successful change from the query sent to the places that must hold the new password
// afterwards. The expected ciphertexts come from the test support's own cipher, so the check does
// not lean on the code it is testing.
TEST_F(PasswordChangeTest, RequestCarriesBothPasswordsEncipheredAndTheKey) {
    send(Form::Change, "new456");
    const auto request = lastChange();
    EXPECT_EQ(request.queryValue("id"), kUser);
    EXPECT_EQ(request.queryValue("newpwd"), testsupport::referenceDesHex("4726xqzvtr", "new456"));
    EXPECT_EQ(request.queryValue("oldpwd"), testsupport::referenceDesHex("4726xqzvtr", kOld));
    // The key is the upper-case hex MD5 of a fixed prefix, the user name and a fixed suffix. The
    // first literal is wrapped in std::string because two character pointers cannot be added.
    EXPECT_EQ(request.queryValue("key"), platform::md5UpperHex(std::string("61q9!$#3") + kUser + "rol^n52n"));
    ASSERT_TRUE(toastShows("修改成功..."));
    // Confirmed: the session, the login row and the server hold the new password.
    EXPECT_EQ(UserStatus::getGlobalUserStatus()->password(), "new456");
    EXPECT_EQ(savedPassword(), "new456");
    EXPECT_EQ(passwords.password(kUser), "new456");
    // Valid because send() was given Form::Change, so `kept` holds that class.
    auto screen = std::static_pointer_cast<ChangePasswordViewController>(kept);
    EXPECT_FALSE(screen->newPasswordTextField()->isFirstResponder());
    EXPECT_EQ(indicator(*screen), nullptr);
}

// Runs six scripted replies through three forms, 18 exchanges in all. None of them confirms the
// change, so after each one the session, the login rows and the trial flag must be as they were.
TEST_F(PasswordChangeTest, RepliesShowTheirTextsOnEachForm) {
    struct Case {
        std::optional<std::string> body;  // none: the service answers
        const char* screenText;           // empty: nothing shown
        const char* popupText;
    };
    // The texts differ by form: the screens end theirs with dots, while the popup mostly starts
    // with a space. For a body that is not a JSON object the screens stay silent but the popup
    // still reports a failure, without the leading space when the body is HTML.
    const Case cases[] = {
        {R"({"rusult":"1"})", "用户不存在...", " 用户不存在"},
        {R"({"rusult":"2"})", "修改失败...", " 修改失败"},
        {R"({"rusult":"3"})", "原密码有误...", " 原密码有误"},
        {R"({})", "修改失败...", " 修改失败"},  // not confirmed: nothing stored
        {"<html>error</html>", "", "修改失败"},
        {R"(["0"])", "", " 修改失败"},
    };
    for (const auto& c : cases) {
        for (Form form : {Form::Change, Form::AfterRecharge, Form::Popup}) {
            // Dereferencing the body relies on every row having one. A row with none, which the
            // type allows, would need this trace and the log check below changed first.
            SCOPED_TRACE(*c.body + " form " + std::to_string(static_cast<int>(form)));
            passwords.script(c.body);
            // Without this, a toast left from the previous form could satisfy the check for the
            // current one, since several rows share a text.
            dismissToasts();
            platform::LogCapture log;
            send(form, "new456");
            const std::string expected = form == Form::Popup ? c.popupText : c.screenText;
            if (expected.empty()) {
                EXPECT_TRUE(toastTexts().empty());
                // The HTML row must leave a "not JSON" line in the log. The array row is valid
                // JSON of the wrong shape, so it passes by its first character '[' and needs no
                // such line.
                EXPECT_TRUE(log.contains("not JSON") || c.body->front() == '[');
            } else {
                EXPECT_TRUE(toastShows(expected));
            }
            EXPECT_EQ(UserStatus::getGlobalUserStatus()->password(), kOld);
            // signIn() writes no login row, so any row for the user found here would have come
            // from the refused change.
            EXPECT_EQ(savedPassword(), std::nullopt);
            EXPECT_FALSE(platform::UserDefaults::standard().boolForKey(settings::kHaveChanged7DayVipPwd));
        }
    }
}

// Does not use send(), which waits for the test server to record a request. Here the address
// points elsewhere, so that count would not rise and the wait would fail.
TEST_F(PasswordChangeTest, RefusedConnectionShowsTheFailure) {
    ServiceRoots::setSiteRoot("http://127.0.0.1:9");
    for (Form form : {Form::Change, Form::Popup}) {
        dismissToasts();
        switch (form) {
            case Form::Change: {
                auto screen = pushChange();
                screen->oldPasswordTextField()->setText(kOld);
                screen->newPasswordTextField()->setText("new456");
                screen->againNewPasswordTextField()->setText("new456");
                screen->makeSureAction();
                EXPECT_TRUE(toastShows("修改失败..."));
                // The failure must also take the loading indicator off the screen, which may
                // happen some turns after the tap.
                EXPECT_TRUE(runUntil([&] { return indicator(*screen) == nullptr; }));
                break;
            }
            // Reached by Popup alone, as the loop lists just Change and Popup.
            default: {
                auto popup = showPopup();
                popup->pwdTextField()->setText("new456");
                popup->useAccountBtnClick();
                EXPECT_TRUE(toastShows(" 修改失败"));
                break;
            }
        }
    }
    EXPECT_EQ(UserStatus::getGlobalUserStatus()->password(), kOld);
}

TEST_F(PasswordChangeTest, PopupEndsTheTrialRuleAndRunsItsBlockFirst) {
    auto popup = showPopup();
    EXPECT_TRUE(popup->pwdTextField()->isFirstResponder());
    std::vector<std::string> order;
    // Records the state at the moment the block runs. If the server had already received a change
    // request, the entry would be "late" and the comparison below would show it; a block that ran
    // twice would show as two entries.
    popup->setUseAccountBlock([&] { order.push_back(changeRequests() == 0 ? "block before request" : "late"); });
    popup->pwdTextField()->setText("new456");
    popup->useAccountBtnClick();
    // Gives up the test's own reference while the exchange is still open. The success toast and
    // the stored password below must arrive without the test holding the popup.
    popup.reset();  // the opener's block may close the popup at once
    ASSERT_TRUE(toastShows(" 修改成功"));
    EXPECT_EQ(order, std::vector<std::string>{"block before request"});
    // The counterpart of the reply test, where this flag must stay false: a confirmed change from
    // the popup sets it.
    EXPECT_TRUE(platform::UserDefaults::standard().boolForKey(settings::kHaveChanged7DayVipPwd));
    EXPECT_EQ(UserStatus::getGlobalUserStatus()->password(), "new456");
    EXPECT_EQ(savedPassword(), "new456");
}

// All rows use one screen, so a row also shows that the screen still works after the refusals
// before it. A refused row must give its toast and send nothing.
TEST_F(PasswordChangeTest, ChecksRunBeforeAnythingIsSent) {
    struct Case {
        bool signedIn;
        bool guest;
        std::string old, fresh, again;
        const char* text;  // nullptr: sent
    };
    // The length limits are tested from both sides: 5 and 16 characters are refused, 6 and 15 are
    // sent. The row with a leading space has 6 characters, so it passes the length check and it is
    // the space that is refused.
    const Case cases[] = {
        {false, false, kOld, "new456", "new456", "请先登录..."},
        {true, true, kOld, "new456", "new456", "请先登录..."},
        {true, false, "", "new456", "new456", " 密码不能为空"},
        {true, false, kOld, "new456", "", " 密码不能为空"},
        {true, false, kOld, "abc12", "abc12", " 密码长度必须在6-15个字符之间"},
        {true, false, kOld, "abcdefghij12345x", "abcdefghij12345x", " 密码长度必须在6-15个字符之间"},
        {true, false, "wrong1", "new456", "new456", " 原密码错误"},
        {true, false, kOld, " new45", " new45", " 密码首字符不能为空格"},
        {true, false, kOld, "new456", "new457", " 新密码前后不一致"},
        {true, false, kOld, kOld, kOld, " 新密码与旧密码相同"},
        {true, false, kOld, "abc123", "abc123", nullptr},
        {true, false, kOld, "abcdefghij12345", "abcdefghij12345", nullptr},
    };
    auto screen = pushChange();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fresh + " / " + c.old);
        // Puts the session password back to kOld before every row. The "abc123" row is sent and
        // may change it, and the 15-character row after it enters kOld as the old password again.
        signIn(c.guest);
        // Must follow signIn(), which sets the login flag to true and would undo the signed-out
        // row.
        UserStatus::getGlobalUserStatus()->setIsLogin(c.signedIn);
        // The server's copy goes back to kOld too, for the same reason as the session's.
        passwords.addAccount(kUser, kOld);
        dismissToasts();
        const size_t before = changeRequests();
        // setText puts the text in as it stands, past the filter that typing goes through.
        // Otherwise the space of " new45" would be dropped before the check could see it.
        screen->oldPasswordTextField()->setText(c.old);
        screen->newPasswordTextField()->setText(c.fresh);
        screen->againNewPasswordTextField()->setText(c.again);
        screen->makeSureAction();
        if (c.text) {
            // Compares the whole list, so one refusal must give exactly one toast even where a row
            // breaks several rules.
            EXPECT_EQ(toastTexts(), std::vector<std::string>{c.text});
            // Lets queued work run before counting, so that a request sent late would still be
            // noticed.
            drain();
            EXPECT_EQ(changeRequests(), before);
        } else {
            ASSERT_TRUE(runUntil([&] { return changeRequests() > before && !platform::http::runningRequests(); }));
            drain();
        }
    }
}

TEST_F(PasswordChangeTest, TypingFiltersAndTheReturnChain) {
    auto screen = pushChange();
    EXPECT_TRUE(screen->oldPasswordTextField()->isFirstResponder());
    EXPECT_EQ(screen->oldPasswordTextField()->placeholder(), "旧密码");
    EXPECT_TRUE(screen->oldPasswordTextField()->isSecureTextEntry());
    // typeText goes through the field's filter, which drops the space and the underscore: "ab 1_c"
    // becomes "ab1c".
    UiTesting::typeText(screen->oldPasswordTextField(), "ab 1_c");
    EXPECT_EQ(screen->oldPasswordTextField()->text(), "ab1c");
    screen->oldPasswordTextField()->pressReturn();
    EXPECT_TRUE(screen->newPasswordTextField()->isFirstResponder());
    screen->newPasswordTextField()->pressReturn();
    EXPECT_TRUE(screen->againNewPasswordTextField()->isFirstResponder());
    screen->againNewPasswordTextField()->pressReturn();  // checks (an empty field) and gives up the keyboard
    EXPECT_FALSE(screen->againNewPasswordTextField()->isFirstResponder());
    EXPECT_EQ(toastTexts(), std::vector<std::string>{" 密码不能为空"});
    // The show-password picture flips every field.
    screen->showSingleTap();
    EXPECT_EQ(screen->showPassword()->image()->name(), "showPassword.png");
    EXPECT_FALSE(screen->newPasswordTextField()->isSecureTextEntry());
    // A second tap must bring back both the picture and the hidden entry, so the switch works in
    // both directions.
    screen->showSingleTap();
    EXPECT_EQ(screen->showPassword()->image()->name(), "noShowPassword.png");
    EXPECT_TRUE(screen->againNewPasswordTextField()->isSecureTextEntry());

    // The post-recharge screen has no filter, but refuses a leading space.
    auto after = pushAfterRecharge();
    EXPECT_EQ(after->accountLabel()->text(), "帐号:alice");
    UiTesting::typeText(after->newPasswordTextField(), " abc123");
    EXPECT_EQ(after->newPasswordTextField()->text(), " abc123");
    // With the space the text has 7 characters and both fields match, so neither the length nor
    // the repeat can be the reason for the refusal.
    after->againNewPasswordTextField()->setText(" abc123");
    dismissToasts();
    const size_t before = changeRequests();
    after->makeSureAction();
    EXPECT_EQ(toastTexts(), std::vector<std::string>{"密码首字符不能为空格..."});
    EXPECT_EQ(changeRequests(), before);
}

// The stack is the root, `first`, `payment` and the password screen that send() pushes. Success
// must remove the upper two, which leaves the root and `first`, a size of 2. The payment screen
// here is a plain ViewController, so the pop cannot depend on its class.
TEST_F(PasswordChangeTest, ChangeAfterRechargePopsPastThePaymentScreen) {
    auto first = std::make_shared<ViewController>();
    auto payment = std::make_shared<ViewController>();
    navigation->pushViewControllerAnimated(first, false);
    navigation->pushViewControllerAnimated(payment, false);
    send(Form::AfterRecharge, "new456");
    ASSERT_TRUE(toastShows("修改成功..."));
    ASSERT_TRUE(runUntil([&] { return navigation->topViewController() == first; }));
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
    EXPECT_EQ(passwords.password(kUser), "new456");
}

// The overlay only collects a password: it checks it, passes it to the delegate and removes
// itself. It must send no change request of its own.
TEST_F(PasswordChangeTest, InitialPasswordOverlayHandsThePasswordOverAndGoes) {
    // Its `passwords` list hides the fixture's member of that name inside the struct; here it
    // holds the texts handed over, in order.
    struct Delegate : EnterNewPwdViewDelegate {
        std::vector<std::string> passwords;
        void enterNewPwdViewFinishWithPwd(const std::string& pwd) override { passwords.push_back(pwd); }
    };
    auto delegate = std::make_shared<Delegate>();
    auto overlay = EnterNewPwdView::initWithFrame(Screen::mainScreen().bounds());
    overlay->setDelegate(delegate);
    window->addSubview(overlay);
    EXPECT_TRUE(overlay->pwdTextField()->isFirstResponder());
    EXPECT_EQ(overlay->pwdTextField()->placeholder(), "请输入初始密码");
    UiTesting::typeText(overlay->pwdTextField(), "abc");
    overlay->pwdTextField()->pressReturn();
    EXPECT_EQ(toastTexts(), std::vector<std::string>{"密码长度必须在6-15个字符之间..."});
    EXPECT_TRUE(overlay->superview());
    // The refused text must still be in the field, because this adds to it: "abc" and "123" make
    // "abc123", which has the 6 characters that are the minimum.
    UiTesting::typeText(overlay->pwdTextField(), "123");
    overlay->pwdTextField()->pressReturn();
    EXPECT_EQ(delegate->passwords, std::vector<std::string>{"abc123"});
    EXPECT_FALSE(overlay->superview());
    drain();
    EXPECT_EQ(changeRequests(), 0u);
}

// A large reply is read on the HTTP client's thread: while it is read the main loop keeps
// turning, the main thread's CPU time in its longest turn well under what the parse itself
// takes (CPU time, which a busy machine does not stretch).
TEST_F(PasswordChangeTest, ALargeReplyIsReadOffTheMainLoop) {
    std::string body = R"({"rusult":"2","pad":[)";
    // A raw string, so the backslashes reach the parser and each escape has to be decoded. One
    // element is 15 characters, so 200,000 of them make about 3 MB.
    for (int i = 0; i < 200'000; ++i) body += R"("\u4e2d\u6587",)";
    // The loop leaves a trailing comma, which JSON does not allow before the bracket; the 0 closes
    // the list properly.
    body += "0]}";
    // Measured on the same machine as the exchange, so the limit below grows and shrinks with its
    // speed.
    const auto parse = testsupport::cpuTimeOf([&] { ASSERT_TRUE(platform::Value::fromJson(body)); });
    passwords.script(body);

    std::optional<PasswordChange::Result> result;
    // The returned call is kept in a variable until the test ends, while the loop below waits for
    // its callback.
    auto call = PasswordChange::send("new456", [&](PasswordChange::Result r) { result = r; });
    const testsupport::Turns turns = testsupport::longestMainTurn([&] { return result.has_value(); });
    drain();
    // Guards the timing check: with just a few turns, a short longest turn would say little about
    // whether the loop kept going.
    EXPECT_GT(turns.count, 10u);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, PasswordChange::Result::Refused);
    // If the parse takes 60 ms of CPU time, no single main turn may use 30 ms or more. Parsing the
    // reply on the main thread would take about the whole 60 ms in one turn.
    EXPECT_LT(turns.longest, parse / 2) << "parse " << std::chrono::duration<double, std::milli>(parse).count()
                                        << " ms, longest turn "
                                        << std::chrono::duration<double, std::milli>(turns.longest).count() << " ms, "
                                        << turns.count << " turns";
}
