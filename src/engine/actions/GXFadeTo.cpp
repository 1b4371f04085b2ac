/*
 * Interpolates a node's opacity from the value read at start to a stored target. startWithTarget
 * saves the starting opacity, and update computes each value from that saved byte.
 */
#include "engine/actions/GXFadeTo.h"

#include "engine/GXRGBAProtocol.h"
#include "engine/actions/gxActionCopy.h"
#include "engine/actions/gxColorStep.h"
#include "engine/base_nodes/GXNode.h"

namespace gx {

GXFadeTo* GXFadeTo::create(float duration, unsigned char opacity) {
    return gxCreateWith(new GXFadeTo(), [&](GXFadeTo* a) { return a->initWithDuration(duration, opacity); });
}

bool GXFadeTo::initWithDuration(float duration, unsigned char opacity) {
    GXActionInterval::initWithDuration(duration);
    m_toOpacity = opacity;
    return true;
}

GXObject* GXFadeTo::copyWithZone(GXCopyZone* zone) {
    GXCopyZone own;
    auto* copy = gxActionCopyTarget<GXFadeTo>(zone, own);
    GXActionInterval::copyWithZone(zone);
    copy->initWithDuration(m_fDuration, m_toOpacity);
    return copy;
}

void GXFadeTo::startWithTarget(GXNode* target) {
    GXActionInterval::startWithTarget(target);
    // A null target or one without the protocol gives a null cast, and the old start value stays.
    if (auto* rgba = dynamic_cast<GXRGBAProtocol*>(target)) m_fromOpacity = rgba->getOpacity();
}

void GXFadeTo::update(float time) {
    if (auto* rgba = dynamic_cast<GXRGBAProtocol*>(m_pTarget)) {
        // From 255 to 0 at time 0.25 the step is 191.25, which is set as 191.
        rgba->setOpacity(gxColorStep(m_fromOpacity, m_toOpacity, time));
    }
}

}  // namespace gx
