#pragma once
// Collision contours of a skin: the contour vertices of its texture data carried into
// armature space whenever the bone moves. Main thread only.

#include "engine/GXAffineTransform.h"
#include "engine/GXArray.h"
#include "studio/armature/datas/GXDatas.h"

namespace gx::extension {

class GXBone;

// One contour and its vertices in armature space.
class ColliderBody : public GXObject {
public:
    explicit ColliderBody(GXContourData* contourData);
    ~ColliderBody() override;

    // GXContourVertex2, one per vertex of the contour.
    virtual GXArray* calculatedVertices() const { return m_calculatedVertices; }
    GXContourData* contourData() const { return m_contourData; }

private:
    GXArray* m_calculatedVertices = nullptr;
    GXContourData* m_contourData = nullptr;
};

class GXColliderDetector : public GXObject {
public:
    ~GXColliderDetector() override;

    // Autoreleased, with an empty body list.
    static GXColliderDetector* create(GXBone* bone = nullptr);

    virtual bool init();
    virtual bool initForBone(GXBone* bone);
    virtual GXBone* bone() const { return m_bone; }
    virtual void setBone(GXBone* bone) { m_bone = bone; }

    // A body for the contour, its calculated vertices all at (0, 0) until the next update.
    void addContour(GXContourData* contour);
    // Of GXContourData; nothing for null.
    void addContours(GXArray* contours);
    void setActive(bool active) { m_active = active; }
    bool isActive() const { return m_active; }
    GXArray* bodies() const { return m_bodies; }
    // While active, maps every contour vertex through `t` into its body.
    void updateTransform(const GXAffineTransform& t);

private:
    GXArray* m_bodies = nullptr;
    // Not owned: the bone owns its displays, and with them this detector.
    GXBone* m_bone = nullptr;
    bool m_active = false;
};

}  // namespace gx::extension
