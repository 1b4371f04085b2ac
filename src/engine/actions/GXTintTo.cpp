/*
 * Blends a node's colour from the one read at start to a stored colour. Each update works from the
 * saved start colour, so the truncation of one step does not carry into the next.
 */
#include "engine/actions/GXTintTo.h"

#include "engine/actions/gxActionCopy.h"
#include "engine/actions/gxColorStep.h"
#include "engine/base_nodes/GXNode.h"

namespace gx {

GXTintTo* GXTintTo::create(float duration, unsigned char red, unsigned char green, unsigned char blue) {
    return gxCreateWith(new GXTintTo(), [&](GXTintTo* a) { return a->initWithDuration(duration, red, green, blue); });
}

bool GXTintTo::initWithDuration(float duration, unsigned char red, unsigned char green, unsigned char blue) {
    GXActionInterval::initWithDuration(duration);
    m_to = _gxColorRGB{red, green, blue};
    return true;
}

GXObject* GXTintTo::copyWithZone(GXCopyZone* zone) {
    GXCopyZone own;
    auto* copy = gxActionCopyTarget<GXTintTo>(zone, own);
    GXActionInterval::copyWithZone(zone);
    copy->initWithDuration(m_fDuration, m_to.r, m_to.g, m_to.b);
    return copy;
}

void GXTintTo::startWithTarget(GXNode* target) {
    GXActionInterval::startWithTarget(target);
    // Nodes without the protocol leave m_from unchanged, and update skips them by the same cast.
    if (auto* rgba = dynamic_cast<GXRGBAProtocol*>(target)) m_from = rgba->getColor();
}

void GXTintTo::update(float time) {
    if (auto* rgba = dynamic_cast<GXRGBAProtocol*>(m_pTarget)) {
        // Halfway from (255, 0, 100) to (0, 200, 100) this sets (127, 100, 100).
        rgba->setColor(_gxColorRGB{gxColorStep(m_from.r, m_to.r, time), gxColorStep(m_from.g, m_to.g, time),
                                   gxColorStep(m_from.b, m_to.b, time)});
    }
}

}  // namespace gx
