/*
 * Maps a key frame's local percent t to an eased value by way of one switch on the tween type.
 * One-expression curves are written out in the switch, while longer ones live in file-local
 * helpers above it. The in-out curves double t and join two half-height pieces at 0.5. Nothing is
 * kept between calls, and t is not clamped, so keeping it within 0 to 1 is up to the caller.
 */
#include "studio/armature/utils/GXEasingCurves.h"

#include <cmath>

namespace gx::extension {

namespace {

constexpr float kPiF = 3.1415927f;
constexpr float kHalfPiF = 1.5707964f;
constexpr float kDefaultPeriod = 0.3f;

// Serves both the sine in-out type and every type the switch does not know. At t = 0.25 the cosine
// is about 0.707, giving about 0.146.
float sineInOut(float t) { return -0.5f * (std::cos(kPiF * t) - 1.0f); }

float doubleRoot(float value) { return static_cast<float>(std::sqrt(static_cast<double>(value))); }

// Only a missing period becomes 0.3 here. A stored 0 is passed on, and each elastic curve replaces
// it before dividing by it.
float elasticPeriod(const float* params, int paramCount) {
    return (params != nullptr && paramCount > 0) ? params[0] : kDefaultPeriod;
}

}  // namespace

// Four parabolas of the same steepness, each shifted to its own low point and raised so that
// neighbours meet at 1. At t = 0.5 the second applies: u is about -0.045, so the result is
// 0.015625 + 0.75 = 0.765625. The other bounce curves are built from this one.
float GXEasingCurves::bounce(float t) {
    const double td = t;
    if (td < 1.0 / 2.75) return 7.5625f * t * t;
    if (td < 2.0 / 2.75) {
        const float u = t - 1.5f / 2.75f;
        return 7.5625f * u * u + 0.75f;
    }
    if (td < 2.5 / 2.75) {
        const float u = t - 2.25f / 2.75f;
        return 7.5625f * u * u + 0.9375f;
    }
    const float u = t - 2.625f / 2.75f;
    return 7.5625f * u * u + 0.984375f;
}

namespace {

// The curves whose formula takes more than one expression.

float customCurve(float t, const float* params, int paramCount) {
    // The control points are stored as (x, y) pairs; the curve runs through the y values.
    if (params == nullptr || paramCount < 8) return t;
    // t is used directly as the Bézier parameter, so the x values have no effect on timing. With y
    // values 0, 0, 1, 1 and t = 0.5 the terms are 0 + 0 + 0.375 + 0.125 = 0.5.
    const float s = 1.0f - t;
    return s * s * s * params[1] + 3.0f * t * s * s * params[3] + 3.0f * t * t * s * params[5] + t * t * t * params[7];
}

float quadEaseInOut(float t) {
    float u = t * 2.0f;
    if (u < 1.0f) return 0.5f * u * u;
    // The second half restarts u at 0. For t = 0.75, u goes from 1.5 to 0.5 and the result is
    // 0.875, mirroring the 0.125 at t = 0.25.
    u -= 1.0f;
    return -0.5f * (u * (u - 2.0f) - 1.0f);
}

float cubicEaseOut(float t) {
    const float u = t - 1.0f;
    return u * u * u + 1.0f;
}

float cubicEaseInOut(float t) {
    float u = t * 2.0f;
    if (u < 1.0f) return 0.5f * u * u * u;
    // Here u runs from -1 to 0, so the odd power is negative and climbs to 0. For t = 0.75, u is
    // -0.5 and the result is 0.5 * (-0.125 + 2) = 0.9375.
    u -= 2.0f;
    return 0.5f * (u * u * u + 2.0f);
}

float quartEaseOut(float t) {
    const float u = t - 1.0f;
    // An even power loses the sign of u, hence the negation that the cubic and quint versions do
    // without.
    return -(u * u * u * u - 1.0f);
}

float quartEaseInOut(float t) {
    float u = t * 2.0f;
    if (u < 1.0f) return 0.5f * u * u * u * u;
    u -= 2.0f;
    return -0.5f * (u * u * u * u - 2.0f);
}

float quintEaseOut(float t) {
    const float u = t - 1.0f;
    return u * u * u * u * u + 1.0f;
}

float quintEaseInOut(float t) {
    float u = t * 2.0f;
    if (u < 1.0f) return 0.5f * u * u * u * u * u;
    u -= 2.0f;
    return 0.5f * (u * u * u * u * u + 2.0f);
}

float expoEaseInOut(float t) {
    // u runs from -1 to 1 and is 0 at the middle, where both exponentials are 1 and both halves
    // give 0.5.
    const float u = t * 2.0f - 1.0f;
    if (t * 2.0f < 1.0f) return 0.5f * std::pow(2.0f, 10.0f * u);
    return 0.5f * (2.0f - std::pow(2.0f, -10.0f * u));
}

float circEaseOut(float t) {
    const float u = t - 1.0f;
    return std::sqrt(1.0f - u * u);
}

float circEaseInOut(float t) {
    float u = t * 2.0f;
    if (u < 1.0f) return -0.5f * (doubleRoot(1.0f - u * u) - 1.0f);
    u -= 2.0f;
    return 0.5f * (doubleRoot(1.0f - u * u) + 1.0f);
}

float elasticEaseIn(float t, const float* params, int paramCount) {
    float period = elasticPeriod(params, paramCount);
    // A period of 0 from a file would divide by zero.
    if (period == 0.0f) period = kDefaultPeriod;
    // The ends are returned exactly, because at t = 0 the formula still leaves a small remainder
    // of up to 2^-10.
    if (t == 0.0f || t == 1.0f) return t;
    // A quarter-period shift puts the sine at -1 when u is 0, so the negated product arrives at 1
    // as t reaches 1.
    const float s = period / 4.0f;
    const float u = t - 1.0f;
    return -std::pow(2.0f, 10.0f * u) * std::sin((u - s) * kPiF * 2.0f / period);
}

float elasticEaseOut(float t, const float* params, int paramCount) {
    float period = elasticPeriod(params, paramCount);
    if (period == 0.0f) period = kDefaultPeriod;
    if (t == 0.0f || t == 1.0f) return t;
    const float s = period / 4.0f;
    return std::pow(2.0f, -10.0f * t) * std::sin((t - s) * kPiF * 2.0f / period) + 1.0f;
}

float elasticEaseInOut(float t, const float* params, int paramCount) {
    float period = elasticPeriod(params, paramCount);
    if (t == 0.0f || t == 1.0f) return t;
    // Only a stored 0 is still 0 at this point, since a missing period has already become 0.3.
    // This curve then uses 0.45, unlike the other two elastic ones.
    if (period == 0.0f) period = 0.45f;
    const float u = t * 2.0f - 1.0f;
    const float s = period / 4.0f;
    if (u < 0.0f) return -0.5f * std::pow(2.0f, 10.0f * u) * std::sin((u - s) * kPiF * 2.0f / period);
    return std::pow(2.0f, -10.0f * u) * std::sin((u - s) * kPiF * 2.0f / period) * 0.5f + 1.0f;
}

float backEaseOut(float t) {
    const float u = t - 1.0f;
    // Overshoots the target before settling: at t = 0.5, u is -0.5 and the result is about 1.088.
    // The two coefficients differ by exactly 1, which makes the curve start at 0.
    return u * u * (2.70158f * u + 1.70158f) + 1.0f;
}

float backEaseInOut(float t) {
    float u = t * 2.0f;
    if (u < 1.0f) return u * u * (3.5949094f * u - 2.5949094f) * 0.5f;
    u -= 2.0f;
    return u * u * (3.5949094f * u + 2.5949094f) * 0.5f + 1.0f;
}

float bounceEaseInOut(float t) {
    // The first half is the bounce played backwards at half height. t = 0.25 gives (1 - 0.765625)
    // * 0.5, about 0.117, and t = 0.75 gives about 0.883.
    if (t < 0.5f) return (1.0f - GXEasingCurves::bounce(1.0f - t * 2.0f)) * 0.5f;
    return GXEasingCurves::bounce(t * 2.0f - 1.0f) * 0.5f + 0.5f;
}

}  // namespace

// The back and elastic curves leave the range 0 to 1 on the way, so callers must not treat the
// result as a bounded percent.
float GXEasingCurves::tweenTo(float t, int easingType, const float* params, int paramCount) {
    switch (easingType) {
        case kTweenCustomEasing: return customCurve(t, params, paramCount);
        case kTweenLinear: return t;
        case kTweenSineEaseIn: return 1.0f - std::cos(t * kHalfPiF);
        case kTweenSineEaseOut: return std::sin(t * kHalfPiF);
        case kTweenSineEaseInOut: return sineInOut(t);
        case kTweenQuadEaseIn: return t * t;
        case kTweenQuadEaseOut: return -t * (t - 2.0f);
        case kTweenQuadEaseInOut: return quadEaseInOut(t);
        case kTweenCubicEaseIn: return t * t * t;
        case kTweenCubicEaseOut: return cubicEaseOut(t);
        case kTweenCubicEaseInOut: return cubicEaseInOut(t);
        case kTweenQuartEaseIn: return t * t * t * t;
        case kTweenQuartEaseOut: return quartEaseOut(t);
        case kTweenQuartEaseInOut: return quartEaseInOut(t);
        case kTweenQuintEaseIn: return t * t * t * t * t;
        case kTweenQuintEaseOut: return quintEaseOut(t);
        case kTweenQuintEaseInOut: return quintEaseInOut(t);
        // Without the test, t = 0 would give 2^-10 - 0.001, slightly below zero.
        case kTweenExpoEaseIn: return t == 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f)) - 0.001f;
        // Without the test, t = 1 would stop at 1 - 2^-10, about 0.999.
        case kTweenExpoEaseOut: return t == 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t);
        case kTweenExpoEaseInOut: return expoEaseInOut(t);
        case kTweenCircEaseIn: return -(doubleRoot(1.0f - t * t) - 1.0f);
        case kTweenCircEaseOut: return circEaseOut(t);
        case kTweenCircEaseInOut: return circEaseInOut(t);
        case kTweenElasticEaseIn: return elasticEaseIn(t, params, paramCount);
        case kTweenElasticEaseOut: return elasticEaseOut(t, params, paramCount);
        case kTweenElasticEaseInOut: return elasticEaseInOut(t, params, paramCount);
        case kTweenBackEaseIn: return t * t * (2.70158f * t - 1.70158f);
        case kTweenBackEaseOut: return backEaseOut(t);
        case kTweenBackEaseInOut: return backEaseInOut(t);
        case kTweenBounceEaseIn: return 1.0f - bounce(1.0f - t);
        case kTweenBounceEaseOut: return bounce(t);
        case kTweenBounceEaseInOut: return bounceEaseInOut(t);
        default: return sineInOut(t);
    }
}

}  // namespace gx::extension
