#pragma once
// Draws any number of sprites of one texture with one GL call. Every sprite below the batch
// node (children and their descendants, all sprites) owns one slot of the node's texture
// atlas; the slot order is the drawing order: a depth-first walk in which, under each
// sprite, the children with negative z come before the sprite and the others after it.
// Main thread only.

#include "engine/GXProtocols.h"
#include "engine/base_nodes/GXNode.h"
#include "engine/platform/GXGL.h"

namespace gx {

class GXArray;
class GXSprite;
class GXTexture2D;
class GXTextureAtlas;

// Slots a batch node starts with when no capacity is given.
constexpr unsigned int kDefaultSpriteBatchCapacity = 29;

class GXSpriteBatchNode : public GXNode, public GXTextureProtocol {
public:
    GXSpriteBatchNode() = default;
    ~GXSpriteBatchNode() override;

    // Autoreleased batch nodes; null for a missing texture (or an image that cannot be loaded).
    static GXSpriteBatchNode* createWithTexture(GXTexture2D* texture,
                                                unsigned int capacity = kDefaultSpriteBatchCapacity);
    static GXSpriteBatchNode* create(const char* fileImage, unsigned int capacity = kDefaultSpriteBatchCapacity);

    // An empty texture and the default capacity.
    bool init() override;
    // False for a null texture. Capacity 0 means the default.
    bool initWithTexture(GXTexture2D* texture, unsigned int capacity);

    // Children must be sprites drawing this node's texture; anything else is refused with a
    // log line.
    void addChild(GXNode* child) override;
    void addChild(GXNode* child, int zOrder) override;
    void addChild(GXNode* child, int zOrder, int tag) override;
    using GXNode::removeChild;
    void removeChild(GXNode* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(GXNode* child, int zOrder) override;
    // Sorts the sprite tree and rearranges the atlas slots to match.
    void sortAllChildren() override;
    // Refreshes dirty quads and draws the whole atlas.
    void draw() override;
    // Draws itself only: the children are drawn through the atlas.
    void visit() override;

    GXTexture2D* getTexture() override;
    void setTexture(GXTexture2D* texture) override;
    void setBlendFunc(_gxBlendFunc blendFunc) override;
    _gxBlendFunc getBlendFunc() override;

    // The sprite and its subtree take new slots at the end.
    void appendChild(GXSprite* sprite);
    // Takes the sprite's quads (its subtree's too) out of the atlas; it leaves batched mode.
    void removeSpriteFromAtlas(GXSprite* sprite);
    // A quad for a sprite that is not a child (tile layers): the sprite is attached, given
    // slot index and its quad inserted there, and its quad refreshed.
    void insertQuadFromSprite(GXSprite* sprite, unsigned int index);
    void reorderBatch(bool reorder) { m_bReorderChildDirty = reorder; }

    GXTextureAtlas* getTextureAtlas() const { return m_pobTextureAtlas; }
    void setTextureAtlas(GXTextureAtlas* atlas);
    // Every sprite of the batch in slot order.
    GXArray* getDescendants() const { return m_pobDescendants; }

protected:
    void updateBlendFunc();
    // Grows the atlas by the batch rule: (capacity + 1) × 4 / 3.
    void increaseAtlasCapacity();
    void updateAtlasIndex(GXSprite* sprite, int* curIndex);
    void swap(unsigned int oldIndex, unsigned int newIndex);
    bool acceptsChild(GXNode* child);

    GXTextureAtlas* m_pobTextureAtlas = nullptr;
    _gxBlendFunc m_blendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    GXArray* m_pobDescendants = nullptr;
};

}  // namespace gx
