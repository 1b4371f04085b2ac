// Action timing and the action manager: normalised time, order of stepping, and removal
// from inside a step.

#include "SceneTestSupport.h"

#include <cfloat>

using namespace gx;
using scenetest::ProbeNode;
using scenetest::RecordingAction;

namespace {

using ActionTest = scenetest::RunningNodeTest;

// Checks how actions turn frame deltas into normalised time and how the action manager copes when
// actions are added or removed while it is stepping. RecordingAction logs the time of each step
// and calls onUpdate, the hook in which tests change the node mid-step; scheduler()->update()
// drives the manager by one frame. An action's first step drops its delta and gives time 0, so a
// test needs a second update to see progress.
TEST_F(ActionTest, IntervalStepsGiveNormalisedTime) {
    struct Case {
        float duration;
        std::vector<float> deltas;
        std::vector<float> times;
        bool doneAfter;
    };
    // In the first row 0.5 is dropped, then 1 / 2 = 0.5 and 2 / 2 = 1. In the third, 0.01 over a
    // duration of almost zero is capped at 1.
    const Case cases[] = {
        {2.0f, {0.5f, 1.0f, 1.0f}, {0.0f, 0.5f, 1.0f}, true},
        {0.0f, {0.3f}, {0.0f}, false},  // the first step drops its delta
        {0.0f, {0.3f, 0.01f}, {0.0f, 1.0f}, true},
        {1.0f, {0.2f, 0.2f}, {0.0f, 0.2f}, false},
    };
    for (const Case& c : cases) {
        auto* action = RecordingAction::create(c.duration);
        action->startWithTarget(nullptr);
        for (float dt : c.deltas) action->step(dt);
        ASSERT_EQ(action->times.size(), c.times.size());
        for (size_t i = 0; i < c.times.size(); ++i) EXPECT_FLOAT_EQ(action->times[i], c.times[i]);
        EXPECT_EQ(action->isDone(), c.doneAfter);
    }
    // A zero duration is stored as FLT_EPSILON, which keeps the division by the duration valid.
    EXPECT_FLOAT_EQ(RecordingAction::create(0)->getDuration(), FLT_EPSILON);
}

TEST_F(ActionTest, BaseActionsAndCopies) {
    auto* action = GXAction::create();
    EXPECT_EQ(action->getTag(), -1);
    EXPECT_TRUE(action->isDone());
    auto* node = ProbeNode::create("n");
    action->startWithTarget(node);
    // stop() forgets the target but keeps the start target, so the two getters differ afterwards.
    action->stop();
    EXPECT_EQ(action->getTarget(), nullptr);
    EXPECT_EQ(action->getStartTarget(), node);

    auto* extra = ExtraAction::create();
    EXPECT_TRUE(extra->isDone());
    EXPECT_EQ(extra->getDuration(), 0.0f);

    auto* interval = GXActionInterval::create(3);
    interval->setTag(7);
    interval->startWithTarget(node);
    interval->step(0);
    interval->step(1);
    // A copy carries tag and duration but neither progress nor target. It comes back with one
    // reference owned by the caller, hence the release at the end.
    auto* copy = static_cast<GXActionInterval*>(interval->copy());
    EXPECT_EQ(copy->getTag(), 7);
    EXPECT_FLOAT_EQ(copy->getDuration(), 3.0f);
    EXPECT_EQ(copy->getElapsed(), 0.0f);
    EXPECT_EQ(copy->getTarget(), nullptr);
    EXPECT_EQ(copy->retainCount(), 1u);
    EXPECT_EQ(copy->reverse(), nullptr);
    copy->release();
}

TEST_F(ActionTest, ActionsStepInOrderAndOneAddedDuringAStepRunsTheSameFrame) {
    std::vector<std::string> order;
    auto* node = runningNode();
    auto* first = RecordingAction::create(5);
    auto* second = RecordingAction::create(5);
    auto* third = RecordingAction::create(5);
    first->onUpdate = [&](float) {
        order.push_back("first");
        // The count is 2 just until third is added, so it is added once. It joins the end of the
        // list being walked and is reached within the same update.
        if (node->numberOfRunningActions() == 2) node->runAction(third);
    };
    second->onUpdate = [&](float) { order.push_back("second"); };
    third->onUpdate = [&](float) { order.push_back("third"); };
    node->runAction(first);
    node->runAction(second);
    scheduler()->update(0.1f);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "third"}));
}

TEST_F(ActionTest, FinishedActionIsStoppedAndReleasedInTheSameStep) {
    auto* node = runningNode();
    auto* action = RecordingAction::create(1);
    // Our own reference makes the count below exact: a 2 shows that the manager has dropped its
    // reference.
    action->retain();
    node->runAction(action);
    scheduler()->update(0.5f);  // t = 0
    scheduler()->update(1.0f);  // t = 1
    EXPECT_EQ(action->stops, 1);
    EXPECT_EQ(action->getTarget(), nullptr);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    // The node's entry goes together with its last action.
    EXPECT_EQ(actions()->targetCount(), 0u);
    EXPECT_EQ(action->retainCount(), 2u);  // ours and the pool's
    action->release();
}

TEST_F(ActionTest, StoppingAllActionsInTheLastStepIsClean) {
    auto* node = runningNode();
    auto* last = RecordingAction::create(1);
    auto* sibling = RecordingAction::create(10);
    int destroyedWatch = 0;
    // The first update gives t = 0 and lets the sibling step once. The second, 2.0 over a duration
    // of 1, is capped at 1 and triggers the removal from inside the step.
    last->onUpdate = [&](float t) {
        if (t >= 1.0f) node->stopAllActions();
    };
    sibling->onUpdate = [&](float) { ++destroyedWatch; };
    last->retain();
    node->runAction(last);
    node->runAction(sibling);
    scheduler()->update(0.1f);
    scheduler()->update(2.0f);  // last reaches t = 1 and stops everything
    EXPECT_EQ(last->stops, 0);  // not stopped by the manager, and not removed twice
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    EXPECT_EQ(actions()->targetCount(), 0u);
    EXPECT_EQ(destroyedWatch, 1);  // the sibling was not stepped after the removal
    EXPECT_EQ(last->retainCount(), 2u);
    last->release();
    // One more frame shows that the manager can still walk its targets after the entry was deleted
    // in the middle of a step.
    scheduler()->update(0.1f);
}

TEST_F(ActionTest, NodeCleanupFromInsideItsActionKeepsAnActionAddedMeanwhile) {
    auto* node = runningNode();
    auto* first = RecordingAction::create(5);
    auto* replacement = RecordingAction::create(5);
    // cleanup() removes the very action being stepped, and the replacement joins the same node
    // before that step returns. The manager must not discard the node's entry as empty afterwards.
    first->onUpdate = [&](float) {
        node->cleanup();
        node->runAction(replacement);
    };
    node->runAction(first);
    scheduler()->update(0.1f);
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
    first->onUpdate = nullptr;
    scheduler()->update(0.1f);
    // Two updates but a single recorded time: the replacement was stepped in just one of them.
    EXPECT_EQ(replacement->times.size(), 1u);
}

TEST_F(ActionTest, PauseWithoutElementAndRunActionOnAStoppedNode) {
    auto* node = runningNode();
    // The pause is not remembered, so the action added next runs at once.
    actions()->pauseTarget(node);  // no element yet: nothing to pause
    auto* action = RecordingAction::create(5);
    node->runAction(action);
    scheduler()->update(0.1f);
    EXPECT_EQ(action->times.size(), 1u);

    auto* idle = ProbeNode::create("idle");
    auto* waiting = RecordingAction::create(5);
    // A node that has not been entered accepts the action but holds it paused; onEnter() lets it
    // run from the next update.
    idle->runAction(waiting);
    scheduler()->update(0.1f);
    EXPECT_TRUE(waiting->times.empty());
    idle->onEnter();
    scheduler()->update(0.1f);
    EXPECT_EQ(waiting->times.size(), 1u);
    idle->cleanup();
}

TEST_F(ActionTest, RemovingAnotherNodesLastActionDeletesItsEntryAtOnce) {
    auto* a = runningNode("a");
    auto* b = runningNode("b");
    auto* onB = RecordingAction::create(5);
    auto* onA = RecordingAction::create(5);
    b->runAction(onB);
    a->runAction(onA);
    // Read after runAction, so the count includes the manager's reference to b.
    const unsigned int bRefs = b->retainCount();
    unsigned int targetsRightAfter = 0;
    unsigned int bRefsRightAfter = 0;
    // The counts are taken inside the callback, because after the update an immediate deletion
    // would look the same as one put off to the end of the frame. The one target left is a, whose
    // action is being stepped.
    onA->onUpdate = [&](float) {
        b->stopAction(onB);
        targetsRightAfter = actions()->targetCount();
        bRefsRightAfter = b->retainCount();
    };
    scheduler()->update(0.1f);
    EXPECT_EQ(targetsRightAfter, 1u);
    EXPECT_EQ(bRefsRightAfter, bRefs - 1);  // the manager let go of b at once
    EXPECT_EQ(onB->getTarget(), b);         // removed, not stopped
}

}  // namespace
