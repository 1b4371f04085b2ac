/*
 * Keeps a quad of positions, texture coordinates and colours in step with a node's properties and
 * gets it on screen by one of two routes. Without a batch node, setTextureRect writes node-space
 * corners at once and draw sends the quad itself. With one, transform setters only mark the sprite
 * and its subtree dirty, and updateTransform later works out batch-space corners, parent before
 * child, and copies the quad to its atlas slot. The initialisers all go through the three-argument
 * initWithTexture, which sets the texture before the rectangle because texture coordinates are
 * divided by the texture's size.
 */
#include "engine/sprites/GXSprite.h"

#include "engine/GXArray.h"
#include "engine/GXDrawCallCount.h"
#include "engine/GXImage.h"
#include "engine/GXMacros.h"
#include "engine/platform/GXCommon.h"
#include "engine/platform/GXDirectorHooks.h"
#include "engine/platform/GXEngineThread.h"
#include "engine/shaders/GXGLProgram.h"
#include "engine/shaders/GXShaderCache.h"
#include "engine/shaders/gxGLStateCache.h"
#include "engine/sprites/GXAnimationCache.h"
#include "engine/sprites/GXSpriteBatchNode.h"
#include "engine/sprites/GXSpriteFrame.h"
#include "engine/sprites/GXSpriteFrameCache.h"
#include "engine/textures/GXTexture2D.h"
#include "engine/textures/GXTextureAtlas.h"
#include "engine/textures/GXTextureCache.h"

#include <cstddef>
#include <cstring>
#include <utility>

namespace gx {

namespace {

constexpr const char* kWhiteTextureKey = "gx_2x2_white_image";

// The cached 2×2 opaque white texture, made on first use.
GXTexture2D* whiteTexture() {
    GXTextureCache* cache = GXTextureCache::sharedTextureCache();
    if (GXTexture2D* texture = cache->textureForKey(kWhiteTextureKey)) return texture;
    // Two by two pixels of four bytes each make 16 bytes, and 0xff in all of them is opaque white.
    unsigned char pixels[16];
    std::memset(pixels, 0xff, sizeof(pixels));
    auto* image = new GXImage();
    GXTexture2D* texture = nullptr;
    if (image->initWithImageData(pixels, sizeof(pixels), kFmtRawData, 2, 2, 8)) {
        texture = cache->addUIImage(image, kWhiteTextureKey);
    }
    // The image is only the source of the pixels, so the reference from new is given up on success
    // and failure alike; after a failure the result is still null.
    image->release();
    return texture;
}

// Converts points to pixels: at a scale factor of 2, a rectangle at (10, 20) of 30 by 40 becomes
// one at (20, 40) of 60 by 80.
inline GXRect rectInPixels(const GXRect& r) {
    const float s = directorContentScaleFactor();
    return GXRect(r.origin.x * s, r.origin.y * s, r.size.width * s, r.size.height * s);
}

inline GXPoint pointInPixels(const GXPoint& p) {
    const float s = directorContentScaleFactor();
    return GXPoint(p.x * s, p.y * s);
}

inline GXSize sizeInPixels(const GXSize& z) {
    const float s = directorContentScaleFactor();
    return GXSize(z.width * s, z.height * s);
}

}  // namespace

// Balances the retain in setTexture. The batch node and the atlas are held as plain pointers
// without a retain, so they are not released here.
GXSprite::~GXSprite() { GX_SAFE_RELEASE(m_pobTexture); }

// ---- Creation ----

GXSprite* GXSprite::create(const char* fileName) {
    return gxCreateWith(new GXSprite(), [&](GXSprite* s) { return s->initWithFile(fileName); });
}

GXSprite* GXSprite::create() {
    return gxCreateWith(new GXSprite(), [](GXSprite* s) { return s->init(); });
}

GXSprite* GXSprite::createWithSpriteFrame(GXSpriteFrame* frame) {
    if (frame == nullptr) return nullptr;
    return gxCreateWith(new GXSprite(), [&](GXSprite* s) { return s->initWithSpriteFrame(frame); });
}

GXSprite* GXSprite::createWithSpriteFrameName(const char* frameName) {
    GXSpriteFrame* frame = GXSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frameName);
    // A missing frame is only logged here; createWithSpriteFrame then turns it into a null result.
    if (frame == nullptr) printLog("GXSprite: no sprite frame named %s", frameName ? frameName : "(null)");
    return createWithSpriteFrame(frame);
}

bool GXSprite::init() { return initWithTexture(nullptr, GXRectZero); }

bool GXSprite::initWithTexture(GXTexture2D* texture, const GXRect& rect, bool rotated) {
    if (!GXNodeRGBA::init()) return false;
    // Cleared before the rest because setTexture returns at once while a batch node is set, and
    // the transform setters would mark the sprite dirty.
    m_pobBatchNode = nullptr;
    m_bRecursiveDirty = false;
    setDirty(false);
    // Starting values for the blend function and this flag. When setTexture below changes the
    // texture, updateBlendFunc replaces both to suit it.
    m_bOpacityModifyRGB = true;
    m_sBlendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    m_bFlipX = m_bFlipY = false;

    setAnchorPoint(GXPoint(0.5f, 0.5f));
    m_obOffsetPosition = GXPointZero;
    m_bHasChildren = false;

    std::memset(&m_sQuad, 0, sizeof(m_sQuad));
    const gxColor4B white{255, 255, 255, 255};
    m_sQuad.bl.colors = m_sQuad.br.colors = m_sQuad.tl.colors = m_sQuad.tr.colors = white;

    setShaderProgram(GXShaderCache::sharedShaderCache()->programForKey(kShader_PositionTextureColor));

    // The texture has to come before the rectangle: setTextureCoords leaves the coordinates as
    // they are when there is no texture to measure.
    setTexture(texture);
    setTextureRect(rect, rotated, rect.size);
    // Also drops any atlas and slot index and writes the corners again from the offset that
    // setTextureRect has just worked out.
    setBatchNode(nullptr);
    return true;
}

bool GXSprite::initWithTexture(GXTexture2D* texture, const GXRect& rect) {
    return initWithTexture(texture, rect, false);
}

bool GXSprite::initWithTexture(GXTexture2D* texture) {
    if (texture == nullptr) return false;
    const GXSize size = texture->getContentSize();
    return initWithTexture(texture, GXRect(0, 0, size.width, size.height));
}

bool GXSprite::initWithFile(const char* fileName) {
    if (fileName == nullptr) return false;
    GXTexture2D* texture = GXTextureCache::sharedTextureCache()->addImage(fileName);
    if (texture == nullptr) return false;
    // The content size is in points, as the rectangle must be, so this covers the whole image.
    const GXSize size = texture->getContentSize();
    return initWithTexture(texture, GXRect(0, 0, size.width, size.height));
}

bool GXSprite::initWithFile(const char* fileName, const GXRect& rect) {
    if (fileName == nullptr) return false;
    GXTexture2D* texture = GXTextureCache::sharedTextureCache()->addImage(fileName);
    if (texture == nullptr) return false;
    return initWithTexture(texture, rect);
}

bool GXSprite::initWithSpriteFrame(GXSpriteFrame* frame) {
    if (frame == nullptr) return false;
    // This pass lays the picture out unrotated and untrimmed. setDisplayFrame then adds what it
    // leaves out: the frame's offset, rotation and original size.
    const bool ok = initWithTexture(frame->getTexture(), frame->getRect());
    setDisplayFrame(frame);
    return ok;
}

bool GXSprite::initWithSpriteFrameName(const char* frameName) {
    // An unknown name gives a null frame, which initWithSpriteFrame refuses.
    return initWithSpriteFrame(GXSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frameName));
}

// ---- Texture, rectangle and frames ----

void GXSprite::setTexture(GXTexture2D* texture) {
    if (m_pobBatchNode != nullptr) return;
    if (texture == nullptr) texture = whiteTexture();
    if (texture != m_pobTexture) {
        // The new texture is retained before the old one is released, so letting go of the old one
        // cannot free the new one.
        GX_SAFE_RETAIN(texture);
        GX_SAFE_RELEASE(m_pobTexture);
        m_pobTexture = texture;
        // This overwrites a blend function chosen through setBlendFunc, so a custom one has to be
        // set after the texture.
        updateBlendFunc();
    }
}

GXTexture2D* GXSprite::getTexture() { return m_pobTexture; }
void GXSprite::setBlendFunc(_gxBlendFunc blendFunc) { m_sBlendFunc = blendFunc; }
_gxBlendFunc GXSprite::getBlendFunc() { return m_sBlendFunc; }

// Premultiplied pixels already carry their alpha, so the source factor is one and the vertex
// colour must be multiplied by opacity too. Otherwise the blend stage multiplies by alpha, and the
// vertex colour has to stay plain or opacity would count twice.
void GXSprite::updateBlendFunc() {
    if (m_pobTexture != nullptr && m_pobTexture->hasPremultipliedAlpha()) {
        m_sBlendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
        setOpacityModifyRGB(true);
    } else {
        m_sBlendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
        setOpacityModifyRGB(false);
    }
}

void GXSprite::setTextureRect(const GXRect& rect) { setTextureRect(rect, false, rect.size); }

void GXSprite::setTextureRect(const GXRect& rect, bool rotated, const GXSize& untrimmedSize) {
    // Must be set before setTextureCoords, which reads it to choose the corner layout.
    m_bRectRotated = rotated;
    setContentSize(untrimmedSize);
    setVertexRect(rect);
    setTextureCoords(rect);

    // The frame's offset is measured from centre to centre and kept unflipped, so mirroring
    // negates a copy. Flipping twice therefore gives the first offset back.
    GXPoint relativeOffset = m_obUnflippedOffsetPositionFromCenter;
    if (m_bFlipX) relativeOffset.x = -relativeOffset.x;
    if (m_bFlipY) relativeOffset.y = -relativeOffset.y;
    // Turns the centre offset into the lower left corner of the trimmed picture. With a content
    // size of 100 by 80, a rectangle of 60 by 40 and an offset of (5, -3), x is 5 + 20 = 25 and y
    // is -3 + 20 = 17; with flipX, x is -5 + 20 = 15.
    m_obOffsetPosition.x = relativeOffset.x + (m_obContentSize.width - m_obRect.size.width) / 2;
    m_obOffsetPosition.y = relativeOffset.y + (m_obContentSize.height - m_obRect.size.height) / 2;

    // A batched quad needs the transform to batch space, so its corners wait for updateTransform.
    if (m_pobBatchNode != nullptr) {
        setDirty(true);
    } else {
        setQuadPositionsInNodeSpace();
    }
}

// The corners start at the offset, not at the node's origin: an offset of (25, 17) and a rectangle
// of 60 by 40 give x from 25 to 85 and y from 17 to 57. The node's position, scale and rotation
// play no part here.
void GXSprite::setQuadPositionsInNodeSpace() {
    const float x1 = m_obOffsetPosition.x;
    const float y1 = m_obOffsetPosition.y;
    const float x2 = x1 + m_obRect.size.width;
    const float y2 = y1 + m_obRect.size.height;
    m_sQuad.bl.vertices = {x1, y1, 0};
    m_sQuad.br.vertices = {x2, y1, 0};
    m_sQuad.tl.vertices = {x1, y2, 0};
    m_sQuad.tr.vertices = {x2, y2, 0};
}

void GXSprite::setVertexRect(const GXRect& rect) { m_obRect = rect; }

void GXSprite::setTextureCoords(GXRect rect) {
    rect = rectInPixels(rect);
    // A batched sprite is drawn with the atlas's texture, so its coordinates are measured against
    // that one and not against its own.
    GXTexture2D* texture = m_pobBatchNode != nullptr
                               ? (m_pobTextureAtlas != nullptr ? m_pobTextureAtlas->getTexture() : nullptr)
                               : m_pobTexture;
    if (texture == nullptr) return;
    const auto W = static_cast<float>(texture->getPixelsWide());
    const auto H = static_cast<float>(texture->getPixelsHigh());
    // A texture without pixels (not loaded yet) has no coordinates to give.
    if (W <= 0 || H <= 0) return;

    // The picture lies on its side in the texture: its height runs along the texture's x and its
    // width along y. At scale factor 1, in a 200 by 100 texture, a rectangle at (20, 10) of width
    // 30 and height 40 gives left 0.1, right 60 / 200 = 0.3, top 0.1 and bottom 40 / 100 = 0.4.
    if (m_bRectRotated) {
        float left = rect.origin.x / W;
        float right = (rect.origin.x + rect.size.height) / W;
        float top = rect.origin.y / H;
        float bottom = (rect.origin.y + rect.size.width) / H;
        // The picture's horizontal axis is the texture's vertical one here, so flipX swaps top and
        // bottom, the reverse of the upright case.
        if (m_bFlipX) std::swap(top, bottom);
        if (m_bFlipY) std::swap(left, right);
        m_sQuad.bl.texCoords = {left, top};
        m_sQuad.br.texCoords = {left, bottom};
        m_sQuad.tl.texCoords = {right, top};
        m_sQuad.tr.texCoords = {right, bottom};
    } else {
        // The same rectangle stored upright gives left 0.1, right 50 / 200 = 0.25, top 0.1 and
        // bottom 50 / 100 = 0.5. The lower corners take the larger value, since texture y grows
        // down the picture while node y grows upwards.
        float left = rect.origin.x / W;
        float right = (rect.origin.x + rect.size.width) / W;
        float top = rect.origin.y / H;
        float bottom = (rect.origin.y + rect.size.height) / H;
        if (m_bFlipX) std::swap(left, right);
        if (m_bFlipY) std::swap(top, bottom);
        m_sQuad.bl.texCoords = {left, bottom};
        m_sQuad.br.texCoords = {right, bottom};
        m_sQuad.tl.texCoords = {left, top};
        m_sQuad.tr.texCoords = {right, top};
    }
}

void GXSprite::setFlipX(bool flipX) {
    if (m_bFlipX == flipX) return;
    m_bFlipX = flipX;
    // Mirroring changes both the offset and the texture coordinates, so the stored geometry is
    // sent through the full calculation again.
    setTextureRect(m_obRect, m_bRectRotated, m_obContentSize);
}

void GXSprite::setFlipY(bool flipY) {
    if (m_bFlipY == flipY) return;
    m_bFlipY = flipY;
    setTextureRect(m_obRect, m_bRectRotated, m_obContentSize);
}

void GXSprite::setDisplayFrame(GXSpriteFrame* frame) {
    if (frame == nullptr) return;
    // Stored before setTextureRect runs, because the quad's offset is worked out from it.
    m_obUnflippedOffsetPositionFromCenter = frame->getOffset();
    GXTexture2D* texture = frame->getTexture();
    // A frame without a texture leads setTexture to the white one. In a batch node the call has no
    // effect, and the frame's rectangle is applied to the atlas's texture.
    if (texture != m_pobTexture) setTexture(texture);
    m_bRectRotated = frame->isRotated();
    setTextureRect(frame->getRect(), m_bRectRotated, frame->getOriginalSize());
}

// Compares GL texture names, with 0 for no texture, so two texture objects with the same name
// count as equal. Rotation and original size are not compared.
bool GXSprite::isFrameDisplayed(GXSpriteFrame* frame) {
    if (frame == nullptr) return false;
    GXTexture2D* texture = frame->getTexture();
    const GLuint frameName = texture != nullptr ? texture->getName() : 0;
    const GLuint ownName = m_pobTexture != nullptr ? m_pobTexture->getName() : 0;
    return frame->getRect().equals(m_obRect) && frameName == ownName &&
           frame->getOffset().equals(m_obUnflippedOffsetPositionFromCenter);
}

GXSpriteFrame* GXSprite::displayFrame() {
    // The sprite stores its geometry in points, and the frame is built from pixels, hence the
    // conversions. The content size goes in as the untrimmed size, the reverse of what
    // setDisplayFrame does.
    return GXSpriteFrame::createWithTexture(m_pobTexture, rectInPixels(m_obRect), m_bRectRotated,
                                            pointInPixels(m_obUnflippedOffsetPositionFromCenter),
                                            sizeInPixels(m_obContentSize));
}

void GXSprite::setDisplayFrameWithAnimationName(const char* animationName, int frameIndex) {
    GXAnimation* animation = GXAnimationCache::sharedAnimationCache()->animationByName(animationName);
    GXArray* frames = animation != nullptr ? animation->getFrames() : nullptr;
    // With three frames, indices 0 to 2 pass, and -1 or 3 is logged and leaves the sprite as it
    // was.
    if (frames == nullptr || frameIndex < 0 || static_cast<unsigned int>(frameIndex) >= frames->count()) {
        printLog("GXSprite: no frame %d in the animation %s", frameIndex, animationName ? animationName : "(null)");
        return;
    }
    if (auto* entry = dynamic_cast<GXAnimationFrame*>(frames->objectAtIndex(static_cast<unsigned int>(frameIndex)))) {
        setDisplayFrame(entry->getSpriteFrame());
    }
}

GXSpriteBatchNode* GXSprite::getBatchNode() { return m_pobBatchNode; }

void GXSprite::setBatchNode(GXSpriteBatchNode* batchNode) {
    m_pobBatchNode = batchNode;
    if (batchNode == nullptr) {
        // The slot belongs to the atlas being left, so the index is forgotten with it. The corners
        // may still be in batch space, so they are rebuilt in node space for draw.
        m_pobTextureAtlas = nullptr;
        m_uAtlasIndex = kGXSpriteIndexNotInitialized;
        m_bRecursiveDirty = false;
        setDirty(false);
        setQuadPositionsInNodeSpace();
    } else {
        // Identity stands in until updateTransform works out the real transform. No slot index is
        // assigned here, and without one neither updateTransform nor updateColor writes to the
        // atlas.
        m_transformToBatch = affineTransformIdentity;
        m_pobTextureAtlas = batchNode->getTextureAtlas();
    }
}

bool GXSprite::isDirty() { return m_bDirty; }
void GXSprite::setDirty(bool dirty) { m_bDirty = dirty; }

// ---- Dirty marking ----

void GXSprite::markTransformDirty() {
    // Once the flag is set, further changes stop at this test: moving a sprite ten times before an
    // update walks its subtree once. updateTransform clears the flag.
    if (m_pobBatchNode != nullptr && !m_bRecursiveDirty) {
        m_bRecursiveDirty = true;
        setDirty(true);
        // A child's batch transform is built from its parent's, so the descendants' quads are out
        // of date as well.
        if (m_bHasChildren) setDirtyRecursively(true);
    }
}

void GXSprite::setDirtyRecursively(bool value) {
    m_bRecursiveDirty = value;
    setDirty(value);
    if (m_bHasChildren && m_pChildren != nullptr) {
        for (GXObject* object : *m_pChildren) {
            if (auto* child = dynamic_cast<GXSprite*>(object)) child->setDirtyRecursively(true);
        }
    }
}

void GXSprite::setReorderChildDirtyRecursively() {
    if (m_bReorderChildDirty) return;
    m_bReorderChildDirty = true;
    // Marks the sprites above as well, because sortAllChildren stops at a sprite whose flag is
    // clear and would not reach this one. The parent's own call has usually marked the rest by
    // then, so later rounds return at once.
    for (GXNode* node = m_pParent; node != nullptr && node != m_pobBatchNode; node = node->getParent()) {
        auto* sprite = dynamic_cast<GXSprite*>(node);
        if (sprite == nullptr) break;
        sprite->setReorderChildDirtyRecursively();
    }
}

void GXSprite::setVertexZ(float vertexZ) {
    // In this and the following setters the base class stores the value first; the mark then has
    // an effect only in a batch node, as a sprite on its own keeps its corners in node space.
    GXNodeRGBA::setVertexZ(vertexZ);
    markTransformDirty();
}
void GXSprite::setScaleX(float scaleX) {
    GXNodeRGBA::setScaleX(scaleX);
    markTransformDirty();
}
void GXSprite::setScaleY(float scaleY) {
    GXNodeRGBA::setScaleY(scaleY);
    markTransformDirty();
}
void GXSprite::setScale(float scale) {
    GXNodeRGBA::setScale(scale);
    markTransformDirty();
}
void GXSprite::setScale(float scaleX, float scaleY) {
    GXNodeRGBA::setScale(scaleX, scaleY);
    markTransformDirty();
}
void GXSprite::setPosition(const GXPoint& position) {
    GXNodeRGBA::setPosition(position);
    markTransformDirty();
}
void GXSprite::setSkewX(float skewX) {
    GXNodeRGBA::setSkewX(skewX);
    markTransformDirty();
}
void GXSprite::setSkewY(float skewY) {
    GXNodeRGBA::setSkewY(skewY);
    markTransformDirty();
}
void GXSprite::setAnchorPoint(const GXPoint& anchorPoint) {
    GXNodeRGBA::setAnchorPoint(anchorPoint);
    markTransformDirty();
}
void GXSprite::setVisible(bool visible) {
    GXNodeRGBA::setVisible(visible);
    // Hiding needs a new quad too: updateTransform collapses the corners of a hidden sprite, and
    // its children look at the parent's result.
    markTransformDirty();
}
void GXSprite::setRotation(float rotation) {
    GXNodeRGBA::setRotation(rotation);
    markTransformDirty();
}
void GXSprite::setRotationX(float rotationX) {
    GXNodeRGBA::setRotationX(rotationX);
    markTransformDirty();
}
void GXSprite::setRotationY(float rotationY) {
    GXNodeRGBA::setRotationY(rotationY);
    markTransformDirty();
}
void GXSprite::ignoreAnchorPointForPosition(bool ignore) { GXNodeRGBA::ignoreAnchorPointForPosition(ignore); }

// ---- Children ----

void GXSprite::addChild(GXNode* child) {
    if (child == nullptr) return;
    addChild(child, child->getZOrder(), child->getTag());
}

void GXSprite::addChild(GXNode* child, int zOrder) {
    if (child == nullptr) return;
    addChild(child, zOrder, child->getTag());
}

void GXSprite::addChild(GXNode* child, int zOrder, int tag) {
    GX_ASSERT_ENGINE_THREAD();
    GX_ASSERT(child != nullptr, "Argument must be non-nil");
    if (m_pobBatchNode != nullptr) {
        auto* childSprite = dynamic_cast<GXSprite*>(child);
        if (childSprite == nullptr) {
            printLog("GXSprite: only sprites can be children of a sprite in a batch node");
            return;
        }
        // Refuse before touching the atlas what the node would refuse afterwards.
        if (child->getParent() != nullptr || isSelfOrAncestor(child)) {
            GXNodeRGBA::addChild(child, zOrder, tag);
            return;
        }
        m_pobBatchNode->appendChild(childSprite);
        // The new child has to be sorted into place, so this sprite and the sprites above it are
        // marked.
        if (!m_bReorderChildDirty) setReorderChildDirtyRecursively();
    }
    GXNodeRGBA::addChild(child, zOrder, tag);
    // Lets the dirty marking skip the walk over children. Removing children one by one leaves it
    // set, which costs no more than an empty walk.
    m_bHasChildren = true;
}

void GXSprite::removeChild(GXNode* child, bool cleanup) {
    GX_ASSERT_ENGINE_THREAD();
    // A node that is not a child of this sprite is turned away before the atlas is touched.
    if (child == nullptr || m_pChildren == nullptr || !m_pChildren->containsObject(child)) return;
    if (m_pobBatchNode != nullptr) {
        // The slot is given up first, since the base class may drop the last reference to the
        // child.
        if (auto* sprite = dynamic_cast<GXSprite*>(child)) m_pobBatchNode->removeSpriteFromAtlas(sprite);
    }
    GXNodeRGBA::removeChild(child, cleanup);
}

void GXSprite::removeAllChildrenWithCleanup(bool cleanup) {
    GX_ASSERT_ENGINE_THREAD();
    if (m_pobBatchNode != nullptr && m_pChildren != nullptr) {
        // As in removeChild, the slots go before the base class lets go of the children.
        for (GXObject* object : *m_pChildren) {
            if (auto* sprite = dynamic_cast<GXSprite*>(object)) m_pobBatchNode->removeSpriteFromAtlas(sprite);
        }
    }
    GXNodeRGBA::removeAllChildrenWithCleanup(cleanup);
    m_bHasChildren = false;
}

void GXSprite::reorderChild(GXNode* child, int zOrder) {
    GX_ASSERT_ENGINE_THREAD();
    GX_ASSERT(child != nullptr, "Child must be non-nil");
    if (zOrder == child->getZOrder()) return;
    // The first change tells the batch node to reorder; later ones find the flag set and only
    // store the new order.
    if (m_pobBatchNode != nullptr && !m_bReorderChildDirty) {
        setReorderChildDirtyRecursively();
        m_pobBatchNode->reorderBatch(true);
    }
    GXNodeRGBA::reorderChild(child, zOrder);
}

void GXSprite::sortAllChildren() {
    if (!m_bReorderChildDirty) return;
    GXNodeRGBA::sortAllChildren();
    if (m_pobBatchNode != nullptr && m_pChildren != nullptr) {
        // Each child sorts its own list in turn, since the batch draws the whole subtree from one
        // atlas.
        for (GXObject* object : *m_pChildren) static_cast<GXNode*>(object)->sortAllChildren();
    }
}

// ---- Transform and drawing ----

void GXSprite::updateTransform() {
    if (m_bDirty) {
        // A parent other than the batch node must be a sprite, which addChild ensures by refusing
        // other children in batched mode; the static cast relies on it.
        GXSprite* parentSprite =
            (m_pParent != nullptr && m_pParent != m_pobBatchNode) ? static_cast<GXSprite*>(m_pParent) : nullptr;
        if (!m_bVisible || (parentSprite != nullptr && parentSprite->m_bShouldBeHidden)) {
            // Four equal corners enclose no area, so the sprite keeps its slot in the atlas but
            // draws nothing.
            m_sQuad.br.vertices = m_sQuad.tl.vertices = m_sQuad.tr.vertices = m_sQuad.bl.vertices = {0, 0, 0};
            // Children read this from their parent, so hiding one sprite hides all the sprites
            // below it.
            m_bShouldBeHidden = true;
        } else {
            m_bShouldBeHidden = false;
            // The parent's transform must already be up to date here, which holds because each
            // sprite updates itself before its children.
            m_transformToBatch = parentSprite == nullptr
                                     ? nodeToParentTransform()
                                     : affineTransformConcat(nodeToParentTransform(), parentSprite->m_transformToBatch);

            // Each corner is (tx + x * a + y * c, ty + x * b + y * d). With a scale of 2, no
            // rotation and a translation of (100, 50), the corner (25, 17) becomes (100 + 50, 50 +
            // 34) = (150, 84).
            const GXAffineTransform& t = m_transformToBatch;
            const float x1 = m_obOffsetPosition.x;
            const float y1 = m_obOffsetPosition.y;
            const float x2 = x1 + m_obRect.size.width;
            const float y2 = y1 + m_obRect.size.height;
            const float z = m_fVertexZ;
            m_sQuad.bl.vertices = {t.tx + x1 * t.a + y1 * t.c, t.ty + x1 * t.b + y1 * t.d, z};
            m_sQuad.br.vertices = {t.tx + x2 * t.a + y1 * t.c, t.ty + x2 * t.b + y1 * t.d, z};
            m_sQuad.tr.vertices = {t.tx + x2 * t.a + y2 * t.c, t.ty + x2 * t.b + y2 * t.d, z};
            m_sQuad.tl.vertices = {t.tx + x1 * t.a + y2 * t.c, t.ty + x1 * t.b + y2 * t.d, z};
        }
        if (m_pobTextureAtlas != nullptr && m_uAtlasIndex != kGXSpriteIndexNotInitialized) {
            m_pobTextureAtlas->updateQuad(&m_sQuad, m_uAtlasIndex);
        }
        // Cleared so that the next property change marks the subtree again.
        m_bRecursiveDirty = false;
        setDirty(false);
    }
    // Stands outside the dirty test because a clean sprite can have a dirty child.
    GXNodeRGBA::updateTransform();
}

void GXSprite::draw() {
    // A batched quad is in batch space and is drawn by the batch node from the atlas.
    if (m_pobBatchNode != nullptr || m_pShaderProgram == nullptr) return;
    enableCachedServerState(0);
    // Uniforms are written to the program in use, so this has to come before them.
    m_pShaderProgram->use();
    m_pShaderProgram->setUniformsForBuiltins();
    setCachedBlendFunc(m_sBlendFunc.src, m_sBlendFunc.dst);
    bindCachedTexture2D(m_pobTexture != nullptr ? m_pobTexture->getName() : 0);
    // Besides switching on the three attributes, this goes back to vertex array object 0, so that
    // the pointers set below do not end up in another object.
    enableCachedVertexAttribs(kVertexAttribFlag_PosColorTex);

    constexpr GLsizei stride = sizeof(GXQuadVertex);
    // The strip is read from tl onwards, so the quad's four corners must lie next to each other in
    // memory, in strip order, with tl first.
    const auto* base = reinterpret_cast<const unsigned char*>(&m_sQuad.tl);
    glVertexAttribPointer(kVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(GXQuadVertex, vertices));
    glVertexAttribPointer(kVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                          base + offsetof(GXQuadVertex, texCoords));
    // GL_TRUE scales the bytes to the range 0 to 1, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(kVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          base + offsetof(GXQuadVertex, colors));
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    GX_INCREMENT_GL_DRAWS(1);
}

// ---- Colour ----

void GXSprite::updateColor() {
    gxColor4B color{m_tDisplayedColor.r, m_tDisplayedColor.g, m_tDisplayedColor.b, m_cDisplayedOpacity};
    // With premultiplied colours the tint is scaled by opacity and rounded down: red 200 at
    // opacity 128 becomes 200 * 128 / 255 = 100.
    if (m_bOpacityModifyRGB) {
        const float factor = m_cDisplayedOpacity / 255.0f;
        color.r = static_cast<unsigned char>(color.r * factor);
        color.g = static_cast<unsigned char>(color.g * factor);
        color.b = static_cast<unsigned char>(color.b * factor);
    }
    m_sQuad.bl.colors = m_sQuad.br.colors = m_sQuad.tl.colors = m_sQuad.tr.colors = color;

    // Colour does not depend on the transform, so a sprite with a slot writes its quad at once.
    // Without a slot it is marked dirty, and the colour goes out with a later updateTransform.
    if (m_pobBatchNode != nullptr) {
        if (m_uAtlasIndex != kGXSpriteIndexNotInitialized && m_pobTextureAtlas != nullptr) {
            m_pobTextureAtlas->updateQuad(&m_sQuad, m_uAtlasIndex);
        } else {
            setDirty(true);
        }
    }
}

void GXSprite::setOpacity(unsigned char opacity) {
    // The base class goes first here and in the colour setters below, because updateColor reads
    // the displayed opacity and colour, not the arguments.
    GXNodeRGBA::setOpacity(opacity);
    updateColor();
}
void GXSprite::updateDisplayedOpacity(unsigned char parentOpacity) {
    GXNodeRGBA::updateDisplayedOpacity(parentOpacity);
    updateColor();
}
void GXSprite::setColor(const _gxColorRGB& color) {
    GXNodeRGBA::setColor(color);
    updateColor();
}
void GXSprite::updateDisplayedColor(const _gxColorRGB& parentColor) {
    GXNodeRGBA::updateDisplayedColor(parentColor);
    updateColor();
}
void GXSprite::setOpacityModifyRGB(bool modify) {
    // The stored vertex colour depends on this flag, so a change rebuilds it, and an equal value
    // costs nothing.
    if (m_bOpacityModifyRGB != modify) {
        m_bOpacityModifyRGB = modify;
        updateColor();
    }
}
bool GXSprite::isOpacityModifyRGB() { return m_bOpacityModifyRGB; }

}  // namespace gx
