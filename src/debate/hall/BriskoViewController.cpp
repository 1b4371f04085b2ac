// The debate hall's life cycle, its bars and buttons, opening topics and the hang-up bar.
#include "debate/hall/BriskoViewController.h"

#include "core/models/Room.h"
#include "core/session/FileHelperAPI.h"
#include "core/session/UserStatus.h"
#include "debate/DebateTexts.h"
#include "debate/IBriskoHistoryController.h"
#include "debate/hall/BriskoHallLists.h"
#include "debate/models/BKRoomListPage.h"
#include "debate/models/Brisko.h"
#include "debate/models/BriskoAd.h"
#include "debate/views/BriskoAdView.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/http/Reachability.h"
#include "platform/services/AdBannerView.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/SideMenuController.h"
#include "platform/ui/controls/BarButtonItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/lists/RefreshFooterView.h"
#include "platform/ui/lists/RefreshTableHeaderView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/views/Image.h"
#include "shell/AppDelegate.h"
#include "shell/IRootViewController.h"
#include "shell/ScreenRegistry.h"
#include "shell/ShellNotifications.h"
#include "shell/ShellSettingsKeys.h"
#include "shell/ShellTexts.h"
#include "shell/bars/JBInfoBarManager.h"
#include "shell/common/HallScreenSupport.h"
#include "shell/common/ViewControllerCustom.h"
#include "shell/room/RoomEntry.h"
#include "shell/views/BriskoSwitchView.h"

#include <chrono>

using namespace platform::ui;

namespace {

std::shared_ptr<UserStatus> status() { return UserStatus::getGlobalUserStatus(); }

// Reads a notification's text from a std::string object, else from a C string, else from its
// userInfo. A null C string gives an empty text, as building a std::string from null is not
// allowed.
std::string textOf(const platform::Notification& n) {
    if (auto s = n.objectAs<std::string>()) return *s;
    if (auto s = n.objectAs<const char*>()) return *s ? *s : "";
    return n.userInfo.stringValue();
}

// True only when both hold: review mode, and system version 7.0 or later. pushToRoom uses it to
// keep the bottom bar.
bool reviewFrom7() { return status()->isCheck() && Device::currentDevice().systemVersionNumber() >= 7.0; }

}  // namespace

// The screen has to live in a shared_ptr, because viewDidLoad and the delegate registrations call
// shared_from_this.
std::shared_ptr<BriskoViewController> BriskoViewController::make() { return std::make_shared<BriskoViewController>(); }

// The lists keep a reference to this screen, which stays valid for them because the screen owns
// them.
BriskoViewController::BriskoViewController() : m_lists(std::make_unique<BriskoHallLists>(*this)) {}

// Needed for the two online notifications in particular, which viewWillDisappear leaves
// registered.
BriskoViewController::~BriskoViewController() { platform::NotificationCenter::defaultCenter().removeObserversOf(this); }

// The base class goes first, because loadTable is handed the view itself and cannot do without it.
void BriskoViewController::loadView() {
    ViewController::loadView();
    m_lists->loadTable(*view());
}

void BriskoViewController::observe(const char* name,
                                   void (BriskoViewController::*handler)(const platform::Notification&)) {
    hallscreen::observe(*this, name, handler);
}

void BriskoViewController::stopObserving(const char* name) {
    platform::NotificationCenter::defaultCenter().removeObserversOf(this, name);
}

// Sets up the screen once its view exists. The order matters for the lists: loadView has already
// made their table, setUpTable needs the background chosen here, and loadLists comes after the
// room entry.
void BriskoViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    const bool review = status()->isCheck();
    // The closures below hold the screen weakly. The search button belongs to the screen's own
    // navigation item, so a shared pointer in its action would keep the screen alive through
    // itself.
    std::weak_ptr<BriskoViewController> weak = std::dynamic_pointer_cast<BriskoViewController>(shared_from_this());

    // Title, bar look, menu button and background, as the hall.
    custom::customTitle(*this, kTitle);
    hallscreen::setUpHallBar(*this);
    const Color background = custom::setViewControlBackGroundColor(*this);

    // 2, 3. The bottom bar in review mode; the search button outside it.
    if (review)
        setHidesBottomBarWhenPushed(true);
    else
        navigationItem().setRightBarButtonItem(custom::rightBarItemStyleButtonWithTitleTargetAction(
            *this, "", nullptr, [weak](const std::shared_ptr<Control>&) {
                if (auto me = weak.lock()) me->searchAction();
            }));

    m_lists->setUpTable(background);

    // The network notice.
    platform::dispatch::after(std::chrono::milliseconds(100), platform::dispatch::mainQueue(), [weak] {
        if (auto me = weak.lock()) me->showNetInfo();
    });

    // The configuration, in review mode only.
    if (review) loadBaseConfigData();

    // The room entry; the lists' footer, header, loader, tab list and no-live picture.
    m_needGotoBkRoom = false;
    // Made before the lists start loading, since a touched topic goes to pushToRoom, which uses
    // the room entry without a null check.
    m_roomEntry = RoomEntry::make(shared_from_this(), RoomEntry::debateHallOptions());
    m_lists->loadLists();

    // The task guide.
    guideStartUpChecks();

    // The ad banner of review mode.
    if (review) loadAdMobBannerView();
}

void BriskoViewController::loadAdMobBannerView() {
    const double height = view()->bounds().size.height;
    const double lift = Device::currentDevice().systemVersionNumber() >= 7.0 ? 114 : 143;
    m_bannerView = platform::services::AdBannerView::make({0, height - lift});
    m_bannerView->setAdUnitID(kAdUnitId);
    // Passed weakly, as the screen already owns the banner and a shared pointer back could keep
    // both alive.
    m_bannerView->setRootViewController(weak_from_this());
    view()->addSubview(m_bannerView);
    m_bannerView->loadRequest();
}

// Runs on every appearance, so it also brings the screen up to date after the user returns from a
// room or another screen.
void BriskoViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    observe(notification::kShowOnline, &BriskoViewController::onShowOnline);
    observe(notification::kHiddenOnline, &BriskoViewController::onHiddenOnline);
    observe(notification::kEnterHangupRoom, &BriskoViewController::onEnterHangupRoom);
    observe(notification::kQuitHangupRoom, &BriskoViewController::onQuitHangupRoom);

    m_lists->tableView()->reloadData();
    m_lists->downBriskoAdInfo();
    // On the first appearance the tabs have usually not arrived, and tabListReply starts the topic
    // request itself. On a return the tabs are known, and as many pages as were shown are asked
    // for again.
    if (!m_lists->bkSwitchInfoArray().empty()) m_lists->reloadShownPages();

    auto app = AppDelegate::shared();
    // Without an app delegate or a root screen the tab bar step is skipped.
    if (auto root = app ? app->rootViewController() : nullptr) root->showSScustomTab();

    auto session = status()->snapshot();
    // The room bars are considered only for a logged-in user with no room selected. Login, room
    // and hang-up anchor come from the one snapshot above, not from separate queries.
    if (session.isLogin && !session.selRoom) {
        auto& defaults = platform::UserDefaults::standard();
        if (defaults.boolForKey(settings::kFirstLaunch) && defaults.boolForKey(settings::kHasOutRoom))
            m_roomEntry->showInviteRoomMsgBar();
        // Independent of the invitation check above, so one appearance can ask for both bars, this
        // one last.
        if (session.hangupAnchorView) m_roomEntry->showHangupRoomMsgBar();
    }
    custom::SetSubViewExternNone(*this);
}

// In review mode, asks for agreement to the terms. An empty value or "NO" counts as unread, so the
// question returns on each appearance until something else is stored.
void BriskoViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    if (!status()->isCheck()) return;
    const std::string read = platform::UserDefaults::standard().stringForKey(settings::kHaveRead);
    if (read.empty() || read == "NO") custom::showIsAgreeProvisonToPushAnthor(*this);
}

// The hang-up notifications are handled only while this screen is showing. The online ones stay
// registered, so the room entry's right view still follows them when another screen is in front.
void BriskoViewController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    stopObserving(notification::kEnterHangupRoom);
    stopObserving(notification::kQuitHangupRoom);
}

// The room entry is made in viewDidLoad, which runs before viewWillAppear registers these
// handlers, so they use it unchecked.
void BriskoViewController::onShowOnline(const platform::Notification&) { m_roomEntry->makeRightViewVisible(); }
void BriskoViewController::onHiddenOnline(const platform::Notification&) { m_roomEntry->makeRightViewUnVisible(); }
// The notification's text is taken as the room number; one without text passes on an empty string.
void BriskoViewController::onEnterHangupRoom(const platform::Notification& n) { EnterHangupRoom(textOf(n)); }
void BriskoViewController::onQuitHangupRoom(const platform::Notification& n) { QuitHangupRoom(textOf(n)); }
void BriskoViewController::onShowNewTask(const platform::Notification&) { goToNewTaskView(); }

// Null until viewDidLoad has made the room entry.
std::shared_ptr<ViewController> BriskoViewController::onUsers() const {
    return m_roomEntry ? m_roomEntry->onUsers() : nullptr;
}

// Configuration --------------------------------------------------------------------------------

void BriskoViewController::loadBaseConfigData() {
    // The delegate is set before loading starts, so that the outcome is reported to this screen
    // from the beginning.
    status()->setDelegate(std::dynamic_pointer_cast<UserStatusDelegate>(shared_from_this()));
    status()->loadConfigXmlData();
}

// These three failures are only logged; a failure of the base data, handled below, is also shown
// to the user.
void BriskoViewController::loadFaceConfigXmlError(const std::string& error) { platform::log(error); }
void BriskoViewController::loadItemConfigXmlError(const std::string& error) { platform::log(error); }
void BriskoViewController::loadItemXmlVersionError(const std::string& error) { platform::log(error); }

void BriskoViewController::loadBaseDataFromConfigXmlError(const std::optional<std::string>& error) {
    platform::logf("loadBaseDataFromConfigXmlError...{}", error.value_or(""));
    custom::removeProgressingView1(*this);
    Toast::showText(texts::kInitialDataFailed);
}

void BriskoViewController::loadBaseDataFromConfigXmlFinish(bool finished) {
    platform::logf("loadBaseDataFromConfigXmlFinish: {}", finished ? 1 : 0);
}

// Buttons, network notice, alerts ----------------------------------------------------------------

void BriskoViewController::hideBarsForPush() { hallscreen::hideBarsForPush(); }

void BriskoViewController::searchAction() { hallscreen::pushScreenNamed(*this, "FNMyCollectionViewController"); }

void BriskoViewController::search() { hallscreen::pushScreenNamed(*this, "SearchRoom"); }

void BriskoViewController::showNetInfo() {
    // The screen passes itself as the alert's delegate, so a touched button comes back to
    // alertViewClickedButtonAtIndex.
    hallscreen::showNetworkNotice(std::dynamic_pointer_cast<AlertViewDelegate>(shared_from_this()), texts::kNoNetwork,
                                  kMobileNetwork);
}

void BriskoViewController::alertViewClickedButtonAtIndex(AlertView& alert, int index) {
    // Tags from 200 up belong to the shared alert handling: 200 is passed on, 199 is ignored here.
    if (alert.tag() >= 200) custom::alertViewClickedButtonAtIndex(*this, alert, index);
}

// Opening topics ---------------------------------------------------------------------------------

void BriskoViewController::pushToRoom(const std::shared_ptr<Brisko>& topic) {
    // Topics come from tiles and ads, and an ad may carry none. Returning first also leaves the
    // info bar untouched in that case.
    if (!topic) return;
    JBInfoBarManager::sharedManager().hideInfoBarAtOnce();
    // A topic that is not live opens its history screen; a live one goes on to the room entry
    // below.
    if (!topic->isLive) {
        auto next = ScreenRegistry::makeViewController("BriskoHistoryController");
        if (!next) return;
        // The registry returns a general screen, so the topic is handed over only if that screen
        // offers the history interface.
        if (auto history = screenInterface<IBriskoHistoryController>(next, "IBriskoHistoryController"))
            history->setBkItem(topic);
        // The bottom bar is hidden on the history screen except in review mode from version 7.0
        // on: review mode on 8.1 keeps it, review mode on 6.1 hides it.
        next->setHidesBottomBarWhenPushed(!reviewFrom7());
        if (auto navigation = navigationController()) navigation->pushViewControllerAnimated(next, true);
        return;
    }
    // A live topic without a room has nothing to enter, so the touch ends here.
    if (!topic->room) return;
    m_roomEntry->pushToRoom(topic->room);
}

// The hang-up bar --------------------------------------------------------------------------------

void BriskoViewController::EnterHangupRoom(const std::string& roomNumber) { m_roomEntry->EnterHangupRoom(roomNumber); }
void BriskoViewController::QuitHangupRoom(const std::string& roomNumber) { m_roomEntry->QuitHangupRoom(roomNumber); }
void BriskoViewController::QuitMyHangupRoom() { m_roomEntry->QuitMyHangupRoom(); }
