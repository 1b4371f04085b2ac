/*
 * Wraps one interval action, holding a reference to it and taking over its duration. Start, stop
 * and update are passed on to the inner action, with the time unchanged.
 */
#include "engine/actions/GXActionEase.h"

#include "engine/GXMacros.h"
#include "engine/actions/gxActionCopy.h"

namespace gx {

GXActionEase::~GXActionEase() { GX_SAFE_RELEASE(m_pInner); }

GXActionEase* GXActionEase::create(GXActionInterval* action) {
    return gxCreateWith(new GXActionEase(), [&](GXActionEase* e) { return e->initWithAction(action); });
}

bool GXActionEase::initWithAction(GXActionInterval* action) {
    if (action == nullptr) return false;
    GXActionInterval::initWithDuration(action->getDuration());
    // Retained before the old inner action is released, so passing the one already held cannot
    // destroy it.
    action->retain();
    GX_SAFE_RELEASE(m_pInner);
    m_pInner = action;
    return true;
}

GXObject* GXActionEase::copyWithZone(GXCopyZone* zone) {
    GXCopyZone own;
    auto* copy = gxActionCopyTarget<GXActionEase>(zone, own);
    GXActionInterval::copyWithZone(zone);
    if (m_pInner != nullptr) {
        auto* inner = static_cast<GXActionInterval*>(m_pInner->copy());
        copy->initWithAction(inner);
        // The copy arrived with a reference owned here and initWithAction added another; dropping
        // ours leaves the new wrapper as its holder.
        inner->release();
    }
    return copy;
}

void GXActionEase::startWithTarget(GXNode* target) {
    GXActionInterval::startWithTarget(target);
    if (m_pInner != nullptr) m_pInner->startWithTarget(m_pTarget);
}

void GXActionEase::stop() {
    if (m_pInner != nullptr) m_pInner->stop();
    GXAction::stop();
}

void GXActionEase::update(float time) {
    if (m_pInner != nullptr) m_pInner->update(time);
}

GXActionEase* GXActionEase::reverse() {
    // The inner action is reversed and wrapped anew; if it has no reverse, initWithAction receives
    // null and returns false.
    return m_pInner != nullptr ? GXActionEase::create(m_pInner->reverse()) : nullptr;
}

GXActionInterval* GXActionEase::getInnerAction() { return m_pInner; }

}  // namespace gx
