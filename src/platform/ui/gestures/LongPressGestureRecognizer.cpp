/*
 * Turns a press that stays put into Began through a delayed call on the main run loop, while the
 * touch handlers decide whether that call still gets to run. touchesBegan records the start point
 * and schedules the call; straying too far, lifting or cancelling withdraws it.
 */
#include "platform/ui/gestures/LongPressGestureRecognizer.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/views/Touch.h"

#include <chrono>
#include <cmath>

namespace platform::ui {

std::shared_ptr<LongPressGestureRecognizer> LongPressGestureRecognizer::make(Action action) {
    auto r = std::make_shared<LongPressGestureRecognizer>();
    if (action) r->addAction(std::move(action));
    return r;
}

LongPressGestureRecognizer::~LongPressGestureRecognizer() { cancelTimer(); }

void LongPressGestureRecognizer::cancelTimer() { RunLoop::main().cancelPerforms(this, "press"); }

void LongPressGestureRecognizer::touchesBegan(const Touches& touches) {
    track(touches);
    m_start = m_rootLocation;
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    // The callback holds a weak reference, so a waiting press does not keep the recognizer alive.
    // State and enabled flag are tested when it fires, since both may change during the wait.
    RunLoop::main().performAfter(
        secondsToNanos(m_minimum),
        [weak] {
            auto self = std::static_pointer_cast<LongPressGestureRecognizer>(weak.lock());
            if (self && self->state() == State::Possible && self->isEnabled()) self->setState(State::Began);
        },
        this, "press");
}

void LongPressGestureRecognizer::touchesMoved(const Touches& touches) {
    track(touches);
    // Once recognized, the finger may wander freely. Before that, with the default allowance of
    // 10, a drift of (6, 8) is exactly 10 and passes, while (8, 8) is about 11.3 and fails.
    if (hasRecognized()) {
        setState(State::Changed);
    } else if (state() == State::Possible &&
               std::hypot(m_rootLocation.x - m_start.x, m_rootLocation.y - m_start.y) > m_allowable) {
        cancelTimer();
        setState(State::Failed);
    }
}

void LongPressGestureRecognizer::touchesEnded(const Touches& touches) {
    track(touches);
    cancelTimer();
    if (hasRecognized())
        setState(State::Ended);
    else if (state() == State::Possible)
        setState(State::Failed);
}

void LongPressGestureRecognizer::touchesCancelled(const Touches& touches) {
    cancelTimer();
    GestureRecognizer::touchesCancelled(touches);
}

}  // namespace platform::ui
