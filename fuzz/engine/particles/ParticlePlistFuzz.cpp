// The particle property-list loader: the input is the list file. A system that loads is
// stepped and drawn, so whatever settings the list carried are simulated too.
#include "FuzzFile.h"
#include "FuzzGL.h"

#include "engine/GXAutoreleasePool.h"
#include "engine/GXDirector.h"
#include "engine/particles/GXParticleSystemQuad.h"
#include "engine/platform/GXEGLSurface.h"
#include "engine/platform/GXEGLView.h"
#include "engine/platform/GXGL.h"
#include "engine/textures/GXTextureCache.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    startFuzzGL();
    {
        FuzzFile file(data, size);
        if (!file.ok()) return 0;
        if (gx::GXParticleSystemQuad* system = gx::GXParticleSystemQuad::create(file.path())) {
            for (float dt : {0.0f, 0.05f, 0.5f, 2.0f}) {
                system->update(dt);
                system->draw();
            }
            system->setTotalParticles(system->getTotalParticles() / 2);
            system->update(0.1f);
            system->unscheduleUpdate();
        }
    }
    gx::GXPoolManager::sharedPoolManager()->pop();
    gx::GXTextureCache::purgeSharedTextureCache();
    // Lets the driver free what the deleted textures and buffers held, as a frame's end does.
    glFinish();
    return 0;
}
