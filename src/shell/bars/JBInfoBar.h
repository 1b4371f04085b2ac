#pragma once
// The information bar: a slim bar that slides up just above the bottom tab bar to announce a
// room invitation. Touching it posts "EnterInviteRoom" with the bar's room number ("%d") and
// hides it at once. Geometry as SlidingRoomBar. Main thread.

#include "shell/bars/SlidingRoomBar.h"

#include <memory>
#include <optional>
#include <string>

namespace platform::ui {
class Label;
class WebImageView;
}  // namespace platform::ui

class JBInfoBar : public SlidingRoomBar {
public:
    static constexpr double kSlowHideSeconds = 1.5;

    static std::shared_ptr<JBInfoBar> initWithFrame(const platform::ui::Rect& frame);
    // Geometry only; initWithFrame adds the subviews.
    explicit JBInfoBar(const platform::ui::Rect& frame);

    // Sets the text (when one is given), the room and the icon; slides the bar in when hidden.
    void showBarWithMessageIconURLRoomID(const std::optional<std::string>& message,
                                         const std::optional<std::string>& iconURL, int roomID);
    // Sets the text (when given) and slides a shown bar out over 1.5 seconds.
    void hideBarWithMessage(const std::optional<std::string>& message);
    void hideBarAtOnce();
    void setMessage(const std::optional<std::string>& message);

    const std::shared_ptr<platform::ui::WebImageView>& iconImgView() const { return m_iconImgView; }
    const std::shared_ptr<platform::ui::Label>& inforLabel() const { return m_inforLabel; }

    void touchesBegan(const platform::ui::Touches& touches) override;
    std::string className() const override { return "JBInfoBar"; }

private:
    // The subviews (once the bar is shared).
    void setUp();

    std::shared_ptr<platform::ui::WebImageView> m_iconImgView;
    std::shared_ptr<platform::ui::Label> m_inforLabel;
};
