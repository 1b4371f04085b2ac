/*
 * Turns a node to absolute angles along the shorter arc. startWithTarget reduces each current
 * angle and works out its signed turn, x and y apart, and update adds the share for the time to
 * the reduced start.
 */
#include "engine/actions/GXRotateTo.h"

#include <cmath>

#include "engine/actions/gxActionCopy.h"
#include "engine/base_nodes/GXNode.h"

namespace gx {

namespace {

// The start angle within (-360, 360) and the turn towards `dst` within [-180, 180].
void shortestTurn(float current, float dst, float* start, float* diff) {
    *start = current > 0 ? std::fmod(current, 360.0f) : std::fmod(current, -360.0f);
    *diff = dst - *start;
    if (*diff > 180.0f) *diff -= 360.0f;
    // From 350 to 10 the difference of -340 becomes 20, so the rotation ends at 370, the same
    // heading as 10.
    if (*diff < -180.0f) *diff += 360.0f;
}

}  // namespace

GXRotateTo* GXRotateTo::create(float duration, float angle) {
    return gxCreateWith(new GXRotateTo(), [&](GXRotateTo* a) { return a->initWithDuration(duration, angle, angle); });
}

bool GXRotateTo::initWithDuration(float duration, float angleX, float angleY) {
    GXActionInterval::initWithDuration(duration);
    m_fDstAngleX = angleX;
    m_fDstAngleY = angleY;
    return true;
}

GXObject* GXRotateTo::copyWithZone(GXCopyZone* zone) {
    GXCopyZone own;
    auto* copy = gxActionCopyTarget<GXRotateTo>(zone, own);
    GXActionInterval::copyWithZone(zone);
    copy->initWithDuration(m_fDuration, m_fDstAngleX, m_fDstAngleY);
    return copy;
}

void GXRotateTo::startWithTarget(GXNode* target) {
    GXActionInterval::startWithTarget(target);
    if (target == nullptr) return;
    // The destination is kept apart from the difference, so a restart from another angle computes
    // a new turn.
    shortestTurn(target->getRotationX(), m_fDstAngleX, &m_fStartAngleX, &m_fDiffAngleX);
    shortestTurn(target->getRotationY(), m_fDstAngleY, &m_fStartAngleY, &m_fDiffAngleY);
}

void GXRotateTo::update(float time) {
    if (m_pTarget == nullptr) return;
    m_pTarget->setRotationX(m_fStartAngleX + m_fDiffAngleX * time);
    m_pTarget->setRotationY(m_fStartAngleY + m_fDiffAngleY * time);
}

}  // namespace gx
