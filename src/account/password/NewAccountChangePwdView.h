#pragma once
// The trial VIP account's password popup (320 × 220): one new password, letters and digits.
// Confirming runs the use-account block, then sends the change with a progress indicator over
// the key window; a confirmed change ends the trial rule on this device ("haveChanged7DayVipPwd").
// The popup never closes itself; its blocks let the opener close it. Main thread.

#include "platform/http/Http.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/views/View.h"
#include "shell/INewAccountChangePwdView.h"

#include <memory>
#include <string>

namespace platform::ui {
class Button;
class Label;
class ProgressHUD;
}  // namespace platform::ui

class NewAccountChangePwdView : public platform::ui::View,
                                public platform::ui::TextFieldDelegate,
                                public INewAccountChangePwdView {
public:
    static std::shared_ptr<NewAccountChangePwdView> initWithFrame(const platform::ui::Rect& frame);
    explicit NewAccountChangePwdView(const platform::ui::Rect& frame) : View(frame) {}

    void setUseAccountBlock(Block block) override { m_useAccountBlock = std::move(block); }
    void setCancelBlock(Block block) override { m_cancelBlock = std::move(block); }

    void useAccountBtnClick();
    void cancelBtnClick();
    void changePsw(const std::string& password);

    bool textFieldShouldChangeCharactersInRangeReplacementString(platform::ui::TextField& field,
                                                                 platform::ui::Range range,
                                                                 const std::string& replacement) override;
    bool textFieldShouldReturn(platform::ui::TextField& field) override;

    const std::shared_ptr<platform::ui::TextField>& pwdTextField() const { return m_pwdTextField; }
    const std::shared_ptr<platform::ui::Button>& useAccountButton() const { return m_useAccountButton; }
    const std::shared_ptr<platform::ui::Button>& cancelButton() const { return m_cancelButton; }
    std::string className() const override { return "NewAccountChangePwdView"; }

private:
    void build();
    void hideProgress();

    Block m_useAccountBlock, m_cancelBlock;
    std::shared_ptr<platform::ui::TextField> m_pwdTextField;
    std::shared_ptr<platform::ui::Button> m_useAccountButton, m_cancelButton;
    std::shared_ptr<platform::ui::ProgressHUD> m_progress;
};
