// Timeline key frames: the action each kind builds, the easing table, the custom easing's
// parameter count, and the action-tag record.
#include "engine/scene/SceneTestSupport.h"

#include "engine/actions/GXEaseBack.h"
#include "engine/actions/GXEaseBounce.h"
#include "engine/actions/GXEaseElastic.h"
#include "engine/actions/GXEaseExponential.h"
#include "engine/actions/GXEaseSine.h"
#include "engine/actions/GXFadeTo.h"
#include "engine/actions/GXMoveTo.h"
#include "engine/actions/GXRotateBy.h"
#include "engine/actions/GXRotateTo.h"
#include "engine/actions/GXScaleTo.h"
#include "engine/actions/GXTintTo.h"
#include "platform/foundation/Log.h"
#include "studio/reader/ActionFrame.h"
#include "studio/reader/GXExtraEases.h"
#include "studio/reader/TimelineActionData.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace gx;
using namespace gx::extension;

namespace {

// Checks that timeline key frames turn their stored values into the right actions. The value cases
// ask a frame for its action, let runToEnd() drive it to full progress on a fresh probe node, and
// compare what the node ends up with. The easing cases pass an action through wrapWithEasing() and
// look at the type of the wrapper, at the action inside it, or at the times that reach that
// action. No case here turns the director's loop: progress is handed to update() directly.
class ActionFrameTest : public scenetest::DirectorTest {
protected:
    // Starts the action on a fresh node and runs it to its end in one update.
    scenetest::ProbeNode* runToEnd(GXActionInterval* action, const std::function<void(GXNode*)>& prepare = {}) {
        auto* node = scenetest::ProbeNode::create("n");
        // The preparation has to come before startWithTarget(), because a relative action builds
        // on the value the node has when it starts: a node set to 10 degrees and then turned by 60
        // ends at 70.
        if (prepare) prepare(node);
        action->startWithTarget(node);
        // The argument is progress from 0 to 1 and not seconds, so actions of 0.5 s and of 1 s
        // both finish with this one call.
        action->update(1.0f);
        return node;
    }
};

// Makes a predicate that can sit in a table beside others of different types. It tests with
// dynamic_cast, so a null action fails and a class derived from T passes.
template <typename T>
std::function<bool(GXActionInterval*)> is() {
    return [](GXActionInterval* a) { return dynamic_cast<T*>(a) != nullptr; };
}

TEST_F(ActionFrameTest, BaseFrameHasNoActionAndWrapsNothingToNothing) {
    platform::LogCapture log;
    ActionFrame frame;
    EXPECT_EQ(frame.getAction(1.0f), nullptr);
    EXPECT_TRUE(log.contains("Need a definition of <getAction> for ActionFrame"));
    log.clear();
    EXPECT_EQ(frame.getAction(1.0f, nullptr), nullptr);
    EXPECT_TRUE(log.contains("Need a definition of <getAction> for ActionFrame"));
    // Code 0 means no easing, 5 is a table entry and -1 is the custom curve, here with its four
    // values present. A null action comes back as null in each of the three.
    for (int code : {0, 5, -1}) {
        frame.setEasingType(code);
        frame.setEasingParameters({0, 0, 1, 1});
        EXPECT_EQ(frame.wrapWithEasing(nullptr), nullptr) << code;
    }
}

TEST_F(ActionFrameTest, EasingCodesChooseTheirEases) {
    // The position in the list is the easing code, so the order matters. The 31 entries cover
    // codes 0 to 30, and position 11 holds the same type as position 5.
    const std::vector<std::function<bool(GXActionInterval*)>> byCode = {
        nullptr,  // 0: unwrapped
        is<GXEaseSineIn>(),
        is<GXEaseSineOut>(),
        is<GXEaseSineInOut>(),
        is<GXEaseQuadraticActionIn>(),
        is<GXEaseQuadraticActionOut>(),
        is<GXEaseQuadraticActionInOut>(),
        is<GXEaseCubicActionIn>(),
        is<GXEaseCubicActionOut>(),
        is<GXEaseCubicActionInOut>(),
        is<GXEaseQuarticActionIn>(),
        is<GXEaseQuadraticActionOut>(),
        is<GXEaseQuarticActionInOut>(),
        is<GXEaseQuinticActionIn>(),
        is<GXEaseQuinticActionOut>(),
        is<GXEaseQuinticActionInOut>(),
        is<GXEaseExponentialIn>(),
        is<GXEaseExponentialOut>(),
        is<GXEaseExponentialInOut>(),
        is<GXEaseCircleActionIn>(),
        is<GXEaseCircleActionOut>(),
        is<GXEaseCircleActionInOut>(),
        is<GXEaseElasticIn>(),
        is<GXEaseElasticOut>(),
        is<GXEaseElasticInOut>(),
        is<GXEaseBackIn>(),
        is<GXEaseBackOut>(),
        is<GXEaseBackInOut>(),
        is<GXEaseBounceIn>(),
        is<GXEaseBounceOut>(),
        is<GXEaseBounceInOut>(),
    };
    ActionMoveFrame frame;
    for (int code = 0; code < static_cast<int>(byCode.size()); ++code) {
        SCOPED_TRACE(code);
        frame.setEasingType(code);
        auto* move = GXMoveTo::create(1.0f, GXPoint(5, 5));
        GXActionInterval* wrapped = frame.wrapWithEasing(move);
        ASSERT_NE(wrapped, nullptr);
        // An empty std::function compares equal to nullptr, and calling it would throw, so code 0
        // is handled apart: the very same action must come back.
        if (byCode[code] == nullptr) {
            EXPECT_EQ(wrapped, move);
        } else {
            EXPECT_TRUE(byCode[code](wrapped));
            // The cast relies on the type check above having passed. Comparing pointers shows that
            // the ease holds the given action itself and not a copy.
            EXPECT_EQ(static_cast<GXActionEase*>(wrapped)->getInnerAction(), move);
        }
    }
    // Code 22 is the elastic-in ease. The frame offers no period setting in this case, so the ease
    // has to come with 0.3.
    frame.setEasingType(22);
    auto* elastic = dynamic_cast<GXEaseElastic*>(frame.wrapWithEasing(GXMoveTo::create(1.0f, GXPoint())));
    ASSERT_NE(elastic, nullptr);
    EXPECT_FLOAT_EQ(elastic->getPeriod(), 0.3f);
}

TEST_F(ActionFrameTest, CodeElevenEasesLikeCodeFive) {
    ActionMoveFrame five;
    five.setEasingType(5);
    ActionMoveFrame eleven;
    eleven.setEasingType(11);
    // The recording actions keep the eased times they receive. The lists are compared exactly,
    // without a tolerance, so both codes must compute the same values at each of the three points.
    for (float t : {0.25f, 0.5f, 0.8f}) {
        auto* a = scenetest::RecordingAction::create(1.0f);
        auto* b = scenetest::RecordingAction::create(1.0f);
        five.wrapWithEasing(a)->update(t);
        eleven.wrapWithEasing(b)->update(t);
        EXPECT_EQ(a->times, b->times);
    }
}

TEST_F(ActionFrameTest, UnknownCodesAndShortCustomParametersLeaveTheActionUnwrapped) {
    struct Case {
        int code;
        std::vector<float> parameters;
        bool bezier;
    };
    // Code 31 is the first one past the table. Code -1 needs at least four values: with three or
    // none the action stays bare, and a fifth value is ignored.
    const std::vector<Case> cases = {
        {31, {}, false},
        {-2, {}, false},
        {-1, {0.1f, 0.2f, 0.3f}, false},
        {-1, {}, false},
        {-1, {0.1f, 0.2f, 0.3f, 0.4f}, true},
        {-1, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " with " << c.parameters.size() << " values");
        ActionMoveFrame frame;
        frame.setEasingType(c.code);
        frame.setEasingParameters(c.parameters);
        auto* move = GXMoveTo::create(1.0f, GXPoint(5, 5));
        GXActionInterval* wrapped = frame.wrapWithEasing(move);
        if (!c.bezier) {
            EXPECT_EQ(wrapped, move);
            continue;
        }
        auto* bezier = dynamic_cast<GXEaseBezierAction*>(wrapped);
        ASSERT_NE(bezier, nullptr);
        // The first four values become the control values in the order given.
        EXPECT_EQ((std::vector<float>{bezier->getP0(), bezier->getP1(), bezier->getP2(), bezier->getP3()}),
                  (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
    }
}

TEST_F(ActionFrameTest, RotationAfterAPreviousFrameTurnsByTheDifference) {
    ActionRotationFrame first;
    first.setRotation(30);
    ActionRotationFrame second;
    second.setRotation(90);

    // With a previous frame the action is relative: 90 - 30 = 60 degrees, added to the node's own
    // 10, gives 70 and not 90.
    GXActionInterval* by = second.getAction(1.0f, &first);
    ASSERT_TRUE(is<GXRotateBy>()(by));
    EXPECT_FLOAT_EQ(runToEnd(by, [](GXNode* n) { n->setRotation(10); })->getRotation(), 70.0f);

    // Without a previous frame the action is absolute, so the 10 degrees the node starts with do
    // not show in the result.
    GXActionInterval* alone = second.getAction(1.0f);
    auto* to = dynamic_cast<GXRotateTo*>(alone);
    ASSERT_NE(to, nullptr);
    EXPECT_FLOAT_EQ(to->getDstAngleX(), 90.0f);
    EXPECT_FLOAT_EQ(runToEnd(alone, [](GXNode* n) { n->setRotation(10); })->getRotation(), 90.0f);
    EXPECT_TRUE(is<GXRotateTo>()(second.getAction(1.0f, nullptr)));
}

TEST_F(ActionFrameTest, EachKindBuildsItsAction) {
    ActionMoveFrame move;
    move.setPosition(GXPoint(12, 34));
    EXPECT_EQ(move.getFrameType(), kKeyframeMove);
    scenetest::ProbeNode* moved = runToEnd(move.getAction(0.5f));
    EXPECT_FLOAT_EQ(moved->getPosition().x, 12.0f);
    EXPECT_FLOAT_EQ(moved->getPosition().y, 34.0f);

    ActionScaleFrame scale;
    EXPECT_EQ(scale.getFrameType(), kKeyframeScale);
    scale.setScaleX(2.0f);
    scale.setScaleY(0.5f);
    scenetest::ProbeNode* scaled = runToEnd(scale.getAction(0.5f));
    EXPECT_FLOAT_EQ(scaled->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(scaled->getScaleY(), 0.5f);

    ActionTintFrame tint;
    EXPECT_EQ(tint.getFrameType(), kKeyframeTint);
    tint.setColor(gxColor3B{10, 20, 30});
    scenetest::ProbeNode* tinted = runToEnd(tint.getAction(0.5f));
    EXPECT_EQ(tinted->getColor().r, 10);
    EXPECT_EQ(tinted->getColor().g, 20);
    EXPECT_EQ(tinted->getColor().b, 30);

    ActionFadeFrame fade;
    EXPECT_EQ(fade.getFrameType(), kKeyframeFade);
    // The node starts at opacity 0, so the 255 expected first can only come from the action. It is
    // the opacity of a fade frame on which none was set.
    const auto transparent = [](GXNode* n) { static_cast<scenetest::ProbeNode*>(n)->setOpacity(0); };
    EXPECT_EQ(runToEnd(fade.getAction(0.5f), transparent)->getOpacity(), 255);
    fade.setOpacity(128);
    EXPECT_EQ(runToEnd(fade.getAction(0.5f), transparent)->getOpacity(), 128);
    // The previous frame is of another kind here, and the fade frame still builds its usual
    // action.
    EXPECT_TRUE(is<GXFadeTo>()(fade.getAction(0.5f, &move)));
}

TEST_F(ActionFrameTest, SettersKeepTheLastValues) {
    ActionFadeFrame frame;
    EXPECT_EQ(frame.getFrameIndex(), 0);
    EXPECT_EQ(frame.getEasingType(), 0);
    frame.setFrameIndex(7);
    frame.setEasingType(3);
    // Five values followed by two must leave two: the setter replaces the whole list and does not
    // overwrite its front.
    frame.setEasingParameters({1, 2, 3, 4, 5});
    frame.setEasingParameters({9, 8});
    EXPECT_EQ(frame.getFrameIndex(), 7);
    EXPECT_EQ(frame.getEasingType(), 3);
    EXPECT_EQ(frame.getEasingParameters(), (std::vector<float>{9, 8}));
}

TEST_F(ActionFrameTest, TimelineActionDataHoldsItsTag) {
    auto* data = studio::timeline::TimelineActionData::create(42);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->getActionTag(), 42);
    data->setActionTag(-3);
    EXPECT_EQ(data->getActionTag(), -3);
    // Calling init() again on a finished record simply replaces the tag.
    EXPECT_TRUE(data->init(5));
    EXPECT_EQ(data->getActionTag(), 5);
}

}  // namespace
