// The hall's automatic login: the saved login, the saved guest account or one the web server
// hands out, and what follows a login.
#include "hall/login/HallSignIn.h"

#include "core/CoreSettingsKeys.h"
#include "hall/HallViewControl.h"
#include "hall/banners/HallBanners.h"
#include "hall/directory/HallDirectory.h"

#include "core/login/AutoLogin.h"
#include "core/models/Room.h"
#include "core/session/ServiceRoots.h"
#include "core/session/UserStatus.h"
#include "core/store/PDataBase.h"
#include "hall/HallSettingsKeys.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/http/Http.h"
#include "platform/http/Reachability.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/composites/Popup.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/SideMenuController.h"
#include "shell/AppDelegate.h"
#include "shell/INewAccountView.h"
#include "shell/ScreenRegistry.h"
#include "shell/ShellNotifications.h"
#include "shell/ShellSettingsKeys.h"
#include "shell/common/HallScreenSupport.h"
#include "shell/common/ViewControllerCustom.h"
#include "shell/login/LoginViewController.h"
#include "shell/room/RoomEntry.h"

#include <random>

using namespace platform::ui;
using platform::Value;
using Hall = HallViewControl;

namespace {

// Signs the user in without a form and decides what the hall shows next. autoLogin tries the last
// stored login, then the saved guest account, and asks the web server for an account when neither
// exists; accountReply either saves that account as the guest and logs in or offers it as a trial
// in a popup. Logins go through loginInBackground to the shared AutoLogin on a background queue,
// with this object as the delegate. autoLoginSuccess and autoLoginFailed take the outcome on the
// main thread and remove the progress indicator.
std::shared_ptr<UserStatus> status() { return UserStatus::getGlobalUserStatus(); }

// The reply with its password masked, for the log.
std::string maskedReply(const platform::http::JsonReply& reply) {
    const auto& json = reply.json;
    // A body that is not a JSON object is logged as it came; the masking covers only a password at
    // the top level of an object.
    if (!json || !json->isDictionary()) return reply.body;
    // Masking is done on a copy, because accountReply still needs the real password for the login.
    Value copy = *json;
    if (!copy["password"].isNull()) copy.set("password", Value(platform::maskedSecret(true)));
    return copy.toJson();
}

// The sign-in part of the hall behind a weak share of it, holding the hall (none once it has gone).
std::shared_ptr<HallSignIn> signInOf(const std::weak_ptr<ViewController>& weak) {
    // The result points at the sign-in part but owns a share of the hall, so the hall stays alive
    // for as long as a caller uses it.
    auto hall = std::static_pointer_cast<HallViewControl>(weak.lock());
    return hall ? std::shared_ptr<HallSignIn>(hall, &hall->signIn()) : nullptr;
}

}  // namespace

HallSignIn::HallSignIn(HallViewControl& screen) : m_screen(screen) {}

HallSignIn::~HallSignIn() = default;

// Automatic login ---------------------------------------------------------------------------

void HallSignIn::loginInBackground(const std::string& name, const std::string& password, bool guest) {
    // The delegate is set here, so that the queue never holds the screen (a screen is released
    // on the main thread only).
    AutoLogin::getAutoLogin()->setDelegate(
        std::shared_ptr<AutoLoginDelegate>(m_screen.shared_from_this(), static_cast<AutoLoginDelegate*>(this)));
    // The strings are captured by value, since the caller's may be gone when the queue runs the
    // block.
    platform::dispatch::async(platform::dispatch::globalQueue(), [name, password, guest] {
        auto driver = AutoLogin::getAutoLogin();
        driver->doAutoLoginSetPasswordSetGuest(name, password, guest);
    });
}

void HallSignIn::autoLogin() {
    CORVINA_ASSERT_MAIN_THREAD();
    custom::customTitle(m_screen, Hall::kTitle);
    if (status()->isLogin() || !custom::connectedToNetWork(m_screen)) return;

    std::optional<BKUser> saved;
    {
        PDataBase store;
        store.open();
        saved = store.getLastLoginUser();
        store.close();
    }
    // A stored login goes before any guest account and is not marked as a guest.
    if (saved) {
        custom::addProgressingViewToNavigationViewWithMessage(m_screen, "登录中...1");
        loginInBackground(saved->loginName, saved->password, false);
        return;
    }

    const auto guest = platform::UserDefaults::standard().objectForKey(settings::kGuestInfo);
    if (!guest.isDictionary()) {
        getUserAccountFromNet();
        return;
    }
    // A date that cannot be parsed leaves the age at 0, so such an account counts as new and is
    // used.
    int32_t age = 0;
    if (auto date = platform::parseDate(guest["date"].stringValue(), Hall::kGuestDatePattern)) {
        const auto seconds =
            std::chrono::duration_cast<std::chrono::seconds>(platform::Clock::current().wall() - *date).count();
        // The distance in time counts, not its direction: a date one hour ahead of the clock gives
        // -3600 and so an age of 3600. The cap keeps the narrowing to 32 bits from overflowing.
        const int64_t magnitude = seconds < 0 ? -seconds : seconds;
        age = static_cast<int32_t>(std::min<int64_t>(magnitude, INT32_MAX));
    }
    platform::logf("guest account age: {}", age);
    if (age >= Hall::kGuestMaxAge) return;
    custom::addProgressingViewToNavigationViewWithMessage(m_screen, "登录中...2");
    loginInBackground(guest["userName"].stringValue(), guest["password"].stringValue(), true);
}

void HallSignIn::getUserAccountFromNet() {
    CORVINA_ASSERT_MAIN_THREAD();
    const std::string url = ServiceRoots::webRoot() + Hall::kAccountPath;
    platform::log(url);
    custom::addProgressingViewWithMessage(m_screen, "帐号获取中");
    // The request holds only a weak share, so waiting for the reply does not keep the hall alive.
    std::weak_ptr<ViewController> weak = m_screen.weak_from_this();
    auto call =
        platform::http::start(platform::http::get(url),
                              {
                                  .onFailure =
                                      [weak](const std::string& error) {
                                          if (auto self = signInOf(weak)) self->accountReply(false, 0, {}, error);
                                      },
                                  .digest = platform::http::readJson([weak](const platform::http::Response& response,
                                                                            platform::http::JsonReply& reply) {
                                      if (auto self = signInOf(weak))
                                          self->accountReply(true, response.status, std::move(reply), {});
                                  }),
                              });
    m_accountCall = call;
}

void HallSignIn::accountReply(bool ok, int httpStatus, platform::http::JsonReply reply, const std::string& error) {
    m_accountCall.reset();
    custom::removeProgressingView(m_screen);
    // Only a request that failed outright ends here. A reply with any HTTP status goes on, as the
    // status is just logged and the body decides.
    if (!ok) {
        platform::log(error);
        Toast::showText(" 帐号获取失败");
        return;
    }
    platform::logf("get7DayVip ({}): {}", httpStatus, maskedReply(reply));
    if (!reply.json || !reply.json->isDictionary()) {
        Toast::showText(" 帐号获取失败");
        return;
    }
    const Value& account = *reply.json;
    if (account["flag"].intValue() != 1) {
        Toast::showText(" " + account["msg"].stringValue());
        return;
    }
    const std::string userId = account["userid"].stringValue();
    const std::string password = account["password"].stringValue();
    const std::string nickname = account["nickname"].stringValue();
    auto& defaults = platform::UserDefaults::standard();
    // The test is on the text of the id: 20001234 is offered as a trial account, while 12000 is
    // not. A trial account is not saved as the guest account, and no login starts until the user
    // accepts.
    if (userId.starts_with("2000")) {
        defaults.setObjectForKey(Value(userId), settings::kSevenDayVip);
        defaults.synchronize();
        offerTrialAccount(userId, password, nickname);
        return;
    }
    // autoLogin reads back these same three keys and parses the date with the same pattern, so
    // both places must change together.
    Value::Dictionary guest;
    guest.set("userName", Value(userId));
    guest.set("password", Value(password));
    guest.set("date", Value(platform::formatDate(platform::Clock::current().wall(), Hall::kGuestDatePattern)));
    defaults.setObjectForKey(Value(std::move(guest)), settings::kGuestInfo);
    // Checked again, as the connection may have gone since the request. The guest account is saved
    // by then, so a later autoLogin can use it.
    if (platform::Reachability::shared().connected()) {
        custom::addProgressingViewToNavigationViewWithMessage(m_screen, "登录中...3");
        loginInBackground(userId, password, true);
    }
}

void HallSignIn::offerTrialAccount(const std::string& userId, const std::string& password,
                                   const std::string& nickname) {
    auto content = ScreenRegistry::makeView("NewAccountView", {0, 0, 320, 300});
    auto offer = screenInterface<INewAccountView>(content, "INewAccountView");
    if (!offer) return;
    offer->setUserIdNickName(userId, nickname);
    // The view keeps these blocks and the hall keeps the popup, so a strong share in them could
    // make the two hold each other forever.
    std::weak_ptr<ViewController> weak = m_screen.weak_from_this();
    auto hall = [weak] { return signInOf(weak); };
    // Clearing the member makes a second call do nothing, so every button can use this block.
    auto close = [hall] {
        if (auto self = hall(); self && self->m_accountPopup) {
            self->m_accountPopup->dismissAnimated(true);
            self->m_accountPopup.reset();
        }
    };
    offer->setUseNewAccountBlock([hall, close, userId, password] {
        close();
        auto self = hall();
        // The popup is already closed here, so without a connection the offer simply ends with no
        // login.
        if (!self || !platform::Reachability::shared().connected()) return;
        custom::addProgressingViewToNavigationViewWithMessage(self->m_screen, "登录中...200");
        self->loginInBackground(userId, password, false);
    });
    offer->setDontUseNewAccountcloseBlock([hall, close] {
        close();
        if (auto self = hall()) self->declineTrialAccount();
    });
    // Plain closing neither logs in nor opens the login screen, unlike declining.
    offer->setCloseBlock(close);
    m_accountPopup = Popup::presentView(content, true);
}

void HallSignIn::declineTrialAccount() {
    if (status()->hangupAnchorView())
        platform::NotificationCenter::defaultCenter().post(notification::kQuitMyHangUpRoom);
    auto login = LoginViewController::initWithNibNameBundle();
    login->setIsPresentModalViewController(true);
    auto navigation = NavigationController::initWithRootViewController(login);
    custom::applyStandardBarStyle(*navigation);
    auto app = AppDelegate::shared();
    // The side menu presents the login screen when there is one; otherwise the hall does.
    if (auto menu = app ? app->menuController() : nullptr)
        menu->presentViewControllerAnimatedCompletion(navigation, true);
    else
        m_screen.presentViewControllerAnimatedCompletion(navigation, true);
}

int32_t HallSignIn::firstRoomIndex(uint32_t random, int64_t seconds, int32_t count) {
    if (count <= 0) return -1;
    // The sum wraps as an unsigned 32-bit value, so the remainder is never negative and every
    // draw picks a room of the list.
    const uint32_t sum = random + static_cast<uint32_t>(seconds);
    return static_cast<int32_t>(sum % static_cast<uint32_t>(count));
}

void HallSignIn::autoLoginSuccess() {
    CORVINA_ASSERT_MAIN_THREAD();
    custom::removeProgressingView1(m_screen);
    auto session = status()->snapshot();
    hallscreen::postUnreadOfflineMessages(session);
    custom::customTitle(m_screen, session.nickname.value_or(""));

    auto& defaults = platform::UserDefaults::standard();
    // With kFirstLaunch set, the first successful login goes to a random room and shows no invite
    // bar; later ones show the bar only once kHasOutRoom is set. With kFirstLaunch unset, the bar
    // is shown straight away.
    if (defaults.boolForKey(settings::kFirstLaunch)) {
        if (!defaults.boolForKey(settings::kFirstEnterRoom)) {
            // Set before a room is looked for, so this first visit is used up even when the list
            // is empty or review mode keeps the user in the hall.
            defaults.setBoolForKey(true, settings::kFirstEnterRoom);
            defaults.setBoolForKey(false, settings::kHasOutRoom);
            const auto& rooms = m_screen.directory().roomArray();
            if (!rooms.empty()) {
                // Seeded once and then kept, so later draws continue the same sequence.
                static std::mt19937 generator{std::random_device{}()};
                const int64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(
                                            platform::Clock::current().wall().time_since_epoch())
                                            .count();
                const int32_t index = firstRoomIndex(generator(), seconds, static_cast<int32_t>(rooms.size()));
                if (index >= 0 && index < static_cast<int32_t>(rooms.size()) && !session.isCheck)
                    m_screen.roomEntry()->pushToRoom(rooms[static_cast<size_t>(index)]);
            }
            return;
        }
        if (!defaults.boolForKey(settings::kHasOutRoom)) return;
    }
    m_screen.roomEntry()->showInviteRoomMsgBar();
}

void HallSignIn::autoLoginFailed(int code) {
    CORVINA_ASSERT_MAIN_THREAD();
    custom::removeProgressingView1(m_screen);
    hallscreen::toastAutoLoginFailure(code);
}
