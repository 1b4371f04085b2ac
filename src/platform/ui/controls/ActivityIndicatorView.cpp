/*
 * Two flags, running and hides-when-stopped, decide the view's hidden state, which each setter
 * here updates at once.
 */
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/foundation/ThreadCheck.h"

namespace platform::ui {

std::shared_ptr<ActivityIndicatorView> ActivityIndicatorView::initWithActivityIndicatorStyle(Style style) {
    // WhiteLarge gives a square of 37, the other styles 20.
    const double side = style == Style::WhiteLarge ? 37 : 20;
    auto v = std::make_shared<ActivityIndicatorView>(Rect(0, 0, side, side));
    v->m_style = style;
    return v;
}

// Matches the initial flags: stopped, and hidden while stopped.
ActivityIndicatorView::ActivityIndicatorView(const Rect& frame) : View(frame) { setHidden(true); }

void ActivityIndicatorView::startAnimating() {
    CORVINA_ASSERT_MAIN_THREAD();
    m_animating = true;
    setHidden(false);
}

void ActivityIndicatorView::stopAnimating() {
    CORVINA_ASSERT_MAIN_THREAD();
    m_animating = false;
    if (m_hidesWhenStopped) setHidden(true);
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides) {
    CORVINA_ASSERT_MAIN_THREAD();
    m_hidesWhenStopped = hides;
    // While the spinner runs, the new setting waits for the next stop. When stopped, false reveals
    // it immediately.
    if (!m_animating) setHidden(hides);
}

void ActivityIndicatorView::describeProperties(std::string& out) const {
    if (m_animating) out += " animating";
}

}  // namespace platform::ui
