/*
 * Turns the particles simulated by the base class into textured quads and draws them with one
 * indexed call, or writes them into a batch node's texture atlas instead. Quads and indices live
 * in memory blocks sized by the allocated particle count and are mirrored in two GL buffers.
 * During an update each live particle is handed to updateQuadWithParticle, postStep then uploads
 * the quads, and draw reads the buffers. Blocks must exist before indices are filled, and both
 * before the GL buffers are made. Joining a batch node gives up the blocks and buffers; leaving it
 * builds them again.
 */
#include "engine/particles/GXParticleSystemQuad.h"

#include "engine/GXDirector.h"
#include "engine/GXDrawCallCount.h"
#include "engine/GXMacros.h"
#include "engine/particles/GXParticleBatchNode.h"
#include "engine/platform/GXCommon.h"
#include "engine/shaders/GXGLProgram.h"
#include "engine/shaders/GXShaderCache.h"
#include "engine/shaders/gxGLStateCache.h"
#include "engine/textures/GXTexture2D.h"
#include "engine/textures/GXTextureAtlas.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace gx {

namespace {

constexpr float kDegreesToRadians = 0.01745329252f;
constexpr GLsizei kVertexStride = sizeof(GXQuadVertex);

// A colour channel as a vertex byte; values outside 0..1 (and NaN) are held to the range.
inline GLubyte colourByte(float v) { return static_cast<GLubyte>(std::min(1.0f, std::max(0.0f, v)) * 255.0f); }

// Creation that leaves nothing scheduled behind when the initialiser fails: the
// initialiser schedules the update, and the scheduler holds a reference to the system.
template <typename Init>
GXParticleSystemQuad* createQuadSystem(Init&& init) {
    // The initialiser runs on a bare object. On success the creating reference passes to the
    // autorelease pool, so a caller that keeps the system must retain it.
    auto* system = new GXParticleSystemQuad();
    if (init(system)) {
        system->autorelease();
        return system;
    }
    system->unscheduleUpdate();
    system->release();
    return nullptr;
}

}  // namespace

GXParticleSystemQuad::~GXParticleSystemQuad() {
    freeMemory();
    deleteBuffers();
}

GXParticleSystemQuad* GXParticleSystemQuad::create(const char* plistFile) {
    return createQuadSystem([&](GXParticleSystemQuad* s) { return s->initWithFile(plistFile); });
}

GXParticleSystemQuad* GXParticleSystemQuad::createWithTotalParticles(unsigned int numberOfParticles) {
    return createQuadSystem([&](GXParticleSystemQuad* s) { return s->initWithTotalParticles(numberOfParticles); });
}

// The base initialiser goes first because allocMemory sizes its blocks by the allocated particle
// count. The indices are filled before setupVBOandVAO, which uploads them once as static data.
bool GXParticleSystemQuad::initWithTotalParticles(unsigned int numberOfParticles) {
    if (!GXParticleSystem::initWithTotalParticles(numberOfParticles)) return false;
    if (!allocMemory()) return false;
    setupIndices();
    setupVBOandVAO();
    setShaderProgram(GXShaderCache::sharedShaderCache()->programForKey(kShader_PositionTextureColor));
    return true;
}

bool GXParticleSystemQuad::allocMemory() {
    freeMemory();
    // At least one element is requested, because calloc of zero bytes may return null, and that
    // would be taken for running out of memory.
    const size_t n = std::max(m_uAllocatedParticles, 1u);
    m_pQuads = static_cast<GXQuad*>(std::calloc(n, sizeof(GXQuad)));
    m_pIndices = static_cast<GLushort*>(std::calloc(n * 6, sizeof(GLushort)));
    if (m_pQuads == nullptr || m_pIndices == nullptr) {
        printLog("particle system: not enough memory for %u quads", m_uAllocatedParticles);
        // One of the two blocks may have been obtained; freeing both leaves the pointers either
        // both set or both null.
        freeMemory();
        return false;
    }
    return true;
}

void GXParticleSystemQuad::freeMemory() {
    std::free(m_pQuads);
    std::free(m_pIndices);
    m_pQuads = nullptr;
    m_pIndices = nullptr;
}

void GXParticleSystemQuad::setupIndices() {
    if (m_pIndices == nullptr) return;
    gxFillQuadIndices(m_pIndices, m_uAllocatedParticles);
}

void GXParticleSystemQuad::deleteBuffers() {
    if (m_pBuffersVBO[0] != 0 || m_pBuffersVBO[1] != 0) glDeleteBuffers(2, m_pBuffersVBO);
    m_pBuffersVBO[0] = m_pBuffersVBO[1] = 0;
    // The array is unbound through the state cache before it is deleted, so that GL does not drop
    // the binding without the cache being told.
    if (m_uVAOname != 0) {
        bindCachedVertexArray(0);
        if (glDeleteVertexArraysOESProc != nullptr) glDeleteVertexArraysOESProc(1, &m_uVAOname);
        m_uVAOname = 0;
    }
}

// Needs the vertex buffer bound to GL_ARRAY_BUFFER: each call records that buffer, and the pointer
// argument is then a byte offset into it. Colour bytes are normalised, so 255 reaches the shader
// as 1.0.
void GXParticleSystemQuad::pointAttributes() {
    glVertexAttribPointer(kVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, kVertexStride,
                          reinterpret_cast<const void*>(offsetof(GXQuadVertex, vertices)));
    glVertexAttribPointer(kVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, kVertexStride,
                          reinterpret_cast<const void*>(offsetof(GXQuadVertex, colors)));
    glVertexAttribPointer(kVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, kVertexStride,
                          reinterpret_cast<const void*>(offsetof(GXQuadVertex, texCoords)));
}

void GXParticleSystemQuad::setupVBOandVAO() {
    // Old buffers go first, so the method can be repeated after the blocks grow. If a block is
    // missing, the names stay zero, which makes postStep and draw return early.
    deleteBuffers();
    if (m_pQuads == nullptr || m_pIndices == nullptr) return;
    // Vertex arrays are an optional extension here. Without them m_uVAOname stays 0 and draw sets
    // the attributes up on each call.
    const bool withVAO = glGenVertexArraysOESProc != nullptr && glBindVertexArrayOESProc != nullptr;
    if (withVAO) {
        glGenVertexArraysOESProc(1, &m_uVAOname);
        bindCachedVertexArray(m_uVAOname);
    }
    glGenBuffers(2, m_pBuffersVBO);
    glBindBuffer(GL_ARRAY_BUFFER, m_pBuffersVBO[0]);
    // This fixes the buffer's size at the allocated count; postStep later overwrites only its
    // front part.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(GXQuad) * m_uAllocatedParticles), m_pQuads,
                 GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_pBuffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(GLushort) * 6 * m_uAllocatedParticles),
                 m_pIndices, GL_STATIC_DRAW);
    if (withVAO) {
        glEnableVertexAttribArray(kVertexAttrib_Position);
        glEnableVertexAttribArray(kVertexAttrib_Color);
        glEnableVertexAttribArray(kVertexAttrib_TexCoords);
        pointAttributes();
        // The vertex array must be unbound before the index buffer is. The index buffer binding is
        // part of the vertex array's state, so the other order would leave it with no indices to
        // draw from.
        bindCachedVertexArray(0);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Growing reallocates the blocks, discards the live particles and rebuilds the GL buffers. A total
// within the allocation only moves the limit: with 150 allocated, asking for 100 keeps blocks and
// buffers as they are. A refused or failed request returns before resetSystem, so emission carries
// on unchanged.
void GXParticleSystemQuad::setTotalParticles(unsigned int total) {
    if (total > m_uAllocatedParticles) {
        if (total > kGXParticleMaxTotal) {
            printLog("particle system: %u particles are more than %u", total, kGXParticleMaxTotal);
            return;
        }
        // Each block that did grow is kept; the counts change only when all three did.
        auto* particles = static_cast<tGXParticle*>(std::realloc(m_pParticles, total * sizeof(tGXParticle)));
        if (particles != nullptr) m_pParticles = particles;
        auto* quads = static_cast<GXQuad*>(std::realloc(m_pQuads, total * sizeof(GXQuad)));
        if (quads != nullptr) m_pQuads = quads;
        auto* indices = static_cast<GLushort*>(std::realloc(m_pIndices, total * 6 * sizeof(GLushort)));
        if (indices != nullptr) m_pIndices = indices;
        // A failed realloc leaves the old block valid, so every block still holds at least the old
        // allocated count and the system can go on with it.
        if (particles == nullptr || quads == nullptr || indices == nullptr) {
            printLog("particle system: not enough memory for %u particles", total);
            return;
        }
        std::memset(m_pParticles, 0, total * sizeof(tGXParticle));
        std::memset(m_pQuads, 0, total * sizeof(GXQuad));
        std::memset(m_pIndices, 0, total * 6 * sizeof(GLushort));
        m_uAllocatedParticles = m_uTotalParticles = total;
        // The zeroed block holds no live particle any more.
        m_uParticleCount = 0;
        m_uParticleIdx = 0;
        // Zeroing set every atlas index to 0, which would send all particles to the same atlas
        // quad; each gets its slot number again.
        if (m_pBatchNode != nullptr) {
            for (unsigned int i = 0; i < total; ++i) m_pParticles[i].atlasIndex = i;
        }
        setupIndices();
        setupVBOandVAO();
    } else {
        m_uTotalParticles = total;
    }
    resetSystem();
}

// Uses the whole texture. A null texture gives an empty rectangle, for which the texture
// coordinates are left as they were.
void GXParticleSystemQuad::setTexture(GXTexture2D* texture) {
    const GXSize size = texture != nullptr ? texture->getContentSize() : GXSizeZero;
    setTextureWithRect(texture, GXRect(0, 0, size.width, size.height));
}

void GXParticleSystemQuad::setTextureWithRect(GXTexture2D* texture, const GXRect& rect) {
    // For a texture with the same GL name the base setter is skipped, and with it the new choice
    // of blend function; only the coordinates change.
    if (m_pTexture == nullptr || texture == nullptr || texture->getName() != m_pTexture->getName()) {
        GXParticleSystem::setTexture(texture);
    }
    initTexCoordsWithRect(rect);
}

// Takes the rectangle in points and scales it to pixels before dividing by the texture's pixel
// size. With a scale factor of 2, a 256 by 128 texture and a rectangle at (10, 0) of 32 by 16,
// left is 20/256, right 84/256, top 0 and bottom 32/128. Top is the smaller value, as v runs down
// the image.
void GXParticleSystemQuad::initTexCoordsWithRect(const GXRect& pointRect) {
    const float csf = GXDirector::sharedDirector()->getContentScaleFactor();
    const GXRect rect(pointRect.origin.x * csf, pointRect.origin.y * csf, pointRect.size.width * csf,
                      pointRect.size.height * csf);
    float wide = pointRect.size.width;
    float high = pointRect.size.height;
    if (m_pTexture != nullptr) {
        wide = static_cast<float>(m_pTexture->getPixelsWide());
        high = static_cast<float>(m_pTexture->getPixelsHigh());
    }
    // An empty rectangle without a texture leaves nothing to divide by.
    if (wide == 0.0f || high == 0.0f) return;
    const float left = rect.origin.x / wide;
    const float right = left + rect.size.width / wide;
    const float top = rect.origin.y / high;
    const float bottom = top + rect.size.height / high;

    GXQuad* quads = nullptr;
    unsigned int first = 0;
    unsigned int end = 0;
    if (m_pBatchNode != nullptr) {
        GXTextureAtlas* atlas = m_pBatchNode->getTextureAtlas();
        if (atlas == nullptr) return;
        quads = atlas->getQuads();
        first = m_uAtlasIndex;
        // The range is cut at the atlas's capacity: index 10 with 150 particles in an atlas of 100
        // writes quads 10 to 99. An index beyond the capacity writes none.
        end = static_cast<unsigned int>(std::min<unsigned long>(
            static_cast<unsigned long>(m_uAtlasIndex) + m_uTotalParticles, atlas->getCapacity()));
    } else {
        quads = m_pQuads;
        end = std::min(m_uTotalParticles, m_uAllocatedParticles);
    }
    if (quads == nullptr) return;
    for (unsigned int i = first; i < end; ++i) {
        quads[i].bl.texCoords = {left, bottom};
        quads[i].br.texCoords = {right, bottom};
        quads[i].tl.texCoords = {left, top};
        quads[i].tr.texCoords = {right, top};
    }
}

void GXParticleSystemQuad::setBatchNode(GXParticleBatchNode* batchNode) {
    if (m_pBatchNode == batchNode) return;
    GXParticleBatchNode* oldBatch = m_pBatchNode;
    // The member must change before the steps below, since initTexCoordsWithRect looks at it to
    // choose between the atlas and this system's own quads.
    GXParticleSystem::setBatchNode(batchNode);

    if (batchNode == nullptr) {
        // Drawing by itself again.
        if (allocMemory()) {
            setupIndices();
            // Puts texture coordinates into the freshly zeroed quads, now that they exist, and
            // before the buffers are filled from them.
            setTexture(oldBatch->getTexture());
            setupVBOandVAO();
        }
    } else if (oldBatch == nullptr) {
        // The quads move into the batch node's atlas from this system's atlas index on.
        GXTextureAtlas* atlas = batchNode->getTextureAtlas();
        // Checking the index first keeps the unsigned subtraction from wrapping. At index 90 in an
        // atlas of 100, only 10 quads are copied even if the total is 150.
        if (atlas != nullptr && m_pQuads != nullptr && m_uAtlasIndex < atlas->getCapacity()) {
            const unsigned int n = std::min(m_uTotalParticles, atlas->getCapacity() - m_uAtlasIndex);
            std::memcpy(atlas->getQuads() + m_uAtlasIndex, m_pQuads, n * sizeof(GXQuad));
        }
        freeMemory();
        deleteBuffers();
    }
}

// In a batch the quad follows the particle's own atlas index, offset by the system's. Alone, it is
// the slot being processed, so the result is only meaningful during an update. Null means there is
// no quad to write to.
GXQuad* GXParticleSystemQuad::quadForParticle(const tGXParticle* particle) {
    if (m_pBatchNode != nullptr) {
        GXTextureAtlas* atlas = m_pBatchNode->getTextureAtlas();
        const unsigned long slot = static_cast<unsigned long>(m_uAtlasIndex) + particle->atlasIndex;
        if (atlas == nullptr || slot >= atlas->getCapacity()) return nullptr;
        return atlas->getQuads() + slot;
    }
    if (m_pQuads == nullptr || m_uParticleIdx >= m_uAllocatedParticles) return nullptr;
    return m_pQuads + m_uParticleIdx;
}

void GXParticleSystemQuad::updateQuadWithParticle(tGXParticle* particle, const GXPoint& newPosition) {
    GXQuad* quad = quadForParticle(particle);
    if (quad == nullptr) return;

    const gxColor4F& c = particle->color;
    gxColor4B colour;
    if (m_bOpacityModifyRGB) {
        // Colour is multiplied by alpha before it is cut to bytes: (1, 0.5, 0, 0.5) is stored as
        // (127, 63, 0, 127).
        colour = {colourByte(c.r * c.a), colourByte(c.g * c.a), colourByte(c.b * c.a), colourByte(c.a)};
    } else {
        colour = {colourByte(c.r), colourByte(c.g), colourByte(c.b), colourByte(c.a)};
    }
    quad->bl.colors = colour;
    quad->br.colors = colour;
    quad->tl.colors = colour;
    quad->tr.colors = colour;

    // Half the side, as the quad is a square centred on the new position.
    const float s = particle->size / 2.0f;
    const float x = newPosition.x;
    const float y = newPosition.y;
    if (particle->rotation != 0.0f) {
        // The sign is flipped because positive rotation turns clockwise while cos and sin work
        // anticlockwise. For size 10 and rotation 90, s is 5, cr 0 and sr -1, so the bottom left
        // corner lands at (-5, +5) from the centre, where the top left one was.
        const float r = -particle->rotation * kDegreesToRadians;
        const float cr = std::cos(r);
        const float sr = std::sin(r);
        quad->bl.vertices.x = -s * cr + s * sr + x;
        quad->bl.vertices.y = -s * sr - s * cr + y;
        quad->br.vertices.x = s * cr + s * sr + x;
        quad->br.vertices.y = s * sr - s * cr + y;
        quad->tr.vertices.x = s * cr - s * sr + x;
        quad->tr.vertices.y = s * sr + s * cr + y;
        quad->tl.vertices.x = -s * cr - s * sr + x;
        quad->tl.vertices.y = -s * sr + s * cr + y;
    } else {
        quad->bl.vertices.x = x - s;
        quad->bl.vertices.y = y - s;
        quad->br.vertices.x = x + s;
        quad->br.vertices.y = y - s;
        quad->tl.vertices.x = x - s;
        quad->tl.vertices.y = y + s;
        quad->tr.vertices.x = x + s;
        quad->tr.vertices.y = y + s;
    }
}

// After an update m_uParticleIdx is the number of live particles, and these are packed at the
// front, so one upload from offset 0 covers them.
void GXParticleSystemQuad::postStep() {
    // Only the live particles' quads are read by the draw.
    const unsigned int live = std::min(m_uParticleIdx, m_uAllocatedParticles);
    if (live == 0 || m_pQuads == nullptr || m_pBuffersVBO[0] == 0) return;
    glBindBuffer(GL_ARRAY_BUFFER, m_pBuffersVBO[0]);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(sizeof(GXQuad) * live), m_pQuads);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void GXParticleSystemQuad::draw() {
    if (m_pTexture == nullptr || m_pShaderProgram == nullptr || m_pBuffersVBO[0] == 0) return;
    const unsigned int live = std::min(m_uParticleIdx, m_uAllocatedParticles);
    if (live == 0) return;

    enableCachedServerState(static_cast<unsigned int>(m_eGLServerState));
    m_pShaderProgram->use();
    m_pShaderProgram->setUniformsForBuiltins();
    bindCachedTexture2D(m_pTexture->getName());
    setCachedBlendFunc(m_tBlendFunc.src, m_tBlendFunc.dst);

    if (m_uVAOname != 0) {
        bindCachedVertexArray(m_uVAOname);
    } else {
        // Without a vertex array, the state it would have held is set here: enabled attributes,
        // their pointers and the index buffer.
        enableCachedVertexAttribs(kVertexAttribFlag_PosColorTex);
        glBindBuffer(GL_ARRAY_BUFFER, m_pBuffersVBO[0]);
        pointAttributes();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_pBuffersVBO[1]);
    }
    // Six indices make the two triangles of a quad, so 3 live particles draw 18. The null pointer
    // is offset 0 in the bound index buffer.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(live * 6), GL_UNSIGNED_SHORT, nullptr);
    if (m_uVAOname != 0) {
        bindCachedVertexArray(0);
    } else {
        // Both buffers are unbound because, while one is bound, later code passing plain memory
        // pointers would have them read as offsets.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    GX_INCREMENT_GL_DRAWS(1);
}

}  // namespace gx
