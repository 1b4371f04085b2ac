#pragma once
// The timeline's extra easing curves: power, circle and cubic Bézier eases around one inner
// interval action. Each maps the normalised time t through its curve and hands the result to
// the inner action; reverse keeps the kind (an in ease stays in, an out ease stays out) around
// the inner action's reverse. The cubic, quartic and quintic powers use single precision, the
// circle ease-in (and in-out) its square root in double precision.

#include "engine/actions/GXActionEase.h"

namespace gx::extension {

// Declares one ease class: its creator (null for a null action), copy, curve and reverse.
#define GX_EXTRA_EASE_CLASS(Name)                                  \
    class Name : public gx::GXActionEase {                         \
    public:                                                        \
        static Name* create(gx::GXActionInterval* action);         \
        gx::GXObject* copyWithZone(gx::GXCopyZone* zone) override; \
        void update(float time) override;                          \
        gx::GXActionEase* reverse() override;                      \
    };

// t²
GX_EXTRA_EASE_CLASS(GXEaseQuadraticActionIn)
// −t·(t − 2)
GX_EXTRA_EASE_CLASS(GXEaseQuadraticActionOut)
// x = 2t; x < 1: 0.5·x²; else −0.5·((x − 1)·(x − 3) − 1)
GX_EXTRA_EASE_CLASS(GXEaseQuadraticActionInOut)
// t³
GX_EXTRA_EASE_CLASS(GXEaseCubicActionIn)
// (t − 1)³ + 1
GX_EXTRA_EASE_CLASS(GXEaseCubicActionOut)
// x = 2t; x < 1: 0.5·x³; else 0.5·((x − 2)³ + 2)
GX_EXTRA_EASE_CLASS(GXEaseCubicActionInOut)
// t⁴
GX_EXTRA_EASE_CLASS(GXEaseQuarticActionIn)
// x = 2t; x < 1: 0.5·x⁴; else 1 − 0.5·(x − 2)⁴
GX_EXTRA_EASE_CLASS(GXEaseQuarticActionInOut)
// t⁵
GX_EXTRA_EASE_CLASS(GXEaseQuinticActionIn)
// (t − 1)⁵ + 1
GX_EXTRA_EASE_CLASS(GXEaseQuinticActionOut)
// x = 2t; x < 1: 0.5·x⁵; else 0.5·(x − 2)⁵ + 1
GX_EXTRA_EASE_CLASS(GXEaseQuinticActionInOut)
// 1 − √(1 − t²)
GX_EXTRA_EASE_CLASS(GXEaseCircleActionIn)
// √(1 − (t − 1)²)
GX_EXTRA_EASE_CLASS(GXEaseCircleActionOut)
// x = 2t; x < 1: −0.5·(√(1 − x²) − 1); else 0.5·(√(1 − (x − 2)²) + 1)
GX_EXTRA_EASE_CLASS(GXEaseCircleActionInOut)

#undef GX_EXTRA_EASE_CLASS

// p0·(1 − t)³ + 3·p1·t·(1 − t)² + 3·p2·t²·(1 − t) + p3·t³. All four values are 0 until
// setBezierParams, which holds the inner action at its start. A copy carries the four values;
// the reverse takes them in the opposite order.
class GXEaseBezierAction : public gx::GXActionEase {
public:
    static GXEaseBezierAction* create(gx::GXActionInterval* action);
    gx::GXObject* copyWithZone(gx::GXCopyZone* zone) override;
    void update(float time) override;
    gx::GXActionEase* reverse() override;
    virtual void setBezierParams(float p0, float p1, float p2, float p3);

    float getP0() const { return m_p0; }
    float getP1() const { return m_p1; }
    float getP2() const { return m_p2; }
    float getP3() const { return m_p3; }

private:
    float m_p0 = 0.0f;
    float m_p1 = 0.0f;
    float m_p2 = 0.0f;
    float m_p3 = 0.0f;
};

}  // namespace gx::extension
