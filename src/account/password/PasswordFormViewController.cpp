/*
 * Drives a password form from opening to a confirmed change. The form's loadView must have called
 * addShowPassword before viewDidLoad runs, because viewDidLoad uses the eye without a check.
 * viewDidLoad then calls textFieldInit, whose addPasswordField calls fill m_fields; the return
 * key, the background tap and the eye all work from that list. The confirm button and the last
 * field's return key both reach the form's makeSureAction, which calls changePsw when its checks
 * pass. The reply comes back there, and only a confirmed change leads on to passwordChanged.
 */
#include "account/password/PasswordFormViewController.h"

#include "account/password/PasswordChange.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/controls/Button.h"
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
    // The bar item, the recognizers and the button belong to this screen, so their handlers hold
    // it weakly; a strong capture would be a cycle that keeps the screen alive for good.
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
    // Set before the fields are made: addPasswordField makes each one secure, which matches the
    // closed eye and a false flag.
    m_needShow = false;
    textFieldInit();
    // The form's own confirm button below the eye, as the last field's return key confirms.
    m_confirm = Button::buttonWithType(Button::Type::Custom);
    m_confirm->setFrame({12, 210, 296, 40});
    m_confirm->setBackgroundColor(Color(0.24, 0.52, 0.8, 1));
    m_confirm->setCornerRadius(6);
    m_confirm->setTitleForState("确定", ControlStates::Normal);
    m_confirm->setTitleColorForState(Color::whiteColor(), ControlStates::Normal);
    m_confirm->titleLabel()->setFont(Font::boldSystemFontOfSize(17));
    m_confirm->addTarget(
        nullptr,
        [weak](const auto&) {
            if (auto screen = weak.lock()) {
                screen->SingleTap();
                screen->makeSureAction();
            }
        },
        ControlEvent::TouchUpInside);
    view()->addSubview(m_confirm);
}

void PasswordFormViewController::viewDidAppear(bool) {
    if (!m_fields.empty()) m_fields.front()->becomeFirstResponder();
}

void PasswordFormViewController::addPasswordField(std::shared_ptr<TextField>& field, double y, const char* placeholder,
                                                  ReturnKeyType key, double fontSize) {
    // A second call leaves the field, its row and its place in m_fields alone, so the return key
    // never meets a field twice.
    if (field) return;
    field = TextField::make({20, y, 280, 40});
    field->setPlaceholder(placeholder);
    field->setFont(Font::systemFontOfSize(fontSize));
    field->setBorderStyle(TextField::BorderStyle::None);
    field->setClearButtonMode(TextField::ViewMode::WhileEditing);
    field->setSecureTextEntry(true);
    field->setReturnKeyType(key);
    field->setDelegate(self());
    // Each field lies on a white row of its own, so that it reads as a field on the grey ground.
    auto row = View::make({12, y, 296, 40});
    row->setBackgroundColor(Color::whiteColor());
    row->setCornerRadius(6);
    row->setUserInteractionEnabled(false);
    // The row goes in before the field and so lies behind it; it reaches from 12 to 308 and the
    // field from 20 to 300, which leaves 8 points of white at each side.
    view()->addSubview(row);
    view()->addSubview(field);
    m_fields.push_back(field);
}

bool PasswordFormViewController::textFieldShouldReturn(TextField& field) {
    // Fields are matched by address. A field that is not in the list is treated like the last one
    // and confirms the form.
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

// Sends whatever the new-password field holds, so the field must exist and the form's checks must
// have passed.
void PasswordFormViewController::changePsw() {
    custom::addProgressingViewWithMessage(*this, "正在修改...");
    std::weak_ptr<PasswordFormViewController> weak = self();
    m_call = PasswordChange::send(m_newPasswordTextField->text(), [weak](PasswordChange::Result result) {
        auto screen = weak.lock();
        // When the screen has gone the outcome is not shown, but a confirmed password was already
        // stored by PasswordChange::send.
        if (!screen) return;
        custom::removeProgressingView(*screen);
        const std::string text = PasswordChange::screenText(result);
        if (!text.empty()) Toast::showText(text);
        // After any other result the form stays open with its text, ready for another try.
        if (result != PasswordChange::Result::Changed) return;
        screen->SingleTap();
        screen->passwordChanged();
    });
}

void PasswordFormViewController::backAction() { custom::backAction(*this); }
