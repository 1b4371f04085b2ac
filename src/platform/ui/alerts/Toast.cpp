/*
 * Shows a short text in a dark box centred on the main screen and takes it away again after a
 * delay. The box is measured and placed first, then put in the shared alert window, and its
 * removal is booked on the main run loop. The booking carries the toast's address and the tag
 * "toast", the same pair that dismiss uses to call it off early. Both entry points assert the main
 * thread.
 */
#include "platform/ui/alerts/Toast.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/text/TextMetrics.h"
#include "platform/ui/views/Animation.h"
#include "platform/ui/views/Screen.h"

#include <fmt/format.h>
#include <algorithm>
#include <chrono>

namespace platform::ui {

std::shared_ptr<Toast> Toast::showText(std::string text, double seconds) {
    CORVINA_ASSERT_MAIN_THREAD();
    auto toast = std::make_shared<Toast>();
    toast->m_text = std::move(text);
    toast->m_duration = seconds;
    const Rect s = Screen::mainScreen().bounds();
    // On a screen 320 wide the text wraps at 260; a line that fills this makes a box of 280,
    // leaving 20 free on each side.
    const Size size = TextMetrics::measure(toast->m_text, Font::systemFontOfSize(14), {s.width() - 60, s.height()},
                                           LineBreakMode::WordWrapping);
    toast->setBounds({0, 0, size.width + 20, size.height + 20});
    toast->setCenter(s.center());
    toast->setBackgroundColor(Color::blackColor().colorWithAlphaComponent(0.8));
    toast->setCornerRadius(5);
    // With interaction off, Window::hitTest does not count the toast as a view that takes touches.
    toast->setUserInteractionEnabled(false);
    auto alerts = Application::sharedApplication().alertWindow();
    // The newest toast takes the place of those still showing: they wait out their time hidden.
    for (const auto& view : alerts->subviews())
        if (std::dynamic_pointer_cast<Toast>(view)) view->setHidden(true);
    // Added after the loop above, or the toast would hide itself.
    alerts->addSubview(toast);
    toast->fade(seconds);
    // The booked call holds no ownership: if the toast is gone by then, lock gives null and
    // nothing happens.
    std::weak_ptr<View> weak = toast;
    RunLoop::main().performAfter(
        secondsToNanos(seconds),
        [weak] {
            if (auto t = std::static_pointer_cast<Toast>(weak.lock())) t->removeFromSuperview();
        },
        toast.get(), "toast");
    return toast;
}

void Toast::fade(double seconds) {
    // Out over the end of its time; the model stays opaque throughout.
    const double out = std::min(kFadeSeconds, seconds / 3);
    if (!(out > 0)) return;
    auto fadeOut = Animation::animationWithKeyPath("opacity");
    fadeOut->setFromValue(1.0);
    fadeOut->setToValue(0.0);
    fadeOut->setBeginTime(seconds - out);
    fadeOut->setDuration(out);
    addAnimationForKey(fadeOut, "fadeOut");
}

void Toast::dismiss() {
    CORVINA_ASSERT_MAIN_THREAD();
    RunLoop::main().cancelPerforms(this, "toast");
    // Comes last, since the superview's reference may be the one keeping this object alive.
    removeFromSuperview();
}

void Toast::describeProperties(std::string& out) const {
    out += fmt::format(" text=\"{}\" duration={:g}", m_text, m_duration);
}

}  // namespace platform::ui
