/*
 * Holds the state of the code step: the number the code was sent to, the controls, the countdown
 * and the current request. Create the screen with make() and set the phone number before its view
 * loads, since the notice text and the requests are built from it. The control accessors return
 * null until loadView has run.
 */
#pragma once
// Phone registration, second screen: the SMS code, with a 60-second countdown before a new
// code may be asked for. Next checks the code ("checkcode") and pushes the password screen.
// Main thread.

#include "platform/foundation/Timer.h"
#include "platform/http/Http.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/TextField.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform::ui {
class Button;
class Label;
}  // namespace platform::ui

class textRegisterViewController : public platform::ui::ViewController, public platform::ui::TextFieldDelegate {
public:
    // In seconds, as the timer ticks once a second. The button title and the counter both start
    // from it and so agree.
    static constexpr int kCountDown = 60;

    static std::shared_ptr<textRegisterViewController> make();
    ~textRegisterViewController() override;

    const std::string& phoneNumber() const { return m_phoneNumber; }
    void setPhoneNumber(std::string number) { m_phoneNumber = std::move(number); }

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    std::string className() const override { return "textRegisterViewController"; }

    void nextStepButtonAction();
    void sendAgainBtnAction();
    void sendVerityCodeToPhone();
    void LoadTime();
    void timeFireMethod();
    void backAction();

    // Returns whether the edit may go ahead; it also enables the next button as the code reaches
    // its sixth digit.
    bool textFieldShouldChangeCharactersInRangeReplacementString(platform::ui::TextField& field,
                                                                 platform::ui::Range range,
                                                                 const std::string& replacement) override;

    const std::shared_ptr<platform::ui::TextField>& registerNumber() const { return m_registerNumber; }
    const std::shared_ptr<platform::ui::Button>& nextStepBtn() const { return m_nextStepBtn; }
    const std::shared_ptr<platform::ui::Button>& sendAgainBtn() const { return m_sendAgainBtn; }
    const std::shared_ptr<platform::ui::Label>& noticeLabel() const { return m_noticeLabel; }
    int32_t secondsCountDown() const { return m_secondsCountDown; }

private:
    std::shared_ptr<textRegisterViewController> self();

    std::string m_phoneNumber;
    std::shared_ptr<platform::ui::Label> m_noticeLabel;
    std::shared_ptr<platform::ui::TextField> m_registerNumber;
    std::shared_ptr<platform::ui::Button> m_nextStepBtn;
    std::shared_ptr<platform::ui::Button> m_sendAgainBtn;
    // Stays 0 until LoadTime sets it, so 0 means either not started or finished.
    int32_t m_secondsCountDown = 0;
    // Set while a countdown runs and null once it has reached 0. Its callback owns the screen, so
    // the two hold each other until the timer is invalidated.
    std::shared_ptr<platform::Timer> m_countDownTimer;
    // One slot serves both requests: a resend and a code check each overwrite the handle of the
    // one before.
    platform::http::CallPtr m_call;
};
