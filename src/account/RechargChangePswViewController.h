#pragma once
// After a web payment made a new account and signed it in: the user gives that account a
// password of their own (new password twice; the one sent as old is the session's). A
// confirmed change pops back past the payment screen. Main thread.

#include "platform/http/Http.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/text/TextField.h"

#include <memory>
#include <string>

namespace platform::ui {
class ImageView;
class Label;
}  // namespace platform::ui

class RechargChangePswViewController : public platform::ui::ViewController, public platform::ui::TextFieldDelegate {
public:
    static std::shared_ptr<RechargChangePswViewController> make();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    std::string className() const override { return "RechargChangePswViewController"; }
    bool shouldAutorotateToInterfaceOrientation(platform::ui::DeviceOrientation orientation) const {
        return orientation == platform::ui::DeviceOrientation::Portrait;
    }

    void textFieldInit();
    void makeSureAction();
    void changePsw();
    void SingleTap();
    void showSingleTap();
    void backAction();

    bool textFieldShouldReturn(platform::ui::TextField& field) override;

    const std::shared_ptr<platform::ui::TextField>& newPasswordTextField() const { return m_newPasswordTextField; }
    const std::shared_ptr<platform::ui::TextField>& againNewPasswordTextField() const { return m_againNewPasswordTextField; }
    const std::shared_ptr<platform::ui::Label>& accountLabel() const { return m_accountLabel; }
    const std::shared_ptr<platform::ui::ImageView>& showPassword() const { return m_showPassword; }

private:
    std::shared_ptr<RechargChangePswViewController> self();

    std::shared_ptr<platform::ui::TextField> m_newPasswordTextField;
    std::shared_ptr<platform::ui::TextField> m_againNewPasswordTextField;
    std::shared_ptr<platform::ui::Label> m_accountLabel;
    std::shared_ptr<platform::ui::ImageView> m_showPassword;
    bool m_needShow = false;
    platform::http::CallPtr m_call;
};
