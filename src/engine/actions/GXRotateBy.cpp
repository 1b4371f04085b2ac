/*
 * Adds a fraction of a turn to the angles read at start, separately for x and y. Because update
 * works from those start angles, rounding does not build up, and a second run turns on from where
 * the node then stands.
 */
#include "engine/actions/GXRotateBy.h"

#include "engine/actions/gxActionCopy.h"
#include "engine/base_nodes/GXNode.h"

namespace gx {

GXRotateBy* GXRotateBy::create(float duration, float angle) { return create(duration, angle, angle); }

GXRotateBy* GXRotateBy::create(float duration, float angleX, float angleY) {
    return gxCreateWith(new GXRotateBy(), [&](GXRotateBy* a) { return a->initWithDuration(duration, angleX, angleY); });
}

bool GXRotateBy::initWithDuration(float duration, float angleX, float angleY) {
    GXActionInterval::initWithDuration(duration);
    m_fAngleX = angleX;
    m_fAngleY = angleY;
    return true;
}

GXObject* GXRotateBy::copyWithZone(GXCopyZone* zone) {
    GXCopyZone own;
    auto* copy = gxActionCopyTarget<GXRotateBy>(zone, own);
    GXActionInterval::copyWithZone(zone);
    copy->initWithDuration(m_fDuration, m_fAngleX, m_fAngleY);
    return copy;
}

void GXRotateBy::startWithTarget(GXNode* target) {
    GXActionInterval::startWithTarget(target);
    if (target == nullptr) return;
    m_fStartAngleX = target->getRotationX();
    m_fStartAngleY = target->getRotationY();
}

void GXRotateBy::update(float time) {
    if (m_pTarget == nullptr) return;
    // Starting at 30 with a turn of 90, time 0.5 sets 75; a rotation set by other code since the
    // start is overwritten.
    m_pTarget->setRotationX(m_fStartAngleX + m_fAngleX * time);
    m_pTarget->setRotationY(m_fStartAngleY + m_fAngleY * time);
}

GXRotateBy* GXRotateBy::reverse() { return GXRotateBy::create(m_fDuration, -m_fAngleX, -m_fAngleY); }

}  // namespace gx
