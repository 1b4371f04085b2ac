/*
 * Adds three password fields to the form it inherits and decides whether their contents may be
 * sent. Typing is filtered character by character, then makeSureAction runs the texts through a
 * chain of checks and shows the first failure as a toast. Only when none fails does it call the
 * inherited changePsw.
 */
#include "account/password/ChangePasswordViewController.h"

#include "core/session/UserStatus.h"
#include "platform/foundation/Utf8.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/views/Screen.h"
#include "shell/ShellTexts.h"

using namespace platform::ui;

std::shared_ptr<ChangePasswordViewController> ChangePasswordViewController::make() {
    return std::make_shared<ChangePasswordViewController>();
}

// An empty replacement passes, which lets deletions through; "ab1" passes and "a b" does not.
bool ChangePasswordViewController::lettersAndDigits(const std::string& replacement) {
    return replacement.find_first_not_of(kLetterNumber) == std::string::npos;
}

// Counts UTF-16 units and not bytes, with both ends included: 6 and 15 pass, 5 and 16 fail.
bool ChangePasswordViewController::lengthAllowed(const std::string& password) {
    const size_t length = platform::utf16Length(password);
    return length >= 6 && length <= 15;
}

void ChangePasswordViewController::loadView() {
    auto root = View::make(Screen::mainScreen().bounds());
    // The root is passed in directly because it becomes the screen's view only on the next line.
    addShowPassword(*root);
    setView(root);
}

void ChangePasswordViewController::textFieldInit() {
    addPasswordField(m_oldPasswordTextField, 20, "旧密码", ReturnKeyType::Next, 15);
    addPasswordField(m_newPasswordTextField, 70, "新密码", ReturnKeyType::Next, 15);
    addPasswordField(m_againNewPasswordTextField, 120, "再次输入新密码", ReturnKeyType::Done, 15);
}

bool ChangePasswordViewController::textFieldShouldChangeCharactersInRangeReplacementString(
    TextField&, Range, const std::string& replacement) {
    return lettersAndDigits(replacement);
}

void ChangePasswordViewController::makeSureAction() {
    auto status = UserStatus::getGlobalUserStatus();
    const std::string oldPassword = m_oldPasswordTextField->text();
    const std::string newPassword = m_newPasswordTextField->text();
    const std::string again = m_againNewPasswordTextField->text();
    // The first failing check wins, so an empty repeat field hides a wrong old password. The
    // emptiness check must stay ahead of front(), which needs at least one character. The old
    // password is compared with the one held in the user status.
    const char* refusal = nullptr;
    if (!status->isLogin() || status->isGuest())
        refusal = texts::kSignInFirst;
    else if (oldPassword.empty() || newPassword.empty() || again.empty())
        refusal = " 密码不能为空";
    else if (!lengthAllowed(newPassword))
        refusal = " 密码长度必须在6-15个字符之间";
    else if (oldPassword != status->password().value_or(""))
        refusal = " 原密码错误";
    else if (newPassword.front() == ' ')
        refusal = " 密码首字符不能为空格";
    else if (newPassword != again)
        refusal = " 新密码前后不一致";
    else if (newPassword == oldPassword)
        refusal = " 新密码与旧密码相同";
    if (refusal) {
        Toast::showText(refusal);
        return;
    }
    changePsw();
}
