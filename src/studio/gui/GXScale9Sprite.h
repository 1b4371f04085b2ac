#pragma once
// Draws one rectangle of an image at any size while its borders keep theirs. Cap insets cut
// the rectangle into a three-by-three grid: the corners are never scaled, the top and bottom
// edges stretch horizontally, the left and right edges vertically, the centre both ways. The
// nine parts are plain sprites in one sprite batch node of capacity 9 (the sprite's only
// child), so the whole sprite draws as one batch. The parts are laid out again at the next
// visit after a content-size change.
//
// Zero cap insets mean the middle third in both directions. An image that cannot be loaded
// builds no parts and draws nothing. Main thread only.

#include "engine/GXGeometry.h"
#include "engine/base_nodes/GXNode.h"

namespace gx {
class GXSprite;
class GXSpriteBatchNode;
class GXSpriteFrame;
class GXTexture2D;
}  // namespace gx

namespace gx::extension {

class GXScale9Sprite : public GXNodeRGBA {
public:
    GXScale9Sprite() = default;
    ~GXScale9Sprite() override;

    // An empty sprite without parts, autoreleased.
    static GXScale9Sprite* create();
    bool init() override;

    // The node's content size; the parts are laid out again at the next visit.
    void setContentSize(const GXSize& size) override;
    // Lays the parts out first when the content size changed.
    void visit() override;

    // Colour, opacity and opacity-modifies-RGB are stored and handed to every part, but only
    // once a batch node exists (before that they are ignored); rebuilds keep them.
    unsigned char getOpacity() override;
    void setOpacity(unsigned char opacity) override;
    void updateDisplayedOpacity(unsigned char parentOpacity) override;
    const _gxColorRGB& getColor() override;
    void setColor(const _gxColorRGB& color) override;
    void updateDisplayedColor(const _gxColorRGB& parentColor) override;
    void setOpacityModifyRGB(bool value) override;
    bool isOpacityModifyRGB() override;

    // The size of the source rectangle.
    virtual const GXSize& getSourceSize() const;
    virtual const GXSize& getPreferredSize() const;
    // Sets the content size and remembers it.
    virtual void setPreferredSize(const GXSize& size);
    // The insets as last passed in: the zero rectangle when the middle third was used.
    virtual const GXRect& getCapInsets() const;
    // Rebuilds the parts with these insets and keeps the content size; nothing without a
    // batch node.
    virtual void setCapInsets(const GXRect& capInsets);
    virtual float getInsetLeft() const;
    virtual void setInsetLeft(float value);
    virtual float getInsetTop() const;
    virtual void setInsetTop(float value);
    virtual float getInsetRight() const;
    virtual void setInsetRight(float value);
    virtual float getInsetBottom() const;
    virtual void setInsetBottom(float value);

    // A null batch node leaves the sprite empty; always true.
    virtual bool initWithBatchNode(GXSpriteBatchNode* batchNode, const GXRect& rect, bool rotated,
                                   const GXRect& capInsets);
    virtual bool initWithBatchNode(GXSpriteBatchNode* batchNode, const GXRect& rect, const GXRect& capInsets);
    // The zero rectangle takes the whole image. An image that cannot be loaded leaves the
    // sprite empty.
    virtual bool initWithFile(const char* file, const GXRect& rect, const GXRect& capInsets);
    virtual bool initWithFile(const char* file, const GXRect& rect);
    virtual bool initWithFile(const GXRect& capInsets, const char* file);
    virtual bool initWithFile(const char* file);
    // False for a null frame.
    virtual bool initWithSpriteFrame(GXSpriteFrame* frame, const GXRect& capInsets);
    virtual bool initWithSpriteFrame(GXSpriteFrame* frame);
    // False when the sprite-frame cache has no frame of that name.
    virtual bool initWithSpriteFrameName(const char* name, const GXRect& capInsets);
    virtual bool initWithSpriteFrameName(const char* name);
    // Builds the nine parts from scratch; resets the content and preferred sizes to the source
    // size. False (and no parts) without a batch node or without a texture.
    virtual bool updateWithBatchNode(GXSpriteBatchNode* batchNode, const GXRect& rect, bool rotated,
                                     const GXRect& capInsets);
    // Rebuilds on the frame with the middle third; the four inset values become 0.
    virtual void setSpriteFrame(GXSpriteFrame* frame);

    // Read access to the parts for those who inspect the layout (null until built).
    GXSpriteBatchNode* getBatchNode() const { return m_scale9Image; }
    GXSprite* getTopLeft() const { return m_topLeft; }
    GXSprite* getTop() const { return m_top; }
    GXSprite* getTopRight() const { return m_topRight; }
    GXSprite* getLeft() const { return m_left; }
    GXSprite* getCentre() const { return m_centre; }
    GXSprite* getRight() const { return m_right; }
    GXSprite* getBottomLeft() const { return m_bottomLeft; }
    GXSprite* getBottom() const { return m_bottom; }
    GXSprite* getBottomRight() const { return m_bottomRight; }

protected:
    // The nine part sprites, cut from the texture at the source rectangle.
    void cutParts(GXTexture2D* texture, const GXRect& source);
    // Places and scales the parts for the content size.
    void updatePositions();
    // The cap insets from the four inset values, then setCapInsets.
    void updateCapInset();
    void releaseParts();

    GXSize m_originalSize;
    GXSize m_preferredSize;
    GXRect m_capInsets;
    float m_insetLeft = 0.0f;
    float m_insetTop = 0.0f;
    float m_insetRight = 0.0f;
    float m_insetBottom = 0.0f;
    bool m_bSpritesGenerated = false;
    GXRect m_spriteRect;
    bool m_bSpriteFrameRotated = false;
    GXRect m_capInsetsInternal;
    bool m_positionsAreDirty = false;
    GXSpriteBatchNode* m_scale9Image = nullptr;
    GXSprite* m_topLeft = nullptr;
    GXSprite* m_top = nullptr;
    GXSprite* m_topRight = nullptr;
    GXSprite* m_left = nullptr;
    GXSprite* m_centre = nullptr;
    GXSprite* m_right = nullptr;
    GXSprite* m_bottomLeft = nullptr;
    GXSprite* m_bottom = nullptr;
    GXSprite* m_bottomRight = nullptr;
    bool m_bOpacityModifyRGB = false;
    unsigned char m_cOpacity = 255;
    _gxColorRGB m_tColor = gxWHITE;
};

}  // namespace gx::extension
