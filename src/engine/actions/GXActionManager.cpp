/*
 * Keeps a uthash table from target to action list and steps those lists in update. Removals can
 * arrive from inside a step, so the removers and update share state: m_pCurrentTarget and
 * currentAction name what is being walked, and the two salvaged flags tell update what it has to
 * release or delete afterwards. An entry that is not being walked is deleted as soon as its last
 * action is removed.
 */
#include "engine/actions/GXActionManager.h"

#include "engine/actions/GXAction.h"
#include "engine/base_nodes/GXNode.h"
#include "engine/support/gxArray.h"

#include <uthash.h>
#include <cstdlib>

namespace gx {

// The actions of one target. Keyed by the whole target pointer.
struct _hashElement {
    gxArray* actions;  // retains its actions
    GXObject* target;  // retained
    int actionIndex;   // may go to -1 when the action at 0 is removed during its step
    GXAction* currentAction;
    bool currentActionSalvaged;
    bool paused;
    UT_hash_handle hh;
};

GXActionManager::~GXActionManager() { removeAllActions(); }

// The entry leaves the table before its memory is freed, because the hash links live inside it.
// The target is released last, from a local, so that anything its destruction sets off no longer
// finds the entry.
void GXActionManager::deleteHashElement(_hashElement* element) {
    GXObject* target = element->target;
    gxArrayFree(element->actions);
    HASH_DEL(m_pTargets, element);
    std::free(element);
    target->release();
}

void GXActionManager::removeActionAtIndex(unsigned int index, _hashElement* element) {
    GXAction* action = static_cast<GXAction*>(element->actions->arr[index]);
    // The list's reference may be the last one while the action's step is still on the stack. One
    // extra reference is taken, guarded by the flag so that it happens once; update drops it after
    // the step.
    if (action == element->currentAction && !element->currentActionSalvaged) {
        element->currentAction->retain();
        element->currentActionSalvaged = true;
    }
    // With actions A, B, C and the walk at B (index 1), removing A or B puts C at 1; the index
    // drops to 0 and the loop's increment brings it back to 1, so C is stepped next.
    gxArrayRemoveObjectAtIndex(element->actions, index, true);
    // Keep the walk from skipping the action that moved into the freed place.
    if (element->actionIndex >= static_cast<int>(index)) --element->actionIndex;
    if (element->actions->num == 0) {
        // update still reads the list and the next link of the entry it is walking, so that entry
        // is only flagged here and deleted at the end of its turn.
        if (m_pCurrentTarget == element) {
            m_bCurrentTargetSalvaged = true;
        } else {
            deleteHashElement(element);
        }
    }
}

void GXActionManager::addAction(GXAction* action, GXNode* target, bool paused) {
    if (action == nullptr || target == nullptr) return;
    // The table hashes the pointer's bytes, so the node is converted to GXObject* first, the type
    // under which entries are stored and looked up.
    GXObject* key = target;
    _hashElement* element = nullptr;
    HASH_FIND_PTR(m_pTargets, &key, element);
    if (element == nullptr) {
        // calloc leaves the list and current action null and the flags false; the list itself is
        // made below.
        element = static_cast<_hashElement*>(std::calloc(1, sizeof(_hashElement)));
        element->paused = paused;
        element->target = key;
        key->retain();
        HASH_ADD_PTR(m_pTargets, target, element);  // keyed by element->target (== key)
    }
    if (element->actions == nullptr) {
        element->actions = gxArrayNew(4);
    } else if (element->actions->num == element->actions->max) {
        gxArrayDoubleCapacity(element->actions);
    }
    gxArrayAppendObject(element->actions, action);
    // The action starts even when the target is paused, since pausing holds back only the steps.
    action->startWithTarget(target);
}

void GXActionManager::removeAction(GXAction* action) {
    // The start target is the lookup key. update calls this after stop(), so an action has to keep
    // its start target through stop() or it would stay in the list.
    if (action == nullptr || action->getStartTarget() == nullptr) return;
    GXObject* key = action->getStartTarget();
    _hashElement* element = nullptr;
    HASH_FIND_PTR(m_pTargets, &key, element);
    if (element == nullptr || element->actions == nullptr) return;
    const unsigned int index = gxArrayGetIndexOfObject(element->actions, action);
    if (index != GX_INVALID_INDEX) removeActionAtIndex(index, element);
}

void GXActionManager::removeAllActionsFromTarget(GXObject* target) {
    if (target == nullptr) return;
    _hashElement* element = nullptr;
    HASH_FIND_PTR(m_pTargets, &target, element);
    if (element == nullptr) return;
    if (element->actions != nullptr) {
        // The same protection as in removeActionAtIndex, skipped when the running action has
        // already left the list.
        if (element->currentAction != nullptr && !element->currentActionSalvaged &&
            gxArrayContainsObject(element->actions, element->currentAction)) {
            element->currentAction->retain();
            element->currentActionSalvaged = true;
        }
        gxArrayRemoveAllObjects(element->actions);
    }
    if (m_pCurrentTarget == element) {
        m_bCurrentTargetSalvaged = true;
    } else {
        deleteHashElement(element);
    }
}

void GXActionManager::removeAllActions() {
    for (_hashElement* element = m_pTargets; element != nullptr;) {
        // The link is read first because the removal may free the element.
        auto* next = static_cast<_hashElement*>(element->hh.next);
        removeAllActionsFromTarget(element->target);
        element = next;
    }
}

// A target without an entry has no flag to set, so the call is not remembered; its first addAction
// decides whether it is paused.
void GXActionManager::pauseTarget(GXObject* target) {
    _hashElement* element = nullptr;
    if (target != nullptr) HASH_FIND_PTR(m_pTargets, &target, element);
    if (element != nullptr) element->paused = true;
}

void GXActionManager::resumeTarget(GXObject* target) {
    _hashElement* element = nullptr;
    if (target != nullptr) HASH_FIND_PTR(m_pTargets, &target, element);
    if (element != nullptr) element->paused = false;
}

unsigned int GXActionManager::numberOfRunningActionsInTarget(GXObject* target) const {
    _hashElement* element = nullptr;
    if (target != nullptr) HASH_FIND_PTR(m_pTargets, &target, element);
    return element != nullptr && element->actions != nullptr ? element->actions->num : 0;
}

unsigned int GXActionManager::targetCount() const { return HASH_COUNT(m_pTargets); }

void GXActionManager::update(float dt) {
    for (_hashElement* element = m_pTargets; element != nullptr;) {
        m_pCurrentTarget = element;
        m_bCurrentTargetSalvaged = false;
        if (!element->paused) {
            for (element->actionIndex = 0;
                 element->actions != nullptr && element->actionIndex < static_cast<int>(element->actions->num);
                 ++element->actionIndex) {
                element->currentAction = static_cast<GXAction*>(element->actions->arr[element->actionIndex]);
                if (element->currentAction == nullptr) continue;
                element->currentActionSalvaged = false;
                element->currentAction->step(dt);
                if (element->currentActionSalvaged) {
                    // Removed during its own step: drop the reference taken at the removal.
                    element->currentAction->release();
                } else if (element->currentAction->isDone()) {
                    element->currentAction->stop();
                    GXAction* action = element->currentAction;
                    // Cleared before the removal so that removeActionAtIndex does not take an
                    // extra reference: the branch that would release it has already been passed.
                    element->currentAction = nullptr;
                    removeAction(action);
                }
                element->currentAction = nullptr;
            }
        }
        // Read after the steps, which may have added or removed other entries, and before this
        // entry can be freed.
        auto* next = static_cast<_hashElement*>(element->hh.next);
        // The count is checked again because a step can empty the list and then add a new action
        // to the same target; such an entry stays.
        if (m_bCurrentTargetSalvaged && (element->actions == nullptr || element->actions->num == 0)) {
            deleteHashElement(element);
        }
        element = next;
    }
    m_pCurrentTarget = nullptr;
}

}  // namespace gx
