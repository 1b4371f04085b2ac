#pragma once
// A textured rectangle: a coloured node that shows one rectangle of a texture, optionally a
// trimmed and 90-degree-rotated picture of a sprite sheet (a sprite frame), optionally
// mirrored, tinted by its colour and opacity.
//
// Alone, the sprite keeps its quad in node space and draws it itself with one call. Inside a
// GXSpriteBatchNode (as a descendant) its quad lives in the batch node's atlas in batch-node
// space; property changes only mark it dirty and the batch node has it recompute the quad
// before drawing everything in one call. A batched sprite's children must be sprites of the
// same texture. Main thread only.

#include "engine/GXProtocols.h"
#include "engine/base_nodes/GXNode.h"
#include "engine/platform/GXGL.h"

namespace gx {

class GXSpriteBatchNode;
class GXSpriteFrame;
class GXTexture2D;
class GXTextureAtlas;

// The atlas index of a sprite that has no slot.
constexpr unsigned int kGXSpriteIndexNotInitialized = 0xffffffff;

class GXSprite : public GXNodeRGBA, public GXTextureProtocol {
public:
    GXSprite() = default;
    ~GXSprite() override;

    // Autoreleased sprites; null when the initialiser fails (an image that cannot be loaded).
    static GXSprite* create(const char* fileName);
    static GXSprite* create();
    // Null for a null frame.
    static GXSprite* createWithSpriteFrame(GXSpriteFrame* frame);
    // The sprite-frame cache's frame of that name; null when there is none.
    static GXSprite* createWithSpriteFrameName(const char* frameName);

    // No texture (the 2×2 white texture) and a zero rectangle.
    bool init() override;

    using GXNode::setPosition;
    using GXNode::setScale;
    void setVertexZ(float vertexZ) override;
    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;
    void setScale(float scale) override;
    void setScale(float scaleX, float scaleY) override;
    void setPosition(const GXPoint& position) override;
    void setSkewX(float skewX) override;
    void setSkewY(float skewY) override;
    void setAnchorPoint(const GXPoint& anchorPoint) override;
    void setVisible(bool visible) override;
    void setRotation(float rotation) override;
    void setRotationX(float rotationX) override;
    void setRotationY(float rotationY) override;
    void ignoreAnchorPointForPosition(bool ignore) override;

    // In a batch node children must be sprites; anything else is refused with a log line.
    void addChild(GXNode* child) override;
    void addChild(GXNode* child, int zOrder) override;
    void addChild(GXNode* child, int zOrder, int tag) override;
    using GXNode::removeChild;
    void removeChild(GXNode* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(GXNode* child, int zOrder) override;
    void sortAllChildren() override;
    void draw() override;
    // Recomputes the quad in batch space when dirty, then asks the children.
    void updateTransform() override;

    void setOpacity(unsigned char opacity) override;
    void updateDisplayedOpacity(unsigned char parentOpacity) override;
    void setColor(const _gxColorRGB& color) override;
    void updateDisplayedColor(const _gxColorRGB& parentColor) override;
    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB() override;

    // The texture must not be null for the one-argument form. Rectangles are in points.
    virtual bool initWithTexture(GXTexture2D* texture);
    virtual bool initWithTexture(GXTexture2D* texture, const GXRect& rect);
    virtual bool initWithTexture(GXTexture2D* texture, const GXRect& rect, bool rotated);
    virtual bool initWithSpriteFrame(GXSpriteFrame* frame);
    virtual bool initWithSpriteFrameName(const char* frameName);
    virtual bool initWithFile(const char* fileName);
    virtual bool initWithFile(const char* fileName, const GXRect& rect);

    // Ignored in a batch node; null means the built-in 2×2 white texture.
    void setTexture(GXTexture2D* texture) override;
    GXTexture2D* getTexture() override;
    void setBlendFunc(_gxBlendFunc blendFunc) override;
    _gxBlendFunc getBlendFunc() override;

    virtual GXSpriteBatchNode* getBatchNode();
    // Enters (non-null) or leaves batched mode; the batch node drives this.
    virtual void setBatchNode(GXSpriteBatchNode* batchNode);
    virtual void setTextureRect(const GXRect& rect);
    // Rectangle in points; untrimmed size becomes the content size.
    virtual void setTextureRect(const GXRect& rect, bool rotated, const GXSize& untrimmedSize);
    virtual void setVertexRect(const GXRect& rect);
    virtual void setDisplayFrame(GXSpriteFrame* frame);
    virtual bool isFrameDisplayed(GXSpriteFrame* frame);
    // A new autoreleased frame describing what the sprite shows (geometry in pixels).
    virtual GXSpriteFrame* displayFrame();
    // Nothing (with a log line) when the animation or the index does not exist.
    virtual void setDisplayFrameWithAnimationName(const char* animationName, int frameIndex);
    virtual bool isDirty();
    virtual void setDirty(bool dirty);
    virtual void setTextureCoords(GXRect rect);
    virtual void updateBlendFunc();
    virtual void setReorderChildDirtyRecursively();
    virtual void setDirtyRecursively(bool value);

    void setFlipX(bool flipX);
    bool isFlipX() const { return m_bFlipX; }
    void setFlipY(bool flipY);
    bool isFlipY() const { return m_bFlipY; }

    const GXQuad& getQuad() const { return m_sQuad; }
    const GXRect& getTextureRect() const { return m_obRect; }
    bool isTextureRectRotated() const { return m_bRectRotated; }
    const GXPoint& getOffsetPosition() const { return m_obOffsetPosition; }
    unsigned int getAtlasIndex() const { return m_uAtlasIndex; }
    void setAtlasIndex(unsigned int atlasIndex) { m_uAtlasIndex = atlasIndex; }
    GXTextureAtlas* getTextureAtlas() const { return m_pobTextureAtlas; }
    void setTextureAtlas(GXTextureAtlas* atlas) { m_pobTextureAtlas = atlas; }
    bool getRecursiveDirty() const { return m_bRecursiveDirty; }
    bool isShouldBeHidden() const { return m_bShouldBeHidden; }
    const GXAffineTransform& getTransformToBatch() const { return m_transformToBatch; }

protected:
    // Rebuilds the quad colour and writes it to the atlas when batched.
    void updateColor();
    // The quad positions in node space from the offset position and rectangle size.
    void setQuadPositionsInNodeSpace();
    // After a transform property changed: marks a batched sprite (and its subtree) dirty once.
    void markTransformDirty();

    GXTextureAtlas* m_pobTextureAtlas = nullptr;
    unsigned int m_uAtlasIndex = kGXSpriteIndexNotInitialized;
    GXSpriteBatchNode* m_pobBatchNode = nullptr;
    bool m_bDirty = false;
    bool m_bRecursiveDirty = false;
    bool m_bHasChildren = false;
    bool m_bShouldBeHidden = false;
    GXAffineTransform m_transformToBatch = affineTransformIdentity;
    _gxBlendFunc m_sBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    GXTexture2D* m_pobTexture = nullptr;
    GXRect m_obRect;
    bool m_bRectRotated = false;
    GXPoint m_obOffsetPosition;
    GXPoint m_obUnflippedOffsetPositionFromCenter;
    GXQuad m_sQuad{};
    bool m_bOpacityModifyRGB = false;
    bool m_bFlipX = false;
    bool m_bFlipY = false;
};

}  // namespace gx
