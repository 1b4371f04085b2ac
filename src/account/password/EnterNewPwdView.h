#pragma once
// The whole-screen overlay that asks for the initial password of the VIP account given after
// the new-user tasks. It checks the password, hands it to its delegate and removes itself; it
// sends nothing. Main thread.

#include "platform/ui/controls/TextField.h"
#include "platform/ui/views/View.h"
#include "shell/IEnterNewPwdView.h"

#include <memory>
#include <string>

namespace platform::ui {
class Button;
class ImageView;
}  // namespace platform::ui

class EnterNewPwdView : public platform::ui::View, public platform::ui::TextFieldDelegate, public IEnterNewPwdView {
public:
    static std::shared_ptr<EnterNewPwdView> initWithFrame(const platform::ui::Rect& frame);
    explicit EnterNewPwdView(const platform::ui::Rect& frame) : View(frame) {}

    void setDelegate(const std::weak_ptr<EnterNewPwdViewDelegate>& delegate) override { m_delegate = delegate; }

    void sureBtnClick();
    void finishEnterPwd();

    bool textFieldShouldChangeCharactersInRangeReplacementString(platform::ui::TextField& field,
                                                                 platform::ui::Range range,
                                                                 const std::string& replacement) override;
    bool textFieldShouldReturn(platform::ui::TextField& field) override;

    const std::shared_ptr<platform::ui::TextField>& pwdTextField() const { return m_pwdTextField; }
    const std::shared_ptr<platform::ui::ImageView>& imageView() const { return m_imageView; }
    const std::shared_ptr<platform::ui::Button>& sureButton() const { return m_sureButton; }
    std::string className() const override { return "EnterNewPwdView"; }

private:
    void build();

    std::weak_ptr<EnterNewPwdViewDelegate> m_delegate;
    std::shared_ptr<platform::ui::TextField> m_pwdTextField;
    std::shared_ptr<platform::ui::ImageView> m_imageView;
    std::shared_ptr<platform::ui::Button> m_sureButton;
};
