#pragma once
// Named frame animations, shared. Nothing in this engine adds animations, so every lookup
// answers null; the table exists for the sprite's lookup by animation name.

#include "engine/GXObject.h"

namespace gx {

class GXArray;
class GXDictionary;
class GXSpriteFrame;

// One entry of an animation: the sprite frame it shows.
class GXAnimationFrame : public GXObject {
public:
    ~GXAnimationFrame() override;
    GXSpriteFrame* getSpriteFrame() const { return m_pSpriteFrame; }

private:
    GXSpriteFrame* m_pSpriteFrame = nullptr;
};

// A list of animation frames.
class GXAnimation : public GXObject {
public:
    ~GXAnimation() override;
    // Array of GXAnimationFrame; may be null.
    GXArray* getFrames() const { return m_pFrames; }

private:
    GXArray* m_pFrames = nullptr;
};

class GXAnimationCache : public GXObject {
public:
    static GXAnimationCache* sharedAnimationCache();
    // Releases the shared cache; the next sharedAnimationCache() makes a new one.
    static void purgeSharedAnimationCache();

    GXAnimationCache();
    ~GXAnimationCache() override;

    // Null when no animation has the name.
    GXAnimation* animationByName(const char* name);

private:
    GXDictionary* m_pAnimations;
};

}  // namespace gx
