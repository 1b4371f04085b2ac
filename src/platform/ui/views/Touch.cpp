/*
 * Follows one finger, keeping its current and previous place in root coordinates and converting
 * them when asked. The root and the touched view are held weakly, so a touch keeps neither alive.
 */
#include "platform/ui/views/Touch.h"

#include "platform/ui/views/View.h"

namespace platform::ui {

Touch::Touch(int id, std::shared_ptr<View> root, std::shared_ptr<View> view, Point rootPoint, int tapCount)
    : m_id(id), m_root(root), m_view(view), m_location(rootPoint), m_previous(rootPoint), m_tapCount(tapCount) {}

std::shared_ptr<Window> Touch::window() const {
    auto root = m_root.lock();
    return root ? root->asWindow() : nullptr;
}

Point Touch::locationInView(const View* view) const {
    if (view == nullptr) return m_location;
    auto root = m_root.lock();
    // A root that is gone passes nullptr, which the view reads as a point in its own root's
    // coordinates.
    return view->convertPointFromView(m_location, root.get());
}

Point Touch::previousLocationInView(const View* view) const {
    if (view == nullptr) return m_previous;
    auto root = m_root.lock();
    return view->convertPointFromView(m_previous, root.get());
}

void Touch::update(TouchPhase phase, Point p) {
    m_previous = m_location;
    m_location = p;
    m_phase = phase;
}

}  // namespace platform::ui
