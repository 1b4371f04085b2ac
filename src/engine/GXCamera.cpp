/*
 * Keeps an eye, a centre and an up vector and turns them into a look-at matrix only when needed.
 * The setters just mark the matrix dirty; the next locate() rebuilds it once, however many setters
 * ran before.
 */
#include "engine/GXCamera.h"

#include "engine/math/mxMatrixStack.h"

#include <cfloat>

namespace gx {

GXCamera::GXCamera() { restore(); }

void GXCamera::restore() {
    m_fEyeX = m_fEyeY = 0.0f;
    // The tiny z offset keeps the eye apart from the centre; if they coincided there would be no
    // viewing direction.
    m_fEyeZ = getZEye();
    m_fCenterX = m_fCenterY = m_fCenterZ = 0.0f;
    m_fUpX = 0.0f;
    m_fUpY = 1.0f;
    m_fUpZ = 0.0f;
    mxMat4Identity(&m_lookupMatrix);
    // Cleared so that locate() uses the identity set above instead of computing a matrix from the
    // default vectors.
    m_bDirty = false;
}

void GXCamera::locate() {
    if (m_bDirty) {
        mxVec3 eye;
        mxVec3 center;
        mxVec3 up;
        mxVec3Fill(&eye, m_fEyeX, m_fEyeY, m_fEyeZ);
        mxVec3Fill(&center, m_fCenterX, m_fCenterY, m_fCenterZ);
        mxVec3Fill(&up, m_fUpX, m_fUpY, m_fUpZ);
        mxMat4LookAt(&m_lookupMatrix, &eye, &center, &up);
        m_bDirty = false;
    }
    // Runs for a clean camera too, since the stack needs the matrix at each call.
    mxGLMultMatrix(&m_lookupMatrix);
}

float GXCamera::getZEye() { return FLT_EPSILON; }

void GXCamera::setEyeXYZ(float x, float y, float z) {
    m_fEyeX = x;
    m_fEyeY = y;
    m_fEyeZ = z;
    m_bDirty = true;
}

void GXCamera::setCenterXYZ(float x, float y, float z) {
    m_fCenterX = x;
    m_fCenterY = y;
    m_fCenterZ = z;
    m_bDirty = true;
}

void GXCamera::setUpXYZ(float x, float y, float z) {
    m_fUpX = x;
    m_fUpY = y;
    m_fUpZ = z;
    m_bDirty = true;
}

void GXCamera::getEyeXYZ(float* x, float* y, float* z) const {
    *x = m_fEyeX;
    *y = m_fEyeY;
    *z = m_fEyeZ;
}

void GXCamera::getCenterXYZ(float* x, float* y, float* z) const {
    *x = m_fCenterX;
    *y = m_fCenterY;
    *z = m_fCenterZ;
}

void GXCamera::getUpXYZ(float* x, float* y, float* z) const {
    *x = m_fUpX;
    *y = m_fUpY;
    *z = m_fUpZ;
}

}  // namespace gx
