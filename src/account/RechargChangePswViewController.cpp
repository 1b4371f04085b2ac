/*
 * Asks for a new password twice, without an old one, and shows the account's name above the
 * fields. Return on the second field runs makeSureAction, whose checks lead to a refusal or to
 * changePsw. The answer arrives in a callback that holds the screen weakly and, on success, moves
 * the navigation stack back. As in ChangePasswordViewController, showSingleTap keeps m_needShow,
 * the picture and the secure entry in step.
 */
#include "account/RechargChangePswViewController.h"

#include "account/ChangePasswordViewController.h"
#include "account/PasswordChange.h"
#include "core/session/UserStatus.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/app/Screen.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/text/Font.h"
#include "shell/common/ViewControllerCustom.h"

#include <fmt/format.h>

using namespace platform::ui;

std::shared_ptr<RechargChangePswViewController> RechargChangePswViewController::make() {
    return std::make_shared<RechargChangePswViewController>();
}

std::shared_ptr<RechargChangePswViewController> RechargChangePswViewController::self() {
    return std::static_pointer_cast<RechargChangePswViewController>(shared_from_this());
}

void RechargChangePswViewController::loadView() {
    auto root = View::make(Screen::mainScreen().bounds());
    // Takes the place at y = 20; the fields follow at 70 and 120 and the picture at 170, so the
    // rows are 50 points apart.
    m_accountLabel = Label::make({20, 20, 280, 30});
    root->addSubview(m_accountLabel);
    m_showPassword = ImageView::make({20, 170, 24, 24});
    root->addSubview(m_showPassword);
    setView(root);
}

void RechargChangePswViewController::viewDidLoad() {
    view()->setBackgroundColor(custom::setViewControlBackGroundColor(*this));
    custom::customTitle(*this, "修改密码");
    // Weak, because the handlers are held by the screen's own view and navigation item.
    std::weak_ptr<RechargChangePswViewController> weak = self();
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
    m_needShow = false;
    // Read once, when the view loads. A session without a user name leaves just the prefix.
    m_accountLabel->setText(fmt::format("帐号:{}", UserStatus::getGlobalUserStatus()->username().value_or("")));
    textFieldInit();
}

// The check covers the case that textFieldInit has not made the field yet.
void RechargChangePswViewController::viewDidAppear(bool) {
    if (m_newPasswordTextField) m_newPasswordTextField->becomeFirstResponder();
}

// Needs the view from loadView, since each new field is added to it. Fields that exist already are
// kept as they are.
void RechargChangePswViewController::textFieldInit() {
    const auto make = [this](std::shared_ptr<TextField>& field, double y, const char* placeholder, ReturnKeyType key) {
        if (field) return;
        field = TextField::make({20, y, 280, 40});
        field->setPlaceholder(placeholder);
        field->setFont(Font::systemFontOfSize(18));
        field->setBorderStyle(TextField::BorderStyle::None);
        field->setClearButtonMode(TextField::ViewMode::WhileEditing);
        field->setSecureTextEntry(true);
        field->setReturnKeyType(key);
        field->setDelegate(self());
        view()->addSubview(field);
    };
    make(m_newPasswordTextField, 70, "新密码", ReturnKeyType::Next);
    make(m_againNewPasswordTextField, 120, "再次输入新密码", ReturnKeyType::Done);
}

bool RechargChangePswViewController::textFieldShouldReturn(TextField& field) {
    if (&field == m_newPasswordTextField.get()) {
        m_againNewPasswordTextField->becomeFirstResponder();
    } else {
        // Runs before the keyboard is given up, which then happens whether the input was refused
        // or sent.
        makeSureAction();
        field.resignFirstResponder();
    }
    return true;
}

void RechargChangePswViewController::SingleTap() {
    for (const auto& field : {m_newPasswordTextField, m_againNewPasswordTextField})
        if (field) field->resignFirstResponder();
}

void RechargChangePswViewController::showSingleTap() {
    m_needShow = !m_needShow;
    m_showPassword->setImage(Image::imageNamed(m_needShow ? "showPassword.png" : "noShowPassword.png"));
    for (const auto& field : {m_newPasswordTextField, m_againNewPasswordTextField})
        if (field) field->setSecureTextEntry(!m_needShow);
}

// The first failing check decides the message. The length rule is borrowed from
// ChangePasswordViewController, so both screens accept the same 6 to 15. A leading space is looked
// for after the empty check because front() needs at least one character: " abcdef" has 7
// characters, passes the length rule and is refused here.
void RechargChangePswViewController::makeSureAction() {
    auto status = UserStatus::getGlobalUserStatus();
    const std::string newPassword = m_newPasswordTextField->text();
    const std::string again = m_againNewPasswordTextField->text();
    const char* refusal = nullptr;
    if (!status->isLogin() || status->isGuest()) refusal = "请先登录...";
    else if (newPassword.empty() || again.empty()) refusal = "密码不能为空...";
    else if (!ChangePasswordViewController::lengthAllowed(newPassword)) refusal = "密码长度必须在6-15个字符之间...";
    else if (newPassword.front() == ' ') refusal = "密码首字符不能为空格...";
    else if (newPassword != again) refusal = "新密码前后不一致...";
    if (refusal) {
        Toast::showText(refusal);
        return;
    }
    changePsw();
}

void RechargChangePswViewController::changePsw() {
    custom::addProgressingViewWithMessage(*this, "正在修改...");
    std::weak_ptr<RechargChangePswViewController> weak = self();
    // The new password is read from its field at this moment, right after makeSureAction compared
    // the two entries.
    m_call = PasswordChange::send(m_newPasswordTextField->text(), [weak](PasswordChange::Result result) {
        auto screen = weak.lock();
        if (!screen) return;
        custom::removeProgressingView(*screen);
        const std::string text = PasswordChange::screenText(result);
        if (!text.empty()) Toast::showText(text);
        // Any other result stays on this screen, with the typed passwords still in the fields.
        if (result != PasswordChange::Result::Changed) return;
        screen->SingleTap();
        auto navigation = screen->navigationController();
        // Without a navigation controller there is nothing to pop, and the screen stays where it
        // is.
        if (!navigation) return;
        const auto stack = navigation->viewControllers();
        // With this screen on top, size - 3 is the one two places below it. In a stack of 4 that
        // is index 1, so the screens at 2 and 3 go. With fewer than 3 the unsigned subtraction
        // would wrap round to a huge index, hence the return to the root.
        if (stack.size() >= 3) navigation->popToViewControllerAnimated(stack[stack.size() - 3], true);
        else navigation->popToRootViewControllerAnimated(true);
    });
}

void RechargChangePswViewController::backAction() { custom::backAction(*this); }
