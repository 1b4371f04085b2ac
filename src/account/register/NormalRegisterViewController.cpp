/*
 * Builds the account-name sign-up form in code and runs its submit chain: registerAction checks
 * the fields, VerityRegister asks about the name, normalRegister sends the registration, and
 * RegisterSupport::startLogin signs in with the name and password just sent. Each network step
 * starts from the reply to the one before, and m_call holds the latest request. Callbacks capture
 * the screen weakly and do nothing once it is gone. Both login outcomes end in doLoginResult on
 * the main queue.
 */
#include "account/register/NormalRegisterViewController.h"

#include "account/register/RegisterService.h"
#include "account/register/RegisterSupport.h"
#include "core/web/ReplyEnvelope.h"
#include "platform/foundation/Dispatch.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/Screen.h"
#include "shell/ShellTexts.h"
#include "shell/common/ViewControllerCustom.h"
#include "shell/login/LoginLook.h"

using namespace platform::ui;
using platform::Value;

namespace {

// Top of the terms row on systems before 7.0. The register button ends at 210 + 44 = 254, so the
// row starts 6 below it; from 7.0 on viewDidLoad uses 280, which leaves 26.
constexpr double kTermsY = 260;
constexpr const char* kInk = "#333333";

}  // namespace

std::shared_ptr<NormalRegisterViewController> NormalRegisterViewController::make() {
    return std::make_shared<NormalRegisterViewController>();
}

// Works only while a shared_ptr owns the screen, which is why instances come from make(). The base
// hands back its own pointer type, hence the downcast.
std::shared_ptr<NormalRegisterViewController> NormalRegisterViewController::self() {
    return std::static_pointer_cast<NormalRegisterViewController>(shared_from_this());
}

void NormalRegisterViewController::loadView() {
    auto root = View::make(Screen::mainScreen().bounds());
    m_userName = TextField::make({20, 70, 280, 40});
    loginlook::boxField(*m_userName);
    m_password = TextField::make({20, 120, 280, 40});
    loginlook::boxField(*m_password);
    m_selectMale = Button::make({20, 170, 120, 30});
    m_selectFemale = Button::make({160, 170, 120, 30});
    m_nextStepBtn = Button::make({20, 210, 280, 44});
    m_backButton = Button::make({10, 30, 44, 30});
    for (const std::shared_ptr<View>& v : std::initializer_list<std::shared_ptr<View>>{
             m_userName, m_password, m_selectMale, m_selectFemale, m_nextStepBtn, m_backButton})
        root->addSubview(v);
    // Its bar hidden, the screen lies under the light status bar: the program's blue there, as
    // on the login screen.
    root->addSubview(loginlook::statusBarBand(root->bounds().width()));
    setView(root);
}

void NormalRegisterViewController::viewDidLoad() {
    custom::SetSubViewExternNone(*this);
    view()->setBackgroundColor(*Color::fromHexString(RegisterSupport::kBackground));
    std::weak_ptr<NormalRegisterViewController> weak = self();
    // Turns a member function into a button handler that ignores the argument the control passes.
    // The capture is weak because the screen owns the buttons, and a strong one would keep both
    // alive for good.
    auto on = [weak](void (NormalRegisterViewController::*action)()) {
        return [weak, action](const auto&) {
            if (auto screen = weak.lock()) ((*screen).*action)();
        };
    };
    for (const auto& field : {m_userName, m_password}) {
        field->setClearButtonMode(TextField::ViewMode::WhileEditing);
        field->setKeyboardType(KeyboardType::Default);
        field->setDelegate(self());
    }
    m_userName->setPlaceholder("请输入用户名");
    m_password->setPlaceholder(texts::kEnterPassword);
    m_password->setSecureTextEntry(true);
    // The sex buttons' titles sit on the page, the register button's on its own blue picture (a
    // grey one while the terms are not accepted), as the phone-number screen's next button.
    for (const auto& [button, title] : {std::pair{m_selectMale, "男"}, std::pair{m_selectFemale, "女"}}) {
        button->setTitleForState(title, ControlStates::Normal);
        button->setTitleColorForState(*Color::fromHexString(kInk), ControlStates::Normal);
        button->setImageForState(Image::imageNamed("agreeRegistRule_unSelecte.png"), ControlStates::Normal);
        button->setImageForState(Image::imageNamed("agreeRegistRule_selecte.png"), ControlStates::Selected);
    }
    m_selectMale->addAction(on(&NormalRegisterViewController::selectMaleAction), ControlEvent::TouchUpInside);
    m_selectFemale->addAction(on(&NormalRegisterViewController::selectFemaleAction), ControlEvent::TouchUpInside);
    RegisterSupport::dressMainButton(*m_nextStepBtn, "注册");
    m_nextStepBtn->addAction(on(&NormalRegisterViewController::registerAction), ControlEvent::TouchUpInside);
    m_backButton->setTitleForState("返回", ControlStates::Normal);
    m_backButton->setTitleColorForState(*Color::fromHexString(kInk), ControlStates::Normal);
    m_backButton->addAction(on(&NormalRegisterViewController::backAction), ControlEvent::TouchUpInside);
    m_backButton->beWayBack();

    const double y = Device::currentDevice().systemVersionNumber() >= 7.0 ? kTermsY + 20 : kTermsY;
    auto row = RegisterSupport::addTermsRow(*view(), y, m_nextStepBtn, [weak] {
        if (auto screen = weak.lock()) screen->hideKeyboard();
    });
    // The row creates its own controls. They are kept because selectAction and
    // visitServerRuleAction work through them, so both need viewDidLoad to have run.
    m_checkBox = row.checkBox;
    m_termsLabel = row.label;
    m_termsLink = row.link;
}

void NormalRegisterViewController::viewDidAppear(bool) { m_userName->becomeFirstResponder(); }

// Both fields share this delegate, so the address tells them apart: Return moves from the name to
// the password, and on the password it closes the keyboard.
bool NormalRegisterViewController::textFieldShouldReturn(TextField& field) {
    if (&field == m_userName.get())
        m_password->becomeFirstResponder();
    else
        field.resignFirstResponder();
    return true;
}

void NormalRegisterViewController::hideKeyboard() {
    m_userName->resignFirstResponder();
    m_password->resignFirstResponder();
}

// Sends the check box the event of a tap, so a call from code runs the same handlers as the user's
// finger.
void NormalRegisterViewController::selectAction() {
    m_checkBox->sendActionsForControlEvents(ControlEvent::TouchUpInside);
}

void NormalRegisterViewController::visitServerRuleAction() {
    m_termsLink->sendActionsForControlEvents(ControlEvent::TouchUpInside);
}

// Toggles this button and gives the other the opposite state, so after the first tap exactly one
// is selected. With neither chosen, a tap sets male on, female off and m_sex "1"; a second tap
// sets male off, female on and m_sex "0".
void NormalRegisterViewController::selectMaleAction() {
    const bool chosen = !m_selectMale->isSelected();
    m_selectMale->setSelected(chosen);
    m_selectFemale->setSelected(!chosen);
    m_sex = chosen ? "1" : "0";
}

void NormalRegisterViewController::selectFemaleAction() {
    const bool chosen = !m_selectFemale->isSelected();
    m_selectFemale->setSelected(chosen);
    m_selectMale->setSelected(!chosen);
    m_sex = chosen ? "0" : "1";
}

bool NormalRegisterViewController::validateUserName(const std::string& name) {
    return RegisterSupport::validateUserName(name);
}

bool NormalRegisterViewController::validatePassword(const std::string& password) {
    return RegisterSupport::validatePassword(password);
}

// Stops at the first failed check, so one message shows at a time. The empty password is tested
// ahead of the format to get its own prompt. m_sex is empty only until a sex button is tapped.
void NormalRegisterViewController::registerAction() {
    if (!validateUserName(m_userName->text())) {
        Toast::showText("用户名格式错误");
        return;
    }
    if (m_password->text().empty()) {
        Toast::showText(texts::kEnterPassword);
        return;
    }
    if (!validatePassword(m_password->text())) {
        Toast::showText("密码格式错误");
        return;
    }
    if (m_sex.empty()) {
        Toast::showText("请选择性别");
        return;
    }
    VerityRegister();
}

void NormalRegisterViewController::VerityRegister() {
    std::weak_ptr<NormalRegisterViewController> weak = self();
    m_call = RegisterService::send(RegisterService::checkuidURL(m_userName->text()), [weak](const Value& reply) {
        auto screen = weak.lock();
        if (!screen) return;
        custom::removeProgressingView(*screen);
        const std::string code = reply["code"].stringValue();
        // Only kRefused is reported as a name already taken; any other code that is not a success
        // gets the general network message.
        if (ReplyEnvelope::succeeded(reply))
            screen->normalRegister();
        else if (code == RegisterService::kRefused)
            Toast::showText("注册失败，该账号已被注册过!");
        else
            Toast::showText("网络异常");
    });
}

void NormalRegisterViewController::normalRegister() {
    custom::addProgressingViewWithMessage(*this, "注册中");
    std::weak_ptr<NormalRegisterViewController> weak = self();
    // Copied before sending, because the fields could change while the request runs and the login
    // must use what was registered.
    const std::string name = m_userName->text();
    const std::string password = m_password->text();
    m_call = RegisterService::send(
        RegisterService::nameRegURL(name, password, m_sex),
        [weak, name, password](const Value& reply) {
            auto screen = weak.lock();
            if (!screen) return;
            custom::removeProgressingView(*screen);
            // This reply is judged by the text of nStatus, not by code as in the name check;
            // anything but "0" ends the registration here.
            if (reply["nStatus"].stringValue() != "0") {
                Toast::showText("注册失败");
                return;
            }
            custom::addProgressingViewWithMessage(*screen, texts::kSigningIn);
            RegisterSupport::startLogin(std::static_pointer_cast<AutoLoginDelegate>(screen), name, password);
        },
        [weak] {
            if (auto screen = weak.lock()) custom::removeProgressingView(*screen);
        });
}

// Success travels the same way as a failure, as code 0, so doLoginResult is the single place that
// handles both.
void NormalRegisterViewController::autoLoginSuccess() { autoLoginFailed(0); }

void NormalRegisterViewController::autoLoginFailed(int code) {
    // To the main thread, without waiting.
    std::weak_ptr<NormalRegisterViewController> weak = self();
    platform::dispatch::async(platform::dispatch::mainQueue(), [weak, code] {
        if (auto screen = weak.lock()) screen->doLoginResult(code);
    });
}

void NormalRegisterViewController::doLoginResult(int code) { RegisterSupport::doLoginResult(*this, code, 5); }

void NormalRegisterViewController::backAction() { custom::backAction(*this); }
