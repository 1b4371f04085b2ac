// Interval actions: sequences (hand-over, skipped first parts, running backwards), spawns
// with padding, the concrete node actions, reverses and copies, driven by hand and through
// the action manager.

#include "engine/GXArray.h"
#include "engine/GXString.h"
#include "engine/actions/GXDelayTime.h"
#include "engine/actions/GXFadeTo.h"
#include "engine/actions/GXMoveBy.h"
#include "engine/actions/GXMoveTo.h"
#include "engine/actions/GXRotateBy.h"
#include "engine/actions/GXRotateTo.h"
#include "engine/actions/GXScaleTo.h"
#include "engine/actions/GXSequence.h"
#include "engine/actions/GXSpawn.h"
#include "engine/actions/GXTintTo.h"
#include "engine/scene/SceneTestSupport.h"

#include <cfloat>
#include <typeinfo>

using namespace gx;
using scenetest::ProbeNode;
using scenetest::RecordingAction;

namespace {

using IntervalActionTest = scenetest::RunningNodeTest;

// Checks the actions that run over a fixed time, alone and combined into sequences and spawns.
// Some tests run them on a node and advance the action manager by seconds; others call
// startWithTarget and then update with a fraction from 0 to 1, or step with a delta. Starting
// comes first, because that is when an action takes its start values from the node. Under the
// manager and with step, the first tick shows t = 0 whatever its delta, so many tests spend one
// tick before they measure. Recording actions and probe nodes then show what each part received.
TEST_F(IntervalActionTest, MoveThenFadeSteppedByOneLargeDeltaBothFinish) {
    auto* node = runningNode();
    node->setPosition(5, 5);
    // The argument list ends at the first null, so the closing nullptr is required.
    auto* sequence = GXSequence::create(GXMoveBy::create(1, GXPoint(10, 0)), GXFadeTo::create(1, 0), nullptr);
    ASSERT_NE(sequence, nullptr);
    EXPECT_FLOAT_EQ(sequence->getDuration(), 2.0f);
    node->runAction(sequence);
    actions()->update(0.016f);  // the first step shows t = 0
    EXPECT_EQ(node->getPositionX(), 5.0f);
    EXPECT_EQ(node->getOpacity(), 255);
    // Goes past the whole 2 seconds in one tick, from the start of the first part to the end of
    // the second. The move still has to receive its final update on the way, or x would stay at 5
    // instead of reaching 5 + 10 = 15.
    actions()->update(3.0f);
    EXPECT_EQ(node->getPositionX(), 15.0f);
    EXPECT_EQ(node->getPositionY(), 5.0f);
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_EQ(actions()->numberOfRunningActionsInTarget(node), 0u);
    EXPECT_EQ(sequence->getLast(), 1);
}

TEST_F(IntervalActionTest, SequenceHandsOverAtItsSplit) {
    auto* first = RecordingAction::create(1);
    auto* second = RecordingAction::create(3);
    auto* sequence = GXSequence::createWithTwoActions(first, second);
    auto* node = ProbeNode::create("n");
    sequence->startWithTarget(node);
    // The split is the first part's share of the total: 1 / (1 + 3) = 0.25.
    EXPECT_FLOAT_EQ(sequence->getSplit(), 0.25f);
    // -1 means that no part has been updated yet; afterwards it is the index of the part updated
    // last.
    EXPECT_EQ(sequence->getLast(), -1);

    // One update of the sequence and what it must cause. The steps build on each other, so their
    // order matters.
    struct Step {
        float t;
        std::vector<float> first, second;  // updates each part receives
        int firstStops, secondStops;
    };
    // Below the split the first part gets t / 0.25, so 0.125 becomes 0.5. Above it the second gets
    // (t - 0.25) / 0.75, so 0.5 becomes 1/3. On the way back the second is set to 0 and stopped
    // before the first resumes at 0.5.
    const Step steps[] = {
        {0.0f, {0.0f}, {}, 0, 0},
        {0.125f, {0.5f}, {}, 0, 0},
        {0.5f, {1.0f}, {1.0f / 3.0f}, 1, 0},  // the first ends, the second starts
        {1.0f, {}, {1.0f}, 0, 0},
        {0.125f, {0.5f}, {0.0f}, 0, 1},  // back in time: the second is undone
    };
    for (const Step& s : steps) {
        first->times.clear();
        second->times.clear();
        // The stop counters keep running across steps, so each step is judged by the difference.
        const int firstStops = first->stops, secondStops = second->stops;
        sequence->update(s.t);
        ASSERT_EQ(first->times.size(), s.first.size()) << "t " << s.t;
        ASSERT_EQ(second->times.size(), s.second.size()) << "t " << s.t;
        for (size_t i = 0; i < s.first.size(); ++i) EXPECT_FLOAT_EQ(first->times[i], s.first[i]) << s.t;
        for (size_t i = 0; i < s.second.size(); ++i) EXPECT_FLOAT_EQ(second->times[i], s.second[i]) << s.t;
        EXPECT_EQ(first->stops - firstStops, s.firstStops) << s.t;
        EXPECT_EQ(second->stops - secondStops, s.secondStops) << s.t;
    }
    // The first part lost its target when the sequence passed the split, so holding the node again
    // shows that going back restarted it.
    EXPECT_EQ(first->getTarget(), node);
    sequence->stop();  // stops the part updated last
    EXPECT_EQ(first->getTarget(), nullptr);
    EXPECT_EQ(sequence->getTarget(), nullptr);

    // A first part skipped entirely is started, finished and stopped on the way.
    auto* skipped = RecordingAction::create(1);
    auto* next = RecordingAction::create(1);
    auto* jump = GXSequence::createWithTwoActions(skipped, next);
    jump->startWithTarget(node);
    // With equal lengths the split is 0.5, so this lands halfway through the second part, (0.75 -
    // 0.5) / 0.5, without the first ever having been updated.
    jump->update(0.75f);
    EXPECT_EQ(skipped->times, std::vector<float>{1.0f});
    EXPECT_EQ(skipped->stops, 1);
    // The target given at the start is remembered separately, since stopping clears the current
    // one.
    EXPECT_EQ(skipped->getStartTarget(), node);
    EXPECT_EQ(next->times, std::vector<float>{0.5f});
}

TEST_F(IntervalActionTest, SequenceBuildersChainPairwiseFromTheLeft) {
    // Lengths of 1, 2 and 4 give a different sum for every combination, so the total shows which
    // parts were taken in: 7 for all three, 3 for a and b.
    auto* a = GXDelayTime::create(1);
    auto* b = GXDelayTime::create(2);
    auto* c = GXDelayTime::create(4);

    GXSequence* single = GXSequence::create(a, nullptr);
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->getAction(0), a);
    // A sequence always has two parts, so a lone action is paired with a filler that adds no time.
    EXPECT_NE(dynamic_cast<ExtraAction*>(single->getAction(1)), nullptr);
    EXPECT_FLOAT_EQ(single->getDuration(), 1.0f);

    GXSequence* three = GXSequence::create(a, b, c, nullptr);
    ASSERT_NE(three, nullptr);
    EXPECT_FLOAT_EQ(three->getDuration(), 7.0f);
    // Three actions nest as ((a, b), c): the left part is itself a sequence.
    auto* left = dynamic_cast<GXSequence*>(three->getAction(0));
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->getAction(0), a);
    EXPECT_EQ(left->getAction(1), b);
    EXPECT_EQ(three->getAction(1), c);
    // Actions after the first null are not part of it.
    EXPECT_FLOAT_EQ(GXSequence::create(a, b, nullptr, c)->getDuration(), 3.0f);
    // A list that begins with null is empty, whatever follows it.
    EXPECT_EQ(GXSequence::create(static_cast<GXFiniteTimeAction*>(nullptr), a), nullptr);

    auto* array = GXArray::create();
    // An empty array gives no sequence, just like an empty argument list.
    EXPECT_EQ(GXSequence::create(array), nullptr);
    array->addObject(a);
    GXSequence* fromOne = GXSequence::create(array);
    ASSERT_NE(fromOne, nullptr);
    EXPECT_NE(dynamic_cast<ExtraAction*>(fromOne->getAction(1)), nullptr);
    array->addObject(b);
    array->addObject(c);
    GXSequence* fromThree = GXSequence::create(array);
    ASSERT_NE(fromThree, nullptr);
    EXPECT_FLOAT_EQ(fromThree->getDuration(), 7.0f);
    EXPECT_EQ(fromThree->getAction(1), c);
    // Anything but an action in the array, or a missing action, gives no sequence.
    array->addObject(GXString::create("not an action"));
    // Three valid actions come before the string, yet the whole build fails; the wrong element is
    // not skipped.
    EXPECT_EQ(GXSequence::create(array), nullptr);
    EXPECT_EQ(GXSpawn::create(array), nullptr);
    EXPECT_EQ(GXSequence::createWithTwoActions(a, nullptr), nullptr);
    EXPECT_EQ(GXSpawn::createWithTwoActions(nullptr, a), nullptr);
    // The cast selects the array overload, since a bare nullptr would fit either pointer type.
    EXPECT_EQ(GXSequence::create(static_cast<GXArray*>(nullptr)), nullptr);
}

// A spawn lasts as long as its longer part. The shorter one is wrapped in a sequence with a delay
// for the difference, here 3 - 1 = 2 seconds, so both parts can be updated with the same t.
TEST_F(IntervalActionTest, SpawnOfOneAndThreeSecondsLastsThreeAndPadsTheShorter) {
    auto* node = runningNode();
    auto* shortMove = GXMoveBy::create(1, GXPoint(30, 0));
    auto* longTurn = GXRotateBy::create(3, 90);
    auto* spawn = GXSpawn::createWithTwoActions(shortMove, longTurn);
    EXPECT_FLOAT_EQ(spawn->getDuration(), 3.0f);
    auto* padded = dynamic_cast<GXSequence*>(spawn->getOne());
    ASSERT_NE(padded, nullptr);
    EXPECT_EQ(padded->getAction(0), shortMove);
    auto* delay = dynamic_cast<GXDelayTime*>(padded->getAction(1));
    ASSERT_NE(delay, nullptr);
    EXPECT_FLOAT_EQ(delay->getDuration(), 2.0f);
    EXPECT_EQ(spawn->getTwo(), longTurn);

    node->runAction(spawn);
    // Uses up the tick that shows t = 0, so the deltas below add up to real progress.
    actions()->update(0);
    EXPECT_FLOAT_EQ(padded->getSplit(), 1.0f / 3.0f);
    actions()->update(1.5f);  // t = 0.5: the move is over and its delay runs
    // Half of the spawn lies beyond the padded part's split of 1/3, so the move has reached its
    // full 30 while the turn is at 90 * 0.5 = 45.
    EXPECT_FLOAT_EQ(node->getPositionX(), 30.0f);
    EXPECT_FLOAT_EQ(node->getRotation(), 45.0f);
    EXPECT_EQ(padded->getLast(), 1);
    actions()->update(1.4f);
    // 1.5 + 1.4 = 2.9 of 3 seconds: the move ended long ago, but the spawn has to stay until its
    // longer part is finished.
    EXPECT_EQ(actions()->numberOfRunningActionsInTarget(node), 1u);
    actions()->update(0.1f);
    EXPECT_FLOAT_EQ(node->getRotation(), 90.0f);
    EXPECT_EQ(actions()->numberOfRunningActionsInTarget(node), 0u);

    // Padding goes to whichever side is shorter; the array form chains from the left.
    auto* other = GXSpawn::createWithTwoActions(GXDelayTime::create(5), GXDelayTime::create(2));
    EXPECT_NE(dynamic_cast<GXSequence*>(other->getTwo()), nullptr);
    // The longer side is used as it is, without a wrapper.
    EXPECT_EQ(dynamic_cast<GXSequence*>(other->getOne()), nullptr);
    auto* array = GXArray::create();
    array->addObject(GXDelayTime::create(1));
    array->addObject(GXDelayTime::create(4));
    array->addObject(GXDelayTime::create(2));
    GXSpawn* group = GXSpawn::create(array);
    ASSERT_NE(group, nullptr);
    EXPECT_FLOAT_EQ(group->getDuration(), 4.0f);
    // The first two entries form a spawn of 4 seconds. It is longer than the third entry, so it
    // becomes the first part unpadded and the total stays 4.
    EXPECT_NE(dynamic_cast<GXSpawn*>(group->getOne()), nullptr);
}

TEST_F(IntervalActionTest, ZeroDurationMoveJumpsOnTheSecondStep) {
    auto* node = runningNode();
    node->setPosition(1, 2);
    auto* move = GXMoveBy::create(0, GXPoint(10, 0));
    // The length is never stored as 0, because progress is elapsed time divided by duration.
    EXPECT_EQ(move->getDuration(), FLT_EPSILON);
    node->runAction(move);
    // Even half a second, far more than the duration, only shows the start on the first tick.
    actions()->update(0.5f);
    EXPECT_EQ(node->getPositionX(), 1.0f);
    // Any real delta exceeds the tiny duration, and t stops at 1, so the move lands on 1 + 10 = 11
    // instead of overshooting.
    actions()->update(0.001f);
    EXPECT_EQ(node->getPositionX(), 11.0f);
    EXPECT_EQ(actions()->numberOfRunningActionsInTarget(node), 0u);
}

TEST_F(IntervalActionTest, ConcreteActionsAtHalfAndFullTime) {
    struct Case {
        const char* name;
        GXActionInterval* action;
        std::function<void(ProbeNode*)> setUp;
        // Gets the same t as the action, so that one formula can cover both the halfway and the
        // final state.
        std::function<void(ProbeNode*, float)> check;  // at t = 0.5 and 1
    };
    // Rotate-to turns by at most half a circle. From 350 to 10 the difference of -340 becomes +20,
    // so the node ends at 370, not 10. From -350 it is 360, which becomes 0, so nothing moves.
    const Case cases[] = {
        {"rotate-to short way over 360", GXRotateTo::create(1, 10), [](ProbeNode* n) { n->setRotation(350); },
         [](ProbeNode* n, float t) { EXPECT_FLOAT_EQ(n->getRotationX(), 350 + 20 * t); }},
        {"rotate-to a full turn away stays", GXRotateTo::create(1, 10), [](ProbeNode* n) { n->setRotation(-350); },
         [](ProbeNode* n, float) { EXPECT_FLOAT_EQ(n->getRotationX(), -350); }},
        {"rotate-to reduces its start", GXRotateTo::create(1, 0),
         [](ProbeNode* n) {
             // Whole turns are taken off the start, 725 - 720 = 5, and the two axes are handled
             // separately.
             n->setRotationX(725);
             n->setRotationY(-90);
         },
         [](ProbeNode* n, float t) {
             EXPECT_FLOAT_EQ(n->getRotationX(), 5 - 5 * t);
             EXPECT_FLOAT_EQ(n->getRotationY(), -90 + 90 * t);
         }},
        {"rotate-by", GXRotateBy::create(1, 30, -60), [](ProbeNode* n) { n->setRotation(10); },
         [](ProbeNode* n, float t) {
             EXPECT_FLOAT_EQ(n->getRotationX(), 10 + 30 * t);
             EXPECT_FLOAT_EQ(n->getRotationY(), 10 - 60 * t);
         }},
        {"move-to", GXMoveTo::create(1, GXPoint(110, -10)), [](ProbeNode* n) { n->setPosition(10, 10); },
         [](ProbeNode* n, float t) {
             EXPECT_FLOAT_EQ(n->getPositionX(), 10 + 100 * t);
             EXPECT_FLOAT_EQ(n->getPositionY(), 10 - 20 * t);
         }},
        {"scale-to", GXScaleTo::create(1, 2, 3), [](ProbeNode* n) { n->setScale(1); },
         [](ProbeNode* n, float t) {
             EXPECT_FLOAT_EQ(n->getScaleX(), 1 + t);
             EXPECT_FLOAT_EQ(n->getScaleY(), 1 + 2 * t);
         }},
        {"fade-to", GXFadeTo::create(1, 0), [](ProbeNode* n) { n->setOpacity(255); },
         [](ProbeNode* n, float t) { EXPECT_EQ(n->getOpacity(), t < 1 ? 127 : 0); }},
        {"tint-to", GXTintTo::create(1, 0, 128, 255), [](ProbeNode* n) { n->setColor(gxWHITE); },
         [](ProbeNode* n, float t) {
             const _gxColorRGB c = n->getColor();
             EXPECT_EQ(c.r, t < 1 ? 127 : 0);
             // 255 - 127 * 0.5 = 191.5, cut to 191.
             EXPECT_EQ(c.g, t < 1 ? 191 : 128);
             EXPECT_EQ(c.b, 255);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* node = ProbeNode::create("n");
        // Prepares the node before the start, which is when the action reads the values it will
        // work from.
        c.setUp(node);
        c.action->startWithTarget(node);
        c.action->update(0.5f);
        c.check(node, 0.5f);
        c.action->update(1.0f);
        c.check(node, 1.0f);
        // After stop the action has no target and its updates change nothing.
        c.action->stop();
        // An update to 0 would put the node back to its start if the action still held it, so the
        // unchanged final state proves that the target is gone.
        c.action->update(0.0f);
        c.check(node, 1.0f);
    }
    // Fades and tints leave a node without colour alone; nothing reacts to a null target.
    auto* plain = GXNode::create();
    // The casts give both entries the same type, which the braced list needs.
    for (GXActionInterval* action : {static_cast<GXActionInterval*>(GXFadeTo::create(1, 0)),
                                     static_cast<GXActionInterval*>(GXTintTo::create(1, 1, 2, 3))}) {
        action->startWithTarget(plain);
        action->update(0.5f);
        action->startWithTarget(nullptr);
        action->update(0.5f);
    }
    // There is nothing to compare here: the loop passes if starting and updating without a target
    // does not crash. It comes last because it reuses the actions from the table.
    for (const Case& c : cases) {
        c.action->startWithTarget(nullptr);
        c.action->update(0.5f);
    }
}

// Two moves share one node, and each has to add its own part to the position. A move that wrote
// start plus delta outright would undo the other one and the drag below.
TEST_F(IntervalActionTest, MovesCarryOtherPositionChangesAlong) {
    auto* node = runningNode();
    node->setPosition(0, 0);
    node->runAction(GXMoveBy::create(1, GXPoint(100, 0)));
    node->runAction(GXMoveBy::create(1, GXPoint(0, 50)));
    actions()->update(0);
    actions()->update(0.5f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 50.0f);
    EXPECT_FLOAT_EQ(node->getPositionY(), 25.0f);
    node->setPosition(node->getPositionX() + 7, node->getPositionY());  // a drag
    actions()->update(0.5f);
    // The full 100 plus the 7 from the drag; the move goes on from the shifted place instead of
    // pulling the node back to its own path.
    EXPECT_FLOAT_EQ(node->getPositionX(), 107.0f);
    EXPECT_FLOAT_EQ(node->getPositionY(), 50.0f);
}

TEST_F(IntervalActionTest, Reverses) {
    // Actions that are given only an end value have no reverse.
    EXPECT_EQ(GXRotateTo::create(1, 10)->reverse(), nullptr);
    EXPECT_EQ(GXScaleTo::create(1, 2, 2)->reverse(), nullptr);
    EXPECT_EQ(GXFadeTo::create(1, 0)->reverse(), nullptr);
    EXPECT_EQ(GXTintTo::create(1, 0, 0, 0)->reverse(), nullptr);

    auto* node = ProbeNode::create("n");
    node->setRotation(5);
    GXRotateBy* turn = GXRotateBy::create(2, 30, 40)->reverse();
    turn->startWithTarget(node);
    turn->update(1);
    // The deltas 30 and 40 change sign: 5 - 30 = -25 and 5 - 40 = -35.
    EXPECT_FLOAT_EQ(node->getRotationX(), -25.0f);
    EXPECT_FLOAT_EQ(node->getRotationY(), -35.0f);
    EXPECT_FLOAT_EQ(turn->getDuration(), 2.0f);

    GXMoveBy* back = GXMoveBy::create(2, GXPoint(3, -4))->reverse();
    EXPECT_EQ(back->getPositionDelta().x, -3.0f);
    EXPECT_EQ(back->getPositionDelta().y, 4.0f);
    EXPECT_FLOAT_EQ(GXDelayTime::create(1.5f)->reverse()->getDuration(), 1.5f);

    // A move-to reverses the distance of its last start ((0, 0) before any).
    auto* moveTo = GXMoveTo::create(1, GXPoint(50, 20));
    EXPECT_EQ(moveTo->reverse()->getPositionDelta().x, 0.0f);
    node->setPosition(10, 10);
    // Starting is enough to fix the distance, (50 - 10, 20 - 10) = (40, 10); no update is needed
    // before the reverse can be taken.
    moveTo->startWithTarget(node);
    GXMoveBy* undo = moveTo->reverse();
    // The reverse is a relative move, so the check asks for exactly that class.
    EXPECT_EQ(typeid(*undo), typeid(GXMoveBy));
    EXPECT_EQ(undo->getPositionDelta().x, -40.0f);
    EXPECT_EQ(undo->getPositionDelta().y, -10.0f);

    // A sequence reverses the order of its reversed parts; a spawn keeps its padding.
    auto* a = GXMoveBy::create(1, GXPoint(1, 0));
    auto* b = GXDelayTime::create(2);
    GXSequence* reversed = GXSequence::createWithTwoActions(a, b)->reverse();
    ASSERT_NE(reversed, nullptr);
    EXPECT_NE(dynamic_cast<GXDelayTime*>(reversed->getAction(0)), nullptr);
    // The static_cast assumes that the second part is the move, which follows from the delay
    // having been found in front.
    EXPECT_EQ(static_cast<GXMoveBy*>(reversed->getAction(1))->getPositionDelta().x, -1.0f);
    GXSpawn* spawnBack = GXSpawn::createWithTwoActions(a, b)->reverse();
    ASSERT_NE(spawnBack, nullptr);
    EXPECT_FLOAT_EQ(spawnBack->getDuration(), 2.0f);
    auto* paddedBack = dynamic_cast<GXSequence*>(spawnBack->getOne());
    // The reversed padding puts the wait first, so the move back runs in the second half and both
    // parts still end together.
    ASSERT_NE(paddedBack, nullptr);  // (move, delay) reversed is (delay, move back)
    EXPECT_NE(dynamic_cast<GXDelayTime*>(paddedBack->getAction(0)), nullptr);

    // A part without a reverse makes the whole reverse null instead of a broken sequence.
    EXPECT_EQ(GXSequence::createWithTwoActions(a, GXFadeTo::create(1, 0))->reverse(), nullptr);
    // The part without a reverse comes first here and second in the line above, so both positions
    // are covered.
    EXPECT_EQ(GXSpawn::createWithTwoActions(GXScaleTo::create(1, 2, 2), a)->reverse(), nullptr);
}

TEST_F(IntervalActionTest, CopiesCarryParametersAndTagButNoProgress) {
    // Each action runs to its end on one node; a copy taken mid-way runs on a fresh node
    // from the same start and must end in the same state.
    auto makeAll = []() {
        return std::vector<GXActionInterval*>{
            GXRotateTo::create(2, 80),
            GXRotateBy::create(2, 30, -30),
            GXMoveBy::create(2, GXPoint(12, 8)),
            GXMoveTo::create(2, GXPoint(-20, 40)),
            GXScaleTo::create(2, 0.5f, 4),
            GXFadeTo::create(2, 40),
            GXTintTo::create(2, 10, 20, 30),
            GXDelayTime::create(2),
            GXSequence::create(GXMoveBy::create(1, GXPoint(5, 0)), GXRotateBy::create(1, 45), GXFadeTo::create(1, 9),
                               nullptr),
            GXSpawn::createWithTwoActions(GXScaleTo::create(3, 2, 2), GXTintTo::create(1, 0, 0, 0)),
        };
    };
    // Flattens what these actions can change into one list, so that two nodes can be compared in a
    // single check. The casts are needed because a braced list does not accept narrowing from
    // integers to float.
    auto state = [](ProbeNode* n) {
        const _gxColorRGB c = n->getColor();
        return std::vector<float>{n->getPositionX(), n->getPositionY(), n->getRotationX(),      n->getRotationY(),
                                  n->getScaleX(),    n->getScaleY(),    float(n->getOpacity()), float(c.r),
                                  float(c.g),        float(c.b)};
    };
    for (GXActionInterval* original : makeAll()) {
        SCOPED_TRACE(typeid(*original).name());
        original->setTag(9);
        auto* a = ProbeNode::create("a");
        a->setPosition(3, 4);
        original->startWithTarget(a);
        // Spends the tick that shows t = 0; the next step then really stands at half time.
        original->step(0);
        original->step(original->getDuration() / 2);
        auto* copy = static_cast<GXActionInterval*>(original->copy());
        EXPECT_EQ(typeid(*copy), typeid(*original));
        // Unlike most of the eases, these actions hand their tag on to a copy.
        EXPECT_EQ(copy->getTag(), 9);
        EXPECT_EQ(copy->retainCount(), 1u);
        // Target and elapsed time stay behind, although the original is halfway through and still
        // attached to its node.
        EXPECT_EQ(copy->getTarget(), nullptr);
        EXPECT_EQ(copy->getElapsed(), 0.0f);
        EXPECT_FLOAT_EQ(copy->getDuration(), original->getDuration());
        // Adds a full duration to the half already elapsed, so the original runs past its end and
        // must hold at t = 1.
        original->step(original->getDuration());
        EXPECT_TRUE(original->isDone());

        auto* b = ProbeNode::create("b");
        // The same start as the first node; otherwise the relative moves would end elsewhere and
        // the states could not match.
        b->setPosition(3, 4);
        copy->startWithTarget(b);
        copy->step(0);
        EXPECT_FALSE(copy->isDone());
        // The copy jumps from start to end in one step, while the original stopped halfway. The
        // equal states below show that the result does not depend on the steps taken, even for a
        // sequence whose earlier parts are passed over.
        copy->step(copy->getDuration());
        EXPECT_TRUE(copy->isDone());
        EXPECT_EQ(state(b), state(a));
        // The copy came with a single reference owned by this loop, so it has to be given back
        // here.
        copy->release();
    }
}

}  // namespace
