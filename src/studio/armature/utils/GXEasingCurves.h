#pragma once
// The easing curves of armature key frames, selected by the tween type stored in the export
// files ("twE", with its parameters "twEP"): 0 linear, 1–3 sine, 4–6 quad, 7–9 cubic,
// 10–12 quart, 13–15 quint, 16–18 expo, 19–21 circ, 22–24 elastic, 25–27 back,
// 28–30 bounce (in, out, in-out each), −1 a cubic Bézier of the parameters' y values; any
// other type eases sine in-out. Single-precision arithmetic throughout (π as the float
// 3.1415927), except for the square roots of the circ curves and the bounce comparisons.

namespace gx::extension {

enum GXTweenType : int {
    kTweenCustomEasing = -1,
    kTweenLinear = 0,
    kTweenSineEaseIn,
    kTweenSineEaseOut,
    kTweenSineEaseInOut,
    kTweenQuadEaseIn,
    kTweenQuadEaseOut,
    kTweenQuadEaseInOut,
    kTweenCubicEaseIn,
    kTweenCubicEaseOut,
    kTweenCubicEaseInOut,
    kTweenQuartEaseIn,
    kTweenQuartEaseOut,
    kTweenQuartEaseInOut,
    kTweenQuintEaseIn,
    kTweenQuintEaseOut,
    kTweenQuintEaseInOut,
    kTweenExpoEaseIn,
    kTweenExpoEaseOut,
    kTweenExpoEaseInOut,
    kTweenCircEaseIn,
    kTweenCircEaseOut,
    kTweenCircEaseInOut,
    kTweenElasticEaseIn,
    kTweenElasticEaseOut,
    kTweenElasticEaseInOut,
    kTweenBackEaseIn,
    kTweenBackEaseOut,
    kTweenBackEaseInOut,
    kTweenBounceEaseIn,
    kTweenBounceEaseOut,
    kTweenBounceEaseInOut,
};

class GXEasingCurves {
public:
    // The eased value of the local percent t. `params` holds `paramCount` values of the key
    // frame: the elastic curves read their period from params[0] (0.3 when there is none, and
    // for types 22 and 23 also when it is 0); the custom curve reads its control values from
    // params[1], [3], [5] and [7] and is linear unless all eight values are there.
    static float tweenTo(float t, int easingType, const float* params = nullptr, int paramCount = 0);

    static float bounce(float t);
};

}  // namespace gx::extension
