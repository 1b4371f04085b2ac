/*
 * Turns polygons into triangles in a growing CPU array and draws them from a GL buffer.
 * drawPolygon works out an offset per corner, reserves room, then appends the fill followed by one
 * band per edge; clear only resets the count. Both set m_bDirty, which makes the next draw with
 * vertices to show upload the array first. init has to run before them, since it creates the GL
 * buffer and, where the extension functions exist, records the attribute layout in a vertex array
 * object.
 */
#include "engine/draw/GXDrawNode.h"

#include "engine/GXDrawCallCount.h"
#include "engine/platform/GXCommon.h"
#include "engine/shaders/GXGLProgram.h"
#include "engine/shaders/GXShaderCache.h"
#include "engine/shaders/gxGLStateCache.h"
#include "engine/support/gxPointExtension.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <vector>

namespace gx {

namespace {

constexpr GLsizei kStride = sizeof(GXDrawVertex);

// Channels outside 0..1 are clamped before they become bytes.
gxColor4B toBytes(const gxColor4F& c) {
    const auto byte = [](float v) { return static_cast<unsigned char>(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

// A quarter turn to the left with y up: direction (1, 0) gives (0, 1). The result points out of a
// polygon whose corners run clockwise.
inline GXPoint perp(const GXPoint& v) { return GXPoint(-v.y, v.x); }
inline float dot(const GXPoint& a, const GXPoint& b) { return a.x * b.x + a.y * b.y; }

inline GXDrawVertex vertex(const GXPoint& p, const gxColor4B& color, const GXPoint& tex) {
    return {{p.x, p.y}, color, {tex.x, tex.y}};
}

}  // namespace

GXDrawNode::~GXDrawNode() {
    std::free(m_pBuffer);
    if (m_uVbo != 0) glDeleteBuffers(1, &m_uVbo);
    if (m_uVao != 0) {
        // Unbinding through the cached call first keeps the array from still being current when GL
        // deletes it.
        bindCachedVertexArray(0);
        if (glDeleteVertexArraysOESProc != nullptr) glDeleteVertexArraysOESProc(1, &m_uVao);
    }
}

GXDrawNode* GXDrawNode::create() {
    return gxCreateWith(new GXDrawNode(), [](GXDrawNode* n) { return n->init(); });
}

// The pointers are byte offsets (0, 8 and 12), so the node's buffer must be bound to
// GL_ARRAY_BUFFER before this runs.
void GXDrawNode::pointAttributes() {
    glVertexAttribPointer(kVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, kStride,
                          reinterpret_cast<const void*>(offsetof(GXDrawVertex, vertices)));
    glVertexAttribPointer(kVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, kStride,
                          reinterpret_cast<const void*>(offsetof(GXDrawVertex, colors)));
    glVertexAttribPointer(kVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, kStride,
                          reinterpret_cast<const void*>(offsetof(GXDrawVertex, texCoords)));
}

bool GXDrawNode::init() {
    m_sBlendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    setShaderProgram(GXShaderCache::sharedShaderCache()->programForKey(kShader_PositionLengthTexureColor));
    ensureCapacity(512);
    if (m_pBuffer == nullptr) return false;

    const bool withVAO = glGenVertexArraysOESProc != nullptr && glBindVertexArrayOESProc != nullptr;
    if (withVAO) {
        glGenVertexArraysOESProc(1, &m_uVao);
        bindCachedVertexArray(m_uVao);
    }
    glGenBuffers(1, &m_uVbo);
    glBindBuffer(GL_ARRAY_BUFFER, m_uVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_uBufferCapacity * sizeof(GXDrawVertex)), m_pBuffer,
                 GL_STREAM_DRAW);
    if (withVAO) {
        glEnableVertexAttribArray(kVertexAttrib_Position);
        glEnableVertexAttribArray(kVertexAttrib_Color);
        glEnableVertexAttribArray(kVertexAttrib_TexCoords);
        // With the vertex array bound, the layout and the buffer it refers to are stored in it, so
        // draw restores both with one bind.
        pointAttributes();
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (withVAO) bindCachedVertexArray(0);
    m_bDirty = true;
    return true;
}

// Makes room for count more vertices, at least doubling the capacity: a full 512 asked for 30 more
// becomes 1024. When realloc fails, the old block and capacity stay valid, so a caller has to
// check the room itself before writing.
void GXDrawNode::ensureCapacity(unsigned int count) {
    if (m_nBufferCount + count <= m_uBufferCapacity && m_pBuffer != nullptr) return;
    const unsigned int capacity = m_uBufferCapacity + std::max(m_uBufferCapacity, count);
    auto* buffer = static_cast<GXDrawVertex*>(std::realloc(m_pBuffer, capacity * sizeof(GXDrawVertex)));
    if (buffer == nullptr) {
        printLog("GXDrawNode: out of memory for %u vertices", capacity);
        return;
    }
    m_pBuffer = buffer;
    m_uBufferCapacity = capacity;
}

namespace {

// How far a polygon's corner moves outwards for a unit of border, and the normal of the edge
// that leaves it.
struct Extrude {
    GXPoint offset;
    GXPoint n;
};

std::vector<Extrude> extrusions(const GXPoint* verts, unsigned int count) {
    std::vector<Extrude> extrude(count);
    for (unsigned int i = 0; i < count; ++i) {
        const GXPoint v0 = verts[(i + count - 1) % count];
        const GXPoint v1 = verts[i];
        const GXPoint v2 = verts[(i + 1) % count];
        const GXPoint n1 = gxpNormalize(perp(v1 - v0));
        const GXPoint n2 = gxpNormalize(perp(v2 - v1));
        // Stretches the sum of the normals so that both edges move by exactly one unit. Normals
        // (-1, 0) and (0, 1) have dot 0, so scale 1 and offset (-1, 1); on a straight run the
        // scale is 0.5 and the offset equals the normal.
        const auto scale = static_cast<float>(1.0 / (static_cast<double>(dot(n1, n2)) + 1.0));
        extrude[i] = {(n1 + n2) * scale, n2};
    }
    return extrude;
}

// The two triangles of an edge's band `width` either side of the edge from v0 to v1.
GXDrawVertex* edgeBand(GXDrawVertex* cursor, const GXPoint& v0, const GXPoint& v1, const GXPoint& offset0,
                       const GXPoint& offset1, float width, const gxColor4B& color, const GXPoint& innerNormal,
                       const GXPoint& outerNormal) {
    const GXPoint inner0 = v0 - offset0 * width;
    const GXPoint inner1 = v1 - offset1 * width;
    const GXPoint outer0 = v0 + offset0 * width;
    const GXPoint outer1 = v1 + offset1 * width;
    *cursor++ = vertex(inner0, color, innerNormal);
    *cursor++ = vertex(inner1, color, innerNormal);
    *cursor++ = vertex(outer1, color, outerNormal);
    *cursor++ = vertex(inner0, color, innerNormal);
    *cursor++ = vertex(outer0, color, outerNormal);
    *cursor++ = vertex(outer1, color, outerNormal);
    return cursor;
}

}  // namespace

void GXDrawNode::drawPolygon(const GXPoint* verts, unsigned int count, const gxColor4F& fillColor, float borderWidth,
                             const gxColor4F& borderColor) {
    if (verts == nullptr || count < 2) return;
    const std::vector<Extrude> extrude = extrusions(verts, count);

    const bool outline = borderWidth > 0.0f && borderColor.a > 0.0f;
    // count - 2 fill triangles plus two per edge: a square has 2 + 8 = 10 triangles, or 30
    // vertices. The loops below must write exactly this many.
    const unsigned int vertexCount = 3 * (3 * count - 2);
    ensureCapacity(vertexCount);
    // ensureCapacity shows failure only by leaving the capacity as it was; without this test the
    // writes would run past the array.
    if (m_nBufferCount + vertexCount > m_uBufferCapacity) return;

    GXDrawVertex* cursor = m_pBuffer + m_nBufferCount;
    const gxColor4B fill = toBytes(fillColor);
    const GXPoint zero(0, 0);

    // Without an outline the fill stops half a point inside the edge, where the smoothing band
    // starts, so the two don't overlap and blend twice. With one, the border is drawn over the
    // fill's rim.
    const float inset = outline ? 0.0f : 0.5f;
    for (unsigned int i = 0; i + 2 < count; ++i) {
        *cursor++ = vertex(verts[0] - extrude[0].offset * inset, fill, zero);
        *cursor++ = vertex(verts[i + 1] - extrude[i + 1].offset * inset, fill, zero);
        *cursor++ = vertex(verts[i + 2] - extrude[i + 2].offset * inset, fill, zero);
    }

    // Each edge: the border, or without one a half-point band of the fill that smooths the edge.
    const gxColor4B border = toBytes(borderColor);
    for (unsigned int i = 0; i < count; ++i) {
        const unsigned int j = (i + 1) % count;
        const GXPoint n0 = extrude[i].n;
        if (outline) {
            // Opposite normals give a coordinate of length 0 on the edge and 1 at both rims. The
            // band reaches borderWidth to each side, so 2 makes a strip 4 across.
            cursor = edgeBand(cursor, verts[i], verts[j], extrude[i].offset, extrude[j].offset, borderWidth, border,
                              zero - n0, n0);
        } else {
            cursor = edgeBand(cursor, verts[i], verts[j], extrude[i].offset, extrude[j].offset, 0.5f, fill, zero, n0);
        }
    }
    m_nBufferCount += vertexCount;
    m_bDirty = true;
}

void GXDrawNode::clear() {
    m_nBufferCount = 0;
    m_bDirty = true;
}

void GXDrawNode::draw() {
    if (m_nBufferCount == 0 || m_pShaderProgram == nullptr) return;
    enableCachedServerState(0);
    m_pShaderProgram->use();
    m_pShaderProgram->setUniformsForBuiltins();
    setCachedBlendFunc(m_sBlendFunc.src, m_sBlendFunc.dst);

    if (m_bDirty) {
        glBindBuffer(GL_ARRAY_BUFFER, m_uVbo);
        // Sends the full capacity, which also resizes the GL storage after the array has grown.
        // The vertex array object refers to the buffer by name, so its pointers stay valid.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_uBufferCapacity * sizeof(GXDrawVertex)), m_pBuffer,
                     GL_STREAM_DRAW);
        m_bDirty = false;
    }
    if (m_uVao != 0) {
        bindCachedVertexArray(m_uVao);
    } else {
        enableCachedVertexAttribs(kVertexAttribFlag_PosColorTex);
        glBindBuffer(GL_ARRAY_BUFFER, m_uVbo);
        pointAttributes();
    }
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(m_nBufferCount));
    // A buffer left bound would make GL read the client-memory pointers of gxDrawingPrimitives as
    // offsets into it.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (m_uVao != 0) bindCachedVertexArray(0);
    GX_INCREMENT_GL_DRAWS(1);
}

}  // namespace gx
