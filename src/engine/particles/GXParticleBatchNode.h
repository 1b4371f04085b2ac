#pragma once
// The quad atlas that particle systems write into when they draw through a batch node
// instead of by themselves. A system in a batch owns the atlas slots from its atlas index
// on, one per particle. Main thread only.

#include "engine/base_nodes/GXNode.h"

namespace gx {

class GXTexture2D;
class GXTextureAtlas;

class GXParticleBatchNode : public GXNode {
public:
    GXParticleBatchNode() = default;
    ~GXParticleBatchNode() override;

    // Autoreleased batch node with an atlas of `capacity` quads; null when the atlas cannot
    // be made.
    static GXParticleBatchNode* createWithTexture(GXTexture2D* texture, unsigned int capacity);
    bool initWithTexture(GXTexture2D* texture, unsigned int capacity);

    GXTextureAtlas* getTextureAtlas() const { return m_pTextureAtlas; }
    GXTexture2D* getTexture() const;

    // Collapses the quad at the atlas index (x and y of all four vertices 0) so that a dead
    // particle draws nothing. An index beyond the atlas is ignored.
    void disableParticle(unsigned int particleIndex);

private:
    GXTextureAtlas* m_pTextureAtlas = nullptr;
};

}  // namespace gx
