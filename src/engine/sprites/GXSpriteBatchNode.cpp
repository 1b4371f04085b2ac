/*
 * Keeps a flat list of sprites and the quads of a texture atlas in step, so that a child's atlas
 * index is its position in both. Adding a child appends it and its subtree at the end and marks
 * the order dirty; the sort, run by visit() before drawing, swaps list entries and quads together
 * into drawing order. Removal closes the gap in the list and lowers the later indices at once.
 * insertQuadFromSprite() stands apart: it fills an atlas slot without touching the list or the
 * children.
 */
#include "engine/sprites/GXSpriteBatchNode.h"

#include "engine/GXArray.h"
#include "engine/GXGridBase.h"
#include "engine/GXMacros.h"
#include "engine/math/mxMatrixStack.h"
#include "engine/platform/GXCommon.h"
#include "engine/platform/GXEngineThread.h"
#include "engine/shaders/GXGLProgram.h"
#include "engine/shaders/GXShaderCache.h"
#include "engine/shaders/gxGLStateCache.h"
#include "engine/sprites/GXSprite.h"
#include "engine/textures/GXTexture2D.h"
#include "engine/textures/GXTextureAtlas.h"
#include "engine/textures/GXTextureCache.h"

#include <utility>

namespace gx {

namespace {
inline GXSprite* spriteAt(GXArray* array, unsigned int index) {
    return static_cast<GXSprite*>(array->data->arr[index]);
}
}  // namespace

GXSpriteBatchNode::~GXSpriteBatchNode() {
    // Sprites that outlive the batch node must not keep pointers into it.
    if (m_pobDescendants != nullptr) {
        for (GXObject* object : *m_pobDescendants) static_cast<GXSprite*>(object)->setBatchNode(nullptr);
    }
    GX_SAFE_RELEASE(m_pobTextureAtlas);
    GX_SAFE_RELEASE(m_pobDescendants);
}

GXSpriteBatchNode* GXSpriteBatchNode::createWithTexture(GXTexture2D* texture, unsigned int capacity) {
    return gxCreateWith(new GXSpriteBatchNode(),
                        [&](GXSpriteBatchNode* b) { return b->initWithTexture(texture, capacity); });
}

GXSpriteBatchNode* GXSpriteBatchNode::create(const char* fileImage, unsigned int capacity) {
    GXTexture2D* texture = fileImage != nullptr ? GXTextureCache::sharedTextureCache()->addImage(fileImage) : nullptr;
    if (texture == nullptr) {
        printLog("GXSpriteBatchNode: cannot load the texture %s", fileImage ? fileImage : "(null)");
        return nullptr;
    }
    return createWithTexture(texture, capacity);
}

bool GXSpriteBatchNode::init() {
    auto* texture = new GXTexture2D();
    texture->autorelease();
    return initWithTexture(texture, 0);
}

bool GXSpriteBatchNode::initWithTexture(GXTexture2D* texture, unsigned int capacity) {
    if (texture == nullptr) return false;
    m_blendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    if (capacity == 0) capacity = kDefaultSpriteBatchCapacity;

    // The new atlas is complete before the old one is released, so a failed initialisation leaves
    // the current atlas in place.
    auto* atlas = new GXTextureAtlas();
    if (!atlas->initWithTexture(texture, capacity)) {
        atlas->release();
        return false;
    }
    GX_SAFE_RELEASE(m_pobTextureAtlas);
    m_pobTextureAtlas = atlas;
    // Reads the texture through m_pobTextureAtlas, so it has to follow the assignment.
    updateBlendFunc();

    if (m_pChildren == nullptr) {
        m_pChildren = GXArray::createWithCapacity(capacity);
        m_pChildren->retain();
    }
    GX_SAFE_RELEASE(m_pobDescendants);
    m_pobDescendants = GXArray::createWithCapacity(capacity);
    m_pobDescendants->retain();

    setShaderProgram(GXShaderCache::sharedShaderCache()->programForKey(kShader_PositionTextureColor));
    return true;
}

void GXSpriteBatchNode::setTextureAtlas(GXTextureAtlas* atlas) {
    if (atlas == m_pobTextureAtlas) return;
    GX_SAFE_RETAIN(atlas);
    GX_SAFE_RELEASE(m_pobTextureAtlas);
    m_pobTextureAtlas = atlas;
}

// ---- Texture and blending ----

GXTexture2D* GXSpriteBatchNode::getTexture() { return m_pobTextureAtlas->getTexture(); }

void GXSpriteBatchNode::setTexture(GXTexture2D* texture) {
    m_pobTextureAtlas->setTexture(texture);
    updateBlendFunc();
}

void GXSpriteBatchNode::setBlendFunc(_gxBlendFunc blendFunc) { m_blendFunc = blendFunc; }
_gxBlendFunc GXSpriteBatchNode::getBlendFunc() { return m_blendFunc; }

// A premultiplied texture leaves the current function in place, which is why initWithTexture()
// sets GL_ONE, GL_ONE_MINUS_SRC_ALPHA before the call.
void GXSpriteBatchNode::updateBlendFunc() {
    GXTexture2D* texture = m_pobTextureAtlas->getTexture();
    // A missing texture counts as not premultiplied.
    if (texture == nullptr || !texture->hasPremultipliedAlpha()) m_blendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
}

// ---- Children ----

bool GXSpriteBatchNode::acceptsChild(GXNode* child) {
    auto* sprite = dynamic_cast<GXSprite*>(child);
    if (sprite == nullptr) {
        printLog("GXSpriteBatchNode: only sprites can be children of a batch node");
        return false;
    }
    GXTexture2D* own = m_pobTextureAtlas->getTexture();
    GXTexture2D* theirs = sprite->getTexture();
    // Different texture objects pass when they wrap the same GL name, and two null textures pass
    // because the pointers are equal.
    if (own != theirs && (own == nullptr || theirs == nullptr || own->getName() != theirs->getName())) {
        printLog("GXSpriteBatchNode: a sprite must use the batch node's texture");
        return false;
    }
    return true;
}

void GXSpriteBatchNode::addChild(GXNode* child) {
    if (child == nullptr) return;
    addChild(child, child->getZOrder(), child->getTag());
}

void GXSpriteBatchNode::addChild(GXNode* child, int zOrder) {
    if (child == nullptr) return;
    addChild(child, zOrder, child->getTag());
}

void GXSpriteBatchNode::addChild(GXNode* child, int zOrder, int tag) {
    GX_ASSERT_ENGINE_THREAD();
    GX_ASSERT(child != nullptr, "child should not be null");
    if (!acceptsChild(child)) return;
    GXNode::addChild(child, zOrder, tag);
    // The node refuses a child that has a parent already (or is an ancestor).
    if (child->getParent() != this) return;
    appendChild(static_cast<GXSprite*>(child));
}

// The default capacity of 29 grows to 30 * 4 / 3 = 40. Adding one first lets even a capacity of 0
// grow, to 1.
void GXSpriteBatchNode::increaseAtlasCapacity() {
    const unsigned int quantity = (m_pobTextureAtlas->getCapacity() + 1) * 4 / 3;
    if (!m_pobTextureAtlas->resizeCapacity(quantity)) {
        printLog("GXSpriteBatchNode: out of memory growing the atlas to %u quads", quantity);
        GX_ASSERT(false, "Not enough memory to resize the atlas");
    }
}

// Walks the subtree parent first: with 5 sprites in the list, a sprite with two leaf children
// takes slots 5, 6 and 7. Negative z is ignored here, and the dirty flag leaves the final order to
// the next sort.
void GXSpriteBatchNode::appendChild(GXSprite* sprite) {
    m_bReorderChildDirty = true;
    sprite->setBatchNode(this);
    sprite->setDirty(true);
    if (m_pobTextureAtlas->getTotalQuads() == m_pobTextureAtlas->getCapacity()) increaseAtlasCapacity();

    m_pobDescendants->addObject(sprite);
    const unsigned int index = m_pobDescendants->count() - 1;
    sprite->setAtlasIndex(index);
    m_pobTextureAtlas->insertQuad(&sprite->getQuad(), index);

    if (GXArray* children = sprite->getChildren()) {
        for (GXObject* object : *children) appendChild(static_cast<GXSprite*>(object));
    }
}

void GXSpriteBatchNode::removeSpriteFromAtlas(GXSprite* sprite) {
    // The descendants may hold the last reference while the subtree is walked.
    sprite->retain();
    // Read before setBatchNode(nullptr), so detaching the sprite cannot change which quad is
    // removed. An index past the used quads removes none, yet the sprite is still detached.
    const unsigned int atlasIndex = sprite->getAtlasIndex();
    if (atlasIndex < m_pobTextureAtlas->getTotalQuads()) m_pobTextureAtlas->removeQuadAtIndex(atlasIndex);
    sprite->setBatchNode(nullptr);

    const unsigned int position = m_pobDescendants->indexOfObject(sprite);
    if (position != GX_INVALID_INDEX) {
        m_pobDescendants->removeObjectAtIndex(position);
        const unsigned int count = m_pobDescendants->count();
        // Later sprites have already moved down one place, so the loop starts at the freed
        // position. After removing position 2 of 5, the sprites formerly at 3 and 4 get indices 2
        // and 3.
        for (unsigned int i = position; i < count; ++i) {
            GXSprite* later = spriteAt(m_pobDescendants, i);
            later->setAtlasIndex(later->getAtlasIndex() - 1);
        }
    }

    if (GXArray* children = sprite->getChildren()) {
        for (GXObject* object : *children) {
            if (auto* child = dynamic_cast<GXSprite*>(object)) removeSpriteFromAtlas(child);
        }
    }
    sprite->release();
}

void GXSpriteBatchNode::removeChild(GXNode* child, bool cleanup) {
    GX_ASSERT_ENGINE_THREAD();
    if (child == nullptr || m_pChildren == nullptr || !m_pChildren->containsObject(child)) return;
    // Has to come before the base class call, which may drop the last reference to the child.
    removeSpriteFromAtlas(static_cast<GXSprite*>(child));
    GXNode::removeChild(child, cleanup);
}

void GXSpriteBatchNode::removeAllChildrenWithCleanup(bool cleanup) {
    GX_ASSERT_ENGINE_THREAD();
    // Detaches the sprites while they are still alive; afterwards the list and the atlas are
    // emptied together, so new children start at slot 0 again.
    for (GXObject* object : *m_pobDescendants) static_cast<GXSprite*>(object)->setBatchNode(nullptr);
    GXNode::removeAllChildrenWithCleanup(cleanup);
    m_pobDescendants->removeAllObjects();
    m_pobTextureAtlas->removeAllQuads();
}

void GXSpriteBatchNode::insertQuadFromSprite(GXSprite* sprite, unsigned int index) {
    GX_ASSERT(sprite != nullptr, "Argument must be non-nil");
    if (index > m_pobTextureAtlas->getTotalQuads()) {
        printLog("GXSpriteBatchNode: quad index %u beyond the %u quads in use", index,
                 m_pobTextureAtlas->getTotalQuads());
        return;
    }
    while (index >= m_pobTextureAtlas->getCapacity() ||
           m_pobTextureAtlas->getCapacity() == m_pobTextureAtlas->getTotalQuads()) {
        increaseAtlasCapacity();
    }
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    m_pobTextureAtlas->insertQuad(&sprite->getQuad(), index);
    // draw() starts its refresh from the node's children, and this sprite need not be one, so its
    // quad is brought up to date here.
    sprite->setDirty(true);
    sprite->updateTransform();
}

void GXSpriteBatchNode::reorderChild(GXNode* child, int zOrder) {
    GX_ASSERT_ENGINE_THREAD();
    GX_ASSERT(child != nullptr, "the child should not be null");
    if (zOrder == child->getZOrder()) return;
    GXNode::reorderChild(child, zOrder);
}

// ---- Sorting ----

void GXSpriteBatchNode::swap(unsigned int oldIndex, unsigned int newIndex) {
    // List entry and quad move together. Only the displaced sprite gets its index here; the one
    // moved to newIndex had it set by place() in updateAtlasIndex().
    GXObject** sprites = m_pobDescendants->data->arr;
    GXQuad* quads = m_pobTextureAtlas->getQuads();
    std::swap(sprites[oldIndex], sprites[newIndex]);
    std::swap(quads[oldIndex], quads[newIndex]);
    static_cast<GXSprite*>(sprites[oldIndex])->setAtlasIndex(oldIndex);
}

// Places the sprite and its subtree from *curIndex on and leaves *curIndex at the next slot. The
// children have to be sorted by z already. Starting at 4, a sprite with leaf children of z -1 and
// 2 gives the first child slot 4, the sprite 5 and the second child 6.
void GXSpriteBatchNode::updateAtlasIndex(GXSprite* sprite, int* curIndex) {
    const auto place = [&](GXSprite* s) {
        const unsigned int oldIndex = s->getAtlasIndex();
        const auto newIndex = static_cast<unsigned int>(*curIndex);
        s->setAtlasIndex(newIndex);
        s->setOrderOfArrival(0);
        // Slots below newIndex are final, and the displaced sprite waits in the old slot for its
        // own turn. Turning A, B, C into C, A, B swaps slots 2 and 0 (C, B, A), then 2 and 1 (C,
        // A, B), and B is then in place.
        if (oldIndex != newIndex && oldIndex < m_pobDescendants->count()) swap(oldIndex, newIndex);
        ++*curIndex;
    };

    GXArray* children = sprite->getChildren();
    if (children == nullptr || children->count() == 0) {
        place(sprite);
        return;
    }
    bool needNewIndex = true;
    if (static_cast<GXNode*>(children->data->arr[0])->getZOrder() >= 0) {
        place(sprite);
        needNewIndex = false;
    }
    for (GXObject* object : *children) {
        auto* child = static_cast<GXSprite*>(object);
        if (needNewIndex && child->getZOrder() >= 0) {
            place(sprite);
            needNewIndex = false;
        }
        updateAtlasIndex(child, curIndex);
    }
    // The flag is still set only when every child has a negative z, so the sprite comes last.
    if (needNewIndex) place(sprite);
}

void GXSpriteBatchNode::sortAllChildren() {
    if (!m_bReorderChildDirty) return;
    GXNode::sortAllChildren();
    if (m_pChildren != nullptr && m_pChildren->count() > 0) {
        // Every level has to be sorted before the slots are handed out, because updateAtlasIndex()
        // relies on each sprite's children being in z order.
        for (GXObject* object : *m_pChildren) static_cast<GXSprite*>(object)->sortAllChildren();
        int index = 0;
        for (GXObject* object : *m_pChildren) updateAtlasIndex(static_cast<GXSprite*>(object), &index);
    }
    m_bReorderChildDirty = false;
}

// ---- Drawing ----

void GXSpriteBatchNode::visit() {
    if (!m_bVisible) return;
    mxGLPushMatrix();
    // Read once, so that beforeDraw() and afterDraw() stay paired even if the grid's state changes
    // in between.
    const bool gridActive = m_pGrid != nullptr && m_pGrid->isActive();
    if (gridActive) {
        m_pGrid->beforeDraw();
        transformAncestors();
    }
    sortAllChildren();
    transform();
    draw();
    if (gridActive) m_pGrid->afterDraw(this);
    mxGLPopMatrix();
    setOrderOfArrival(0);
}

void GXSpriteBatchNode::draw() {
    if (m_pobTextureAtlas->getTotalQuads() == 0 || m_pShaderProgram == nullptr) return;
    enableCachedServerState(0);
    m_pShaderProgram->use();
    m_pShaderProgram->setUniformsForBuiltins();
    if (m_pChildren != nullptr) {
        // Quads have to be up to date before drawQuads() submits them.
        for (GXObject* object : *m_pChildren) static_cast<GXNode*>(object)->updateTransform();
    }
    setCachedBlendFunc(m_blendFunc.src, m_blendFunc.dst);
    m_pobTextureAtlas->drawQuads();
}

}  // namespace gx
