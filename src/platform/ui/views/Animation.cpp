/*
 * Creates layer animations and works out how long they take.
 */
#include "platform/ui/views/Animation.h"

namespace platform::ui {

std::shared_ptr<Animation> Animation::animationWithKeyPath(std::string keyPath) {
    auto a = std::make_shared<Animation>();
    a->m_keyPath = std::move(keyPath);
    return a;
}

double Animation::totalTime() const {
    const double repeats = m_repeatCount > 0 ? m_repeatCount : 1;
    if (!std::isfinite(repeats) || repeats >= 1e9) return kRepeatForever;
    // The delay counts once, outside the repeats: delay 1, duration 0.25, two repeats, reversing
    // gives 1 + 0.25 * 2 * 2 = 2 seconds.
    const double d = std::max(0.0, m_duration) * repeats * (m_autoreverses ? 2 : 1);
    return std::max(0.0, m_beginTime) + d;
}

}  // namespace platform::ui
