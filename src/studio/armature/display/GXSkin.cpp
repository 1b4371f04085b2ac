/*
 * Places a bone's image in armature space and writes its four corners into a texture atlas.
 * setSkinData turns the placement data into m_skinTransform, attachToBone picks the bone, armature
 * and atlas, and refreshArmatureTransform combines the skin and bone transforms into m_sTransform.
 * updateTransform and nodeToWorldTransform read that cached result, so a refresh has to follow the
 * bone's movement before either is used.
 */
#include "studio/armature/display/GXSkin.h"

#include "engine/sprites/GXSpriteFrameCache.h"
#include "engine/textures/GXTextureAtlas.h"
#include "studio/armature/GXArmature.h"
#include "studio/armature/GXBone.h"

namespace gx::extension {

namespace {

constexpr float kRadToDeg = 57.29578f;

}  // namespace

GXSkin* GXSkin::create() {
    auto* skin = new GXSkin();
    if (!skin->init()) {
        delete skin;
        return nullptr;
    }
    skin->autorelease();
    return skin;
}

GXSkin* GXSkin::createWithFrameName(const char* frameName) {
    auto* skin = new GXSkin();
    if (!skin->initWithSpriteFrameName(frameName)) {
        delete skin;
        return nullptr;
    }
    skin->autorelease();
    return skin;
}

GXSkin* GXSkin::createWithFile(const char* fileName) {
    auto* skin = new GXSkin();
    if (!skin->initWithFile(fileName)) {
        delete skin;
        return nullptr;
    }
    skin->autorelease();
    return skin;
}

bool GXSkin::initWithSpriteFrameName(const char* frameName) {
    if (frameName == nullptr) return false;
    GXSpriteFrameCache* cache = GXSpriteFrameCache::sharedSpriteFrameCache();
    GXSpriteFrame* frame = cache != nullptr ? cache->spriteFrameByName(frameName) : nullptr;
    if (frame == nullptr || !initWithSpriteFrame(frame)) return false;
    // Set only on success, so a non-empty name tells attachToBone that an image was loaded.
    m_displayName = frameName;
    return true;
}

bool GXSkin::initWithFile(const char* fileName) {
    if (!GXSprite::initWithFile(fileName)) return false;
    m_displayName = fileName;
    return true;
}

void GXSkin::setSkinData(const GXBaseData& data) {
    m_skinData.copyValues(&data);
    setScaleX(data.scaleX);
    setScaleY(data.scaleY);
    // The data holds radians and the node takes degrees: a skewX of 0.5 becomes about 28.65, a
    // skewY of 0.5 about −28.65.
    setRotationX(data.skewX * kRadToDeg);
    setRotationY(data.skewY * -kRadToDeg);
    setPosition(GXPoint(data.x, data.y));
    // The cache holds the armature-space transform: rebuild from the properties.
    m_bTransformDirty = true;
    // Kept apart from m_sTransform, so each refresh starts from the skin's own placement and bone
    // movements do not pile up.
    m_skinTransform = nodeToParentTransform();
    refreshArmatureTransform();
}

void GXSkin::attachToBone(GXBone* bone) {
    m_bone = bone;
    m_armature = bone != nullptr ? bone->armature() : nullptr;
    // A bare skin (no image) has no atlas: the armature passes it over when drawing.
    if (m_armature != nullptr && !m_displayName.empty() && m_pobTexture != nullptr) {
        setTextureAtlas(m_armature->atlasForTexture(m_pobTexture));
    } else {
        setTextureAtlas(nullptr);
    }
}

void GXSkin::refreshArmatureTransform() {
    // Property changes since setSkinData would rebuild the transform: take them in first.
    if (m_bTransformDirty) m_skinTransform = nodeToParentTransform();
    // The skin transform applies first, then the bone's: a point is placed within the bone before
    // the bone carries it into the armature.
    m_sTransform =
        m_bone != nullptr ? affineTransformConcat(m_skinTransform, m_bone->armatureTransform()) : m_skinTransform;
    // Left set, the flag would make the next nodeToParentTransform rebuild from the properties and
    // lose the bone's part.
    m_bTransformDirty = false;
}

void GXSkin::updateTransform() {
    if (m_bVisible) {
        // Both edges of the rectangle go through the full matrix, so rotation and skew are
        // included. With no rotation or scale, a translation of (10, 5), zero offset and a 4 by 2
        // rectangle, the top right corner lands at (14, 7).
        const GXAffineTransform& t = m_sTransform;
        const float x1 = m_obOffsetPosition.x;
        const float y1 = m_obOffsetPosition.y;
        const float x2 = x1 + m_obRect.size.width;
        const float y2 = y1 + m_obRect.size.height;
        const float z = m_fVertexZ;
        m_sQuad.bl.vertices = {t.a * x1 + t.c * y1 + t.tx, t.b * x1 + t.d * y1 + t.ty, z};
        m_sQuad.br.vertices = {t.a * x2 + t.c * y1 + t.tx, t.b * x2 + t.d * y1 + t.ty, z};
        m_sQuad.tl.vertices = {t.a * x1 + t.c * y2 + t.tx, t.b * x1 + t.d * y2 + t.ty, z};
        m_sQuad.tr.vertices = {t.a * x2 + t.c * y2 + t.tx, t.b * x2 + t.d * y2 + t.ty, z};
    } else {
        m_sQuad.bl.vertices = m_sQuad.br.vertices = m_sQuad.tl.vertices = m_sQuad.tr.vertices = {0, 0, 0};
    }
    // The quad count doubles as the index of the first free slot; in a full atlas that index would
    // lie past the end, so nothing is written.
    if (m_pobTextureAtlas != nullptr && m_pobTextureAtlas->getTotalQuads() < m_pobTextureAtlas->getCapacity()) {
        m_pobTextureAtlas->updateQuad(&m_sQuad, m_pobTextureAtlas->getTotalQuads());
    }
}

GXAffineTransform GXSkin::nodeToWorldTransform() {
    if (m_armature == nullptr) return m_sTransform;
    return affineTransformConcat(m_sTransform, m_armature->nodeToWorldTransform());
}

}  // namespace gx::extension
