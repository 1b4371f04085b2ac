/*
 * Plays two finite-time actions back to back on one timeline. startWithTarget computes the share
 * of the duration that belongs to the first action, and update maps the overall time to the
 * current action's own time, starting and stopping actions as the split is crossed. m_last
 * remembers the action updated last, so update can tell a crossing from a further step and stop
 * ends just that action. The sequence holds a reference to both actions.
 */
#include "engine/actions/GXSequence.h"

#include <cfloat>

#include "engine/GXArray.h"
#include "engine/GXMacros.h"
#include "engine/actions/gxActionCopy.h"
#include "engine/platform/GXCommon.h"

namespace gx {

GXSequence::~GXSequence() {
    GX_SAFE_RELEASE(m_pActions[0]);
    GX_SAFE_RELEASE(m_pActions[1]);
}

GXSequence* GXSequence::createWithTwoActions(GXFiniteTimeAction* actionOne, GXFiniteTimeAction* actionTwo) {
    return gxCreateWith(new GXSequence(), [&](GXSequence* s) { return s->initWithTwoActions(actionOne, actionTwo); });
}

GXSequence* GXSequence::createWithList(std::initializer_list<GXFiniteTimeAction*> actions) {
    auto it = actions.begin();
    if (it == actions.end() || *it == nullptr) return nullptr;
    GXFiniteTimeAction* first = *it++;
    if (it == actions.end() || *it == nullptr) return createWithTwoActions(first, ExtraAction::create());
    GXFiniteTimeAction* chain = first;
    for (; it != actions.end() && *it != nullptr; ++it) {
        chain = createWithTwoActions(chain, *it);
    }
    // The second entry was checked above, so the loop ran at least once and chain is a sequence
    // here.
    return static_cast<GXSequence*>(chain);
}

GXSequence* GXSequence::create(GXArray* arrayOfActions) {
    if (arrayOfActions == nullptr || arrayOfActions->count() == 0) return nullptr;
    GXFiniteTimeAction* chain = nullptr;
    for (GXObject* object : *arrayOfActions) {
        auto* action = dynamic_cast<GXFiniteTimeAction*>(object);
        // A null entry fails the cast too, so it rejects the whole array instead of ending the
        // list as in createWithList.
        if (action == nullptr) {
            printLog("a sequence can only hold finite-time actions");
            return nullptr;
        }
        chain = chain == nullptr ? action : createWithTwoActions(chain, action);
    }
    if (arrayOfActions->count() == 1) return createWithTwoActions(chain, ExtraAction::create());
    return static_cast<GXSequence*>(chain);
}

bool GXSequence::initWithTwoActions(GXFiniteTimeAction* actionOne, GXFiniteTimeAction* actionTwo) {
    if (actionOne == nullptr || actionTwo == nullptr) return false;
    GXActionInterval::initWithDuration(actionOne->getDuration() + actionTwo->getDuration());
    // Retain before releasing: the new pair may share actions with the old one.
    actionOne->retain();
    actionTwo->retain();
    GX_SAFE_RELEASE(m_pActions[0]);
    GX_SAFE_RELEASE(m_pActions[1]);
    m_pActions[0] = actionOne;
    m_pActions[1] = actionTwo;
    return true;
}

GXObject* GXSequence::copyWithZone(GXCopyZone* zone) {
    GXCopyZone own;
    auto* copy = gxActionCopyTarget<GXSequence>(zone, own);
    GXActionInterval::copyWithZone(zone);
    if (m_pActions[0] == nullptr) return copy;  // never initialised
    // The actions are copied so that the two sequences share no start state. initWithTwoActions
    // retains the copies, and the releases below give up the references held here.
    auto* one = static_cast<GXFiniteTimeAction*>(m_pActions[0]->copy());
    auto* two = static_cast<GXFiniteTimeAction*>(m_pActions[1]->copy());
    copy->initWithTwoActions(one, two);
    one->release();
    two->release();
    return copy;
}

void GXSequence::startWithTarget(GXNode* target) {
    GXActionInterval::startWithTarget(target);
    if (m_pActions[0] == nullptr) return;
    // Durations 1 and 3 give a split of 0.25. Neither action starts here: the second must read the
    // target's state after the first has finished with it.
    m_split = m_pActions[0]->getDuration() / m_fDuration;
    m_last = -1;
}

void GXSequence::stop() {
    if (m_last != -1) m_pActions[m_last]->stop();
    GXActionInterval::stop();
}

void GXSequence::update(float time) {
    if (m_pActions[0] == nullptr) return;
    int found = 0;
    float newTime = 0.0f;
    if (time < m_split) {
        found = 0;
        // With split 0.25, time 0.125 gives the first action 0.5; a zero split has no length to
        // divide by.
        newTime = m_split != 0.0f ? time / m_split : 1.0f;
        if (m_last == 1) {
            // Running backwards through time: undo the second action.
            m_pActions[1]->update(0);
            m_pActions[1]->stop();
        }
    } else {
        found = 1;
        // With split 0.25, time 0.625 gives the second action 0.375 / 0.75 = 0.5; at split 1 the
        // divisor would be zero.
        newTime = m_split == 1.0f ? 1.0f : (time - m_split) / (1.0f - m_split);
        if (m_last == -1) {
            // The first action was skipped entirely (a large dt): run it to its end at once.
            m_pActions[0]->startWithTarget(m_pTarget);
            m_pActions[0]->update(1.0f);
            m_pActions[0]->stop();
        } else if (m_last == 0) {
            m_pActions[0]->update(1.0f);
            m_pActions[0]->stop();
        }
    }
    // An action that is still current and reports itself done gets no further update.
    if (found == m_last && m_pActions[found]->isDone()) return;
    if (found != m_last) m_pActions[found]->startWithTarget(m_pTarget);
    m_pActions[found]->update(newTime);
    m_last = found;
}

GXSequence* GXSequence::reverse() {
    if (m_pActions[0] == nullptr) return nullptr;
    return createWithTwoActions(m_pActions[1]->reverse(), m_pActions[0]->reverse());
}

}  // namespace gx
