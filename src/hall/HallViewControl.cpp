/*
 * Drives the hall screen by connecting life-cycle calls, notifications and the configuration load
 * to the directory, banner, sign-in and room-entry parts. viewDidLoad builds the room entry and
 * starts the loads; viewWillAppear then uses the session to choose between message bars, a
 * selected room and automatic sign-in. The process-wide flags outlive a single screen object, so a
 * newly made hall does not repeat the first-time steps. viewDidLoad has to run before the first
 * appearance, because viewWillAppear and the notification handlers use m_roomEntry without testing
 * it.
 */
#include "hall/HallViewControl.h"
#include "hall/banners/HallBanners.h"
#include "hall/directory/HallDirectory.h"
#include "hall/login/HallSignIn.h"

#include "core/config/BaseConfig.h"
#include "core/models/Room.h"
#include "core/session/UserStatus.h"
#include "core/store/PDataBase.h"
#include "hall/GiftCatalogueReload.h"
#include "hall/HallSettingsKeys.h"
#include "platform/PlatformTexts.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/BarButtonItem.h"
#include "platform/ui/controls/Button.h"
#include "shell/AppDelegate.h"
#include "shell/IRootViewController.h"
#include "shell/ShellNotifications.h"
#include "shell/ShellSettingsKeys.h"
#include "shell/ShellTexts.h"
#include "shell/account/AccountManager.h"
#include "shell/common/HallScreenSupport.h"
#include "shell/common/ViewControllerCustom.h"
#include "shell/login/LoginViewController.h"
#include "shell/room/RoomEntry.h"

#include <atomic>

using namespace platform::ui;
using platform::Value;

namespace {

std::atomic<bool> g_appeared{false};
std::atomic<bool> g_catalogue{false};
std::atomic<bool> g_firstList{false};

std::shared_ptr<UserStatus> status() { return UserStatus::getGlobalUserStatus(); }

// The payload may be a std::string, a C string or, failing both, the text of userInfo. A null C
// string becomes empty text, since building a std::string from null is undefined.
std::string textOf(const platform::Notification& n) {
    if (auto s = n.objectAs<std::string>()) return *s;
    if (auto s = n.objectAs<const char*>()) return *s ? *s : "";
    return n.userInfo.stringValue();
}

}  // namespace

std::shared_ptr<HallViewControl> HallViewControl::make() { return std::make_shared<HallViewControl>(); }

// The parts receive a reference to a hall that is still being built, so their constructors must
// not use m_roomEntry or shared_from_this. The hall owns them, so the reference stays valid for as
// long as they live.
HallViewControl::HallViewControl()
    : m_directory(std::make_unique<HallDirectory>(*this)),
      m_banners(std::make_unique<HallBanners>(*this)),
      m_signIn(std::make_unique<HallSignIn>(*this)) {}

// viewWillDisappear drops only three of the registrations; the others last until here.
HallViewControl::~HallViewControl() { platform::NotificationCenter::defaultCenter().removeObserversOf(this); }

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
    m_directory->loadTable();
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
    defaults.setIntegerForKey(defaults.integerForKey(settings::kEnterToHomePageCount) + 1,
                              settings::kEnterToHomePageCount);

    hallscreen::setUpHallBar(*this);
    // The button belongs to this screen's navigation item, so a strong capture would keep the
    // screen alive through its own button. The static cast back is valid because the pointer was
    // taken from this very object.
    std::weak_ptr<ViewController> weak = weak_from_this();
    navigationItem().setRightBarButtonItem(custom::rightBarItemStyleButtonWithTitleTargetAction(
        *this, "", nullptr, [weak](const std::shared_ptr<Control>&) {
            if (auto self = std::static_pointer_cast<HallViewControl>(weak.lock())) self->search();
        }));

    // Created here and not in the constructor, because shared_from_this works only once a
    // shared_ptr owns the hall.
    m_roomEntry = RoomEntry::make(shared_from_this(), RoomEntry::hallOptions());
    // Registered after m_roomEntry exists, since the handler dereferences it. It is not tied to
    // appearing or disappearing, so it also arrives while another screen covers the hall.
    observe(notification::kQuitMyHangUpRoom, &HallViewControl::onQuitMyHangUpRoom);
    m_directory->setUpTable();

    // Queued so that the notice comes after viewDidLoad has returned. If the hall is gone by then,
    // the weak pointer yields null and nothing happens.
    platform::dispatch::after(std::chrono::milliseconds(100), platform::dispatch::mainQueue(), [weak] {
        if (auto self = std::static_pointer_cast<HallViewControl>(weak.lock())) self->showNetInfo();
    });
    loadBaseConfigData();
    m_banners->loadRechargeType();
    m_directory->addPullHeader();

    if (status()->isCheck())
        m_banners->loadAdMobBannerView();
    else
        m_banners->loadActivityBtn();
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
    // The default title, replaced below by the nickname when a user is logged in.
    custom::customTitle(*this, kTitle);

    // Login, nickname and room are read from one snapshot, so the branches below do not mix states
    // from different moments.
    auto session = status()->snapshot();
    if (session.isLogin) {
        custom::customTitle(*this, session.nickname.value_or(""));
        // Without a selected room the message bars may be shown, possibly both. With one, the hall
        // goes straight on to that room, unless isCheck is set, in which case neither happens.
        if (!session.selRoom) {
            auto& defaults = platform::UserDefaults::standard();
            if (defaults.boolForKey(settings::kFirstLaunch) && defaults.boolForKey(settings::kHasOutRoom))
                m_roomEntry->showInviteRoomMsgBar();
            if (session.hangupAnchorView) m_roomEntry->showHangupRoomMsgBar();
        } else if (!session.isCheck) {
            m_roomEntry->pushToRoom(session.selRoom);
        }
    } else if (g_appeared) {
        // Reached from the second signed-out appearance onwards: the first one only sets the flag
        // below, and the next one signs in. Appearances with a login leave the flag untouched.
        m_signIn->autoLogin();
    } else {
        g_appeared = true;
    }

    // exchange reads and sets in one step, so only the first appearance in the process gets past
    // it. The flag stays set even when no reload was wanted, so later appearances do not ask
    // again.
    if (!g_catalogue.exchange(true)) {
        // Moves the state from wanted to reloading in one step and succeeds only if it was wanted,
        // so two callers cannot both start a download for the same request.
        if (status()->testAndSetUpdateItemConfigXmlStatus(UserStatus::kItemConfigWanted,
                                                          UserStatus::kItemConfigReloading)) {
            auto config = status()->baseConfig();
            // Without a configuration or a URL, empty text is passed on. The reload still runs
            // then, and its end takes the state out of reloading.
            downloadItemConfigXml(config ? config->itemConfigUrl.value_or("") : "");
        }
    }
    custom::SetSubViewExternNone(*this);
}

void HallViewControl::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    // These three are heard only while the hall is showing; viewWillAppear registers them again.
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
    custom::addProgressingViewToNavigationViewWithMessage(*this, texts::kLoading);
    auto self = std::dynamic_pointer_cast<HallViewControl>(shared_from_this());
    // The delegate is set before the load starts, so that even an immediate callback reaches the
    // hall.
    status()->setDelegate(self);
    status()->loadConfigXmlData();
}

// These three errors are only logged; the directory's buttons are loaded by the two base-data
// callbacks below.
void HallViewControl::loadFaceConfigXmlError(const std::string& error) { platform::log(error); }
void HallViewControl::loadItemConfigXmlError(const std::string& error) { platform::log(error); }
void HallViewControl::loadItemXmlVersionError(const std::string& error) { platform::log(error); }

void HallViewControl::loadBaseDataFromConfigXmlError(const std::optional<std::string>& error) {
    platform::logf("loadBaseDataFromConfigXmlError: {}", error.value_or(""));
    custom::removeProgressingView1(*this);
    Toast::showText(texts::kInitialDataFailed);
    // The buttons are loaded after a failure too, so the directory does not depend on the
    // configuration arriving.
    m_directory->loadScrollButtons();
}

// The flag is only logged: false leads to the same step as true.
void HallViewControl::loadBaseDataFromConfigXmlFinish(bool finished) {
    platform::logf("loadBaseDataFromConfigXmlFinish: {}", finished ? 1 : 0);
    m_directory->loadScrollButtons();
}

// Login, search, network notice -------------------------------------------------------------

void HallViewControl::hideBarsForPush() { hallscreen::hideBarsForPush(); }

void HallViewControl::login() {
    hideBarsForPush();
    bool saved = false;
    {
        // The inner block closes and destroys the store before the next screen is created, so the
        // two do not hold it open together.
        PDataBase store;
        store.open();
        saved = store.getLastLoginUser().has_value();
        store.close();
    }
    std::shared_ptr<ViewController> next;
    // With a saved login the user gets the account screen, otherwise the login form.
    if (saved)
        next = AccountManager::initWithStyle(static_cast<TableViewStyle>(1));
    else
        next = LoginViewController::initWithNibNameBundle();
    next->setHidesBottomBarWhenPushed(true);
    // Without a navigation controller, the new screen is simply released.
    if (auto navigation = navigationController()) navigation->pushViewControllerAnimated(next, true);
}

void HallViewControl::search() { hallscreen::pushScreenNamed(*this, "SearchRoom"); }

void HallViewControl::showNetInfo() {
    // The hall is the notice's delegate, so its button clicks arrive in
    // alertViewClickedButtonAtIndex below.
    hallscreen::showNetworkNotice(std::dynamic_pointer_cast<AlertViewDelegate>(shared_from_this()), kNoNetwork,
                                  kMobileNetwork);
}

void HallViewControl::alertViewClickedButtonAtIndex(AlertView& alert, int index) {
    // Clicks are passed to the room entry without looking at which alert they came from. Before
    // viewDidLoad there is no room entry, and a click is ignored.
    if (m_roomEntry) m_roomEntry->alertViewClickedButtonAtIndex(alert, index);
}

// Gift catalogue ----------------------------------------------------------------------------

void HallViewControl::downloadItemConfigXml(const std::string& url) { GiftCatalogueReload::start(url); }
