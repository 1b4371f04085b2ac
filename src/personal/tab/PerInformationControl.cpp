/*
 * Switches the body of a tab between three child screens and leads on to the login and payment
 * screens. A showing, from viewWillAppear or a segment tap, goes through showInformationView,
 * which restyles the buttons, checks the login, then gets the child from the cache, refreshes it
 * and attaches its view. Leaving the tab detaches the views but keeps the children. For a payment
 * that needs a login first, pushToLoginViewController stores the button's name, and loginSuccess
 * reads it to choose the page.
 */
#include "personal/tab/PerInformationControl.h"

#include "core/session/FileHelperAPI.h"
#include "core/session/UserStatus.h"
#include "core/web/ServiceKeys.h"
#include "personal/favorites/MyFavoriteView.h"
#include "personal/favorites/RecentVisitView.h"
#include "personal/tab/MyAccountView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/Image.h"
#include "shell/AppDelegate.h"
#include "shell/IRechargeView.h"
#include "shell/IRootViewController.h"
#include "shell/ScreenRegistry.h"
#include "shell/ShellNotifications.h"
#include "shell/ShellTexts.h"
#include "shell/common/ViewControllerCustom.h"
#include "shell/login/LoginViewController.h"

using namespace platform::ui;

namespace {
constexpr double kSegmentWidth = 80;
constexpr double kSegmentHeight = 30;
}  // namespace

// The observers added in viewWillAppear are keyed by this pointer and stay registered while the
// tab is hidden, so they have to go before the object does.
PerInformationControl::~PerInformationControl() {
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
}

std::shared_ptr<PerInformationControl> PerInformationControl::self() {
    return std::static_pointer_cast<PerInformationControl>(shared_from_this());
}

void PerInformationControl::viewDidLoad() {
    if (auto navigation = navigationController()) custom::applyStandardBarStyle(*navigation);
    // The segments' screens lie below the bar, not under it.
    custom::SetSubViewExternNone(*this);
    // Three segments of 80 give a title view 240 wide, with the buttons at x 0, 80 and 160.
    auto titleView = View::make({0, 0, kSegmentWidth * 3, kSegmentHeight});
    // The actions hold the tab weakly: the tab owns the buttons through m_buttons, so a strong
    // pointer in a button's action would make a cycle.
    std::weak_ptr<PerInformationControl> weak = self();
    for (int i = 0; i < 3; ++i) {
        auto button = Button::make({kSegmentWidth * i, 0, kSegmentWidth, kSegmentHeight});
        // segmentAction reads the segment's index back from this tag.
        button->setTag(i);
        button->setTitleForState(kSegmentTitles[static_cast<size_t>(i)], ControlStates::Normal);
        button->addAction(
            [weak](const std::shared_ptr<Control>& sender) {
                if (auto screen = weak.lock()) screen->segmentAction(std::dynamic_pointer_cast<Button>(sender));
            },
            ControlEvent::TouchUpInside);
        titleView->addSubview(button);
        m_buttons[static_cast<size_t>(i)] = button;
    }
    navigationItem().setTitleView(titleView);
    if (m_currentViewIndex < 1) m_currentViewIndex = 0;
}

void PerInformationControl::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    auto& center = platform::NotificationCenter::defaultCenter();
    // This runs at each appearance, so the old registrations go first; otherwise a second visit
    // would leave two handlers for one notification.
    center.removeObserversOf(this, notification::kShowOnline);
    center.removeObserversOf(this, notification::kHiddenOnline);
    center.addObserver(notification::kShowOnline, this, [](const platform::Notification&) {
        auto app = AppDelegate::shared();
        auto tabs = app ? app->tabBarController() : nullptr;
        if (!tabs) return;
        auto v = tabs->view();
        v->setShadowColor(Color::blackColor());
        v->setShadowOpacity(0.4);
        v->setShadowOffset({12, 1});
        v->setShadowRadius(7);
    });
    center.addObserver(notification::kHiddenOnline, this, [](const platform::Notification&) {});
    if (auto app = AppDelegate::shared())
        if (auto root = app->rootViewController()) root->showSScustomTab();
    auto status = UserStatus::getGlobalUserStatus();
    // The flag works once: it is cleared here and moves the tab to segment 1, the recent visits,
    // which stays current until another index is set.
    if (status->isGotoLastVistView()) {
        status->setIsGotoLastVistView(false);
        m_currentViewIndex = 1;
    }
    showInformationView(m_currentViewIndex);
}

void PerInformationControl::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    // Walks a copy, since removeFromSuperview changes the view's own list. The children live on in
    // m_cache, and the next viewWillAppear attaches the current one again.
    const auto subviews = view()->subviews();
    for (const auto& v : subviews) v->removeFromSuperview();
}

std::shared_ptr<ViewController> PerInformationControl::cachedController(int index) const {
    auto it = m_cache.find(index);
    return it != m_cache.end() ? it->second : nullptr;
}

// Makes the child on first request and returns the same one afterwards, so a screen outlives
// segment changes. An index outside 0 to 2 gives null and caches nothing.
std::shared_ptr<ViewController> PerInformationControl::controllerForSegIndex(int index) {
    if (auto cached = cachedController(index)) return cached;
    std::shared_ptr<ViewController> child;
    switch (index) {
        case 0: {
            auto favorites = MyFavoriteView::make();
            favorites->setDelegate(std::static_pointer_cast<MyFavoriteViewDelegate>(self()));
            child = favorites;
            break;
        }
        case 1: {
            auto recent = RecentVisitView::make();
            recent->setDelegate(std::static_pointer_cast<RecentVisitViewDelegate>(self()));
            child = recent;
            break;
        }
        case 2: {
            auto account = MyAccountView::make();
            account->setDelegate(std::static_pointer_cast<MyAccountViewDelegate>(self()));
            child = account;
            break;
        }
        default: return nullptr;
    }
    // The child views get tags 10, 11 and 12. showInformationView finds an attached child by this
    // tag and removes views tagged 0, so a child's tag must not be 0.
    child->view()->setTag(kChildTagBase + index);
    // A child of the tab, so that the rooms it enters are pushed on the tab's navigation.
    addChildViewController(child);
    m_cache[index] = child;
    return child;
}

void PerInformationControl::segmentAction(const std::shared_ptr<Button>& button) {
    if (!button) return;
    m_currentViewIndex = button->tag();
    showInformationView(m_currentViewIndex);
}

void PerInformationControl::showInformationView(int index) {
    if (index < 0 || index > 2) return;
    view();
    const Color selected = FileHelperAPI::colorWithHexString1(kSelectedColor);
    const Color normal = FileHelperAPI::colorWithHexString1(kNormalColor);
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        if (!m_buttons[i]) continue;
        const bool chosen = static_cast<int>(i) == index;
        m_buttons[i]->setBackgroundImageForState(Image::imageNamed(chosen ? kSelectedImages[i] : kNormalImages[i]),
                                                 ControlStates::Normal);
        m_buttons[i]->setTitleColorForState(chosen ? selected : normal, ControlStates::Normal);
    }

    if (!UserStatus::getGlobalUserStatus()->isLogin()) {
        auto alert = AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
            "提示", texts::kNotSignedIn, self(), "取消", {"登录"});
        alert->setTag(kLoginAlertTag);
        alert->show();
        // The body is built again at the next showing.
        const auto subviews = view()->subviews();
        for (const auto& v : subviews) v->removeFromSuperview();
        return;
    }

    auto child = controllerForSegIndex(index);
    if (!child) return;
    // Just one of these casts matches. The refresh runs at each showing, even when the child is
    // already in front.
    if (auto favorites = std::dynamic_pointer_cast<MyFavoriteView>(child)) favorites->updateView();
    if (auto recent = std::dynamic_pointer_cast<RecentVisitView>(child)) recent->updateView();
    if (auto account = std::dynamic_pointer_cast<MyAccountView>(child)) account->updateView();

    auto childView = child->view();
    const auto subviews = view()->subviews();
    // An attached child is raised, not added again, and the other children stay beneath it. Going
    // from segment 0 to 2 and back leaves views 10 and 12 attached; the second tap on 0 finds tag
    // 10 and brings it forward.
    for (const auto& v : subviews) {
        if (v->tag() == childView->tag()) {
            view()->bringSubviewToFront(v);
            return;
        }
        if (v->tag() == 0) v->removeFromSuperview();
    }
    childView->setFrame(view()->bounds());
    view()->addSubview(childView);
}

void PerInformationControl::alertViewClickedButtonAtIndex(AlertView& alert, int index) {
    // Agreement alerts come to this same delegate and are told apart by their tag range, so they
    // are passed on before the login check.
    if (alert.tag() >= custom::kAgreementAlertTagOld) {
        custom::alertViewClickedButtonAtIndex(*this, alert, index);
        return;
    }
    // Index 1 is the login button; cancelling leaves the body empty until the next showing.
    if (alert.tag() != kLoginAlertTag || index != 1) return;
    hideBars();
    auto login = LoginViewController::initWithNibNameBundle(LoginViewController::kNibName);
    if (auto navigation = navigationController()) navigation->pushViewControllerAnimated(login, true);
}

void PerInformationControl::hideBars() {
    auto app = AppDelegate::shared();
    if (auto root = app ? app->rootViewController() : nullptr) {
        root->hideSScustomTab();
        root->hideTabBar();
    }
}

// Payment and login ---------------------------------------------------------------------

void PerInformationControl::pushTorechargeTitle(const std::string& url, const std::string& title) {
    pushTorechargeView({url, title});
}

void PerInformationControl::pushTorechargeView(const std::vector<std::string>& page) {
    if (page.size() < 2) return;
    hideBars();
    auto screen = ScreenRegistry::makeViewController("RechargeView");
    // The title and address are set through the interface, while the controller itself is what
    // gets pushed; without the interface no screen is opened.
    auto recharge = screenInterface<IRechargeView>(screen, "IRechargeView");
    if (!recharge) return;
    screen->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController()) navigation->pushViewControllerAnimated(screen, true);
    recharge->setCustomTitle(page[1]);
    recharge->loadRechargeWeb(page[0]);
}

void PerInformationControl::pushToInAppRecharge() {
    auto screen = ScreenRegistry::makeViewController("AppleIAPViewController");
    auto navigation = navigationController();
    // Checked before hideBars, so that a missing screen or navigation leaves the bars as they are.
    if (!screen || !navigation) return;
    hideBars();
    screen->setHidesBottomBarWhenPushed(true);
    navigation->pushViewControllerAnimated(screen, true);
}

void PerInformationControl::pushToLoginViewController(const std::string& buttonName) {
    // Kept for loginSuccess, which has no argument to tell it which button started the login.
    m_whichBtnClickTitle = buttonName;
    hideBars();
    auto login = LoginViewController::initWithNibNameBundle();
    login->setDelegate(std::static_pointer_cast<LoginViewControllerDelegate>(self()));
    login->setIsFromAccountView(true);
    login->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController()) navigation->pushViewControllerAnimated(login, true);
}

void PerInformationControl::loginSuccess() {
    // Coins need both the Recharge button and a VIP account after the login. A Recharge tap by a
    // user who turns out not to be VIP opens the VIP page, as does a BecomeVIP tap.
    const bool coins =
        m_whichBtnClickTitle == MyAccountView::kRechargeButton && UserStatus::getGlobalUserStatus()->isVIP();
    std::vector<std::string> page = {
        ServiceKeys::paymentAddress(coins ? ServiceKeys::kCoinsPage : ServiceKeys::kVipPage), coins ? "充值" : "VIP"};
    std::weak_ptr<PerInformationControl> weak = self();
    // The page is chosen and copied now, so a later change of m_whichBtnClickTitle cannot affect
    // it. If the tab is gone after the 0.7 seconds, nothing opens.
    platform::RunLoop::main().performAfter(platform::secondsToNanos(kLoginPageDelay), [weak, page] {
        if (auto screen = weak.lock()) screen->pushTorechargeView(page);
    });
}
