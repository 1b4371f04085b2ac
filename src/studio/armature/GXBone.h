#pragma once
// One joint of an armature: its rest pose (bone data), its animated pose (tween data, written
// by its tween) and the displays it can show. Every frame it composes its pose with its parent
// bone's into a world transform in armature space and hands that to the shown display. Child
// bones are kept in a list of their own, not as scene children: all bones are children of the
// armature node, which draws their displays itself. Main thread only.

#include "engine/GXAffineTransform.h"
#include "engine/base_nodes/GXNode.h"
#include "studio/armature/datas/GXDatas.h"
#include "studio/armature/display/GXDisplayManager.h"

#include <string>

namespace gx::extension {

class GXArmature;
class GXTween;

class GXBone : public GXNodeRGBA {
public:
    GXBone() = default;
    ~GXBone() override;

    // Autoreleased; null when init fails.
    static GXBone* create(const char* name = nullptr);

    bool init() override;
    void update(float dt) override;
    // Only a changed value reorders.
    void setZOrder(int zOrder) override;
    // The world transform followed by the armature's node-to-world transform.
    GXAffineTransform nodeToWorldTransform() override;

    // Each refreshes the display's colour: displayed colour tinted by the tween data.
    void setOpacity(unsigned char opacity) override;
    void updateDisplayedOpacity(unsigned char parentOpacity) override;
    void setColor(const _gxColorRGB& color) override;
    void updateDisplayedColor(const _gxColorRGB& parentColor) override;

    virtual bool initWithBoneName(const char* name);
    virtual void markTransformDirty(bool dirty) { m_transformDirty = dirty; }
    virtual bool transformDirty() const { return m_transformDirty; }
    virtual void setBlendFunc(_gxBlendFunc blendFunc);
    virtual _gxBlendFunc getBlendFunc() const { return m_blendFunc; }
    virtual void markBlendDirty(bool dirty) { m_blendDirty = dirty; }
    virtual bool blendDirty() const { return m_blendDirty; }
    // The bone's transform in armature space.
    virtual GXAffineTransform armatureTransform() const { return m_worldTransform; }
    // The shown display's collider bodies; null without display or detector.
    virtual GXArray* colliderBodies();
    virtual GXBoneData* boneData() const { return m_boneData; }
    virtual void assignBoneData(GXBoneData* data);
    virtual GXArmature* armature() const { return m_armature; }
    virtual void attachToArmature(GXArmature* armature);
    virtual GXArmature* childArmature() const { return m_childArmature; }
    virtual void setChildArmature(GXArmature* armature);
    virtual GXDisplayManager* displayManager() const { return m_displayManager; }
    virtual void setDisplayManager(GXDisplayManager* manager);
    virtual bool ignoresMovementBoneData() const { return m_ignoreMovementBoneData; }
    virtual void setIgnoresMovementBoneData(bool ignore) { m_ignoreMovementBoneData = ignore; }
    // World position, scales and skews relative to the parent's world values.
    virtual void composeWithParent(GXBone* parent);
    virtual GXFrameData* tweenData() const { return m_tweenData; }
    virtual std::string boneName() const { return m_name; }
    virtual void setBoneName(const std::string& name) { m_name = name; }
    virtual GXBaseData* worldInfo() const { return m_worldInfo; }

    GXTween* tween() const { return m_tween; }
    GXBone* parentBone() const { return m_parentBone; }
    void setParentBone(GXBone* parent) { m_parentBone = parent; }
    GXBone* armatureParentBone() const { return m_armatureParentBone; }
    float dataVersion() const { return m_dataVersion; }
    // The child bones; null before the first is linked.
    GXArray* childBones() const { return m_childBones; }

    void linkChildBone(GXBone* child);
    // With `recursion` the child's own child bones are unlinked first, all the way down.
    void unlinkChildBone(GXBone* child, bool recursion);
    void unlinkFromParentBone(bool recursion);
    // Forwards to the display manager.
    void showDisplayAtIndex(int index, bool force);
    GXNode* displayNode() const;
    int displayNodeType() const;
    // z order = tween z (+ bone data z from data version 0.3).
    void refreshZOrder();
    void refreshDisplayColor();

private:
    // The bone's world values and transform from its tween data, its rest pose and its parent.
    void updateWorldTransform();
    void replaceParts();

    GXBoneData* m_boneData = nullptr;
    GXArray* m_childBones = nullptr;
    GXArmature* m_armature = nullptr;
    GXArmature* m_childArmature = nullptr;
    GXDisplayManager* m_displayManager = nullptr;
    bool m_ignoreMovementBoneData = false;
    GXTween* m_tween = nullptr;
    GXFrameData* m_tweenData = nullptr;
    std::string m_name;
    GXBone* m_parentBone = nullptr;
    bool m_transformDirty = true;
    GXAffineTransform m_worldTransform = affineTransformIdentity;
    GXBaseData* m_worldInfo = nullptr;
    GXBone* m_armatureParentBone = nullptr;
    float m_dataVersion = 0.0f;
    _gxBlendFunc m_blendFunc{1, 771};
    bool m_blendDirty = false;
};

}  // namespace gx::extension
