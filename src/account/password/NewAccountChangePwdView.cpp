/*
 * Takes one password, checks it locally and sends it through PasswordChange, while two blocks tell
 * the opener which button was pressed. Confirming closes the keyboard, runs the opener's block and
 * then starts the request. The reply takes down the indicator, shows its result as a toast and, on
 * success only, sets a flag in the user defaults. The text is read once, at the tap, and that copy
 * is what gets sent.
 */
#include "account/password/NewAccountChangePwdView.h"

#include "account/password/ChangePasswordViewController.h"
#include "account/password/PasswordChange.h"
#include "core/CoreSettingsKeys.h"
#include "core/session/FileHelperAPI.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/alerts/ProgressHUD.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/Image.h"

using namespace platform::ui;

std::shared_ptr<NewAccountChangePwdView> NewAccountChangePwdView::initWithFrame(const Rect& frame) {
    auto view = std::make_shared<NewAccountChangePwdView>(frame);
    // Must follow make_shared, since build hands out shared and weak pointers to this view.
    view->build();
    return view;
}

void NewAccountChangePwdView::build() {
    setBackgroundColor(Color::colorWithPatternImage(Image::imageNamed("guestSetPwdBg.png")));
    auto label = Label::make({10, 30, 300, 20});
    label->setText("为了确保您帐号币安全，请设置帐号密码信息");
    label->setFont(Font::systemFontOfSize(12));
    label->setTextColor(FileHelperAPI::colorWithHexString1("#333333"));
    label->setTextAlignment(TextAlignment::Center);
    addSubview(label);
    auto input = ImageView::make({30, 70, 260, 40});
    input->setImage(Image::imageNamed("guestInput.png"));
    addSubview(input);
    m_pwdTextField = TextField::make({40, 70, 240, 40});
    m_pwdTextField->setKeyboardType(KeyboardType::ASCIICapable);
    m_pwdTextField->setClearButtonMode(TextField::ViewMode::WhileEditing);
    m_pwdTextField->setReturnKeyType(ReturnKeyType::Done);
    m_pwdTextField->setBorderStyle(TextField::BorderStyle::None);
    m_pwdTextField->setDelegate(std::static_pointer_cast<NewAccountChangePwdView>(shared_from_this()));
    addSubview(m_pwdTextField);
    std::weak_ptr<NewAccountChangePwdView> weak = std::static_pointer_cast<NewAccountChangePwdView>(shared_from_this());
    // Makes both buttons, which differ in position, image and the method they call. At x = 30 and
    // x = 170, with a width of 120, they span 30 to 150 and 170 to 290, leaving a gap of 20.
    const auto button = [&](double x, const char* image, void (NewAccountChangePwdView::*action)()) {
        auto b = Button::make({x, 140, 120, 44});
        b->setImageForState(Image::imageNamed(image), ControlStates::Normal);
        // The handler copies weak and action because it outlives this call. The weak pointer
        // avoids a cycle between the view and its buttons, and a tap after the view has gone does
        // nothing.
        b->addAction(
            [weak, action](const auto&) {
                if (auto view = weak.lock()) ((*view).*action)();
            },
            ControlEvent::TouchUpInside);
        addSubview(b);
        return b;
    };
    m_useAccountButton = button(30, "guestUseAccount.png", &NewAccountChangePwdView::useAccountBtnClick);
    m_cancelButton = button(170, "guestCancel.png", &NewAccountChangePwdView::cancelBtnClick);
    m_pwdTextField->becomeFirstResponder();
}

bool NewAccountChangePwdView::textFieldShouldChangeCharactersInRangeReplacementString(TextField&, Range,
                                                                                      const std::string& replacement) {
    return ChangePasswordViewController::lettersAndDigits(replacement);
}

bool NewAccountChangePwdView::textFieldShouldReturn(TextField& field) {
    // Return only puts the keyboard away; unlike in EnterNewPwdView, it does not confirm the
    // password.
    field.resignFirstResponder();
    return true;
}

void NewAccountChangePwdView::useAccountBtnClick() {
    const std::string password = m_pwdTextField->text();
    const char* refusal = nullptr;
    // The order matters: front() in the last check relies on the text not being empty.
    if (password.empty())
        refusal = " 密码不能为空";
    else if (!ChangePasswordViewController::lengthAllowed(password))
        refusal = " 密码长度必须在6-15个字符之间";
    else if (password.front() == ' ')
        refusal = " 密码首字符不能为空格";
    if (refusal) {
        Toast::showText(refusal);
        return;
    }
    m_pwdTextField->resignFirstResponder();
    // The block may close the popup. The button's handler holds a locked pointer until this method
    // returns, so the view still exists when changePsw runs.
    if (m_useAccountBlock) m_useAccountBlock();
    changePsw(password);
}

// Sends nothing, and does not stop a change that is already under way.
void NewAccountChangePwdView::cancelBtnClick() {
    m_pwdTextField->resignFirstResponder();
    if (m_cancelBlock) m_cancelBlock();
}

// Harmless without an indicator, so it can be called before showing one as well as after the
// reply.
void NewAccountChangePwdView::hideProgress() {
    if (m_progress) m_progress->hide(true);
    m_progress.reset();
}

void NewAccountChangePwdView::changePsw(const std::string& password) {
    // Without a key window the change is still sent, just with no indicator.
    if (auto window = Application::sharedApplication().keyWindow()) {
        // Takes down the indicator of an earlier change first; overwriting m_progress would leave
        // that one on screen with nothing left to hide it.
        hideProgress();
        m_progress = ProgressHUD::showHUDAddedTo(window, true);
    }
    // The opener's blocks may close the popup before the reply: the exchange keeps the view
    // until it has answered, so the result is still shown and the trial state still written.
    auto self = std::static_pointer_cast<NewAccountChangePwdView>(shared_from_this());
    PasswordChange::send(password, [self](PasswordChange::Result result) {
        self->hideProgress();
        Toast::showText(PasswordChange::popupText(result));
        // The flag is written for a completed change alone. A refusal, a failed request or an
        // error while storing the new password arrives as another result and leaves it untouched.
        if (result != PasswordChange::Result::Changed) return;
        auto& defaults = platform::UserDefaults::standard();
        defaults.setBoolForKey(true, settings::kHaveChanged7DayVipPwd);
        defaults.synchronize();
    });
}
