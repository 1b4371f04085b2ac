// Easing curves of armature key frames: every type at five points against the curves'
// formulas evaluated in double precision, and the parameter rules.
#include "studio/armature/utils/GXEasingCurves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using gx::extension::GXEasingCurves;

namespace {

// The reference curves work in double so that their own rounding stays far below the 2e-6 allowed
// for the float results.
constexpr double kPi = 3.14159265358979323846;

double bounce(double t) {
    if (t < 1 / 2.75) return 7.5625 * t * t;
    if (t < 2 / 2.75) {
        t -= 1.5 / 2.75;
        return 7.5625 * t * t + 0.75;
    }
    if (t < 2.5 / 2.75) {
        t -= 2.25 / 2.75;
        return 7.5625 * t * t + 0.9375;
    }
    t -= 2.625 / 2.75;
    return 7.5625 * t * t + 0.984375;
}

double elasticIn(double t, double p) {
    if (t == 0 || t == 1) return t;
    const double s = p / 4;
    return -std::pow(2, 10 * (t - 1)) * std::sin((t - 1 - s) * 2 * kPi / p);
}

// The mirror image of elasticIn: elasticOut(t) equals 1 - elasticIn(1 - t) for the same period.
double elasticOut(double t, double p) {
    if (t == 0 || t == 1) return t;
    const double s = p / 4;
    return std::pow(2, -10 * t) * std::sin((t - s) * 2 * kPi / p) + 1;
}

double elasticInOut(double t, double p) {
    if (t == 0 || t == 1) return t;
    // u runs from -1 to 1 over the whole curve. At u = 0 the sine is -1, so both halves meet at
    // 0.5.
    const double u = 2 * t - 1, s = p / 4;
    if (u < 0) return -0.5 * std::pow(2, 10 * u) * std::sin((u - s) * 2 * kPi / p);
    return std::pow(2, -10 * u) * std::sin((u - s) * 2 * kPi / p) * 0.5 + 1;
}

// A named function instead of a lambda; it stands at index 3 of the table, the type that unknown
// types fall back to.
double sineInOut(double t) { return -0.5 * (std::cos(kPi * t) - 1); }

// The curve of each type 0–30, written from its formula.
const std::vector<std::function<double(double)>>& curves() {
    // The index in this table is the type number, so an entry added or moved in the middle shifts
    // the types after it. The table is built on the first call and shared by later ones.
    static const std::vector<std::function<double(double)>> table = {
        [](double t) { return t; },
        [](double t) { return 1 - std::cos(t * kPi / 2); },
        [](double t) { return std::sin(t * kPi / 2); },
        sineInOut,
        [](double t) { return t * t; },
        [](double t) { return -t * (t - 2); },
        [](double t) {
            const double u = 2 * t;
            return u < 1 ? 0.5 * u * u : -0.5 * ((u - 1) * (u - 3) - 1);
        },
        [](double t) { return t * t * t; },
        [](double t) { return std::pow(t - 1, 3) + 1; },
        [](double t) {
            const double u = 2 * t;
            return u < 1 ? 0.5 * u * u * u : 0.5 * (std::pow(u - 2, 3) + 2);
        },
        [](double t) { return std::pow(t, 4); },
        [](double t) { return -(std::pow(t - 1, 4) - 1); },
        [](double t) {
            const double u = 2 * t;
            return u < 1 ? 0.5 * std::pow(u, 4) : -0.5 * (std::pow(u - 2, 4) - 2);
        },
        [](double t) { return std::pow(t, 5); },
        [](double t) { return std::pow(t - 1, 5) + 1; },
        [](double t) {
            const double u = 2 * t;
            return u < 1 ? 0.5 * std::pow(u, 5) : 0.5 * (std::pow(u - 2, 5) + 2);
        },
        [](double t) { return t == 0 ? 0 : std::pow(2, 10 * (t - 1)) - 0.001; },
        [](double t) { return t == 1 ? 1 : 1 - std::pow(2, -10 * t); },
        [](double t) {
            // Types 16 and 17 each fix one end, but this curve has no such guard: at t = 0 it
            // gives 0.5 * 2^-10, about 0.0005, and at t = 1 about 0.9995.
            const double u = 2 * t - 1;
            return 2 * t < 1 ? 0.5 * std::pow(2, 10 * u) : 0.5 * (2 - std::pow(2, -10 * u));
        },
        [](double t) { return -(std::sqrt(1 - t * t) - 1); },
        [](double t) { return std::sqrt(1 - (t - 1) * (t - 1)); },
        [](double t) {
            const double u = 2 * t;
            return u < 1 ? -0.5 * (std::sqrt(1 - u * u) - 1) : 0.5 * (std::sqrt(1 - (u - 2) * (u - 2)) + 1);
        },
        [](double t) { return elasticIn(t, 0.3); },
        [](double t) { return elasticOut(t, 0.3); },
        [](double t) { return elasticInOut(t, 0.3); },
        [](double t) { return t * t * (2.70158 * t - 1.70158); },
        [](double t) {
            const double u = t - 1;
            return u * u * (2.70158 * u + 1.70158) + 1;
        },
        [](double t) {
            const double u = 2 * t;
            // Both halves give 0.5 at u = 1: 3.5949094 - 2.5949094 = 1, halved. Near the ends the
            // curve leaves the range 0 to 1, which is intended for this shape.
            if (u < 1) return u * u * (3.5949094 * u - 2.5949094) * 0.5;
            const double v = u - 2;
            return v * v * (3.5949094 * v + 2.5949094) * 0.5 + 1;
        },
        [](double t) { return 1 - bounce(1 - t); },
        bounce,
        [](double t) { return t < 0.5 ? (1 - bounce(1 - 2 * t)) * 0.5 : bounce(2 * t - 1) * 0.5 + 0.5; },
    };
    return table;
}

TEST(EasingCurvesTest, EveryTypeFollowsItsFormula) {
    // ASSERT, because the loop below indexes the table by type and would run past a shorter one.
    ASSERT_EQ(curves().size(), 31u);
    for (int type = 0; type <= 30; ++type) {
        // These values are exact in binary, so the cast to float below does not move the point.
        for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
            const double expected = curves()[static_cast<size_t>(type)](t);
            EXPECT_NEAR(GXEasingCurves::tweenTo(static_cast<float>(t), type), expected, 2e-6)
                << "type " << type << " at " << t;
        }
    }
}

TEST(EasingCurvesTest, EndPointsAndFallbacks) {
    // The bare formula would give 2^-10 - 0.001, slightly below 0, so type 16 must return exactly
    // 0 here. Type 17 likewise must reach exactly 1 and not 1 - 2^-10.
    EXPECT_EQ(GXEasingCurves::tweenTo(0.0f, 16), 0.0f);
    EXPECT_EQ(GXEasingCurves::tweenTo(1.0f, 17), 1.0f);
    for (float t : {0.0f, 0.3f, 0.5f, 0.9f, 1.0f}) {
        EXPECT_EQ(GXEasingCurves::tweenTo(t, 99), GXEasingCurves::tweenTo(t, 3)) << t;
        EXPECT_EQ(GXEasingCurves::tweenTo(t, 10000), GXEasingCurves::tweenTo(t, 3)) << t;
        // Type -1 is the custom curve; without parameters it returns t unchanged.
        EXPECT_EQ(GXEasingCurves::tweenTo(t, -1), t) << t;
    }
}

TEST(EasingCurvesTest, CustomCurveNeedsAllEightValues) {
    // Control points (x, y) pairs; the curve runs through the y values 0, 0.9, 0.1, 1.
    const float eight[] = {0.0f, 0.0f, 0.3f, 0.9f, 0.7f, 0.1f, 1.0f, 1.0f};
    for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
        const double s = 1 - t;
        // A cubic Bézier over the y values alone. The term of the first point is left out because
        // its y is 0, and the x values 0.3 and 0.7 have no influence. At t = 0.25 this gives
        // 0.3796875 + 0.0140625 + 0.015625 = 0.409375, clearly apart from the linear fallback.
        const double expected = 3 * t * s * s * 0.9 + 3 * t * t * s * 0.1 + t * t * t;
        EXPECT_NEAR(GXEasingCurves::tweenTo(t, -1, eight, 8), expected, 1e-6) << t;
        // With six values, or with a null pointer and a count of 8, the result is t itself.
        EXPECT_EQ(GXEasingCurves::tweenTo(t, -1, eight, 6), t) << t;
        EXPECT_EQ(GXEasingCurves::tweenTo(t, -1, nullptr, 8), t) << t;
    }
}

TEST(EasingCurvesTest, ElasticPeriodFromTheParameters) {
    const float half[] = {0.5f};
    const float zero[] = {0.0f};
    // The ends are left out because elastic curves return t there, whatever the period.
    for (float t : {0.25f, 0.5f, 0.75f}) {
        EXPECT_NEAR(GXEasingCurves::tweenTo(t, 22, half, 1), elasticIn(t, 0.5), 2e-6) << t;
        EXPECT_NEAR(GXEasingCurves::tweenTo(t, 23, half, 1), elasticOut(t, 0.5), 2e-6) << t;
        EXPECT_NEAR(GXEasingCurves::tweenTo(t, 24, half, 1), elasticInOut(t, 0.5), 2e-6) << t;
        // A pointer without values is no period.
        EXPECT_NEAR(GXEasingCurves::tweenTo(t, 23, half, 0), elasticOut(t, 0.3), 2e-6) << t;
        // A period of 0 is the default one, never a division by zero.
        EXPECT_NEAR(GXEasingCurves::tweenTo(t, 22, zero, 1), elasticIn(t, 0.3), 2e-6) << t;
        EXPECT_NEAR(GXEasingCurves::tweenTo(t, 23, zero, 1), elasticOut(t, 0.3), 2e-6) << t;
        // Type 24 has two defaults: a period given as 0 becomes 0.45, while without parameters the
        // curve uses 0.3, as in the table above.
        EXPECT_NEAR(GXEasingCurves::tweenTo(t, 24, zero, 1), elasticInOut(t, 0.45), 2e-6) << t;
        for (int type : {22, 23, 24}) EXPECT_TRUE(std::isfinite(GXEasingCurves::tweenTo(t, type, zero, 1)));
    }
}

}  // namespace
