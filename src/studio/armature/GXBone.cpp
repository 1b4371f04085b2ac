/*
 * Poses a bone by adding its tween data to its rest pose and the node's own position, scale,
 * rotation and skew, then composing the result with the parent bone. update() runs from parent to
 * child: a dirty flag raised on one bone spreads to the bones below it, the world transform is
 * rebuilt only where the flag is set, and the display is refreshed on every pass.
 * initWithBoneName() must succeed before the other methods are used, because they reach the tween,
 * the data and the display manager without null checks. The data version copied in
 * attachToArmature() decides whether tween values are offsets or complete values.
 */
#include "studio/armature/GXBone.h"

#include "studio/armature/GXArmature.h"
#include "studio/armature/animation/GXArmatureAnimation.h"
#include "studio/armature/animation/GXTween.h"
#include "studio/armature/display/GXDisplayBuilder.h"
#include "studio/armature/utils/GXTransformMath.h"

namespace gx::extension {

// Releases just the parts this bone holds a reference to. The armature, the parent bone and the
// armature's parent bone are plain pointers that are never retained here. Each part may still be
// null when init never ran or failed.
GXBone::~GXBone() {
    if (m_tweenData != nullptr) m_tweenData->release();
    if (m_childBones != nullptr) m_childBones->release();
    if (m_tween != nullptr) m_tween->release();
    if (m_displayManager != nullptr) m_displayManager->release();
    if (m_worldInfo != nullptr) m_worldInfo->release();
    if (m_boneData != nullptr) m_boneData->release();
    if (m_childArmature != nullptr) m_childArmature->release();
}

GXBone* GXBone::create(const char* name) {
    auto* bone = new GXBone();
    // The base init is called by its qualified name because GXBone::init() would itself run
    // initWithBoneName(nullptr) and build all the parts twice.
    if (!bone->GXNodeRGBA::init() || !bone->initWithBoneName(name)) {
        delete bone;
        return nullptr;
    }
    bone->autorelease();
    return bone;
}

bool GXBone::init() { return GXNodeRGBA::init() && initWithBoneName(nullptr); }

template <typename T>
static void replace(T*& field, T* fresh) {
    // Retaining before releasing keeps the object alive when the fresh value is the one already in
    // the field.
    if (fresh != nullptr) fresh->retain();
    if (field != nullptr) field->release();
    field = fresh;
}

// Can run again on a live bone: each part is replaced and the old one released. A null name leaves
// the current name as it is.
bool GXBone::initWithBoneName(const char* name) {
    if (name != nullptr) m_name = name;
    replace(m_tweenData, GXFrameData::create());
    replace(m_tween, GXTween::create(this));
    // The display manager reads the bone data: a fresh empty one first.
    replace(m_boneData, GXBoneData::create());
    replace(m_displayManager, GXDisplayManager::create(this));
    replace(m_worldInfo, GXBaseData::create());
    return m_tweenData != nullptr && m_tween != nullptr && m_displayManager != nullptr && m_worldInfo != nullptr &&
           m_boneData != nullptr;
}

// Assigning the same data again takes no new reference but still copies the name and z order and
// rebuilds the displays, so it also serves to pick up edited data. Null is ignored. The z order is
// written straight to the field, so this call does not go through setZOrder().
void GXBone::assignBoneData(GXBoneData* data) {
    if (data == nullptr) return;
    if (data != m_boneData) {
        data->retain();
        if (m_boneData != nullptr) m_boneData->release();
        m_boneData = data;
    }
    m_name = data->name;
    m_nZOrder = data->zOrder;
    m_displayManager->buildDisplayList(data);
}

// Copies the animation, data version and parent bone as they are at this moment; a later change in
// the armature reaches the bone only when it is attached again. Null clears both armature pointers
// but leaves the version and the tween's animation untouched.
void GXBone::attachToArmature(GXArmature* armature) {
    m_armature = armature;
    if (armature == nullptr) {
        m_armatureParentBone = nullptr;
        return;
    }
    m_tween->setAnimation(armature->armatureAnimation());
    if (armature->armatureData() != nullptr) m_dataVersion = armature->armatureData()->dataVersion;
    m_armatureParentBone = armature->parentBone();
}

void GXBone::setChildArmature(GXArmature* armature) {
    if (armature == m_childArmature) return;
    // The parent link is cut before the release below, which may destroy the old armature.
    if (armature == nullptr && m_childArmature != nullptr) m_childArmature->setParentBone(nullptr);
    if (armature != nullptr) armature->retain();
    if (m_childArmature != nullptr) m_childArmature->release();
    m_childArmature = armature;
}

void GXBone::setDisplayManager(GXDisplayManager* manager) { replace(m_displayManager, manager); }

void GXBone::setBlendFunc(_gxBlendFunc blendFunc) {
    if (blendFunc.src == m_blendFunc.src && blendFunc.dst == m_blendFunc.dst) return;
    m_blendFunc = blendFunc;
    m_blendDirty = true;
}

void GXBone::linkChildBone(GXBone* child) {
    if (child == nullptr) return;
    if (m_childBones == nullptr) {
        m_childBones = GXArray::createWithCapacity(4);
        m_childBones->retain();
    }
    // Linking a child twice has no effect, so each child is updated once per pass.
    if (m_childBones->containsObject(child)) return;
    m_childBones->addObject(child);
    child->m_parentBone = this;
}

// Without recursion the child keeps its own child bones and leaves with its whole subtree. A bone
// that is not in this list is left untouched.
void GXBone::unlinkChildBone(GXBone* child, bool recursion) {
    if (child == nullptr || m_childBones == nullptr || !m_childBones->containsObject(child)) return;
    if (recursion && child->m_childBones != nullptr) {
        // Unlinking shrinks the list: always take the first one.
        while (child->m_childBones != nullptr && child->m_childBones->count() > 0) {
            auto* grandChild = static_cast<GXBone*>(child->m_childBones->objectAtIndex(0));
            child->unlinkChildBone(grandChild, true);
        }
    }
    child->m_parentBone = nullptr;
    child->m_displayManager->setCurrentDisplay(nullptr);
    // Removal comes last because the list may hold the last reference to the child, which the
    // lines above still use.
    m_childBones->removeObject(child);
}

void GXBone::unlinkFromParentBone(bool recursion) {
    if (m_parentBone != nullptr) m_parentBone->unlinkChildBone(this, recursion);
}

void GXBone::showDisplayAtIndex(int index, bool force) { m_displayManager->showDisplayAtIndex(index, force); }

GXNode* GXBone::displayNode() const { return m_displayManager->displayNode(); }

int GXBone::displayNodeType() const { return m_displayManager->displayNodeType(); }

GXArray* GXBone::colliderBodies() {
    GXDecorativeDisplay* display = m_displayManager->currentDisplay();
    if (display == nullptr || display->getColliderDetector() == nullptr) return nullptr;
    return display->getColliderDetector()->bodies();
}

GXAffineTransform GXBone::nodeToWorldTransform() {
    // Without an armature there is no outer space to map into, so the result stays in the bone's
    // own world values.
    if (m_armature == nullptr) return m_worldTransform;
    return affineTransformConcat(m_worldTransform, m_armature->nodeToWorldTransform());
}

void GXBone::setZOrder(int zOrder) {
    if (zOrder != m_nZOrder) GXNodeRGBA::setZOrder(zOrder);
}

void GXBone::refreshZOrder() {
    if (m_dataVersion >= 0.3f) {
        setZOrder(m_tweenData->zOrder + m_boneData->zOrder);
    } else {
        setZOrder(m_tweenData->zOrder);
    }
}

void GXBone::updateWorldTransform() {
    // From data version 0.3 the tween data holds offsets from the rest pose. They are added
    // here without being written back: the tween data stays offsets, so a bone made dirty
    // while its tween does not run (a parent moving, a finished movement) does not add its
    // rest pose again on every update, and a transition starts from the offsets as they are.
    float x = m_tweenData->x;
    float y = m_tweenData->y;
    float skewX = m_tweenData->skewX;
    float skewY = m_tweenData->skewY;
    float scaleX = m_tweenData->scaleX;
    float scaleY = m_tweenData->scaleY;
    if (m_dataVersion >= 0.3f) {
        x += m_boneData->x;
        y += m_boneData->y;
        skewX += m_boneData->skewX;
        skewY += m_boneData->skewY;
        // A scale of 1 is neutral in both sets, so one of the two is taken off: an offset of 1.2
        // on a rest scale of 1.5 gives 1.7, and an offset of 1 leaves 1.5.
        scaleX = (scaleX + m_boneData->scaleX) - 1.0f;
        scaleY = (scaleY + m_boneData->scaleY) - 1.0f;
    }
    // Values set on the node itself are layered on top: positions add and scales multiply. The Y
    // rotation is subtracted, so rotations of 30 on both axes without any skew give skewX 30 and
    // skewY -30.
    m_worldInfo->x = m_obPosition.x + x;
    m_worldInfo->y = m_obPosition.y + y;
    m_worldInfo->scaleX = m_fScaleX * scaleX;
    m_worldInfo->scaleY = m_fScaleY * scaleY;
    m_worldInfo->skewX = m_fRotationX + m_fSkewX + skewX;
    m_worldInfo->skewY = m_fSkewY + skewY - m_fRotationY;

    // The armature's parent bone is used only by bones without a parent bone; the others already
    // receive it through their parent.
    if (m_parentBone != nullptr) {
        composeWithParent(m_parentBone);
    } else if (m_armatureParentBone != nullptr) {
        composeWithParent(m_armatureParentBone);
    }
    // The matrix is built after composing, since it must come from the combined values. The
    // armature's node transform is then appended to the matrix alone, so m_worldInfo stays without
    // it.
    GXTransformMath::nodeToMatrix(*m_worldInfo, m_worldTransform);
    if (m_armatureParentBone != nullptr && m_armature != nullptr) {
        m_worldTransform = affineTransformConcat(m_worldTransform, m_armature->nodeToParentTransform());
    }
}

void GXBone::update(float dt) {
    if (m_parentBone != nullptr) m_transformDirty = m_transformDirty || m_parentBone->transformDirty();
    if (m_armatureParentBone != nullptr && !m_transformDirty) {
        m_transformDirty = m_armatureParentBone->transformDirty();
    }

    if (m_transformDirty) updateWorldTransform();

    const bool armatureDirty = m_armature != nullptr && m_armature->isArmatureTransformDirty();
    // The display is updated even when nothing moved; the flag only tells it whether the transform
    // changed.
    GXDisplayBuilder::updateDisplay(this, dt, m_transformDirty || armatureDirty);

    if (m_childBones != nullptr) {
        for (GXObject* object : *m_childBones) static_cast<GXBone*>(object)->update(dt);
    }
    // Cleared after the loop, because each child reads this flag through transformDirty() to learn
    // that its parent moved.
    m_transformDirty = false;
}

// The parent must already be up to date. Its matrix turns and scales the child's position, while
// the origin comes from its world info: a parent at (100, 50) with a=0, b=1, c=-1, d=0 puts a
// child at (10, 0) on (100, 60). x and y are copied first because both results need the old pair.
void GXBone::composeWithParent(GXBone* parent) {
    if (parent == nullptr) return;
    const GXAffineTransform t = parent->m_worldTransform;
    const GXBaseData* p = parent->m_worldInfo;
    const float x = m_worldInfo->x;
    const float y = m_worldInfo->y;
    m_worldInfo->x = p->x + t.a * x + t.c * y;
    m_worldInfo->y = p->y + t.b * x + t.d * y;
    m_worldInfo->scaleX = p->scaleX * m_worldInfo->scaleX;
    m_worldInfo->scaleY = p->scaleY * m_worldInfo->scaleY;
    m_worldInfo->skewX = p->skewX + m_worldInfo->skewX;
    m_worldInfo->skewY = p->skewY + m_worldInfo->skewY;
}

// Does nothing without a display or when the display takes no colour. Each channel is scaled by
// the tween value out of 255 and cut to a whole number: 200 tinted by 128 gives 100.
void GXBone::refreshDisplayColor() {
    auto* colored = dynamic_cast<GXRGBAProtocol*>(displayNode());
    if (colored == nullptr) return;
    const _gxColorRGB displayed = m_tDisplayedColor;
    colored->setColor({static_cast<unsigned char>(displayed.r * m_tweenData->r / 255),
                       static_cast<unsigned char>(displayed.g * m_tweenData->g / 255),
                       static_cast<unsigned char>(displayed.b * m_tweenData->b / 255)});
    colored->setOpacity(static_cast<unsigned char>(m_cDisplayedOpacity * m_tweenData->a / 255));
}

void GXBone::setOpacity(unsigned char opacity) {
    GXNodeRGBA::setOpacity(opacity);
    refreshDisplayColor();
}

void GXBone::updateDisplayedOpacity(unsigned char parentOpacity) {
    // The bone's own opacity goes back to full before the base method runs, and the tint follows
    // afterwards because it reads the displayed opacity the base method leaves.
    m_cRealOpacity = 255;
    GXNodeRGBA::updateDisplayedOpacity(parentOpacity);
    refreshDisplayColor();
}

void GXBone::setColor(const _gxColorRGB& color) {
    GXNodeRGBA::setColor(color);
    refreshDisplayColor();
}

void GXBone::updateDisplayedColor(const _gxColorRGB& parentColor) {
    // White is the neutral colour here, as 255 is for opacity above.
    m_tRealColor = gxWHITE;
    GXNodeRGBA::updateDisplayedColor(parentColor);
    refreshDisplayColor();
}

}  // namespace gx::extension
