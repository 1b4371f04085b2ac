// Scene-graph nodes without GL: transforms, children order, running state, refusal of
// bad additions, removal with and without cleanup, and the colour cascade.

#include "SceneTestSupport.h"

#include "engine/GXArray.h"
#include "platform/foundation/Log.h"

using namespace gx;
using scenetest::DirectorTest;
using scenetest::ProbeNode;
using scenetest::RecordingAction;

namespace {

class NodeTest : public DirectorTest {};

// The matrix maps x to a*x + c*y + tx and y to b*x + d*y + ty. The translation has a looser
// tolerance because its values are in the tens, where single precision is coarser.
void expectTransform(const GXAffineTransform& t, float a, float b, float c, float d, float tx, float ty) {
    EXPECT_NEAR(t.a, a, 1e-5f);
    EXPECT_NEAR(t.b, b, 1e-5f);
    EXPECT_NEAR(t.c, c, 1e-5f);
    EXPECT_NEAR(t.d, d, 1e-5f);
    EXPECT_NEAR(t.tx, tx, 1e-4f);
    EXPECT_NEAR(t.ty, ty, 1e-4f);
}

TEST_F(NodeTest, NodeToParentTransform) {
    struct Case {
        const char* name;
        std::function<void(GXNode*)> set;
        GXAffineTransform expected;
    };
    const Case cases[] = {
        {"anchor",
         [](GXNode* n) {
             // The anchor offset is 0.5 * 100 = 50 and 0.5 * 50 = 25, so the translation is 10 -
             // 50 = -40 and 10 - 25 = -15.
             n->setAnchorPoint(GXPoint(0.5f, 0.5f));
             n->setContentSize(GXSize(100, 50));
             n->setPosition(10, 10);
         },
         {1, 0, 0, 1, -40, -15}},
        {"ignore anchor",
         [](GXNode* n) {
             n->setAnchorPoint(GXPoint(0.5f, 0.5f));
             n->setContentSize(GXSize(100, 50));
             n->setPosition(10, 10);
             // With the flag on, the position places the node's origin instead of its anchor
             // point, so the same numbers give a translation of plain (10, 10).
             n->ignoreAnchorPointForPosition(true);
         },
         {1, 0, 0, 1, 10, 10}},
        {"rotation 90 turns clockwise", [](GXNode* n) { n->setRotation(90); }, {0, -1, 1, 0, 0, 0}},
        {"scale",
         [](GXNode* n) {
             // The content size is left at zero here, so there is no anchor offset, and the
             // position (5, 6) appears in the translation without being scaled.
             n->setScale(2, 3);
             n->setPosition(5, 6);
         },
         {2, 0, 0, 3, 5, 6}},
        {"skew x 45", [](GXNode* n) { n->setSkewX(45); }, {1, 0, 1, 1, 0, 0}},
        {"skew around the anchor",
         [](GXNode* n) {
             // The skew sends (x, y) to (x, y + x), so the anchor at (10, 0) lands on (10, 10). It
             // has to end up at the position (0, 0), which takes a translation of (-10, -10).
             n->setSkewY(45);
             n->setContentSize(GXSize(10, 10));
             n->setAnchorPoint(GXPoint(1, 0));
         },
         {1, 1, 0, 1, -10, -10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new node for each case, so that no property or cached matrix carries over from the
        // case before.
        auto* node = GXNode::create();
        c.set(node);
        const GXAffineTransform& e = c.expected;
        expectTransform(node->nodeToParentTransform(), e.a, e.b, e.c, e.d, e.tx, e.ty);
        const GXAffineTransform round =
            affineTransformConcat(node->nodeToParentTransform(), node->parentToNodeTransform());
        // A transform followed by its inverse has to give the identity. This needs cases that can
        // be inverted, so a scale of 0 can't be added to the table.
        expectTransform(round, 1, 0, 0, 1, 0, 0);
    }
}

TEST_F(NodeTest, TransformCacheAndWorldConversions) {
    auto* parent = GXNode::create();
    auto* child = GXNode::create();
    parent->addChild(child);
    parent->setPosition(100, 50);
    parent->setScale(2);
    child->setPosition(10, 5);
    const GXPoint world = child->convertToWorldSpace(GXPoint(1, 1));
    // The point (1, 1) moves by the child's position to (11, 6), is doubled by the parent's scale
    // to (22, 12), and moves by the parent's position to (122, 62).
    EXPECT_NEAR(world.x, 100 + 2 * 11, 1e-4f);
    EXPECT_NEAR(world.y, 50 + 2 * 6, 1e-4f);
    const GXPoint back = child->convertToNodeSpace(world);
    EXPECT_NEAR(back.x, 1, 1e-4f);
    EXPECT_NEAR(back.y, 1, 1e-4f);

    // The additional transform lasts until the next rebuild; setting the anchor point it
    // already has does not rebuild.
    child->setAdditionalTransform(affineTransformMake(1, 0, 0, 1, 7, 0));
    // The child's own x of 10 plus the additional 7.
    EXPECT_NEAR(child->nodeToParentTransform().tx, 17, 1e-4f);
    child->setAnchorPoint(child->getAnchorPoint());
    EXPECT_NEAR(child->nodeToParentTransform().tx, 17, 1e-4f);
    // The position is the one it already has, yet setting it still forces a rebuild, unlike the
    // anchor point above.
    child->setPosition(10, 5);  // rebuilt without the additional transform
    EXPECT_NEAR(child->nodeToParentTransform().tx, 10, 1e-4f);

    const GXRect box = [&] {
        auto* n = GXNode::create();
        n->setContentSize(GXSize(10, 20));
        n->setRotation(90);
        return n->boundingBox();
    }();
    // A quarter turn swaps the sides: the 10 by 20 content fills a box 20 wide and 10 high.
    EXPECT_NEAR(box.size.width, 20, 1e-4f);
    EXPECT_NEAR(box.size.height, 10, 1e-4f);
}

TEST_F(NodeTest, ChildrenSortByZThenArrival) {
    auto* parent = GXNode::create();
    std::vector<ProbeNode*> kids;
    // Two pairs share a z, children 0 and 3 at 1 and children 2 and 4 at 0, so the result also
    // depends on the order of arrival. Tags are 100 plus the index.
    const int zs[] = {1, -1, 0, 1, 0};
    for (int i = 0; i < 5; ++i) {
        kids.push_back(ProbeNode::create("k"));
        parent->addChild(kids.back(), zs[i], 100 + i);
    }
    parent->sortAllChildren();
    // Reads the children array as it stands. The order is meaningful after sortAllChildren, which
    // is why each change below is followed by a sort.
    auto order = [&] {
        std::vector<int> tags;
        for (GXObject* o : *parent->getChildren()) tags.push_back(static_cast<GXNode*>(o)->getTag());
        return tags;
    };
    // z -1 gives 101, z 0 gives 102 then 104 as they arrived, and z 1 gives 100 then 103.
    EXPECT_EQ(order(), (std::vector<int>{101, 102, 104, 100, 103}));
    // A reorder to an equal z puts the child after its equal-z siblings.
    parent->reorderChild(kids[2], 0);
    parent->sortAllChildren();
    EXPECT_EQ(order(), (std::vector<int>{101, 104, 102, 100, 103}));
    kids[0]->setZOrder(-5);
    parent->sortAllChildren();
    EXPECT_EQ(order().front(), 100);

    EXPECT_EQ(parent->getChildByTag(103), kids[3]);
    EXPECT_EQ(parent->getChildByTag(7), nullptr);
    parent->removeChildByTag(103);
    // No child has this tag, so nothing is removed and the count drops from 5 to 4 through the
    // call above alone.
    parent->removeChildByTag(7);
    EXPECT_EQ(parent->getChildrenCount(), 4u);
    EXPECT_EQ(kids[3]->getParent(), nullptr);
}

TEST_F(NodeTest, ChildWithAParentOrAnAncestorIsRefusedWithALogLine) {
    // Captures the log for the whole test, so that the number of refusals can be compared with the
    // number of lines.
    platform::LogCapture log;
    auto* root = GXNode::create();
    auto* mid = GXNode::create();
    auto* leaf = GXNode::create();
    auto* other = GXNode::create();
    root->addChild(mid);
    mid->addChild(leaf);

    other->addChild(leaf);  // already has a parent
    EXPECT_EQ(other->getChildrenCount(), 0u);
    EXPECT_EQ(leaf->getParent(), mid);
    // Accepting this would close the loop root, mid, leaf, root, and a recursive walk of the tree
    // would not end.
    leaf->addChild(root);  // an ancestor
    leaf->addChild(leaf);  // itself
    EXPECT_EQ(leaf->getChildrenCount(), 0u);
    EXPECT_EQ(root->getParent(), nullptr);
    // Each of the three refused calls logs one line, and the two valid additions log none.
    EXPECT_EQ(log.lines().size(), 3u);

    // Removed first, it can move.
    leaf->removeFromParentAndCleanup(false);
    other->addChild(leaf);
    EXPECT_EQ(leaf->getParent(), other);
}

TEST_F(NodeTest, RunningStateFollowsTheTree) {
    std::vector<std::string> log;
    auto* parent = ProbeNode::create("p", &log);
    auto* child = ProbeNode::create("c", &log);
    parent->addChild(child);
    EXPECT_TRUE(log.empty());  // not running: no callbacks
    // No director runs this tree, so the test sends the callbacks that a scene switch would
    // otherwise send.
    parent->onEnter();
    parent->onEnterTransitionDidFinish();
    EXPECT_TRUE(child->isRunning());
    // Entering goes down the tree parent first, and the end of the transition is a separate second
    // pass over it.
    EXPECT_EQ(log, (std::vector<std::string>{"p:enter", "c:enter", "p:enterDone", "c:enterDone"}));

    log.clear();
    auto* late = ProbeNode::create("l", &log);
    parent->addChild(late);  // added to a running node: enters at once
    EXPECT_EQ(log, (std::vector<std::string>{"l:enter", "l:enterDone"}));

    // Removal without cleanup keeps the actions paused; with cleanup they go.
    auto* action = RecordingAction::create(5);
    late->runAction(action);
    log.clear();
    // Keeps the node alive while it has no parent; the matching release comes after the last check
    // on it.
    late->retain();
    parent->removeChild(late, false);
    EXPECT_EQ(log, (std::vector<std::string>{"l:exitStart", "l:exit"}));
    EXPECT_EQ(late->numberOfRunningActions(), 1u);
    // The action manager is stepped by the scheduler, so this would update the action if it were
    // not paused.
    scheduler()->update(0.1f);
    EXPECT_TRUE(action->times.empty());
    parent->addChild(late);
    scheduler()->update(0.1f);
    // Adding the node back resumed the same action, which takes its first step now.
    EXPECT_EQ(action->times.size(), 1u);
    log.clear();
    // Without a second argument, removal includes cleanup, as the log and the action count show.
    parent->removeChild(late);
    EXPECT_EQ(log, (std::vector<std::string>{"l:exitStart", "l:exit", "l:cleanup"}));
    EXPECT_EQ(late->numberOfRunningActions(), 0u);
    late->release();

    log.clear();
    parent->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(log, (std::vector<std::string>{"c:exitStart", "c:exit", "c:cleanup"}));
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    // The parent was entered by hand and belongs to no scene, so it also has to be taken down by
    // hand, while the log it writes to still exists.
    parent->onExit();
    parent->cleanup();
}

TEST_F(NodeTest, OpacityAndColourCascade) {
    auto* parent = GXNodeRGBA::create();
    auto* child = GXNodeRGBA::create();
    auto* plain = GXNode::create();
    parent->addChild(child);
    // A child without the colour interface, there to show that the cascade passes over such nodes.
    parent->addChild(plain);
    parent->setCascadeOpacityEnabled(true);
    child->setCascadeOpacityEnabled(true);
    parent->setOpacity(128);
    EXPECT_EQ(parent->getDisplayedOpacity(), 128);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    child->setOpacity(128);
    // The displayed value is the child's own opacity times the parent's displayed one over 255:
    // 128 * 128 / 255 is 64.25, stored as 64. The child's own 128 stays as it was set.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(child->getOpacity(), 128);

    // Colour passes on only while the parent's cascade flag is on.
    parent->setColor(_gxColorRGB{255, 128, 0});
    EXPECT_EQ(child->getDisplayedColor().g, 255);
    parent->setCascadeColorEnabled(true);
    // Set again now that the flag is on. The child's own colour is white, so its displayed green
    // is 255 * 128 / 255 = 128.
    parent->setColor(_gxColorRGB{255, 128, 0});
    EXPECT_EQ(child->getDisplayedColor().r, 255);
    EXPECT_EQ(child->getDisplayedColor().g, 128);
    EXPECT_EQ(child->getDisplayedColor().b, 0);
    EXPECT_EQ(child->getColor().g, 255);
    // The interface can be reached from a plain node pointer at run time, which tells colour-aware
    // nodes from others.
    EXPECT_NE(dynamic_cast<GXRGBAProtocol*>(static_cast<GXNode*>(child)), nullptr);
    EXPECT_EQ(dynamic_cast<GXRGBAProtocol*>(plain), nullptr);
}

TEST_F(NodeTest, NodeOnlyHeldByTheSchedulerLivesUntilUnscheduled) {
    int destroyed = 0;
    struct Watched : public GXNode {
        int* counter = nullptr;
        // Writes through the pointer, so the counter has to be set before the last reference goes.
        ~Watched() override { ++*counter; }
    };
    // Made with new and not autoreleased, so the test holds the one reference and the pool can't
    // keep the node alive.
    auto* node = new Watched();
    node->counter = &destroyed;
    node->onEnter();
    node->scheduleUpdate();
    // The test gives up its own reference; the one taken by the scheduler is now the last.
    node->release();
    EXPECT_EQ(destroyed, 0);
    // This drops the last reference, so the node is destroyed during a call on itself and the
    // pointer must not be used afterwards.
    node->unscheduleUpdate();
    EXPECT_EQ(destroyed, 1);

    // The same through the action manager, ended by the node's own cleanup.
    auto* held = new Watched();
    held->counter = &destroyed;
    held->onEnter();
    held->scheduleUpdate();
    held->runAction(RecordingAction::create(5));
    held->release();
    EXPECT_EQ(destroyed, 1);
    // Cleanup ends both the scheduled update and the action. The references of both go with them,
    // so the node is gone when the call returns.
    held->cleanup();
    EXPECT_EQ(destroyed, 2);
}

}  // namespace
