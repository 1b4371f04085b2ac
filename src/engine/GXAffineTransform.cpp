/*
 * Builds, combines and applies 2D affine transforms as plain values; no function here changes its
 * arguments or keeps state. Translate and rotate put the new step before the given transform,
 * while concat puts its second argument after the first.
 */
#include "engine/GXAffineTransform.h"

#include <algorithm>
#include <cmath>

namespace gx {

GXAffineTransform affineTransformMake(float a, float b, float c, float d, float tx, float ty) {
    return {a, b, c, d, tx, ty};
}

GXAffineTransform affineTransformMakeIdentity() { return affineTransformIdentity; }

// The sums are formed in double and narrowed to float once at the end, so rounding does not build
// up between the terms.
GXPoint pointApplyAffineTransform(const GXPoint& point, const GXAffineTransform& t) {
    const double x = static_cast<double>(t.a) * point.x + static_cast<double>(t.c) * point.y + t.tx;
    const double y = static_cast<double>(t.b) * point.x + static_cast<double>(t.d) * point.y + t.ty;
    return {static_cast<float>(x), static_cast<float>(y)};
}

// After a rotation any corner can be the extreme one, so all four are compared. A 2 by 1 rectangle
// at the origin under a=0, b=1, c=-1, d=0 gives x from -1 to 0 and y from 0 to 2, hence (-1, 0, 1,
// 2).
GXRect rectApplyAffineTransform(const GXRect& rect, const GXAffineTransform& t) {
    const float top = rect.getMinY();
    const float left = rect.getMinX();
    const float right = rect.getMaxX();
    const float bottom = rect.getMaxY();
    const GXPoint corners[4] = {
        pointApplyAffineTransform(GXPoint(left, top), t), pointApplyAffineTransform(GXPoint(right, top), t),
        pointApplyAffineTransform(GXPoint(left, bottom), t), pointApplyAffineTransform(GXPoint(right, bottom), t)};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const GXPoint& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

// The offset passes through the linear part first: with a scale of 2 and tx 10, translating by 3
// gives tx 16, not 13.
GXAffineTransform affineTransformTranslate(const GXAffineTransform& t, float tx, float ty) {
    return {t.a, t.b, t.c, t.d, t.tx + t.a * tx + t.c * ty, t.ty + t.b * tx + t.d * ty};
}

GXAffineTransform affineTransformRotate(const GXAffineTransform& t, float angle) {
    const float s = static_cast<float>(std::sin(static_cast<double>(angle)));
    const float k = static_cast<float>(std::cos(static_cast<double>(angle)));
    return {t.a * k + t.c * s, t.b * k + t.d * s, t.c * k - t.a * s, t.d * k - t.b * s, t.tx, t.ty};
}

// Order matters: a move by 3 followed by a scale of 2 gives tx 6, the other way round tx 3.
GXAffineTransform affineTransformConcat(const GXAffineTransform& t1, const GXAffineTransform& t2) {
    return {t1.a * t2.a + t1.b * t2.c, t1.a * t2.b + t1.b * t2.d,           t1.c * t2.a + t1.d * t2.c,
            t1.c * t2.b + t1.d * t2.d, t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

GXAffineTransform affineTransformInvert(const GXAffineTransform& t) {
    // This is the reciprocal of the determinant. For a scale of 2 with tx 10 it is 0.25, giving a
    // = 0.5 and tx = -5, which takes 16 back to 3.
    const float det = 1.0f / (t.a * t.d - t.b * t.c);
    return {
        det * t.d, -det * t.b, -det * t.c, det * t.a, det * (t.c * t.ty - t.d * t.tx), det * (t.b * t.tx - t.a * t.ty)};
}

}  // namespace gx
