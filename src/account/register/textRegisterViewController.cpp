/*
 * Runs the SMS code step: it counts down to a possible resend, checks the typed code and opens the
 * password screen. viewDidLoad starts the first countdown, and each successful resend starts
 * another through LoadTime, whose timer calls timeFireMethod once a second until the resend button
 * is enabled. A tap on next sends the code, and an accepted one is passed on with the phone
 * number. Reply handlers hold the screen weakly, whereas the countdown timer holds it strongly.
 */
#include "account/register/textRegisterViewController.h"

#include "account/register/RegisterService.h"
#include "account/register/RegisterSupport.h"
#include "account/register/SetPasswordViewController.h"
#include "core/web/ReplyEnvelope.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/Screen.h"
#include "shell/common/ViewControllerCustom.h"
#include "shell/login/LoginLook.h"

#include <fmt/format.h>

#include <chrono>

using namespace platform::ui;
using platform::Value;

std::shared_ptr<textRegisterViewController> textRegisterViewController::make() {
    return std::make_shared<textRegisterViewController>();
}

textRegisterViewController::~textRegisterViewController() {
    // The countdown clears this member itself when it ends, so this covers a timer that is still
    // set.
    if (m_countDownTimer) m_countDownTimer->invalidate();
}

std::shared_ptr<textRegisterViewController> textRegisterViewController::self() {
    return std::static_pointer_cast<textRegisterViewController>(shared_from_this());
}

void textRegisterViewController::loadView() {
    auto root = View::make(Screen::mainScreen().bounds());
    m_noticeLabel = Label::make({20, 20, 280, 40});
    m_registerNumber = TextField::make({20, 70, 180, 40});
    loginlook::boxField(*m_registerNumber);
    m_sendAgainBtn = Button::make({210, 70, 90, 40});
    m_nextStepBtn = Button::make({20, 130, 280, 44});
    // The list needs its explicit element type: the controls have different pointer types, which
    // must be converted to the common base before one loop can add them.
    for (const std::shared_ptr<View>& v :
         std::initializer_list<std::shared_ptr<View>>{m_noticeLabel, m_registerNumber, m_sendAgainBtn, m_nextStepBtn})
        root->addSubview(v);
    setView(root);
}

void textRegisterViewController::viewDidLoad() {
    custom::customTitle(*this, "填写验证码");
    std::weak_ptr<textRegisterViewController> weak = self();
    auto on = [weak](void (textRegisterViewController::*action)()) {
        return [weak, action](const auto&) {
            if (auto screen = weak.lock()) ((*screen).*action)();
        };
    };
    navigationItem().setLeftBarButtonItem(custom::leftBarItemSyleButtonWithTitleTargetAction(
        *this, "", nullptr, on(&textRegisterViewController::backAction)));
    view()->setBackgroundColor(*Color::fromHexString(RegisterSupport::kBackground));

    m_noticeLabel->setNumberOfLines(2);
    // Small enough for the notice's first line, phone number and all, to fit the label's width.
    m_noticeLabel->setFont(Font::systemFontOfSize(13));
    // The text is composed once, here, so the phone number must be set before the view is loaded;
    // a later setPhoneNumber leaves the label unchanged.
    m_noticeLabel->setText(fmt::format("我们已给你的手机号码{}发送了一\n条验证短信。", m_phoneNumber));
    m_registerNumber->setPlaceholder("请输入验证码");
    m_registerNumber->setKeyboardType(KeyboardType::NumberPad);
    m_registerNumber->setClearButtonMode(TextField::ViewMode::WhileEditing);
    m_registerNumber->setDelegate(self());

    // The disabled title starts at the full count because the first tick comes a second later.
    // Enabling the button switches it to the resend title.
    m_sendAgainBtn->setTitleForState(fmt::format("{}秒后", kCountDown), ControlStates::Disabled);
    m_sendAgainBtn->setTitleColorForState(*Color::fromHexString("#bfbfbf"), ControlStates::Disabled);
    m_sendAgainBtn->setTitleForState("重新发送", ControlStates::Normal);
    m_sendAgainBtn->setEnabled(false);
    m_sendAgainBtn->addAction(on(&textRegisterViewController::sendAgainBtnAction), ControlEvent::TouchUpInside);
    LoadTime();

    RegisterSupport::dressMainButton(*m_nextStepBtn, "下一步");
    m_nextStepBtn->setEnabled(false);
    m_nextStepBtn->addAction(on(&textRegisterViewController::nextStepButtonAction), ControlEvent::TouchUpInside);
}

void textRegisterViewController::viewDidAppear(bool) { m_registerNumber->becomeFirstResponder(); }

bool textRegisterViewController::textFieldShouldChangeCharactersInRangeReplacementString(
    TextField& field, Range, const std::string& replacement) {
    // The field still holds the text from before the edit, so a length of 5 is what this sees
    // while the sixth digit is being typed.
    if (field.text().size() == 5) m_nextStepBtn->setEnabled(true);
    return RegisterSupport::digitsOnly(replacement);
}

void textRegisterViewController::LoadTime() {
    m_secondsCountDown = kCountDown;
    // The previous timer has to stop before it is replaced; two running timers would both lower
    // the same counter and shorten the wait.
    if (m_countDownTimer) m_countDownTimer->invalidate();
    // The timer holds the screen until the count reaches 0.
    auto screen = self();
    m_countDownTimer = platform::Timer::scheduled(std::chrono::seconds(1), true,
                                                  [screen](platform::Timer&) { screen->timeFireMethod(); });
}

void textRegisterViewController::timeFireMethod() {
    // The count goes down before it is shown: starting from 60, the first tick shows 59 and the
    // sixtieth shows 0 and ends the countdown.
    --m_secondsCountDown;
    m_sendAgainBtn->setTitleForState(fmt::format("{}秒后", m_secondsCountDown), ControlStates::Disabled);
    if (m_secondsCountDown <= 0) {
        // Moving the pointer out leaves the member null, so LoadTime and the destructor see no
        // running timer, while the local keeps the timer object alive until its own callback has
        // finished with it.
        auto timer = std::move(m_countDownTimer);
        if (timer) timer->invalidate();
        m_sendAgainBtn->setEnabled(true);
    }
}

void textRegisterViewController::sendAgainBtnAction() {
    // Disabled at once, before any reply, so that a second tap cannot request another code
    // meanwhile. A refusal from the service enables it again.
    m_sendAgainBtn->setEnabled(false);
    sendVerityCodeToPhone();
}

void textRegisterViewController::sendVerityCodeToPhone() {
    std::weak_ptr<textRegisterViewController> weak = self();
    m_call = RegisterService::send(RegisterService::codeURL(m_phoneNumber), [weak](const Value& reply) {
        auto screen = weak.lock();
        if (!screen) return;
        if (ReplyEnvelope::succeeded(reply)) {
            Toast::showText("验证码发送成功");
            // The title still reads 0 from the last countdown, and the new timer first fires after
            // a second, so the full count is restored by hand.
            screen->m_sendAgainBtn->setTitleForState(fmt::format("{}秒后", kCountDown), ControlStates::Disabled);
            screen->m_sendAgainBtn->setEnabled(false);
            screen->LoadTime();
        } else {
            Toast::showText("验证码发送失败");
            screen->m_sendAgainBtn->setEnabled(true);
        }
    });
}

void textRegisterViewController::nextStepButtonAction() {
    std::weak_ptr<textRegisterViewController> weak = self();
    // The captured code is the one the service checks, and the password screen receives that same
    // text even if the field has changed by the time the reply arrives.
    const std::string code = m_registerNumber->text();
    m_call =
        RegisterService::send(RegisterService::checkcodeURL(m_phoneNumber, code), [weak, code](const Value& reply) {
            auto screen = weak.lock();
            if (!screen) return;
            if (!ReplyEnvelope::succeeded(reply)) {
                Toast::showText("验证码错误，请重新输入");
                return;
            }
            // Both values are set before the push because the password screen needs them to build
            // its registration request. After a refused code this screen stays, and the user can
            // try again.
            auto next = SetPasswordViewController::make();
            next->setPhoneNumber(screen->m_phoneNumber);
            next->setAuthCode(code);
            if (auto navigation = screen->navigationController()) navigation->pushViewControllerAnimated(next, true);
        });
}

void textRegisterViewController::backAction() { custom::backAction(*this); }
