// One emitter full of live particles on Mesa: a step of update (aging, motion, colour, size
// and spin, every quad rebuilt, the vertex buffer refreshed), in gravity and radius mode.
// The goal for 1,000 particles is at most 0.2 ms per step.

#include "engine/GXDirector.h"
#include "engine/particles/GXParticleSystemQuad.h"
#include "engine/platform/GXEGLSurface.h"
#include "engine/platform/GXEGLView.h"
#include "engine/shaders/gxGLStateCache.h"
#include "engine/textures/GXTexture2D.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace gx;

namespace {

// Times the update of an emitter in which every slot holds a particle that outlives the run, so
// the work per step stays constant. fullEmitter applies the settings, fills the slots with a
// single one-second step and returns the emitter with a reference the caller must release, or null
// if creation fails. BM_ParticleStep has to start GL before calling it, since a texture is made
// there, and checks the particle count before timing.
GXParticleSystemQuad* fullEmitter(int mode, unsigned int count) {
    auto* system = GXParticleSystemQuad::createWithTotalParticles(count);
    if (system == nullptr) return nullptr;
    system->retain();
    std::vector<unsigned char> pixels(8 * 8 * 4, 255);
    auto* texture = new GXTexture2D();
    texture->initWithData(pixels.data(), kGXTexture2DPixelFormat_RGBA8888, 8, 8, GXSize(8, 8));
    system->setTexture(texture);
    // The emitter has taken the texture by now, so the reference from new is given up and the
    // emitter is left as its owner.
    texture->release();

    system->setEmitterMode(mode);
    system->setDuration(kGXParticleDurationInfinity);
    system->setPosition(160, 240);
    // At 1/60 s per step, a life of about a million seconds lasts some 60 million steps.
    system->setLife(1.0e6f);  // nobody dies during the run
    system->setLifeVar(10.0f);
    system->setAngle(90);
    system->setAngleVar(180);
    system->setStartSize(8);
    system->setStartSizeVar(2);
    system->setEndSize(2);
    system->setStartSpin(0);
    system->setEndSpin(360);
    system->setStartColor({1, 0.5f, 0.2f, 1});
    system->setEndColor({0, 0, 1, 0});
    // The motion settings from here on are made in both modes, so the compared runs differ only in
    // the mode value.
    system->setSpeed(40);
    system->setSpeedVar(10);
    system->setGravity(GXPoint(0, -10));
    system->setRadialAccel(-3);
    system->setTangentialAccel(5);
    system->setStartRadius(100);
    system->setEndRadius(0);
    system->setRotatePerSecond(90);
    // This rate asks for up to a billion particles in the one-second step below, far above the
    // 10,000 slots of the largest run, so the capacity is what limits the fill.
    system->setEmissionRate(1.0e9f);
    system->update(1.0f);  // fills every slot
    return system;
}

void BM_ParticleStep(benchmark::State& state) {
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    std::string error;
    if (GXEGLSurface::create(320, 480, &error) == nullptr) {
        state.SkipWithError(("GL could not start: " + error).c_str());
        return;
    }
    invalidateGLStateCache();
    GXDirector* director = GXDirector::sharedDirector();
    director->setOpenGLView(GXEGLView::sharedOpenGLView());

    const auto count = static_cast<unsigned int>(state.range(1));
    GXParticleSystemQuad* system = fullEmitter(static_cast<int>(state.range(0)), count);
    // A partly filled emitter would do less work per step and report too low a time, so it is
    // rejected.
    if (system == nullptr || system->getParticleCount() != count) {
        state.SkipWithError("the emitter did not fill");
        return;
    }
    for (auto _ : state) {
        system->update(1.0f / 60.0f);
        benchmark::DoNotOptimize(system->getQuads());
    }
    state.counters["particles"] = static_cast<double>(system->getParticleCount());
    // An item is one particle stepped once: 200 steps of 1,000 particles count as 200,000.
    state.SetItemsProcessed(state.iterations() * count);

    // Taken off the scheduler first, so that nothing there still refers to the emitter when its
    // reference is dropped.
    system->unscheduleUpdate();
    system->release();
    director->purgeDirector();
    // The surface goes last because deleting textures and buffers needs a live GL context.
    if (GXEGLSurface* surface = GXEGLSurface::current()) surface->removeFromSuperview();
}

}  // namespace

BENCHMARK(BM_ParticleStep)
    ->ArgNames({"mode", "n"})
    ->Args({kGXParticleModeGravity, 1000})
    ->Args({kGXParticleModeRadius, 1000})
    ->Args({kGXParticleModeGravity, 10000})
    ->Args({kGXParticleModeRadius, 10000})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
