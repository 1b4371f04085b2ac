/*
 * Switches a bar between a closed state, with its buttons hidden behind the main button, and an
 * open one, with them in a column. place() derives the whole layout from the expanded, spin and
 * direction flags, so state changes set a flag and then call it. Showing and hiding follow the
 * same sequence: tell the delegate "will", flip the flag, lay out, then schedule "did" through
 * later().
 */
#include "platform/ui/composites/ExpandingButtonBar.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadCheck.h"

#include <chrono>
#include <numbers>

namespace platform::ui {

std::shared_ptr<ExpandingButtonBar> ExpandingButtonBar::make(
    std::shared_ptr<Image> image, std::shared_ptr<Image> selectedImage, std::shared_ptr<Image> toggledImage,
    std::shared_ptr<Image> toggledSelectedImage, std::vector<std::shared_ptr<Button>> buttons, Point center) {
    // The main image sets the bar's size; a missing image or one without width falls back to 40 by
    // 40.
    const Size s = image && image->size().width > 0 ? image->size() : Size{40, 40};
    auto bar =
        std::make_shared<ExpandingButtonBar>(Rect(center.x - s.width / 2, center.y - s.height / 2, s.width, s.height));
    bar->m_images[0] = std::move(image);
    bar->m_images[1] = std::move(selectedImage);
    bar->m_images[2] = std::move(toggledImage);
    bar->m_images[3] = std::move(toggledSelectedImage);
    bar->m_button = Button::make(Rect({0, 0}, s));
    std::weak_ptr<ExpandingButtonBar> weak = bar;
    bar->m_button->addAction(
        [weak](const std::shared_ptr<Control>&) {
            if (auto b = weak.lock()) b->toggleMainButton();
        },
        ControlEvent::TouchUpInside);
    for (auto& b : buttons) {
        if (!b) continue;
        b->setHidden(true);
        bar->addSubview(b);
        bar->m_buttons.push_back(b);
    }
    // Added after the others so that it lies in front of them while they share its centre.
    bar->addSubview(bar->m_button);
    bar->place();
    return bar;
}

ExpandingButtonBar::~ExpandingButtonBar() { RunLoop::main().cancelPerforms(this); }

void ExpandingButtonBar::place() {
    // Images 0 and 1 belong to the closed state, 2 and 3 to the open one.
    const int o = m_expanded ? 2 : 0;
    m_button->setBackgroundImageForState(m_images[o], ControlStates::Normal);
    m_button->setBackgroundImageForState(m_images[o + 1], ControlStates::Selected);
    m_button->setBackgroundImageForState(m_images[o + 1], ControlStates::Highlighted);
    m_button->setTransform(m_expanded && m_spin ? AffineTransform::makeRotation(std::numbers::pi) : AffineTransform{});
    const Point c = m_button->center();
    const double dir = m_upwards ? -1 : 1;
    // y is the near edge of the next button. With the main button 40 high and centred at 20, it
    // starts at 45; a button 30 high is centred at 60 and the next edge is 80. Upwards, the signs
    // reverse.
    double y = c.y + dir * (m_button->bounds().height() / 2 + kSpacing);
    for (auto& b : m_buttons) {
        const double h = b->bounds().height();
        b->setCenter(m_expanded ? Point{c.x, y + dir * h / 2} : c);
        b->setHidden(!m_expanded);
        y += dir * (h + kSpacing);
    }
}

void ExpandingButtonBar::later(bool appear, bool animated) {
    std::weak_ptr<View> weak = weak_from_this();
    auto fire = [weak, appear] {
        auto b = std::static_pointer_cast<ExpandingButtonBar>(weak.lock());
        if (!b) return;
        if (auto d = b->delegate()) appear ? d->expandingBarDidAppear(*b) : d->expandingBarDidDisappear(*b);
    };
    // Replaces a pending "did", so opening and quickly closing reports only the final state.
    RunLoop::main().cancelPerforms(this, "did");
    RunLoop::main().performAfter(animated ? secondsToNanos(kAnimationSeconds) : Nanos(0), fire, this, "did");
}

void ExpandingButtonBar::showButtonsAnimated(bool animated) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (m_expanded) return;
    auto self = shared_from_this();
    // Sent before the flag changes, so the delegate still sees the bar closed; the reference above
    // keeps the bar alive if the callback releases it.
    if (auto d = delegate()) d->expandingBarWillAppear(*this);
    m_expanded = true;
    place();
    later(true, animated);
}

void ExpandingButtonBar::hideButtonsAnimated(bool animated) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!m_expanded) return;
    auto self = shared_from_this();
    if (auto d = delegate()) d->expandingBarWillDisappear(*this);
    m_expanded = false;
    place();
    later(false, animated);
}

void ExpandingButtonBar::toggleMainButton() { m_expanded ? hideButtonsAnimated(true) : showButtonsAnimated(true); }

std::shared_ptr<View> ExpandingButtonBar::hitTest(Point point) {
    // The buttons hang outside the bar's own bounds.
    if (isHidden() || !isUserInteractionEnabled() || alpha() < 0.01) return nullptr;
    const auto& subs = subviews();
    // Tries the front-most subview first, without testing the bar's bounds. The bar never returns
    // itself, so a point that misses its subviews gives null.
    for (auto it = subs.rbegin(); it != subs.rend(); ++it)
        if (auto hit = (*it)->hitTest((*it)->convertFromSuperview(point))) return hit;
    return nullptr;
}

}  // namespace platform::ui
