// Ease actions: the value each curve hands its inner action at t = 0, 0.25, 0.5, 0.75 and 1,
// reverse classes and periods, copies and tags, and an ease stepped as an action.

#include "engine/actions/GXActionEase.h"
#include "engine/actions/GXEaseBack.h"
#include "engine/actions/GXEaseBounce.h"
#include "engine/actions/GXEaseElastic.h"
#include "engine/actions/GXEaseExponential.h"
#include "engine/actions/GXEaseSine.h"
#include "engine/actions/GXFadeTo.h"
#include "engine/actions/GXMoveBy.h"
#include "engine/actions/GXRotateTo.h"
#include "engine/scene/SceneTestSupport.h"

#include <cfloat>
#include <cmath>
#include <typeinfo>

using namespace gx;
using scenetest::DirectorTest;
using scenetest::ProbeNode;
using scenetest::RecordingAction;

namespace {

// Checks ease actions, which wrap an inner interval action and pass it a reshaped time instead of
// the plain one. A recording inner action keeps each time it is handed, so the curve tests can
// call update directly, without a target, and compare the list with worked-out values. The
// remaining tests look at what surrounds the curve: reversing, copying, stepping on a clock, and
// driving real moves and fades. One recorder often serves several eases, so its list has to be
// cleared between them wherever a test reads it per ease.
class EaseTest : public DirectorTest {};

// Gives the factories of the different classes one common signature, so that a table can hold them
// as plain function pointers. The call passes the inner action alone, so the elastic classes run
// with their default period here.
template <typename T>
GXActionEase* make(GXActionInterval* inner) {
    return T::create(inner);
}

struct Curve {
    const char* name;
    GXActionEase* (*create)(GXActionInterval*);
    // The inner times expected at the five sample points. They may leave the range 0 to 1: the
    // elastic and back curves go below 0 or above 1 on the way.
    float values[5];  // at t = 0, 0.25, 0.5, 0.75, 1
};

// Worked out in double precision from the curve formulas; the classes compute in single
// precision, hence the tolerance.
const Curve kCurves[] = {
    {"plain", make<GXActionEase>, {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}},
    {"ExponentialIn", make<GXEaseExponentialIn>, {0.0f, 0.00452427173f, 0.03025f, 0.175776695f, 0.999f}},
    {"ExponentialOut", make<GXEaseExponentialOut>, {0.0f, 0.823223305f, 0.96875f, 0.994475728f, 1.0f}},
    {"ExponentialInOut", make<GXEaseExponentialInOut>, {0.00048828125f, 0.015625f, 0.5f, 0.984375f, 0.999511719f}},
    {"SineIn", make<GXEaseSineIn>, {0.0f, 0.0761204675f, 0.292893219f, 0.617316568f, 1.0f}},
    {"SineOut", make<GXEaseSineOut>, {0.0f, 0.382683432f, 0.707106781f, 0.923879533f, 1.0f}},
    {"SineInOut", make<GXEaseSineInOut>, {0.0f, 0.146446609f, 0.5f, 0.853553391f, 1.0f}},
    {"ElasticIn", make<GXEaseElasticIn>, {0.0f, -0.00552427173f, -0.015625f, 0.0883883476f, 1.0f}},
    {"ElasticOut", make<GXEaseElasticOut>, {0.0f, 0.911611652f, 1.015625f, 1.00552427f, 1.0f}},
    {"ElasticInOut", make<GXEaseElasticInOut>, {0.0f, -0.0078125f, 0.5f, 1.0078125f, 1.0f}},
    {"BounceIn", make<GXEaseBounceIn>, {0.0f, 0.02734375f, 0.234375f, 0.52734375f, 1.0f}},
    {"BounceOut", make<GXEaseBounceOut>, {0.0f, 0.47265625f, 0.765625f, 0.97265625f, 1.0f}},
    {"BounceInOut", make<GXEaseBounceInOut>, {0.0f, 0.1171875f, 0.5f, 0.8828125f, 1.0f}},
    {"BackIn", make<GXEaseBackIn>, {0.0f, -0.0641365625f, -0.0876975f, 0.182590312f, 1.0f}},
    {"BackOut", make<GXEaseBackOut>, {0.0f, 0.817409688f, 1.0876975f, 1.06413656f, 1.0f}},
    {"BackInOut", make<GXEaseBackInOut>, {0.0f, -0.0996818375f, 0.5f, 1.09968184f, 1.0f}},
};

// The times the inner action receives when the ease is updated at 0, 0.25, ... 1.
std::vector<float> innerTimes(GXActionEase* ease, RecordingAction* inner) {
    // Drops what earlier eases sharing this recorder left behind; without it the indexes of the
    // result would no longer match the five sample times.
    inner->times.clear();
    for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) ease->update(t);
    return inner->times;
}

// The expected numbers follow from the formulas. Sine-in at 0.5 is 1 - cos(45 degrees) = 0.292893,
// and exponential-in at 0.5 is 2^-5 - 0.001 = 0.03025.
TEST_F(EaseTest, EachCurveHandsItsInnerActionTheReshapedTime) {
    for (const Curve& curve : kCurves) {
        // A length of 2 rather than 1 shows that the ease takes its duration from the inner
        // action.
        auto* inner = RecordingAction::create(2);
        GXActionEase* ease = curve.create(inner);
        ASSERT_NE(ease, nullptr) << curve.name;
        EXPECT_FLOAT_EQ(ease->getDuration(), 2.0f) << curve.name;
        EXPECT_EQ(ease->getInnerAction(), inner);
        const std::vector<float> got = innerTimes(ease, inner);
        // Must stop the test on a mismatch, because the loop below indexes five entries.
        ASSERT_EQ(got.size(), 5u) << curve.name;
        for (int i = 0; i < 5; ++i) EXPECT_NEAR(got[i], curve.values[i], 1e-5f) << curve.name << " at " << i * 0.25;
    }
    // Exact end values that the curves promise.
    auto* inner = RecordingAction::create(1);
    // These five calls share one recorder that is not cleared in between, so the list below holds
    // one entry per call in this order. They are compared exactly, unlike the table above. The
    // third is 2^-10 / 2 = 0.00048828125: the in-out curve does not start at 0.
    GXEaseExponentialIn::create(inner)->update(1);
    GXEaseExponentialOut::create(inner)->update(0);
    GXEaseExponentialInOut::create(inner)->update(0);
    GXEaseBounceOut::create(inner)->update(1);
    GXEaseElasticInOut::create(inner)->update(1);
    EXPECT_EQ(inner->times, (std::vector<float>{0.999f, 0.0f, 0.00048828125f, 1.0f, 1.0f}));
}

// Shows that the period changes the curve. Elastic-in at 0.5 gives -0.015625 with the default
// period in the table above, but 0.03125 with 0.5: the sine argument is then -1.25 turns, its sine
// is -1, and the factor is -2^-5.
TEST_F(EaseTest, ElasticPeriods) {
    struct Case {
        GXEaseElastic* ease;
        float values[5];
    };
    auto* inner = RecordingAction::create(1);
    const Case cases[] = {
        {GXEaseElasticIn::create(inner, 0.5f), {0.0f, -0.00552427173f, 0.03125f, -0.176776695f, 1.0f}},
        {GXEaseElasticOut::create(inner, 0.5f), {0.0f, 1.1767767f, 0.96875f, 1.00552427f, 1.0f}},
        // Period 0 becomes 0.45 for the in-out curve.
        {GXEaseElasticInOut::create(inner, 0.0f), {0.0f, 0.0119694444f, 0.5f, 0.988030556f, 1.0f}},
    };
    for (const Case& c : cases) {
        const std::vector<float> got = innerTimes(c.ease, inner);
        for (int i = 0; i < 5; ++i) EXPECT_NEAR(got[i], c.values[i], 1e-5f) << typeid(*c.ease).name() << " " << i;
    }
    // Compared with the product because 0.3f * 1.5f is not the same float as 0.45f, but its
    // neighbour. The period is read after the updates above have run.
    EXPECT_EQ(cases[2].ease->getPeriod(), 0.3f * 1.5f);
    EXPECT_FLOAT_EQ(cases[2].ease->getPeriod(), 0.45000002f);
    EXPECT_EQ(GXEaseElasticOut::create(inner)->getPeriod(), 0.3f);
}

// A period of 0 would divide by zero; every elastic curve takes the in-out curve's 0.45
// instead, so the inner action never sees NaN.
TEST_F(EaseTest, ElasticPeriodZeroGivesFiniteTimes) {
    struct Case {
        GXEaseElastic* ease;
        // The time expected at t = 0.5. With a period of 0.45 the in and out values mirror each
        // other: 0.0239388888 + 0.976061111 = 1.
        float atHalf;
    };
    auto* inner = RecordingAction::create(1);
    const Case cases[] = {
        {GXEaseElasticIn::create(inner, 0.0f), 0.0239388888f},
        {GXEaseElasticOut::create(inner, 0.0f), 0.976061111f},
        {GXEaseElasticInOut::create(inner, 0.0f), 0.5f},
    };
    for (const Case& c : cases) {
        inner->times.clear();
        for (float t : {0.0f, 0.5f, 1.0f}) c.ease->update(t);
        ASSERT_EQ(inner->times.size(), 3u);
        // Catches infinities as well as NaN, at the ends and in the middle.
        for (float got : inner->times) EXPECT_TRUE(std::isfinite(got)) << typeid(*c.ease).name();
        // Both ends are compared exactly, since the curve has to start and finish precisely where
        // the inner action does; only the middle value needs a tolerance.
        EXPECT_EQ(inner->times[0], 0.0f) << typeid(*c.ease).name();
        EXPECT_NEAR(inner->times[1], c.atHalf, 1e-5f) << typeid(*c.ease).name();
        EXPECT_EQ(inner->times[2], 1.0f) << typeid(*c.ease).name();
        EXPECT_EQ(c.ease->getPeriod(), 0.3f * 1.5f) << typeid(*c.ease).name();
    }
}

// Reversing an ease swaps its in and out classes and also reverses the inner action, while in-out
// curves and the plain ease keep their class.
TEST_F(EaseTest, ReverseClassesAndPeriods) {
    auto* inner = GXMoveBy::create(2, GXPoint(10, -4));
    struct Case {
        GXActionEase* ease;
        // A reference, because type_info objects cannot be copied.
        const std::type_info& reversed;
    };
    const Case cases[] = {
        {GXActionEase::create(inner), typeid(GXActionEase)},
        {GXEaseExponentialIn::create(inner), typeid(GXEaseExponentialOut)},
        {GXEaseExponentialOut::create(inner), typeid(GXEaseExponentialIn)},
        {GXEaseExponentialInOut::create(inner), typeid(GXEaseExponentialInOut)},
        {GXEaseSineIn::create(inner), typeid(GXEaseSineOut)},
        {GXEaseSineOut::create(inner), typeid(GXEaseSineIn)},
        {GXEaseSineInOut::create(inner), typeid(GXEaseSineInOut)},
        {GXEaseElasticIn::create(inner, 0.7f), typeid(GXEaseElasticOut)},
        {GXEaseElasticOut::create(inner, 0.7f), typeid(GXEaseElasticIn)},
        {GXEaseElasticInOut::create(inner, 0.7f), typeid(GXEaseElasticInOut)},
        {GXEaseBounceIn::create(inner), typeid(GXEaseBounceOut)},
        {GXEaseBounceOut::create(inner), typeid(GXEaseBounceIn)},
        {GXEaseBounceInOut::create(inner), typeid(GXEaseBounceInOut)},
        {GXEaseBackIn::create(inner), typeid(GXEaseBackOut)},
        {GXEaseBackOut::create(inner), typeid(GXEaseBackIn)},
        {GXEaseBackInOut::create(inner), typeid(GXEaseBackInOut)},
    };
    for (const Case& c : cases) {
        GXActionEase* reversed = c.ease->reverse();
        ASSERT_NE(reversed, nullptr);
        // Compares the exact dynamic class; a dynamic_cast would also accept a class derived from
        // the expected one.
        EXPECT_EQ(typeid(*reversed), c.reversed) << typeid(*c.ease).name();
        auto* move = dynamic_cast<GXMoveBy*>(reversed->getInnerAction());
        ASSERT_NE(move, nullptr);
        // The reverse has to wrap a new move, since the inner one is shared by the whole table and
        // must keep its delta of (10, -4).
        EXPECT_NE(move, inner);
        EXPECT_EQ(move->getPositionDelta().x, -10.0f);
        EXPECT_EQ(move->getPositionDelta().y, 4.0f);
        EXPECT_FLOAT_EQ(reversed->getDuration(), 2.0f);
        if (auto* elastic = dynamic_cast<GXEaseElastic*>(reversed)) {
            // 0.7 differs from the default 0.3, so a reverse that lost the period would show up
            // here.
            EXPECT_EQ(elastic->getPeriod(), 0.7f);
        }
    }
    // An inner action without a reverse gives no reverse, and no ease wraps nothing.
    EXPECT_EQ(GXEaseSineIn::create(GXRotateTo::create(1, 90))->reverse(), nullptr);
    EXPECT_EQ(GXEaseBounceOut::create(nullptr), nullptr);
    EXPECT_EQ(GXEaseElasticIn::create(nullptr, 0.2f), nullptr);
    EXPECT_EQ(GXActionEase::create(nullptr), nullptr);
}

TEST_F(EaseTest, CopiesWrapACopyOfTheInnerActionAndOnlyThePlainEaseKeepsTheTag) {
    auto* inner = GXMoveBy::create(1.5f, GXPoint(3, 0));
    struct Case {
        GXActionEase* ease;
        int copiedTag;
    };
    const Case cases[] = {
        {GXActionEase::create(inner), 7},
        {GXEaseSineIn::create(inner), -1},
        {GXEaseElasticInOut::create(inner, 0.25f), -1},
        {GXEaseBounceInOut::create(inner), -1},
        {GXEaseBackOut::create(inner), -1},
    };
    for (const Case& c : cases) {
        // Set before copying, so that the expected -1 means the tag was left out of the copy, not
        // that there was none to carry.
        c.ease->setTag(7);
        auto* copy = static_cast<GXActionEase*>(c.ease->copy());
        EXPECT_EQ(typeid(*copy), typeid(*c.ease));
        EXPECT_EQ(copy->getTag(), c.copiedTag) << typeid(*c.ease).name();
        // The copy belongs to the caller and is not autoreleased, hence the release at the end of
        // the loop. After that neither the copy nor its inner action may be used.
        EXPECT_EQ(copy->retainCount(), 1u);
        EXPECT_FLOAT_EQ(copy->getDuration(), 1.5f);
        auto* innerCopy = dynamic_cast<GXMoveBy*>(copy->getInnerAction());
        ASSERT_NE(innerCopy, nullptr);
        EXPECT_NE(innerCopy, inner);
        EXPECT_EQ(innerCopy->getPositionDelta().x, 3.0f);
        if (auto* elastic = dynamic_cast<GXEaseElastic*>(copy)) {
            EXPECT_EQ(elastic->getPeriod(), 0.25f);
        }
        copy->release();
    }
    EXPECT_EQ(inner->retainCount(), 6u);  // its autoreleased reference and one per ease: copies took none
}

TEST_F(EaseTest, AnEaseStepsOnItsOwnClockAndStartsAndStopsItsInnerAction) {
    // A zero length becomes the smallest step above 1 instead of staying 0, so dividing elapsed
    // time by the duration stays defined.
    EXPECT_FLOAT_EQ(GXEaseSineOut::create(RecordingAction::create(0))->getDuration(), FLT_EPSILON);

    auto* inner = RecordingAction::create(2);
    GXActionEase* ease = GXEaseExponentialOut::create(inner);
    auto* node = ProbeNode::create("n");
    ease->startWithTarget(node);
    EXPECT_EQ(inner->getTarget(), node);
    // The first step shows t = 0 whatever its delta, so the 0.3 is not counted. The next two reach
    // 1 / 2 = 0.5 and 2 / 2 = 1, and exponential-out turns 0.5 into 1 - 2^-5 = 0.96875.
    for (float dt : {0.3f, 1.0f, 1.0f}) ease->step(dt);
    ASSERT_EQ(inner->times.size(), 3u);
    EXPECT_EQ(inner->times[0], 0.0f);
    EXPECT_NEAR(inner->times[1], 0.96875f, 1e-6f);
    EXPECT_EQ(inner->times[2], 1.0f);
    EXPECT_TRUE(ease->isDone());
    EXPECT_FALSE(inner->isDone());  // only updated, never stepped
    ease->stop();
    // The ease passes the stop on exactly once, and both actions let go of the node.
    EXPECT_EQ(inner->stops, 1);
    EXPECT_EQ(inner->getTarget(), nullptr);
    EXPECT_EQ(ease->getTarget(), nullptr);
}

TEST_F(EaseTest, OvershootReachesTheInnerActionUnclampedButOpacityStaysInRange) {
    // A back-out move passes its target and comes back.
    auto* node = ProbeNode::create("n");
    node->setPosition(0, 0);
    auto* ease = GXEaseBackOut::create(GXMoveBy::create(1, GXPoint(100, 0)));
    ease->startWithTarget(node);
    ease->update(0.5f);
    // Back-out gives 1.0876975 at half time, so the move of 100 stands at 108.76975 before it
    // settles on 100.
    EXPECT_NEAR(node->getPositionX(), 108.76975f, 1e-3f);
    ease->update(1.0f);
    EXPECT_NEAR(node->getPositionX(), 100.0f, 1e-4f);

    // A back-in fade dips below its start: the opacity stays at the end of the byte range
    // instead of wrapping round.
    struct Case {
        unsigned char from, to;
        float t;
        unsigned char expected;
    };
    const Case cases[] = {
        {255, 0, 0.25f, 255},  // 255 + 255 * 0.064 would be 271
        {0, 255, 0.25f, 0},    // -16 would wrap to 240
        {0, 255, 0.75f, 46},
        {255, 0, 1.0f, 0},
    };
    for (const Case& c : cases) {
        // Has to come before startWithTarget, because the fade is given only its end value and
        // takes its start from the node.
        node->setOpacity(c.from);
        auto* fade = GXEaseBackIn::create(GXFadeTo::create(1, c.to));
        fade->startWithTarget(node);
        fade->update(c.t);
        // The casts print the opacities as numbers; an unsigned char would be streamed as a
        // character.
        EXPECT_EQ(node->getOpacity(), c.expected) << int(c.from) << "->" << int(c.to) << " at " << c.t;
    }
}

}  // namespace
