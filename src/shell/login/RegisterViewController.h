#pragma once
// The registration choice opened by the login screen: phone-number registration or normal
// registration (screens of the accounts module, made through the screen registry as
// "PhoneRegisterViewController" and "NormalRegisterViewController"). Opening it counts as
// opening registration (analytics event "register_webopen" labelled with the referrer, and
// the registration-opened report). Main thread.

#include "platform/ui/controllers/ViewController.h"

#include <memory>

namespace platform::ui {
class Button;
class Label;
}  // namespace platform::ui

class RegisterViewController : public platform::ui::ViewController {
public:
    static constexpr const char* kPhoneRegister = "PhoneRegisterViewController";
    static constexpr const char* kNormalRegister = "NormalRegisterViewController";

    static std::shared_ptr<RegisterViewController> make();

    void phoneNumRegisterAction();
    void normalRegisterAction();
    void cancelAction();

    const std::shared_ptr<platform::ui::Button>& cancelButton() const { return m_cancelButton; }
    const std::shared_ptr<platform::ui::Label>& textLabel() const { return m_textLabel; }
    const std::shared_ptr<platform::ui::Button>& phoneRegister() const { return m_phoneRegister; }
    const std::shared_ptr<platform::ui::Button>& normalRegister() const { return m_normalRegister; }

    void loadView() override;
    void viewDidLoad() override;
    std::string className() const override { return "RegisterViewController"; }

private:
    void push(const char* name);

    std::shared_ptr<platform::ui::Button> m_cancelButton;
    std::shared_ptr<platform::ui::Label> m_textLabel;
    std::shared_ptr<platform::ui::Button> m_phoneRegister;
    std::shared_ptr<platform::ui::Button> m_normalRegister;
};
