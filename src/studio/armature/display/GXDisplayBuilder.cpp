/*
 * Turns display data into a node stored in the bone's display entry, then moves that node along
 * with the bone. createDisplay() picks the builder by the data's type; the sprite path also sets
 * the anchor, the skin placement and, where the texture has contours, a collider detector.
 * updateDisplay() then passes the bone's transform on in the way the node type needs and finally
 * brings the detector to the same place. The entry must have its data set before a builder runs,
 * since only createDisplay() checks for null.
 */
#include "studio/armature/display/GXDisplayBuilder.h"

#include "engine/particles/GXParticleSystemQuad.h"
#include "studio/armature/GXArmature.h"
#include "studio/armature/GXBone.h"
#include "studio/armature/display/GXSkin.h"
#include "studio/armature/utils/GXArmatureDataManager.h"
#include "studio/armature/utils/GXTransformMath.h"

namespace gx::extension {

std::string GXDisplayBuilder::withoutExtension(const std::string& name) {
    // Only the last dot counts: "arm.left.psd" gives "arm.left", and a name without a dot comes
    // back whole.
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

void GXDisplayBuilder::createDisplay(GXBone* bone, GXDecorativeDisplay* display) {
    GXDisplayData* data = display->getDisplayData();
    if (data == nullptr) return;
    switch (data->displayType) {
        case GXDisplayData::kSprite: createSpriteDisplay(bone, display); break;
        case GXDisplayData::kArmature: createArmatureDisplay(bone, display); break;
        case GXDisplayData::kParticle: createParticleDisplay(bone, display); break;
        default: break;
    }
}

void GXDisplayBuilder::createSpriteDisplay(GXBone* bone, GXDecorativeDisplay* display) {
    GXDisplayData* data = display->getDisplayData();
    const std::string name = withoutExtension(data->displayName);
    // Frames are looked up as ".png" whatever extension the data names, so "head.psd" asks for
    // "head.png". An empty name gives a skin without a frame.
    GXSkin* skin = name.empty() ? GXSkin::create() : GXSkin::createWithFrameName((name + ".png").c_str());
    // Stored before the null check, so a failed creation empties the entry instead of leaving an
    // earlier node in it.
    display->setDisplay(skin);
    if (skin == nullptr || bone == nullptr) return;

    skin->attachToBone(bone);
    initSpriteDisplay(bone, display, data->displayName, skin);
    if (bone->armature() != nullptr) {
        auto* sprite = dynamic_cast<GXSpriteDisplayData*>(data);
        // From data version 0.3 on the placement comes from the display's own skin; older data has
        // it in the bone's record.
        if (bone->dataVersion() >= 0.3f) {
            if (sprite != nullptr) skin->setSkinData(sprite->skin);
        } else if (bone->boneData() != nullptr) {
            skin->setSkinData(*bone->boneData());
        }
    }
}

void GXDisplayBuilder::initSpriteDisplay(GXBone* bone, GXDecorativeDisplay* display, const std::string& displayName,
                                         GXSkin* skin) {
    const std::string textureName = withoutExtension(displayName);
    GXArmatureDataManager* manager = GXArmatureDataManager::sharedInstance();
    GXTextureData* texture = manager != nullptr ? manager->findTextureData(textureName.c_str()) : nullptr;
    // Without a texture record the skin keeps the anchor it has and no detector is made.
    if (texture == nullptr) return;
    skin->setAnchorPoint(GXPoint(texture->pivotX, texture->pivotY));
    if (texture->contours != nullptr && texture->contours->count() > 0) {
        GXColliderDetector* detector = GXColliderDetector::create(bone);
        if (detector == nullptr) return;
        detector->addContours(texture->contours);
        display->setColliderDetector(detector);
    }
}

void GXDisplayBuilder::createArmatureDisplay(GXBone* bone, GXDecorativeDisplay* display) {
    GXArmature* armature = GXArmature::createForBone(display->getDisplayData()->displayName.c_str(), bone);
    display->setDisplay(armature);
}

void GXDisplayBuilder::createParticleDisplay(GXBone* bone, GXDecorativeDisplay* display) {
    GXParticleSystemQuad* system = GXParticleSystemQuad::create(display->getDisplayData()->displayName.c_str());
    // Unlike the sprite path, a failed creation leaves the entry's present display in place.
    if (system == nullptr) return;
    system->removeFromParent();
    if (bone != nullptr && bone->armature() != nullptr) system->setParent(bone->armature());
    display->setDisplay(system);
}

void GXDisplayBuilder::updateDisplay(GXBone* bone, float dt, bool dirty) {
    GXNode* node = bone->displayNode();
    if (node == nullptr) return;

    switch (bone->displayNodeType()) {
        case kDisplayParticle: updateParticleDisplay(bone, node, dt); break;
        case kDisplayArmature: {
            auto* armature = static_cast<GXArmature*>(node);
            // Nested armatures and particle systems advance with time, so they are updated even
            // when the bone has not moved.
            armature->sortAllChildren();
            armature->update(dt);
            break;
        }
        case kDisplaySprite:
            // Returning here skips the detector too, which is fine because an unmoved skin leaves
            // it where it was.
            if (!dirty) return;
            static_cast<GXSkin*>(node)->refreshArmatureTransform();
            break;
        default: node->setAdditionalTransform(bone->armatureTransform()); break;
    }

    GXDecorativeDisplay* display = bone->displayManager()->currentDisplay();
    if (!dirty || display == nullptr || display->getColliderDetector() == nullptr) return;
    GXAffineTransform t = node->nodeToParentTransform();
    // The detector's origin has to sit on the anchor, so the anchor's position in the parent
    // replaces the translation: with no rotation or scaling, an anchor at (10, 5) and a
    // translation of (100, 50) give (110, 55). The armature's own transform is applied after that.
    const GXPoint anchor = pointApplyAffineTransform(node->getAnchorPointInPoints(), t);
    t.tx = anchor.x;
    t.ty = anchor.y;
    if (bone->armature() != nullptr) t = affineTransformConcat(t, bone->armature()->nodeToParentTransform());
    display->getColliderDetector()->updateTransform(t);
}

void GXDisplayBuilder::updateParticleDisplay(GXBone* bone, GXNode* node, float dt) {
    GXBaseData data;
    // Splits the bone's matrix into a scratch record. Only position and scale go on to the node,
    // before its update, so that this step already runs at the bone's new place.
    GXTransformMath::matrixToNode(bone->armatureTransform(), data);
    node->setPosition(GXPoint(data.x, data.y));
    node->setScaleX(data.scaleX);
    node->setScaleY(data.scaleY);
    node->update(dt);
}

}  // namespace gx::extension
