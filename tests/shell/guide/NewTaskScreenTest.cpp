// The new-user task screen against the loopback web peer (its reward and level-up routes),
// a recording sound device and the manual clock; the debate hall's side is a recording
// delegate and the accounts module's password pop-up a stand-in made through the registry.
#include "platform/ui/controls/PageControl.h"
#include "shell/ScreenTestSupport.h"

#include "peers/web/NewTaskRoutes.h"
#include "peers/web/ServiceWebPeer.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Md5.h"
#include "platform/media/AudioPlayer.h"
#include "platform/media/RecordingAudioDevice.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/ProgressHUD.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/testing/UiTesting.h"
#include "shell/AppDelegate.h"
#include "shell/IEnterNewPwdView.h"
#include "shell/common/ColorHex.h"
#include "shell/common/ViewControllerCustom.h"
#include "shell/guide/NewTaskViewController.h"
#include "shell/guide/StepOneView.h"
#include "shell/guide/StepThreeView.h"
#include "shell/guide/StepTwoView.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace platform::ui;
using platform::media::RecordingAudioDevice;
using platform::media::RecordingAudioSink;

namespace {

using Calls = std::vector<std::string>;

// Keeps callback names in order in `calls`; the new account's name and password go into their own
// fields, so the order can be compared without them.
struct TaskLog : NewTaskViewControllerDelegate {
    Calls calls;
    std::string userName, pwd;
    void guideViewWillHidden() override { calls.push_back("willHidden"); }
    void guideViewDidHidden() override { calls.push_back("didHidden"); }
    void guideViewBack() override { calls.push_back("back"); }
    void newTaskFinishedWithGoToBkRoom() override { calls.push_back("goToBkRoom"); }
    void newTaskFinishedWithNewUserNamePwd(const std::string& n, const std::string& p) override {
        calls.push_back("newUser");
        userName = n;
        pwd = p;
    }
};

// Stands in for the accounts module's password pop-up: hands over what the user typed and
// goes.
class PasswordPopup : public View, public IEnterNewPwdView {
public:
    using View::View;
    // Held weakly, so the pop-up does not keep its delegate alive; if the delegate is gone,
    // `confirm` just closes.
    void setDelegate(const std::weak_ptr<EnterNewPwdViewDelegate>& d) override { m_delegate = d; }
    void confirm(const std::string& pwd) {
        // Removal, or the delegate's reaction, may drop the last other reference; this one keeps
        // the object alive until the method returns.
        auto keep = shared_from_this();
        if (auto d = m_delegate.lock()) d->enterNewPwdViewFinishWithPwd(pwd);
        removeFromSuperview();
    }
    // The tests look the pop-up up by this name, the same one it is registered under.
    std::string className() const override { return "EnterNewPwdView"; }

private:
    std::weak_ptr<EnterNewPwdViewDelegate> m_delegate;
};

// The web peer and `signIn` share this pair, so the peer can check the password hash that the
// screen sends.
constexpr const char* kUid = "10086";
constexpr const char* kPassword = "secret1";
constexpr const char* kVipText = "您已完成新手引导任务，获得7天体验VIP奖励，赶快去Brisko房间玩个痛快吧";

// `routes` is built on `web`, so `web` must be declared first; it is then also destroyed after it.
struct NewTaskScreenTest : ScreenTest {
    peers::ServiceWebPeer web;
    peers::NewTaskRoutes routes{web};
    std::shared_ptr<RecordingAudioDevice> device =
        RecordingAudioDevice::install(RecordingAudioSink::Pace::AsFastAsPossible);
    std::shared_ptr<TaskLog> log = std::make_shared<TaskLog>();
    std::shared_ptr<NewTaskViewController> task;

    NewTaskScreenTest() {
        // The service root points at the loopback peer before any test can start a request.
        ServiceRoots::setWebRoot(web.baseUrl());
        show(std::make_shared<ViewController>());
        task = NewTaskViewController::initWithNibNameBundle();
        task->setDelegate(log);
        routes.setUser(kUid, kPassword);
        ScreenRegistry::registerView("EnterNewPwdView",
                                     [](const Rect& frame) { return std::make_shared<PasswordPopup>(frame); });
    }
    // The controller goes first, so a player it still holds is released while the recording device
    // is installed.
    ~NewTaskScreenTest() override {
        task.reset();
        RecordingAudioDevice::uninstall();
    }

    // A guest has an empty password. The level starts at 1, so a later 3 can only come from the
    // level-up, and a 1 shows that none took place.
    static void signIn(bool guest, bool vip) {
        auto status = UserStatus::getGlobalUserStatus();
        status->setIsLogin(true);
        status->setUserid(std::string(kUid));
        status->setPassword(guest ? std::string() : std::string(kPassword));
        status->setIsGuest(guest);
        status->setIsVIP(vip);
        status->setBkLevel(1);
    }
    // Most tests need the screen at rest, as calls to show or hide during the 0.4 s slide are not
    // carried out.
    void showSettled() {
        task->showGuide();
        advance(0.4);
    }
    // Gives null both when no alert is up and when the top one is of another type; `alertWithTag`
    // relies on that.
    static std::shared_ptr<AlertView> alert() { return std::dynamic_pointer_cast<AlertView>(UiTesting::topAlert()); }
    static bool alertWithTag(int tag) {
        auto a = alert();
        return a && a->isVisible() && a->tag() == tag;
    }
    // The indicator is looked for inside the screen's own view, by tag, so one shown elsewhere
    // would not count.
    bool hudShown() const { return task->view()->viewWithTag(custom::kProgressViewTag) != nullptr; }
    static bool toastShows(const std::string& text) {
        for (const auto& v : UiTesting::findByClass("Toast"))
            if (std::static_pointer_cast<Toast>(v)->text() == text) return true;
        return false;
    }
    // Stays true during the slide out, because the view leaves its parent only when the slide
    // ends.
    bool shown() const { return task->view()->superview() != nullptr; }
    static bool finishedFlag() { return platform::UserDefaults::standard().boolForKey("haveFinishedNewTask"); }
    // Runs the loop until the slide out has ended.
    void settleHide() {
        advance(0.4);
        drain();
    }
};

}  // namespace

// Pages and voices --------------------------------------------------------------------------

TEST_F(NewTaskScreenTest, IsBuiltAtCreation) {
    // Creation alone hides the status bar and lays out the pages; nothing has been shown yet.
    EXPECT_TRUE(Application::sharedApplication().isStatusBarHidden());
    EXPECT_EQ(task->view()->frame(), Screen::mainScreen().bounds());
    auto scroll = task->pageScroll();
    // A finger cannot turn the pages here; they move from code when a step is done.
    EXPECT_FALSE(scroll->isScrollEnabled());
    EXPECT_TRUE(scroll->isPagingEnabled());
    EXPECT_EQ(scroll->contentSize(), Size(320 * 3, 568));
    EXPECT_EQ(task->stepTwoView()->frame(), Rect(320, 0, 320, 568));
    EXPECT_EQ(task->stepThreeView()->frame(), Rect(640, 0, 320, 568));
    EXPECT_EQ(task->pageControl()->numberOfPages(), 3);
    // The page control is set up but placed in no view.
    EXPECT_EQ(task->pageControl()->superview(), nullptr);
    EXPECT_EQ(task->pageControl()->pageIndicatorTintColor(), hexChangeFloat("b4cbdc"));
    EXPECT_FALSE(shown());
}

TEST_F(NewTaskScreenTest, VoiceOneEndingMovesToPageTwoAndPageTwoToPageThree) {
    signIn(false, false);
    showSettled();
    ASSERT_TRUE(UiTesting::tap(task->stepOneView()->touchBtn()));
    ASSERT_TRUE(task->avAudioPlayer());
    // The step counter is still 0 while voice 1 plays and becomes 1 with the move to page two.
    EXPECT_EQ(task->stepAuido(), 0);
    ASSERT_TRUE(runUntil([&] { return task->pageScroll()->contentOffset().x == 320; }));
    EXPECT_EQ(task->stepAuido(), 1);
    EXPECT_EQ(task->currentPage(), 1);
    // Page two needs both taps in this order before page three comes.
    ASSERT_TRUE(UiTesting::tap(task->stepTwoView()->touchBtn1()));
    ASSERT_TRUE(UiTesting::tap(task->stepTwoView()->atBtn()));
    EXPECT_EQ(task->pageScroll()->contentOffset().x, 640);
    EXPECT_EQ(task->stepAuido(), 2);
    // Voices 2 and 3 ending change nothing.
    ASSERT_TRUE(runUntil([&] { return device->openedSinks().size() == 3 && !task->avAudioPlayer()->isPlaying(); }));
    // Runs whatever the last voice's end has queued, so the unchanged offset below means
    // something.
    drain();
    EXPECT_EQ(task->pageScroll()->contentOffset().x, 640);
    EXPECT_TRUE(log->calls.empty());
}

TEST_F(NewTaskScreenTest, VoiceOneEndingUnsuccessfullyStillMovesOn) {
    device = RecordingAudioDevice::install(RecordingAudioSink::Pace::AsFastAsPossible, false);  // no sound card
    task->playVoiceWithIndex(1);
    // A copy of the pointer keeps the player valid during the callback, whatever the controller
    // does with its own.
    auto player = task->avAudioPlayer();
    ASSERT_TRUE(player);
    // Calls the end-of-play handler directly with `false`: an unsuccessful end of voice 1 must
    // turn the page just as a good one does, or the user would be stuck on page one.
    task->audioPlayerDidFinishPlayingSuccessfully(*player, false);
    EXPECT_EQ(task->pageScroll()->contentOffset().x, 320);
    EXPECT_EQ(task->stepAuido(), 1);
}

TEST_F(NewTaskScreenTest, AVoiceThatCannotBeLoadedIsLoggedAndSkipped) {
    // The process id in the name keeps test runs side by side from sharing the folder.
    const auto empty = std::filesystem::temp_directory_path() / ("corvina-no-voices-" + std::to_string(::getpid()));
    std::filesystem::create_directories(empty);
    ::setenv("CORVINA_BUNDLE", empty.c_str(), 1);
    platform::LogCapture capture;
    task->playVoiceWithIndex(1);
    // The voices are numbered 1 to 3, so 0 and 4 lie just outside the range. They must be dropped
    // before the path is logged, which is why the count below is 1 for three calls.
    task->playVoiceWithIndex(0);
    task->playVoiceWithIndex(4);
    ::unsetenv("CORVINA_BUNDLE");
    std::filesystem::remove_all(empty);
    EXPECT_FALSE(task->avAudioPlayer());
    EXPECT_EQ(capture.count("fileStr = "), 1u);
    EXPECT_TRUE(capture.contains("error:"));
    // A voice that never started must not count as one that ended, so the page stays.
    EXPECT_EQ(task->pageScroll()->contentOffset().x, 0);
}

TEST_F(NewTaskScreenTest, HintTimersRunOnUntouchedPagesAndStopWithTheScreen) {
    // These pointers keep the pages alive after the controller is gone, so their timers can still
    // be examined.
    auto pageThree = task->stepThreeView();
    auto pageTwo = task->stepTwoView();
    advance(10.0);
    // 10.0 / 0.9 is 11.1, so 11 timer ticks and the one at creation make 12.
    EXPECT_EQ(pageThree->hintTicks(), 12);  // at creation, then every 0.9 s
    EXPECT_TRUE(pageThree->isHinting());
    task.reset();
    EXPECT_FALSE(pageThree->isHinting());
    EXPECT_FALSE(pageTwo->isHinting());
    // A timer left running would add 11 more ticks here.
    advance(10.0);
    EXPECT_EQ(pageThree->hintTicks(), 12);
}

TEST_F(NewTaskScreenTest, ThePendingFinishStopsWithTheScreen) {
    auto page = task->stepThreeView();
    page->onSpeakDown();
    // After 2 s the page shows its done text, and the finish itself is due up to 2 s later, as the
    // guest test below shows.
    advance(2.0);
    ASSERT_EQ(page->remindLabel()->text(), StepThreeView::kDoneText);
    task.reset();
    // Goes past the moment when the finish would have come; the stored flag shows that it did not.
    advance(3.0);
    EXPECT_FALSE(finishedFlag());
}

// Quitting ------------------------------------------------------------------------------------

TEST_F(NewTaskScreenTest, BackAsksFirstAndQuitsOnConfirm) {
    showSettled();
    // Quitting has to stop a playing voice, so one is started first.
    ASSERT_TRUE(UiTesting::tap(task->stepOneView()->touchBtn()));  // a voice plays
    ASSERT_TRUE(UiTesting::tap(task->stepOneView()->backButton()));
    ASSERT_TRUE(alertWithTag(NewTaskViewController::kQuitAlertTag));
    EXPECT_EQ(alert()->title(), "提示");
    EXPECT_EQ(alert()->message(), "您确定要退出新手引导吗?");
    EXPECT_EQ(alert()->buttonTitleAtIndex(0), "取消");
    EXPECT_EQ(alert()->buttonTitleAtIndex(1), "确定");
    // Button 0 cancels: no callback, and the screen stays.
    ASSERT_TRUE(UiTesting::tapAlertButton(0));
    EXPECT_TRUE(log->calls.empty());
    EXPECT_TRUE(shown());
    ASSERT_TRUE(UiTesting::tap(task->stepOneView()->backButton()));
    ASSERT_TRUE(UiTesting::tapAlertButton(1));
    EXPECT_FALSE(task->avAudioPlayer()->isPlaying());
    // The delegate hears "back" before the slide is announced, and "didHidden" only once the slide
    // has ended.
    EXPECT_EQ(log->calls, (Calls{"back", "willHidden"}));
    settleHide();
    EXPECT_EQ(log->calls, (Calls{"back", "willHidden", "didHidden"}));
    EXPECT_FALSE(shown());
}

// Rewards -----------------------------------------------------------------------------------

TEST_F(NewTaskScreenTest, GuestChoosesAPasswordAndGetsANewAccount) {
    signIn(true, false);
    routes.setAwardReply(R"({"flag":1,"userid":"76543","password":"abc123"})");
    showSettled();
    // Jumps straight to page three, as the voices of the earlier pages do not matter here.
    task->pageScroll()->setContentOffset({640, 0});
    auto page = task->stepThreeView();
    page->onSpeakDown();
    // The first 2 s end the speaking step, the next 2 s run the finish.
    advance(2.0);
    advance(2.0);
    EXPECT_TRUE(finishedFlag());
    const auto popups = UiTesting::findByClass("EnterNewPwdView");
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0]->frame(), Screen::mainScreen().bounds());
    // A guest is asked for a password first; the reward request needs it and must not go out
    // before the user confirms.
    EXPECT_EQ(web.requestCount(peers::NewTaskRoutes::kAwardPath), 0u);

    // Capturing starts before the confirmation, so it covers the log line that the request writes.
    platform::LogCapture capture;
    std::static_pointer_cast<PasswordPopup>(popups[0])->confirm("abc123");
    EXPECT_TRUE(hudShown());
    ASSERT_TRUE(runUntil([&] { return alertWithTag(NewTaskViewController::kNewAccountAlertTag); }));
    EXPECT_FALSE(hudShown());
    const auto request = web.waitPath(peers::NewTaskRoutes::kAwardPath);
    ASSERT_TRUE(request);
    // The request carries the guest's present id together with the password just chosen.
    EXPECT_EQ(request->queryValue("useridx"), kUid);
    EXPECT_EQ(request->queryValue("password"), "abc123");
    EXPECT_EQ(request->queryValue("OpenUID"), EventCount::getDeviceUdid());
    EXPECT_TRUE(routes.completions().empty());  // a guest gets no level-up
    EXPECT_TRUE(capture.contains("usrlStr = "));
    // The request is logged, but the chosen password must not appear in the log.
    EXPECT_FALSE(capture.contains("abc123"));

    EXPECT_EQ(alert()->title(), "");
    EXPECT_EQ(alert()->message(), "您的新帐号为:76543,密码为:abc123,赶快去Brisko房间玩个痛快吧");
    EXPECT_EQ(alert()->buttonTitleAtIndex(0), "登录新号参与欢乐Brisko");
    ASSERT_TRUE(UiTesting::tapAlertButton(0));
    // The hiding starts before the new account is handed over; "didHidden" is missing because the
    // clock has not moved since the tap.
    EXPECT_EQ(log->calls, (Calls{"willHidden", "newUser"}));
    EXPECT_EQ(log->userName, "76543");
    EXPECT_EQ(log->pwd, "abc123");
    settleHide();
    EXPECT_FALSE(shown());
}

TEST_F(NewTaskScreenTest, RegisteredUserSendsBothRequestsAtOnceAndTheFirstReplyTakesTheIndicator) {
    signIn(false, false);
    showSettled();
    // Both replies are held back before the finish, so the test decides which one arrives first.
    routes.holdAward(true);
    routes.holdCompletion(true);
    platform::LogCapture capture;
    task->stepThreeFinish();
    EXPECT_TRUE(finishedFlag());
    ASSERT_TRUE(hudShown());
    auto hud = std::static_pointer_cast<ProgressHUD>(task->view()->viewWithTag(custom::kProgressViewTag));
    EXPECT_EQ(hud->labelText(), "获取奖励中...");
    // Both wait at the server together.
    ASSERT_TRUE(routes.waitHeld(1, 1));
    // Only the level-up is answered. The indicator goes although the reward is still held, which
    // the held count of 1 below confirms.
    routes.holdCompletion(false);
    ASSERT_TRUE(runUntil([&] { return !hudShown(); }));
    // The level rises from the 1 of `signIn` as soon as the level-up is answered, without waiting
    // for the reward.
    EXPECT_EQ(UserStatus::getGlobalUserStatus()->bkLevel(), 3);
    EXPECT_FALSE(alert());  // the reward reply answers for a user who is not VIP
    EXPECT_EQ(routes.heldAwards(), 1);

    const auto award = web.waitPath(peers::NewTaskRoutes::kAwardPath);
    ASSERT_TRUE(award);
    // A registered user sends an empty password with the reward request, unlike a guest.
    EXPECT_EQ(award->queryValue("password"), "");
    EXPECT_EQ(award->queryValue("OpenUID"), EventCount::getDeviceUdid());

    // The level-up parameter decodes as the service reads it.
    const auto completions = routes.completions();
    ASSERT_EQ(completions.size(), 1u);
    const auto& c = completions[0];
    ASSERT_TRUE(c.decoded) << c.url;
    // The same digit sits at 3 and 13: three characters, the digit, nine characters, the digit
    // again.
    EXPECT_EQ(c.url[3], c.digit);
    EXPECT_EQ(c.url[13], c.digit);
    EXPECT_EQ(c.uid, kUid);
    // The password travels as a lower-case hex MD5, never as plain text.
    EXPECT_EQ(c.pwdHash, platform::md5LowerHex(kPassword));
    EXPECT_TRUE(c.passwordMatches);
    EXPECT_TRUE(capture.contains("strUrl = "));
    // The log may name the request but must hold neither the scrambled parameter nor the password.
    EXPECT_FALSE(capture.contains(c.url));
    EXPECT_FALSE(capture.contains(kPassword));

    // With the reward answered too, the user becomes VIP and the alert appears, even though the
    // indicator has long gone.
    routes.holdAward(false);
    ASSERT_TRUE(runUntil([&] { return alertWithTag(NewTaskViewController::kVipAlertTag); }));
    EXPECT_TRUE(UserStatus::getGlobalUserStatus()->isVIP());
    EXPECT_EQ(alert()->message(), kVipText);
    EXPECT_EQ(alert()->buttonTitleAtIndex(0), "参与欢乐Brisko");
    ASSERT_TRUE(UiTesting::tapAlertButton(0));
    EXPECT_EQ(log->calls, (Calls{"willHidden", "goToBkRoom"}));
}

TEST_F(NewTaskScreenTest, TheScrambledParameterDecodesForEveryDigit) {
    // The route is what the tests trust: check it against hand-made parameters.
    const std::string h = platform::md5LowerHex("pw");
    for (char d = '0'; d <= '8'; ++d) {
        // The digit goes in twice, first into the hash and then, two lines on, into the encoded
        // text. The 32-character hash grows to 34; with the 10 characters of "uid=7&pwd=" that is
        // 44 bytes, 60 in Base64 and 62 with the two outer digits.
        const std::string p = h.substr(0, 3) + d + h.substr(3, 9) + d + h.substr(12);
        const std::string b = platform::base64Encode("uid=7&pwd=" + p);
        // `decode` has to undo both layers in reverse: outer digits, Base64, then the digits
        // inside the hash.
        const auto c = peers::NewTaskRoutes::decode(b.substr(0, 3) + d + b.substr(3, 9) + d + b.substr(12));
        EXPECT_TRUE(c.decoded);
        EXPECT_EQ(c.uid, "7");
        EXPECT_EQ(c.pwdHash, h);
    }
    EXPECT_FALSE(peers::NewTaskRoutes::decode("").decoded);
    // Here the characters at 3 and 13 are 1 and 2; the two must be equal, so the text is refused.
    EXPECT_FALSE(peers::NewTaskRoutes::decode("abc1defghijkl2mnop").decoded);
}

TEST_F(NewTaskScreenTest, VipUserOnlyLevelsUpAndGetsTheVipAlert) {
    signIn(false, true);
    showSettled();
    task->stepThreeFinish();
    // The controller notes the VIP state as the finish starts, since a reward could change it
    // later. It decides which reply brings the alert: the level-up for a VIP, the reward for
    // others.
    EXPECT_TRUE(task->isVIPBeforeGetAward());
    ASSERT_TRUE(runUntil([&] { return alertWithTag(NewTaskViewController::kVipAlertTag); }));
    EXPECT_EQ(UserStatus::getGlobalUserStatus()->bkLevel(), 3);
    EXPECT_FALSE(hudShown());
    // A user who is VIP already asks for no reward at all.
    EXPECT_EQ(web.requestCount(peers::NewTaskRoutes::kAwardPath), 0u);
    ASSERT_TRUE(UiTesting::tapAlertButton(0));
    EXPECT_EQ(log->calls, (Calls{"willHidden", "goToBkRoom"}));
}

TEST_F(NewTaskScreenTest, VipUserWhoseLevelUpReplyIsNoJsonStaysOnPageThree) {
    // A VIP sends only the level-up, so no reward reply can hide what this one does.
    signIn(false, true);
    routes.setCompletionReply("<html>busy</html>");
    showSettled();
    task->stepThreeFinish();
    ASSERT_TRUE(runUntil([&] { return !hudShown(); }));
    // Gives a late alert, toast or callback its chance to show before the test says there is none.
    drain();
    EXPECT_FALSE(alert());
    EXPECT_TRUE(UiTesting::findByClass("Toast").empty());
    EXPECT_TRUE(log->calls.empty());
    // An unreadable reply only removes the indicator: the screen stays open and the level is
    // unchanged. A readable refusal, in the next test, quits.
    EXPECT_TRUE(shown());
    EXPECT_EQ(UserStatus::getGlobalUserStatus()->bkLevel(), 1);
}

TEST_F(NewTaskScreenTest, RefusedLevelUpToastsAndQuits) {
    signIn(false, true);
    routes.setCompletionReply(peers::ServiceWebPeer::envelope("A40001", "参数错误"));
    showSettled();
    task->stepThreeFinish();
    // The comparison is exact, so the leading blank belongs to the text.
    ASSERT_TRUE(runUntil([&] { return toastShows(" 升级失败..."); }));
    EXPECT_EQ(log->calls, (Calls{"back", "willHidden"}));
    EXPECT_EQ(UserStatus::getGlobalUserStatus()->bkLevel(), 1);
}

TEST_F(NewTaskScreenTest, TransportFailuresQuit) {
    const struct {
        bool guest;
        const char* toast;  // nullptr: none
    } cases[] = {{false, nullptr}, {true, "获取新手奖励失败"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.guest ? "guest reward" : "VIP level-up");
        // Each row gets a fresh controller, so no state of the previous finish is carried over.
        task = NewTaskViewController::initWithNibNameBundle();
        task->setDelegate(log);
        log->calls.clear();
        // The row that is no guest is made VIP, so each row has exactly one request that can fail:
        // the level-up or the reward.
        signIn(c.guest, !c.guest);
        ServiceRoots::setWebRoot(kNowhere);
        showSettled();
        task->stepThreeFinish();
        if (c.guest)
            std::static_pointer_cast<PasswordPopup>(UiTesting::findByClass("EnterNewPwdView").at(0))->confirm("abc123");
        // Waits for the callbacks and not for a toast, because the VIP row quits without one.
        ASSERT_TRUE(runUntil([&] { return !log->calls.empty(); }));
        EXPECT_EQ(log->calls, (Calls{"back", "willHidden"}));
        EXPECT_FALSE(hudShown());
        // Compares two truths: a toast must be present exactly when the row names one.
        EXPECT_EQ(c.toast != nullptr, !UiTesting::findByClass("Toast").empty());
        if (c.toast) {
            EXPECT_TRUE(toastShows(c.toast));
        }
        settleHide();
        // Toasts can outlast the screen; one left over would spoil the next row's check for none.
        for (const auto& v : UiTesting::findByClass("Toast")) std::static_pointer_cast<Toast>(v)->dismiss();
    }
}

TEST_F(NewTaskScreenTest, RewardRepliesTable) {
    // With flag 1, as a number or as text, a missing, empty or blank name or password means a VIP
    // trial and no new account. Other flags and bodies end in a toast: the server's `msg` if it
    // sent one, a fixed text otherwise, and a separate one for a body that cannot be parsed.
    const struct {
        const char* what;
        std::string body;
        int status;
        const char* toast;  // nullptr: the VIP trial
    } rows[] = {
        {"empty user name", R"({"flag":1,"userid":"","password":"abc123"})", 200, nullptr},
        {"blank password", R"({"flag":"1","userid":"76543","password":" "})", 200, nullptr},
        {"empty password", R"({"flag":1,"userid":"76543","password":""})", 200, nullptr},
        {"no user name", R"({"flag":1,"password":"abc123"})", 200, nullptr},
        {"no password", R"({"flag":1,"userid":"76543"})", 200, nullptr},
        {"flag 0 with msg", R"({"flag":0,"msg":"奖励已领取"})", 200, "奖励已领取"},
        {"flag 0 without msg", R"({"flag":0})", 200, "获取新手奖励失败"},
        {"an array", R"([{"flag":1}])", 200, "获取新手奖励失败"},
        {"no JSON", "<html>oops</html>", 200, "解析错误"},
        {"a 500", "Internal Server Error", 500, "解析错误"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The reset clears the shared state between rows, so the service root, the pop-up's
        // registration and the root controller are set up again as in the constructor.
        ScreenTest::reset();
        ServiceRoots::setWebRoot(web.baseUrl());
        ScreenRegistry::registerView("EnterNewPwdView",
                                     [](const Rect& frame) { return std::make_shared<PasswordPopup>(frame); });
        show(std::make_shared<ViewController>());
        // Not a guest and not VIP: the one kind of user for whom reward and level-up are both
        // sent.
        signIn(false, false);
        routes.setAwardReply(row.body, row.status);
        task = NewTaskViewController::initWithNibNameBundle();
        task->setDelegate(log);
        log->calls.clear();
        showSettled();
        task->stepThreeFinish();
        // The finished flag is stored before any reply arrives, so a failed reward does not bring
        // it back to false, as the second check below confirms.
        EXPECT_TRUE(finishedFlag());
        if (row.toast) {
            ASSERT_TRUE(runUntil([&] { return toastShows(row.toast); }));
            EXPECT_EQ(log->calls, (Calls{"back", "willHidden"}));
            EXPECT_FALSE(UserStatus::getGlobalUserStatus()->isVIP());
        } else {
            ASSERT_TRUE(runUntil([&] { return alertWithTag(NewTaskViewController::kVipAlertTag); }));
            EXPECT_TRUE(UserStatus::getGlobalUserStatus()->isVIP());
            // The trial waits for the user: the delegate hears nothing until the alert's button is
            // tapped.
            EXPECT_TRUE(log->calls.empty());
        }
        EXPECT_TRUE(finishedFlag());
        // Let the level-up answer too before the next row.
        ASSERT_TRUE(runUntil([&] { return UserStatus::getGlobalUserStatus()->bkLevel() == 3; }));
        settleHide();
    }
}

// The refused level-up closes the screen while the reward is still under way. A late trial is then
// applied quietly, but a late new account still raises its alert, as the user would otherwise
// never learn the name and password.
TEST_F(NewTaskScreenTest, LateRewardRepliesAfterAFailedLevelUp) {
    const struct {
        const char* what;
        std::string body;
        bool newAccount;
    } rows[] = {{"VIP trial", R"({"flag":1,"userid":"","password":""})", false},
                {"new account", R"({"flag":1,"userid":"76543","password":"abc123"})", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ScreenTest::reset();
        ServiceRoots::setWebRoot(web.baseUrl());
        show(std::make_shared<ViewController>());
        signIn(false, false);
        routes.setAwardReply(row.body);
        routes.setCompletionReply(peers::ServiceWebPeer::envelope("A40001", "参数错误"));
        // Held until the screen has gone, which makes the reward reply the late one.
        routes.holdAward(true);
        task = NewTaskViewController::initWithNibNameBundle();
        task->setDelegate(log);
        log->calls.clear();
        showSettled();
        task->stepThreeFinish();
        ASSERT_TRUE(runUntil([&] { return toastShows(" 升级失败..."); }));
        EXPECT_EQ(log->calls, (Calls{"back", "willHidden"}));
        settleHide();
        EXPECT_FALSE(shown());
        // Drops the callbacks of the first quit, so what follows comes from the late reply alone.
        log->calls.clear();
        routes.holdAward(false);
        if (row.newAccount) {
            ASSERT_TRUE(runUntil([&] { return alertWithTag(NewTaskViewController::kNewAccountAlertTag); }));
            EXPECT_FALSE(UserStatus::getGlobalUserStatus()->isVIP());
            ASSERT_TRUE(UiTesting::tapAlertButton(0));
            // The screen is hidden already, yet the hide call still sends its notice; no
            // "didHidden" can follow, as nothing slides.
            EXPECT_EQ(log->calls, (Calls{"willHidden", "newUser"}));
        } else {
            ASSERT_TRUE(runUntil([&] { return UserStatus::getGlobalUserStatus()->isVIP(); }));
            // Runs the rest of the queue, so an alert that came just after the VIP change would be
            // seen.
            drain();
            EXPECT_FALSE(alert());
            EXPECT_TRUE(log->calls.empty());
        }
        routes.setCompletionReply(std::nullopt);
    }
}

// Slides ------------------------------------------------------------------------------------

TEST_F(NewTaskScreenTest, SlidesInAndOutWithTheirGuards) {
    // Creation has hidden the bar already, so it is brought back to show that `showGuide` hides it
    // too.
    Application::sharedApplication().setStatusBarHidden(false);
    task->showGuide();
    EXPECT_TRUE(task->animating());
    EXPECT_TRUE(Application::sharedApplication().isStatusBarHidden());
    EXPECT_EQ(task->view()->superview(), window);
    task->showGuide();  // sliding: nothing
    task->hideGuide();  // sliding: only the notice
    // `hideGuide` gives its notice before it looks at its guards, so the delegate may hear
    // "willHidden" without a "didHidden" to match.
    EXPECT_EQ(log->calls, Calls{"willHidden"});
    advance(0.4);
    EXPECT_FALSE(task->animating());
    EXPECT_EQ(task->view()->frame(), Screen::mainScreen().applicationFrame());
    task->showGuide();  // shown: nothing
    EXPECT_FALSE(task->animating());

    // Leaves page one, so that the last check can tell a kept page from a reset one.
    task->pageScroll()->setContentOffset({640, 0});
    task->hideGuide();
    EXPECT_TRUE(task->animating());
    advance(0.4);
    // The second "willHidden" is from the real hide; the first came from the refused one.
    EXPECT_EQ(log->calls, (Calls{"willHidden", "willHidden", "didHidden"}));
    EXPECT_FALSE(shown());
    task->hideGuide();  // hidden: only the notice
    EXPECT_EQ(log->calls.back(), "willHidden");

    task->showGuide();
    advance(0.4);
    EXPECT_TRUE(shown());
    EXPECT_EQ(task->pageScroll()->contentOffset().x, 640);  // keeps its page
}

TEST_F(NewTaskScreenTest, GoesOverTheApplicationDelegatesWindow) {
    auto app = AppDelegate::make();
    auto mainWindow = Window::make(Screen::mainScreen().bounds());
    app->setWindow(mainWindow);
    // The delegate has to be in place before the guide is shown, because its window is looked up
    // then and preferred to the test's own.
    Application::sharedApplication().setDelegate(app);
    signIn(true, false);
    task->showGuide();
    EXPECT_EQ(task->view()->superview(), mainWindow);
    task->stepThreeFinish();
    EXPECT_EQ(UiTesting::findByClass("EnterNewPwdView").size(), 0u);  // not in a visible window
    // The screen and the pop-up are both direct children of the window; the last child is drawn on
    // top, so the pop-up covers the screen.
    ASSERT_EQ(mainWindow->subviews().size(), 2u);
    EXPECT_EQ(mainWindow->subviews().back()->className(), "EnterNewPwdView");
}

// The orientation picks the edge the screen leaves by: 1 below, 2 above, 3 left, 4 right, while 0
// leaves the frame as it is. With an application frame 548 high, orientation 1 would give y = 548
// + 20 = 568.
TEST_F(NewTaskScreenTest, OffScreenFrameFollowsTheStatusBarOrientation) {
    const Rect on = Screen::mainScreen().applicationFrame();
    const struct {
        int orientation;
        Rect frame;
    } cases[] = {{1, {0, on.height() + 20, on.width(), on.height()}},
                 {2, {0, -on.height(), on.width(), on.height()}},
                 {3, {-on.width(), 20, on.width(), on.height()}},
                 {4, {on.width(), 20, on.width(), on.height()}},
                 {0, on}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        Application::sharedApplication().setStatusBarOrientation(c.orientation);
        task->showGuide();
        // A view's frame takes its final value when the slide starts, so both frames can be read
        // without moving the clock.
        EXPECT_EQ(task->view()->frame(), on);  // the slide's end state
        advance(0.4);
        task->hideGuide();
        EXPECT_EQ(task->view()->frame(), c.frame);
        // The slide out has to end before the next row, or its `showGuide` would be ignored.
        advance(0.4);
    }
}

TEST_F(NewTaskScreenTest, SharedGuideIsOneInstanceAndShowStartsAtPageOne) {
    auto shared = NewTaskViewController::sharedGuide();
    EXPECT_EQ(shared, NewTaskViewController::sharedGuide());
    // Starts from page three, so the zero offset below comes from `show()`, which goes back to
    // page one where `showGuide` keeps the page.
    shared->pageScroll()->setContentOffset({640, 0});
    NewTaskViewController::show();
    EXPECT_EQ(shared->pageScroll()->contentOffset().x, 0);
    advance(0.4);
    EXPECT_TRUE(shared->view()->superview());
    NewTaskViewController::hide();
    advance(0.4);
    EXPECT_FALSE(shared->view()->superview());
}
