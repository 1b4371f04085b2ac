#pragma once
// The base of scenes that animate the change from one scene to another. The director
// treats a switch to or from one of them specially (no exit and enter calls on its side).

#include "engine/layers_scenes/GXScene.h"

namespace gx {

class GXTransitionScene : public GXScene {
public:
    GXTransitionScene() = default;
    ~GXTransitionScene() override = default;
};

}  // namespace gx
