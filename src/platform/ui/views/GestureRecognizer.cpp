/*
 * Keeps a gesture's state and last touch position, and runs the registered actions when the state
 * changes. Subclasses report through track() and setState(); reset() and a cancel before
 * recognition write the state directly, so no action runs.
 */
#include "platform/ui/views/GestureRecognizer.h"

#include "platform/ui/views/Touch.h"
#include "platform/ui/views/View.h"

namespace platform::ui {

void GestureRecognizer::addTarget(const std::shared_ptr<void>& target, Action action) {
    if (!action) return;
    // The flag tells a null target, whose action always runs, from one that has died, since both
    // leave an empty lock().
    m_targets.push_back({target, target != nullptr, std::move(action)});
}

void GestureRecognizer::removeTargets(const std::shared_ptr<void>& target) {
    std::erase_if(m_targets, [&](const Target& t) { return !target || t.target.lock() == target; });
}

void GestureRecognizer::setEnabled(bool enabled) {
    m_enabled = enabled;
    if (!enabled && hasRecognized()) setState(State::Cancelled);
}

Point GestureRecognizer::locationInView(const View* view) const {
    if (view == nullptr) return m_rootLocation;
    auto root = m_root.lock();
    return view->convertPointFromView(m_rootLocation, root.get());
}

void GestureRecognizer::track(const Touches& touches) {
    if (touches.empty()) return;
    m_rootLocation = touches.front()->windowLocation();
    m_root = touches.front()->root();
}

void GestureRecognizer::touchesCancelled(const Touches& touches) {
    track(touches);
    if (hasRecognized())
        setState(State::Cancelled);
    else
        m_state = State::Failed;
}

void GestureRecognizer::reset() { m_state = State::Possible; }

void GestureRecognizer::setState(State state) {
    m_state = state;
    if (state == State::Possible || state == State::Failed) return;
    auto self = shared_from_this();
    // Iterates over a copy, because an action may add or remove targets and so invalidate
    // m_targets; `self` keeps the recogniser alive meanwhile.
    const auto targets = m_targets;
    for (const Target& t : targets) {
        if (t.hasTarget && t.target.expired()) continue;
        t.action(self);
    }
}

}  // namespace platform::ui
