#pragma once
// The particle system that draws: every particle is a textured, coloured and rotated quad;
// all live particles draw with one indexed GL call from one vertex buffer that is refreshed
// once per update.

#include "engine/particles/GXParticleSystem.h"
#include "engine/platform/GXGL.h"

namespace gx {

class GXParticleSystemQuad : public GXParticleSystem {
public:
    GXParticleSystemQuad() = default;
    ~GXParticleSystemQuad() override;

    // Autoreleased system configured from a property-list file; null when the file cannot
    // be read as a dictionary, its emitter type is unknown, its embedded texture cannot be
    // decoded, or memory runs out.
    static GXParticleSystemQuad* create(const char* plistFile);
    // Autoreleased system of n particles with default settings; null on failure.
    static GXParticleSystemQuad* createWithTotalParticles(unsigned int numberOfParticles);

    bool initWithTotalParticles(unsigned int numberOfParticles) override;
    void setTotalParticles(unsigned int total) override;
    // The whole texture (setTextureWithRect with its content size).
    void setTexture(GXTexture2D* texture) override;
    void setTextureWithRect(GXTexture2D* texture, const GXRect& rect);
    void setBatchNode(GXParticleBatchNode* batchNode) override;
    void updateQuadWithParticle(tGXParticle* particle, const GXPoint& newPosition) override;
    // Uploads the live particles' quads.
    void postStep() override;
    // Draws the live particles in one call; nothing without a texture.
    void draw() override;

    // Texture coordinates of every quad from a rectangle of the texture, in points.
    void initTexCoordsWithRect(const GXRect& rect);

    // The system's own quads (null while it draws through a batch node) and index block.
    const GXQuad* getQuads() const { return m_pQuads; }
    const GLushort* getIndices() const { return m_pIndices; }
    GLuint getVertexArrayObject() const { return m_uVAOname; }

private:
    // Own quads and indices for the allocated particles; false (and none kept) on failure.
    bool allocMemory();
    void freeMemory();
    void setupIndices();
    void setupVBOandVAO();
    void deleteBuffers();
    void pointAttributes();
    // The quad the particle at the current update slot writes to, or null.
    GXQuad* quadForParticle(const tGXParticle* particle);

    GXQuad* m_pQuads = nullptr;
    GLushort* m_pIndices = nullptr;
    GLuint m_uVAOname = 0;
    GLuint m_pBuffersVBO[2] = {0, 0};
};

}  // namespace gx
