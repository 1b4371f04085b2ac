#pragma once
// 2D affine transforms: (x, y) maps to (a·x + c·y + tx, b·x + d·y + ty).

#include "engine/GXGeometry.h"

namespace gx {

struct GXAffineTransform {
    float a, b, c, d;
    float tx, ty;
};

inline constexpr GXAffineTransform affineTransformIdentity{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};

GXAffineTransform affineTransformMake(float a, float b, float c, float d, float tx, float ty);
GXAffineTransform affineTransformMakeIdentity();
GXPoint pointApplyAffineTransform(const GXPoint& point, const GXAffineTransform& t);
// Axis-aligned bounding rectangle of the four transformed corners.
GXRect rectApplyAffineTransform(const GXRect& rect, const GXAffineTransform& t);
// Translation in the transform's own axes.
GXAffineTransform affineTransformTranslate(const GXAffineTransform& t, float tx, float ty);
// Rotation by `angle` radians.
GXAffineTransform affineTransformRotate(const GXAffineTransform& t, float angle);
// t1 followed by t2.
GXAffineTransform affineTransformConcat(const GXAffineTransform& t1, const GXAffineTransform& t2);
// A singular transform gives infinities or NaN.
GXAffineTransform affineTransformInvert(const GXAffineTransform& t);

}  // namespace gx
