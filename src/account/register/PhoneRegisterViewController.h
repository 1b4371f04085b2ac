#pragma once
// Phone registration, first screen: the phone number and the service terms. Next checks that
// the number is free ("checkuid"), has the service send an SMS code ("code") and pushes the
// code screen with the number. Main thread.

#include "platform/http/Http.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/TextField.h"

#include <memory>

namespace platform::ui {
class Button;
class Label;
}  // namespace platform::ui

class PhoneRegisterViewController : public platform::ui::ViewController, public platform::ui::TextFieldDelegate {
public:
    static std::shared_ptr<PhoneRegisterViewController> make();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    std::string className() const override { return "PhoneRegisterViewController"; }

    void nextStepButtonAction();
    void selectAction();
    void visitServerRuleAction();
    void VerityRegister();
    void sendVerityCodeToPhone();
    void backAction();

    bool textFieldShouldChangeCharactersInRangeReplacementString(platform::ui::TextField& field,
                                                                 platform::ui::Range range,
                                                                 const std::string& replacement) override;
    bool textFieldShouldReturn(platform::ui::TextField& field) override;

    const std::shared_ptr<platform::ui::TextField>& phoneNumText() const { return m_phoneNumText; }
    const std::shared_ptr<platform::ui::Button>& nextStepBtn() const { return m_nextStepBtn; }
    const std::shared_ptr<platform::ui::Button>& checkBox() const { return m_checkBox; }
    const std::shared_ptr<platform::ui::Button>& termsLink() const { return m_termsLink; }

private:
    std::shared_ptr<PhoneRegisterViewController> self();

    std::shared_ptr<platform::ui::TextField> m_phoneNumText;
    std::shared_ptr<platform::ui::Button> m_nextStepBtn;
    std::shared_ptr<platform::ui::Button> m_checkBox;
    std::shared_ptr<platform::ui::Label> m_termsLabel;
    std::shared_ptr<platform::ui::Button> m_termsLink;
    platform::http::CallPtr m_call;
};
