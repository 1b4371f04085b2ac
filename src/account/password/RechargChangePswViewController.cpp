/*
 * Lets a freshly signed-in account choose its password with two fields, the new password and its
 * repeat. The base class calls textFieldInit while the view loads and makeSureAction on
 * confirmation; input that passes the checks goes to changePsw, and passwordChanged then leaves
 * the screen.
 */
#include "account/password/RechargChangePswViewController.h"

#include "account/password/ChangePasswordViewController.h"
#include "core/session/UserStatus.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/views/Screen.h"
#include "shell/ShellTexts.h"

#include <fmt/format.h>

using namespace platform::ui;

std::shared_ptr<RechargChangePswViewController> RechargChangePswViewController::make() {
    return std::make_shared<RechargChangePswViewController>();
}

void RechargChangePswViewController::loadView() {
    auto root = View::make(Screen::mainScreen().bounds());
    m_accountLabel = Label::make({20, 20, 280, 30});
    root->addSubview(m_accountLabel);
    // The base viewDidLoad sets the eye's image and tap, so the eye has to exist by the end of
    // loadView.
    addShowPassword(*root);
    setView(root);
}

void RechargChangePswViewController::viewDidLoad() {
    m_accountLabel->setText(fmt::format("帐号:{}", UserStatus::getGlobalUserStatus()->username().value_or("")));
    PasswordFormViewController::viewDidLoad();
}

void RechargChangePswViewController::textFieldInit() {
    // The rows cover 70 to 110 and 120 to 160, clear of the eye that starts at 170.
    addPasswordField(m_newPasswordTextField, 70, "新密码", ReturnKeyType::Next, 18);
    addPasswordField(m_againNewPasswordTextField, 120, "再次输入新密码", ReturnKeyType::Done, 18);
}

// The first check that fails gives the toast and nothing is sent. The order matters: front() needs
// the test for empty text ahead of it.
void RechargChangePswViewController::makeSureAction() {
    auto status = UserStatus::getGlobalUserStatus();
    const std::string newPassword = m_newPasswordTextField->text();
    const std::string again = m_againNewPasswordTextField->text();
    const char* refusal = nullptr;
    if (!status->isLogin() || status->isGuest())
        refusal = texts::kSignInFirst;
    else if (newPassword.empty() || again.empty())
        refusal = "密码不能为空...";
    else if (!ChangePasswordViewController::lengthAllowed(newPassword))
        refusal = "密码长度必须在6-15个字符之间...";
    else if (newPassword.front() == ' ')
        refusal = "密码首字符不能为空格...";
    else if (newPassword != again)
        refusal = "新密码前后不一致...";
    if (refusal) {
        Toast::showText(refusal);
        return;
    }
    changePsw();
}

void RechargChangePswViewController::passwordChanged() {
    auto navigation = navigationController();
    if (!navigation) return;
    const auto stack = navigation->viewControllers();
    // With a stack of hall, payment, this form, the size is 3 and index 0, the hall, is shown; a
    // shorter stack has no such entry and goes to its root.
    if (stack.size() >= 3)
        navigation->popToViewControllerAnimated(stack[stack.size() - 3], true);
    else
        navigation->popToRootViewControllerAnimated(true);
}
