#pragma once
// A node's look-at camera: an extra view transform the node applies around its anchor point
// when it is drawn. A camera nobody has moved contributes the identity.

#include "engine/GXObject.h"
#include "engine/math/mxMat4.h"

namespace gx {

class GXCamera : public GXObject {
public:
    GXCamera();

    // Back to eye (0, 0, FLT_EPSILON), centre (0, 0, 0), up (0, 1, 0), identity matrix.
    void restore();
    // Multiplies the top of the model-view stack by the look-at matrix (rebuilt when dirty).
    void locate();

    void setEyeXYZ(float x, float y, float z);
    void setCenterXYZ(float x, float y, float z);
    void setUpXYZ(float x, float y, float z);
    void getEyeXYZ(float* x, float* y, float* z) const;
    void getCenterXYZ(float* x, float* y, float* z) const;
    void getUpXYZ(float* x, float* y, float* z) const;
    bool isDirty() const { return m_bDirty; }
    void setDirty(bool dirty) { m_bDirty = dirty; }

    // The eye's distance on the z axis (FLT_EPSILON).
    static float getZEye();

private:
    float m_fEyeX, m_fEyeY, m_fEyeZ;
    float m_fCenterX, m_fCenterY, m_fCenterZ;
    float m_fUpX, m_fUpY, m_fUpZ;
    bool m_bDirty;
    mxMat4 m_lookupMatrix;
};

}  // namespace gx
