#pragma once
// A toggle button that, tapped, spins and lays its buttons out in a column below it (or
// above it, when set to open upwards), and tapped again gathers them back. The delegate hears will and did for
// both directions; "did" comes on the main run loop after the animation's duration.

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/composites/ExpandingButtonBarDelegate.h"
#include "platform/ui/controls/Button.h"

namespace platform::ui {

class ExpandingButtonBar : public View {
public:
    static constexpr double kAnimationSeconds = 0.3;
    static constexpr double kSpacing = 5;

    // `image` and `selectedImage` show while closed, `toggledImage` and
    // `toggledSelectedImage` while open.
    static std::shared_ptr<ExpandingButtonBar> make(std::shared_ptr<Image> image, std::shared_ptr<Image> selectedImage,
                                                    std::shared_ptr<Image> toggledImage,
                                                    std::shared_ptr<Image> toggledSelectedImage,
                                                    std::vector<std::shared_ptr<Button>> buttons, Point center);
    explicit ExpandingButtonBar(const Rect& frame) : View(frame) {}
    ~ExpandingButtonBar() override;

    std::shared_ptr<ExpandingButtonBarDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<ExpandingButtonBarDelegate>& d) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_delegate = d;
    }
    const std::shared_ptr<Button>& button() const { return m_button; }
    const std::vector<std::shared_ptr<Button>>& buttons() const { return m_buttons; }
    bool isExpanded() const { return m_expanded; }
    bool spins() const { return m_spin; }
    void setSpin(bool spin) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_spin = spin;
    }
    bool opensUpwards() const { return m_upwards; }
    void setOpensUpwards(bool upwards) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_upwards = upwards;
        place();
    }
    void showButtonsAnimated(bool animated);
    void hideButtonsAnimated(bool animated);
    void toggleMainButton();

    std::shared_ptr<View> hitTest(Point point) override;
    std::string className() const override { return "ExpandingButtonBar"; }

private:
    void place();
    void later(bool appear, bool animated);
    std::weak_ptr<ExpandingButtonBarDelegate> m_delegate;
    std::shared_ptr<Button> m_button;
    std::vector<std::shared_ptr<Button>> m_buttons;
    std::shared_ptr<Image> m_images[4];
    bool m_expanded = false;
    bool m_spin = true;
    bool m_upwards = false;
};

}  // namespace platform::ui
