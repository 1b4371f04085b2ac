#pragma once
// After a web payment made a new account and signed it in: the user gives that account a
// password of their own (new password twice; the one sent as old is the session's). A
// confirmed change pops back past the payment screen. Main thread.

#include "account/password/PasswordFormViewController.h"

#include <memory>
#include <string>

namespace platform::ui {
class Label;
}

class RechargChangePswViewController : public PasswordFormViewController {
public:
    static std::shared_ptr<RechargChangePswViewController> make();

    void loadView() override;
    void viewDidLoad() override;
    std::string className() const override { return "RechargChangePswViewController"; }

    void textFieldInit() override;
    void makeSureAction() override;

    const std::shared_ptr<platform::ui::Label>& accountLabel() const { return m_accountLabel; }

protected:
    void passwordChanged() override;

private:
    std::shared_ptr<platform::ui::Label> m_accountLabel;
};
