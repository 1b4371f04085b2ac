#pragma once
// The scene-graph node of a skeletal figure, made by the name its data was registered under
// with the armature data manager. It builds one bone per bone of the data, owns the playback
// controller, updates both once per frame, and draws every bone's display itself in one pass:
// images write their quads into one texture atlas per texture, flushed only when the texture or
// the blend function changes. As another armature's bone display (nested) it shares the
// top-level armature's atlases. Main thread only.

#include "engine/GXArray.h"
#include "engine/GXDictionary.h"
#include "engine/GXProtocols.h"
#include "engine/base_nodes/GXNode.h"
#include "engine/textures/GXTextureAtlas.h"
#include "studio/armature/datas/GXDatas.h"

#include <string>

namespace gx::extension {

class GXArmatureAnimation;
class GXArmatureDataManager;
class GXBone;

class GXArmature : public GXNodeRGBA, public GXBlendProtocol {
public:
    // The name given to an armature created without one.
    static constexpr const char* kNewArmatureName = "new_armature";

    GXArmature() = default;
    ~GXArmature() override;

    // Autoreleased; null (with a log line) when the name has no armature data, no animation
    // data, or animation data without movements. An empty name gives an empty armature.
    static GXArmature* create(const char* name = nullptr);
    static GXArmature* createForBone(const char* name, GXBone* parentBone);

    bool init() override;
    void update(float dt) override;
    void onEnter() override;
    void onExit() override;
    void draw() override;
    // Sorts the children and draws; children are never visited one by one.
    void visit() override;
    // The merged boxes of the shown displays, in the parent's space.
    GXRect boundingBox() override;
    // The ordinary node transform plus the offset point.
    GXAffineTransform nodeToParentTransform() override;

    virtual bool initWithName(const char* name);
    virtual bool initWithNameAndParent(const char* name, GXBone* parentBone);
    virtual void attachBone(GXBone* bone, const char* parentName);
    virtual GXBone* findBone(const char* name) const;
    virtual void reparentBone(GXBone* bone, const char* parentName);
    virtual void detachBone(GXBone* bone, bool recursion);
    virtual void setBlendFunc(_gxBlendFunc blendFunc) override { m_blendFunc = blendFunc; }
    virtual _gxBlendFunc getBlendFunc() override { return m_blendFunc; }
    virtual GXArray* topBoneList() const { return m_topBoneList; }
    // The armature owns its controller: the new one is retained, the old one released.
    virtual void setArmatureAnimation(GXArmatureAnimation* animation);
    virtual GXArmatureAnimation* armatureAnimation() const { return m_animation; }
    virtual GXArmatureData* armatureData() const { return m_armatureData; }
    virtual void setArmatureData(GXArmatureData* data) { m_armatureData = data; }
    virtual std::string armatureName() const { return m_name; }
    virtual void setArmatureName(const std::string& name) { m_name = name; }
    virtual GXTextureAtlas* textureAtlas() const { return m_textureAtlas; }
    virtual void setTextureAtlas(GXTextureAtlas* atlas) { m_textureAtlas = atlas; }
    virtual GXBone* parentBone() const { return m_parentBone; }
    // Every bone is attached again so that it picks up the new parent bone.
    virtual void setParentBone(GXBone* parentBone);
    virtual float version() const { return m_version; }
    virtual void setVersion(float version) { m_version = version; }
    virtual bool isArmatureTransformDirty() const { return m_armatureTransformDirty; }

    GXDictionary* boneDictionary() const { return m_boneDictionary; }
    GXDictionary* textureAtlasDictionary() const { return m_textureAtlasDictionary; }
    const GXPoint& offsetPoint() const { return m_offsetPoint; }
    // Builds the named bone of the data (its parents first); an existing one is returned.
    GXBone* buildBone(const std::string& name);
    // Content size and anchor from the bounding box, so that the origin stays at the position.
    virtual void refreshOffsetPoint();
    // The atlas (capacity 4 at first) of the texture, shared by nested armatures.
    virtual GXTextureAtlas* atlasForTexture(GXTexture2D* texture);
    // Outlines every collider body of the shown displays.
    virtual void drawColliderContours();

private:
    // Whether the named data can be built here: it exists, has a movement, and is not one of the
    // armatures this one is shown inside.
    bool canBuild(const std::string& requested, GXArmatureData* armatureData, GXAnimationData* animationData) const;
    // Drops children, bones and atlases; a fresh animation. False when the animation cannot be made.
    bool resetContents();
    // Bones from the data, posed at the first frame of the first movement.
    void buildFromData(GXArmatureData* armatureData, GXAnimationData* animationData);
    // The data every empty armature shares, registered by the first one.
    void useEmptyData(GXArmatureDataManager* manager);
    void drawSetup();
    void flush(GXTextureAtlas*& atlas);

    GXArmatureData* m_armatureData = nullptr;
    std::string m_name;
    GXTextureAtlas* m_textureAtlas = nullptr;
    GXBone* m_parentBone = nullptr;
    float m_version = 0.0f;
    bool m_armatureTransformDirty = true;
    GXDictionary* m_boneDictionary = nullptr;
    GXArray* m_topBoneList = nullptr;
    _gxBlendFunc m_blendFunc{1, 771};
    GXPoint m_offsetPoint;
    GXArmatureAnimation* m_animation = nullptr;
    GXDictionary* m_textureAtlasDictionary = nullptr;
};

}  // namespace gx::extension
