// The timeline's extra eases: every curve at five points against its formula, the Bézier's
// parameters through reverse and copy, and the kind kept by reverse.
#include "engine/scene/SceneTestSupport.h"

#include "engine/actions/GXMoveBy.h"
#include "studio/reader/GXExtraEases.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace gx;
using namespace gx::extension;

namespace {

using Creator = std::function<GXActionEase*(GXActionInterval*)>;
using Curve = std::function<double(double)>;

// Hides the concrete ease class behind functions, so that one vector can hold the cases of
// unrelated classes and the tests can loop over them.
struct EaseCase {
    std::string name;
    Creator create;
    Curve curve;
    // Whether the reverse is of the same class.
    std::function<bool(GXActionEase*)> sameKind;
};

// T lives on in the two lambdas alone: one creates the class, the other recognises it by
// dynamic_cast. The second is also true for a class derived from T.
template <typename T>
EaseCase easeCase(const char* name, Curve curve) {
    return {name, [](GXActionInterval* a) -> GXActionEase* { return T::create(a); }, std::move(curve),
            [](GXActionEase* e) { return dynamic_cast<T*>(e) != nullptr; }};
}

// Curves written out from their definitions, in double precision.
std::vector<EaseCase> easeCases() {
    return {
        easeCase<GXEaseQuadraticActionIn>("QuadraticIn", [](double t) { return t * t; }),
        easeCase<GXEaseQuadraticActionOut>("QuadraticOut", [](double t) { return -t * (t - 2); }),
        easeCase<GXEaseQuadraticActionInOut>("QuadraticInOut",
                                             [](double t) {
                                                 const double x = 2 * t;
                                                 // Both halves meet at x = 1, where this one gives
                                                 // -0.5 * (0 - 1) = 0.5. At t = 0.75, x is 1.5 and
                                                 // the result is -0.5 * (0.5 * -1.5 - 1) = 0.875.
                                                 return x < 1 ? 0.5 * x * x : -0.5 * ((x - 1) * (x - 3) - 1);
                                             }),
        easeCase<GXEaseCubicActionIn>("CubicIn", [](double t) { return t * t * t; }),
        easeCase<GXEaseCubicActionOut>("CubicOut", [](double t) { return std::pow(t - 1, 3) + 1; }),
        // Shaped like the cubic in-out tween curve.
        easeCase<GXEaseCubicActionInOut>("CubicInOut",
                                         [](double t) {
                                             const double x = 2 * t;
                                             // At t = 0.75, x - 2 is -0.5 and its cube -0.125, so
                                             // the result is 0.5 * 1.875 = 0.9375.
                                             return x < 1 ? 0.5 * x * x * x : 0.5 * (std::pow(x - 2, 3) + 2);
                                         }),
        easeCase<GXEaseQuarticActionIn>("QuarticIn", [](double t) { return std::pow(t, 4); }),
        easeCase<GXEaseQuarticActionInOut>("QuarticInOut",
                                           [](double t) {
                                               const double x = 2 * t;
                                               // The fourth power is positive on both sides of 2,
                                               // so it has to be subtracted from 1: t = 0.75 gives
                                               // 1 - 0.5 * 0.0625 = 0.96875. The fifth power in the
                                               // quintic curve keeps its minus sign and is added
                                               // instead.
                                               return x < 1 ? 0.5 * std::pow(x, 4) : 1 - 0.5 * std::pow(x - 2, 4);
                                           }),
        easeCase<GXEaseQuinticActionIn>("QuinticIn", [](double t) { return std::pow(t, 5); }),
        easeCase<GXEaseQuinticActionOut>("QuinticOut", [](double t) { return std::pow(t - 1, 5) + 1; }),
        easeCase<GXEaseQuinticActionInOut>("QuinticInOut",
                                           [](double t) {
                                               const double x = 2 * t;
                                               return x < 1 ? 0.5 * std::pow(x, 5) : 0.5 * std::pow(x - 2, 5) + 1;
                                           }),
        easeCase<GXEaseCircleActionIn>("CircleIn", [](double t) { return 1 - std::sqrt(1 - t * t); }),
        easeCase<GXEaseCircleActionOut>("CircleOut", [](double t) { return std::sqrt(1 - (t - 1) * (t - 1)); }),
        // Shaped like the circle in-out tween curve.
        easeCase<GXEaseCircleActionInOut>("CircleInOut",
                                          [](double t) {
                                              const double x = 2 * t;
                                              // The root is real only for x up to 1. The second
                                              // half therefore measures from x = 2, which keeps x
                                              // - 2 between -1 and 0.
                                              return x < 1 ? -0.5 * (std::sqrt(1 - x * x) - 1)
                                                           : 0.5 * (std::sqrt(1 - (x - 2) * (x - 2)) + 1);
                                          }),
    };
}

class TimelineEaseTest : public scenetest::DirectorTest {};

TEST_F(TimelineEaseTest, EveryCurveFollowsItsFormulaAndKeepsItsEnds) {
    const std::vector<double> times = {0.0, 0.25, 0.5, 0.75, 1.0};
    for (const EaseCase& c : easeCases()) {
        SCOPED_TRACE(c.name);
        // The recording action stores the time of each update it receives, so the times are the
        // output of the curve. The ease is updated directly, without running it on a node.
        auto* inner = scenetest::RecordingAction::create(2.0f);
        GXActionEase* ease = c.create(inner);
        ASSERT_NE(ease, nullptr);
        EXPECT_FLOAT_EQ(ease->getDuration(), 2.0f);
        for (double t : times) ease->update(static_cast<float>(t));
        ASSERT_EQ(inner->times.size(), times.size());
        for (size_t i = 0; i < times.size(); ++i) {
            // The ease works with floats and the formula with doubles, hence the tolerance. The
            // two checks after the loop are much tighter, because an action must begin at 0 and
            // finish at 1 to reach its exact end state.
            EXPECT_NEAR(inner->times[i], c.curve(times[i]), 1e-5) << "t = " << times[i];
        }
        EXPECT_FLOAT_EQ(inner->times.front(), 0.0f);
        EXPECT_FLOAT_EQ(inner->times.back(), 1.0f);
    }
}

TEST_F(TimelineEaseTest, CreateAroundNothingGivesNothing) {
    for (const EaseCase& c : easeCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.create(nullptr), nullptr);
    }
    EXPECT_EQ(GXEaseBezierAction::create(nullptr), nullptr);
}

TEST_F(TimelineEaseTest, ReverseKeepsTheKindAndCopyTheClass) {
    for (const EaseCase& c : easeCases()) {
        SCOPED_TRACE(c.name);
        GXActionEase* ease = c.create(GXMoveBy::create(1.0f, GXPoint(10, 0)));
        ASSERT_NE(ease, nullptr);
        GXActionEase* reversed = ease->reverse();
        ASSERT_NE(reversed, nullptr);
        EXPECT_TRUE(c.sameKind(reversed));
        auto* inner = dynamic_cast<GXMoveBy*>(reversed->getInnerAction());
        ASSERT_NE(inner, nullptr);
        // Reversing must turn the inner action round as well, from a move of 10 to one of -10, and
        // not just wrap the same move in the same ease.
        EXPECT_FLOAT_EQ(inner->getPositionDelta().x, -10.0f);

        auto* copy = static_cast<GXActionEase*>(ease->copy());
        EXPECT_TRUE(c.sameKind(copy));
        ASSERT_NE(copy->getInnerAction(), nullptr);
        // The copy needs an inner action of its own. If it shared one, running the copy would
        // change the state of the original.
        EXPECT_NE(copy->getInnerAction(), ease->getInnerAction());
        EXPECT_FLOAT_EQ(copy->getDuration(), 1.0f);
        // copy() hands its reference to the caller, unlike create() and reverse(), whose results
        // are not released here.
        copy->release();
    }
}

TEST_F(TimelineEaseTest, BezierCurveReverseAndCopy) {
    auto* inner = scenetest::RecordingAction::create(1.0f);
    GXEaseBezierAction* bezier = GXEaseBezierAction::create(inner);
    ASSERT_NE(bezier, nullptr);
    bezier->setBezierParams(0, 0, 1, 1);
    bezier->update(0.5f);
    bezier->update(0.25f);
    ASSERT_EQ(inner->times.size(), 2u);
    EXPECT_NEAR(inner->times[0], 0.5, 1e-6);
    // With the points 0, 0, 1, 1 the cubic Bézier shrinks to 3t²(1 - t) + t³. At t = 0.25 that is
    // 0.140625 + 0.015625 = 0.15625, and at t = 0.5 it is 0.5.
    EXPECT_NEAR(inner->times[1], 3 * 0.25 * 0.25 * 0.75 + 0.25 * 0.25 * 0.25, 1e-6);

    // Set for the copy check at the end of the test. The reversals in between use eases of their
    // own and do not see these values.
    bezier->setBezierParams(0.1f, 0.2f, 0.3f, 0.4f);
    auto* reversed =
        dynamic_cast<GXEaseBezierAction*>(GXEaseBezierAction::create(GXMoveBy::create(1.0f, GXPoint(1, 1)))->reverse());
    ASSERT_NE(reversed, nullptr);  // a fresh ease reverses with its zero parameters
    EXPECT_FLOAT_EQ(reversed->getP0(), 0.0f);

    GXEaseBezierAction* movable = GXEaseBezierAction::create(GXMoveBy::create(1.0f, GXPoint(1, 1)));
    movable->setBezierParams(0, 0, 1, 1);
    auto* back = dynamic_cast<GXEaseBezierAction*>(movable->reverse());
    ASSERT_NE(back, nullptr);
    // Reversing takes the four parameters in the opposite order, so 0, 0, 1, 1 becomes 1, 1, 0, 0.
    EXPECT_EQ((std::vector<float>{back->getP0(), back->getP1(), back->getP2(), back->getP3()}),
              (std::vector<float>{1, 1, 0, 0}));

    auto* copy = dynamic_cast<GXEaseBezierAction*>(bezier->copy());
    ASSERT_NE(copy, nullptr);
    // Exact comparison is right here: the floats are carried over, not computed again.
    EXPECT_EQ((std::vector<float>{copy->getP0(), copy->getP1(), copy->getP2(), copy->getP3()}),
              (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
    copy->release();
}

TEST_F(TimelineEaseTest, FreshBezierHoldsTheActionAtItsStart) {
    auto* inner = scenetest::RecordingAction::create(1.0f);
    GXEaseBezierAction* bezier = GXEaseBezierAction::create(inner);
    // With all four parameters at 0 the curve is 0 for any t, even at t = 1. An ease that is given
    // no parameters therefore keeps the inner action at its start and does not fall back to a
    // linear curve.
    for (float t : {0.0f, 0.3f, 0.7f, 1.0f}) bezier->update(t);
    EXPECT_EQ(inner->times, (std::vector<float>{0, 0, 0, 0}));
}

}  // namespace
