#pragma once
// The engine layer that plays a world prop's skeletal animation: the only child of the scene
// the overlay host runs. Each play loads the prop's export, builds its armature, plays its
// first movement once and, when the movement completes, hides the overlay, pauses the
// director and stops the frame loop until the next play. A play that cannot start (missing export, unknown armature,
// refused movement) ends the same way at once, with a log line. Main thread only.

#include "engine/layers_scenes/GXLayer.h"
#include "engine/layers_scenes/GXScene.h"

namespace gx::extension {
class GXArmature;
}

// The layer's tag in the host's scene.
constexpr int kWorldPropsLayerTag = 99;
// The overlay view's tag in the key window.
constexpr int kWorldPropsOverlayViewTag = 110;

class WorldPropsScene : public gx::GXLayer {
public:
    // Type 0 plays the spacecraft, type 1 the missile.
    enum PropType { kSpacecraft = 0, kMissile = 1 };

    WorldPropsScene() = default;
    ~WorldPropsScene() override;

    // An autoreleased scene holding a new layer under its own z order and tag.
    static gx::GXScene* createScene();
    // Autoreleased; null when the layer initializer fails.
    static WorldPropsScene* create();
    // The layer initializer (content size = the director's window size), tag 99, not playing.
    bool init() override;

    // 1 from the start of a play until its movement completes, else 0.
    int isPlaying() const { return m_playing; }
    // Ignored while playing. The armature of the previous play is removed first.
    void playWorldProps(int type);
    // The armature's movement events; the complete event ends the play.
    virtual void onMovementEvent(gx::extension::GXArmature* armature, int movementType, const char* movementId);

    // Loads both props' exports and pictures ahead of their first play and, while no prop
    // plays, draws them once into the running layer's scene.
    static void loadProps();

    // The armature of the current or last play (a child of the layer), null before the first.
    static gx::extension::GXArmature* currentArmature();

private:
    // Hides the overlay, cancels the touches the engine holds, pauses the director, stops the
    // frame loop and clears the playing flag.
    void endPlay();
    void giveUp(const char* reason);

    int m_playing = 0;
};
