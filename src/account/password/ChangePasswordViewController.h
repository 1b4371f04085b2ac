#pragma once
// The password change of a signed-in account: old password, new password and the new one
// again, letters and digits only. The checks run before anything is sent; a confirmed change
// is stored and the fields give up the keyboard. Main thread.

#include "account/password/PasswordFormViewController.h"

#include <memory>
#include <string>

class ChangePasswordViewController : public PasswordFormViewController {
public:
    static constexpr const char* kLetterNumber = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

    static std::shared_ptr<ChangePasswordViewController> make();

    void loadView() override;
    std::string className() const override { return "ChangePasswordViewController"; }

    void textFieldInit() override;
    void makeSureAction() override;

    // The replacement consists of letters and digits alone.
    static bool lettersAndDigits(const std::string& replacement);
    // The length rule of a new password: 6 to 15 characters.
    static bool lengthAllowed(const std::string& password);

    bool textFieldShouldChangeCharactersInRangeReplacementString(platform::ui::TextField& field,
                                                                 platform::ui::Range range,
                                                                 const std::string& replacement) override;

    const std::shared_ptr<platform::ui::TextField>& oldPasswordTextField() const { return m_oldPasswordTextField; }

private:
    std::shared_ptr<platform::ui::TextField> m_oldPasswordTextField;
};
