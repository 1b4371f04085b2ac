#pragma once
// A growable array of textured quads sharing one texture. The quads live in client memory
// and are mirrored into a GL vertex buffer; a fixed index buffer turns every quad slot into
// two triangles, and a run of quads draws with one glDrawElements call (one call per 16,384
// quads, the most 16-bit indices can address). Main thread only.

#include "engine/GXObject.h"
#include "engine/GXTypes.h"
#include "engine/platform/GXGL.h"

namespace gx {

class GXTexture2D;

// Writes the two triangles of each of `quads` quad slots (4 vertices, 6 indices a slot) into
// `indices`, which holds 6 * quads entries.
void gxFillQuadIndices(GLushort* indices, unsigned int quads);

class GXTextureAtlas : public GXObject {
public:
    // Quads one draw call can address with 16-bit indices.
    static constexpr unsigned int kMaxQuadsPerDraw = 65536 / 4;

    GXTextureAtlas() = default;
    ~GXTextureAtlas() override;

    // Autoreleased atlas; null when the storage cannot be allocated.
    static GXTextureAtlas* create(GXTexture2D* texture, unsigned int capacity);
    // The texture is retained (it may be null: quads then draw untextured).
    bool initWithTexture(GXTexture2D* texture, unsigned int capacity);

    virtual unsigned int getTotalQuads() { return m_uTotalQuads; }
    virtual unsigned int getCapacity() { return m_uCapacity; }
    virtual GXTexture2D* getTexture() { return m_pTexture; }
    // Retains the new texture and releases the old one.
    virtual void setTexture(GXTexture2D* texture);
    // The client quads for writing; marks the atlas for upload.
    virtual GXQuad* getQuads();
    // Replaces the array pointer (the atlas frees it later with free()).
    virtual void setQuads(GXQuad* quads);

    // Copies the quad into slot index (< capacity); the total grows to index + 1 if needed.
    void updateQuad(const GXQuad* quad, unsigned int index);
    // Moves slots index.. up by one and copies the quad in; needs index ≤ total < capacity.
    void insertQuad(const GXQuad* quad, unsigned int index);
    // Moves the later quads down by one (index < total).
    void removeQuadAtIndex(unsigned int index);
    // Total 0; the client quads stay as they are.
    void removeAllQuads();
    // Total += amount (at most up to the capacity).
    void increaseTotalQuadsWith(unsigned int amount);
    // Grows or shrinks the slots (the total is clamped). False when memory runs out: the
    // atlas is then empty with capacity 0.
    bool resizeCapacity(unsigned int newCapacity);

    // Draws every quad in use.
    void drawQuads();
    // Draws n quads starting at slot start (clamped to the capacity).
    void drawNumberOfQuads(unsigned int n, unsigned int start);

    // The index array (6 per slot) and the vertex-array object (0 without the extension).
    const GLushort* getIndices() const { return m_pIndices; }
    GLuint getVertexArrayObject() const { return m_uVAOname; }
    // Quads (from slot 0) the vertex buffer holds since the last change; 0 before the first upload.
    unsigned int getUploadedQuads() const { return m_uUploadedQuads; }

private:
    void setupIndices();
    void setupVertexArray();
    void setupBuffers();
    void fillBuffers();
    void uploadQuads(unsigned int count);
    void pointAttributes(size_t firstQuad);

    GLushort* m_pIndices = nullptr;
    GLuint m_uVAOname = 0;
    GLuint m_pBuffersVBO[2] = {0, 0};
    bool m_bDirty = false;
    unsigned int m_uTotalQuads = 0;
    unsigned int m_uCapacity = 0;
    GXTexture2D* m_pTexture = nullptr;
    GXQuad* m_pQuads = nullptr;
    // Quads from slot 0 that the vertex buffer holds since the last change.
    unsigned int m_uUploadedQuads = 0;
};

}  // namespace gx
