#pragma once
// What the password forms of a signed-in account share: secure fields one below the other that
// the return key walks through, a tap on the background that puts the keyboard away, the eye
// that shows or hides what was typed, and the change sent with the new password. Each form lays
// out its fields, makes its own checks and says what follows a confirmed change. Main thread.

#include "platform/http/Http.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/TextField.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
class Button;
class ImageView;
}  // namespace platform::ui

class PasswordFormViewController : public platform::ui::ViewController, public platform::ui::TextFieldDelegate {
public:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(platform::ui::DeviceOrientation orientation) const {
        return orientation == platform::ui::DeviceOrientation::Portrait;
    }

    // Adds the form's fields (once).
    virtual void textFieldInit() = 0;
    // The form's checks; what passes them is sent.
    virtual void makeSureAction() = 0;
    void changePsw();
    void SingleTap();
    void showSingleTap();
    void backAction();

    bool textFieldShouldReturn(platform::ui::TextField& field) override;

    const std::shared_ptr<platform::ui::TextField>& newPasswordTextField() const { return m_newPasswordTextField; }
    const std::shared_ptr<platform::ui::TextField>& againNewPasswordTextField() const {
        return m_againNewPasswordTextField;
    }
    const std::shared_ptr<platform::ui::ImageView>& showPassword() const { return m_showPassword; }
    // The button that confirms the form (as the last field's return key does).
    const std::shared_ptr<platform::ui::Button>& confirmButton() const { return m_confirm; }
    bool needShow() const { return m_needShow; }

protected:
    // Adds the eye below the fields to `root` (from loadView).
    void addShowPassword(platform::ui::View& root);
    // Adds a secure field at `y` unless `field` holds one; the return key goes from field to
    // field in the order they were added, and on the last one confirms the form.
    void addPasswordField(std::shared_ptr<platform::ui::TextField>& field, double y, const char* placeholder,
                          platform::ui::ReturnKeyType key, double fontSize);
    // After a confirmed change, once the keyboard is away.
    virtual void passwordChanged() {}

    std::shared_ptr<platform::ui::TextField> m_newPasswordTextField;
    std::shared_ptr<platform::ui::TextField> m_againNewPasswordTextField;

private:
    std::shared_ptr<PasswordFormViewController> self();

    std::vector<std::shared_ptr<platform::ui::TextField>> m_fields;  // in return-key order
    std::shared_ptr<platform::ui::ImageView> m_showPassword;
    std::shared_ptr<platform::ui::Button> m_confirm;
    bool m_needShow = false;
    platform::http::CallPtr m_call;
};
