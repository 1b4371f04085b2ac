/*
 * Drives the per-frame updates and the timers of engine objects from one update call. Update
 * targets sit in three linked lists for negative, zero and positive priority, timers in an array
 * per target, and two hash tables lead from a target to its entries and hold a reference on it.
 * Each update scales the time step, walks the lists in that order, runs the timers and then frees
 * marked entries. So that callbacks can unschedule themselves, update entries are just marked
 * during an update, and a running timer and its target's element are kept until the step is over.
 */
#include "engine/GXScheduler.h"

#include "engine/GXMacros.h"
#include "engine/platform/GXEngineThread.h"
#include "engine/support/gxArray.h"

#include <uthash.h>
#include <utlist.h>
#include <cstdlib>

namespace gx {

// One per-frame update target, linked in exactly one of the three priority lists.
struct _listEntry {
    _listEntry* prev;
    _listEntry* next;
    GXObject* target;  // the hash entry holds the reference
    int priority;
    bool paused;
    bool markedForDeletion;
};

// Finds a target's update entry. Keyed by the whole target pointer.
struct _hashUpdateEntry {
    // Address of the scheduler's head pointer, since unlinking the first entry has to change the
    // head.
    _listEntry** list;
    _listEntry* entry;
    GXObject* target;  // retained
    UT_hash_handle hh;
};

// The timers of one target. Keyed by the whole target pointer.
struct _hashSelectorEntry {
    gxArray* timers;
    GXObject* target;  // retained
    int timerIndex;    // may go to -1 when the timer at 0 removes itself
    GXTimer* currentTimer;
    // True once an extra reference was taken on currentTimer; runTimers drops it after the step.
    bool currentTimerSalvaged;
    bool paused;
    UT_hash_handle hh;
};

// ---- GXTimer ----

GXTimer* GXTimer::timerWithTarget(GXObject* target, SEL_SCHEDULE selector, float seconds, unsigned int repeat,
                                  float delay) {
    return gxCreateWith(new GXTimer(),
                        [&](GXTimer* t) { return t->initWithTarget(target, selector, seconds, repeat, delay); });
}

bool GXTimer::initWithTarget(GXObject* target, SEL_SCHEDULE selector, float seconds, unsigned int repeat, float delay) {
    m_pTarget = target;
    m_pfnSelector = selector;
    m_fElapsed = 0.0f;
    m_fInterval = seconds;
    m_fDelay = delay;
    m_bUseDelay = delay > 0.0f;
    m_uRepeat = repeat;
    m_bRunForever = repeat == kGXRepeatForever;
    m_uTimesExecuted = 0;
    return true;
}

void GXTimer::update(float dt) {
    m_fElapsed += dt;
    bool fire = false;
    if (m_bUseDelay) {
        if (m_fElapsed >= m_fDelay) {
            fire = true;
            // What is left over from the delay counts towards the first interval: with a delay of
            // 1 and steps of 0.75, the timer fires at 1.5 and keeps 0.5.
            m_fElapsed -= m_fDelay;
            m_bUseDelay = false;
        }
    } else if (m_fElapsed >= m_fInterval) {
        fire = true;
        // The overshoot is dropped, so an interval of 1 with steps of 0.75 fires every 1.5; a long
        // step still fires just once.
        m_fElapsed = 0.0f;
    }
    if (!fire) return;
    ++m_uTimesExecuted;
    // The callback gets the nominal interval, not the time that has really passed.
    if (m_pTarget != nullptr && m_pfnSelector != nullptr) (m_pTarget->*m_pfnSelector)(m_fInterval);
    // The repeat count comes on top of the first run: with 2 the timer runs three times, as 3 is
    // the first count above 2. The fields are read after the callback, so a timer that removed
    // itself there must still be alive.
    if (!m_bRunForever && m_uTimesExecuted > m_uRepeat && m_pScheduler != nullptr) {
        m_pScheduler->unscheduleSelector(m_pfnSelector, m_pTarget);
    }
}

// ---- GXScheduler ----

GXScheduler::GXScheduler() = default;

GXScheduler::~GXScheduler() { unscheduleAll(); }

void GXScheduler::removeHashElement(_hashSelectorEntry* element) {
    GXObject* target = element->target;
    gxArrayFree(element->timers);
    HASH_DEL(m_pHashForTimers, element);
    std::free(element);
    // Comes last, on a saved pointer: it may destroy the target, whose destructor may call the
    // scheduler again and must find the table already without this element.
    target->release();
}

void GXScheduler::removeUpdateFromHash(_listEntry* entry) {
    _hashUpdateEntry* element = nullptr;
    GXObject* target = entry->target;
    HASH_FIND_PTR(m_pHashForUpdates, &target, element);
    if (element == nullptr) return;
    GX_ASSERT(element->entry->prev != nullptr, "(element->entry)->prev != NULL");
    _listEntry* removed = element->entry;
    // Priority 0 entries are appended without a record in m_priorityTails, so there is nothing to
    // mend for them.
    if (removed->priority != 0) {
        auto tail = m_priorityTails.find(removed->priority);
        if (tail != m_priorityTails.end() && tail->second == removed) {
            // The head's prev link is the list's tail, not an earlier entry.
            if (removed != *element->list && removed->prev->priority == removed->priority) {
                // The neighbour before it has the same priority and becomes its last entry;
                // without such a neighbour the priority leaves the map.
                tail->second = removed->prev;
            } else {
                m_priorityTails.erase(tail);
            }
        }
    }
    DL_DELETE(*element->list, element->entry);
    std::free(element->entry);
    HASH_DEL(m_pHashForUpdates, element);
    std::free(element);
    target->release();
}

namespace {
// Files the target's update entry under the target; the target is retained while it is there.
void addUpdateHashEntry(_hashUpdateEntry*& hash, _listEntry** list, GXObject* target, _listEntry* entry) {
    auto* hashEntry = static_cast<_hashUpdateEntry*>(std::calloc(1, sizeof(_hashUpdateEntry)));
    hashEntry->target = target;
    target->retain();
    hashEntry->list = list;
    hashEntry->entry = entry;
    // The table hashes the target field, so that field has to be filled in before this call.
    HASH_ADD_PTR(hash, target, hashEntry);
}
}  // namespace

void GXScheduler::priorityIn(_listEntry** list, GXObject* target, int priority, bool paused) {
    auto* entry = static_cast<_listEntry*>(std::calloc(1, sizeof(_listEntry)));
    entry->target = target;
    entry->priority = priority;
    entry->paused = paused;
    entry->markedForDeletion = false;

    // After every entry of an equal or smaller priority (of the same sign: one list each),
    // that is right after the last entry of the greatest such priority.
    _listEntry* after = nullptr;
    // With priorities 1, 2, 2, 5 in the list, a new 2 or 3 finds 5 here and steps back to the tail
    // of 2, so it lands between the second 2 and the 5. A new 1 with just -3 in the map steps back
    // to -3, fails the sign test and becomes the head of its own list.
    auto it = m_priorityTails.upper_bound(priority);
    if (it != m_priorityTails.begin()) {
        --it;
        if ((it->first < 0) == (priority < 0)) after = it->second;
    }
    if (after == nullptr) {
        DL_PREPEND(*list, entry);
    } else if (after->next == nullptr) {
        DL_APPEND(*list, entry);
    } else {
        DL_PREPEND_ELEM(*list, after->next, entry);
    }
    m_priorityTails[priority] = entry;

    addUpdateHashEntry(m_pHashForUpdates, list, target, entry);
}

void GXScheduler::appendIn(_listEntry** list, GXObject* target, bool paused) {
    auto* entry = static_cast<_listEntry*>(std::calloc(1, sizeof(_listEntry)));
    entry->target = target;
    entry->paused = paused;
    entry->markedForDeletion = false;
    DL_APPEND(*list, entry);

    addUpdateHashEntry(m_pHashForUpdates, list, target, entry);
}

void GXScheduler::scheduleUpdateForTarget(GXObject* target, int priority, bool paused) {
    GX_ASSERT_ENGINE_THREAD();
    if (target == nullptr) return;
    _hashUpdateEntry* hashEntry = nullptr;
    HASH_FIND_PTR(m_pHashForUpdates, &target, hashEntry);
    if (hashEntry != nullptr) {
        // Scheduling again revives an entry marked earlier in this update. It keeps its place and
        // priority; just the paused flag is taken over.
        hashEntry->entry->markedForDeletion = false;
        hashEntry->entry->paused = paused;
        return;
    }
    if (priority == 0) {
        appendIn(&m_pUpdates0List, target, paused);
    } else if (priority < 0) {
        priorityIn(&m_pUpdatesNegList, target, priority, paused);
    } else {
        priorityIn(&m_pUpdatesPosList, target, priority, paused);
    }
}

void GXScheduler::unscheduleUpdateForTarget(const GXObject* target) {
    GX_ASSERT_ENGINE_THREAD();
    if (target == nullptr) return;
    _hashUpdateEntry* element = nullptr;
    HASH_FIND_PTR(m_pHashForUpdates, &target, element);
    if (element == nullptr) return;
    if (m_bUpdateHashLocked) {
        // The lists may be mid-walk, and freeing an entry could pull away the one DL_FOREACH_SAFE
        // has already fetched as next.
        element->entry->markedForDeletion = true;
    } else {
        removeUpdateFromHash(element->entry);
    }
}

void GXScheduler::scheduleSelector(SEL_SCHEDULE selector, GXObject* target, float interval, unsigned int repeat,
                                   float delay, bool paused) {
    GX_ASSERT_ENGINE_THREAD();
    if (selector == nullptr || target == nullptr) return;
    _hashSelectorEntry* element = nullptr;
    HASH_FIND_PTR(m_pHashForTimers, &target, element);
    if (element == nullptr) {
        element = static_cast<_hashSelectorEntry*>(std::calloc(1, sizeof(_hashSelectorEntry)));
        element->target = target;
        target->retain();
        HASH_ADD_PTR(m_pHashForTimers, target, element);
        // Pausing goes by target, so a target that already has an element keeps its state and the
        // argument is not used.
        element->paused = paused;
    }
    if (element->timers == nullptr) {
        element->timers = gxArrayNew(10);
    } else {
        for (unsigned int i = 0; i < element->timers->num; ++i) {
            auto* timer = static_cast<GXTimer*>(element->timers->arr[i]);
            if (timer->getSelector() == selector) {
                // There is one timer per selector and target: a second call changes the interval
                // and leaves the repeat, delay and paused arguments unused.
                timer->setInterval(interval);
                return;
            }
        }
        gxArrayEnsureExtraCapacity(element->timers, 1);
    }
    auto* timer = new GXTimer();
    timer->initWithTarget(target, selector, interval, repeat, delay);
    // Lets the timer unschedule itself once its runs are done.
    timer->setScheduler(this);
    gxArrayAppendObject(element->timers, timer);
    timer->release();
}

void GXScheduler::unscheduleSelector(SEL_SCHEDULE selector, GXObject* target) {
    GX_ASSERT_ENGINE_THREAD();
    if (selector == nullptr || target == nullptr) return;
    _hashSelectorEntry* element = nullptr;
    HASH_FIND_PTR(m_pHashForTimers, &target, element);
    if (element == nullptr || element->timers == nullptr) return;
    for (unsigned int i = 0; i < element->timers->num; ++i) {
        auto* timer = static_cast<GXTimer*>(element->timers->arr[i]);
        if (timer->getSelector() != selector) continue;
        if (timer == element->currentTimer && !element->currentTimerSalvaged) {
            // Running its own step: keep it alive until the step returns.
            element->currentTimer->retain();
            element->currentTimerSalvaged = true;
        }
        gxArrayRemoveObjectAtIndex(element->timers, i, true);
        // Later timers move down one place, so the running index follows. If the timer at 1
        // removes the one at 0, the index becomes 0 and the loop goes on with 1, which was 2
        // before; nothing is skipped.
        if (element->timerIndex >= static_cast<int>(i)) --element->timerIndex;
        if (element->timers->num == 0) {
            // runTimers still needs this element for its loop and its next link, so it frees the
            // element itself after the steps.
            if (m_pCurrentTarget == element) {
                m_bCurrentTargetSalvaged = true;
            } else {
                removeHashElement(element);
            }
        }
        return;
    }
}

void GXScheduler::unscheduleAllForTarget(GXObject* target) {
    GX_ASSERT_ENGINE_THREAD();
    if (target == nullptr) return;
    _hashSelectorEntry* element = nullptr;
    HASH_FIND_PTR(m_pHashForTimers, &target, element);
    if (element != nullptr) {
        if (element->timers != nullptr) {
            // A timer that clears its own target is about to leave the array, which may hold its
            // last reference.
            if (element->currentTimer != nullptr && !element->currentTimerSalvaged &&
                gxArrayContainsObject(element->timers, element->currentTimer)) {
                element->currentTimer->retain();
                element->currentTimerSalvaged = true;
            }
            gxArrayRemoveAllObjects(element->timers);
        }
        if (m_pCurrentTarget == element) {
            m_bCurrentTargetSalvaged = true;
        } else {
            removeHashElement(element);
        }
    }
    // The timers' element may have held the last reference, so from here the target serves just as
    // a lookup key; an update entry has a reference of its own.
    unscheduleUpdateForTarget(target);
}

void GXScheduler::unscheduleAll() { unscheduleAllWithMinPriority(kGXPrioritySystem); }

void GXScheduler::unscheduleAllWithMinPriority(int minPriority) {
    GX_ASSERT_ENGINE_THREAD();
    for (_hashSelectorEntry* element = m_pHashForTimers; element != nullptr;) {
        _hashSelectorEntry* next = static_cast<_hashSelectorEntry*>(element->hh.next);
        // Timers carry no priority, so minPriority does not spare them. The next element was
        // fetched first because this call may free the current one.
        unscheduleAllForTarget(element->target);
        element = next;
    }
    _listEntry* entry = nullptr;
    _listEntry* tmp = nullptr;
    // With -5 the negative entries from -5 up go, -10 stays, and both other lists are emptied;
    // with 3 just the positive entries from 3 up go.
    if (minPriority < 0) {
        DL_FOREACH_SAFE(m_pUpdatesNegList, entry, tmp) {
            if (entry->priority >= minPriority) unscheduleUpdateForTarget(entry->target);
        }
    }
    if (minPriority <= 0) {
        DL_FOREACH_SAFE(m_pUpdates0List, entry, tmp) { unscheduleUpdateForTarget(entry->target); }
    }
    DL_FOREACH_SAFE(m_pUpdatesPosList, entry, tmp) {
        if (entry->priority >= minPriority) unscheduleUpdateForTarget(entry->target);
    }
}

namespace {
// Marks the target's timers and update entry, where it has them, as paused or running.
void setTargetPaused(_hashSelectorEntry* timers, _hashUpdateEntry* updates, GXObject* target, bool paused) {
    if (target == nullptr) return;
    _hashSelectorEntry* element = nullptr;
    HASH_FIND_PTR(timers, &target, element);
    // A paused timer gets no update calls, so its elapsed time stands still and after resuming it
    // waits for the rest of its interval.
    if (element != nullptr) element->paused = paused;
    _hashUpdateEntry* update = nullptr;
    HASH_FIND_PTR(updates, &target, update);
    if (update != nullptr) update->entry->paused = paused;
}
}  // namespace

void GXScheduler::pauseTarget(GXObject* target) {
    GX_ASSERT_ENGINE_THREAD();
    setTargetPaused(m_pHashForTimers, m_pHashForUpdates, target, true);
}

void GXScheduler::resumeTarget(GXObject* target) {
    GX_ASSERT_ENGINE_THREAD();
    setTargetPaused(m_pHashForTimers, m_pHashForUpdates, target, false);
}

bool GXScheduler::isTargetPaused(GXObject* target) const {
    if (target == nullptr) return false;
    _hashSelectorEntry* element = nullptr;
    HASH_FIND_PTR(m_pHashForTimers, &target, element);
    if (element != nullptr) return element->paused;
    _hashUpdateEntry* update = nullptr;
    HASH_FIND_PTR(m_pHashForUpdates, &target, update);
    return update != nullptr && update->entry->paused;
}

bool GXScheduler::isScheduledForUpdate(const GXObject* target) const {
    _hashUpdateEntry* update = nullptr;
    HASH_FIND_PTR(m_pHashForUpdates, &target, update);
    // A marked entry stays linked until the update ends but already counts as unscheduled.
    return update != nullptr && !update->entry->markedForDeletion;
}

bool GXScheduler::isScheduledSelector(SEL_SCHEDULE selector, GXObject* target) const {
    _hashSelectorEntry* element = nullptr;
    HASH_FIND_PTR(m_pHashForTimers, &target, element);
    if (element == nullptr || element->timers == nullptr) return false;
    for (unsigned int i = 0; i < element->timers->num; ++i) {
        if (static_cast<GXTimer*>(element->timers->arr[i])->getSelector() == selector) return true;
    }
    return false;
}

void GXScheduler::update(float dt) {
    GX_ASSERT_ENGINE_THREAD();
    // Stays set through the lists, the timers and the final removal, so unscheduling an update
    // from any of those callbacks marks the entry and frees nothing.
    m_bUpdateHashLocked = true;
    if (m_fTimeScale != 1.0f) dt *= m_fTimeScale;

    // Per-frame updates. Removals are only marked while the lists are walked.
    _listEntry* entry = nullptr;
    _listEntry* tmp = nullptr;
    // The next entry is fetched before the callback runs, so one linked directly behind the
    // running entry is not reached in this walk.
    DL_FOREACH_SAFE(m_pUpdatesNegList, entry, tmp) {
        if (!entry->paused && !entry->markedForDeletion) entry->target->update(dt);
    }
    DL_FOREACH_SAFE(m_pUpdates0List, entry, tmp) {
        if (!entry->paused && !entry->markedForDeletion) entry->target->update(dt);
    }
    DL_FOREACH_SAFE(m_pUpdatesPosList, entry, tmp) {
        if (!entry->paused && !entry->markedForDeletion) entry->target->update(dt);
    }

    runTimers(dt);
    removeMarkedUpdates();

    m_bUpdateHashLocked = false;
    // Cleared so that later unschedule calls free an emptied element at once and do not leave it
    // to runTimers.
    m_pCurrentTarget = nullptr;
}

// A timer or target removed during its own step is kept alive until it returns.
void GXScheduler::runTimers(float dt) {
    for (_hashSelectorEntry* element = m_pHashForTimers; element != nullptr;) {
        m_pCurrentTarget = element;
        m_bCurrentTargetSalvaged = false;
        if (!element->paused && element->timers != nullptr) {
            for (element->timerIndex = 0; element->timerIndex < static_cast<int>(element->timers->num);
                 ++element->timerIndex) {
                element->currentTimer = static_cast<GXTimer*>(element->timers->arr[element->timerIndex]);
                element->currentTimerSalvaged = false;
                element->currentTimer->update(dt);
                if (element->currentTimerSalvaged) element->currentTimer->release();
                element->currentTimer = nullptr;
            }
        }
        // Read after the steps, which may have added or removed other targets, and before this
        // element can be freed.
        _hashSelectorEntry* next = static_cast<_hashSelectorEntry*>(element->hh.next);
        // The count is checked again because a step may remove the last timer and then schedule a
        // new one, in which case the element stays.
        if (m_bCurrentTargetSalvaged && (element->timers == nullptr || element->timers->num == 0)) {
            removeHashElement(element);
        }
        element = next;
    }
}

// The per-frame updates marked for removal while the lists were walked.
void GXScheduler::removeMarkedUpdates() {
    _listEntry* entry = nullptr;
    _listEntry* tmp = nullptr;
    DL_FOREACH_SAFE(m_pUpdatesNegList, entry, tmp) {
        // Releasing a target here may run a destructor that unschedules other targets. As the lock
        // is still set, those are just marked, which keeps the fetched next entry valid; one
        // already passed is freed in the next update.
        if (entry->markedForDeletion) removeUpdateFromHash(entry);
    }
    DL_FOREACH_SAFE(m_pUpdates0List, entry, tmp) {
        if (entry->markedForDeletion) removeUpdateFromHash(entry);
    }
    DL_FOREACH_SAFE(m_pUpdatesPosList, entry, tmp) {
        if (entry->markedForDeletion) removeUpdateFromHash(entry);
    }
}

}  // namespace gx
