// Component descriptions: an input starting with "{" is a JSON description, any other a gxb
// file whose root lists the description's nodes. Each of the four components reads it
// (audio without a sound device); what they made is dropped so inputs stay apart.
#include "FuzzGL.h"

#include "engine/GXAutoreleasePool.h"
#include "engine/GXDirector.h"
#include "engine/platform/GXAudioEngine.h"
#include "engine/platform/GXEGLSurface.h"
#include "engine/platform/GXEGLView.h"
#include "engine/platform/GXGL.h"
#include "engine/sprites/GXSpriteFrameCache.h"
#include "engine/textures/GXTextureCache.h"
#include "platform/media/RecordingAudioDevice.h"
#include "studio/components/GXComAttribute.h"
#include "studio/components/GXComAudio.h"
#include "studio/components/GXComController.h"
#include "studio/components/GXComRender.h"
#include "studio/components/GXComponentDescription.h"
#include "studio/reader/GxbLoader.h"
#include "studio/reader/JsonFieldHelper.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The recording device goes in only when startFuzzGL() returns true. On false the input still
// runs, since the entry point does not look at the outcome.
void start() {
    if (!startFuzzGL()) return;
    platform::media::RecordingAudioDevice::install(platform::media::RecordingAudioDevice::Pace::AsFastAsPossible,
                                                   false);
}

// All four readers share one description by non-const reference, so whatever one changes in it the
// next one sees. No component pointer is kept here: what create() autoreleases belongs to the pool
// the entry point pushed, so call this only between its push and pop.
void feed(gx::extension::GXComponentDescription& description) {
    gx::extension::GXComAttribute::create()->serialize(&description);
    gx::extension::GXComAudio::create()->serialize(&description);
    gx::extension::GXComRender::create()->serialize(&description);
    gx::extension::GXComController::create()->serialize(&description);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    start();
    // Both branches fall through to the pop below; an early return added between them would leave
    // this pool on the stack.
    gx::GXPoolManager::sharedPoolManager()->push();
    // The size test comes first because an empty input has no byte to look at; it goes to the gxb
    // loader. So does JSON with leading white space.
    if (size > 0 && data[0] == '{') {
        rapidjson::Document document;
        gx::extension::JsonFieldHelper::parseDocument(document, reinterpret_cast<const char*>(data), size);
        if (!document.HasParseError() && document.IsObject()) {
            // Declared after the document, the description is destroyed before it, and feed() runs
            // while both are alive. The gxb branch keeps the same order with its loader.
            gx::extension::GXComponentDescription description =
                gx::extension::GXComponentDescription::fromJson(document);
            feed(description);
        }
    } else {
        gx::extension::GxbLoader loader;
        if (loader.load(data, size) && loader.getRoot() != nullptr) {
            gx::extension::GXComponentDescription description =
                gx::extension::GXComponentDescription::fromGxb(&loader, loader.getRoot());
            feed(description);
        }
    }
    // The pool goes before the caches, so that objects it releases no longer hold frames or
    // textures when those are purged.
    gx::GXPoolManager::sharedPoolManager()->pop();
    gx::GXAudioEngine::end();
    gx::GXSpriteFrameCache::purgeSharedSpriteFrameCache();
    gx::GXTextureCache::purgeSharedTextureCache();
    glFinish();
    return 0;
}
