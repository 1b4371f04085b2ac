#include "shell/tabbar/RootViewController.h"

#include "core/CoreNotifications.h"
#include "core/store/PDataBase.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TabBar.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/Image.h"
#include "shell/ScreenRegistry.h"
#include "shell/ShellNotifications.h"
#include "shell/ShellTexts.h"
#include "shell/bars/JBInfoBar.h"
#include "shell/bars/JBInfoBarManager.h"
#include "shell/common/ViewControllerCustom.h"
#include "shell/tabbar/SSCustomTabBarView.h"

#include <fmt/format.h>

#include <mutex>

using namespace platform::ui;

namespace {

constexpr double kBadgeHeight = 18;
constexpr double kBadgeLabelHeight = 15;
// The badge's left edge: over the right half of the offline tab's item.
constexpr double kBadgeX =
    SSCustomTabBarView::kWidth / IRootViewController::kTabCount * IRootViewController::kOffMsgTab + 38;
constexpr double kBadgeY = 2;

std::shared_ptr<NavigationController> tabScreen(const char* name) {
    auto screen = ScreenRegistry::makeViewController(name);
    if (!screen) screen = std::make_shared<ViewController>();
    // Every tab's bar has the shell's look, also where its screen does not set it.
    auto navigation = NavigationController::initWithRootViewController(screen);
    custom::applyStandardBarStyle(*navigation);
    return navigation;
}

}  // namespace

std::shared_ptr<RootViewController> RootViewController::make() {
    auto root = std::shared_ptr<RootViewController>(new RootViewController());
    std::vector<std::shared_ptr<ViewController>> tabs;
    for (const char* name : kTabScreens) {
        auto tab = tabScreen(name);
        tab->setDelegate(root);
        tabs.push_back(std::move(tab));
    }
    root->setViewControllersAnimated(std::move(tabs));
    return root;
}

RootViewController::~RootViewController() { platform::NotificationCenter::defaultCenter().removeObserversOf(this); }

void RootViewController::viewDidLoad() {
    m_theTitleList = {"直播大厅", "辩论", texts::kOfflineMessages, "我的", "设置"};
    m_theIconList = {"tab_hall_unselect.png", "tab_debate_unselect.png", "tab_community_unselect.png",
                     "tab_personal_unselect.png", "tab_more_unselect.png"};
    m_theSelectedIconList = {"tab_hall_select.png", "tab_debate_select.png", "tab_community_select.png",
                             "tab_personal_select.png", "tab_more_select.png"};
    m_tabBarView = SSCustomTabBarView::initWithTitleListIconListSelectedIconList(m_theTitleList, m_theIconList,
                                                                                 m_theSelectedIconList);
    auto self = std::dynamic_pointer_cast<RootViewController>(shared_from_this());
    m_tabBarView->setDelegate(std::static_pointer_cast<SSCustomTabBarViewDelegate>(self));
    const Size bar = m_tabBarView->frame().size;
    m_tabBarView->setFrame({0, view()->bounds().size.height - bar.height, bar.width, bar.height});
    addUnreadBadge();
    m_tabBarView->selectedAtIndex(kHallTab);
    view()->addSubview(m_tabBarView);
    TabBarController::setSelectedIndex(kHallTab);
    layOutSelectedScreen(selectedViewController());
    observeShellMessages();
}

// The offline messages' unread count, over their tab.
void RootViewController::addUnreadBadge() {
    m_notReadBtn = ImageView::make({kBadgeX, kBadgeY, 17, kBadgeHeight});
    if (auto image = Image::imageNamed("offUnReadImage"))
        m_notReadBtn->setImage(image->stretchableImageWithLeftCapWidthTopCapHeight(8, 0));
    m_notReadBtn->setHidden(true);
    m_notReadLabel = Label::make({kBadgeX + 1.5, kBadgeY + 1.5, 14, kBadgeLabelHeight});
    m_notReadLabel->setFont(Font::boldSystemFontOfSize(12));
    m_notReadLabel->setTextColor(Color::whiteColor());
    m_notReadLabel->setTextAlignment(TextAlignment::Center);
    m_notReadLabel->setBackgroundColor(Color::clearColor());
    m_notReadLabel->setHidden(true);
    m_tabBarView->addSubview(m_notReadBtn);
    m_tabBarView->addSubview(m_notReadLabel);
    m_tabBarView->bringSubviewToFront(m_notReadBtn);
    m_tabBarView->bringSubviewToFront(m_notReadLabel);
}

// Unread counts, invitations and a hung-up room's messages.
void RootViewController::observeShellMessages() {
    std::weak_ptr<RootViewController> weak = std::dynamic_pointer_cast<RootViewController>(shared_from_this());
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(notification::kOffChatNewMessage, this, [weak](const platform::Notification& n) {
        const int count = n.userInfo["UnReadcount"].intValue();
        // Posted from any thread: the badge changes on the main thread, at once when posted there
        // (a screen that posts its count and is drawn at once shows it).
        if (platform::RunLoop::isMainThread()) {
            if (auto root = weak.lock()) root->setOffMsgUnReadCount(count);
            return;
        }
        platform::RunLoop::main().perform([weak, count] {
            if (auto root = weak.lock()) root->setOffMsgUnReadCount(count);
        });
    });
    center.addObserver(notification::kNewInviteCommunityMsg, this, [weak](const platform::Notification& n) {
        auto root = weak.lock();
        const auto* info = n.objectAs<platform::Value>();
        if (root && info) root->newInviteMessage(*info);
    });
    center.addObserver(notification::kHangupRoomMsg, this, [weak](const platform::Notification& n) {
        auto root = weak.lock();
        const auto* info = n.objectAs<platform::Value>();
        if (root && info) root->hangupRoomMsg(*info);
    });
    center.addObserver(notification::kEnterInviteRoom, this, [weak](const platform::Notification& n) {
        auto root = weak.lock();
        const auto* room = n.objectAs<std::string>();
        if (root && room) root->enterInviteRoom(*room);
    });
}

void RootViewController::viewWillAppear(bool animated) {
    TabBarController::viewWillAppear(animated);
    removeTabBar();
}

bool RootViewController::selectedItemIndex(int index) {
    if (index < 0) return true;
    TabBarController::setSelectedIndex(static_cast<size_t>(index));
    auto& bars = JBInfoBarManager::sharedManager();
    if (index == kOffMsgTab) bars.hideInfoBarAtOnce();
    // Only the two halls answer a tap on the hang-up bar (and show it again as they appear):
    // over another tab's screen it would hide what lies under it and lead nowhere.
    if (index != kHallTab && index != kDebateTab) bars.hideHangupBarAtOnce();
    return true;
}

void RootViewController::navigationControllerWillShowViewControllerAnimated(NavigationController& navigation,
                                                                            ViewController& controller, bool) {
    const auto& stack = navigation.viewControllers();
    if (stack.empty() || stack.front().get() == &controller) return;
    // A screen pushed over a tab's first screen has the whole height: neither bar stands over it.
    auto& bars = JBInfoBarManager::sharedManager();
    bars.hideHangupBarAtOnce();
    bars.hideInfoBarAtOnce();
}

void RootViewController::hideSScustomTab() {
    if (m_tabBarView) m_tabBarView->setHidden(true);
    layOutSelectedScreen(selectedViewController());
}

void RootViewController::showSScustomTab() {
    if (m_tabBarView) m_tabBarView->setHidden(false);
    layOutSelectedScreen(selectedViewController());
}

Rect RootViewController::tabScreenFrame() {
    Rect frame = isViewLoaded() ? view()->bounds() : Rect(0, 0, 0, 0);
    if (m_tabBarView && !m_tabBarView->isHidden()) frame.size.height = m_tabBarView->frame().y();
    return frame;
}

void RootViewController::layOutSelectedScreen(const std::shared_ptr<ViewController>& screen) {
    if (!screen || !isViewLoaded()) return;
    screen->view()->setFrame(tabScreenFrame());
    // A navigation screen's shown screen goes where its navigation controller places it (below an
    // opaque bar).
    auto navigation = std::dynamic_pointer_cast<NavigationController>(screen);
    auto top = navigation ? navigation->topViewController() : nullptr;
    if (top && top->isViewLoaded() && top->view()->superview() == navigation->view())
        top->view()->setFrame(navigation->screenFrame());
}

bool RootViewController::hallShowing() const {
    if (selectedIndex() != kHallTab) return false;
    auto navigation = std::dynamic_pointer_cast<NavigationController>(selectedViewController());
    return !navigation || navigation->viewControllers().size() <= 1;
}

void RootViewController::enterInviteRoom(const std::string& roomNumber) {
    // On the hall's own tab the hall answers (or, covered by another screen, leaves it).
    if (selectedIndex() == static_cast<size_t>(kHallTab) || !m_tabBarView) return;
    auto self = shared_from_this();
    if (auto hall = std::dynamic_pointer_cast<NavigationController>(viewControllers().at(kHallTab)))
        hall->popToRootViewControllerAnimated(false);
    m_tabBarView->selectedAtIndex(kHallTab);
    if (!hallShowing()) return;
    platform::logf("RootViewController: the invitation to room {} is taken to the hall", roomNumber);
    platform::NotificationCenter::defaultCenter().post(notification::kEnterInviteRoom, roomNumber);
}

void RootViewController::hideTabBar() {
    for (const auto& v : view()->subviews()) {
        if (std::dynamic_pointer_cast<TabBar>(v)) {
            v->setHidden(true);
            return;
        }
    }
}

void RootViewController::removeTabBar() {
    for (const auto& v : view()->subviews()) {
        if (std::dynamic_pointer_cast<TabBar>(v)) {
            v->removeFromSuperview();
            return;
        }
    }
}

void RootViewController::setOffMsgUnReadCount(int count) {
    if (!m_notReadBtn) return;
    // A count of 0 or less shows no badge (a negative one is no count to show).
    if (count <= 0) {
        m_notReadBtn->setHidden(true);
        m_notReadLabel->setHidden(true);
        return;
    }
    double width = 17;
    std::string text = fmt::format("{}", count);
    if (count >= 100) {
        width = 29;
        text = "99+";
    } else if (count >= 10) {
        width = 23;
    }
    m_notReadBtn->setFrame({kBadgeX, kBadgeY, width, kBadgeHeight});
    m_notReadLabel->setFrame({kBadgeX + 1.5, kBadgeY + 1.5, width - 3, kBadgeLabelHeight});
    m_notReadLabel->setText(text);
    m_notReadBtn->setHidden(false);
    m_notReadLabel->setHidden(false);
    m_tabBarView->bringSubviewToFront(m_notReadBtn);
    m_tabBarView->bringSubviewToFront(m_notReadLabel);
}

int64_t RootViewController::nextInviteMessageId() {
    static std::mutex mutex;
    static int64_t last = 0;
    std::lock_guard lock(mutex);
    const auto wall = platform::Clock::current().wall();
    int64_t id = std::chrono::duration_cast<std::chrono::milliseconds>(wall.time_since_epoch()).count();
    if (id <= last) id = last + 1;
    last = id;
    return id;
}

void RootViewController::newInviteMessage(const platform::Value& info) {
    const std::string name = info["USER_NAME"].stringValue();
    const std::string head = info["HEAD_PICURL"].stringValue();
    const int room = info["ROOM_ID"].intValue();
    const std::string text = info["MSG_TEXT"].stringValue();
    platform::logf("newInviteMessage >>> HeadPicURL: {}; UserName:{} ; RoomID:{} Text:{}", head, name, room, text);
    const std::string time = platform::formatDate(platform::Clock::current().wall(), "yyyy-MM-dd HH:mm:ss");
    PDataBase store;
    store.open();
    store.insertOffMessageSetMessageIdSetTitleSetContentSetTimeSetTypeSetRoomIDSetIconURLSetNickName(
        -1, nextInviteMessageId(), texts::kInvitations, text, time, kInviteMessageType, room, head, "");
    store.close();
    if (selectedIndex() == kOffMsgTab)
        JBInfoBarManager::sharedManager().showInfoBarWithMessageIconURLRoomID(
            fmt::format("{} 刚给您发来一个房间邀请，点击进入", name), head, room);
}

void RootViewController::hangupRoomMsg(const platform::Value& info) {
    JBInfoBarManager::sharedManager().showHangupInfoBarRoomNameRoomID(
        info["ROOM_ICONURL"].stringValue(), info["ROOM_NAME"].stringValue(), info["ROOM_ID"].intValue());
}
