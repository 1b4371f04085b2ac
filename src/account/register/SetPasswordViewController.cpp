/*
 * Takes a password, registers the phone number with it and then logs the new account in. The phone
 * number and SMS code are handed in through the setters and must be there before the request is
 * built. A tap on finish goes through finishRegisterAction to phoneNumberRegister; a created
 * account leads to startLogin, with this screen as the delegate. Both login callbacks meet in
 * autoLoginFailed, which moves to the main queue before doLoginResult touches the interface.
 */
#include "account/register/SetPasswordViewController.h"

#include "account/register/RegisterService.h"
#include "account/register/RegisterSupport.h"
#include "platform/foundation/Dispatch.h"
#include "platform/services/MobClick.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/Screen.h"
#include "shell/ShellTexts.h"
#include "shell/common/ViewControllerCustom.h"
#include "shell/login/LoginLook.h"

using namespace platform::ui;
using platform::Value;

std::shared_ptr<SetPasswordViewController> SetPasswordViewController::make() {
    return std::make_shared<SetPasswordViewController>();
}

// shared_from_this needs a shared_ptr that already owns the screen, so create screens with make()
// and do not call this from a constructor.
std::shared_ptr<SetPasswordViewController> SetPasswordViewController::self() {
    return std::static_pointer_cast<SetPasswordViewController>(shared_from_this());
}

void SetPasswordViewController::loadView() {
    auto root = View::make(Screen::mainScreen().bounds());
    m_enterPassword = TextField::make({20, 30, 280, 40});
    loginlook::boxField(*m_enterPassword);
    m_finishRegister = Button::make({20, 90, 280, 44});
    root->addSubview(m_enterPassword);
    root->addSubview(m_finishRegister);
    setView(root);
}

void SetPasswordViewController::viewDidLoad() {
    custom::customTitle(*this, texts::kPhoneRegistration);
    std::weak_ptr<SetPasswordViewController> weak = self();
    // Turns a member function into a control action. The capture is weak because the screen owns
    // the buttons that store these actions, and a strong one would close a cycle.
    auto on = [weak](void (SetPasswordViewController::*action)()) {
        return [weak, action](const auto&) {
            if (auto screen = weak.lock()) ((*screen).*action)();
        };
    };
    navigationItem().setLeftBarButtonItem(custom::leftBarItemSyleButtonWithTitleTargetAction(
        *this, "", nullptr, on(&SetPasswordViewController::backAction)));
    view()->setBackgroundColor(*Color::fromHexString(RegisterSupport::kBackground));
    m_enterPassword->setPlaceholder(texts::kEnterPassword);
    m_enterPassword->setKeyboardType(KeyboardType::Default);
    m_enterPassword->setClearButtonMode(TextField::ViewMode::WhileEditing);
    m_enterPassword->setDelegate(self());
    RegisterSupport::dressMainButton(*m_finishRegister, "完成");
    m_finishRegister->addAction(on(&SetPasswordViewController::finishRegisterAction), ControlEvent::TouchUpInside);
}

void SetPasswordViewController::viewDidAppear(bool) { m_enterPassword->becomeFirstResponder(); }

bool SetPasswordViewController::validatePassword(const std::string& password) {
    return RegisterSupport::validatePassword(password);
}
bool SetPasswordViewController::validateNumber(const std::string& text) {
    return RegisterSupport::validateNumber(text);
}
bool SetPasswordViewController::validateCharacter(const std::string& text) {
    return RegisterSupport::validateCharacter(text);
}

void SetPasswordViewController::finishRegisterAction() {
    const std::string password = m_enterPassword->text();
    // An empty field is tested first so that it gets the prompt to enter a password instead of the
    // format error.
    if (password.empty()) {
        Toast::showText(texts::kEnterPassword);
        return;
    }
    if (!validatePassword(password)) {
        Toast::showText("密码格式错误");
        return;
    }
    phoneNumberRegister();
}

void SetPasswordViewController::phoneNumberRegister() {
    std::weak_ptr<SetPasswordViewController> weak = self();
    // The password is read once and captured, so the login uses exactly what was registered even
    // if the field is edited while the request is running.
    const std::string password = m_enterPassword->text();
    m_call = RegisterService::send(
        RegisterService::phoneRegURL(m_phoneNumber, password, m_authCode),
        [weak, password](const Value& reply) {
            auto screen = weak.lock();
            if (!screen) return;
            // Any indicator is cleared before the status is examined; the success branch then puts
            // up a new one, which stays through the login until doLoginResult handles its code.
            custom::removeProgressingView(*screen);
            const std::string status = reply["nStatus"].stringValue();
            if (status == "0") {
                platform::services::MobClick::eventLabel("register_success", screen->m_phoneNumber);
                custom::addProgressingViewWithMessage(*screen, texts::kSigningIn);
                // The phone number is the login name because phoneRegURL sent it as the userid.
                // The cast pointer shares ownership with the screen.
                RegisterSupport::startLogin(std::static_pointer_cast<AutoLoginDelegate>(screen), screen->m_phoneNumber,
                                            password);
            } else if (status == "1") {
                Toast::showText("该号码已注册");
            } else {
                Toast::showText("注册失败");
            }
        },
        [weak] {
            if (auto screen = weak.lock()) custom::removeProgressingView(*screen);
        });
}

// Code 0 is the success case of RegisterSupport::doLoginResult, so success and failure share one
// path to the main thread.
void SetPasswordViewController::autoLoginSuccess() { autoLoginFailed(0); }

void SetPasswordViewController::autoLoginFailed(int code) {
    // To the main thread, without waiting.
    std::weak_ptr<SetPasswordViewController> weak = self();
    // The screen may be gone by the time the block runs; the weak pointer then drops the result,
    // and neither the stack nor the interface is touched.
    platform::dispatch::async(platform::dispatch::mainQueue(), [weak, code] {
        if (auto screen = weak.lock()) screen->doLoginResult(code);
    });
}

// With this screen on top of at least seven, a successful login lands on the sixth from the top,
// itself included, so five screens are popped.
void SetPasswordViewController::doLoginResult(int code) { RegisterSupport::doLoginResult(*this, code, 7); }

void SetPasswordViewController::backAction() { custom::backAction(*this); }
