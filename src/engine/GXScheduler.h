#pragma once
// Calls objects once per frame. Targets ask for their update(dt) every frame with a priority
// (lower first; equal priorities in order of registration) or for a selector of theirs at an
// interval (timers). Targets pause and resume as a whole; unscheduling while the frame step
// runs only marks the entry, which is unlinked after every list has run. The scheduler holds
// one reference to each scheduled target. Main thread only.

#include "engine/GXObject.h"
#include "engine/platform/GXEngineThread.h"

#include <climits>
#include <map>

namespace gx {

class GXScheduler;
struct _listEntry;
struct _hashUpdateEntry;
struct _hashSelectorEntry;

// A member function called by a timer with the elapsed seconds.
using SEL_SCHEDULE = void (GXObject::*)(float);
#define schedule_selector(_SELECTOR) static_cast<::gx::SEL_SCHEDULE>(&_SELECTOR)

// The priority of the engine's own per-frame work (the action manager): before all else.
constexpr int kGXPrioritySystem = INT_MIN;
// The smallest priority left to other targets.
constexpr int kGXPriorityNonSystemMin = kGXPrioritySystem + 1;
// A timer repeat count meaning "until unscheduled".
constexpr unsigned int kGXRepeatForever = UINT_MAX - 1;

// One selector of one target, called every `interval` seconds (0: every frame), after an
// optional first delay, `repeat` + 1 times or forever.
class GXTimer : public GXObject {
public:
    GXTimer() = default;
    static GXTimer* timerWithTarget(GXObject* target, SEL_SCHEDULE selector, float seconds = 0.0f,
                                    unsigned int repeat = kGXRepeatForever, float delay = 0.0f);
    bool initWithTarget(GXObject* target, SEL_SCHEDULE selector, float seconds, unsigned int repeat, float delay);
    // The scheduler that unschedules the timer after its last call (set when scheduled).
    void setScheduler(GXScheduler* scheduler) { m_pScheduler = scheduler; }

    float getInterval() const { return m_fInterval; }
    void setInterval(float interval) { m_fInterval = interval; }
    SEL_SCHEDULE getSelector() const { return m_pfnSelector; }
    GXObject* getTarget() const { return m_pTarget; }

    // Advances the timer by dt and calls the selector when due.
    void update(float dt) override;

private:
    GXObject* m_pTarget = nullptr;  // not retained: the scheduler's entry holds the target
    GXScheduler* m_pScheduler = nullptr;
    float m_fElapsed = 0.0f;
    bool m_bRunForever = true;
    bool m_bUseDelay = false;
    unsigned int m_uTimesExecuted = 0;
    unsigned int m_uRepeat = 0;
    float m_fDelay = 0.0f;
    float m_fInterval = 0.0f;
    SEL_SCHEDULE m_pfnSelector = nullptr;
};

class GXScheduler : public GXObject {
public:
    GXScheduler();
    ~GXScheduler() override;

    // The delta is multiplied by it when it is not exactly 1.
    float getTimeScale() const { return m_fTimeScale; }
    void setTimeScale(float timeScale) {
        GX_ASSERT_ENGINE_THREAD();
        m_fTimeScale = timeScale;
    }

    // The frame step: per-frame updates by priority, then timers, then the deferred removals.
    void update(float dt) override;

    // A target already scheduled keeps its priority; only its paused flag is set (and a
    // pending removal is cancelled).
    void scheduleUpdateForTarget(GXObject* target, int priority, bool paused);
    void unscheduleUpdateForTarget(const GXObject* target);

    // Calls target->*selector every `interval` seconds. An existing timer of the same
    // selector only takes the new interval.
    void scheduleSelector(SEL_SCHEDULE selector, GXObject* target, float interval, unsigned int repeat, float delay,
                          bool paused);
    void scheduleSelector(SEL_SCHEDULE selector, GXObject* target, float interval, bool paused) {
        scheduleSelector(selector, target, interval, kGXRepeatForever, 0.0f, paused);
    }
    void unscheduleSelector(SEL_SCHEDULE selector, GXObject* target);

    // Every timer and the per-frame update of the target.
    void unscheduleAllForTarget(GXObject* target);
    // Everything, the engine's own system-priority work included.
    void unscheduleAll();
    void unscheduleAllWithMinPriority(int minPriority);

    // Only existing entries are paused or resumed.
    void pauseTarget(GXObject* target);
    void resumeTarget(GXObject* target);
    bool isTargetPaused(GXObject* target) const;

    // Whether the target has a per-frame update or a timer (tests, diagnostics).
    bool isScheduledForUpdate(const GXObject* target) const;
    bool isScheduledSelector(SEL_SCHEDULE selector, GXObject* target) const;

private:
    void removeHashElement(_hashSelectorEntry* element);
    void removeUpdateFromHash(_listEntry* entry);
    // Steps every timer of every target that is not paused.
    void runTimers(float dt);
    void removeMarkedUpdates();
    void priorityIn(_listEntry** list, GXObject* target, int priority, bool paused);
    void appendIn(_listEntry** list, GXObject* target, bool paused);

    float m_fTimeScale = 1.0f;
    _listEntry* m_pUpdatesNegList = nullptr;
    _listEntry* m_pUpdates0List = nullptr;
    _listEntry* m_pUpdatesPosList = nullptr;
    _hashUpdateEntry* m_pHashForUpdates = nullptr;
    _hashSelectorEntry* m_pHashForTimers = nullptr;
    _hashSelectorEntry* m_pCurrentTarget = nullptr;
    bool m_bCurrentTargetSalvaged = false;
    bool m_bUpdateHashLocked = false;
    // The last entry of each non-zero priority in its list, so that an insertion does not walk
    // past every earlier entry of its priority.
    std::map<int, _listEntry*> m_priorityTails;
};

}  // namespace gx
