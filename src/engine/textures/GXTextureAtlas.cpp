/*
 * Batches textured quads that share one texture: callers edit an array in client memory, and a
 * draw copies it to a vertex buffer when that buffer is stale. Methods that change quad contents
 * set m_bDirty; drawNumberOfQuads checks it, together with the uploaded count, before calling
 * uploadQuads. initWithTexture must succeed before quads are edited, since it allocates both
 * arrays and creates the GL buffers. Where the extension exists a vertex array object holds the
 * attribute setup, otherwise each draw repeats it. Index data depends on the capacity alone, so
 * only initWithTexture and resizeCapacity rebuild it.
 */
#include "engine/textures/GXTextureAtlas.h"

#include "engine/GXDrawCallCount.h"
#include "engine/GXMacros.h"
#include "engine/shaders/gxGLStateCache.h"
#include "engine/textures/GXTexture2D.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace gx {

namespace {
constexpr size_t kQuadBytes = sizeof(GXQuad);
constexpr size_t kIndexBytesPerQuad = 6 * sizeof(GLushort);
constexpr GLsizei kVertexStride = sizeof(GXQuadVertex);
}  // namespace

GXTextureAtlas::~GXTextureAtlas() {
    std::free(m_pQuads);
    std::free(m_pIndices);
    if (m_pBuffersVBO[0] != 0 || m_pBuffersVBO[1] != 0) glDeleteBuffers(2, m_pBuffersVBO);
    if (m_uVAOname != 0) {
        // Deleting a bound vertex array makes GL fall back to binding 0 by itself, so the unbind
        // goes through the cached helper first.
        bindCachedVertexArray(0);
        if (glDeleteVertexArraysOESProc != nullptr) glDeleteVertexArraysOESProc(1, &m_uVAOname);
    }
    GX_SAFE_RELEASE(m_pTexture);
}

GXTextureAtlas* GXTextureAtlas::create(GXTexture2D* texture, unsigned int capacity) {
    return gxCreateWith(new GXTextureAtlas(), [&](GXTextureAtlas* a) { return a->initWithTexture(texture, capacity); });
}

bool GXTextureAtlas::initWithTexture(GXTexture2D* texture, unsigned int capacity) {
    m_uTotalQuads = 0;
    m_uCapacity = capacity;
    // Retaining before releasing keeps the texture alive when the one passed in is the one already
    // held.
    GX_SAFE_RETAIN(texture);
    GX_SAFE_RELEASE(m_pTexture);
    m_pTexture = texture;

    std::free(m_pQuads);
    std::free(m_pIndices);
    // calloc may return null for zero bytes, so a zero capacity still allocates one slot. Zeroed
    // slots have four coinciding corners and so cover no pixels.
    m_pQuads = static_cast<GXQuad*>(std::calloc(std::max(capacity, 1u), kQuadBytes));
    m_pIndices = static_cast<GLushort*>(std::calloc(std::max(capacity, 1u), kIndexBytesPerQuad));
    if (m_pQuads == nullptr || m_pIndices == nullptr) {
        std::free(m_pQuads);
        std::free(m_pIndices);
        m_pQuads = nullptr;
        m_pIndices = nullptr;
        m_uCapacity = 0;
        GX_SAFE_RELEASE_NULL(m_pTexture);
        return false;
    }
    setupIndices();
    if (glGenVertexArraysOESProc != nullptr && glBindVertexArrayOESProc != nullptr) {
        setupVertexArray();
    } else {
        setupBuffers();
    }
    m_bDirty = true;
    return true;
}

void GXTextureAtlas::setTexture(GXTexture2D* texture) {
    GX_SAFE_RETAIN(texture);
    GX_SAFE_RELEASE(m_pTexture);
    m_pTexture = texture;
}

// The atlas is marked when this is called, not when the quads are written. A caller that keeps the
// pointer across a draw must call this again before writing more, because the upload clears the
// flag.
GXQuad* GXTextureAtlas::getQuads() {
    m_bDirty = true;
    return m_pQuads;
}

// The array must come from malloc or its relatives, since it later goes to free or realloc, and
// must hold at least m_uCapacity slots, since neither the capacity nor the total changes here.
void GXTextureAtlas::setQuads(GXQuad* quads) {
    if (quads != m_pQuads) std::free(m_pQuads);
    m_pQuads = quads;
    m_bDirty = true;
}

void gxFillQuadIndices(GLushort* indices, unsigned int quads) {
    for (unsigned int i = 0; i < quads; ++i) {
        // 16-bit indices wrap every kMaxQuadsPerDraw slots; each draw call then starts its
        // vertex pointers at the matching multiple of kMaxQuadsPerDraw.
        const auto base = static_cast<GLushort>(i * 4);
        // Slot 2 fills entries 12 to 17 with 8, 9, 10 and 11, 10, 9: two triangles that share the
        // edge between the quad's vertices 1 and 2.
        GLushort* p = indices + static_cast<size_t>(i) * 6;
        p[0] = base;
        p[1] = static_cast<GLushort>(base + 1);
        p[2] = static_cast<GLushort>(base + 2);
        p[3] = static_cast<GLushort>(base + 3);
        p[4] = static_cast<GLushort>(base + 2);
        p[5] = static_cast<GLushort>(base + 1);
    }
}

void GXTextureAtlas::setupIndices() { gxFillQuadIndices(m_pIndices, m_uCapacity); }

// Needs the vertex buffer bound to GL_ARRAY_BUFFER, because the pointers passed are byte offsets
// into it. If a vertex array object is bound, the change is stored in it and outlasts the draw.
void GXTextureAtlas::pointAttributes(size_t firstQuad) {
    const size_t base = firstQuad * kQuadBytes;
    glVertexAttribPointer(kVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, kVertexStride,
                          reinterpret_cast<const void*>(base + offsetof(GXQuadVertex, vertices)));
    // GL_TRUE maps the colour bytes 0 to 255 onto 0.0 to 1.0.
    glVertexAttribPointer(kVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, kVertexStride,
                          reinterpret_cast<const void*>(base + offsetof(GXQuadVertex, colors)));
    glVertexAttribPointer(kVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, kVertexStride,
                          reinterpret_cast<const void*>(base + offsetof(GXQuadVertex, texCoords)));
}

void GXTextureAtlas::setupVertexArray() {
    glGenVertexArraysOESProc(1, &m_uVAOname);
    bindCachedVertexArray(m_uVAOname);
    glGenBuffers(2, m_pBuffersVBO);

    glBindBuffer(GL_ARRAY_BUFFER, m_pBuffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_uCapacity * kQuadBytes), m_pQuads, GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(kVertexAttrib_Position);
    glEnableVertexAttribArray(kVertexAttrib_Color);
    glEnableVertexAttribArray(kVertexAttrib_TexCoords);
    pointAttributes(0);

    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_pBuffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_uCapacity * kIndexBytesPerQuad), m_pIndices,
                 GL_STATIC_DRAW);

    // A vertex array object records the element buffer binding, so it is unbound first; clearing
    // that binding while it was bound would leave it without indices.
    bindCachedVertexArray(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    m_uUploadedQuads = m_uCapacity;
}

void GXTextureAtlas::setupBuffers() {
    glGenBuffers(2, m_pBuffersVBO);
    fillBuffers();
}

// Uploads every quad slot and the index array at the current capacity.
void GXTextureAtlas::fillBuffers() {
    glBindBuffer(GL_ARRAY_BUFFER, m_pBuffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_uCapacity * kQuadBytes), m_pQuads, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_pBuffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_uCapacity * kIndexBytesPerQuad), m_pIndices,
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    m_uUploadedQuads = m_uCapacity;
}

// Writing beyond the total also brings the slots in between into use as they are: with a total of
// 2, index 5 makes the total 6 and slots 2 to 4 are drawn with what they hold.
void GXTextureAtlas::updateQuad(const GXQuad* quad, unsigned int index) {
    GX_ASSERT(index < m_uCapacity, "updateQuad: index out of range");
    m_uTotalQuads = std::max(index + 1, m_uTotalQuads);
    m_pQuads[index] = *quad;
    m_bDirty = true;
}

void GXTextureAtlas::insertQuad(const GXQuad* quad, unsigned int index) {
    GX_ASSERT(index <= m_uTotalQuads && m_uTotalQuads < m_uCapacity, "insertQuad: index out of range or atlas full");
    // Copy first: the quad may live in this atlas.
    const GXQuad copy = *quad;
    if (index != m_uTotalQuads) {
        // The two ranges overlap, which memmove allows. With a total of 5 and index 2, slots 2 to
        // 4 move to 3 to 5.
        std::memmove(m_pQuads + index + 1, m_pQuads + index, (m_uTotalQuads - index) * kQuadBytes);
    }
    ++m_uTotalQuads;
    m_pQuads[index] = copy;
    m_bDirty = true;
}

void GXTextureAtlas::removeQuadAtIndex(unsigned int index) {
    GX_ASSERT(index < m_uTotalQuads, "removeQuadAtIndex: index out of range");
    const unsigned int remaining = m_uTotalQuads - index - 1;
    if (remaining > 0) std::memmove(m_pQuads + index, m_pQuads + index + 1, remaining * kQuadBytes);
    --m_uTotalQuads;
    m_bDirty = true;
}

void GXTextureAtlas::removeAllQuads() { m_uTotalQuads = 0; }

void GXTextureAtlas::increaseTotalQuadsWith(unsigned int amount) {
    // Comparing with the room left, not with a sum, keeps a huge amount from wrapping around.
    GX_ASSERT(amount <= m_uCapacity - m_uTotalQuads, "increaseTotalQuadsWith: beyond the capacity");
    m_uTotalQuads += amount;
}

// Quads in the remaining slots are kept and new slots are zeroed. Pointers from an earlier
// getQuads are invalid afterwards, since realloc may move the array.
bool GXTextureAtlas::resizeCapacity(unsigned int newCapacity) {
    if (newCapacity == m_uCapacity) return true;
    const unsigned int oldCapacity = m_uCapacity;
    m_uTotalQuads = std::min(m_uTotalQuads, newCapacity);
    m_uCapacity = newCapacity;

    // Keep at least one slot allocated so a zero capacity is not mistaken for a failure.
    const size_t slots = std::max(newCapacity, 1u);
    auto* quads = static_cast<GXQuad*>(std::realloc(m_pQuads, slots * kQuadBytes));
    // realloc frees the old block only when it succeeds, so each member is replaced only then. If
    // either call fails, both members still point at live blocks, which are then freed once.
    if (quads != nullptr) m_pQuads = quads;
    auto* indices = static_cast<GLushort*>(std::realloc(m_pIndices, slots * kIndexBytesPerQuad));
    if (indices != nullptr) m_pIndices = indices;

    if (quads == nullptr || indices == nullptr) {
        std::free(m_pQuads);
        std::free(m_pIndices);
        m_pQuads = nullptr;
        m_pIndices = nullptr;
        m_uCapacity = 0;
        m_uTotalQuads = 0;
        m_uUploadedQuads = 0;
        return false;
    }
    if (newCapacity > oldCapacity) {
        std::memset(m_pQuads + oldCapacity, 0, (newCapacity - oldCapacity) * kQuadBytes);
    }
    setupIndices();

    // fillBuffers clears the element buffer binding, which would damage a bound vertex array
    // object. The buffer names don't change, so an existing vertex array object stays valid for
    // the new storage.
    bindCachedVertexArray(0);
    fillBuffers();
    m_bDirty = true;
    return true;
}

// The buffer becomes exactly count quads long, perhaps shorter than the capacity. m_uUploadedQuads
// records this, so a later draw that reaches further uploads again even if no quad changed.
void GXTextureAtlas::uploadQuads(unsigned int count) {
    const auto bytes = static_cast<GLsizeiptr>(count * kQuadBytes);
    glBindBuffer(GL_ARRAY_BUFFER, m_pBuffersVBO[0]);
    bool written = false;
    if (glMapBufferOESProc != nullptr && glUnmapBufferOESProc != nullptr) {
        // Orphan the old storage so the driver need not wait for draws still reading it.
        glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_DYNAMIC_DRAW);
        if (void* mapped = glMapBufferOESProc(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES)) {
            std::memcpy(mapped, m_pQuads, static_cast<size_t>(bytes));
            // A false result from unmapping means the contents were lost; the plain glBufferData
            // below then writes them again, as it does when mapping fails.
            written = glUnmapBufferOESProc(GL_ARRAY_BUFFER) == GL_TRUE;
        }
    }
    if (!written) glBufferData(GL_ARRAY_BUFFER, bytes, m_pQuads, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    m_uUploadedQuads = count;
    m_bDirty = false;
}

void GXTextureAtlas::drawQuads() { drawNumberOfQuads(m_uTotalQuads, 0); }

void GXTextureAtlas::drawNumberOfQuads(unsigned int n, unsigned int start) {
    if (n == 0 || start >= m_uCapacity || m_pQuads == nullptr) return;
    // start is below the capacity here, so the subtraction can't wrap, and clamping first keeps
    // start + n from overflowing.
    n = std::min(n, m_uCapacity - start);
    const unsigned int end = start + n;

    bindCachedTexture2D(m_pTexture != nullptr ? m_pTexture->getName() : 0);
    // The upload always covers every slot the draw reads, from slot 0 on.
    if (m_bDirty || end > m_uUploadedQuads) uploadQuads(end);

    const bool withVAO = m_uVAOname != 0;
    if (withVAO) {
        bindCachedVertexArray(m_uVAOname);
    } else {
        enableCachedVertexAttribs(kVertexAttribFlag_PosColorTex);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_pBuffersVBO[1]);
    }

    bool repointed = false;
    // Splits the run at multiples of kMaxQuadsPerDraw, where the index values restart at 0. Start
    // 16000 with n 1000 draws 384 quads from base 0, then 616 from base 16384.
    for (unsigned int first = start; first < end;) {
        const unsigned int base = first - first % kMaxQuadsPerDraw;
        const unsigned int count = std::min(end, base + kMaxQuadsPerDraw) - first;
        if (!withVAO || base != 0 || repointed) {
            glBindBuffer(GL_ARRAY_BUFFER, m_pBuffersVBO[0]);
            pointAttributes(base);
            repointed = withVAO && base != 0;
        }
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count * 6), GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(static_cast<size_t>(first) * kIndexBytesPerQuad));
        GX_INCREMENT_GL_DRAWS(1);
        first += count;
    }

    if (withVAO) {
        // The moved pointers were stored in the vertex array object, and the next draw expects
        // them at quad 0.
        if (repointed) pointAttributes(0);
        bindCachedVertexArray(0);
    } else {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

}  // namespace gx
