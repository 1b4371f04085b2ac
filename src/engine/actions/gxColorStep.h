#pragma once
// One channel (colour or opacity) of a fade or tint at time t: the integer part of
// from + (to - from) * t, held within 0..255. Eases that overshoot (back, elastic) pass t
// outside [0, 1]; the value then stops at the end of the byte range instead of wrapping.

#include <cmath>

namespace gx {

inline unsigned char gxColorStep(unsigned char from, unsigned char to, float t) {
    const float value = std::trunc(static_cast<float>(from) + (static_cast<float>(to) - static_cast<float>(from)) * t);
    if (!(value > 0.0f)) return 0;  // also NaN
    if (value >= 255.0f) return 255;
    return static_cast<unsigned char>(value);
}

}  // namespace gx
