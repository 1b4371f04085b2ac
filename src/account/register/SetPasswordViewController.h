#pragma once
// Phone registration, third screen: the password. Finish checks it and sends "reg"; a
// created account is logged in (the login started on a worker queue) and the registration
// ends by popping back below the login screen and posting "registeSuccess". Main thread.

#include "core/login/AutoLoginDelegate.h"
#include "platform/http/Http.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/TextField.h"

#include <memory>
#include <string>

namespace platform::ui {
class Button;
}

class SetPasswordViewController : public platform::ui::ViewController,
                                  public platform::ui::TextFieldDelegate,
                                  public AutoLoginDelegate {
public:
    static std::shared_ptr<SetPasswordViewController> make();

    const std::string& phoneNumber() const { return m_phoneNumber; }
    void setPhoneNumber(std::string number) { m_phoneNumber = std::move(number); }
    const std::string& authCode() const { return m_authCode; }
    void setAuthCode(std::string code) { m_authCode = std::move(code); }

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    std::string className() const override { return "SetPasswordViewController"; }

    void finishRegisterAction();
    static bool validatePassword(const std::string& password);
    static bool validateNumber(const std::string& text);
    static bool validateCharacter(const std::string& text);
    void phoneNumberRegister();
    void autoLoginSuccess() override;
    void autoLoginFailed(int code) override;
    void doLoginResult(int code);
    void backAction();

    const std::shared_ptr<platform::ui::TextField>& enterPassword() const { return m_enterPassword; }
    const std::shared_ptr<platform::ui::Button>& finishRegister() const { return m_finishRegister; }

private:
    std::shared_ptr<SetPasswordViewController> self();

    std::string m_phoneNumber;
    std::string m_authCode;
    std::shared_ptr<platform::ui::TextField> m_enterPassword;
    std::shared_ptr<platform::ui::Button> m_finishRegister;
    platform::http::CallPtr m_call;
};
