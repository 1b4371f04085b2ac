/*
 * Plays two finite-time actions side by side. initWithTwoActions brings both to the same length,
 * so update can pass one unscaled time to each, and start and stop are forwarded in the same way.
 * The two members are set together, so a null m_pOne marks a spawn that was never initialised.
 */
#include "engine/actions/GXSpawn.h"

#include "engine/GXArray.h"
#include "engine/GXMacros.h"
#include "engine/actions/GXDelayTime.h"
#include "engine/actions/GXSequence.h"
#include "engine/actions/gxActionCopy.h"
#include "engine/platform/GXCommon.h"

namespace gx {

GXSpawn::~GXSpawn() {
    GX_SAFE_RELEASE(m_pOne);
    GX_SAFE_RELEASE(m_pTwo);
}

GXSpawn* GXSpawn::createWithTwoActions(GXFiniteTimeAction* action1, GXFiniteTimeAction* action2) {
    return gxCreateWith(new GXSpawn(), [&](GXSpawn* s) { return s->initWithTwoActions(action1, action2); });
}

GXSpawn* GXSpawn::create(GXArray* arrayOfActions) {
    if (arrayOfActions == nullptr || arrayOfActions->count() == 0) return nullptr;
    GXFiniteTimeAction* group = nullptr;
    for (GXObject* object : *arrayOfActions) {
        auto* action = dynamic_cast<GXFiniteTimeAction*>(object);
        if (action == nullptr) {
            printLog("a spawn can only hold finite-time actions");
            return nullptr;
        }
        group = group == nullptr ? action : createWithTwoActions(group, action);
    }
    if (arrayOfActions->count() == 1) return createWithTwoActions(group, ExtraAction::create());
    // With two or more entries the last assignment came from createWithTwoActions, so the cast
    // holds.
    return static_cast<GXSpawn*>(group);
}

bool GXSpawn::initWithTwoActions(GXFiniteTimeAction* action1, GXFiniteTimeAction* action2) {
    if (action1 == nullptr || action2 == nullptr) return false;
    const float d1 = action1->getDuration();
    const float d2 = action2->getDuration();
    GXActionInterval::initWithDuration(d1 > d2 ? d1 : d2);
    GXFiniteTimeAction* one = action1;
    GXFiniteTimeAction* two = action2;
    if (d1 > d2) {
        // For durations 5 and 2 the second action is followed by a delay of 3 and finishes at time
        // 0.4 of the spawn.
        two = GXSequence::createWithTwoActions(action2, GXDelayTime::create(d1 - d2));
    } else if (d1 < d2) {
        one = GXSequence::createWithTwoActions(action1, GXDelayTime::create(d2 - d1));
    }
    // Retained before the old pair is released, since both pairs may hold the same action.
    one->retain();
    two->retain();
    GX_SAFE_RELEASE(m_pOne);
    GX_SAFE_RELEASE(m_pTwo);
    m_pOne = one;
    m_pTwo = two;
    return true;
}

GXObject* GXSpawn::copyWithZone(GXCopyZone* zone) {
    GXCopyZone own;
    auto* copy = gxActionCopyTarget<GXSpawn>(zone, own);
    GXActionInterval::copyWithZone(zone);
    if (m_pOne == nullptr) return copy;  // never initialised
    auto* one = static_cast<GXFiniteTimeAction*>(m_pOne->copy());
    auto* two = static_cast<GXFiniteTimeAction*>(m_pTwo->copy());
    // The copied actions already contain their padding, so equal durations pass through without
    // another delay.
    copy->initWithTwoActions(one, two);
    one->release();
    two->release();
    return copy;
}

void GXSpawn::startWithTarget(GXNode* target) {
    GXActionInterval::startWithTarget(target);
    if (m_pOne == nullptr) return;
    m_pOne->startWithTarget(target);
    m_pTwo->startWithTarget(target);
}

void GXSpawn::stop() {
    if (m_pOne != nullptr) {
        m_pOne->stop();
        m_pTwo->stop();
    }
    GXActionInterval::stop();
}

void GXSpawn::update(float time) {
    // The second action writes last and wins when both set the same property outright; two
    // GXMoveBy actions add up instead, since each takes in the other's step.
    if (m_pOne != nullptr) m_pOne->update(time);
    if (m_pTwo != nullptr) m_pTwo->update(time);
}

GXSpawn* GXSpawn::reverse() {
    if (m_pOne == nullptr) return nullptr;
    return createWithTwoActions(m_pOne->reverse(), m_pTwo->reverse());
}

}  // namespace gx
