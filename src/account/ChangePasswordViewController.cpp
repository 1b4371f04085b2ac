/*
 * Builds three password fields and a show/hide picture, checks the input locally and then hands
 * the new password to PasswordChange. The return key leads from field to field and, on the last
 * one, starts makeSureAction, which either shows one refusal or goes on to changePsw. The result
 * comes back in a callback that holds the screen weakly. m_needShow, the picture and the fields'
 * secure entry have to agree, and showSingleTap switches them together.
 */
#include "account/ChangePasswordViewController.h"

#include "account/PasswordChange.h"
#include "core/session/UserStatus.h"
#include "platform/foundation/Utf8.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/app/Screen.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/text/Font.h"
#include "shell/common/ViewControllerCustom.h"

using namespace platform::ui;

std::shared_ptr<ChangePasswordViewController> ChangePasswordViewController::make() {
    return std::make_shared<ChangePasswordViewController>();
}

// Needs the object to be owned by a shared_ptr already, as make arranges; it cannot be used in the
// constructor.
std::shared_ptr<ChangePasswordViewController> ChangePasswordViewController::self() {
    return std::static_pointer_cast<ChangePasswordViewController>(shared_from_this());
}

// An empty replacement passes, which keeps deleting possible. One foreign character refuses the
// whole replacement: "ab1" passes, "a b" does not.
bool ChangePasswordViewController::lettersAndDigits(const std::string& replacement) {
    return replacement.find_first_not_of(kLetterNumber) == std::string::npos;
}

// Counts UTF-16 units, not bytes. Both ends are included: 5 units fail, 6 and 15 pass, 16 fail.
bool ChangePasswordViewController::lengthAllowed(const std::string& password) {
    const size_t length = platform::utf16Length(password);
    return length >= 6 && length <= 15;
}

void ChangePasswordViewController::loadView() {
    auto root = View::make(Screen::mainScreen().bounds());
    // The fields added later end at y = 160 (120 + 40), so the picture sits 10 points below the
    // last one.
    m_showPassword = ImageView::make({20, 170, 24, 24});
    root->addSubview(m_showPassword);
    setView(root);
}

void ChangePasswordViewController::viewDidLoad() {
    view()->setBackgroundColor(custom::setViewControlBackGroundColor(*this));
    custom::customTitle(*this, "修改密码");
    // The handlers hang on the screen's own view and navigation item. A strong pointer in them
    // would let the screen keep itself alive.
    std::weak_ptr<ChangePasswordViewController> weak = self();
    navigationItem().setLeftBarButtonItem(
        custom::leftBarItemSyleButtonWithTitleTargetAction(*this, "", nullptr, [weak](const auto&) {
            if (auto screen = weak.lock()) screen->backAction();
        }));
    view()->addGestureRecognizer(TapGestureRecognizer::make([weak](const auto&) {
        if (auto screen = weak.lock()) screen->SingleTap();
    }));
    m_showPassword->setUserInteractionEnabled(true);
    m_showPassword->addGestureRecognizer(TapGestureRecognizer::make([weak](const auto&) {
        if (auto screen = weak.lock()) screen->showSingleTap();
    }));
    m_showPassword->setImage(Image::imageNamed("noShowPassword.png"));
    // Matches the hidden-password picture above and the secure entry that textFieldInit gives the
    // new fields.
    m_needShow = false;
    textFieldInit();
}

void ChangePasswordViewController::viewDidAppear(bool) {
    if (m_oldPasswordTextField) m_oldPasswordTextField->becomeFirstResponder();
}

void ChangePasswordViewController::textFieldInit() {
    const auto make = [this](std::shared_ptr<TextField>& field, double y, const char* placeholder, ReturnKeyType key) {
        // A field that already exists is left alone, so a repeated call does not stack a second
        // one on top or clear what was typed.
        if (field) return;
        field = TextField::make({20, y, 280, 40});
        field->setPlaceholder(placeholder);
        field->setFont(Font::systemFontOfSize(15));
        field->setBorderStyle(TextField::BorderStyle::None);
        field->setClearButtonMode(TextField::ViewMode::WhileEditing);
        field->setSecureTextEntry(true);
        field->setReturnKeyType(key);
        field->setDelegate(self());
        view()->addSubview(field);
    };
    make(m_oldPasswordTextField, 20, "旧密码", ReturnKeyType::Next);
    make(m_newPasswordTextField, 70, "新密码", ReturnKeyType::Next);
    make(m_againNewPasswordTextField, 120, "再次输入新密码", ReturnKeyType::Done);
}

bool ChangePasswordViewController::textFieldShouldChangeCharactersInRangeReplacementString(TextField&, Range,
                                                                                           const std::string& replacement) {
    return lettersAndDigits(replacement);
}

bool ChangePasswordViewController::textFieldShouldReturn(TextField& field) {
    // Fields are told apart by address. Whatever is not the old or the new password field counts
    // as the last one and submits.
    if (&field == m_oldPasswordTextField.get()) {
        m_newPasswordTextField->becomeFirstResponder();
    } else if (&field == m_newPasswordTextField.get()) {
        m_againNewPasswordTextField->becomeFirstResponder();
    } else {
        makeSureAction();
        field.resignFirstResponder();
    }
    return true;
}

void ChangePasswordViewController::SingleTap() {
    for (const auto& field : {m_oldPasswordTextField, m_newPasswordTextField, m_againNewPasswordTextField})
        if (field) field->resignFirstResponder();
}

void ChangePasswordViewController::showSingleTap() {
    m_needShow = !m_needShow;
    m_showPassword->setImage(Image::imageNamed(m_needShow ? "showPassword.png" : "noShowPassword.png"));
    for (const auto& field : {m_oldPasswordTextField, m_newPasswordTextField, m_againNewPasswordTextField})
        if (field) field->setSecureTextEntry(!m_needShow);
}

// The checks form one chain, and the first that fails decides the message. A new password "abc"
// together with a wrong old one is refused for its length, not for the old password. The empty
// check has to stay ahead of front(), which is undefined on an empty string.
void ChangePasswordViewController::makeSureAction() {
    auto status = UserStatus::getGlobalUserStatus();
    const std::string oldPassword = m_oldPasswordTextField->text();
    const std::string newPassword = m_newPasswordTextField->text();
    const std::string again = m_againNewPasswordTextField->text();
    const char* refusal = nullptr;
    if (!status->isLogin() || status->isGuest()) refusal = "请先登录...";
    else if (oldPassword.empty() || newPassword.empty() || again.empty()) refusal = " 密码不能为空";
    else if (!lengthAllowed(newPassword)) refusal = " 密码长度必须在6-15个字符之间";
    else if (oldPassword != status->password().value_or("")) refusal = " 原密码错误";
    else if (newPassword.front() == ' ') refusal = " 密码首字符不能为空格";
    else if (newPassword != again) refusal = " 新密码前后不一致";
    else if (newPassword == oldPassword) refusal = " 新密码与旧密码相同";
    if (refusal) {
        Toast::showText(refusal);
        return;
    }
    changePsw();
}

void ChangePasswordViewController::changePsw() {
    custom::addProgressingViewWithMessage(*this, "正在修改...");
    std::weak_ptr<ChangePasswordViewController> weak = self();
    // The old password is not passed on: makeSureAction has already compared it with the
    // session's.
    m_call = PasswordChange::send(m_newPasswordTextField->text(), [weak](PasswordChange::Result result) {
        auto screen = weak.lock();
        // The screen may be gone before the answer arrives; then there is nothing left to update.
        if (!screen) return;
        custom::removeProgressingView(*screen);
        const std::string text = PasswordChange::screenText(result);
        if (!text.empty()) Toast::showText(text);
        // After any other result the fields keep their text and the keyboard is left as it is, so
        // the user can correct and send again.
        if (result == PasswordChange::Result::Changed) screen->SingleTap();
    });
}

void ChangePasswordViewController::backAction() { custom::backAction(*this); }
