/*
 * Scales a node linearly from the scale read at start to stored end scales, with x and y handled
 * apart. The differences are taken once in startWithTarget and reused by update.
 */
#include "engine/actions/GXScaleTo.h"

#include "engine/actions/gxActionCopy.h"
#include "engine/base_nodes/GXNode.h"

namespace gx {

GXScaleTo* GXScaleTo::create(float duration, float scaleX, float scaleY) {
    return gxCreateWith(new GXScaleTo(), [&](GXScaleTo* a) { return a->initWithDuration(duration, scaleX, scaleY); });
}

bool GXScaleTo::initWithDuration(float duration, float scaleX, float scaleY) {
    GXActionInterval::initWithDuration(duration);
    m_fEndScaleX = scaleX;
    m_fEndScaleY = scaleY;
    return true;
}

GXObject* GXScaleTo::copyWithZone(GXCopyZone* zone) {
    GXCopyZone own;
    auto* copy = gxActionCopyTarget<GXScaleTo>(zone, own);
    GXActionInterval::copyWithZone(zone);
    copy->initWithDuration(m_fDuration, m_fEndScaleX, m_fEndScaleY);
    return copy;
}

void GXScaleTo::startWithTarget(GXNode* target) {
    GXActionInterval::startWithTarget(target);
    if (target == nullptr) return;
    m_fStartScaleX = target->getScaleX();
    m_fStartScaleY = target->getScaleY();
    // Needs the start scales assigned just above; the end scales stay untouched, so a later run
    // works from the scale found then.
    m_fDeltaX = m_fEndScaleX - m_fStartScaleX;
    m_fDeltaY = m_fEndScaleY - m_fStartScaleY;
}

void GXScaleTo::update(float time) {
    if (m_pTarget == nullptr) return;
    // From 1 to 3 the difference is 2, and time 0.5 sets 2.
    m_pTarget->setScaleX(m_fStartScaleX + m_fDeltaX * time);
    m_pTarget->setScaleY(m_fStartScaleY + m_fDeltaY * time);
}

}  // namespace gx
