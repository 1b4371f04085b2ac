#pragma once
// Small numerics of the engine.

#include "engine/GXAffineTransform.h"
#include "engine/GXGeometry.h"

namespace gx {

// √(x² + y²).
float gxpLength(const GXPoint& v);
// v divided by its length; the zero vector gives (1, 0).
GXPoint gxpNormalize(const GXPoint& v);
// atan2f(y, x).
float gxpToAngle(const GXPoint& v);
// The bounds may come in either order.
float clampf(float value, float boundA, float boundB);
// The smallest power of two ≥ x; 0 gives 0.
unsigned long gxNextPOT(unsigned long x);
// The column-major 4 × 4 GL matrix of an affine transform.
void CGAffineToGL(const GXAffineTransform* t, float* m);

}  // namespace gx
