/*
 * Hands the phases of touches to registered delegates, kept in two lists of ascending priority.
 * The four public phase methods lead to touches(), which first offers touches one by one to the
 * targeted handlers and then passes those not swallowed, as a set, to the standard handlers.
 * Callbacks may add or remove delegates, so during a dispatch such changes are only queued, and
 * applyPendingChanges carries them out when the outermost dispatch ends. init must run before
 * registration or dispatch, because it creates the lists.
 */
#include "engine/touch_dispatcher/GXTouchDispatcher.h"

#include "engine/GXArray.h"
#include "engine/GXSet.h"
#include "engine/GXTouch.h"
#include "engine/support/gxArray.h"
#include "engine/touch_dispatcher/GXTouchDelegateProtocol.h"
#include "engine/touch_dispatcher/GXTouchHandler.h"

#include <vector>

namespace gx {

namespace {

// The caller owns the returned array and must release it.
GXArray* newArray(unsigned int capacity) {
    auto* array = new GXArray();
    array->initWithCapacity(capacity);
    return array;
}

}  // namespace

GXTouchDispatcher::~GXTouchDispatcher() {
    if (m_pTargetedHandlers != nullptr) m_pTargetedHandlers->release();
    if (m_pStandardHandlers != nullptr) m_pStandardHandlers->release();
    if (m_pHandlersToAdd != nullptr) m_pHandlersToAdd->release();
    if (m_pHandlersToRemove != nullptr) gxCArrayFree(m_pHandlersToRemove);
}

bool GXTouchDispatcher::init() {
    if (m_pTargetedHandlers == nullptr) m_pTargetedHandlers = newArray(8);
    if (m_pStandardHandlers == nullptr) m_pStandardHandlers = newArray(4);
    if (m_pHandlersToAdd == nullptr) m_pHandlersToAdd = newArray(8);
    if (m_pHandlersToRemove == nullptr) m_pHandlersToRemove = gxCArrayNew(8);
    m_nLockDepth = 0;
    m_bToAdd = m_bToRemove = m_bToQuit = false;
    m_bDispatchEvents = true;
    return true;
}

// ---- Registration ----

void GXTouchDispatcher::forceAddHandler(GXTouchHandler* handler, GXArray* list) {
    // Counting the handlers of lower priority gives the position, so the list stays ascending and
    // a newcomer goes ahead of its equals: a 5 added to 0, 5, 5, 10 lands at index 1. The loop
    // runs to the end because a handler of the same delegate may stand anywhere; if there is one,
    // the earlier registration stays unchanged.
    unsigned int index = 0;
    for (GXObject* object : *list) {
        auto* existing = static_cast<GXTouchHandler*>(object);
        if (existing->getDelegate() == handler->getDelegate()) return;
        if (existing->getPriority() < handler->getPriority()) ++index;
    }
    list->insertObject(handler, index);
}

// Adds at once when not dispatching; otherwise a pending removal of the delegate is cancelled,
// or the handler waits until the dispatch ends.
void GXTouchDispatcher::addHandler(GXTouchHandler* handler, GXTouchDelegate* delegate, GXArray* list) {
    if (handler == nullptr) return;
    if (!isLocked()) {
        forceAddHandler(handler, list);
        return;
    }
    // The handler still in the list simply stays, with its own priority; the new one is not used.
    if (gxCArrayContainsValue(m_pHandlersToRemove, delegate)) {
        gxCArrayRemoveValue(m_pHandlersToRemove, delegate);
        return;
    }
    m_pHandlersToAdd->addObject(handler);
    m_bToAdd = true;
}

void GXTouchDispatcher::addStandardDelegate(GXTouchDelegate* delegate, int priority) {
    if (delegate == nullptr) return;
    GXTouchHandler* handler = GXStandardTouchHandler::handlerWithDelegate(delegate, priority);
    addHandler(handler, delegate, m_pStandardHandlers);
}

void GXTouchDispatcher::addTargetedDelegate(GXTouchDelegate* delegate, int priority, bool swallowsTouches) {
    if (delegate == nullptr) return;
    GXTouchHandler* handler = GXTargetedTouchHandler::handlerWithDelegate(delegate, priority, swallowsTouches);
    addHandler(handler, delegate, m_pTargetedHandlers);
}

void GXTouchDispatcher::forceRemoveDelegate(GXTouchDelegate* delegate) {
    if (GXTouchHandler* handler = findHandler(m_pStandardHandlers, delegate)) {
        m_pStandardHandlers->removeObject(handler);
    }
    // A delegate may be in both lists. Removing the first handler may already have destroyed the
    // delegate, but findHandler only compares the address and does not follow it.
    if (GXTouchHandler* handler = findHandler(m_pTargetedHandlers, delegate)) {
        m_pTargetedHandlers->removeObject(handler);
    }
}

void GXTouchDispatcher::removeDelegate(GXTouchDelegate* delegate) {
    if (delegate == nullptr) return;
    if (!isLocked()) {
        forceRemoveDelegate(delegate);
        return;
    }
    // This delegate was added during the same dispatch and is still waiting, so dropping the
    // queued handler is enough.
    if (GXTouchHandler* pending = findHandler(m_pHandlersToAdd, delegate)) {
        m_pHandlersToAdd->removeObject(pending);
        return;
    }
    // Only a registered delegate is remembered: its handler keeps it alive until the
    // removal is applied, so the pointer kept here never outlives the object it names.
    if (findHandler(delegate) == nullptr) return;
    // Stored once, so that addHandler can cancel the removal by taking out one entry.
    if (!gxCArrayContainsValue(m_pHandlersToRemove, delegate)) gxCArrayAppendValue(m_pHandlersToRemove, delegate);
    m_bToRemove = true;
}

void GXTouchDispatcher::forceRemoveAllDelegates() {
    m_pStandardHandlers->removeAllObjects();
    m_pTargetedHandlers->removeAllObjects();
}

void GXTouchDispatcher::removeAllDelegates() {
    if (!isLocked()) {
        forceRemoveAllDelegates();
    } else {
        m_bToQuit = true;
    }
}

GXTouchHandler* GXTouchDispatcher::findHandler(GXArray* list, GXTouchDelegate* delegate) {
    for (GXObject* object : *list) {
        auto* handler = static_cast<GXTouchHandler*>(object);
        if (handler->getDelegate() == delegate) return handler;
    }
    return nullptr;
}

GXTouchHandler* GXTouchDispatcher::findHandler(GXTouchDelegate* delegate) {
    if (GXTouchHandler* handler = findHandler(m_pTargetedHandlers, delegate)) return handler;
    return findHandler(m_pStandardHandlers, delegate);
}

void GXTouchDispatcher::applyPendingChanges() {
    // Each pending list is taken out before it is worked off: releasing a handler may
    // destroy its delegate, whose destructor may register or remove delegates again.
    if (m_bToRemove) {
        m_bToRemove = false;
        std::vector<GXTouchDelegate*> removals;
        removals.reserve(m_pHandlersToRemove->num);
        for (unsigned int i = 0; i < m_pHandlersToRemove->num; ++i) {
            removals.push_back(static_cast<GXTouchDelegate*>(m_pHandlersToRemove->arr[i]));
        }
        gxCArrayRemoveAllValues(m_pHandlersToRemove);
        for (GXTouchDelegate* delegate : removals) forceRemoveDelegate(delegate);
    }
    if (m_bToAdd) {
        m_bToAdd = false;
        GXArray* pending = m_pHandlersToAdd;
        m_pHandlersToAdd = newArray(8);
        for (GXObject* object : *pending) {
            // The handler's own type tells which list it was meant for; the queue does not record
            // it.
            if (dynamic_cast<GXTargetedTouchHandler*>(object) != nullptr) {
                forceAddHandler(static_cast<GXTouchHandler*>(object), m_pTargetedHandlers);
            } else {
                forceAddHandler(static_cast<GXTouchHandler*>(object), m_pStandardHandlers);
            }
        }
        pending->release();
    }
    // Comes last, so handlers just taken from the pending list are removed as well.
    if (m_bToQuit) {
        m_bToQuit = false;
        forceRemoveAllDelegates();
    }
}

// ---- Dispatch ----

void GXTouchDispatcher::touches(GXSet* touches, GXEvent* event, unsigned int index) {
    if (touches == nullptr || index >= gxTouchMax) return;
    retain();  // a callback may purge the director, which releases us
    // Counts nested dispatches, since a callback may start another one. Only the outermost applies
    // the queued changes, when no loop over the handler lists is running any more.
    ++m_nLockDepth;

    const unsigned int targetedCount = m_pTargetedHandlers->count();
    const unsigned int standardCount = m_pStandardHandlers->count();
    // A copy is needed only when swallowed touches must be hidden from standard handlers. With
    // touches A and B and a targeted handler that swallows A, standard handlers get only B; if
    // both are swallowed, they are not called at all.
    const bool needsMutableSet = targetedCount > 0 && standardCount > 0;
    GXSet* working = needsMutableSet ? touches->mutableCopy() : touches;
    // The incoming set is not changed here; swallowed touches leave the private copy.
    if (targetedCount > 0) dispatchToTargeted(touches, needsMutableSet ? working : nullptr, event, index);
    if (standardCount > 0 && working->count() > 0) dispatchToStandard(working, event, index);

    if (needsMutableSet) working->release();
    // Has to precede release(), which may destroy this object.
    if (--m_nLockDepth == 0) applyPendingChanges();
    release();
}

// Asks the targeted handlers about each touch in priority order. A handler that takes the touch
// without swallowing it lets the next ones see it too; a swallowing one ends the search.
void GXTouchDispatcher::dispatchToTargeted(GXSet* touches, GXSet* unswallowed, GXEvent* event, unsigned int index) {
    for (GXObject* member : *touches) {
        auto* touch = static_cast<GXTouch*>(member);
        for (GXObject* object : *m_pTargetedHandlers) {
            auto* handler = static_cast<GXTargetedTouchHandler*>(object);
            if (offerTouch(handler, touch, event, index) && handler->isSwallowsTouches()) {
                if (unswallowed != nullptr) unswallowed->removeObject(touch);
                break;
            }
        }
    }
}

// Tells whether the handler holds the touch: at its beginning by the delegate's answer, later by
// the set of claimed touches. A delegate that refused a touch at its beginning therefore gets none
// of its later phases.
bool GXTouchDispatcher::offerTouch(GXTargetedTouchHandler* handler, GXTouch* touch, GXEvent* event,
                                   unsigned int index) {
    GXTouchDelegate* delegate = handler->getDelegate();
    GXSet* claimed = handler->getClaimedTouches();
    if (index == GXTOUCHBEGAN) {
        const bool held = delegate->gxTouchBegan(touch, event);
        if (held) claimed->addObject(touch);
        return held;
    }
    if (!claimed->containsObject(touch)) return false;
    switch (index) {
        case GXTOUCHMOVED: delegate->gxTouchMoved(touch, event); break;
        case GXTOUCHENDED:
            delegate->gxTouchEnded(touch, event);
            // The claim ends with the touch, yet true is still returned below, so a swallowing
            // handler hides this last phase from the others too.
            claimed->removeObject(touch);
            break;
        default:
            delegate->gxTouchCancelled(touch, event);
            claimed->removeObject(touch);
            break;
    }
    return true;
}

// The delegates share one set object, so a change made to it by one is seen by the next.
void GXTouchDispatcher::dispatchToStandard(GXSet* touches, GXEvent* event, unsigned int index) {
    for (GXObject* object : *m_pStandardHandlers) {
        GXTouchDelegate* delegate = static_cast<GXTouchHandler*>(object)->getDelegate();
        switch (index) {
            case GXTOUCHBEGAN: delegate->gxTouchesBegan(touches, event); break;
            case GXTOUCHMOVED: delegate->gxTouchesMoved(touches, event); break;
            case GXTOUCHENDED: delegate->gxTouchesEnded(touches, event); break;
            default: delegate->gxTouchesCancelled(touches, event); break;
        }
    }
}

// While m_bDispatchEvents is false, touches are dropped here and not kept for later. The other
// three phases do the same.
void GXTouchDispatcher::touchesBegan(GXSet* set, GXEvent* event) {
    if (m_bDispatchEvents) touches(set, event, GXTOUCHBEGAN);
}

void GXTouchDispatcher::touchesMoved(GXSet* set, GXEvent* event) {
    if (m_bDispatchEvents) touches(set, event, GXTOUCHMOVED);
}

void GXTouchDispatcher::touchesEnded(GXSet* set, GXEvent* event) {
    if (m_bDispatchEvents) touches(set, event, GXTOUCHENDED);
}

void GXTouchDispatcher::touchesCancelled(GXSet* set, GXEvent* event) {
    if (m_bDispatchEvents) touches(set, event, GXTOUCHCANCELLED);
}

}  // namespace gx
