#pragma once
// The room screen's own layout: the title view (room, host and fans lines), the slide of the
// side-menu container that shows the online users on the right (by a swipe, by the touch
// catcher laid over the slid container, and back), the bars and panels following the keyboard,
// the resets of the layout, and the layout of a rotation. Holds the flags the other parts read
// to know where the screen stands: on display, slid right, landscape, rotating.
// Owned by the room screen (AnchorView::layout()), which it never outlives.
//
// Threads: main thread only (checked on the entry points that move views). isInRoomView is
// atomic: the room event worker reads it.

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/views/Geometry.h"
#include "platform/ui/views/Responder.h"

#include <atomic>
#include <functional>
#include <memory>

class ScreenHold;
class AnchorSide;
class AnchorGifts;
class AnchorBars;
class AnchorInput;
class RoomTool;
class PanelsPlacement;
namespace platform::ui {
class Label;
}

class AnchorLayout {
public:
    // What the layout asks of the parts made after it (wired by the screen): the full screen's
    // floating controls shown, and whether the password alert (the entry's) or the world-prop
    // sender (the send road's) is up, when the keyboard comes.
    struct Calls {
        std::function<void()> floatAppear;
        std::function<bool()> isShowPswAlertView;
        std::function<bool()> isShowingSendWorldPropsView;
    };
    AnchorLayout(const ScreenHold& screen, RoomTool& tool, PanelsPlacement& panels, AnchorSide& side,
                 AnchorGifts& gifts, AnchorBars& bars, AnchorInput& input);
    AnchorLayout(const AnchorLayout&) = delete;
    AnchorLayout& operator=(const AnchorLayout&) = delete;
    void wire(Calls calls) { m_calls = std::move(calls); }

    // The title view with its room line, host line and fans count (screen load).
    void creatTitleView();
    const std::shared_ptr<platform::ui::Label>& titleRoomID() const { return m_titleRoomID; }
    const std::shared_ptr<platform::ui::Label>& anthorName() const { return m_anthorName; }
    const std::shared_ptr<platform::ui::Label>& fansLab() const { return m_fansLab; }

    // The screen's touches: a swipe to the left shows the online users; a container left slid
    // past 100 points stays on the side.
    void touchesBegan(const platform::ui::Touches& touches);
    void touchesMoved(const platform::ui::Touches& touches);
    void touchesEnded(const platform::ui::Touches& touches);
    // The home container slid to the side (the touch catcher over it once there) and back.
    void moveToLeftSide();
    void animateHomeViewToSide(const platform::ui::Rect& frame);
    void anthorViewrightPush();
    // Leaving display, the screen puts back at once what it and its debate screen slid aside:
    // the side-menu container at 0, no touch catcher, no user list over the window.
    void putHomeBackAtOnce();
    void changeIsRightViewState(const platform::Notification& notification);

    // The bars and panels follow the keyboard, and go back to their places.
    void keyboardWillShown(const platform::Notification& notification);
    void keyboardWillHidden(const platform::Notification& notification);
    void restoreViewLocation();
    void restoreStartLocation();
    // The full-screen part's requests for a rotation: the keyboard down first, then (inside the
    // rotation's animation) the three bars, the emoticons and the gift picker below the screen
    // (width × height) and the tab strip and message panels at rest.
    void resignInputFieldsForRotation();
    void layOutForRotation(double width, double height);

    bool isInRoomView() const { return m_isInRoomView.load(); }
    void setIsInRoomView(bool v) { m_isInRoomView.store(v); }
    bool isInRightView() const { return m_isInRightView; }
    void setIsInRightView(bool v) { m_isInRightView = v; }
    bool isLandscape() const { return m_isLandscape; }
    void setIsLandscape(bool v) { m_isLandscape = v; }
    // A rotation of the video area in progress (set by the full-screen part).
    bool isInRotateAnimation() const { return m_isInRotateAnimation; }
    void setIsInRotateAnimation(bool v) { m_isInRotateAnimation = v; }

private:
    // Inside an animation: the three bars, the gift picker and the emoticons below the screen
    // of `height` (the colour-bar picker with them when asked), the tab strip and panels at rest.
    void placeAtRest(double height, bool withColorBar);
    // Inside an animation: the tab strip, panels and emoticons for a keyboard `keyboard` high on
    // a screen of `height`.
    void placeOverKeyboard(double height, double keyboard);

    const ScreenHold& m_screen;
    Calls m_calls;
    RoomTool& m_tool;
    PanelsPlacement& m_panels;
    AnchorSide& m_side;
    AnchorGifts& m_gifts;
    AnchorBars& m_bars;
    AnchorInput& m_input;
    std::atomic<bool> m_isInRoomView{false};
    bool m_isInRightView = false;
    bool m_isInRotateAnimation = false;
    bool m_isLandscape = false;
    platform::ui::Point m_touchBeganPoint{};
    std::shared_ptr<platform::ui::Label> m_titleRoomID, m_anthorName, m_fansLab, m_gangZhuLabel;
};
