// 10,000 moving sprites in one batch node on Mesa: the per-frame update plus batch build
// (new positions, dirty quads recomputed into the atlas), and the whole frame with the
// upload and draw (glFinish included). Reports the draw calls per frame.

#include "engine/GXArray.h"
#include "engine/GXDirector.h"
#include "engine/GXDrawCallCount.h"
#include "engine/math/mxMatrixStack.h"
#include "engine/platform/GXEGLSurface.h"
#include "engine/platform/GXEGLView.h"
#include "engine/shaders/gxGLStateCache.h"
#include "engine/sprites/GXSprite.h"
#include "engine/sprites/GXSpriteBatchNode.h"
#include "engine/textures/GXTexture2D.h"
#include "engine/textures/GXTextureAtlas.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace gx;

namespace {

// Moves many sprites that share one batch node and times either the quad rebuild alone or the
// complete frame. This structure passes through setUp, which fills it, move, which advances the
// time and all positions, and tearDown, which frees it. Only the batch is retained; the sprite
// pointers are borrowed from it and end with it. setUp can fail before the batch exists, so
// callers return without tearDown in that case.
struct Scene {
    GXEGLSurface* surface = nullptr;
    GXSpriteBatchNode* batch = nullptr;
    std::vector<GXSprite*> sprites;
    float t = 0;
};

bool setUp(Scene& scene, int count) {
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    std::string error;
    scene.surface = GXEGLSurface::create(320, 480, &error);
    if (scene.surface == nullptr) {
        std::fprintf(stderr, "GL could not start: %s\n", error.c_str());
        return false;
    }
    invalidateGLStateCache();
    GXDirector* director = GXDirector::sharedDirector();
    director->setOpenGLView(GXEGLView::sharedOpenGLView());
    director->setProjection(kGXDirectorProjection2D);

    std::vector<unsigned char> pixels(16 * 16 * 4, 255);
    auto* texture = new GXTexture2D();
    texture->initWithData(pixels.data(), kGXTexture2DPixelFormat_RGBA8888, 16, 16, GXSize(16, 16));
    // The batch gets room for all sprites at once, so the atlas need not grow as they are added.
    scene.batch = GXSpriteBatchNode::createWithTexture(texture, static_cast<unsigned int>(count));
    scene.batch->retain();
    // The batch's own reference keeps the texture alive for the loop below.
    texture->release();
    for (int i = 0; i < count; ++i) {
        auto* sprite = new GXSprite();
        // Sprites in a batch must use the batch's texture; this one shows an 8 × 8 corner of the
        // 16 × 16 image.
        sprite->initWithTexture(texture, GXRect(0, 0, 8, 8));
        scene.batch->addChild(sprite);
        scene.sprites.push_back(sprite);
        // Drops the reference from new, which leaves the batch as the owner after addChild.
        sprite->release();
    }
    return true;
}

// The batch and the director's objects go before the surface, because freeing GL objects needs the
// context.
void tearDown(Scene& scene) {
    scene.batch->release();
    GXDirector::sharedDirector()->purgeDirector();
    if (GXEGLSurface* surface = GXEGLSurface::current()) surface->removeFromSuperview();
}

void move(Scene& scene) {
    scene.t += 1.0f / 60.0f;
    const size_t n = scene.sprites.size();
    for (size_t i = 0; i < n; ++i) {
        // Neighbours are 0.01 radians apart, so 10,000 sprites spread over 100 radians, nearly 16
        // turns of the ellipse.
        const float phase = scene.t + static_cast<float>(i) * 0.01f;
        // Centres stay within x 10 to 310 and y 10 to 470, so the 8-pixel sprites remain fully on
        // the 320 × 480 surface.
        scene.sprites[i]->setPosition(GXPoint(160.0f + 150.0f * std::sin(phase), 240.0f + 230.0f * std::cos(phase)));
    }
}

// Moving every sprite and rebuilding its quad in the atlas (CPU only, no GL).
void BM_MoveAndBuild(benchmark::State& state) {
    Scene scene;
    if (!setUp(scene, static_cast<int>(state.range(0)))) {
        state.SkipWithError("no GL");
        return;
    }
    // This untimed visit sorts the children, which would otherwise fall into the measurement or be
    // missing from it.
    scene.batch->visit();  // first sort
    for (auto _ : state) {
        move(scene);
        // setPosition alone does not rewrite the quads; updateTransform is called on each child
        // directly, which leaves out the upload and draw that visit would add.
        for (GXObject* child : *scene.batch->getChildren()) static_cast<GXNode*>(child)->updateTransform();
        benchmark::DoNotOptimize(scene.batch->getTextureAtlas()->getQuads());
    }
    state.counters["ns_per_sprite"] =
        benchmark::Counter(static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    tearDown(scene);
}

// A whole frame: move, build, upload and draw through the batch node's visit, finished.
void BM_MoveBuildDraw(benchmark::State& state) {
    Scene scene;
    if (!setUp(scene, static_cast<int>(state.range(0)))) {
        state.SkipWithError("no GL");
        return;
    }
    unsigned int draws = 0;
    for (auto _ : state) {
        move(scene);
        glClear(GL_COLOR_BUFFER_BIT);
        // The counter is a running total, so the difference gives this frame's draws. The value of
        // the last frame is reported.
        const unsigned int before = drawCallCount;
        // The push and pop keep matrix changes made during the visit from carrying over into the
        // next frame.
        mxGLPushMatrix();
        scene.batch->visit();
        mxGLPopMatrix();
        draws = drawCallCount - before;
        // GL calls may return before the work is done; without this wait the loop would time
        // little more than queuing it.
        glFinish();
    }
    state.counters["draw_calls"] = draws;
    state.counters["ns_per_sprite"] =
        benchmark::Counter(static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    tearDown(scene);
}

BENCHMARK(BM_MoveAndBuild)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveBuildDraw)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
