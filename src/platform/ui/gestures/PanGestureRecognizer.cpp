/*
 * Measures a drag as the difference between the finger's current root location and a stored start
 * point. touchesBegan sets that start, touchesMoved compares against it to begin the pan, and
 * setTranslationInView shifts it so that later translations count on from the given value.
 */
#include "platform/ui/gestures/PanGestureRecognizer.h"

#include "platform/ui/views/View.h"

#include <cmath>

namespace platform::ui {

std::shared_ptr<PanGestureRecognizer> PanGestureRecognizer::make(Action action) {
    auto r = std::make_shared<PanGestureRecognizer>();
    if (action) r->addAction(std::move(action));
    return r;
}

Point PanGestureRecognizer::translationInView(const View* view) const {
    if (view == nullptr) return {m_rootLocation.x - m_start.x, m_rootLocation.y - m_start.y};
    auto root = m_root.lock();
    // Both points are converted before subtracting, so the view's own origin cancels out of the
    // result.
    const Point a = view->convertPointFromView(m_start, root.get());
    const Point b = view->convertPointFromView(m_rootLocation, root.get());
    return {b.x - a.x, b.y - a.y};
}

void PanGestureRecognizer::setTranslationInView(Point t, const View* view) {
    Point rootT = t;
    if (view != nullptr) {
        auto root = m_root.lock();
        const Point o = view->convertPointToView({0, 0}, root.get());
        const Point p = view->convertPointToView(t, root.get());
        rootT = {p.x - o.x, p.y - o.y};
    }
    // The start moves, not the finger: at x = 120, a translation of 20 puts the start at 100, and
    // a translation of 0 puts it under the finger.
    m_start = {m_rootLocation.x - rootT.x, m_rootLocation.y - rootT.y};
}

void PanGestureRecognizer::touchesBegan(const Touches& touches) {
    track(touches);
    m_start = m_rootLocation;
}

void PanGestureRecognizer::touchesMoved(const Touches& touches) {
    track(touches);
    // The start is not reset on recognition, so a pan begun by a move of (6, 8) already reports
    // those 10 points.
    if (hasRecognized())
        setState(State::Changed);
    else if (state() == State::Possible && std::hypot(m_rootLocation.x - m_start.x, m_rootLocation.y - m_start.y) >= 10)
        setState(State::Began);
}

void PanGestureRecognizer::touchesEnded(const Touches& touches) {
    track(touches);
    if (hasRecognized())
        setState(State::Ended);
    else
        setState(State::Failed);
}

}  // namespace platform::ui
