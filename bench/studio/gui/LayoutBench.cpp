// A layout of 200 coloured child layouts in each layout type on a 320×480 Mesa surface: one
// placement pass on its own, and a whole frame (placement and drawing, finished on the GPU).
// Relative: a chain where each child sits below its predecessor, in widget order (one pass)
// and in reverse order (one child placed per pass, the worst case).

#include "GuiBenchSupport.h"

#include "engine/GXDirector.h"
#include "engine/layers_scenes/GXScene.h"
#include "engine/platform/GXGL.h"
#include "studio/gui/Layout.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace gx;
using namespace gx::ui;
using guibench::startGL;
using guibench::stopGL;

namespace {

constexpr int kChildren = 200;

// 0 absolute, 1 column, 2 row, 3 relative chain in order, 4 relative chain reversed.
Layout* buildLayout(int kind) {
    Layout* layout = Layout::create();
    layout->setSize(GXSize(320, 480));
    layout->setLayoutType(kind >= 3 ? LAYOUT_RELATIVE : static_cast<LayoutType>(kind));
    for (int k = 0; k < kChildren; ++k) {
        const int i = kind == 4 ? kChildren - 1 - k : k;
        Layout* child = Layout::create();
        child->setSize(GXSize(6, 2));
        child->setBackGroundColorType(LAYOUT_COLOR_SOLID);
        child->setBackGroundColor(_gxColorRGB{static_cast<unsigned char>(i), 128, 255});
        child->setPosition(GXPoint(static_cast<float>(i % 40) * 8, static_cast<float>(i / 40) * 8));
        if (kind >= 3) {
            RelativeLayoutParameter* parameter = RelativeLayoutParameter::create();
            parameter->setRelativeName(std::to_string(i).c_str());
            if (i > 0) {
                parameter->setRelativeToName(std::to_string(i - 1).c_str());
                parameter->setAlign(RELATIVE_LOCATION_BELOW_LEFTALIGN);
            }
            child->setLayoutParameter(parameter);
        }
        layout->addChild(child);
    }
    return layout;
}

void BM_LayoutPass(benchmark::State& state) {
    if (!startGL(state)) return;
    const int kind = static_cast<int>(state.range(0));
    Layout* layout = buildLayout(kind);
    layout->retain();
    for (auto _ : state) {
        layout->setLayoutType(layout->getLayoutType());  // marks it dirty
        layout->doLayout();
    }
    layout->release();
    stopGL();
}

void BM_LayoutFrame(benchmark::State& state) {
    if (!startGL(state)) return;
    const int kind = static_cast<int>(state.range(0));
    GXDirector* director = GXDirector::sharedDirector();
    GXScene* scene = GXScene::create();
    Layout* layout = buildLayout(kind);
    scene->addChild(layout);
    director->runWithScene(scene);
    director->mainLoop();
    for (auto _ : state) {
        layout->setLayoutType(layout->getLayoutType());
        director->mainLoop();
        glFinish();
    }
    stopGL();
}

}  // namespace

BENCHMARK(BM_LayoutPass)->ArgName("type")->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LayoutFrame)->ArgName("type")->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
