/*
 * Reshapes time with powers of two, so that the pace changes by a factor of 1024 over a full
 * curve, and passes the result to the plain ease's update. The in curve starts slowly, the out
 * curve ends slowly, and in-out does both at half size.
 */
#include "engine/actions/GXEaseExponential.h"

#include <cmath>

namespace gx {

GXEaseExponentialIn* GXEaseExponentialIn::create(GXActionInterval* action) {
    return gxCreateWith(new GXEaseExponentialIn(), [&](GXEaseExponentialIn* e) { return e->initWithAction(action); });
}

GXObject* GXEaseExponentialIn::copyWithZone(GXCopyZone* zone) { return copyEase<GXEaseExponentialIn>(zone); }

void GXEaseExponentialIn::update(float time) {
    // Time 0 is answered directly because the formula would give 2^-10 - 0.001, slightly below 0.
    // Time 0.5 gives 2^-5 - 0.001, about 0.030.
    GXActionEase::update(time == 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (time - 1.0f)) - 0.001f);
}

GXActionEase* GXEaseExponentialIn::reverse() {
    return GXEaseExponentialOut::create(m_pInner != nullptr ? m_pInner->reverse() : nullptr);
}

GXEaseExponentialOut* GXEaseExponentialOut::create(GXActionInterval* action) {
    return gxCreateWith(new GXEaseExponentialOut(), [&](GXEaseExponentialOut* e) { return e->initWithAction(action); });
}

GXObject* GXEaseExponentialOut::copyWithZone(GXCopyZone* zone) { return copyEase<GXEaseExponentialOut>(zone); }

void GXEaseExponentialOut::update(float time) {
    // Without the special case the curve would stop at 1 - 2^-10, about 0.999, and the inner
    // action would not reach its end.
    GXActionEase::update(time == 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * time));
}

GXActionEase* GXEaseExponentialOut::reverse() {
    return GXEaseExponentialIn::create(m_pInner != nullptr ? m_pInner->reverse() : nullptr);
}

GXEaseExponentialInOut* GXEaseExponentialInOut::create(GXActionInterval* action) {
    return gxCreateWith(new GXEaseExponentialInOut(),
                        [&](GXEaseExponentialInOut* e) { return e->initWithAction(action); });
}

GXObject* GXEaseExponentialInOut::copyWithZone(GXCopyZone* zone) { return copyEase<GXEaseExponentialInOut>(zone); }

void GXEaseExponentialInOut::update(float time) {
    const float u = time * 2.0f;
    // Time 0.25 gives 0.5 * 2^-5 = 0.015625 and 0.75 gives 0.984375; both halves give 0.5 at the
    // middle.
    if (u < 1.0f) {
        GXActionEase::update(0.5f * std::pow(2.0f, 10.0f * (u - 1.0f)));
    } else {
        GXActionEase::update(0.5f * (2.0f - std::pow(2.0f, -10.0f * (u - 1.0f))));
    }
}

GXActionEase* GXEaseExponentialInOut::reverse() {
    return GXEaseExponentialInOut::create(m_pInner != nullptr ? m_pInner->reverse() : nullptr);
}

}  // namespace gx
