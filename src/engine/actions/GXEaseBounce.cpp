/*
 * Builds the bounce variants from one curve, bounceTime: out uses it directly, in mirrors it in
 * time and value, and in-out joins a half-size copy of each. The result goes through the plain
 * ease's update to the inner action.
 */
#include "engine/actions/GXEaseBounce.h"

namespace gx {

// Four parabolas of equal steepness, each moved to its own centre and raised so that neighbours
// meet at 1. Time 0.5 falls in the second: 0.5 - 0.54545 is -0.04545, and 7.5625 times its square
// plus 0.75 gives 0.765625.
float GXEaseBounce::bounceTime(float time) {
    // The ranges are compared in double precision, the rest is single precision.
    if (time < 1 / 2.75) {
        return 7.5625f * time * time;
    }
    if (time < 2 / 2.75) {
        time -= 1.5f / 2.75f;
        return 7.5625f * time * time + 0.75f;
    }
    if (time < 2.5 / 2.75) {
        time -= 2.25f / 2.75f;
        return 7.5625f * time * time + 0.9375f;
    }
    time -= 2.625f / 2.75f;
    return 7.5625f * time * time + 0.984375f;
}

GXEaseBounceIn* GXEaseBounceIn::create(GXActionInterval* action) {
    return gxCreateWith(new GXEaseBounceIn(), [&](GXEaseBounceIn* e) { return e->initWithAction(action); });
}

GXObject* GXEaseBounceIn::copyWithZone(GXCopyZone* zone) { return copyEase<GXEaseBounceIn>(zone); }

// Time 0 gives 1 - bounceTime(1) = 0, and 0.5 gives 0.234375.
void GXEaseBounceIn::update(float time) { GXActionEase::update(1.0f - bounceTime(1.0f - time)); }

GXActionEase* GXEaseBounceIn::reverse() {
    return GXEaseBounceOut::create(m_pInner != nullptr ? m_pInner->reverse() : nullptr);
}

GXEaseBounceOut* GXEaseBounceOut::create(GXActionInterval* action) {
    return gxCreateWith(new GXEaseBounceOut(), [&](GXEaseBounceOut* e) { return e->initWithAction(action); });
}

GXObject* GXEaseBounceOut::copyWithZone(GXCopyZone* zone) { return copyEase<GXEaseBounceOut>(zone); }

void GXEaseBounceOut::update(float time) { GXActionEase::update(bounceTime(time)); }

GXActionEase* GXEaseBounceOut::reverse() {
    return GXEaseBounceIn::create(m_pInner != nullptr ? m_pInner->reverse() : nullptr);
}

GXEaseBounceInOut* GXEaseBounceInOut::create(GXActionInterval* action) {
    return gxCreateWith(new GXEaseBounceInOut(), [&](GXEaseBounceInOut* e) { return e->initWithAction(action); });
}

GXObject* GXEaseBounceInOut::copyWithZone(GXCopyZone* zone) { return copyEase<GXEaseBounceInOut>(zone); }

void GXEaseBounceInOut::update(float time) {
    // Time 0.25 gives (1 - 0.765625) * 0.5, about 0.117, and 0.75 gives about 0.883; the halves
    // meet at 0.5.
    if (time < 0.5f) {
        GXActionEase::update((1.0f - bounceTime(1.0f - time * 2.0f)) * 0.5f);
    } else {
        GXActionEase::update(bounceTime(time * 2.0f - 1.0f) * 0.5f + 0.5f);
    }
}

GXActionEase* GXEaseBounceInOut::reverse() {
    return GXEaseBounceInOut::create(m_pInner != nullptr ? m_pInner->reverse() : nullptr);
}

}  // namespace gx
