// The profile screen: the account rows (recharge, password change, account switching),
// log-out and the back button.
#include "personal/profile/account/PersonalInfoAccount.h"

#include "personal/profile/PersonalInfo.h"
#include "personal/profile/avatar/PersonalInfoAvatar.h"
#include "personal/profile/edit/PersonalInfoEdit.h"
#include "personal/profile/follow/PersonalInfoFollow.h"

#include "core/CoreNotifications.h"
#include "core/login/AutoLogin.h"
#include "core/login/OffChatSocketManager.h"
#include "core/session/UserStatus.h"
#include "core/util/AlertViewBlocks.h"
#include "personal/SignOut.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/foundation/Value.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/SideMenuController.h"
#include "shell/AppDelegate.h"
#include "shell/IRechargeView.h"
#include "shell/ScreenRegistry.h"
#include "shell/ShellNotifications.h"
#include "shell/ShellTexts.h"
#include "shell/account/AccountManager.h"
#include "shell/common/ViewControllerCustom.h"
#include "shell/menu/MeunViewController.h"

using namespace platform::ui;

namespace {

// Opens the screens behind the account rows, ends the session and leads back from the profile. The
// row actions test what they need, such as the sign-in state or the network, and then either show
// a message or push a screen on the profile's navigation controller. Log-out has two steps: logOut
// asks, and finishLogOut does the work once the user confirms. Log-out and the back button both
// reach the side menu through the app delegate; when there is none, that is logged and the menu
// step is left out.
std::shared_ptr<SideMenuController> menuContainer() {
    auto app = AppDelegate::shared();
    auto menu = app ? app->menuController() : nullptr;
    if (!menu) platform::log("PersonalInfo: no side-menu container");
    return menu;
}

}  // namespace

PersonalInfoAccount::PersonalInfoAccount(PersonalInfo& screen) : m_screen(screen) {}

// Recharge -----------------------------------------------------------------------------

void PersonalInfoAccount::modifyRechargeAction() {
    CORVINA_ASSERT_MAIN_THREAD();
    // A trial account still on its first password gets the password popup in place of the recharge
    // page. changePswAction has the same gate.
    if (AutoLogin::isTrialAccountOnFirstPassword()) {
        MeunViewController::showTrialPasswordPopup();
        return;
    }
    const auto status = UserStatus::getGlobalUserStatus();
    const std::string username = status->username().value_or("");
    // Without an account name there is nobody to recharge for, so the tap does nothing.
    if (username.empty()) return;
    pushTorechargeViewTitle(MeunViewController::rechargeAddress(), status->isVIP() ? "充值" : "VIP");
}

void PersonalInfoAccount::pushTorechargeViewTitle(const std::string& url, const std::string& title) {
    CORVINA_ASSERT_MAIN_THREAD();
    // Checked before the screen is built, so an offline user gets the message and stays on the
    // profile.
    if (!custom::connectedToNetWork(m_screen)) {
        custom::showMsgBox(m_screen);
        return;
    }
    auto screen = ScreenRegistry::makeViewController("RechargeView");
    // The screen is made by its registered name, and the title is set through this interface. If
    // the interface or the navigation controller is missing, nothing is pushed.
    auto recharge = screenInterface<IRechargeView>(screen, "IRechargeView");
    auto navigation = m_screen.navigationController();
    if (!recharge || !navigation) return;
    navigation->pushViewControllerAnimated(screen, true);
    recharge->setCustomTitle(title);
    // Asked for last, when the screen is already on the stack and has its title.
    MeunViewController::loadRechargeWebLater(screen, url);
}

// Password and accounts -------------------------------------------------------------------

void PersonalInfoAccount::changePswAction() {
    CORVINA_ASSERT_MAIN_THREAD();
    const auto status = UserStatus::getGlobalUserStatus();
    // A guest counts as not signed in here, even if isLogin() is true.
    if (status->isGuest() || !status->isLogin()) {
        Toast::showText(texts::kSignInFirst);
        return;
    }
    const std::string username = status->username().value_or("");
    // Weibo and QQ accounts are recognised by their name alone. The search is case-sensitive and
    // matches anywhere, so "abQQ1" stops here and "abqq1" goes on.
    if (username.find("Sina") != std::string::npos || username.find("QQ") != std::string::npos) {
        Toast::showText(texts::kNoPasswordForWeiboOrQq);
        return;
    }
    if (AutoLogin::isTrialAccountOnFirstPassword()) {
        MeunViewController::showTrialPasswordPopup();
        return;
    }
    auto screen = ScreenRegistry::makeViewController("ChangePasswordViewController");
    auto navigation = m_screen.navigationController();
    if (screen && navigation) navigation->pushViewControllerAnimated(screen, true);
}

void PersonalInfoAccount::accountManageAction() {
    CORVINA_ASSERT_MAIN_THREAD();
    // A user who still has a hang-up room open leaves it before the accounts screen appears, where
    // the account may be switched.
    if (UserStatus::getGlobalUserStatus()->hangupAnchorView())
        platform::NotificationCenter::defaultCenter().post(notification::kQuitMyHangUpRoom);
    auto accounts = AccountManager::initWithStyle(TableViewStyle::Grouped);
    if (auto navigation = m_screen.navigationController()) navigation->pushViewControllerAnimated(accounts, true);
}

// Log-out ------------------------------------------------------------------------------

void PersonalInfoAccount::logOut() {
    CORVINA_ASSERT_MAIN_THREAD();
    // The question can stay up longer than the profile. If the screen has gone by the time of the
    // answer, lock() gives null and nothing is logged out.
    std::weak_ptr<ViewController> weak = m_screen.weak_from_this();
    AlertViewBlocks::showAlertViewWithTitleMessageCancelButtonTitleOtherButtonTitlesOnDismissOnCancel(
        "提示", "确定要退出登录吗?", "取消", {"确定"},
        [weak](int index) {
            // Index 0 is "确定", the one button besides cancel, which has its own empty handler. The
            // static cast is valid because the weak share was taken from a PersonalInfo.
            if (index != 0) return;
            if (auto screen = std::static_pointer_cast<PersonalInfo>(weak.lock())) screen->account().finishLogOut();
        },
        [] {});
}

void PersonalInfoAccount::finishLogOut() {
    auto status = UserStatus::getGlobalUserStatus();
    // Copied now, and captured by value below, because the queued work may run after
    // forgetSignedInAccount() has cleared the session.
    const std::string userid = status->userid().value_or("");
    // The offline-message server stops keeping messages for the user. Connecting blocks, so
    // the three steps run in order on the manager's queue.
    OffChatSocketManager::shareManager().inOrder([userid](OffChatSocketManager& offline) {
        // The cancel message needs a connection, so one is opened if necessary. Disconnecting
        // first would leave the cancel without a link to go over.
        if (!offline.isConnected()) offline.connectToServer();
        offline.CancelReginsterOffMessage(userid);
        offline.disConnect();
        platform::dispatch::async(platform::dispatch::mainQueue(),
                                  [] { platform::log("PersonalInfo: offline messages cancelled and disconnected"); });
    });
    // Sets the unread and read figures of whoever listens back to zero. Both are passed as the
    // string "0", not as numbers.
    platform::NotificationCenter::defaultCenter().post(
        notification::kOffChatNewMessage, nullptr,
        platform::Value::dictionary({{"UnReadcount", platform::Value("0")}, {"readedCount", platform::Value("0")}}));
    if (status->hangupAnchorView()) platform::NotificationCenter::defaultCenter().post(notification::kQuitMyHangUpRoom);

    // Has to stay below the user id copy and the room check, since both read the session that is
    // given up here.
    forgetSignedInAccount();

    if (auto container = menuContainer()) container->showLeftController(false);
    auto app = AppDelegate::shared();
    // The cast also gives null when the left controller is of another class, so that case ends in
    // the log line like a missing app delegate.
    if (auto menu = std::dynamic_pointer_cast<MeunViewController>(app ? app->leftController() : nullptr))
        menu->backToHall();
    else
        platform::log("PersonalInfo: no side menu to return to the hall");
}

// Back ---------------------------------------------------------------------------------

void PersonalInfoAccount::backAction() {
    CORVINA_ASSERT_MAIN_THREAD();
    // A profile opened from the side menu goes back by showing the menu again. One that was pushed
    // from another screen is popped.
    if (m_screen.isFromMenuView()) {
        if (auto container = menuContainer()) container->showLeftController(true);
        return;
    }
    if (auto navigation = m_screen.navigationController()) navigation->popViewControllerAnimated(true);
}
