#pragma once
// A small modal card (245 × 160) with a title, an optional message, an optional text field
// and one or two buttons, each running a block. It drops in from above the key window with
// a slight tilt over a dimmed background and falls out below the screen, tilting to the side
// of the button that closed it. Main thread.

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/views/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class MAlertView : public platform::ui::View {
public:
    using Block = std::function<void()>;

    static double alertWidth() { return 245.0; }
    static double alertHeight() { return 160.0; }

    // `content` and `leftTitle` may be absent; the caller keeps its own reference to the
    // text field to read it in a block.
    static std::shared_ptr<MAlertView> initWithTitleContentTextLeftButtonTitleRightButtonTitleTextField(
        const std::string& title, const std::optional<std::string>& content,
        const std::optional<std::string>& leftTitle, const std::string& rightTitle,
        const std::shared_ptr<platform::ui::TextField>& textField);
    MAlertView();

    void setLeftBlock(Block block) { m_leftBlock = std::move(block); }
    void setRightBlock(Block block) { m_rightBlock = std::move(block); }
    void setDismissBlock(Block block) { m_dismissBlock = std::move(block); }

    // Puts the card on the key window and animates it in (a log line without a key window).
    void show();
    // Animates the card out and runs the dismiss block.
    void dismissAlert();
    // Gives `field` an empty frame, a rounded border and the placeholder, and adds it.
    void addTextFieldPlaceHolder(const std::shared_ptr<platform::ui::TextField>& field, const std::string& placeholder);

    void leftBtnClicked();
    void rightBtnClicked();

    bool leftLeave() const { return m_leftLeave; }
    const std::shared_ptr<platform::ui::Label>& alertTitleLabel() const { return m_titleLabel; }
    const std::shared_ptr<platform::ui::Label>& alertContentLabel() const { return m_contentLabel; }
    const std::shared_ptr<platform::ui::Button>& leftBtn() const { return m_leftBtn; }
    const std::shared_ptr<platform::ui::Button>& rightBtn() const { return m_rightBtn; }
    const std::shared_ptr<platform::ui::View>& backImageView() const { return m_backImageView; }

    std::string className() const override { return "MAlertView"; }
    void willMoveToSuperview(platform::ui::View* newSuperview) override;
    void didMoveToSuperview() override;

private:
    void build(const std::string& title, const std::optional<std::string>& content,
               const std::optional<std::string>& leftTitle, const std::string& rightTitle,
               const std::shared_ptr<platform::ui::TextField>& textField);
    void addButtons(const std::optional<std::string>& leftTitle, const std::string& rightTitle);
    // The animated removal: the dimming view goes at once, the card when the exit ends.
    void leaveAnimated();

    bool m_leftLeave = false;
    bool m_leaving = false;
    Block m_leftBlock, m_rightBlock, m_dismissBlock;
    std::shared_ptr<platform::ui::Label> m_titleLabel, m_contentLabel;
    std::shared_ptr<platform::ui::Button> m_leftBtn, m_rightBtn;
    std::shared_ptr<platform::ui::View> m_backImageView;
};
