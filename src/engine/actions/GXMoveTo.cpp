/*
 * Turns an end position into a distance at start and leaves the stepping to the inherited update.
 */
#include "engine/actions/GXMoveTo.h"

#include "engine/actions/gxActionCopy.h"
#include "engine/base_nodes/GXNode.h"

namespace gx {

GXMoveTo* GXMoveTo::create(float duration, const GXPoint& position) {
    return gxCreateWith(new GXMoveTo(), [&](GXMoveTo* a) { return a->initWithDuration(duration, position); });
}

bool GXMoveTo::initWithDuration(float duration, const GXPoint& position) {
    // The move-by init would store the end position as a distance, so the interval's init is
    // called directly.
    GXActionInterval::initWithDuration(duration);
    m_endPosition = position;
    return true;
}

GXObject* GXMoveTo::copyWithZone(GXCopyZone* zone) {
    GXCopyZone own;
    auto* copy = gxActionCopyTarget<GXMoveTo>(zone, own);
    GXMoveBy::copyWithZone(zone);
    copy->initWithDuration(m_fDuration, m_endPosition);
    return copy;
}

void GXMoveTo::startWithTarget(GXNode* target) {
    GXMoveBy::startWithTarget(target);
    if (target == nullptr) return;
    // From (3, 4) to (10, 4) the distance is (7, 0).
    m_positionDelta = m_endPosition - target->getPosition();
}

}  // namespace gx
