#include "account/password/PasswordFormViewController.h"

#include "account/password/PasswordChange.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/Image.h"
#include "shell/ShellTexts.h"
#include "shell/common/ViewControllerCustom.h"

#include <algorithm>

using namespace platform::ui;

std::shared_ptr<PasswordFormViewController> PasswordFormViewController::self() {
    return std::static_pointer_cast<PasswordFormViewController>(shared_from_this());
}

void PasswordFormViewController::addShowPassword(View& root) {
    m_showPassword = ImageView::make({20, 170, 24, 24});
    root.addSubview(m_showPassword);
}

void PasswordFormViewController::viewDidLoad() {
    // The fields are laid out from the top of the view: it goes below the bar.
    custom::SetSubViewExternNone(*this);
    view()->setBackgroundColor(custom::setViewControlBackGroundColor(*this));
    custom::customTitle(*this, texts::kChangePassword);
    std::weak_ptr<PasswordFormViewController> weak = self();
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
    textFieldInit();
}

void PasswordFormViewController::viewDidAppear(bool) {
    if (!m_fields.empty()) m_fields.front()->becomeFirstResponder();
}

void PasswordFormViewController::addPasswordField(std::shared_ptr<TextField>& field, double y, const char* placeholder,
                                                  ReturnKeyType key, double fontSize) {
    if (field) return;
    field = TextField::make({20, y, 280, 40});
    field->setPlaceholder(placeholder);
    field->setFont(Font::systemFontOfSize(fontSize));
    field->setBorderStyle(TextField::BorderStyle::None);
    field->setClearButtonMode(TextField::ViewMode::WhileEditing);
    field->setSecureTextEntry(true);
    field->setReturnKeyType(key);
    field->setDelegate(self());
    view()->addSubview(field);
    m_fields.push_back(field);
}

bool PasswordFormViewController::textFieldShouldReturn(TextField& field) {
    const auto at = std::find_if(m_fields.begin(), m_fields.end(), [&](const auto& f) { return f.get() == &field; });
    if (at != m_fields.end() && at + 1 != m_fields.end()) {
        (*(at + 1))->becomeFirstResponder();
    } else {
        makeSureAction();
        field.resignFirstResponder();
    }
    return true;
}

void PasswordFormViewController::SingleTap() {
    for (const auto& field : m_fields) field->resignFirstResponder();
}

void PasswordFormViewController::showSingleTap() {
    m_needShow = !m_needShow;
    m_showPassword->setImage(Image::imageNamed(m_needShow ? "showPassword.png" : "noShowPassword.png"));
    for (const auto& field : m_fields) field->setSecureTextEntry(!m_needShow);
}

void PasswordFormViewController::changePsw() {
    custom::addProgressingViewWithMessage(*this, "正在修改...");
    std::weak_ptr<PasswordFormViewController> weak = self();
    m_call = PasswordChange::send(m_newPasswordTextField->text(), [weak](PasswordChange::Result result) {
        auto screen = weak.lock();
        if (!screen) return;
        custom::removeProgressingView(*screen);
        const std::string text = PasswordChange::screenText(result);
        if (!text.empty()) Toast::showText(text);
        if (result != PasswordChange::Result::Changed) return;
        screen->SingleTap();
        screen->passwordChanged();
    });
}

void PasswordFormViewController::backAction() { custom::backAction(*this); }
