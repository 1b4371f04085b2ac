// The scheduler: per-frame updates by priority, deferred removal, pause and resume, timers,
// and targets told apart by their whole address.

#include "SceneTestSupport.h"

#include <sys/mman.h>

#include <algorithm>
#include <new>

using namespace gx;
using scenetest::DirectorTest;
using scenetest::ProbeNode;

namespace {

// A plain object that appends its id to a shared order on each update.
class Ordered : public GXObject {
public:
    // Keeps a pointer to the test's vector, which must outlive every update of this object.
    Ordered(int id, std::vector<int>* order) : m_id(id), m_order(order) {}
    void update(float) override {
        // The id is written before the hook runs, so a target that unschedules itself in the hook
        // is still on record as called.
        m_order->push_back(m_id);
        if (onUpdate) onUpdate();
    }
    std::function<void()> onUpdate;

private:
    int m_id;
    std::vector<int>* m_order;
};

class SchedulerTest : public DirectorTest {};

TEST_F(SchedulerTest, UpdatesRunByPriorityThenRegistrationAfterTheActionManager) {
    std::vector<int> order;
    const int priorities[] = {5, -3, 0, 2, 0, -3};
    std::vector<Ordered*> targets;
    for (int i = 0; i < 6; ++i) {
        // The test owns this reference and the scheduler takes its own, so each target is both
        // unscheduled and released at the end.
        targets.push_back(new Ordered(i, &order));
        scheduler()->scheduleUpdateForTarget(targets.back(), priorities[i], false);
    }
    // An action that runs notes -1: the action manager comes before everything.
    auto* marker = new Ordered(-1, &order);
    auto* node = ProbeNode::create("n");
    // The node must be running, or its action would stay paused and the marker would not be
    // called.
    node->onEnter();
    auto* action = scenetest::RecordingAction::create(10);
    // The marker isn't registered with the scheduler. The action calls it by hand, so its -1 shows
    // when the action manager had its turn: ahead even of the targets at priority -3.
    action->onUpdate = [&](float) { marker->update(0); };
    node->runAction(action);

    scheduler()->update(0.1f);
    // Priorities -3, -3, 0, 0, 2, 5 are the targets 1, 5, 2, 4, 3, 0.
    EXPECT_EQ(order, (std::vector<int>{-1, 1, 5, 2, 4, 3, 0}));

    for (auto* t : targets) {
        scheduler()->unscheduleUpdateForTarget(t);
        t->release();
    }
    marker->release();
    // Ends the action, whose hook refers to the marker and the local order vector.
    node->cleanup();
}

// Insertions and removals in any mix keep the order a stable sort by priority would give.
TEST_F(SchedulerTest, OrderHoldsThroughMixedInsertionsAndRemovals) {
    std::vector<int> order;
    std::vector<Ordered*> targets;
    std::vector<std::pair<int, int>> model;  // (priority, id) in registration order
    // A fixed seed gives the same mix on each run, so a failure can be repeated. The unsigned
    // arithmetic wraps around, which is well defined.
    unsigned int seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    for (int id = 0; id < 300; ++id) {
        targets.push_back(new Ordered(id, &order));
        // Gives priorities from -4 to 4. With nine values for 300 targets many are equal, so ties
        // are tested heavily.
        const int priority = static_cast<int>(next() % 9) - 4;
        scheduler()->scheduleUpdateForTarget(targets.back(), priority, false);
        model.emplace_back(priority, id);
        // About one step in three also removes an entry. The check for an empty model protects the
        // modulo below from dividing by zero.
        if (next() % 3 == 0 && !model.empty()) {
            const size_t victim = next() % model.size();
            // The victim is a position in the model, which shifts as entries are erased; the id
            // stored there is the fixed index into the targets.
            scheduler()->unscheduleUpdateForTarget(targets[static_cast<size_t>(model[victim].second)]);
            model.erase(model.begin() + static_cast<long>(victim));
        }
    }
    // Compares priorities alone, and the stable sort leaves equal ones in the order of
    // registration.
    std::stable_sort(model.begin(), model.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<int> expected;
    for (const auto& entry : model) expected.push_back(entry.second);
    scheduler()->update(0.1f);
    EXPECT_EQ(order, expected);
    for (auto* t : targets) {
        // Some of these were already removed in the loop above, so unscheduling a target that has
        // no entry must do nothing.
        scheduler()->unscheduleUpdateForTarget(t);
        t->release();
    }
}

TEST_F(SchedulerTest, TargetRemovedInItsOwnUpdateIsSkippedAndReleasedAfterThePass) {
    std::vector<int> order;
    auto* a = new Ordered(1, &order);
    auto* b = new Ordered(2, &order);
    auto* c = new Ordered(3, &order);
    scheduler()->scheduleUpdateForTarget(a, 0, false);
    scheduler()->scheduleUpdateForTarget(b, 0, false);
    scheduler()->scheduleUpdateForTarget(c, 1, false);
    bool heldDuringPass = false;
    a->onUpdate = [&] {
        scheduler()->unscheduleUpdateForTarget(a);
        scheduler()->unscheduleUpdateForTarget(c);  // marked before its turn: not called
        // One reference is the test's and one the scheduler's. It must still be 2 here, because
        // the scheduler is in the middle of calling this object.
        heldDuringPass = a->retainCount() == 2;
    };
    // Checked again from the next target's update, to show that the reference is kept until the
    // pass ends and not just until the call on the first target returns.
    b->onUpdate = [&] { heldDuringPass = heldDuringPass && a->retainCount() == 2; };
    scheduler()->update(0.1f);
    // The third target has priority 1 and would have run last, but it was unscheduled before its
    // turn came.
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_TRUE(heldDuringPass);
    // After the pass the scheduler has let go of both removed targets, and the test's own
    // references remain.
    EXPECT_EQ(a->retainCount(), 1u);
    EXPECT_EQ(c->retainCount(), 1u);
    EXPECT_FALSE(scheduler()->isScheduledForUpdate(a));

    order.clear();
    scheduler()->update(0.1f);
    EXPECT_EQ(order, (std::vector<int>{2}));
    scheduler()->unscheduleUpdateForTarget(b);
    for (auto* t : {a, b, c}) t->release();
}

TEST_F(SchedulerTest, RescheduleKeepsPriorityAndCancelsAPendingRemoval) {
    std::vector<int> order;
    auto* a = new Ordered(1, &order);
    auto* b = new Ordered(2, &order);
    scheduler()->scheduleUpdateForTarget(a, 5, false);
    scheduler()->scheduleUpdateForTarget(b, 1, false);
    scheduler()->scheduleUpdateForTarget(a, -5, true);  // priority kept, paused taken
    scheduler()->update(0.1f);
    // The first target is paused by the second registration, so only the other one runs.
    EXPECT_EQ(order, (std::vector<int>{2}));

    scheduler()->resumeTarget(a);
    b->onUpdate = [&] {
        scheduler()->unscheduleUpdateForTarget(a);
        // The removal is still pending when the target is registered again, so its entry is
        // revived as it was. It keeps priority 5 instead of taking 0 and has its turn later in
        // this same pass, which gives the order 2, 1.
        scheduler()->scheduleUpdateForTarget(a, 0, false);
    };
    order.clear();
    scheduler()->update(0.1f);
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
    EXPECT_TRUE(scheduler()->isScheduledForUpdate(a));
    b->onUpdate = nullptr;
    scheduler()->unscheduleAllForTarget(a);
    scheduler()->unscheduleAllForTarget(b);
    a->release();
    b->release();
}

TEST_F(SchedulerTest, PauseActsOnlyOnExistingEntries) {
    std::vector<int> order;
    auto* a = new Ordered(1, &order);
    // The target has no entry yet, so this pause leaves no trace, and the registration that
    // follows starts running.
    scheduler()->pauseTarget(a);
    scheduler()->scheduleUpdateForTarget(a, 0, false);
    scheduler()->update(0.1f);
    EXPECT_EQ(order.size(), 1u);
    scheduler()->pauseTarget(a);
    scheduler()->update(0.1f);
    EXPECT_EQ(order.size(), 1u);
    EXPECT_TRUE(scheduler()->isTargetPaused(a));
    scheduler()->unscheduleAll();  // the action manager goes too
    EXPECT_FALSE(scheduler()->isScheduledForUpdate(actions()));
    a->release();
}

TEST_F(SchedulerTest, TimeScaleMultipliesTheDelta) {
    auto* node = ProbeNode::create("n");
    node->onEnter();
    node->scheduleUpdate();
    scheduler()->update(0.5f);
    EXPECT_FLOAT_EQ(node->lastDelta, 0.5f);
    scheduler()->setTimeScale(2.0f);
    scheduler()->update(0.5f);
    // The delta passed on is 0.5 * 2 = 1.0.
    EXPECT_FLOAT_EQ(node->lastDelta, 1.0f);
    node->cleanup();
}

TEST_F(SchedulerTest, NodeUpdatesStartPausedUntilTheNodeRuns) {
    auto* node = ProbeNode::create("n");
    // The node has not entered, so the entry is made but stays paused.
    node->scheduleUpdateWithPriority(3);
    scheduler()->update(0.1f);
    EXPECT_EQ(node->updates, 0);
    node->onEnter();
    scheduler()->update(0.1f);
    EXPECT_EQ(node->updates, 1);
    // Leaving pauses the entry without removing it; it takes the cleanup below to take it out of
    // the scheduler.
    node->onExit();
    scheduler()->update(0.1f);
    EXPECT_EQ(node->updates, 1);
    node->cleanup();
    EXPECT_FALSE(scheduler()->isScheduledForUpdate(node));
}

TEST_F(SchedulerTest, TimersFireByIntervalRepeatAndDelay) {
    struct Case {
        float interval;
        // Counts the calls after the first, so 0 means one call and 2 means three.
        unsigned int repeat;
        float delay;
        int steps;
        int expectedTicks;
    };
    // Steps of 0.1 s.
    const Case cases[] = {
        {0.0f, kGXRepeatForever, 0.0f, 5, 5},    // every frame
        {0.25f, kGXRepeatForever, 0.0f, 10, 3},  // at 0.3, 0.6, 0.9 (the elapsed restarts at each call)
        {0.0f, 0, 0.35f, 10, 1},                 // once, after the delay
        {0.1f, 2, 0.0f, 10, 3},                  // three calls, then unscheduled
    };
    for (const Case& c : cases) {
        auto* node = ProbeNode::create("n");
        node->onEnter();
        node->schedule(schedule_selector(ProbeNode::tick), c.interval, c.repeat, c.delay);
        // Each step is slightly longer than 0.1 s, so rounding can't leave the elapsed time just
        // short of an interval of 0.1 and lose a call. With a delay of 0.35 the single call comes
        // at the fourth step.
        for (int i = 0; i < c.steps; ++i) scheduler()->update(0.1f + 1e-6f);
        EXPECT_EQ(node->ticks, c.expectedTicks) << "interval " << c.interval << " repeat " << c.repeat;
        if (c.repeat != kGXRepeatForever) {
            // A timer with a finite repeat has already taken itself out, before cleanup has a
            // chance to do it.
            EXPECT_FALSE(scheduler()->isScheduledSelector(schedule_selector(ProbeNode::tick), node));
        }
        // Removes the endless timers, which would otherwise stay scheduled after their case.
        node->cleanup();
        EXPECT_FALSE(scheduler()->isScheduledSelector(schedule_selector(ProbeNode::tick), node));
    }
}

TEST_F(SchedulerTest, TimerUnscheduledInItsOwnCallFinishesCleanly) {
    struct SelfStopping : public ProbeNode {
        void once(float) {
            ++ticks;
            // Removes the timer whose call is in progress, so the scheduler has to finish this
            // call without relying on the entry.
            unschedule(schedule_selector(SelfStopping::once));
            // The other timer was scheduled later and is due in the same pass; removed now, it
            // must not fire.
            unschedule(schedule_selector(SelfStopping::other));
        }
        void other(float) { ++ticks; }
    };
    auto* node = new SelfStopping();
    node->init();
    node->onEnter();
    node->schedule(schedule_selector(SelfStopping::once));
    node->schedule(schedule_selector(SelfStopping::other));
    scheduler()->update(0.1f);
    scheduler()->update(0.1f);
    // A second tick would mean that the other timer fired or that one of them survived into the
    // second pass.
    EXPECT_EQ(node->ticks, 1);
    node->cleanup();
    node->release();
}

// Targets whose addresses share their low 32 bits must stay two targets.
TEST_F(SchedulerTest, TargetsDifferingOnlyInHighAddressBitsStayApart) {
    // One page holds both objects for an address: the plain target at offset 0 and a node at
    // offset 1024.
    constexpr size_t kSize = 4096;
    void* low = nullptr;
    void* high = nullptr;
    // Places free in a plain process and under AddressSanitizer, then ones inside the ranges
    // ThreadSanitizer leaves to the program (it refuses fixed mappings elsewhere).
    for (uintptr_t base : {uintptr_t{0x520000000000}, uintptr_t{0x530000000000}, uintptr_t{0x540000000000},
                           uintptr_t{0x7e9000000000}, uintptr_t{0x001000000000}}) {
        low = mmap(reinterpret_cast<void*>(base), kSize, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
        // Adding 2^32 changes the upper half of the address and leaves the low 32 bits as they
        // were.
        high = mmap(reinterpret_cast<void*>(base + (uintptr_t{1} << 32)), kSize, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
        // Both addresses are compared exactly, since a kernel that doesn't know the no-replace
        // flag treats the address as a hint and may map elsewhere.
        if (low == reinterpret_cast<void*>(base) && high == reinterpret_cast<void*>(base + (uintptr_t{1} << 32))) break;
        // A half-successful attempt is undone before the next base is tried, and the null pointers
        // afterwards tell the assertion that no pair was found.
        if (low != MAP_FAILED) munmap(low, kSize);
        if (high != MAP_FAILED) munmap(high, kSize);
        low = high = nullptr;
    }
    ASSERT_NE(low, nullptr) << "no free address pair for the test";

    std::vector<int> order;
    // Built in the mapped page, not on the heap, so the reference count must not reach zero: that
    // would delete memory which new didn't allocate. The test ends these objects by calling their
    // destructors.
    auto* a = new (low) Ordered(1, &order);
    auto* b = new (high) Ordered(2, &order);
    ASSERT_EQ(reinterpret_cast<uintptr_t>(a) & 0xFFFFFFFFu, reinterpret_cast<uintptr_t>(b) & 0xFFFFFFFFu);
    scheduler()->scheduleUpdateForTarget(a, 0, false);
    scheduler()->scheduleUpdateForTarget(b, 0, false);
    // If targets were told apart by the low half of the address, this would act on the first one,
    // or both would share one entry.
    scheduler()->pauseTarget(b);
    scheduler()->update(0.1f);
    EXPECT_EQ(order, (std::vector<int>{1}));
    scheduler()->unscheduleUpdateForTarget(a);
    scheduler()->resumeTarget(b);
    order.clear();
    scheduler()->update(0.1f);
    EXPECT_EQ(order, (std::vector<int>{2}));
    scheduler()->unscheduleUpdateForTarget(b);
    // A count of 1 shows that the scheduler holds no reference any more, which must be so before
    // the destructors run.
    EXPECT_EQ(a->retainCount(), 1u);
    EXPECT_EQ(b->retainCount(), 1u);

    // The action manager keeps the two nodes apart as well.
    auto* nodeLow = new (static_cast<char*>(low) + 1024) ProbeNode();
    // The same offset as in the low page, so these two addresses also differ only above bit 31.
    auto* nodeHigh = new (static_cast<char*>(high) + 1024) ProbeNode();
    auto* moveLow = scenetest::RecordingAction::create(1);
    auto* moveHigh = scenetest::RecordingAction::create(1);
    nodeLow->onEnter();
    nodeHigh->onEnter();
    nodeLow->runAction(moveLow);
    nodeHigh->runAction(moveHigh);
    EXPECT_EQ(actions()->targetCount(), 2u);
    // Stops the actions of one node; the other's single action has to survive.
    nodeHigh->stopAllActions();
    EXPECT_EQ(nodeLow->numberOfRunningActions(), 1u);
    EXPECT_EQ(nodeHigh->numberOfRunningActions(), 0u);
    // Makes the action manager drop its remaining hold on this node before the node is destroyed
    // by hand. The high node has no actions left.
    nodeLow->cleanup();

    a->~Ordered();
    b->~Ordered();
    nodeLow->~ProbeNode();
    nodeHigh->~ProbeNode();
    // The pages go last, because the destructors above still use the objects stored in them.
    munmap(low, kSize);
    munmap(high, kSize);
}

}  // namespace
