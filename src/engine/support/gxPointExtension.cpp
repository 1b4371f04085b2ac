/*
 * Stateless helpers for 2D vectors, clamping, power-of-two sizes and GL matrices.
 */
#include "engine/support/gxPointExtension.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace gx {

float gxpLength(const GXPoint& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

GXPoint gxpNormalize(const GXPoint& v) {
    const float length = gxpLength(v);
    if (length == 0.0f) return {1.0f, 0.0f};
    return v / length;
}

float gxpToAngle(const GXPoint& v) { return std::atan2(v.y, v.x); }

float clampf(float value, float boundA, float boundB) {
    if (boundA > boundB) std::swap(boundA, boundB);
    return value < boundA ? boundA : value < boundB ? value : boundB;
}

unsigned long gxNextPOT(unsigned long x) {
    // Copies the top set bit of x - 1 into all lower bits, then adds 1: 5 gives 4, then 7, then 8.
    // Subtracting first keeps 8 at 8, and 0 wraps round to 0.
    x = x - 1;
    x = x | (x >> 1);
    x = x | (x >> 2);
    x = x | (x >> 4);
    x = x | (x >> 8);
    x = x | (x >> 16);
    // Two shifts of 16, because a single shift by 32 would be invalid for a 32-bit type.
    if constexpr (sizeof(unsigned long) > 4) x = x | (x >> 16 >> 16);
    return x + 1;
}

void CGAffineToGL(const GXAffineTransform* t, float* m) {
    std::memset(m, 0, sizeof(float) * 16);
    m[0] = t->a;
    m[1] = t->b;
    m[4] = t->c;
    m[5] = t->d;
    m[10] = 1.0f;
    m[12] = t->tx;
    m[13] = t->ty;
    m[15] = 1.0f;
}

}  // namespace gx
