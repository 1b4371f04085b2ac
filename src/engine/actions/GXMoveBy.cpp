/*
 * Moves a node by a distance in a way that lets several movers share it. startWithTarget records
 * the position, update folds outside changes into the start and writes the new position, and
 * reverse builds a fresh action.
 */
#include "engine/actions/GXMoveBy.h"

#include "engine/actions/gxActionCopy.h"
#include "engine/base_nodes/GXNode.h"

namespace gx {

GXMoveBy* GXMoveBy::create(float duration, const GXPoint& deltaPosition) {
    return gxCreateWith(new GXMoveBy(), [&](GXMoveBy* a) { return a->initWithDuration(duration, deltaPosition); });
}

bool GXMoveBy::initWithDuration(float duration, const GXPoint& deltaPosition) {
    GXActionInterval::initWithDuration(duration);
    m_positionDelta = deltaPosition;
    return true;
}

GXObject* GXMoveBy::copyWithZone(GXCopyZone* zone) {
    GXCopyZone own;
    auto* copy = gxActionCopyTarget<GXMoveBy>(zone, own);
    GXActionInterval::copyWithZone(zone);
    copy->initWithDuration(m_fDuration, m_positionDelta);
    return copy;
}

void GXMoveBy::startWithTarget(GXNode* target) {
    GXActionInterval::startWithTarget(target);
    if (target == nullptr) return;
    m_previousPosition = m_startPosition = target->getPosition();
}

void GXMoveBy::update(float time) {
    if (m_pTarget == nullptr) return;
    const GXPoint current = m_pTarget->getPosition();
    // With a distance of 10 from 0, time 0.5 writes 5; if the node is then dragged to 8, the start
    // becomes 3 and time 1 writes 13.
    m_startPosition = m_startPosition + (current - m_previousPosition);
    const GXPoint newPosition = m_startPosition + m_positionDelta * time;
    m_pTarget->setPosition(newPosition);
    // Without this the action's own step would count as an outside move at the next update.
    m_previousPosition = newPosition;
}

GXMoveBy* GXMoveBy::reverse() { return GXMoveBy::create(m_fDuration, GXPoint(-m_positionDelta.x, -m_positionDelta.y)); }

}  // namespace gx
