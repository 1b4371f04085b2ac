/*
 * Takes a mobile number and carries it through two requests: one asks whether the number is free,
 * the next has a code sent to it, and on success the code screen is pushed with that number. The
 * second request starts only from a successful reply to the first. The progress view goes up
 * before each request and comes down in either callback, ahead of whatever follows. Callbacks hold
 * the screen weakly and do nothing once it is gone.
 */
#include "account/register/PhoneRegisterViewController.h"

#include "account/register/RegisterService.h"
#include "account/register/RegisterSupport.h"
#include "account/register/textRegisterViewController.h"
#include "core/web/ReplyEnvelope.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/Screen.h"
#include "shell/ShellTexts.h"
#include "shell/common/ViewControllerCustom.h"
#include "shell/login/LoginLook.h"

using namespace platform::ui;
using platform::Value;

std::shared_ptr<PhoneRegisterViewController> PhoneRegisterViewController::make() {
    return std::make_shared<PhoneRegisterViewController>();
}

std::shared_ptr<PhoneRegisterViewController> PhoneRegisterViewController::self() {
    return std::static_pointer_cast<PhoneRegisterViewController>(shared_from_this());
}

void PhoneRegisterViewController::loadView() {
    auto root = View::make(Screen::mainScreen().bounds());
    m_phoneNumText = TextField::make({20, 30, 280, 40});
    loginlook::boxField(*m_phoneNumText);
    m_nextStepBtn = Button::make({20, 90, 280, 44});
    root->addSubview(m_phoneNumText);
    root->addSubview(m_nextStepBtn);
    setView(root);
}

void PhoneRegisterViewController::viewDidLoad() {
    custom::customTitle(*this, texts::kPhoneRegistration);
    std::weak_ptr<PhoneRegisterViewController> weak = self();
    auto on = [weak](void (PhoneRegisterViewController::*action)()) {
        return [weak, action](const auto&) {
            if (auto screen = weak.lock()) ((*screen).*action)();
        };
    };
    // The item runs backAction rather than a plain pop, because leaving also has to set the status
    // bar style and hide the navigation bar.
    navigationItem().setLeftBarButtonItem(custom::leftBarItemSyleButtonWithTitleTargetAction(
        *this, "", nullptr, on(&PhoneRegisterViewController::backAction)));
    custom::SetSubViewExternNone(*this);
    view()->setBackgroundColor(*Color::fromHexString(RegisterSupport::kBackground));

    m_phoneNumText->setPlaceholder("请输入手机号码");
    m_phoneNumText->setText("");
    m_phoneNumText->setKeyboardType(KeyboardType::NumberPad);
    m_phoneNumText->setReturnKeyType(ReturnKeyType::Done);
    m_phoneNumText->setClearButtonMode(TextField::ViewMode::WhileEditing);
    m_phoneNumText->setDelegate(self());

    // The blue bar with its title "下一步", as on the code and password steps.
    RegisterSupport::dressMainButton(*m_nextStepBtn, "下一步");
    m_nextStepBtn->addAction(on(&PhoneRegisterViewController::nextStepButtonAction), ControlEvent::TouchUpInside);

    // The button above ends at 90 + 44 = 134, so the row starts 16 below it.
    auto row = RegisterSupport::addTermsRow(*view(), 150, m_nextStepBtn, [weak] {
        if (auto screen = weak.lock()) screen->m_phoneNumText->resignFirstResponder();
    });
    m_checkBox = row.checkBox;
    m_termsLabel = row.label;
    m_termsLink = row.link;
}

void PhoneRegisterViewController::viewDidAppear(bool) { m_phoneNumText->becomeFirstResponder(); }

// Looks only at the inserted piece, not at the resulting text, and sets no limit on length: a
// twelfth digit is accepted here and refused later by nextStepButtonAction.
bool PhoneRegisterViewController::textFieldShouldChangeCharactersInRangeReplacementString(
    TextField&, Range, const std::string& replacement) {
    return RegisterSupport::digitsOnly(replacement);
}

bool PhoneRegisterViewController::textFieldShouldReturn(TextField& field) {
    field.resignFirstResponder();
    return true;
}

// Works through the check box's own tap event, so its handlers do the work; the box is set only at
// the end of viewDidLoad.
void PhoneRegisterViewController::selectAction() {
    m_checkBox->sendActionsForControlEvents(ControlEvent::TouchUpInside);
}

void PhoneRegisterViewController::visitServerRuleAction() {
    m_termsLink->sendActionsForControlEvents(ControlEvent::TouchUpInside);
}

void PhoneRegisterViewController::nextStepButtonAction() {
    const std::string number = m_phoneNumText->text();
    if (number.empty()) {
        Toast::showText("请输入您的手机号");
        return;
    }
    // size() counts bytes, which equals the number of digits here because typed text is held to
    // digits, one byte each.
    if (number.size() != 11) {
        Toast::showText("输入的手机号码错误");
        return;
    }
    custom::addProgressingViewWithMessage(*this, "正在发送...");
    VerityRegister();
}

void PhoneRegisterViewController::VerityRegister() {
    std::weak_ptr<PhoneRegisterViewController> weak = self();
    m_call = RegisterService::send(
        RegisterService::checkuidURL(m_phoneNumText->text()),
        [weak](const Value& reply) {
            auto screen = weak.lock();
            if (!screen) return;
            // Taken down first, since sendVerityCodeToPhone puts up a progress view of its own.
            custom::removeProgressingView(*screen);
            const std::string code = reply["code"].stringValue();
            if (ReplyEnvelope::succeeded(reply))
                screen->sendVerityCodeToPhone();
            else if (code == RegisterService::kRefused)
                Toast::showText("注册失败，该号码已被注册过!");
            else
                Toast::showText("网络异常");
        },
        [weak] {
            if (auto screen = weak.lock()) custom::removeProgressingView(*screen);
        });
}

void PhoneRegisterViewController::sendVerityCodeToPhone() {
    custom::addProgressingViewWithMessage(*this, "正在发送...");
    std::weak_ptr<PhoneRegisterViewController> weak = self();
    // Copied once so that the code screen gets the number the code was requested for, even if the
    // field has changed by the time of the reply.
    const std::string number = m_phoneNumText->text();
    m_call = RegisterService::send(
        RegisterService::codeURL(number),
        [weak, number](const Value& reply) {
            auto screen = weak.lock();
            if (!screen) return;
            custom::removeProgressingView(*screen);
            if (!ReplyEnvelope::succeeded(reply)) {
                Toast::showText("验证码发送失败");
                return;
            }
            auto next = textRegisterViewController::make();
            // Set before the push so that the next screen has the number by the time it shows.
            next->setPhoneNumber(number);
            if (auto navigation = screen->navigationController()) navigation->pushViewControllerAnimated(next, true);
        },
        [weak] {
            if (auto screen = weak.lock()) custom::removeProgressingView(*screen);
        });
}

void PhoneRegisterViewController::backAction() {
    Application::sharedApplication().setStatusBarStyle(1);
    if (auto navigation = navigationController()) {
        // The bar belongs to the navigation controller, not to this screen, so hiding it carries
        // over to the screen below, which then slides in without it.
        navigation->setNavigationBarHidden(true);
        navigation->popViewControllerAnimated(true);
    }
}
