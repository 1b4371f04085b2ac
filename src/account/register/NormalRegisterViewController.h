#pragma once
// Registration by account name: name, password, sex and the service terms on one screen.
// Register checks the fields, asks whether the name is free ("checkuid"), sends "reg" and
// logs the new account in (the login started on a worker queue); the registration ends by
// popping back below the login screen and posting "registeSuccess". Portrait only. Main
// thread.

#include "core/login/AutoLoginDelegate.h"
#include "platform/http/Http.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/TextField.h"

#include <memory>
#include <string>

namespace platform::ui {
class Button;
class Label;
}  // namespace platform::ui

class NormalRegisterViewController : public platform::ui::ViewController,
                                     public platform::ui::TextFieldDelegate,
                                     public AutoLoginDelegate {
public:
    static std::shared_ptr<NormalRegisterViewController> make();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    bool shouldAutorotate() const { return false; }
    std::string className() const override { return "NormalRegisterViewController"; }

    void registerAction();
    void VerityRegister();
    void normalRegister();
    void selectMaleAction();
    void selectFemaleAction();
    void selectAction();
    void visitServerRuleAction();
    static bool validateUserName(const std::string& name);
    static bool validatePassword(const std::string& password);
    void autoLoginSuccess() override;
    void autoLoginFailed(int code) override;
    void doLoginResult(int code);
    void backAction();
    void hideKeyboard();

    bool textFieldShouldReturn(platform::ui::TextField& field) override;

    const std::string& sex() const { return m_sex; }
    const std::shared_ptr<platform::ui::TextField>& userName() const { return m_userName; }
    const std::shared_ptr<platform::ui::TextField>& password() const { return m_password; }
    const std::shared_ptr<platform::ui::Button>& selectMale() const { return m_selectMale; }
    const std::shared_ptr<platform::ui::Button>& selectFemale() const { return m_selectFemale; }
    const std::shared_ptr<platform::ui::Button>& nextStepBtn() const { return m_nextStepBtn; }
    const std::shared_ptr<platform::ui::Button>& backButton() const { return m_backButton; }
    const std::shared_ptr<platform::ui::Button>& checkBox() const { return m_checkBox; }
    const std::shared_ptr<platform::ui::Button>& termsLink() const { return m_termsLink; }

private:
    std::shared_ptr<NormalRegisterViewController> self();

    std::string m_sex;
    std::shared_ptr<platform::ui::TextField> m_userName;
    std::shared_ptr<platform::ui::TextField> m_password;
    std::shared_ptr<platform::ui::Button> m_selectMale;
    std::shared_ptr<platform::ui::Button> m_selectFemale;
    std::shared_ptr<platform::ui::Button> m_nextStepBtn;
    // The chooser hides the navigation bar before pushing this screen: its way back is its own.
    std::shared_ptr<platform::ui::Button> m_backButton;
    std::shared_ptr<platform::ui::Button> m_checkBox;
    std::shared_ptr<platform::ui::Label> m_termsLabel;
    std::shared_ptr<platform::ui::Button> m_termsLink;
    platform::http::CallPtr m_call;
};
