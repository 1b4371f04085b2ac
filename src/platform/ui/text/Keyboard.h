#pragma once
// The on-screen keyboard as the screens see it: it comes up when a text input becomes
// first responder and goes when none is left, posting the will/did show and hide
// notifications (object: the input) with the keyboard's frames (Value objects holding a
// Rect) and the animation duration (0.25 s) in the user info.

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/views/Geometry.h"

#include <memory>

namespace platform::ui {

class View;

class Keyboard {
public:
    static constexpr const char* WillShowNotification = "UIKeyboardWillShowNotification";
    static constexpr const char* DidShowNotification = "UIKeyboardDidShowNotification";
    static constexpr const char* WillHideNotification = "UIKeyboardWillHideNotification";
    static constexpr const char* DidHideNotification = "UIKeyboardDidHideNotification";
    static constexpr const char* FrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
    static constexpr const char* FrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
    static constexpr const char* AnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";
    static constexpr const char* AnimationCurveUserInfoKey = "UIKeyboardAnimationCurveUserInfoKey";
    static constexpr double kHeight = 216;

    static bool isVisible();
    // In screen coordinates; below the screen while hidden.
    static Rect frame();
    // The end frame of a keyboard notification (an empty rect when absent).
    static Rect endFrame(const Notification& notification);

    // Used by the text inputs: show with the height of the input's keyboard; showing again
    // with another height posts will/did show again. An input view shows in place of the
    // keyboard: it is put at the bottom of the input's window, over everything, and the
    // keyboard takes its height, also beside a desktop's keyboard. Showing again without it, or
    // hiding, takes it away.
    static void show(View* input, double height = kHeight, const std::shared_ptr<View>& inputView = nullptr);
    static void hide(View* input);
    static void reset();

    // A desktop's keyboard takes no room on the screen: while set, the keyboard shows with
    // height 0 (the notifications still come), so fields stay where they are.
    static void setHardware(bool hardware);
    static bool isHardware();
};

}  // namespace platform::ui
