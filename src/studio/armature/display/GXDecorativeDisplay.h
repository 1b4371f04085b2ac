#pragma once
// One entry of a bone's display list: the display data, the node built for it and, for an
// image with contours, its collider detector. Main thread only.

#include "engine/GXObject.h"
#include "engine/base_nodes/GXNode.h"
#include "studio/armature/datas/GXDatas.h"
#include "studio/armature/physics/GXColliderDetector.h"

namespace gx::extension {

class GXDecorativeDisplay : public GXObject {
public:
    GXDecorativeDisplay() = default;
    ~GXDecorativeDisplay() override;

    // Autoreleased.
    static GXDecorativeDisplay* create();

    virtual bool init() { return true; }
    // Each setter retains the new object and releases the old one.
    virtual GXNode* getDisplay() const { return m_display; }
    virtual void setDisplay(GXNode* display);
    virtual GXDisplayData* getDisplayData() const { return m_displayData; }
    virtual void setDisplayData(GXDisplayData* data);
    virtual GXColliderDetector* getColliderDetector() const { return m_colliderDetector; }
    virtual void setColliderDetector(GXColliderDetector* detector);

private:
    GXNode* m_display = nullptr;
    GXDisplayData* m_displayData = nullptr;
    GXColliderDetector* m_colliderDetector = nullptr;
};

}  // namespace gx::extension
