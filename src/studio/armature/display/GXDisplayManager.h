#pragma once
// The displays a bone can show (images, nested armatures, particle systems), built once from
// its bone data, and the one it shows now. Main thread only.

#include "engine/GXArray.h"
#include "engine/GXGeometry.h"
#include "engine/GXObject.h"
#include "engine/base_nodes/GXNode.h"
#include "studio/armature/datas/GXDatas.h"
#include "studio/armature/display/GXDecorativeDisplay.h"

namespace gx::extension {

class GXBone;

// The type of the shown display; kDisplayNone when nothing is shown.
enum { kDisplaySprite = 0, kDisplayArmature = 1, kDisplayParticle = 2, kDisplayNone = 3 };

class GXDisplayManager : public GXObject {
public:
    GXDisplayManager() = default;
    ~GXDisplayManager() override;

    // Autoreleased; the list is built from the bone's bone data.
    static GXDisplayManager* create(GXBone* bone);
    bool initForBone(GXBone* bone);

    // A fresh list: one entry per display of the bone data (none for null), each with its node.
    virtual void buildDisplayList(GXBoneData* boneData);
    // Shows the entry (null: nothing) and hides the one shown before.
    virtual void setCurrentDisplay(GXDecorativeDisplay* display);
    virtual GXDecorativeDisplay* currentDisplay() const { return m_currentDisplay; }
    // Null for an index outside the list.
    virtual GXDecorativeDisplay* displayAt(int index) const;
    virtual void setDisplayVisible(bool visible);
    virtual bool displayVisible() const { return m_visible; }
    // Whether a shown image covers the world point.
    virtual bool containsPoint(const GXPoint& point);
    virtual bool containsPointXY(float x, float y);
    virtual bool forcedDisplay() const { return m_forcedDisplay; }
    virtual void setForcedDisplay(bool forced) { m_forcedDisplay = forced; }

    // −1 (or an index past the list) shows nothing. The same index again only stores `force`.
    void showDisplayAtIndex(int index, bool force);
    GXNode* displayNode() const { return m_displayNode; }
    int displayNodeType() const { return m_displayType; }
    int currentDisplayIndex() const { return m_displayIndex; }
    GXArray* displayList() const { return m_displayList; }
    // The shown node's box (in armature space for an image); zero when nothing is shown.
    GXRect displayBoundingBox();
    // Drops the parent pointers that display nodes hold without being children (particle
    // systems point at the armature); the armature calls this before it goes.
    void forgetArmature();

private:
    GXArray* m_displayList = nullptr;
    GXNode* m_displayNode = nullptr;
    int m_displayType = kDisplayNone;
    GXDecorativeDisplay* m_currentDisplay = nullptr;
    int m_displayIndex = -1;
    bool m_forcedDisplay = false;
    bool m_visible = true;
    GXBone* m_bone = nullptr;
};

}  // namespace gx::extension
