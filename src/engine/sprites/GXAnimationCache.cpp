/*
 * Keeps one shared table of animations by name, made on first request and handed to the director
 * for purging.
 */
#include "engine/sprites/GXAnimationCache.h"

#include "engine/GXArray.h"
#include "engine/GXDictionary.h"
#include "engine/GXDirector.h"
#include "engine/GXMacros.h"
#include "engine/sprites/GXSpriteFrame.h"

namespace gx {

namespace {
GXAnimationCache* s_sharedAnimationCache = nullptr;
}  // namespace

GXAnimationFrame::~GXAnimationFrame() { GX_SAFE_RELEASE(m_pSpriteFrame); }
GXAnimation::~GXAnimation() { GX_SAFE_RELEASE(m_pFrames); }

GXAnimationCache* GXAnimationCache::sharedAnimationCache() {
    if (s_sharedAnimationCache == nullptr) {
        s_sharedAnimationCache = new GXAnimationCache();
        // This runs with each creation, so a cache made again after a purge is registered again.
        GXDirector::registerCachePurge(&GXAnimationCache::purgeSharedAnimationCache);
    }
    return s_sharedAnimationCache;
}

void GXAnimationCache::purgeSharedAnimationCache() { GX_SAFE_RELEASE_NULL(s_sharedAnimationCache); }

GXAnimationCache::GXAnimationCache() : m_pAnimations(new GXDictionary()) {}
GXAnimationCache::~GXAnimationCache() { m_pAnimations->release(); }

GXAnimation* GXAnimationCache::animationByName(const char* name) {
    // A string_view must not be built from a null pointer.
    if (name == nullptr) return nullptr;
    // The cast also answers null for an entry of another type.
    return dynamic_cast<GXAnimation*>(m_pAnimations->objectForKey(std::string_view(name)));
}

}  // namespace gx
