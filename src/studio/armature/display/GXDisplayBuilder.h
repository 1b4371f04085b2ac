#pragma once
// Builds the node of a bone's display from its data, and keeps it in step with the bone every
// frame. Main thread only.

#include "studio/armature/display/GXDecorativeDisplay.h"

#include <string>

namespace gx::extension {

class GXBone;
class GXSkin;

class GXDisplayBuilder {
public:
    // By the data's type: an image, a nested armature or a particle system; nothing for others.
    static void createDisplay(GXBone* bone, GXDecorativeDisplay* display);
    static void createSpriteDisplay(GXBone* bone, GXDecorativeDisplay* display);
    // The skin's anchor from its texture's pivot, and a collider detector for its contours.
    static void initSpriteDisplay(GXBone* bone, GXDecorativeDisplay* display, const std::string& displayName,
                                  GXSkin* skin);
    static void createArmatureDisplay(GXBone* bone, GXDecorativeDisplay* display);
    static void createParticleDisplay(GXBone* bone, GXDecorativeDisplay* display);

    // Every frame from the bone; `dirty` when the bone or its armature moved.
    static void updateDisplay(GXBone* bone, float dt, bool dirty);
    static void updateParticleDisplay(GXBone* bone, GXNode* node, float dt);

    // The name without its extension (everything from the last "." on).
    static std::string withoutExtension(const std::string& name);
};

}  // namespace gx::extension
