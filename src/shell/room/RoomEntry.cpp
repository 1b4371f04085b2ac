#include "shell/room/RoomEntry.h"

#include "core/CoreTexts.h"
#include "core/login/EventCount.h"
#include "core/models/Room.h"
#include "core/session/UserStatus.h"
#include "core/store/PDataBase.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/views/Screen.h"
#include "shell/AppDelegate.h"
#include "shell/IAnchorView.h"
#include "shell/IOnlineUsers.h"
#include "shell/IRootViewController.h"
#include "shell/ScreenRegistry.h"
#include "shell/ShellNotifications.h"
#include "shell/ShellSettingsKeys.h"
#include "shell/ShellTexts.h"
#include "shell/bars/JBInfoBarManager.h"
#include "shell/common/ViewControllerCustom.h"
#include "shell/login/LoginViewController.h"

#include <fmt/format.h>

#include <cctype>
#include <cstdlib>

using namespace platform::ui;
using platform::Value;

namespace {

std::shared_ptr<Window> appWindow() {
    if (auto app = AppDelegate::shared(); app && app->window()) return app->window();
    return Application::sharedApplication().keyWindow();
}

std::shared_ptr<IOnlineUsers> panelOf(const std::shared_ptr<ViewController>& panel) {
    return panel ? std::dynamic_pointer_cast<IOnlineUsers>(panel) : nullptr;
}

int64_t nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(platform::Clock::current().wall().time_since_epoch())
        .count();
}

}  // namespace

RoomEntry::Options RoomEntry::hallOptions() { return {}; }

RoomEntry::Options RoomEntry::roomSearchOptions() {
    Options o;
    o.logAndHideInfoBar = false;
    o.blocking = Blocking::Never;
    o.signInToast = texts::kSignInFirstToast;
    o.reviewAgreement = false;
    o.panel = Panel::NewUntagged;
    o.storeBeforePanel = true;
    o.logWindowSubviews = false;
    o.afterPush = false;
    o.panelHideChecksAndPosts = false;
    o.needsCanEnterRoom = true;
    return o;
}

RoomEntry::Options RoomEntry::communityOptions() {
    Options o;
    o.logAndHideInfoBar = false;
    o.blocking = Blocking::Always;
    o.signInAlert = true;
    o.reviewAgreement = false;
    o.hideHangupBarForKeptScreen = false;
    o.panel = Panel::NewUntagged;
    o.storeBeforePanel = true;
    o.logWindowSubviews = false;
    o.afterPush = false;
    o.referrerNeedsSevenEntries = true;
    return o;
}

RoomEntry::Options RoomEntry::debateHallOptions() {
    Options o;
    o.signInFirst = true;
    o.keepBottomBarInReviewFrom7 = true;
    o.panel = Panel::NewTagged;
    o.logWindowSubviews = false;
    o.quitHidesHangupBar = false;
    return o;
}

RoomEntry::Options RoomEntry::favoriteListOptions() {
    Options o;
    o.logAndHideInfoBar = false;
    o.blocking = Blocking::Always;
    o.signInToast = texts::kNotSignedIn;
    o.reviewAgreement = false;
    o.hideHangupBarForKeptScreen = false;
    o.panel = Panel::KeptUntagged;
    o.storeBeforePanel = true;
    o.logWindowSubviews = false;
    o.afterPush = false;
    o.panelHideChecksAndPosts = false;
    o.quitHidesHangupBar = false;
    return o;
}

std::shared_ptr<RoomEntry> RoomEntry::make(const std::shared_ptr<ViewController>& owner, Options options) {
    return std::make_shared<RoomEntry>(owner, std::move(options));
}

RoomEntry::RoomEntry(const std::shared_ptr<ViewController>& owner, Options options)
    : m_owner(owner), m_options(std::move(options)) {}

int RoomEntry::roomNumberOf(const std::string& text) {
    size_t i = 0;
    long long value = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        value = value * 10 + (text[i] - '0');
        if (value > INT32_MAX) return 0;
        ++i;
    }
    return static_cast<int>(value);
}

// Entering -------------------------------------------------------------------------------

bool RoomEntry::signInRefused() {
    if (UserStatus::getGlobalUserStatus()->isLogin()) return false;
    if (m_options.signInAlert) {
        auto alert = AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
            "提示", "需要先登录才能进入房间！", shared_from_this(), "取消", {"登录"});
        alert->setTag(kLoginAlertTag);
        alert->show();
    } else {
        Toast::showText(m_options.signInToast);
    }
    return true;
}

void RoomEntry::pushToRoom(const std::shared_ptr<Room>& room) {
    auto owner = m_owner.lock();
    if (!room || !owner) return;
    if (m_options.needsCanEnterRoom && !m_canEnterRoom) return;
    if (m_options.logAndHideInfoBar) {
        platform::log("enterroom--------------------------");
        JBInfoBarManager::sharedManager().hideInfoBarAtOnce();
    }
    auto status = UserStatus::getGlobalUserStatus();
    if (m_options.signInFirst && signInRefused()) return;

    // A room picked earlier and not yet left keeps other taps away.
    const auto selected = status->selRoom();
    const bool otherSelected = selected && selected != room;
    if (otherSelected && (m_options.blocking == Blocking::Always ||
                          (m_options.blocking == Blocking::OutsideReviewMode && !status->isCheck())))
        return;
    status->setSelRoom(room);
    // From here an entry that stops lets the selection go: left selected, the room would keep
    // every later tap (here and in the other lists) away.
    if (!m_options.signInFirst && signInRefused()) {
        status->setSelRoom(nullptr);
        return;
    }

    if (settleHungUpScreen(*room)) return;
    if (m_options.reviewAgreement && status->isCheck() && agreementUnread()) {
        status->setSelRoom(nullptr);
        custom::showIsAgreeProvisonToPushAnthor(*owner);
        return;
    }

    if (m_options.storeBeforePanel) recordEntry(room);
    if (!placePanel()) {
        status->setSelRoom(nullptr);
        return;
    }
    if (!m_options.storeBeforePanel) recordEntry(room);

    custom::addProgressingViewToNavigationViewWithMessage(*owner, kLoading);
    std::weak_ptr<RoomEntry> weak = weak_from_this();
    platform::dispatch::async(platform::dispatch::globalQueue(), [weak] {
        // Made off the main thread; its views load on the main thread when it is pushed.
        auto screen = ScreenRegistry::makeViewController("AnchorView");
        platform::dispatch::async(platform::dispatch::mainQueue(), [weak, screen] {
            if (auto entry = weak.lock()) entry->pushMadeScreen(screen);
        });
    });
}

// A room screen kept hung up: shown again for the same room (true), or let go for another one.
// One without an entered room leaves its room before it is forgotten, so that its connection and
// media do not outlive it (true: the entry stops).
bool RoomEntry::settleHungUpScreen(const Room& room) {
    auto status = UserStatus::getGlobalUserStatus();
    auto kept = status->hangupAnchorView();
    if (!kept) return false;
    auto entered = status->enterRoom();
    if (!entered) {
        if (auto anchor = screenInterface<IAnchorView>(kept, "IAnchorView")) anchor->ExitHangupRoom();
        status->setHangupAnchorView(nullptr);
        status->setSelRoom(nullptr);
        return true;
    }
    if (entered->roomId() == room.roomId()) {
        if (m_options.hideHangupBarForKeptScreen) JBInfoBarManager::sharedManager().hideHangupBarAtOnce();
        pushKeptScreen(kept);
        return true;
    }
    status->setSelRoom(nullptr);
    JBInfoBarManager::sharedManager().hideHangupBarAtOnce();
    QuitMyHangupRoom();
    return false;
}

// In review mode the user has not yet agreed to the provisions.
bool RoomEntry::agreementUnread() {
    const std::string read = platform::UserDefaults::standard().stringForKey(settings::kHaveRead);
    return read.empty() || read == "NO";
}

// The room screen made off the main thread is pushed, the bottom bars hidden; a referral to the
// entered room is used up.
void RoomEntry::pushMadeScreen(const std::shared_ptr<platform::ui::ViewController>& screen) {
    auto owner = m_owner.lock();
    if (!owner) return;
    custom::removeProgressingView1(*owner);
    if (!screen) {
        UserStatus::getGlobalUserStatus()->setSelRoom(nullptr);
        return;
    }
    hideBottomBars();
    screen->setHidesBottomBarWhenPushed(hidesBottomBarWhenPushed());
    passMenuFlag(screen);
    if (auto navigation = owner->navigationController()) navigation->pushViewControllerAnimated(screen, true);
    if (!m_options.afterPush) return;
    auto status = UserStatus::getGlobalUserStatus();
    const Value& referrer = status->dicRefroomInfo();
    auto entered = status->enterRoom();
    if (referrer.isDictionary() && entered && referrer["RefRoomID"].intValue() == entered->roomId())
        status->setDicRefroomInfo(Value());
    EventCount::enterToRoom();
    platform::log("enter room finish--------------");
}

bool RoomEntry::placePanel() {
    auto window = appWindow();
    const bool kept = m_options.panel == Panel::KeptTagged || m_options.panel == Panel::KeptUntagged;
    if (!kept || !m_onUsers) {
        if (!kept) dropPanel();
        m_onUsers = ScreenRegistry::makeViewController("OnlineUsers");
        auto panel = panelOf(m_onUsers);
        if (panel && window) {
            if (auto v = panel->view()) {
                window->addSubview(v);
                window->sendSubviewToBack(v);
            }
        }
    }
    auto panel = panelOf(m_onUsers);
    auto v = panel ? panel->view() : nullptr;
    if (!v) {
        platform::log("onUsers.view = nil");
        return false;
    }
    if (m_options.panel == Panel::KeptTagged || m_options.panel == Panel::NewTagged) v->setTag(kPanelTag);
    const Size size = v->frame().size;
    v->setFrame({Screen::mainScreen().bounds().size.width - size.width, kPanelTop, size.width, size.height});
    if (m_options.logWindowSubviews && window) platform::logf("window subviews: {}", window->subviews().size());
    panel->setVisible(false);
    return true;
}

void RoomEntry::recordEntry(const std::shared_ptr<Room>& room) {
    auto status = UserStatus::getGlobalUserStatus();
    status->setEnterRoom(room);
    const int64_t uid = std::strtoll(status->userid().value_or("0").c_str(), nullptr, 10);
    PDataBase store;
    store.open();
    store.insertRecentVisitRoomSetRoomIdSetVisitTime(uid, room->roomId(), static_cast<int32_t>(nowSeconds()));
    store.close();
}

bool RoomEntry::hidesBottomBarWhenPushed() const {
    if (!m_options.keepBottomBarInReviewFrom7) return true;
    return !(UserStatus::getGlobalUserStatus()->isCheck() && Device::currentDevice().systemVersionNumber() >= 7.0);
}

void RoomEntry::hideBottomBars() {
    auto app = AppDelegate::shared();
    if (auto root = app ? app->rootViewController() : nullptr) {
        root->hideSScustomTab();
        root->hideTabBar();
    }
}

void RoomEntry::pushKeptScreen(const std::shared_ptr<ViewController>& screen) {
    auto owner = m_owner.lock();
    if (!owner || !screen) return;
    hideBottomBars();
    screen->setHidesBottomBarWhenPushed(hidesBottomBarWhenPushed());
    passMenuFlag(screen);
    if (auto navigation = owner->navigationController()) navigation->pushViewControllerAnimated(screen, true);
}

void RoomEntry::passMenuFlag(const std::shared_ptr<ViewController>& screen) const {
    if (!m_roomScreenFromMenuView) return;
    if (auto anchor = screenInterface<IAnchorView>(screen, "IAnchorView"))
        anchor->setIsFromMenuView(*m_roomScreenFromMenuView);
}

// Leaving --------------------------------------------------------------------------------

void RoomEntry::QuitMyHangupRoom() {
    if (m_options.quitHidesHangupBar) JBInfoBarManager::sharedManager().hideHangupBarAtOnce();
    leaveEnteredRoom();
}

void RoomEntry::leaveEnteredRoom() {
    auto status = UserStatus::getGlobalUserStatus();
    auto entered = status->enterRoom();
    if (!entered) return;
    long seconds = 0;
    if (const auto& since = status->enterRoomDate())
        seconds = static_cast<long>(std::llabs(
            std::chrono::duration_cast<std::chrono::seconds>(platform::Clock::current().wall() - *since).count()));
    EventCount::onlineTime(seconds);
    EventCount::liveBKOnlineTimeRoomIdx(seconds, fmt::format("{}", entered->roomId()));
    if (auto kept = status->hangupAnchorView()) {
        if (auto anchor = screenInterface<IAnchorView>(kept, "IAnchorView")) anchor->ExitHangupRoom();
        status->setHangupAnchorView(nullptr);
    } else {
        status->setEnterRoom(nullptr);
    }
    dropPanel();
}

void RoomEntry::dropPanel() {
    if (!m_onUsers) return;
    if (auto panel = panelOf(m_onUsers))
        if (auto v = panel->view()) v->removeFromSuperview();
    m_onUsers.reset();
}

void RoomEntry::QuitHangupRoom(const std::string& roomNumber) {
    const int number = roomNumberOf(roomNumber);
    if (number <= 0) return;
    auto entered = UserStatus::getGlobalUserStatus()->enterRoom();
    if (!entered || entered->roomId() != number) return;
    platform::logf("正在退出挂机房间:{}.", number);
    Toast::showText("正在退出挂机房间...");
    leaveEnteredRoom();
}

void RoomEntry::EnterHangupRoom(const std::string& roomNumber) {
    const int number = roomNumberOf(roomNumber);
    if (number <= 0) return;
    auto status = UserStatus::getGlobalUserStatus();
    auto entered = status->enterRoom();
    if (!entered || entered->roomId() != number) return;
    if (auto kept = status->hangupAnchorView()) {
        platform::logf("正在进入挂机房间:{}.", number);
        pushKeptScreen(kept);
    } else {
        Toast::showText(fmt::format("未找到挂机房间:{}.", number), 2.0);
        status->setEnterRoom(nullptr);
    }
}

void RoomEntry::EnterInviteRoom(const std::string& roomNumber) {
    const int number = roomNumberOf(roomNumber);
    if (number <= 0) return;
    const auto room = invitedRoom(number, m_options.referrerNeedsSevenEntries);
    if (!room) return;
    platform::logf("正在进入邀请房间:{}.", number);
    pushToRoom(room);
}

std::shared_ptr<Room> RoomEntry::invitedRoom(int roomId, bool referrerNeedsSevenEntries) {
    std::vector<std::shared_ptr<Room>> rows;
    {
        PDataBase store;
        store.open();
        store.doBegin();
        rows = store.getRoomByID(roomId);
        store.doCommit();
        store.close();
    }
    auto room = std::make_shared<Room>();
    if (rows.size() == 1) {
        const auto& row = rows.front();
        room->setRoomId(row->roomId());
        room->setTitle(row->title());
        room->setIconUrl(row->iconUrl());
        room->setMemberCount(row->memberCount());
        room->setMaxNumber(row->maxNumber());
        room->setRoomClassId(row->roomClassId());
        room->setDxIp(row->dxIp());
        room->setWtIp(row->wtIp());
        room->setPort(row->port());
        return room;
    }
    const Value& referrer = UserStatus::getGlobalUserStatus()->dicRefroomInfo();
    const bool complete = referrer.isDictionary() && !referrer.dictionaryValue().empty() &&
                          (!referrerNeedsSevenEntries || referrer.dictionaryValue().size() == 7);
    if (!complete) {
        platform::log(kNoReferrer);
        return nullptr;
    }
    const int64_t refRoom = referrer["RefRoomID"].longLongValue();
    if (refRoom == 0) return nullptr;
    room->setRoomId(refRoom);
    room->setTitle(referrer["RefRoomName"].stringValue());
    room->setIconUrl("");
    room->setMemberCount(0);
    room->setMaxNumber(kInviteCapacity);
    room->setRoomClassId(0);
    room->setDxIp(referrer["RefRoomDXIP"].stringValue());
    room->setWtIp(referrer["RefRoomWTIP"].stringValue());
    room->setPort(referrer["RefPort"].stringValue());
    return room;
}

// Announcements ----------------------------------------------------------------------------

void RoomEntry::showInviteRoomMsgBar() {
    auto& defaults = platform::UserDefaults::standard();
    const auto now = platform::Clock::current().wall();
    if (const auto last = defaults.objectForKey(settings::kShowInviteRoomMsgDate).dateValue()) {
        if (*last > now - std::chrono::seconds(kAnnounceSeconds)) {
            platform::logf("invitation announced {} ; now {}", Value(*last).stringValue(), Value(now).stringValue());
            return;
        }
    }
    const Value& referrer = UserStatus::getGlobalUserStatus()->dicRefroomInfo();
    if (!referrer.isDictionary() || referrer.dictionaryValue().empty()) {
        platform::log(kNoReferrer);
        return;
    }
    const std::string name = referrer["RefName"].stringValue();
    const std::string roomName = referrer["RefRoomName"].stringValue();
    const std::string head = referrer["RefHeadURL"].stringValue();
    const int room = referrer["RefRoomID"].intValue();
    if (name.empty() || room == 0) return;
    platform::NotificationCenter::defaultCenter().post(
        notification::kNewInviteCommunityMsg,
        Value::dictionary(
            {{"USER_NAME", Value(name)},
             {"HEAD_PICURL", Value(head)},
             {"ROOM_ID", Value(static_cast<int64_t>(room))},
             {"MSG_TEXT", Value(fmt::format("亲,我是{},来 {}({})房间,我等你吆", name, roomName, room))}}));
    defaults.setObjectForKey(Value(now), settings::kShowInviteRoomMsgDate);
}

void RoomEntry::showHangupRoomMsgBar() {
    auto entered = UserStatus::getGlobalUserStatus()->enterRoom();
    if (!entered || entered->roomId() <= 0) return;
    platform::NotificationCenter::defaultCenter().post(
        notification::kHangupRoomMsg, Value::dictionary({{"ROOM_NAME", Value(entered->title())},
                                                         {"ROOM_ICONURL", Value(entered->iconUrl())},
                                                         {"ROOM_ID", Value(static_cast<int64_t>(entered->roomId()))}}));
}

// The panel --------------------------------------------------------------------------------

void RoomEntry::makeRightViewVisible() {
    auto app = AppDelegate::shared();
    if (auto tabs = app ? app->tabBarController() : nullptr) {
        auto v = tabs->view();
        v->setShadowColor(Color::blackColor());
        v->setShadowOpacity(0.4);
        v->setShadowOffset({12, 1});
        v->setShadowRadius(7);
        v->setClipsToBounds(false);
    }
    if (auto panel = panelOf(m_onUsers)) panel->setVisible(true);
}

void RoomEntry::makeRightViewUnVisible() {
    auto panel = panelOf(m_onUsers);
    if (!m_options.panelHideChecksAndPosts) {
        if (panel) panel->setVisible(false);
        return;
    }
    if (panel && panel->isHidden()) return;
    if (panel) panel->setVisible(false);
    platform::NotificationCenter::defaultCenter().post(notification::kAnthorRightPush);
}

void RoomEntry::alertViewClickedButtonAtIndex(AlertView& alert, int index) {
    auto owner = m_owner.lock();
    if (!owner) return;
    if (alert.tag() >= custom::kAgreementAlertTagOld) {
        custom::alertViewClickedButtonAtIndex(*owner, alert, index);
        return;
    }
    if (alert.tag() == kLoginAlertTag && index == 1) {
        platform::log("选择登录...");
        auto login = LoginViewController::initWithNibNameBundle();
        login->setHidesBottomBarWhenPushed(true);
        if (auto navigation = owner->navigationController()) navigation->pushViewControllerAnimated(login, true);
    }
}
