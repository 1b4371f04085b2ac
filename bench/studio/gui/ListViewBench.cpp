// A vertical list of fixed-size layout items on a 320×480 Mesa surface: appending the items and
// the first refresh (z orders, layout parameters, inner size and the placement pass), for 100
// and 1,000 items; and one frame of dragging a 1,000-item list (update, layout and drawing,
// finished on the GPU).

#include "GuiBenchSupport.h"

#include "engine/GXAutoreleasePool.h"
#include "engine/GXDirector.h"
#include "engine/layers_scenes/GXScene.h"
#include "engine/platform/GXGL.h"
#include "studio/gui/ListView.h"

#include <benchmark/benchmark.h>

using namespace gx;
using namespace gx::ui;
using guibench::startGL;
using guibench::stopGL;

namespace {

ListView* buildList(int items) {
    ListView* list = ListView::create();
    list->setSize(GXSize(320, 480));
    list->setItemMargin(2);
    for (int i = 0; i < items; ++i) {
        Layout* item = Layout::create();
        item->setSize(GXSize(300, 20));
        item->setBackGroundColorType(LAYOUT_COLOR_SOLID);
        item->setBackGroundColor(_gxColorRGB{static_cast<unsigned char>(i), 128, 255});
        list->appendItem(item);
    }
    return list;
}

void BM_ListAppendAndRefresh(benchmark::State& state) {
    if (!startGL(state)) return;
    const int items = static_cast<int>(state.range(0));
    GXPoolManager* pools = GXPoolManager::sharedPoolManager();
    for (auto _ : state) {
        pools->push();
        ListView* list = buildList(items);
        list->refreshItems();
        list->getInnerContainer()->doLayout();
        benchmark::DoNotOptimize(list);
        state.PauseTiming();
        pools->pop();  // the list and its items go here, outside the measured time
        state.ResumeTiming();
    }
    state.SetComplexityN(items);
    stopGL();
}

void BM_ListDragFrame(benchmark::State& state) {
    if (!startGL(state)) return;
    GXDirector* director = GXDirector::sharedDirector();
    GXScene* scene = GXScene::create();
    ListView* list = buildList(static_cast<int>(state.range(0)));
    scene->addChild(list);
    director->runWithScene(scene);
    director->mainLoop();
    list->beginDrag(GXPoint(100, 100));
    float y = 100;
    for (auto _ : state) {
        y = y > 400 ? 100 : y + 5;
        list->continueDrag(GXPoint(100, y));
        director->mainLoop();
        glFinish();
    }
    list->endDrag(GXPoint(100, y));
    stopGL();
}

}  // namespace

BENCHMARK(BM_ListAppendAndRefresh)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListDragFrame)->Arg(1000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
