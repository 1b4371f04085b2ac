#pragma once
// A modal view over a blurred copy of what lies below: a title and a long text (or any
// content view) in a rounded box, with a close button. Shown in the key window (or a given
// view); hidden by its close button (which going back presses) or by hide(). The blur itself
// is kept as a radius and tint: the screens are headless.

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"

#include <functional>

namespace platform::ui {

class BlurModalView : public View {
public:
    static constexpr double kBlurRadius = 20;

    static std::shared_ptr<BlurModalView> makeWithTitleMessage(const std::string& title, const std::string& message);
    static std::shared_ptr<BlurModalView> makeWithView(const std::shared_ptr<View>& content);
    explicit BlurModalView(const Rect& frame) : View(frame) {}

    void show();
    void showInView(const std::shared_ptr<View>& parent);
    void hide();
    bool isVisible() const { return superview() != nullptr; }
    void setDidHide(std::function<void()> handler) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_didHide = std::move(handler);
    }
    double blurRadius() const { return m_blurRadius; }
    void setBlurRadius(double radius) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_blurRadius = radius;
    }
    const std::shared_ptr<Button>& dismissButton() const { return m_dismiss; }
    const std::shared_ptr<View>& contentView() const { return m_content; }

    // The background swallows touches.
    void touchesBegan(const Touches&) override {}
    void touchesMoved(const Touches&) override {}
    void touchesEnded(const Touches&) override {}
    void touchesCancelled(const Touches&) override {}
    std::string className() const override { return "BlurModalView"; }

private:
    void build(const std::shared_ptr<View>& content);
    std::shared_ptr<View> m_content;
    std::shared_ptr<Button> m_dismiss;
    double m_blurRadius = kBlurRadius;
    std::function<void()> m_didHide;
};

}  // namespace platform::ui
