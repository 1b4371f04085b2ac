/*
 * Reshapes time with parts of a sine or cosine wave and passes the result to the plain ease's
 * update. In and out each use a quarter wave, in-out a half wave. Reversing swaps in and out,
 * since each is the other mirrored in time and value.
 */
#include "engine/actions/GXEaseSine.h"

#include <cmath>

namespace gx {

namespace {
constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
}  // namespace

GXEaseSineIn* GXEaseSineIn::create(GXActionInterval* action) {
    return gxCreateWith(new GXEaseSineIn(), [&](GXEaseSineIn* e) { return e->initWithAction(action); });
}

GXObject* GXEaseSineIn::copyWithZone(GXCopyZone* zone) { return copyEase<GXEaseSineIn>(zone); }

// Starts with no speed and ends at its fastest; time 0.5 gives 1 - cos(45 degrees), about 0.293.
void GXEaseSineIn::update(float time) { GXActionEase::update(1.0f - std::cos(time * kHalfPi)); }

GXActionEase* GXEaseSineIn::reverse() {
    return GXEaseSineOut::create(m_pInner != nullptr ? m_pInner->reverse() : nullptr);
}

GXEaseSineOut* GXEaseSineOut::create(GXActionInterval* action) {
    return gxCreateWith(new GXEaseSineOut(), [&](GXEaseSineOut* e) { return e->initWithAction(action); });
}

GXObject* GXEaseSineOut::copyWithZone(GXCopyZone* zone) { return copyEase<GXEaseSineOut>(zone); }

// Fastest at the start; time 0.5 gives about 0.707.
void GXEaseSineOut::update(float time) { GXActionEase::update(std::sin(time * kHalfPi)); }

GXActionEase* GXEaseSineOut::reverse() {
    return GXEaseSineIn::create(m_pInner != nullptr ? m_pInner->reverse() : nullptr);
}

GXEaseSineInOut* GXEaseSineInOut::create(GXActionInterval* action) {
    return gxCreateWith(new GXEaseSineInOut(), [&](GXEaseSineInOut* e) { return e->initWithAction(action); });
}

GXObject* GXEaseSineInOut::copyWithZone(GXCopyZone* zone) { return copyEase<GXEaseSineInOut>(zone); }

void GXEaseSineInOut::update(float time) { GXActionEase::update(-0.5f * (std::cos(kPi * time) - 1.0f)); }

GXActionEase* GXEaseSineInOut::reverse() {
    return GXEaseSineInOut::create(m_pInner != nullptr ? m_pInner->reverse() : nullptr);
}

}  // namespace gx
