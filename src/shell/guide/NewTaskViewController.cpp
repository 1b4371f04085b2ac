/*
 * Runs the new-user task from its first page to the reward. Pages report through delegate
 * callbacks, which scroll on and play the next voice; stepThreeFinish then picks the requests by
 * the kind of user, and the reply handlers update the session, show an alert or call quit. The
 * button pressed in a reward alert hides the screen and tells the delegate how the task ended.
 * m_animating keeps the slides from overlapping, and m_quit, which is not set back, lets quit act
 * once in a controller's life.
 */
#include "shell/guide/NewTaskViewController.h"

#include "core/login/EventCount.h"
#include "core/session/ServiceRoots.h"
#include "core/session/UserStatus.h"
#include "core/util/Additions.h"
#include "core/web/ReplyEnvelope.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PercentEscape.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/AudioPlayer.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controls/PageControl.h"
#include "platform/ui/views/Screen.h"
#include "shell/IEnterNewPwdView.h"
#include "shell/ScreenRegistry.h"
#include "shell/ShellSettingsKeys.h"
#include "shell/common/ColorHex.h"
#include "shell/common/ViewControllerCustom.h"
#include "shell/guide/GuideSlide.h"
#include "shell/guide/StepOneView.h"
#include "shell/guide/StepThreeView.h"
#include "shell/guide/StepTwoView.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <mutex>
#include <random>

using namespace platform::ui;
namespace http = platform::http;

namespace {

// Shown when the award request fails, when its reply is JSON but no dictionary, and when a refusal
// carries no msg.
constexpr const char* kAwardFailed = "获取新手奖励失败";
// Shared by both reply handlers: the award reply shows it to users who were not VIP, the level
// reply to those who already were.
constexpr const char* kVipMessage = "您已完成新手引导任务，获得7天体验VIP奖励，赶快去Brisko房间玩个痛快吧";

// Held while sharedGuide builds the screen. std::mutex is not recursive, so nothing run by that
// build, viewDidLoad included, may call sharedGuide.
std::mutex g_sharedMutex;

// The digit `d` put in after the 3rd and after the 12th character.
std::string scramble(const std::string& text, char d) {
    // With the digit 7, "abcdefghijklmnop" becomes "abc7defghijkl7mnop". A text of exactly 12
    // characters gets the second digit at its end; a shorter one comes back unchanged.
    if (text.size() < 12) return text;
    return text.substr(0, 3) + d + text.substr(3, 9) + d + text.substr(12);
}

}  // namespace

std::shared_ptr<NewTaskViewController> NewTaskViewController::initWithNibNameBundle() {
    // viewDidLoad calls self, which needs a shared owner, so the view is loaded after make_shared
    // and not in the constructor.
    auto controller = std::make_shared<NewTaskViewController>();
    controller->view()->setBackgroundColor(Color::whiteColor());  // loads the view: the pages are built now
    return controller;
}

NewTaskViewController::~NewTaskViewController() {
    for (GuideStepView* page :
         {static_cast<GuideStepView*>(m_stepOne.get()), static_cast<GuideStepView*>(m_stepTwo.get()),
          static_cast<GuideStepView*>(m_stepThree.get())}) {
        // A page is null when the view was never loaded.
        if (page) page->stopTimers();
    }
    if (m_avAudioPlayer) m_avAudioPlayer->stop();
}

std::shared_ptr<NewTaskViewController> NewTaskViewController::self() {
    return std::static_pointer_cast<NewTaskViewController>(shared_from_this());
}

std::shared_ptr<NewTaskViewController> NewTaskViewController::sharedGuide() {
    std::lock_guard lock(g_sharedMutex);
    // The pointer is allocated and not deleted, so the shared screen is not destroyed while
    // statics are torn down at exit.
    static auto* shared = new std::shared_ptr<NewTaskViewController>(initWithNibNameBundle());
    return *shared;
}

void NewTaskViewController::show() {
    auto shared = sharedGuide();
    shared->m_pageScroll->setContentOffset({0, 0});
    shared->showGuide();
}

void NewTaskViewController::hide() { sharedGuide()->hideGuide(); }

void NewTaskViewController::viewDidLoad() {
    Application::sharedApplication().setStatusBarHidden(true, true);
    auto root = view();
    // The pages are sized from these bounds: a width of 320 puts them at x 0, 320 and 640 in a
    // content 960 wide.
    root->setFrame(Screen::mainScreen().bounds());
    const Rect bounds = root->bounds();
    const double w = bounds.width(), h = bounds.height();
    auto me = self();

    m_pageScroll = ScrollView::make(bounds);
    m_pageScroll->setBackgroundColor(Color(0.83984375, 0.8984375, 0.96484375, 1));
    m_pageScroll->setShowsHorizontalScrollIndicator(false);
    m_pageScroll->setShowsVerticalScrollIndicator(false);
    m_pageScroll->setPagingEnabled(true);
    // Turns off dragging by the user; the step callbacks still move the pages by setting the
    // offset.
    m_pageScroll->setScrollEnabled(false);
    m_pageScroll->setContentSize({w * kPageCount, h});
    m_pageScroll->setDelegate(me);
    root->addSubview(m_pageScroll);

    // Kept for its page number; never shown.
    m_pageControl = guide::makePageControl(root->center().x, h, kPageCount);

    m_stepOne = StepOneView::initWithFrame({0, 0, w, h});
    m_stepOne->setDelegate(std::static_pointer_cast<StepOneViewDelegate>(me));
    m_pageScroll->addSubview(m_stepOne);
    m_stepTwo = StepTwoView::initWithFrame({w, 0, w, h});
    m_stepTwo->setDelegate(std::static_pointer_cast<StepTwoViewDelegate>(me));
    m_pageScroll->addSubview(m_stepTwo);
    m_stepThree = StepThreeView::initWithFrame({w * 2, 0, w, h});
    m_stepThree->setDelegate(std::static_pointer_cast<StepThreeViewDelegate>(me));
    m_pageScroll->addSubview(m_stepThree);
    m_isVIPBeforeGetAward = false;
}

// Slides --------------------------------------------------------------------------------

void NewTaskViewController::showGuide() {
    auto root = view();
    // A call during a slide, or while the screen is already up, does nothing, so the view is not
    // thrown back to its starting place.
    if (m_animating || root->superview()) return;
    auto window = guide::mainWindow();
    // Returns before m_animating is set, so a later call can try again.
    if (!window) {
        platform::log("NewTaskViewController: no window to show the task on");
        return;
    }
    // Set before the view joins the window, so that it doesn't appear in its old place first.
    root->setFrame(guide::offScreenFrame());
    window->addSubview(root);
    Application::sharedApplication().setStatusBarHidden(true, true);
    m_animating = true;
    std::weak_ptr<NewTaskViewController> weak = self();
    View::animateWithDurationAnimationsCompletion(
        guide::kSlideDuration, [root] { root->setFrame(guide::onScreenFrame()); },
        [weak](bool) {
            if (auto me = weak.lock()) me->m_animating = false;
        });
}

void NewTaskViewController::hideGuide() {
    // Told before the check below, so the delegate hears this even when no slide follows;
    // guideViewDidHidden comes only from the end of a slide.
    if (auto d = delegate()) d->guideViewWillHidden();
    auto root = view();
    if (m_animating || !root->superview()) return;
    m_animating = true;
    std::weak_ptr<NewTaskViewController> weak = self();
    View::animateWithDurationAnimationsCompletion(
        guide::kSlideDuration, [root] { root->setFrame(guide::offScreenFrame()); },
        [weak, root](bool) {
            // The locked pointer keeps the controller alive through the callback, in which the
            // delegate may drop its own reference.
            if (auto me = weak.lock()) {
                if (auto d = me->delegate()) d->guideViewDidHidden();
                // Cleared after the delegate was told, so a showGuide called from
                // guideViewDidHidden is still ignored.
                me->m_animating = false;
            }
            // The view is captured on its own, so it leaves the window even when the controller is
            // already gone.
            root->removeFromSuperview();
        });
}

// Steps ---------------------------------------------------------------------------------

void NewTaskViewController::stepOneFinish() {
    // Reached from page one's callback or from the end of voice 1. When the page comes first,
    // starting voice 2 replaces the player, and a late end of voice 1 no longer matches it, so the
    // page is not turned twice.
    m_pageScroll->setContentOffsetAnimated({320, 0}, true);
    playVoiceWithIndex(2);
}

void NewTaskViewController::stepTwoFinish() {
    m_pageScroll->setContentOffsetAnimated({640, 0}, true);
    playVoiceWithIndex(3);
}

void NewTaskViewController::playVoiceWithIndex(int index) {
    if (index < 1 || index > 3) return;
    const auto file = platform::paths::bundleFile("UserGuideVoice" + std::to_string(index) + ".mp3");
    platform::logf("fileStr = {}", file.string());
    if (m_avAudioPlayer) m_avAudioPlayer->stop();
    std::string error;
    m_avAudioPlayer = platform::media::AudioPlayer::createWithContentsOfFile(file, &error);
    // A voice that can't be opened leaves the player empty and m_stepAuido at its former value.
    if (!m_avAudioPlayer) {
        platform::logf("error:{}", error);
        return;
    }
    m_avAudioPlayer->setDelegate(std::static_pointer_cast<platform::media::AudioPlayerDelegate>(self()));
    m_avAudioPlayer->prepareToPlay();
    m_avAudioPlayer->play();
    // Counted from zero, so voice 2 gives 1; the end-of-voice callback uses it to tell which
    // instruction was playing.
    m_stepAuido = index - 1;
}

void NewTaskViewController::audioPlayerDidFinishPlayingSuccessfully(platform::media::AudioPlayer& player, bool) {
    if (&player != m_avAudioPlayer.get()) return;  // a voice replaced meanwhile
    // Only the first instruction turns the page by ending. Voices 2 and 3 end without effect, and
    // those pages wait for their own callbacks.
    if (m_stepAuido == 0) stepOneFinish();
}

void NewTaskViewController::backBtnClick() {
    // The confirming button is the first of the other buttons and so has index 1, which
    // alertViewClickedButtonAtIndex checks for this tag.
    showAlert(kQuitAlertTag, "提示", "您确定要退出新手引导吗?", "取消", {"确定"});
}

void NewTaskViewController::stepThreeFinish() {
    if (m_avAudioPlayer && m_avAudioPlayer->isPlaying()) m_avAudioPlayer->stop();
    auto& defaults = platform::UserDefaults::standard();
    // Recorded before a reward is asked for, so the task counts as finished whatever the replies
    // bring.
    defaults.setBoolForKey(true, settings::kHaveFinishedNewTask);
    defaults.synchronize();

    auto status = UserStatus::getGlobalUserStatus();
    // A guest has to choose a password first: the award request goes out from
    // enterNewPwdViewFinishWithPwd, and no level request is made on this path.
    if (status->isGuest()) {
        auto popup = ScreenRegistry::makeView("EnterNewPwdView", Screen::mainScreen().bounds());
        if (!popup) return;
        if (auto entry = screenInterface<IEnterNewPwdView>(popup, "IEnterNewPwdView"))
            entry->setDelegate(std::static_pointer_cast<EnterNewPwdViewDelegate>(self()));
        if (auto window = guide::mainWindow()) window->addSubview(popup);
    } else if (status->isVIP()) {
        // Noted before the request because handleAwardReply can turn the session's VIP state on;
        // read later, that state could no longer tell an old VIP from a new one. It also decides
        // which reply shows the VIP alert.
        m_isVIPBeforeGetAward = true;
        custom::addProgressingViewWithMessage(*this, kProgressText);
        levelUpToThree();
    } else {
        m_isVIPBeforeGetAward = false;
        custom::addProgressingViewWithMessage(*this, kProgressText);
        // Both requests run side by side under one progress view. Either reply takes it down, so
        // it goes with the first answer and not the last.
        levelUpToThree();
        getNewTaskGuideAward();
    }
}

void NewTaskViewController::enterNewPwdViewFinishWithPwd(const std::string& pwd) {
    // Stored first, since getNewTaskGuideAward reads a guest's password from this member.
    m_newPwd = pwd;
    custom::addProgressingViewWithMessage(*this, kProgressText);
    getNewTaskGuideAward();
}

// Reward --------------------------------------------------------------------------------

void NewTaskViewController::getNewTaskGuideAward() {
    // m_newPwd is sent for guests only; for other users the password parameter stays in the
    // address but is empty.
    auto status = UserStatus::getGlobalUserStatus();
    // The values are letters and digits; escaping them anyway keeps odd ones from breaking
    // the address.
    const std::string password = status->isGuest() ? m_newPwd : std::string();
    // kAwardPath has no leading slash, so the web root has to end with one.
    const std::string url = ServiceRoots::webRoot() + kAwardPath +
                            "?useridx=" + platform::percentEscape(status->userid().value_or(""), "&=+?#") +
                            "&password=" + platform::percentEscape(password, "&=+?#") +
                            "&OpenUID=" + platform::percentEscape(EventCount::getDeviceUdid(), "&=+?#");
    platform::logf("usrlStr = {}", platform::maskedAddress(url));
    http::Request request = http::get(url);
    request.timeout = std::chrono::seconds(10);
    auto me = self();
    m_awardCall = http::start(std::move(request),
                              {
                                  .onFailure =
                                      [me](const std::string& error) {
                                          custom::removeProgressingView(*me);
                                          platform::logf("Error message = {}", error);
                                          Toast::showText(kAwardFailed);
                                          me->quit();
                                      },
                                  .digest = http::readJson([me](const http::Response&, http::JsonReply& reply) {
                                      me->handleAwardReply(reply);
                                  }),
                              });
}

void NewTaskViewController::handleAwardReply(const http::JsonReply& json) {
    custom::removeProgressingView(*this);
    const auto& reply = json.json;
    if (!reply) {
        platform::logf("parserError = {}", json.error);
        Toast::showText("解析错误");
        quit();
        return;
    }
    if (!reply->isDictionary()) {
        Toast::showText(kAwardFailed);
        quit();
        return;
    }
    // A flag of 0 is a refusal. The server's own msg is shown when there is one, otherwise the
    // general text.
    if (reply->get("flag").intValue() == 0) {
        const std::string msg = reply->contains("msg") ? reply->get("msg").stringValue() : std::string();
        Toast::showText(reply->contains("msg") ? msg : kAwardFailed);
        quit();
        return;
    }
    // Tells the two kinds of success apart. A flag of 1 without userid or password means the VIP
    // trial; a flag of 1 with userid "123" and password "abc" means a new account.
    const bool complete = reply->contains("userid") && reply->contains("password");
    m_newUserName = reply->get("userid").stringValue();
    // Replaces the password the guest typed, so the alert and the delegate get the one the server
    // returned.
    m_newPwd = reply->get("password").stringValue();
    // A password of a single space counts as none, just like an empty one.
    if (!complete || m_newUserName.empty() || m_newPwd.empty() || m_newPwd == " ") {
        // The VIP trial on the present account.
        UserStatus::getGlobalUserStatus()->setIsVIP(true);
        if (!m_quit) showAlert(kVipAlertTag, "", kVipMessage, "参与欢乐Brisko");
        return;
    }
    showAlert(kNewAccountAlertTag, "",
              "您的新帐号为:" + m_newUserName + ",密码为:" + m_newPwd + ",赶快去Brisko房间玩个痛快吧",
              "登录新号参与欢乐Brisko");
}

// Builds one parameter in layers: the password's MD5 in lower case gets the digit put in twice, 32
// characters becoming 34; it is joined with the user id, encoded as Base64, and that text gets the
// same digit in the same places.
void NewTaskViewController::levelUpToThree() {
    auto status = UserStatus::getGlobalUserStatus();
    std::string h = Additions::md5(status->password().value_or(""));
    std::transform(h.begin(), h.end(), h.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The remainder of 9 runs from 0 to 8, so the digit is never '9'. A random value of 25 gives
    // 25 % 9 = 7, hence '7'.
    const char d = static_cast<char>('0' + std::random_device{}() % 9);
    const std::string q = "uid=" + status->userid().value_or("") + "&pwd=" + scramble(h, d);
    const std::string u = scramble(platform::base64Encode(q), d);
    const std::string base = ServiceRoots::webRoot() + kCompleteMissionPath + "?url=";
    platform::logf("strUrl = {}{}", base, platform::kMaskedSecret);
    // Base64 text can hold '+', '/' and '=', which have meanings of their own in an address, so it
    // is escaped as a whole after the digits are in.
    http::Request request = http::get(base + platform::percentEscape(u));
    request.timeout = std::chrono::seconds(10);
    auto me = self();
    m_levelUpCall = http::start(std::move(request),
                                {
                                    .onFailure =
                                        [me](const std::string& error) {
                                            platform::logf("error = {}", error);
                                            custom::removeProgressingView(*me);
                                            me->quit();
                                        },
                                    .digest = http::readJson([me](const http::Response&, http::JsonReply& reply) {
                                        me->handleLevelUpReply(reply);
                                    }),
                                });
}

void NewTaskViewController::handleLevelUpReply(http::JsonReply& json) {
    // Has to come before the reply is moved into the envelope below; json must not be read after
    // that.
    platform::logf("data = {}", json.body);
    custom::removeProgressingView(*this);
    const auto reply = ReplyEnvelope::of(std::move(json));
    // A reply that is not JSON is logged and nothing more: there is no message and no quit, unlike
    // an award reply that can't be parsed.
    if (!reply.isJson()) {
        platform::logf("parserError = {}", reply.parseError());
        return;
    }
    if (reply.isSuccess()) {
        // Brings the session in line with the server, so the new level holds without fetching the
        // user again.
        UserStatus::getGlobalUserStatus()->setBkLevel(3);
        // For a user who was VIP before, no award was requested, so this reply is the one that
        // closes the task. For others the award reply shows the alert.
        if (m_isVIPBeforeGetAward && !m_quit) showAlert(kVipAlertTag, "", kVipMessage, "参与欢乐Brisko");
        return;
    }
    Toast::showText(" 升级失败...");
    quit();
}

void NewTaskViewController::quit() {
    if (m_quit) return;
    // Set before the delegate is called, so a quit made from inside guideViewBack returns at once.
    // It also covers both requests failing: the second failure finds the flag set.
    m_quit = true;
    // Sent before hideGuide, so the delegate hears guideViewBack ahead of guideViewWillHidden.
    if (auto d = delegate()) d->guideViewBack();
    hideGuide();
}

// Alerts --------------------------------------------------------------------------------

void NewTaskViewController::showAlert(int tag, const std::string& title, const std::string& message,
                                      const std::string& cancel, const std::vector<std::string>& others) {
    auto alert = AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
        title, message, std::static_pointer_cast<AlertViewDelegate>(self()), cancel, others);
    alert->setTag(tag);
    alert->show();
}

void NewTaskViewController::alertViewClickedButtonAtIndex(AlertView& alert, int index) {
    auto keep = self();  // the delegate may let go of the screen
    // The two reward alerts have a single button, index 0. They call hideGuide and not quit, so a
    // completed task doesn't send guideViewBack; the delegate gets the matching finished call
    // instead.
    if (alert.tag() == kNewAccountAlertTag && index == 0) {
        hideGuide();
        if (auto d = delegate()) d->newTaskFinishedWithNewUserNamePwd(m_newUserName, m_newPwd);
    } else if (alert.tag() == kVipAlertTag && index == 0) {
        hideGuide();
        // Index 0 of the quit alert matches no branch, so cancelling leaves the page and its voice
        // as they were.
        if (auto d = delegate()) d->newTaskFinishedWithGoToBkRoom();
    } else if (alert.tag() == kQuitAlertTag && index == 1) {
        if (m_avAudioPlayer && m_avAudioPlayer->isPlaying()) m_avAudioPlayer->stop();
        quit();
    }
}

// Scrolling -----------------------------------------------------------------------------

void NewTaskViewController::scrollViewDidScroll(ScrollView& scrollView) {
    const double width = view()->bounds().width();
    // The division is cut down to a whole page: at a width of 320, offset 319 is still page 0 and
    // 320 is page 1. The check avoids dividing by zero before the view has a size.
    if (width > 0) m_currentPage = static_cast<int>(scrollView.contentOffset().x / width);
}

// Relies on scrollViewDidScroll having worked out m_currentPage while the page was moving.
void NewTaskViewController::scrollViewDidEndDecelerating(ScrollView&) { m_pageControl->setCurrentPage(m_currentPage); }
