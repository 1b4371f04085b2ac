/*
 * Reshapes time with a sine wave whose swing grows or decays by powers of two, and passes the
 * result to the plain ease's update. The period travels with the ease: create stores it, copies
 * and reverses take it over, and update reads it through swingPeriod, which may replace a stored
 * 0.
 */
#include "engine/actions/GXEaseElastic.h"

#include <cmath>

namespace gx {

namespace {
constexpr float kTwoPi = 3.1415927f * 2.0f;
}  // namespace

bool GXEaseElastic::initWithAction(GXActionInterval* action, float period) {
    // A refused action leaves the period as it was.
    if (!GXActionEase::initWithAction(action)) return false;
    m_fPeriod = period;
    return true;
}

float GXEaseElastic::swingPeriod() {
    // The curves divide by the period: 0 takes the in-out curve's default and keeps it.
    if (m_fPeriod == 0.0f) m_fPeriod = 0.3f * 1.5f;
    return m_fPeriod;
}

GXEaseElasticIn* GXEaseElasticIn::create(GXActionInterval* action) { return create(action, 0.3f); }

GXEaseElasticIn* GXEaseElasticIn::create(GXActionInterval* action, float period) {
    return gxCreateWith(new GXEaseElasticIn(), [&](GXEaseElasticIn* e) { return e->initWithAction(action, period); });
}

GXObject* GXEaseElasticIn::copyWithZone(GXCopyZone* zone) {
    auto* copy = copyEase<GXEaseElasticIn>(zone);
    // This has to follow copyEase, whose call to initWithAction names no period and so resets the
    // copy to 0.3. Without an inner action that call is not made and the period is left alone.
    if (copy->getInnerAction() != nullptr) copy->setPeriod(m_fPeriod);
    return copy;
}

void GXEaseElasticIn::update(float time) {
    float newTime = time;
    // The ends bypass the formula, which misses 0 slightly: with period 0.3, time 0 would give
    // about -0.0005.
    if (time != 0.0f && time != 1.0f) {
        const float p = swingPeriod();
        // A quarter period of shift puts the sine at its peak when u is 0, so the curve arrives at
        // 1.
        const float s = p / 4.0f;
        const float u = time - 1.0f;
        newTime = std::pow(2.0f, 10.0f * u) * std::sin(-(u - s) * kTwoPi / p);
    }
    GXActionEase::update(newTime);
}

GXActionEase* GXEaseElasticIn::reverse() {
    return GXEaseElasticOut::create(m_pInner != nullptr ? m_pInner->reverse() : nullptr, m_fPeriod);
}

GXEaseElasticOut* GXEaseElasticOut::create(GXActionInterval* action) { return create(action, 0.3f); }

GXEaseElasticOut* GXEaseElasticOut::create(GXActionInterval* action, float period) {
    return gxCreateWith(new GXEaseElasticOut(), [&](GXEaseElasticOut* e) { return e->initWithAction(action, period); });
}

GXObject* GXEaseElasticOut::copyWithZone(GXCopyZone* zone) {
    auto* copy = copyEase<GXEaseElasticOut>(zone);
    if (copy->getInnerAction() != nullptr) copy->setPeriod(m_fPeriod);
    return copy;
}

void GXEaseElasticOut::update(float time) {
    float newTime = time;
    if (time != 0.0f && time != 1.0f) {
        const float p = swingPeriod();
        const float s = p / 4.0f;
        // The swing shrinks as time grows. With period 0.3 the shift is 0.075, and time 0.15 gives
        // 2^-1.5 * 1 + 1, about 1.354.
        newTime = std::pow(2.0f, -10.0f * time) * std::sin((time - s) * kTwoPi / p) + 1.0f;
    }
    GXActionEase::update(newTime);
}

GXActionEase* GXEaseElasticOut::reverse() {
    return GXEaseElasticIn::create(m_pInner != nullptr ? m_pInner->reverse() : nullptr, m_fPeriod);
}

GXEaseElasticInOut* GXEaseElasticInOut::create(GXActionInterval* action) { return create(action, 0.3f); }

GXEaseElasticInOut* GXEaseElasticInOut::create(GXActionInterval* action, float period) {
    return gxCreateWith(new GXEaseElasticInOut(),
                        [&](GXEaseElasticInOut* e) { return e->initWithAction(action, period); });
}

GXObject* GXEaseElasticInOut::copyWithZone(GXCopyZone* zone) {
    auto* copy = copyEase<GXEaseElasticInOut>(zone);
    if (copy->getInnerAction() != nullptr) copy->setPeriod(m_fPeriod);
    return copy;
}

void GXEaseElasticInOut::update(float time) {
    float newTime = time;
    if (time != 0.0f && time != 1.0f) {
        // Called for its effect on m_fPeriod, which the lines below divide by.
        swingPeriod();
        const float s = m_fPeriod / 4.0f;
        const float u = time * 2.0f - 1.0f;
        // The first half grows towards the middle and the second decays from it; both give 0.5 at
        // u = 0.
        if (u < 0.0f) {
            newTime = -0.5f * std::pow(2.0f, 10.0f * u) * std::sin((u - s) * kTwoPi / m_fPeriod);
        } else {
            newTime = std::pow(2.0f, -10.0f * u) * std::sin((u - s) * kTwoPi / m_fPeriod) * 0.5f + 1.0f;
        }
    }
    GXActionEase::update(newTime);
}

// Time-symmetric, so the reverse keeps the curve type and changes only the inner action.
GXActionEase* GXEaseElasticInOut::reverse() {
    return GXEaseElasticInOut::create(m_pInner != nullptr ? m_pInner->reverse() : nullptr, m_fPeriod);
}

}  // namespace gx
