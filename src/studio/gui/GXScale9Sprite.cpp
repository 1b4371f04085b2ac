/*
 * Draws an image at any size without distorting its corners, by cutting it into nine sprites
 * inside one batch node. The init methods, setSpriteFrame and setCapInsets all end in
 * updateWithBatchNode, which throws the old parts away, cuts new ones and sets the content size to
 * that of the source. A size change only marks the layout as dirty; visit then places and scales
 * the parts before drawing. Colour and opacity are stored here and pushed to each part, and a
 * rebuild hands them on to the new parts.
 */
#include "studio/gui/GXScale9Sprite.h"

#include "engine/GXArray.h"
#include "engine/GXMacros.h"
#include "engine/sprites/GXSprite.h"
#include "engine/sprites/GXSpriteBatchNode.h"
#include "engine/sprites/GXSpriteFrame.h"
#include "engine/sprites/GXSpriteFrameCache.h"
#include "engine/textures/GXTexture2D.h"
#include "engine/textures/GXTextureAtlas.h"

namespace gx::extension {

namespace {

// One quad for each part, so the batch node has room for all nine from the start.
constexpr unsigned int kPartCapacity = 9;

// Parts, in the order they join the batch node, with their z order and tag.
enum Slice { kCentre, kTop, kBottom, kLeft, kRight, kTopLeft, kTopRight, kBottomLeft, kBottomRight, kPartCount };
// Both tables are indexed by Slice, as is the parts list in cutParts, so a change to the enum
// order must be made in all of them. The centre lies lowest, the edges above it and the corners on
// top.
constexpr int kPartZOrder[kPartCount] = {0, 1, 1, 1, 1, 2, 2, 2, 2};
constexpr int kPartTag[kPartCount] = {0, 1, 4, 2, 3, 6, 5, 8, 7};

}  // namespace

GXScale9Sprite::~GXScale9Sprite() {
    releaseParts();
    GX_SAFE_RELEASE(m_scale9Image);
}

GXScale9Sprite* GXScale9Sprite::create() {
    return gxCreateWith(new GXScale9Sprite(), [](GXScale9Sprite* sprite) { return sprite->init(); });
}

bool GXScale9Sprite::init() {
    if (!GXNodeRGBA::init()) return false;
    // Without a batch node this leaves the sprite empty but valid: it has no parts, and visit
    // finds nothing to lay out.
    return initWithBatchNode(nullptr, GXRectZero, GXRectZero);
}

// Gives up the reference each part got from new in cutParts; the batch node holds its own. Setting
// the fields to null keeps the destructor from releasing twice and makes updatePositions return
// early while there are no parts.
void GXScale9Sprite::releaseParts() {
    GX_SAFE_RELEASE_NULL(m_topLeft);
    GX_SAFE_RELEASE_NULL(m_top);
    GX_SAFE_RELEASE_NULL(m_topRight);
    GX_SAFE_RELEASE_NULL(m_left);
    GX_SAFE_RELEASE_NULL(m_centre);
    GX_SAFE_RELEASE_NULL(m_right);
    GX_SAFE_RELEASE_NULL(m_bottomLeft);
    GX_SAFE_RELEASE_NULL(m_bottom);
    GX_SAFE_RELEASE_NULL(m_bottomRight);
}

// ---- Building ----

bool GXScale9Sprite::initWithBatchNode(GXSpriteBatchNode* batchNode, const GXRect& rect, bool rotated,
                                       const GXRect& capInsets) {
    // A null batch node is accepted and still gives true, which init relies on.
    if (batchNode != nullptr) {
        updateWithBatchNode(batchNode, rect, rotated, capInsets);
        setAnchorPoint(GXPoint(0.5f, 0.5f));
    }
    m_positionsAreDirty = true;
    return true;
}

bool GXScale9Sprite::initWithBatchNode(GXSpriteBatchNode* batchNode, const GXRect& rect, const GXRect& capInsets) {
    return initWithBatchNode(batchNode, rect, false, capInsets);
}

bool GXScale9Sprite::initWithFile(const char* file, const GXRect& rect, const GXRect& capInsets) {
    GXSpriteBatchNode* batchNode = file != nullptr ? GXSpriteBatchNode::create(file, kPartCapacity) : nullptr;
    return initWithBatchNode(batchNode, rect, capInsets);
}

bool GXScale9Sprite::initWithFile(const char* file, const GXRect& rect) { return initWithFile(file, rect, GXRectZero); }

// The zero rectangle stands for the whole texture; updateWithBatchNode replaces it once the
// texture size is known.
bool GXScale9Sprite::initWithFile(const GXRect& capInsets, const char* file) {
    return initWithFile(file, GXRectZero, capInsets);
}

bool GXScale9Sprite::initWithFile(const char* file) { return initWithFile(file, GXRectZero, GXRectZero); }

bool GXScale9Sprite::initWithSpriteFrame(GXSpriteFrame* frame, const GXRect& capInsets) {
    if (frame == nullptr) return false;
    GXSpriteBatchNode* batchNode = GXSpriteBatchNode::createWithTexture(frame->getTexture(), kPartCapacity);
    return initWithBatchNode(batchNode, frame->getRect(), frame->isRotated(), capInsets);
}

bool GXScale9Sprite::initWithSpriteFrame(GXSpriteFrame* frame) { return initWithSpriteFrame(frame, GXRectZero); }

bool GXScale9Sprite::initWithSpriteFrameName(const char* name, const GXRect& capInsets) {
    if (name == nullptr) return false;
    GXSpriteFrame* frame = GXSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name);
    if (frame == nullptr) return false;
    return initWithSpriteFrame(frame, capInsets);
}

bool GXScale9Sprite::initWithSpriteFrameName(const char* name) { return initWithSpriteFrameName(name, GXRectZero); }

void GXScale9Sprite::setSpriteFrame(GXSpriteFrame* frame) {
    if (frame == nullptr) return;
    GXSpriteBatchNode* batchNode = GXSpriteBatchNode::createWithTexture(frame->getTexture(), kPartCapacity);
    // Zero insets select the middle third. The content size becomes that of the frame, so a caller
    // who wants to keep the earlier size has to set it again. The anchor stays as it was, unlike
    // in initWithBatchNode.
    updateWithBatchNode(batchNode, frame->getRect(), frame->isRotated(), GXRectZero);
    // The single insets were measured against the old frame. Left in place, they would come back
    // with the next inset setter.
    m_insetLeft = m_insetTop = m_insetRight = m_insetBottom = 0.0f;
}

namespace {

// The nine slices of the source rectangle around the cap insets, in the rectangle's own
// coordinates (origin top left, y down).
void sliceGrid(const GXRect& insets, const GXRect& source, GXRect* slices) {
    // The insets are the stretchable centre rectangle, not four margins. For a 40×30 source and
    // insets (10, 8, 20, 12), r is 40 − 30 = 10 and b is 30 − 20 = 10, so the bottom right slice
    // is (30, 20, 10, 10). The insets must lie inside the source, or r or b becomes negative.
    const float l = insets.origin.x;
    const float t = insets.origin.y;
    const float w = insets.size.width;
    const float h = insets.size.height;
    const float r = source.size.width - (l + w);
    const float b = source.size.height - (t + h);
    slices[kTopLeft] = GXRect(0.0f, 0.0f, l, t);
    slices[kTop] = GXRect(l, 0.0f, w, t);
    slices[kTopRight] = GXRect(l + w, 0.0f, r, t);
    slices[kLeft] = GXRect(0.0f, t, l, h);
    slices[kCentre] = GXRect(l, t, w, h);
    slices[kRight] = GXRect(l + w, t, r, h);
    slices[kBottomLeft] = GXRect(0.0f, t + h, l, b);
    slices[kBottom] = GXRect(l, t + h, w, b);
    slices[kBottomRight] = GXRect(l + w, t + h, r, b);
}

// Cap insets that leave the middle third of each side to stretch.
GXRect middleThird(const GXSize& size) {
    // A 30×60 source gives (10, 20, 10, 20), which makes all nine slices 10×20.
    const float w = size.width;
    const float h = size.height;
    return GXRect(w / 3.0f, h / 3.0f, w / 3.0f, h / 3.0f);
}

}  // namespace

// Expects m_capInsetsInternal and m_bSpriteFrameRotated to be set for this source, and the old
// parts to be released, since the fields are overwritten here.
void GXScale9Sprite::cutParts(GXTexture2D* texture, const GXRect& source) {
    GXRect slices[kPartCount];
    sliceGrid(m_capInsetsInternal, source, slices);
    GXSprite** parts[kPartCount] = {&m_centre,  &m_top,      &m_bottom,     &m_left,       &m_right,
                                    &m_topLeft, &m_topRight, &m_bottomLeft, &m_bottomRight};
    for (int i = 0; i < kPartCount; ++i) {
        // For a turned 40×30 source at (100, 50), the slice (0, 0, 10, 8) starts at x = 100 + 30 −
        // 0 − 8 = 122 and y = 50 + 0 = 50.
        const GXRect& slice = slices[i];
        // A source stored turned by a quarter in the texture: the slice (x, y, w, h) lies at
        // (x0 + height − y − h, y0 + x) there and keeps its own width and height.
        const GXRect inTexture = m_bSpriteFrameRotated
                                     ? GXRect(source.origin.x + source.size.height - slice.origin.y - slice.size.height,
                                              source.origin.y + slice.origin.x, slice.size.width, slice.size.height)
                                     : GXRect(source.origin.x + slice.origin.x, source.origin.y + slice.origin.y,
                                              slice.size.width, slice.size.height);
        // The reference from new stays with the field until releaseParts; addChild takes another
        // one for the batch node.
        auto* part = new GXSprite();
        part->initWithTexture(texture, inTexture, m_bSpriteFrameRotated);
        m_scale9Image->addChild(part, kPartZOrder[i], kPartTag[i]);
        *parts[i] = part;
    }
}

bool GXScale9Sprite::updateWithBatchNode(GXSpriteBatchNode* batchNode, const GXRect& rect, bool rotated,
                                         const GXRect& capInsets) {
    m_bSpriteFrameRotated = rotated;
    // The look is read before the rebuild, so it can be given to the new parts at the end.
    const unsigned char opacity = getOpacity();
    const _gxColorRGB color = getColor();
    const bool opacityModifyRGB = isOpacityModifyRGB();

    // This also detaches the batch node. When setCapInsets passes the same node in again, the
    // reference held in m_scale9Image keeps it alive until it is added back below.
    removeAllChildrenWithCleanup(true);
    releaseParts();

    if (m_scale9Image != batchNode) {
        // The new node is retained before the old one is released, and the test above leaves the
        // count alone when both are the same.
        GX_SAFE_RETAIN(batchNode);
        GX_SAFE_RELEASE(m_scale9Image);
        m_scale9Image = batchNode;
    }
    // A reused batch node still holds the parts of the last cut, which would otherwise be drawn
    // together with the new ones.
    if (m_scale9Image != nullptr) m_scale9Image->removeAllChildrenWithCleanup(true);

    // Kept as given, so getCapInsets returns zero when the middle third is in use;
    // m_capInsetsInternal holds the rectangle really used for cutting.
    m_capInsets = capInsets;

    // An image that could not be loaded: nothing to cut and nothing to draw.
    GXTexture2D* texture = m_scale9Image != nullptr && m_scale9Image->getTextureAtlas() != nullptr
                               ? m_scale9Image->getTextureAtlas()->getTexture()
                               : nullptr;
    if (texture == nullptr) return false;

    GXRect source = rect;
    if (source.equals(GXRectZero)) {
        const GXSize textureSize = texture->getContentSize();
        source = GXRect(0.0f, 0.0f, textureSize.width, textureSize.height);
    }
    // The resolved rectangle is stored, not the zero one, because setCapInsets cuts from it again
    // and updateCapInset measures its insets against it.
    m_spriteRect = source;
    m_originalSize = source.size;
    m_preferredSize = m_originalSize;

    m_capInsetsInternal = capInsets.equals(GXRectZero) ? middleThird(source.size) : capInsets;
    cutParts(texture, source);

    setContentSize(source.size);
    addChild(m_scale9Image);

    // From the second build on, the fresh sprites must take over the look of the ones they
    // replace. The first build has no earlier parts to follow.
    if (m_bSpritesGenerated) {
        setOpacity(opacity);
        setColor(color);
        if (opacityModifyRGB) setOpacityModifyRGB(true);
    }
    m_bSpritesGenerated = true;
    return true;
}

// ---- Layout ----

void GXScale9Sprite::setContentSize(const GXSize& size) {
    GXNodeRGBA::setContentSize(size);
    // Nothing is moved here, so several size changes before the next visit cost one layout.
    m_positionsAreDirty = true;
}

void GXScale9Sprite::visit() {
    if (m_positionsAreDirty) {
        // Must come before the base visit, which draws the children where they stand.
        updatePositions();
        m_positionsAreDirty = false;
    }
    GXNodeRGBA::visit();
}

// Corners keep their size, edges stretch along one axis and the centre along both. With a 30×30
// source cut in thirds and a size of 100×50, 80×30 remains between the corners, so the scales are
// 80 / 10 = 8 and 30 / 10 = 3, and the top right corner goes to (10 + 80, 10 + 30) = (90, 40).
void GXScale9Sprite::updatePositions() {
    if (m_topLeft == nullptr || m_topRight == nullptr || m_bottomRight == nullptr || m_bottomLeft == nullptr ||
        m_centre == nullptr) {
        return;
    }
    const GXSize size = m_obContentSize;
    const GXSize centreSize = m_centre->getContentSize();
    // A centre without width or height cannot be stretched: the parts stay as they are.
    if (!(centreSize.width > 0.0f) || !(centreSize.height > 0.0f)) return;

    // The size should be no smaller than the two corners together; below that the remainder, and
    // with it the scale, turns negative.
    const float sizableWidth = size.width - m_topLeft->getContentSize().width - m_topRight->getContentSize().width;
    const float sizableHeight =
        size.height - m_topLeft->getContentSize().height - m_bottomRight->getContentSize().height;
    const float horizontalScale = sizableWidth / centreSize.width;
    const float verticalScale = sizableHeight / centreSize.height;
    m_centre->setScaleX(horizontalScale);
    m_centre->setScaleY(verticalScale);

    const float rescaledWidth = centreSize.width * horizontalScale;
    const float rescaledHeight = centreSize.height * verticalScale;
    const float leftWidth = m_bottomLeft->getContentSize().width;
    const float bottomHeight = m_bottomLeft->getContentSize().height;

    for (GXSprite* part :
         {m_topLeft, m_top, m_topRight, m_left, m_centre, m_right, m_bottomLeft, m_bottom, m_bottomRight}) {
        // With a zero anchor, each position below is the lower left corner of its part. The y axis
        // points up here, unlike in the slices.
        part->setAnchorPoint(GXPointZero);
    }
    m_bottomLeft->setPosition(GXPoint(0.0f, 0.0f));
    m_bottomRight->setPosition(GXPoint(leftWidth + rescaledWidth, 0.0f));
    m_topLeft->setPosition(GXPoint(0.0f, bottomHeight + rescaledHeight));
    m_topRight->setPosition(GXPoint(leftWidth + rescaledWidth, bottomHeight + rescaledHeight));
    m_left->setPosition(GXPoint(0.0f, bottomHeight));
    // The side edges are scaled in height only, so the border keeps its thickness; the top and
    // bottom edges are scaled in width only for the same reason.
    m_left->setScaleY(verticalScale);
    m_right->setPosition(GXPoint(leftWidth + rescaledWidth, bottomHeight));
    m_right->setScaleY(verticalScale);
    m_bottom->setPosition(GXPoint(leftWidth, 0.0f));
    m_bottom->setScaleX(horizontalScale);
    m_top->setPosition(GXPoint(leftWidth, bottomHeight + rescaledHeight));
    m_top->setScaleX(horizontalScale);
    m_centre->setPosition(GXPoint(leftWidth, bottomHeight));
}

const GXSize& GXScale9Sprite::getSourceSize() const { return m_originalSize; }
const GXSize& GXScale9Sprite::getPreferredSize() const { return m_preferredSize; }

// setContentSize alone changes the drawn size but leaves m_preferredSize as it was.
void GXScale9Sprite::setPreferredSize(const GXSize& size) {
    setContentSize(size);
    m_preferredSize = size;
}

const GXRect& GXScale9Sprite::getCapInsets() const { return m_capInsets; }

void GXScale9Sprite::setCapInsets(const GXRect& capInsets) {
    if (m_scale9Image == nullptr) return;
    // Has to be a copy, because the rebuild sets the content size to the source size; the line
    // after it puts the old size back.
    const GXSize contentSize = m_obContentSize;
    updateWithBatchNode(m_scale9Image, m_spriteRect, m_bSpriteFrameRotated, capInsets);
    setContentSize(contentSize);
}

void GXScale9Sprite::updateCapInset() {
    GXRect insets;
    // With all four at zero, the zero rectangle brings back the middle third instead of a centre
    // that covers the whole source.
    if (m_insetLeft == 0.0f && m_insetTop == 0.0f && m_insetRight == 0.0f && m_insetBottom == 0.0f) {
        insets = GXRectZero;
    } else {
        // For an unrotated 40×30 source, left 10, top 8, right 10 and bottom 10 give the centre
        // rectangle (10, 8, 40 − 20, 30 − 18) = (10, 8, 20, 12).
        const float w = m_spriteRect.size.width;
        const float h = m_spriteRect.size.height;
        insets =
            m_bSpriteFrameRotated
                ? GXRect(m_insetBottom, m_insetLeft, w - m_insetRight - m_insetLeft, h - m_insetTop - m_insetBottom)
                : GXRect(m_insetLeft, m_insetTop, w - m_insetLeft - m_insetRight, h - m_insetTop - m_insetBottom);
    }
    setCapInsets(insets);
}

float GXScale9Sprite::getInsetLeft() const { return m_insetLeft; }
float GXScale9Sprite::getInsetTop() const { return m_insetTop; }
float GXScale9Sprite::getInsetRight() const { return m_insetRight; }
float GXScale9Sprite::getInsetBottom() const { return m_insetBottom; }

// Each of the four setters cuts all the parts anew at once, so setting all four means four
// rebuilds. Without an image the value is still stored, but nothing is cut.
void GXScale9Sprite::setInsetLeft(float value) {
    m_insetLeft = value;
    updateCapInset();
}

void GXScale9Sprite::setInsetTop(float value) {
    m_insetTop = value;
    updateCapInset();
}

void GXScale9Sprite::setInsetRight(float value) {
    m_insetRight = value;
    updateCapInset();
}

void GXScale9Sprite::setInsetBottom(float value) {
    m_insetBottom = value;
    updateCapInset();
}

// ---- Colour and opacity ----

namespace {

// Calls `apply` on every coloured child of the batch node, in child order, up to the first
// empty entry.
template <typename Apply>
void forEachColouredPart(GXSpriteBatchNode* batchNode, Apply apply) {
    // The child array is walked directly, so apply must not add or remove children.
    GXArray* children = batchNode->getChildren();
    if (children == nullptr) return;
    for (GXObject* child : *children) {
        if (child == nullptr) break;
        if (auto* rgba = dynamic_cast<GXRGBAProtocol*>(child)) apply(rgba);
    }
}

}  // namespace

unsigned char GXScale9Sprite::getOpacity() { return m_cOpacity; }

void GXScale9Sprite::setOpacity(unsigned char opacity) {
    // Without an image the call is dropped and the value is not stored, so opacity has to be set
    // after the image; colour and the modify-RGB flag follow the same rule.
    if (m_scale9Image == nullptr) return;
    m_cOpacity = opacity;
    forEachColouredPart(m_scale9Image, [opacity](GXRGBAProtocol* part) { part->setOpacity(opacity); });
}

void GXScale9Sprite::updateDisplayedOpacity(unsigned char parentOpacity) {
    GXNodeRGBA::updateDisplayedOpacity(parentOpacity);
    setOpacity(parentOpacity);
}

const _gxColorRGB& GXScale9Sprite::getColor() { return m_tColor; }

void GXScale9Sprite::setColor(const _gxColorRGB& color) {
    if (m_scale9Image == nullptr) return;
    m_tColor = color;
    // A copy gives all parts one value, even if the reference points to a colour that changes
    // while they are being set.
    const _gxColorRGB value = color;
    forEachColouredPart(m_scale9Image, [&value](GXRGBAProtocol* part) { part->setColor(value); });
}

void GXScale9Sprite::updateDisplayedColor(const _gxColorRGB& parentColor) {
    GXNodeRGBA::updateDisplayedColor(parentColor);
    setColor(parentColor);
}

void GXScale9Sprite::setOpacityModifyRGB(bool value) {
    if (m_scale9Image == nullptr) return;
    // Also stored here because updateWithBatchNode reads it back; after a rebuild only true is
    // passed on, and otherwise the new parts keep the setting they were created with.
    m_bOpacityModifyRGB = value;
    forEachColouredPart(m_scale9Image, [value](GXRGBAProtocol* part) { part->setOpacityModifyRGB(value); });
}

bool GXScale9Sprite::isOpacityModifyRGB() { return m_bOpacityModifyRGB; }

}  // namespace gx::extension
