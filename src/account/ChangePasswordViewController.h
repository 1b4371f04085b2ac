#pragma once
// The password change of a signed-in account: old password, new password and the new one
// again, letters and digits only. The checks run before anything is sent; a confirmed change
// is stored and the fields give up the keyboard. Main thread.

#include "platform/http/Http.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/text/TextField.h"

#include <memory>
#include <string>

namespace platform::ui {
class ImageView;
}

class ChangePasswordViewController : public platform::ui::ViewController, public platform::ui::TextFieldDelegate {
public:
    static constexpr const char* kLetterNumber = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

    static std::shared_ptr<ChangePasswordViewController> make();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    std::string className() const override { return "ChangePasswordViewController"; }
    bool shouldAutorotateToInterfaceOrientation(platform::ui::DeviceOrientation orientation) const {
        return orientation == platform::ui::DeviceOrientation::Portrait;
    }

    void textFieldInit();
    void makeSureAction();
    void changePsw();
    void SingleTap();
    void showSingleTap();
    void backAction();

    // The replacement consists of letters and digits alone.
    static bool lettersAndDigits(const std::string& replacement);
    // The length rule of a new password: 6 to 15 characters.
    static bool lengthAllowed(const std::string& password);

    bool textFieldShouldChangeCharactersInRangeReplacementString(platform::ui::TextField& field, platform::ui::Range range,
                                                                 const std::string& replacement) override;
    bool textFieldShouldReturn(platform::ui::TextField& field) override;

    const std::shared_ptr<platform::ui::TextField>& oldPasswordTextField() const { return m_oldPasswordTextField; }
    const std::shared_ptr<platform::ui::TextField>& newPasswordTextField() const { return m_newPasswordTextField; }
    const std::shared_ptr<platform::ui::TextField>& againNewPasswordTextField() const { return m_againNewPasswordTextField; }
    const std::shared_ptr<platform::ui::ImageView>& showPassword() const { return m_showPassword; }
    bool needShow() const { return m_needShow; }

private:
    std::shared_ptr<ChangePasswordViewController> self();

    std::shared_ptr<platform::ui::TextField> m_oldPasswordTextField;
    std::shared_ptr<platform::ui::TextField> m_newPasswordTextField;
    std::shared_ptr<platform::ui::TextField> m_againNewPasswordTextField;
    std::shared_ptr<platform::ui::ImageView> m_showPassword;
    bool m_needShow = false;
    platform::http::CallPtr m_call;
};
