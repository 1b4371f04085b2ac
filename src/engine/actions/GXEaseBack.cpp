/*
 * Reshapes time with cubic curves that leave [0, 1] near the start, the end or both, then passes
 * the result to the plain ease's update, which hands it to the inner action. Reversing swaps the
 * in and out curves because out(t) = 1 - in(1 - t), so the reversed inner action retraces the same
 * path.
 */
#include "engine/actions/GXEaseBack.h"

namespace gx {

namespace {
// The two factors differ by exactly 1, which makes the in curve end at 1.
constexpr float kOvershoot = 1.70158f;
constexpr float kOvershootPlusOne = 2.70158f;
// The in-out curve's overshoot: 1.70158 * 1.525.
constexpr float kInOutOvershoot = 2.5949094f;
constexpr float kInOutOvershootPlusOne = 3.5949094f;
}  // namespace

GXEaseBackIn* GXEaseBackIn::create(GXActionInterval* action) {
    return gxCreateWith(new GXEaseBackIn(), [&](GXEaseBackIn* e) { return e->initWithAction(action); });
}

GXObject* GXEaseBackIn::copyWithZone(GXCopyZone* zone) { return copyEase<GXEaseBackIn>(zone); }

// Negative until time is about 0.63; 0.5 gives 0.25 * (1.35079 - 1.70158), about -0.088.
void GXEaseBackIn::update(float time) { GXActionEase::update(time * time * (kOvershootPlusOne * time - kOvershoot)); }

GXActionEase* GXEaseBackIn::reverse() {
    return GXEaseBackOut::create(m_pInner != nullptr ? m_pInner->reverse() : nullptr);
}

GXEaseBackOut* GXEaseBackOut::create(GXActionInterval* action) {
    return gxCreateWith(new GXEaseBackOut(), [&](GXEaseBackOut* e) { return e->initWithAction(action); });
}

GXObject* GXEaseBackOut::copyWithZone(GXCopyZone* zone) { return copyEase<GXEaseBackOut>(zone); }

void GXEaseBackOut::update(float time) {
    // u runs from -1 to 0; time 0.5 gives about 1.088.
    const float u = time - 1.0f;
    GXActionEase::update(u * u * (kOvershootPlusOne * u + kOvershoot) + 1.0f);
}

GXActionEase* GXEaseBackOut::reverse() {
    return GXEaseBackIn::create(m_pInner != nullptr ? m_pInner->reverse() : nullptr);
}

GXEaseBackInOut* GXEaseBackInOut::create(GXActionInterval* action) {
    return gxCreateWith(new GXEaseBackInOut(), [&](GXEaseBackInOut* e) { return e->initWithAction(action); });
}

GXObject* GXEaseBackInOut::copyWithZone(GXCopyZone* zone) { return copyEase<GXEaseBackInOut>(zone); }

void GXEaseBackInOut::update(float time) {
    float u = time * 2.0f;
    // Both halves give 0.5 at the middle, so there is no jump; time 0.25 gives about -0.1.
    if (u < 1.0f) {
        GXActionEase::update(u * u * (kInOutOvershootPlusOne * u - kInOutOvershoot) / 2.0f);
    } else {
        u -= 2.0f;
        GXActionEase::update(u * u * (kInOutOvershootPlusOne * u + kInOutOvershoot) / 2.0f + 1.0f);
    }
}

GXActionEase* GXEaseBackInOut::reverse() {
    return GXEaseBackInOut::create(m_pInner != nullptr ? m_pInner->reverse() : nullptr);
}

}  // namespace gx
