/*
 * Compares the finger's displacement since touchesBegan with the accepted directions. It goes
 * straight from Possible to Ended, during a move as soon as the stroke is long enough, or else at
 * the lift, where a stroke that does not match fails.
 */
#include "platform/ui/gestures/SwipeGestureRecognizer.h"

#include <cmath>

namespace platform::ui {

namespace {
constexpr double kDistance = 50;
constexpr double kSideways = 30;
}  // namespace

std::shared_ptr<SwipeGestureRecognizer> SwipeGestureRecognizer::make(unsigned direction, Action action) {
    auto r = std::make_shared<SwipeGestureRecognizer>();
    r->setDirection(direction);
    if (action) r->addAction(std::move(action));
    return r;
}

// Directions are separate bits, so one mask can accept several. Positive dy counts as Down. With
// Right set, (60, 20) matches, (60, 40) strays too far sideways and (40, 0) is too short.
bool SwipeGestureRecognizer::matches() const {
    const double dx = m_rootLocation.x - m_start.x;
    const double dy = m_rootLocation.y - m_start.y;
    if ((m_direction & Right) && dx >= kDistance && std::fabs(dy) <= kSideways) return true;
    if ((m_direction & Left) && -dx >= kDistance && std::fabs(dy) <= kSideways) return true;
    if ((m_direction & Down) && dy >= kDistance && std::fabs(dx) <= kSideways) return true;
    if ((m_direction & Up) && -dy >= kDistance && std::fabs(dx) <= kSideways) return true;
    return false;
}

void SwipeGestureRecognizer::touchesBegan(const Touches& touches) {
    track(touches);
    m_start = m_rootLocation;
}

void SwipeGestureRecognizer::touchesMoved(const Touches& touches) {
    track(touches);
    if (state() == State::Possible && matches()) setState(State::Ended);
}

void SwipeGestureRecognizer::touchesEnded(const Touches& touches) {
    track(touches);
    if (state() != State::Possible) return;
    setState(matches() ? State::Ended : State::Failed);
}

}  // namespace platform::ui
