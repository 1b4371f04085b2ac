#include "shell/common/HallScreenSupport.h"

#include "core/CoreNotifications.h"
#include "core/models/OffMsgListItem.h"
#include "core/session/FileHelperAPI.h"
#include "core/store/PDataBase.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/http/Reachability.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/SideMenuController.h"
#include "platform/ui/controls/BarButtonItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/Image.h"
#include "shell/AppDelegate.h"
#include "shell/IRootViewController.h"
#include "shell/ScreenRegistry.h"
#include "shell/ShellTexts.h"
#include "shell/bars/JBInfoBarManager.h"

using namespace platform::ui;
using platform::Value;

namespace hallscreen {

void setUpHallBar(ViewController& screen) {
    if (auto navigation = screen.navigationController()) {
        auto bar = navigation->navigationBar();
        if (Device::currentDevice().systemVersionNumber() >= 7.0)
            bar->setBarTintColor(FileHelperAPI::colorWithHexString1("#3d82c9"));
        else
            bar->setBackgroundImage(Image::imageNamed("customNavigationBar.png"));
    }
    auto menuButton = Button::make({0, 0, 44, 44});
    menuButton->setBackgroundImageForState(Image::imageNamed("nav_menu_icon.png"), ControlStates::Normal);
    menuButton->addAction(
        [](const std::shared_ptr<Control>&) {
            auto app = AppDelegate::shared();
            if (auto menu = app ? app->menuController() : nullptr) menu->showLeftController(true);
        },
        ControlEvent::TouchUpInside);
    auto left = BarButtonItem::initWithCustomView(menuButton);
    left->setStyle(BarButtonItem::Style::Bordered);
    screen.navigationItem().setLeftBarButtonItem(left);
}

void hideBarsForPush() {
    auto& bars = JBInfoBarManager::sharedManager();
    bars.hideHangupBarAtOnce();
    bars.hideInfoBarAtOnce();
    auto app = AppDelegate::shared();
    if (auto root = app ? app->rootViewController() : nullptr) {
        root->hideSScustomTab();
        root->hideTabBar();
    }
}

void pushScreenNamed(ViewController& from, const std::string& name) {
    hideBarsForPush();
    auto next = ScreenRegistry::makeViewController(name);
    if (!next) return;
    next->setHidesBottomBarWhenPushed(true);
    if (auto navigation = from.navigationController()) navigation->pushViewControllerAnimated(next, true);
}

void showNetworkNotice(const std::shared_ptr<AlertViewDelegate>& delegate, const char* noNetwork,
                       const char* mobileNetwork) {
    const auto reach = platform::Reachability::shared().status();
    if (reach == platform::Reachability::Status::ReachableViaWiFi) return;
    const char* message = reach == platform::Reachability::Status::NotReachable ? noNetwork : mobileNetwork;
    AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles("", message, delegate, "确定")->show();
}

void postUnreadOfflineMessages(const UserStatus::Session& session) {
    // Posted after every sign-in, none unread included: the badge still showed the count of the
    // account signed in before (a trial account after the demo user's sign-out showed 4 over an
    // empty list).
    int64_t sum = 0;
    if (session.isLogin && !session.isGuest) {
        const int64_t uid = session.userid ? Value(*session.userid).longLongValue() : 0;
        PDataBase store;
        store.open();
        if (store.getIsRegisterByUid(uid) == 1) sum = store.getUnreadCountByUid(uid);
        store.close();
    }
    Value::Dictionary info;
    info.set("UnReadcount", Value(std::to_string(sum)));
    info.set("readedCount", Value("0"));
    platform::NotificationCenter::defaultCenter().post(notification::kOffChatNewMessage, {}, Value(std::move(info)));
}

void toastAutoLoginFailure(int code) {
    switch (code) {
        case 1: Toast::showText(texts::kWrongAccountOrPassword); break;
        case 3: Toast::showText(texts::kIpBlocked); break;
        case 5: Toast::showText(texts::kSignInFailed); break;
        default: break;
    }
}

}  // namespace hallscreen
