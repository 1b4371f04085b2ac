// Scene-graph costs without GL: visiting a tree of 10,000 nodes per frame (flat, 100 × 100,
// and with every transform dirty), and the scheduler's frame step and registration for
// 10,000 per-frame updates.

#include "engine/GXDirector.h"
#include "engine/GXScheduler.h"
#include "engine/base_nodes/GXNode.h"
#include "engine/math/mxMatrixStack.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace gx;

namespace {

// Measures the processor cost of walking a node tree and of running per-frame callbacks. visitTree
// builds a tree of this many nodes below a root, optionally moves each of them, visits from the
// root and then frees everything. The scheduler benchmarks each use a local scheduler with this
// many targets, held by raw pointers in a vector and released at the end. Targets have to be off
// the scheduler before that release.
constexpr int kNodes = 10000;

// update does a single addition, so little besides the scheduler's own walk is measured. The name
// hides nothing from the library's counter type, which is written as benchmark::Counter here.
class Counter : public GXObject {
public:
    void update(float dt) override { m_sum += dt; }
    float m_sum = 0;
};

// Root with `groups` children, each holding kNodes / groups - 1 leaves (groups 0: flat).
GXNode* buildTree(int groups, std::vector<GXNode*>* all) {
    auto* root = GXNode::create();
    // The caller owns this reference. The pointers put into all are borrowed from the tree and are
    // valid only while the root lives.
    root->retain();
    if (groups == 0) {
        for (int i = 0; i < kNodes; ++i) {
            auto* child = GXNode::create();
            child->setPosition(static_cast<float>(i % 320), static_cast<float>(i % 480));
            // The z orders run -1, 0, 1 in turn, so the order of insertion is not the z order and
            // the children need sorting.
            root->addChild(child, i % 3 - 1);
            all->push_back(child);
        }
        return root;
    }
    // The group node itself takes one place: 100 groups give 99 leaves each, and 100 × (1 + 99) is
    // again 10,000 nodes, comparable with the flat tree.
    const int perGroup = kNodes / groups - 1;
    for (int g = 0; g < groups; ++g) {
        auto* group = GXNode::create();
        group->setPosition(static_cast<float>(g), 0);
        root->addChild(group, g % 3 - 1);
        all->push_back(group);
        for (int i = 0; i < perGroup; ++i) {
            auto* leaf = GXNode::create();
            leaf->setRotation(static_cast<float>(i));
            group->addChild(leaf, i % 5 - 2);
            all->push_back(leaf);
        }
    }
    return root;
}

void visitTree(benchmark::State& state, int groups, bool dirty) {
    GXDirector::sharedDirector();
    std::vector<GXNode*> all;
    GXNode* root = buildTree(groups, &all);
    // Visiting works on the global matrix stack, so the modelview stack is selected and reset to a
    // known start.
    mxGLMatrixMode(MX_GL_MODELVIEW);
    mxGLLoadIdentity();
    float x = 0;
    for (auto _ : state) {
        if (dirty) {
            // A new x each frame makes every position really change. The setter calls are inside
            // the timed loop, so the dirty figure includes them.
            x += 1.0f;
            for (GXNode* node : all) node->setPositionX(x);
        }
        root->visit();
    }
    // The extra one is the root, which buildTree does not put into all.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(all.size() + 1));
    // The inverted rate is time per node in seconds: 10,001 nodes in 2 ms print as about 200n.
    state.counters["ns_per_node"] =
        benchmark::Counter(static_cast<double>(all.size() + 1),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    root->release();
    GXDirector::sharedDirector()->purgeDirector();
}

void BM_VisitFlat(benchmark::State& state) { visitTree(state, 0, false); }
void BM_VisitGroups100x100(benchmark::State& state) { visitTree(state, 100, false); }
void BM_VisitFlatAllDirty(benchmark::State& state) { visitTree(state, 0, true); }

// One frame step of 10,000 per-frame updates over five priorities.
void BM_SchedulerFrame(benchmark::State& state) {
    GXScheduler scheduler;
    std::vector<Counter*> targets;
    for (int i = 0; i < kNodes; ++i) {
        targets.push_back(new Counter());
        // The priorities cycle from -2 to 2, with 2,000 targets on each; false registers the
        // target as not paused.
        scheduler.scheduleUpdateForTarget(targets.back(), i % 5 - 2, false);
    }
    for (auto _ : state) scheduler.update(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * kNodes);
    // Clears the registrations while the targets are still alive.
    scheduler.unscheduleAll();
    for (auto* t : targets) t->release();
}

// Registering and then unscheduling 10,000 updates (priority 0 and mixed).
void BM_ScheduleUnschedule(benchmark::State& state) {
    // Argument 0 puts all targets on priority 0, and 1 spreads them over five priorities.
    const bool mixed = state.range(0) != 0;
    GXScheduler scheduler;
    std::vector<Counter*> targets;
    for (int i = 0; i < kNodes; ++i) targets.push_back(new Counter());
    for (auto _ : state) {
        for (int i = 0; i < kNodes; ++i) scheduler.scheduleUpdateForTarget(targets[i], mixed ? i % 5 - 2 : 0, false);
        // Emptying the scheduler lets the next iteration register the same targets again. Both
        // loops are timed, so an item is one registration plus one removal.
        for (int i = 0; i < kNodes; ++i) scheduler.unscheduleUpdateForTarget(targets[i]);
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
    for (auto* t : targets) t->release();
}

// Every target unschedules itself during the frame: all removals go through the purge pass.
void BM_SchedulerFrameAllRemoveThemselves(benchmark::State& state) {
    GXScheduler scheduler;
    struct SelfRemoving : public GXObject {
        GXScheduler* scheduler = nullptr;
        // This runs inside the scheduler's own update, so the entry is removed while the walk is
        // under way. The vector's reference keeps the object alive through it.
        void update(float) override { scheduler->unscheduleUpdateForTarget(this); }
    };
    std::vector<SelfRemoving*> targets;
    for (int i = 0; i < kNodes; ++i) {
        targets.push_back(new SelfRemoving());
        targets.back()->scheduler = &scheduler;
    }
    for (auto _ : state) {
        state.PauseTiming();
        // The previous frame removed all targets, so they are registered again with the timer
        // stopped.
        for (int i = 0; i < kNodes; ++i) scheduler.scheduleUpdateForTarget(targets[i], i % 3 - 1, false);
        state.ResumeTiming();
        scheduler.update(1.0f / 60.0f);
    }
    state.SetItemsProcessed(state.iterations() * kNodes);
    for (auto* t : targets) t->release();
}

}  // namespace

BENCHMARK(BM_VisitFlat)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VisitGroups100x100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VisitFlatAllDirty)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SchedulerFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScheduleUnschedule)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SchedulerFrameAllRemoveThemselves)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
