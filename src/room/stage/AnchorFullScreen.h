#pragma once
// The room screen's full-screen video: the floating controls over the host's video fade in on a
// touch and out 3 s later; turning the device sideways rotates the video area by 90 or 270
// degrees, scales it by 4/3 over a black backdrop and shows the seat carousel in its larger
// layout, with a lock button that keeps the orientation shown. Owned by the room screen
// (AnchorView::fullScreen()), which it never outlives; its observer and delayed calls are
// registered under the screen, which removes them when it leaves.
//
// Threads: main thread only (checked).

#include <memory>

class ScreenHold;
class AnchorInput;
class AnchorLayout;
class AnchorSendRoad;
class AnchorSeats;
class AnchorVideoArea;
class RoomTool;
namespace platform {
class Timer;
}
namespace platform::ui {
class Button;
class View;
}  // namespace platform::ui

class AnchorFullScreen {
public:
    AnchorFullScreen(const ScreenHold& screen, RoomTool& tool, AnchorInput& input, AnchorLayout& layout,
                     AnchorSendRoad& sendRoad, AnchorSeats& seats, AnchorVideoArea& videoArea);
    ~AnchorFullScreen();
    AnchorFullScreen(const AnchorFullScreen&) = delete;
    AnchorFullScreen& operator=(const AnchorFullScreen&) = delete;

    // The device's orientation followed, the backdrop and the lock button made (the screen
    // appears); and no longer followed (the screen goes off display).
    void screenDidAppear();
    void stopOrientationNotifications();

    // The floating controls (portrait) and the carousel with the lock button (landscape).
    void floatAppear();
    void floatWillHidden();
    void floatHidden();
    void lockBtnShow();
    void lockBtnHidden();
    // The lock button's timer stopped for good (the room is left).
    void stopLockButtonTimer();

    // Device orientation codes: 1 portrait, 2 upside down, 3 and 4 landscape, 5 face up.
    void orientationChanged(int orientation);
    void rotation_av(float angle);
    void lockAction();
    bool isShowFloatView() const { return m_isShowFloatView; }
    int nowOrientation() const { return m_nowOrientation; }
    bool isLocked() const { return m_isLocked; }
    int lockOrientation() const { return m_lockOrientation; }
    const std::shared_ptr<platform::ui::View>& blackView() const { return m_blackView; }
    const std::shared_ptr<platform::ui::View>& lockButtonBg() const { return m_lockButtonBg; }
    const std::shared_ptr<platform::ui::Button>& lockButton() const { return m_lockButton; }
    const std::shared_ptr<platform::Timer>& lockBtnTimer() const { return m_lockBtnTimer; }

private:
    void makeLockButton();
    void setLockPictures(bool locked);
    // The lock button's timer (re)started: the carousel and the lock button hide 3 s later.
    void restartLockButtonTimer();
    // While locked a turn only shows the lock button and remembers the angle.
    void keepLockedAngle(float angle);
    void layOutCarousel();

    const ScreenHold& m_screen;
    RoomTool& m_tool;
    AnchorInput& m_input;
    AnchorLayout& m_layout;
    AnchorSendRoad& m_sendRoad;
    AnchorSeats& m_seats;
    AnchorVideoArea& m_videoArea;
    bool m_isShowFloatView = false;
    int m_nowOrientation = 1;
    bool m_isLocked = false;
    int m_lockOrientation = 1;
    bool m_lastOrientationIsFaceUp = false;
    std::shared_ptr<void> m_orientationNotifications;  // the device's notifications, asked once
    std::shared_ptr<platform::Timer> m_lockBtnTimer;
    std::shared_ptr<platform::ui::View> m_blackView, m_lockButtonBg;
    std::shared_ptr<platform::ui::Button> m_lockButton;
};
