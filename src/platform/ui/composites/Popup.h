#pragma once
// A view shown in the middle of the key window over a dimmed background (black, alpha
// 0.5). Touches on the background do not close it: only dismiss() does.

#include "platform/ui/views/View.h"

#include <functional>

namespace platform::ui {

class Popup : public View {
public:
    // Shown in the key window (or the alert window when there is none).
    static std::shared_ptr<Popup> presentView(const std::shared_ptr<View>& content, bool animated = true);
    explicit Popup(const Rect& frame) : View(frame) {}

    const std::shared_ptr<View>& content() const { return m_content; }
    // The completion runs on the main run loop.
    void dismissAnimated(bool animated, std::function<void()> completion = nullptr);

    // Background touches stop here.
    void touchesBegan(const Touches&) override {}
    void touchesMoved(const Touches&) override {}
    void touchesEnded(const Touches&) override {}
    void touchesCancelled(const Touches&) override {}
    std::string className() const override { return "Popup"; }

private:
    std::shared_ptr<View> m_content;
};

}  // namespace platform::ui
