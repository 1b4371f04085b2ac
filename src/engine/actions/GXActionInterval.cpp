/*
 * Turns frame deltas into normalised time. startWithTarget rewinds the clock, each step advances
 * it and passes a value in [0, 1] to update, and isDone compares the same clock with the duration.
 */
#include "engine/actions/GXActionInterval.h"

#include <cfloat>

namespace gx {

GXActionInterval* GXActionInterval::create(float duration) {
    return gxCreateWith(new GXActionInterval(), [&](GXActionInterval* a) { return a->initWithDuration(duration); });
}

bool GXActionInterval::initWithDuration(float duration) {
    m_fDuration = duration == 0.0f ? FLT_EPSILON : duration;
    m_fElapsed = 0.0f;
    m_bFirstTick = true;
    return true;
}

GXObject* GXActionInterval::copyWithZone(GXCopyZone* zone) {
    GXCopyZone ownZone;
    // A zone that already carries an object is kept, so a subclass can have its own object filled;
    // otherwise ownZone supplies a plain interval and has to outlive the base call.
    if (zone == nullptr || zone->m_pCopyObject == nullptr) {
        ownZone.m_pCopyObject = new GXActionInterval();
        zone = &ownZone;
    }
    auto* copy = static_cast<GXActionInterval*>(GXAction::copyWithZone(zone));
    copy->initWithDuration(m_fDuration);
    return copy;
}

bool GXActionInterval::isDone() { return m_fElapsed >= m_fDuration; }

void GXActionInterval::startWithTarget(GXNode* target) {
    GXFiniteTimeAction::startWithTarget(target);
    m_fElapsed = 0.0f;
    m_bFirstTick = true;
}

void GXActionInterval::step(float dt) {
    if (m_bFirstTick) {
        m_bFirstTick = false;
        m_fElapsed = 0.0f;
    } else {
        m_fElapsed += dt;
    }
    float t = m_fElapsed / (m_fDuration > FLT_EPSILON ? m_fDuration : FLT_EPSILON);
    if (t >= 1.0f) {
        t = 1.0f;
    } else if (!(t > 0.0f)) {
        // The negated test also catches NaN, which fails both comparisons and so reaches update as
        // 0.
        t = 0.0f;
    }
    update(t);
}

GXActionInterval* GXActionInterval::reverse() { return nullptr; }

}  // namespace gx
