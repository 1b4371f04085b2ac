#pragma once
// The information bar: a slim bar that slides up just above the bottom tab bar to announce a
// room invitation. Touching it posts "EnterInviteRoom" with the bar's room number ("%d") and
// hides it at once. Made with the frame of the 50 points right above the tab bar; shown its
// centre is at showCP, hidden at hiddenCP (below the tab bar). Main thread.

#include "platform/ui/views/View.h"

#include <memory>
#include <optional>
#include <string>

namespace platform::ui {
class Label;
class WebImageView;
}  // namespace platform::ui

class JBInfoBar : public platform::ui::View {
public:
    static constexpr double kShowSeconds = 0.5;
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

    bool isHidden() const { return m_isHidden; }
    int roomID() const { return m_roomID; }
    platform::ui::Point showCP() const { return m_showCP; }
    platform::ui::Point hiddenCP() const { return m_hiddenCP; }
    const std::shared_ptr<platform::ui::WebImageView>& iconImgView() const { return m_iconImgView; }
    const std::shared_ptr<platform::ui::Label>& inforLabel() const { return m_inforLabel; }

    void touchesBegan(const platform::ui::Touches& touches) override;
    std::string className() const override { return "JBInfoBar"; }

private:
    // The subviews (once the bar is shared).
    void setUp();
    void moveTo(platform::ui::Point centre, double seconds, bool hidden);

    platform::ui::Point m_showCP;
    platform::ui::Point m_hiddenCP;
    std::shared_ptr<platform::ui::WebImageView> m_iconImgView;
    std::shared_ptr<platform::ui::Label> m_inforLabel;
    bool m_isHidden = true;
    int m_roomID = 0;
};
