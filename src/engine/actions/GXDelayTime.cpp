/*
 * An interval with an empty update: the inherited clock runs out while nothing changes on the
 * target.
 */
#include "engine/actions/GXDelayTime.h"

#include "engine/actions/gxActionCopy.h"

namespace gx {

GXDelayTime* GXDelayTime::create(float duration) {
    return gxCreateWith(new GXDelayTime(), [&](GXDelayTime* a) { return a->initWithDuration(duration); });
}

GXObject* GXDelayTime::copyWithZone(GXCopyZone* zone) {
    GXCopyZone own;
    auto* copy = gxActionCopyTarget<GXDelayTime>(zone, own);
    // Brings over the duration, which the interval copy sets through initWithDuration.
    GXActionInterval::copyWithZone(zone);
    return copy;
}

void GXDelayTime::update(float) {}

GXDelayTime* GXDelayTime::reverse() { return GXDelayTime::create(m_fDuration); }

}  // namespace gx
