/*
 * Accepts a lift as a tap if the finger stayed within the slop since touchesBegan and the touch's
 * own tap count reaches the required number.
 */
#include "platform/ui/gestures/TapGestureRecognizer.h"

#include "platform/ui/views/Touch.h"

#include <cmath>

namespace platform::ui {

namespace {
constexpr double kSlop = 10;
}

std::shared_ptr<TapGestureRecognizer> TapGestureRecognizer::make(Action action) {
    auto r = std::make_shared<TapGestureRecognizer>();
    if (action) r->addAction(std::move(action));
    return r;
}

void TapGestureRecognizer::touchesBegan(const Touches& touches) {
    track(touches);
    m_start = m_rootLocation;
}

void TapGestureRecognizer::touchesMoved(const Touches& touches) {
    track(touches);
    if (state() == State::Possible && std::hypot(m_rootLocation.x - m_start.x, m_rootLocation.y - m_start.y) > kSlop)
        setState(State::Failed);
}

void TapGestureRecognizer::touchesEnded(const Touches& touches) {
    track(touches);
    if (state() != State::Possible) return;
    // Too few taps leave the state at Possible instead of failing: with two required, a lift with
    // a count of 1 returns here and one with 2 goes on.
    if (touches.empty() || touches.front()->tapCount() < m_taps) return;
    setState(State::Ended);
}

}  // namespace platform::ui
