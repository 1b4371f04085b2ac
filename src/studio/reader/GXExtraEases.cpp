/*
 * Bends the time that an inner action sees: each update passes the normalised time through a curve
 * and gives the result to the base ease. The curves are plain functions, and one macro builds
 * creation, copying, update and reverse around each. The Bézier ease is written out by hand
 * because its four values must also travel with copies and reverses.
 */
#include "studio/reader/GXExtraEases.h"

#include <cmath>

namespace gx::extension {

namespace {

float quadraticIn(float t) { return t * t; }
float quadraticOut(float t) { return -t * (t - 2.0f); }
// In this and the other in-out curves, x runs from 0 to 2 and the two branches meet at 0.5 when x
// is 1. Here t = 0.75 gives x = 1.5 and -0.5 * (0.5 * -1.5 - 1) = 0.875.
float quadraticInOut(float t) {
    const float x = t * 2.0f;
    if (x < 1.0f) return 0.5f * x * x;
    return -0.5f * ((x - 1.0f) * (x - 3.0f) - 1.0f);
}
float cubicIn(float t) { return std::pow(t, 3.0f); }
float cubicOut(float t) { return std::pow(t - 1.0f, 3.0f) + 1.0f; }
float cubicInOut(float t) {
    const float x = t * 2.0f;
    if (x < 1.0f) return 0.5f * std::pow(x, 3.0f);
    return 0.5f * (std::pow(x - 2.0f, 3.0f) + 2.0f);
}
float quarticIn(float t) { return std::pow(t, 4.0f); }
// At t = 0.75, x is 1.5 and the result is 1 - 0.5 * 0.0625 = 0.96875. The even power loses the
// sign of x - 2, so it is subtracted from 1, unlike the cubic and quintic forms.
float quarticInOut(float t) {
    const float x = t * 2.0f;
    if (x < 1.0f) return 0.5f * std::pow(x, 4.0f);
    return 1.0f - 0.5f * std::pow(x - 2.0f, 4.0f);
}
float quinticIn(float t) { return std::pow(t, 5.0f); }
float quinticOut(float t) { return std::pow(t - 1.0f, 5.0f) + 1.0f; }
float quinticInOut(float t) {
    const float x = t * 2.0f;
    if (x < 1.0f) return 0.5f * std::pow(x, 5.0f);
    return 0.5f * std::pow(x - 2.0f, 5.0f) + 1.0f;
}
// t = 0.6 gives 1 - 0.8 = 0.2. Beyond 1 the root's argument turns negative and the result is NaN,
// so t must stay within 0 to 1.
float circleIn(float t) { return static_cast<float>(-(std::sqrt(1.0 - static_cast<double>(t) * t) - 1.0)); }
float circleOut(float t) { return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f)); }
float circleInOut(float t) {
    const double x = static_cast<double>(t) * 2.0;
    if (x < 1.0) return static_cast<float>(-0.5 * (std::sqrt(1.0 - x * x) - 1.0));
    const double y = x - 2.0;
    return static_cast<float>(0.5 * (std::sqrt(1.0 - y * y) + 1.0));
}

}  // namespace

// The four operations of a curve ease whose reverse is an ease of the same class.
#define GX_EXTRA_EASE_IMPL(Name, curve)                                                          \
    Name* Name::create(gx::GXActionInterval* action) {                                           \
        return gx::gxCreateWith(new Name(), [&](Name* e) { return e->initWithAction(action); }); \
    }                                                                                            \
    gx::GXObject* Name::copyWithZone(gx::GXCopyZone* zone) { return copyEase<Name>(zone); }      \
    void Name::update(float time) { gx::GXActionEase::update(curve(time)); }                     \
    gx::GXActionEase* Name::reverse() { return Name::create(m_pInner != nullptr ? m_pInner->reverse() : nullptr); }

// A further curve needs a line here and a matching class declaration in the header.
GX_EXTRA_EASE_IMPL(GXEaseQuadraticActionIn, quadraticIn)
GX_EXTRA_EASE_IMPL(GXEaseQuadraticActionOut, quadraticOut)
GX_EXTRA_EASE_IMPL(GXEaseQuadraticActionInOut, quadraticInOut)
GX_EXTRA_EASE_IMPL(GXEaseCubicActionIn, cubicIn)
GX_EXTRA_EASE_IMPL(GXEaseCubicActionOut, cubicOut)
GX_EXTRA_EASE_IMPL(GXEaseCubicActionInOut, cubicInOut)
GX_EXTRA_EASE_IMPL(GXEaseQuarticActionIn, quarticIn)
GX_EXTRA_EASE_IMPL(GXEaseQuarticActionInOut, quarticInOut)
GX_EXTRA_EASE_IMPL(GXEaseQuinticActionIn, quinticIn)
GX_EXTRA_EASE_IMPL(GXEaseQuinticActionOut, quinticOut)
GX_EXTRA_EASE_IMPL(GXEaseQuinticActionInOut, quinticInOut)
GX_EXTRA_EASE_IMPL(GXEaseCircleActionIn, circleIn)
GX_EXTRA_EASE_IMPL(GXEaseCircleActionOut, circleOut)
GX_EXTRA_EASE_IMPL(GXEaseCircleActionInOut, circleInOut)

#undef GX_EXTRA_EASE_IMPL

GXEaseBezierAction* GXEaseBezierAction::create(gx::GXActionInterval* action) {
    return gx::gxCreateWith(new GXEaseBezierAction(), [&](GXEaseBezierAction* e) { return e->initWithAction(action); });
}

gx::GXObject* GXEaseBezierAction::copyWithZone(gx::GXCopyZone* zone) {
    GXEaseBezierAction* copy = copyEase<GXEaseBezierAction>(zone);
    // A new ease starts with all four values at 0, so they have to be handed over explicitly.
    copy->setBezierParams(m_p0, m_p1, m_p2, m_p3);
    return copy;
}

void GXEaseBezierAction::update(float time) {
    const float t = time;
    const float u = 1.0f - t;
    // The curve starts at m_p0 and ends at m_p3. With values 0, 0, 1, 1 and t = 0.5 it gives 0.375
    // + 0.125 = 0.5.
    const float value =
        m_p0 * std::pow(u, 3.0f) + 3.0f * m_p1 * t * u * u + 3.0f * m_p2 * t * t * u + m_p3 * std::pow(t, 3.0f);
    gx::GXActionEase::update(value);
}

gx::GXActionEase* GXEaseBezierAction::reverse() {
    GXEaseBezierAction* reversed = create(m_pInner != nullptr ? m_pInner->reverse() : nullptr);
    // Swapping the order makes the reversed curve at t equal the original at 1 - t. The check
    // covers a missing inner action, for which create returns null.
    if (reversed != nullptr) reversed->setBezierParams(m_p3, m_p2, m_p1, m_p0);
    return reversed;
}

void GXEaseBezierAction::setBezierParams(float p0, float p1, float p2, float p3) {
    m_p0 = p0;
    m_p1 = p1;
    m_p2 = p2;
    m_p3 = p3;
}

}  // namespace gx::extension
