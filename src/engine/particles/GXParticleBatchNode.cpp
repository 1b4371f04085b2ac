/*
 * Owns the quad atlas that batched particle systems share, and blanks single quads in it on
 * request. The atlas exists only after a successful initWithTexture; until then the texture is
 * null and disabling a particle does nothing.
 */
#include "engine/particles/GXParticleBatchNode.h"

#include "engine/GXMacros.h"
#include "engine/textures/GXTextureAtlas.h"

namespace gx {

GXParticleBatchNode::~GXParticleBatchNode() { GX_SAFE_RELEASE(m_pTextureAtlas); }

GXParticleBatchNode* GXParticleBatchNode::createWithTexture(GXTexture2D* texture, unsigned int capacity) {
    return gxCreateWith(new GXParticleBatchNode(),
                        [&](GXParticleBatchNode* b) { return b->initWithTexture(texture, capacity); });
}

bool GXParticleBatchNode::initWithTexture(GXTexture2D* texture, unsigned int capacity) {
    auto* atlas = new GXTextureAtlas();
    if (!atlas->initWithTexture(texture, capacity)) {
        atlas->release();
        return false;
    }
    // The old atlas is dropped only once the new one is ready, so a failed call leaves the node as
    // it was.
    GX_SAFE_RELEASE(m_pTextureAtlas);
    m_pTextureAtlas = atlas;
    return true;
}

GXTexture2D* GXParticleBatchNode::getTexture() const {
    return m_pTextureAtlas != nullptr ? m_pTextureAtlas->getTexture() : nullptr;
}

void GXParticleBatchNode::disableParticle(unsigned int particleIndex) {
    if (m_pTextureAtlas == nullptr || particleIndex >= m_pTextureAtlas->getCapacity()) return;
    GXQuad& quad = m_pTextureAtlas->getQuads()[particleIndex];
    // Four coinciding corners enclose no area; depth, colour and texture coordinates keep their
    // old values.
    quad.tl.vertices.x = quad.tl.vertices.y = 0.0f;
    quad.bl.vertices.x = quad.bl.vertices.y = 0.0f;
    quad.tr.vertices.x = quad.tr.vertices.y = 0.0f;
    quad.br.vertices.x = quad.br.vertices.y = 0.0f;
}

}  // namespace gx
