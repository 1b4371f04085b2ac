#include "hall/HallViewControl.h"

#include "core/config/BaseConfig.h"
#include "core/login/AutoLogin.h"
#include "core/models/OffMsgListItem.h"
#include "core/models/Room.h"
#include "core/models/RoomClass.h"
#include "core/session/FileHelperAPI.h"
#include "core/session/ServiceRoots.h"
#include "core/session/UserStatus.h"
#include "core/store/PDataBase.h"
#include "hall/GiftCatalogueReload.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/http/Http.h"
#include "platform/http/Reachability.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/composites/Popup.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/SideMenuController.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/controls/BarButtonItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/lists/RefreshTableHeaderView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/views/Image.h"
#include "shell/AppDelegate.h"
#include "shell/INewAccountView.h"
#include "shell/IRootViewController.h"
#include "shell/ScreenRegistry.h"
#include "shell/ShellNotifications.h"
#include "shell/account/AccountManager.h"
#include "shell/bars/JBInfoBarManager.h"
#include "shell/common/HallScreenSupport.h"
#include "shell/common/ViewControllerCustom.h"
#include "shell/login/LoginViewController.h"
#include "shell/room/RoomEntry.h"

#include <fmt/format.h>

#include <atomic>
#include <random>

using namespace platform::ui;
using platform::Value;

namespace {

std::atomic<bool> g_appeared{false};
std::atomic<bool> g_catalogue{false};
std::atomic<bool> g_firstList{false};

std::shared_ptr<UserStatus> status() { return UserStatus::getGlobalUserStatus(); }

std::string textOf(const platform::Notification& n) {
    if (auto s = n.objectAs<std::string>()) return *s;
    if (auto s = n.objectAs<const char*>()) return *s ? *s : "";
    return n.userInfo.stringValue();
}

// The reply with its password masked, for the log.
std::string maskedReply(const platform::http::JsonReply& reply) {
    const auto& json = reply.json;
    if (!json || !json->isDictionary()) return reply.body;
    Value copy = *json;
    if (!copy["password"].isNull()) copy.set("password", Value(platform::maskedSecret(true)));
    return copy.toJson();
}

}  // namespace

std::shared_ptr<HallViewControl> HallViewControl::make() { return std::make_shared<HallViewControl>(); }

HallViewControl::HallViewControl() = default;

HallViewControl::~HallViewControl() {
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
    if (m_shakeTimer) m_shakeTimer->invalidate();
    if (m_bannerTimer) m_bannerTimer->invalidate();
}

void HallViewControl::resetProcessFlags() {
    g_appeared = false;
    g_catalogue = false;
    g_firstList = false;
}
bool HallViewControl::appearedFlag() { return g_appeared; }
bool HallViewControl::catalogueFlag() { return g_catalogue; }
bool HallViewControl::firstListFlag() { return g_firstList; }
void HallViewControl::setFirstListFlag(bool set) { g_firstList = set; }

void HallViewControl::loadView() {
    ViewController::loadView();
    // The category strip sits above the room grid.
    Rect frame = view()->bounds();
    frame.origin.y += kStripHeight;
    frame.size.height = std::max(0.0, frame.size.height - kStripHeight);
    m_table = TableView::make(frame);
    view()->addSubview(m_table);
}

void HallViewControl::observe(const char* name, void (HallViewControl::*handler)(const platform::Notification&)) {
    hallscreen::observe(*this, name, handler);
}

void HallViewControl::stopObserving(const char* name) {
    platform::NotificationCenter::defaultCenter().removeObserversOf(this, name);
}

void HallViewControl::viewDidLoad() {
    ViewController::viewDidLoad();
    auto& defaults = platform::UserDefaults::standard();
    defaults.setIntegerForKey(defaults.integerForKey(kEnterToHomePageCount) + 1, kEnterToHomePageCount);

    hallscreen::setUpHallBar(*this);
    std::weak_ptr<ViewController> weak = weak_from_this();
    navigationItem().setRightBarButtonItem(custom::rightBarItemStyleButtonWithTitleTargetAction(
        *this, "", nullptr, [weak](const std::shared_ptr<Control>&) {
            if (auto self = std::static_pointer_cast<HallViewControl>(weak.lock())) self->search();
        }));

    m_roomEntry = RoomEntry::make(shared_from_this(), RoomEntry::hallOptions());
    observe(notification::kQuitMyHangUpRoom, &HallViewControl::onQuitMyHangUpRoom);
    m_arr.clear();
    m_roomArray.clear();
    m_currentRoomClassId = -1;

    const Color background = custom::setViewControlBackGroundColor(*this);
    m_table->setBackgroundColor(background);
    m_table->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    // A short or empty grid can still be pulled to refresh.
    m_table->setAlwaysBounceVertical(true);
    auto self = std::dynamic_pointer_cast<HallViewControl>(shared_from_this());
    m_table->setDataSource(self);
    m_table->setDelegate(self);

    platform::dispatch::after(std::chrono::milliseconds(100), platform::dispatch::mainQueue(), [weak] {
        if (auto self = std::static_pointer_cast<HallViewControl>(weak.lock())) self->showNetInfo();
    });
    loadBaseConfigData();
    loadRechargeType();

    if (!m_refreshHeaderView) {
        const Rect table = m_table->bounds();
        m_refreshHeaderView =
            RefreshTableHeaderView::make({0, -table.size.height, view()->bounds().size.width, table.size.height});
        m_refreshHeaderView->setDelegate(self);
        m_table->addSubview(m_refreshHeaderView);
    }
    m_refreshHeaderView->refreshLastUpdatedDate();

    if (status()->isCheck())
        loadAdMobBannerView();
    else
        loadActivityBtn();
}

void HallViewControl::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    observe(notification::kShowOnline, &HallViewControl::onShowOnline);
    observe(notification::kHiddenOnline, &HallViewControl::onHiddenOnline);
    observe(notification::kEnterInviteRoom, &HallViewControl::onEnterInviteRoom);
    observe(notification::kEnterHangupRoom, &HallViewControl::onEnterHangupRoom);
    observe(notification::kQuitHangupRoom, &HallViewControl::onQuitHangupRoom);

    auto app = AppDelegate::shared();
    if (auto root = app ? app->rootViewController() : nullptr) root->showSScustomTab();
    custom::customTitle(*this, kTitle);

    auto session = status()->snapshot();
    if (session.isLogin) {
        custom::customTitle(*this, session.nickname.value_or(""));
        if (!session.selRoom) {
            auto& defaults = platform::UserDefaults::standard();
            if (defaults.boolForKey(kFirstLaunch) && defaults.boolForKey(kHasOutRoom))
                m_roomEntry->showInviteRoomMsgBar();
            if (session.hangupAnchorView) m_roomEntry->showHangupRoomMsgBar();
        } else if (!session.isCheck) {
            m_roomEntry->pushToRoom(session.selRoom);
        }
    } else if (g_appeared) {
        autoLogin();
    } else {
        g_appeared = true;
    }

    if (!g_catalogue.exchange(true)) {
        if (status()->testAndSetUpdateItemConfigXmlStatus(UserStatus::kItemConfigWanted,
                                                          UserStatus::kItemConfigReloading)) {
            auto config = status()->baseConfig();
            downloadItemConfigXml(config ? config->itemConfigUrl.value_or("") : "");
        }
    }
    custom::SetSubViewExternNone(*this);
}

void HallViewControl::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    stopObserving(notification::kEnterInviteRoom);
    stopObserving(notification::kEnterHangupRoom);
    stopObserving(notification::kQuitHangupRoom);
}

void HallViewControl::onQuitMyHangUpRoom(const platform::Notification&) { m_roomEntry->QuitMyHangupRoom(); }
void HallViewControl::onShowOnline(const platform::Notification&) { m_roomEntry->makeRightViewVisible(); }
void HallViewControl::onHiddenOnline(const platform::Notification&) { m_roomEntry->makeRightViewUnVisible(); }
void HallViewControl::onEnterInviteRoom(const platform::Notification& n) { m_roomEntry->EnterInviteRoom(textOf(n)); }
void HallViewControl::onEnterHangupRoom(const platform::Notification& n) { m_roomEntry->EnterHangupRoom(textOf(n)); }
void HallViewControl::onQuitHangupRoom(const platform::Notification& n) { m_roomEntry->QuitHangupRoom(textOf(n)); }

// Configuration -----------------------------------------------------------------------------

void HallViewControl::loadBaseConfigData() {
    custom::addProgressingViewToNavigationViewWithMessage(*this, "加载中...");
    auto self = std::dynamic_pointer_cast<HallViewControl>(shared_from_this());
    status()->setDelegate(self);
    status()->loadConfigXmlData();
}

void HallViewControl::loadFaceConfigXmlError(const std::string& error) { platform::log(error); }
void HallViewControl::loadItemConfigXmlError(const std::string& error) { platform::log(error); }
void HallViewControl::loadItemXmlVersionError(const std::string& error) { platform::log(error); }

void HallViewControl::loadBaseDataFromConfigXmlError(const std::optional<std::string>& error) {
    platform::logf("loadBaseDataFromConfigXmlError: {}", error.value_or(""));
    custom::removeProgressingView1(*this);
    Toast::showText("初始化数据失败...");
    loadScrollButtons();
}

void HallViewControl::loadBaseDataFromConfigXmlFinish(bool finished) {
    platform::logf("loadBaseDataFromConfigXmlFinish: {}", finished ? 1 : 0);
    loadScrollButtons();
}

// Automatic login ---------------------------------------------------------------------------

void HallViewControl::loginInBackground(const std::string& name, const std::string& password, bool guest) {
    // The delegate is set here, so that the queue never holds the screen (a screen is released
    // on the main thread only).
    AutoLogin::getAutoLogin()->setDelegate(std::dynamic_pointer_cast<AutoLoginDelegate>(shared_from_this()));
    platform::dispatch::async(platform::dispatch::globalQueue(), [name, password, guest] {
        auto driver = AutoLogin::getAutoLogin();
        driver->doAutoLoginSetPasswordSetGuest(name, password, guest);
    });
}

void HallViewControl::autoLogin() {
    custom::customTitle(*this, kTitle);
    if (status()->isLogin() || !custom::connectedToNetWork(*this)) return;

    std::optional<BKUser> saved;
    {
        PDataBase store;
        store.open();
        saved = store.getLastLoginUser();
        store.close();
    }
    if (saved) {
        custom::addProgressingViewToNavigationViewWithMessage(*this, "登录中...1");
        loginInBackground(saved->loginName, saved->password, false);
        return;
    }

    const auto guest = platform::UserDefaults::standard().objectForKey(kGuestInfo);
    if (!guest.isDictionary()) {
        getUserAccountFromNet();
        return;
    }
    int32_t age = 0;
    if (auto date = platform::parseDate(guest["date"].stringValue(), kGuestDatePattern)) {
        const auto seconds =
            std::chrono::duration_cast<std::chrono::seconds>(platform::Clock::current().wall() - *date).count();
        const int64_t magnitude = seconds < 0 ? -seconds : seconds;
        age = static_cast<int32_t>(std::min<int64_t>(magnitude, INT32_MAX));
    }
    platform::logf("guest account age: {}", age);
    if (age >= kGuestMaxAge) return;
    custom::addProgressingViewToNavigationViewWithMessage(*this, "登录中...2");
    loginInBackground(guest["userName"].stringValue(), guest["password"].stringValue(), true);
}

void HallViewControl::getUserAccountFromNet() {
    const std::string url = ServiceRoots::webRoot() + kAccountPath;
    platform::log(url);
    custom::addProgressingViewWithMessage(*this, "帐号获取中");
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto call =
        platform::http::start(platform::http::get(url),
                              {
                                  .onFailure =
                                      [weak](const std::string& error) {
                                          if (auto self = std::static_pointer_cast<HallViewControl>(weak.lock()))
                                              self->accountReply(false, 0, {}, error);
                                      },
                                  .digest = platform::http::readJson([weak](const platform::http::Response& response,
                                                                            platform::http::JsonReply& reply) {
                                      if (auto self = std::static_pointer_cast<HallViewControl>(weak.lock()))
                                          self->accountReply(true, response.status, std::move(reply), {});
                                  }),
                              });
    m_accountCall = call;
}

void HallViewControl::accountReply(bool ok, int httpStatus, platform::http::JsonReply reply, const std::string& error) {
    m_accountCall.reset();
    custom::removeProgressingView(*this);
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
    if (userId.starts_with("2000")) {
        defaults.setObjectForKey(Value(userId), kSevenDayVip);
        defaults.synchronize();
        offerTrialAccount(userId, password, nickname);
        return;
    }
    Value::Dictionary guest;
    guest.set("userName", Value(userId));
    guest.set("password", Value(password));
    guest.set("date", Value(platform::formatDate(platform::Clock::current().wall(), kGuestDatePattern)));
    defaults.setObjectForKey(Value(std::move(guest)), kGuestInfo);
    if (platform::Reachability::shared().connected()) {
        custom::addProgressingViewToNavigationViewWithMessage(*this, "登录中...3");
        loginInBackground(userId, password, true);
    }
}

void HallViewControl::offerTrialAccount(const std::string& userId, const std::string& password,
                                        const std::string& nickname) {
    auto content = ScreenRegistry::makeView("NewAccountView", {0, 0, 320, 300});
    auto offer = screenInterface<INewAccountView>(content, "INewAccountView");
    if (!offer) return;
    offer->setUserIdNickName(userId, nickname);
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto hall = [weak] { return std::static_pointer_cast<HallViewControl>(weak.lock()); };
    auto close = [hall] {
        if (auto self = hall(); self && self->m_accountPopup) {
            self->m_accountPopup->dismissAnimated(true);
            self->m_accountPopup.reset();
        }
    };
    offer->setUseNewAccountBlock([hall, close, userId, password] {
        close();
        auto self = hall();
        if (!self || !platform::Reachability::shared().connected()) return;
        custom::addProgressingViewToNavigationViewWithMessage(*self, "登录中...200");
        self->loginInBackground(userId, password, false);
    });
    offer->setDontUseNewAccountcloseBlock([hall, close] {
        close();
        if (auto self = hall()) self->declineTrialAccount();
    });
    offer->setCloseBlock(close);
    m_accountPopup = Popup::presentView(content, true);
}

void HallViewControl::declineTrialAccount() {
    if (status()->hangupAnchorView())
        platform::NotificationCenter::defaultCenter().post(notification::kQuitMyHangUpRoom);
    auto login = LoginViewController::initWithNibNameBundle();
    login->setIsPresentModalViewController(true);
    auto navigation = NavigationController::initWithRootViewController(login);
    custom::applyStandardBarStyle(*navigation);
    auto app = AppDelegate::shared();
    if (auto menu = app ? app->menuController() : nullptr)
        menu->presentViewControllerAnimatedCompletion(navigation, true);
    else
        presentViewControllerAnimatedCompletion(navigation, true);
}

int32_t HallViewControl::firstRoomIndex(uint32_t random, int64_t seconds, int32_t count) {
    if (count <= 0) return -1;
    // The sum wraps as an unsigned 32-bit value, so the remainder is never negative and every
    // draw picks a room of the list.
    const uint32_t sum = random + static_cast<uint32_t>(seconds);
    return static_cast<int32_t>(sum % static_cast<uint32_t>(count));
}

void HallViewControl::autoLoginSuccess() {
    custom::removeProgressingView1(*this);
    auto session = status()->snapshot();
    hallscreen::postUnreadOfflineMessages(session);
    custom::customTitle(*this, session.nickname.value_or(""));

    auto& defaults = platform::UserDefaults::standard();
    if (defaults.boolForKey(kFirstLaunch)) {
        if (!defaults.boolForKey(kFirstEnterRoom)) {
            defaults.setBoolForKey(true, kFirstEnterRoom);
            defaults.setBoolForKey(false, kHasOutRoom);
            if (!m_roomArray.empty()) {
                static std::mt19937 generator{std::random_device{}()};
                const int64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(
                                            platform::Clock::current().wall().time_since_epoch())
                                            .count();
                const int32_t index = firstRoomIndex(generator(), seconds, static_cast<int32_t>(m_roomArray.size()));
                if (index >= 0 && index < static_cast<int32_t>(m_roomArray.size()) && !session.isCheck)
                    m_roomEntry->pushToRoom(m_roomArray[static_cast<size_t>(index)]);
            }
            return;
        }
        if (!defaults.boolForKey(kHasOutRoom)) return;
    }
    m_roomEntry->showInviteRoomMsgBar();
}

void HallViewControl::autoLoginFailed(int code) {
    custom::removeProgressingView1(*this);
    hallscreen::toastAutoLoginFailure(code);
}

// Login, search, network notice -------------------------------------------------------------

void HallViewControl::hideBarsForPush() { hallscreen::hideBarsForPush(); }

void HallViewControl::login() {
    hideBarsForPush();
    bool saved = false;
    {
        PDataBase store;
        store.open();
        saved = store.getLastLoginUser().has_value();
        store.close();
    }
    std::shared_ptr<ViewController> next;
    if (saved)
        next = AccountManager::initWithStyle(static_cast<TableViewStyle>(1));
    else
        next = LoginViewController::initWithNibNameBundle();
    next->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController()) navigation->pushViewControllerAnimated(next, true);
}

void HallViewControl::search() { hallscreen::pushScreenNamed(*this, "SearchRoom"); }

void HallViewControl::showNetInfo() {
    hallscreen::showNetworkNotice(std::dynamic_pointer_cast<AlertViewDelegate>(shared_from_this()), kNoNetwork,
                                  kMobileNetwork);
}

void HallViewControl::alertViewClickedButtonAtIndex(AlertView& alert, int index) {
    if (m_roomEntry) m_roomEntry->alertViewClickedButtonAtIndex(alert, index);
}

// Gift catalogue ----------------------------------------------------------------------------

void HallViewControl::downloadItemConfigXml(const std::string& url) { GiftCatalogueReload::start(url); }
