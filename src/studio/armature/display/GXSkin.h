#pragma once
// The image of a bone's display. It never joins the scene graph: its transform lives in
// armature space (its placement in the bone, then the bone's armature transform), and during
// the armature's draw it writes its quad into the armature's texture atlas. Main thread only.

#include "engine/sprites/GXSprite.h"
#include "studio/armature/datas/GXDatas.h"

#include <string>

namespace gx::extension {

class GXArmature;
class GXBone;

class GXSkin : public GXSprite {
public:
    GXSkin() = default;
    ~GXSkin() override = default;

    // Autoreleased. create() gives a bare skin without an image.
    static GXSkin* create();
    static GXSkin* createWithFrameName(const char* frameName);
    static GXSkin* createWithFile(const char* fileName);

    // False when the sprite-frame cache has no frame of that name.
    bool initWithSpriteFrameName(const char* frameName) override;
    bool initWithFile(const char* fileName) override;
    // Writes the quad (corners at the origin when hidden) at the end of the atlas.
    void updateTransform() override;
    // The cached armature-space transform followed by the armature's node-to-world transform.
    GXAffineTransform nodeToWorldTransform() override;

    virtual const GXBaseData& skinData() const { return m_skinData; }
    // Scale, rotation in degrees (y negated) and position from the data.
    virtual void setSkinData(const GXBaseData& data);
    virtual GXBone* bone() const { return m_bone; }
    // Takes the bone's armature and, for a skin with an image, its atlas for the texture.
    virtual void attachToBone(GXBone* bone);
    virtual std::string displayName() const { return m_displayName; }

    GXArmature* armature() const { return m_armature; }
    const GXAffineTransform& skinTransform() const { return m_skinTransform; }
    // Node transform = skin transform followed by the bone's armature transform.
    void refreshArmatureTransform();

private:
    GXBaseData m_skinData;
    GXBone* m_bone = nullptr;
    GXArmature* m_armature = nullptr;
    GXAffineTransform m_skinTransform = affineTransformIdentity;
    std::string m_displayName;
};

}  // namespace gx::extension
