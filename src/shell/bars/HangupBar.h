#pragma once
// The hang-up bar: stands for the room the user has hung up (left in the background with its
// connection kept). Touching it posts "EnterHangupRoom", its exit button "QuitHangupRoom",
// each with the bar's room number ("%d"), and hides the bar at once. Geometry as SlidingRoomBar.
// Main thread.

#include "shell/bars/SlidingRoomBar.h"

#include <memory>
#include <optional>
#include <string>

namespace platform::ui {
class Button;
class Label;
class WebImageView;
}  // namespace platform::ui

class HangupBar : public SlidingRoomBar {
public:
    static std::shared_ptr<HangupBar> initWithFrame(const platform::ui::Rect& frame);
    // Geometry only; initWithFrame adds the subviews.
    explicit HangupBar(const platform::ui::Rect& frame);

    // "<room>(<title>)" over "挂机中...", the room icon; slides the bar in when hidden.
    void showHangupBarRoomNameRoomID(const std::optional<std::string>& iconURL, const std::string& roomName,
                                     int roomID);
    void hideBarAtOnce();
    // The exit button's action.
    void closePressed();

    const std::shared_ptr<platform::ui::WebImageView>& iconImgView() const { return m_iconImgView; }
    const std::shared_ptr<platform::ui::Label>& inforLabel() const { return m_inforLabel; }
    const std::shared_ptr<platform::ui::Label>& statusLabel() const { return m_statusLabel; }
    const std::shared_ptr<platform::ui::Button>& outBtn() const { return m_outBtn; }

    void touchesBegan(const platform::ui::Touches& touches) override;
    std::string className() const override { return "HangupBar"; }

private:
    // The subviews (once the bar is shared).
    void setUp();
    void postAndHide(const char* name);

    std::shared_ptr<platform::ui::WebImageView> m_iconImgView;
    std::shared_ptr<platform::ui::Label> m_inforLabel;
    std::shared_ptr<platform::ui::Label> m_statusLabel;
    std::shared_ptr<platform::ui::Button> m_outBtn;
};
