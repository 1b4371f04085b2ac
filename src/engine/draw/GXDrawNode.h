#pragma once
// A node that collects filled polygons (with an optional outline) as triangles in one
// vertex buffer and draws them all with one call. Edges are antialiased by the length
// program: each edge band carries a normal as its texture coordinate and fragments farther
// than length 1 are dropped. Main thread only.

#include "engine/GXTypes.h"
#include "engine/base_nodes/GXNode.h"
#include "engine/platform/GXGL.h"

namespace gx {

// One vertex of the draw node's buffer, 20 bytes: position at byte 0, colour at 8, texture
// coordinates at 12.
struct GXDrawVertex {
    gxVertex2F vertices;
    gxColor4B colors;
    gxTex2F texCoords;
};
static_assert(sizeof(GXDrawVertex) == 20, "vertex layout is shared with the GL buffer");

class GXDrawNode : public GXNode {
public:
    GXDrawNode() = default;
    ~GXDrawNode() override;

    static GXDrawNode* create();
    bool init() override;
    void draw() override;

    // A convex polygon filled with fillColor; with borderWidth > 0 and a visible
    // borderColor, an outline of that width centred on the edges. Fewer than 2 points add
    // nothing. Colours are 0..1 per channel.
    void drawPolygon(const GXPoint* verts, unsigned int count, const gxColor4F& fillColor, float borderWidth,
                     const gxColor4F& borderColor);
    // Forgets every polygon; the buffer is kept.
    void clear();

    _gxBlendFunc getBlendFunc() const { return m_sBlendFunc; }
    void setBlendFunc(const _gxBlendFunc& blendFunc) { m_sBlendFunc = blendFunc; }
    unsigned int getVertexCount() const { return m_nBufferCount; }
    unsigned int getBufferCapacity() const { return m_uBufferCapacity; }
    const GXDrawVertex* getVertices() const { return m_pBuffer; }

private:
    void ensureCapacity(unsigned int count);
    void pointAttributes();

    GLuint m_uVao = 0;
    GLuint m_uVbo = 0;
    unsigned int m_uBufferCapacity = 0;
    unsigned int m_nBufferCount = 0;
    GXDrawVertex* m_pBuffer = nullptr;
    _gxBlendFunc m_sBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    bool m_bDirty = false;
};

}  // namespace gx
