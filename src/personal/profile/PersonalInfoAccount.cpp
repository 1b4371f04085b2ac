// The profile screen: the account rows (recharge, password change, account switching),
// log-out and the back button.
#include "personal/profile/PersonalInfo.h"

#include "core/login/AutoLogin.h"
#include "core/login/OffChatSocketManager.h"
#include "core/session/ServiceRoots.h"
#include "core/session/UserStatus.h"
#include "core/store/PDataBase.h"
#include "core/util/Additions.h"
#include "core/util/AlertViewBlocks.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PercentEscape.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/SideMenuController.h"
#include "platform/ui/views/Popup.h"
#include "shell/AppDelegate.h"
#include "shell/INewAccountChangePwdView.h"
#include "shell/IRechargeView.h"
#include "shell/ScreenRegistry.h"
#include "shell/account/AccountManager.h"
#include "shell/common/ViewControllerCustom.h"
#include "shell/menu/MeunViewController.h"

#include <fmt/format.h>

#include <charconv>

using namespace platform::ui;

namespace {

// A value escaped for one query field (UTF-8), reserved characters included.
std::string queryValue(std::string_view text) { return platform::percentEscape(text, platform::kUrlReservedCharacters); }

// Null when there is no application delegate or no side menu. The callers test the result and skip
// the menu step.
std::shared_ptr<SideMenuController> menuContainer() {
    auto app = AppDelegate::shared();
    auto menu = app ? app->menuController() : nullptr;
    if (!menu) platform::log("PersonalInfo: no side-menu container");
    return menu;
}

}  // namespace

// Recharge -----------------------------------------------------------------------------

void PersonalInfo::showTrialPasswordPopup() {
    // The view is made by its registered name and used through an interface. If it lacks that
    // interface, the method returns before any popup is presented, so no popup appears that could
    // not be closed.
    auto change = ScreenRegistry::makeView("NewAccountChangePwdView", {0, 0, 320, 220});
    auto blocks = screenInterface<INewAccountChangePwdView>(change, "INewAccountChangePwdView");
    if (!blocks) return;
    auto popup = Popup::presentView(change, true);
    // The view inside the popup keeps these blocks, so a strong pointer could make the popup keep
    // itself alive. Once the popup is gone, a further call does nothing.
    std::weak_ptr<Popup> weak = popup;
    auto close = [weak] {
        if (auto p = weak.lock()) p->dismissAnimated(true);
    };
    // Both choices only close the popup. The recharge or password change that led here is not
    // resumed.
    blocks->setUseAccountBlock(close);
    blocks->setCancelBlock(close);
}

void PersonalInfo::modifyRechargeAction() {
    // A trial account still on its first password is asked to change it before any recharge page
    // opens.
    if (AutoLogin::isTrialAccountOnFirstPassword()) {
        showTrialPasswordPopup();
        return;
    }
    const auto status = UserStatus::getGlobalUserStatus();
    const std::string username = status->username().value_or("");
    // Without a user name no address can be built for the account, and the tap is ignored without
    // a message.
    if (username.empty()) return;
    const bool vip = status->isVIP();
    // One flag picks both the page and the title: a VIP gets the recharge page, anyone else the
    // page for buying VIP.
    const char* page = vip ? MeunViewController::kVipRechargePage : MeunViewController::kBuyVipPage;
    // Each value is escaped by itself, so a user name such as "a&b" becomes "a%26b" and cannot
    // begin a new query field.
    const std::string url =
        fmt::format("{}{}?useridx={}&username={}&password={}&masterid=0", ServiceRoots::paymentRoot(), page,
                    queryValue(status->userid().value_or("")), queryValue(username),
                    queryValue(Additions::md5(status->password().value_or(""))));
    pushTorechargeViewTitle(url, vip ? "充值" : "VIP");
}

void PersonalInfo::pushTorechargeViewTitle(const std::string& url, const std::string& title) {
    if (!custom::connectedToNetWork(*this)) {
        custom::showMsgBox(*this);
        return;
    }
    auto screen = ScreenRegistry::makeViewController("RechargeView");
    auto recharge = screenInterface<IRechargeView>(screen, "IRechargeView");
    auto navigation = navigationController();
    // Both are checked before the push, so a screen that cannot load the page is not shown.
    if (!recharge || !navigation) return;
    navigation->pushViewControllerAnimated(screen, true);
    recharge->setCustomTitle(title);
    // The address is copied into the delayed call because the parameter is only a reference and
    // may be gone 0.3 seconds later. The screen is held weakly: if the user has gone back by then
    // and it was released, nothing is loaded.
    std::weak_ptr<ViewController> weak = screen;
    platform::RunLoop::main().performAfter(platform::secondsToNanos(kLateCall), [weak, url] {
        if (auto s = weak.lock())
            if (auto r = std::dynamic_pointer_cast<IRechargeView>(s)) r->loadRechargeWeb(url);
    });
}

// Password and accounts -------------------------------------------------------------------

void PersonalInfo::changePswAction() {
    const auto status = UserStatus::getGlobalUserStatus();
    // The checks run from general to specific, each ending with its own reaction: not signed in, a
    // name that allows no password change, then a trial account. Only an account that passes all
    // three reaches the password screen.
    if (status->isGuest() || !status->isLogin()) {
        Toast::showText(kSignInFirst);
        return;
    }
    const std::string username = status->username().value_or("");
    // The match is case-sensitive and works anywhere in the name: "MyQQ12" is refused, "myqq12" is
    // not.
    if (username.find("Sina") != std::string::npos || username.find("QQ") != std::string::npos) {
        Toast::showText(kNoPasswordChange);
        return;
    }
    if (AutoLogin::isTrialAccountOnFirstPassword()) {
        showTrialPasswordPopup();
        return;
    }
    auto screen = ScreenRegistry::makeViewController("ChangePasswordViewController");
    auto navigation = navigationController();
    if (screen && navigation) navigation->pushViewControllerAnimated(screen, true);
}

void PersonalInfo::accountManageAction() {
    // The notification to quit the hang-up room goes out before the account list is opened.
    if (UserStatus::getGlobalUserStatus()->hangupAnchorView())
        platform::NotificationCenter::defaultCenter().post(kQuitMyHangUpRoom);
    auto accounts = AccountManager::initWithStyle(TableViewStyle::Grouped);
    if (auto navigation = navigationController()) navigation->pushViewControllerAnimated(accounts, true);
}

// Log-out ------------------------------------------------------------------------------

void PersonalInfo::logOut() {
    std::weak_ptr<PersonalInfo> weak = self();
    AlertViewBlocks::showAlertViewWithTitleMessageCancelButtonTitleOtherButtonTitlesOnDismissOnCancel(
        "提示", "确定要退出登录吗?", "取消", {"确定"},
        [weak](int index) {
            // Index 0 is 确定, the only button besides cancel. Cancelling runs the empty block below
            // and changes nothing.
            if (index != 0) return;
            if (auto screen = weak.lock()) screen->finishLogOut();
        },
        [] {});
}

void PersonalInfo::finishLogOut() {
    auto status = UserStatus::getGlobalUserStatus();
    // Copied before the session is cleared further down. The worker block and the database step
    // both use this copy, and the block does not hold the screen, so it can finish after the
    // screen is gone.
    const std::string userid = status->userid().value_or("");
    // The offline-message server stops keeping messages for the user. Connecting blocks, so
    // the three steps run in order on a worker queue.
    platform::dispatch::async(platform::dispatch::globalQueue(), [userid] {
        auto& offline = OffChatSocketManager::shareManager();
        if (!offline.isConnected()) offline.connectToServer();
        offline.CancelReginsterOffMessage(userid);
        offline.disConnect();
        platform::dispatch::async(platform::dispatch::mainQueue(),
                                  [] { platform::log("PersonalInfo: offline messages cancelled and disconnected"); });
    });
    // Both counts are sent as the text "0", not as numbers, so receivers have to read them as
    // strings.
    platform::NotificationCenter::defaultCenter().post(
        AccountManager::kNewMessage, nullptr,
        platform::Value::dictionary({{"UnReadcount", platform::Value("0")}, {"readedCount", platform::Value("0")}}));
    // Has to come before setHangupAnchorView(nullptr) below, which would make this condition false
    // and leave the room without its notification.
    if (status->hangupAnchorView()) platform::NotificationCenter::defaultCenter().post(kQuitMyHangUpRoom);

    int64_t uid = 0;
    // An empty or non-numeric id fails to parse, and the database is then not opened at all.
    // Otherwise only the stored login of this user is deleted.
    if (std::from_chars(userid.data(), userid.data() + userid.size(), uid).ec == std::errc()) {
        PDataBase store;
        store.open();
        store.deleteLoginByUID(uid);
        store.close();
    }
    status->setIsLogin(false);
    status->setIsVIP(false);
    // The id and password become unset rather than empty. Code that needs the old id must
    // therefore run above this line.
    status->setUserid(std::nullopt);
    status->setPassword(std::nullopt);
    status->setSelRoom(nullptr);
    status->setEnterRoom(nullptr);
    status->setHangupAnchorView(nullptr);

    if (auto container = menuContainer()) container->showLeftController(false);
    auto app = AppDelegate::shared();
    // The cast gives null both without an application delegate and when the left controller is of
    // another type. The session is already cleared by then, so only the return to the hall is
    // skipped.
    if (auto menu = std::dynamic_pointer_cast<MeunViewController>(app ? app->leftController() : nullptr))
        menu->backToHall();
    else
        platform::log("PersonalInfo: no side menu to return to the hall");
}

// Back ---------------------------------------------------------------------------------

void PersonalInfo::backAction() {
    // Opened from the side menu, the screen is the menu's centre screen and was not pushed, so
    // going back means showing the menu. Otherwise it is popped from the navigation stack.
    if (m_isFromMenuView) {
        if (auto container = menuContainer()) container->showLeftController(true);
        return;
    }
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}
