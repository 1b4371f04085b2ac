// Stepping 10,000 running actions through the action manager, one frame per iteration:
// plain moves (one per node), a mix of sequences, spawns and eased actions, and the same
// mix run as 10 actions on each of 1,000 nodes. The actions last far longer than the
// benchmark, so none finishes and every frame steps all of them.

#include "engine/GXDirector.h"
#include "engine/actions/GXActionManager.h"
#include "engine/actions/GXEaseBounce.h"
#include "engine/actions/GXEaseElastic.h"
#include "engine/actions/GXEaseSine.h"
#include "engine/actions/GXFadeTo.h"
#include "engine/actions/GXMoveBy.h"
#include "engine/actions/GXRotateBy.h"
#include "engine/actions/GXScaleTo.h"
#include "engine/actions/GXSequence.h"
#include "engine/actions/GXSpawn.h"
#include "engine/actions/GXTintTo.h"
#include "engine/base_nodes/GXNode.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace gx;

namespace {

constexpr int kActions = 10000;
constexpr float kLong = 1.0e6f;

GXFiniteTimeAction* mixed(int i) {
    switch (i % 4) {
        case 0:
            return GXSequence::create(GXMoveBy::create(kLong, GXPoint(10, 0)), GXRotateBy::create(kLong, 90), nullptr);
        case 1: return GXSpawn::createWithTwoActions(GXScaleTo::create(kLong, 2, 2), GXFadeTo::create(kLong, 0));
        case 2: return GXEaseSineInOut::create(GXMoveBy::create(kLong, GXPoint(0, 10)));
        default: return GXEaseElasticOut::create(GXTintTo::create(kLong, 0, 0, 255));
    }
}

void stepActions(benchmark::State& state, int nodes, bool mix) {
    GXDirector* director = GXDirector::sharedDirector();
    GXActionManager* manager = director->getActionManager();
    std::vector<GXNode*> all;
    for (int n = 0; n < nodes; ++n) {
        GXNode* node = GXNodeRGBA::create();
        node->retain();
        all.push_back(node);
    }
    for (int i = 0; i < kActions; ++i) {
        GXNode* node = all[static_cast<size_t>(i % nodes)];
        GXAction* action = mix ? static_cast<GXAction*>(mixed(i)) : GXMoveBy::create(kLong, GXPoint(1, 1));
        manager->addAction(action, node, false);
    }
    manager->update(0);  // first ticks
    for (auto _ : state) manager->update(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * kActions);
    state.counters["ns_per_action"] =
        benchmark::Counter(kActions, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    manager->removeAllActions();
    for (GXNode* node : all) node->release();
    director->purgeDirector();
}

void BM_StepMoves(benchmark::State& state) { stepActions(state, kActions, false); }
void BM_StepMixed(benchmark::State& state) { stepActions(state, kActions, true); }
void BM_StepMixedTenPerNode(benchmark::State& state) { stepActions(state, kActions / 10, true); }

}  // namespace

BENCHMARK(BM_StepMoves)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepMixed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepMixedTenPerNode)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
