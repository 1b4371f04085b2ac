/*
 * Supplies the neutral defaults of an action: done at once, no work per step, no reverse.
 * Subclasses override what they need and chain to the copying and target handling here.
 */
#include "engine/actions/GXAction.h"

namespace gx {

GXAction* GXAction::create() {
    return gxCreateWith(new GXAction(), [](GXAction*) { return true; });
}

GXObject* GXAction::copyWithZone(GXCopyZone* zone) {
    GXAction* copy = nullptr;
    // An object in the zone must already be a GXAction, since the cast is unchecked; it is filled
    // in and returned, and no second one is allocated.
    if (zone != nullptr && zone->m_pCopyObject != nullptr) {
        copy = static_cast<GXAction*>(zone->m_pCopyObject);
    } else {
        copy = new GXAction();
    }
    copy->m_nTag = m_nTag;
    return copy;
}

bool GXAction::isDone() { return true; }

void GXAction::startWithTarget(GXNode* target) {
    m_pStartTarget = target;
    m_pTarget = target;
}

void GXAction::stop() { m_pTarget = nullptr; }

void GXAction::step(float) {}

void GXAction::update(float) {}

GXFiniteTimeAction* GXFiniteTimeAction::reverse() { return nullptr; }

ExtraAction* ExtraAction::create() {
    return gxCreateWith(new ExtraAction(), [](ExtraAction*) { return true; });
}

GXObject* ExtraAction::copyWithZone(GXCopyZone*) { return new ExtraAction(); }

// Doing nothing undoes nothing, so a fresh autoreleased instance serves as the reverse.
ExtraAction* ExtraAction::reverse() { return ExtraAction::create(); }

void ExtraAction::update(float) {}

void ExtraAction::step(float) {}

}  // namespace gx
