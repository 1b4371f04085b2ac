#pragma once
// The root node that the director runs: full-window content size, anchor (0.5, 0.5), with
// its position placing its origin.

#include "engine/base_nodes/GXNode.h"

namespace gx {

class GXScene : public GXNode {
public:
    GXScene();
    ~GXScene() override = default;

    static GXScene* create();
    // Content size = the director's window size.
    bool init() override;
};

}  // namespace gx
