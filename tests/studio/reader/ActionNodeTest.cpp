// Timeline nodes, objects and the shared action manager on a running director under a
// manual clock, with widgets in a touch group.
#include "engine/scene/SceneTestSupport.h"

#include "engine/GXArray.h"
#include "engine/actions/GXMoveTo.h"
#include "engine/actions/GXSequence.h"
#include "engine/actions/GXSpawn.h"
#include "engine/layers_scenes/GXScene.h"
#include "studio/gui/Layout.h"
#include "studio/gui/TouchGroup.h"
#include "studio/reader/ActionFrame.h"
#include "studio/reader/ActionManager.h"
#include "studio/reader/ActionNode.h"
#include "studio/reader/ActionObject.h"
#include "studio/reader/JsonFieldHelper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using namespace gx;
using namespace gx::extension;

namespace {

// Runs timeline nodes against real widgets: a scene with a touch group holds a root layout of
// action tag 1 and its child of tag 7, and JSON entries bind to them by tag. Nodes are either
// played, with frame() advancing the manual clock and turning the director's loop, or set directly
// with updateToTime(). The last cases go up a level, to action objects and to the manager that
// stores them by file name. parse() reuses one document, so its result has to be read before the
// next call.
class ActionNodeTest : public scenetest::DirectorGLTest {
protected:
    void SetUp() override {
        scenetest::DirectorGLTest::SetUp();
        // A fatal failure in the base only leaves the base's own SetUp(), so without this check
        // the lines below would go on with a director that may not be ready.
        if (HasFatalFailure()) return;
        m_director->setProjection(kGXDirectorProjection2D);
        m_scene = GXScene::create();
        m_group = ui::TouchGroup::create();
        m_scene->addChild(m_group);
        m_root = ui::Layout::create();
        m_root->setActionTag(1);
        m_child = ui::Layout::create();
        m_child->setActionTag(7);
        m_root->addChild(m_child);
        m_group->addWidget(m_root);
        m_director->runWithScene(m_scene);
        // One turn of the loop lets the scene take over before a test begins, so later frames go
        // to the actions.
        m_director->mainLoop();
    }
    void frame(double seconds) {
        // The whole step reaches the loop as one tick: frame(0.5) moves the clock by 500,000,000
        // ns and then turns the loop once.
        m_clock->advance(std::chrono::nanoseconds(static_cast<long long>(seconds * 1e9)));
        m_director->mainLoop();
    }
    const rapidjson::Value& parse(const std::string& text) {
        JsonFieldHelper::parseDocument(m_doc, text.data(), text.size());
        return m_doc;
    }
    void TearDown() override {
        // Gives back the reference that new left with the test. It comes before the base tears
        // down, while the engine still stands.
        for (ActionNode* n : m_nodes) n->release();
        scenetest::DirectorGLTest::TearDown();
    }
    // A node read from one "actionnodelist" entry, bound under the root; it lives as long as
    // the test (frames drain the autorelease pool).
    ActionNode* node(const std::string& text) {
        auto* made = new ActionNode();
        // The node goes into the list before it is initialised, so TearDown() releases it whatever
        // happens in between.
        m_nodes.push_back(made);
        made->initFromJson(parse(text), m_root);
        return made;
    }

    // Fixture members are built before SetUp() runs, so the manual clock is already in place when
    // the director starts.
    platform::ScopedManualClock m_clock;
    rapidjson::Document m_doc;
    GXScene* m_scene = nullptr;
    ui::TouchGroup* m_group = nullptr;
    ui::Layout* m_root = nullptr;
    ui::Layout* m_child = nullptr;
    std::vector<ActionNode*> m_nodes;
};

// With 0.1 s per frame, the ten frames last one second and carry the widget from (10,20) to
// (110,70).
const char* const kMoveNode = R"({"ActionTag": 7, "actionframelist": [
    {"frameid": 0, "positionx": 10, "positiony": 20},
    {"frameid": 10, "positionx": 110, "positiony": 70}]})";

TEST_F(ActionNodeTest, OneFrameEntryAddsAKeyFramePerPresentValue) {
    ActionNode* n = node(R"({"ActionTag": 7, "actionframelist": [
        {"frameid": 4, "tweenType": 2, "tweenParameter": [1, 2], "positionx": 3, "positiony": 4,
         "scalex": 2, "scaley": 3, "opacity": 100}]})");
    EXPECT_EQ(n->getActionTag(), 7);
    EXPECT_EQ(n->getTarget(), m_child);
    // The entry has a position, a scale and an opacity but no rotation and no colour, so two of
    // the five lists stay empty. They must still exist.
    const unsigned int expected[kKeyframeMax] = {1, 1, 0, 0, 1};
    for (int type = 0; type < kKeyframeMax; ++type) {
        SCOPED_TRACE(type);
        GXArray* list = n->getFrameList(type);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), expected[type]);
        if (list->count() == 0) continue;
        auto* f = static_cast<ActionFrame*>(list->objectAtIndex(0));
        // The list index and the frame type share one numbering, and each frame made from the
        // entry gets the entry's index, easing code and parameters.
        EXPECT_EQ(f->getFrameType(), type);
        EXPECT_EQ(f->getFrameIndex(), 4);
        EXPECT_EQ(f->getEasingType(), 2);
        EXPECT_EQ(f->getEasingParameters(), (std::vector<float>{1, 2}));
    }
    EXPECT_EQ(n->getFrameList(5), nullptr);
    auto* move = static_cast<ActionMoveFrame*>(n->getFrameList(kKeyframeMove)->objectAtIndex(0));
    EXPECT_FLOAT_EQ(move->getPosition().x, 3);
    EXPECT_FLOAT_EQ(move->getPosition().y, 4);
    auto* fade = static_cast<ActionFadeFrame*>(n->getFrameList(kKeyframeFade)->objectAtIndex(0));
    EXPECT_EQ(fade->getOpacity(), 100);

    ActionNode* rest = node(R"({"ActionTag": 7, "actionframelist": [
        {"frameid": 2, "rotation": 45, "colorr": 300, "colorg": 20}]})");
    ASSERT_EQ(rest->getFrameList(kKeyframeRotate)->count(), 1u);
    ASSERT_EQ(rest->getFrameList(kKeyframeTint)->count(), 1u);
    // Any colour key is enough for a tint frame. The missing colorb reads as 0, and 300 keeps only
    // its low byte: 300 - 256 = 44.
    auto* tint = static_cast<ActionTintFrame*>(rest->getFrameList(kKeyframeTint)->objectAtIndex(0));
    EXPECT_EQ(tint->getColor().r, 44);  // cut to a byte
    EXPECT_EQ(tint->getColor().g, 20);
    EXPECT_EQ(tint->getColor().b, 0);
}

TEST_F(ActionNodeTest, MoveKeyFramesBuildASequenceAndPlayMovesTheWidget) {
    ActionNode* n = node(kMoveNode);
    n->setUnitTime(0.1f);
    GXSpawn* spawn = n->getSpawn();
    ASSERT_NE(spawn, nullptr);
    // Only the move list has frames, so the sequence is the first branch of the spawn.
    auto* sequence = dynamic_cast<GXSequence*>(spawn->getOne());
    ASSERT_NE(sequence, nullptr);
    auto* first = dynamic_cast<GXMoveTo*>(sequence->getAction(0));
    auto* second = dynamic_cast<GXMoveTo*>(sequence->getAction(1));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The first frame has no stretch before it, so its move takes practically no time. The second
    // takes (10 - 0) * 0.1 = 1 s.
    EXPECT_NEAR(first->getDuration(), 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(second->getDuration(), 1.0f);

    // A node that was never played counts as done.
    EXPECT_TRUE(n->isDone());
    n->play();
    ASSERT_NE(n->getRunningAction(), nullptr);
    EXPECT_FALSE(n->isDone());
    frame(0.0);  // an action's first tick starts it
    frame(0.5);
    // Halfway through, only the bounds are checked. The next step brings the total to 1.1 s, past
    // the one-second move, and there the end position must be exact.
    EXPECT_GT(m_child->getPosition().x, 10.0f);
    EXPECT_LT(m_child->getPosition().x, 110.0f);
    frame(0.6);
    EXPECT_FLOAT_EQ(m_child->getPosition().x, 110.0f);
    EXPECT_FLOAT_EQ(m_child->getPosition().y, 70.0f);
    EXPECT_TRUE(n->isDone());
}

TEST_F(ActionNodeTest, StopHaltsThePlayingAction) {
    ActionNode* n = node(kMoveNode);
    n->play();
    frame(0.0);
    frame(0.5);
    // The position is taken in mid-move, so an action that was still running would change it
    // during the next 0.6 s.
    const float x = m_child->getPosition().x;
    n->stop();
    frame(0.6);
    EXPECT_FLOAT_EQ(m_child->getPosition().x, x);
}

TEST_F(ActionNodeTest, ANodeWithoutItsWidgetBuildsAndPlaysNothing) {
    ActionNode* n = node(R"({"ActionTag": 99, "actionframelist": [
        {"frameid": 0, "positionx": 10, "positiony": 20},
        {"frameid": 10, "positionx": 110, "positiony": 70}]})");
    EXPECT_EQ(n->getTarget(), nullptr);
    EXPECT_EQ(n->rebuildAction(), nullptr);
    // A position that the timeline does not contain serves as a marker: neither playing nor
    // updateToTime() may move a widget whose tag is not 99.
    m_child->setPosition(GXPoint(1, 2));
    n->play();
    EXPECT_EQ(n->getRunningAction(), nullptr);
    EXPECT_TRUE(n->isDone());
    frame(0.0);
    frame(1.5);
    EXPECT_FLOAT_EQ(m_child->getPosition().x, 1.0f);
    n->updateToTime(0.5f);
    EXPECT_FLOAT_EQ(m_child->getPosition().x, 1.0f);

    // The root itself can be the target, and a later root without the tag keeps it.
    ActionNode* rootNode = node(R"({"ActionTag": 1})");
    EXPECT_EQ(rootNode->getTarget(), m_root);
    // The child has tag 7 and not 1, so the search under it finds nothing and the earlier target
    // stays. A null root leaves it alone as well.
    rootNode->attachToRoot(m_child);
    EXPECT_EQ(rootNode->getTarget(), m_root);
    rootNode->attachToRoot(nullptr);
    EXPECT_EQ(rootNode->getTarget(), m_root);
}

TEST_F(ActionNodeTest, UpdateToTimeSetsTheWidgetToTheTimelineState) {
    // The result field is what updateToTime() has to return. The x, y and scaleX fields are the
    // widget's state afterwards, which can change even when the result is false.
    struct Case {
        const char* name;
        const char* node;
        float time;
        bool result;
        float x, y, scaleX;
    };
    // Frames last 0.1 s here. At 0.5 s the move is half done: 10 + 50 = 60 and 20 + 25 = 45. At
    // 0.2 s, frame 5 still lies ahead, so its position is applied whole with a false result. At
    // 1.0 s, frames 0 and 2 are both past and the widget keeps its own (5,6).
    const Case cases[] = {
        {"between two move frames", kMoveNode, 0.5f, true, 60, 45, 1},
        {"on a frame", kMoveNode, 1.0f, true, 110, 70, 1},
        {"before the first frame", R"({"ActionTag": 7, "actionframelist": [
            {"frameid": 5, "positionx": 30, "positiony": 40}]})",
         0.2f, false, 30, 40, 1},
        {"last list not reached although the first matched", R"({"ActionTag": 7, "actionframelist": [
            {"frameid": 0, "positionx": 10, "positiony": 20},
            {"frameid": 20, "scalex": 3, "scaley": 3}]})",
         0.0f, false, 10, 20, 3},
        {"every frame before the time", R"({"ActionTag": 7, "actionframelist": [
            {"frameid": 0, "positionx": 10, "positiony": 20},
            {"frameid": 2, "positionx": 50, "positiony": 60}]})",
         1.0f, false, 5, 6, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one widget, so each starts from the same known state. The last case
        // expects exactly these values back.
        m_child->setPosition(GXPoint(5, 6));
        m_child->setScale(1.0f);
        ActionNode* n = node(c.node);
        EXPECT_EQ(n->updateToTime(c.time), c.result);
        EXPECT_NEAR(m_child->getPosition().x, c.x, 1e-3);
        EXPECT_NEAR(m_child->getPosition().y, c.y, 1e-3);
        EXPECT_NEAR(m_child->getScaleX(), c.scaleX, 1e-5);
    }
}

TEST_F(ActionNodeTest, UpdateToTimeAppliesTheFrameEasingAndRotationDifference) {
    // The easing stands on the later frame and shapes the stretch that leads to it. Halfway,
    // quadratic-in gives 0.5 * 0.5 = 0.25, so 15 of the 60 degrees are added to 30.
    ActionNode* n = node(R"({"ActionTag": 7, "actionframelist": [
        {"frameid": 0, "rotation": 30},
        {"frameid": 10, "rotation": 90, "tweenType": 4}]})");
    m_child->setRotation(0);
    EXPECT_TRUE(n->updateToTime(0.5f));
    // The first frame fully (30), then a quadratic-in quarter of the 60 degrees.
    EXPECT_NEAR(m_child->getRotation(), 45.0f, 1e-3);
}

TEST_F(ActionNodeTest, FirstAndLastFrameIndices) {
    ActionNode* empty = node(R"({"ActionTag": 7})");
    EXPECT_EQ(empty->getFirstFrameIndex(), 0);
    EXPECT_EQ(empty->getLastFrameIndex(), 0);
    // The indices are taken across the lists: positions span 3 to 8 and opacities 5 to 12, so the
    // first is 3 and the last 12.
    ActionNode* n = node(R"({"ActionTag": 7, "actionframelist": [
        {"frameid": 3, "positionx": 0}, {"frameid": 8, "positionx": 1},
        {"frameid": 5, "opacity": 1}, {"frameid": 12, "opacity": 2}]})");
    EXPECT_EQ(n->getFirstFrameIndex(), 3);
    EXPECT_EQ(n->getLastFrameIndex(), 12);
}

// The first action has two nodes with different spans. The second has neither name nor loop, and
// its node has no frames.
const char* const kAnimation = R"({"actionlist": [
    {"name": "slide", "loop": true, "unittime": 0.2, "actionnodelist": [
        {"ActionTag": 7, "actionframelist": [{"frameid": 2, "positionx": 0}, {"frameid": 12, "positionx": 50}]},
        {"ActionTag": 1, "actionframelist": [{"frameid": 0, "opacity": 0}, {"frameid": 4, "opacity": 255}]}]},
    {"unittime": 0.1, "actionnodelist": [{"ActionTag": 7}]}]})";

TEST_F(ActionNodeTest, ManagerStoresActionsByFileNameAndReplacesThemOnReload) {
    ActionManager* manager = ActionManager::sharedInstance();
    ASSERT_EQ(manager, ActionManager::sharedInstance());
    manager->loadActionsFromJson("ui/panels/main.json", parse(kAnimation), m_root);
    GXArray* actions = manager->actionsForFile("main.json");
    ASSERT_NE(actions, nullptr);
    // Only the part after the last slash is the key, so files of the same name in different
    // directories share one entry.
    EXPECT_EQ(manager->actionsForFile("other/main.json"), actions);
    ASSERT_EQ(actions->count(), 2u);

    auto* slide = static_cast<ActionObject*>(actions->objectAtIndex(0));
    EXPECT_EQ(slide->getName(), "slide");
    EXPECT_TRUE(slide->getLoop());
    EXPECT_FLOAT_EQ(slide->getUnitTime(), 0.2f);
    EXPECT_FLOAT_EQ(slide->getTotalTime(), 10 * 0.2f);  // the longer span: frames 2 to 12
    ASSERT_EQ(slide->getActionNodes()->count(), 2u);
    auto* moving = static_cast<ActionNode*>(slide->getActionNodes()->objectAtIndex(0));
    EXPECT_EQ(moving->getTarget(), m_child);
    EXPECT_FLOAT_EQ(moving->getUnitTime(), 0.2f);
    auto* fading = static_cast<ActionNode*>(slide->getActionNodes()->objectAtIndex(1));
    EXPECT_EQ(fading->getTarget(), m_root);

    // Missing keys give an empty name and no loop, and a node without frames adds no time.
    auto* unnamed = static_cast<ActionObject*>(actions->objectAtIndex(1));
    EXPECT_EQ(unnamed->getName(), "");
    EXPECT_FALSE(unnamed->getLoop());
    EXPECT_FLOAT_EQ(unnamed->getTotalTime(), 0.0f);

    moving->play();
    frame(0.0);
    frame(1.0);
    frame(1.1);  // the 2 s move of frames 2 to 12 at 0.2 s each
    EXPECT_FLOAT_EQ(m_child->getPosition().x, 50.0f);

    manager->loadActionsFromJson("main.json", parse(R"({"actionlist": [{"name": "other"}]})"), m_root);
    // The list is fetched again after the reload, and the pointers taken from the earlier one are
    // not used any more.
    GXArray* replaced = manager->actionsForFile("main.json");
    ASSERT_NE(replaced, nullptr);
    ASSERT_EQ(replaced->count(), 1u);
    EXPECT_EQ(static_cast<ActionObject*>(replaced->objectAtIndex(0))->getName(), "other");
    EXPECT_EQ(manager->actionsForFile("never-loaded.json"), nullptr);

    // A document whose top value is an array still registers its name, with an empty list. That
    // differs from a name that was never loaded, which gives null.
    manager->loadActionsFromJson("bad.json", parse("[1, 2]"), nullptr);
    ASSERT_NE(manager->actionsForFile("bad.json"), nullptr);
    EXPECT_EQ(manager->actionsForFile("bad.json")->count(), 0u);
}

TEST_F(ActionNodeTest, ActionObjectUnitTimeReachesItsNodes) {
    auto* object = new ActionObject();
    // No frame runs in this test, so the autorelease pool is not drained while the object is in
    // use.
    object->autorelease();
    object->initFromJson(parse(R"({"name": "a", "unittime": 0.1, "actionnodelist": [
        {"ActionTag": 7, "actionframelist": [{"frameid": 0, "positionx": 0}, {"frameid": 10, "positionx": 50}]}]})"),
                         m_root);
    EXPECT_FLOAT_EQ(object->getTotalTime(), 1.0f);
    // The new unit time has to reach nodes that already exist: their ten frames now take 10 * 0.5
    // = 5 s, both in the node's spawn and in the object's total.
    object->setUnitTime(0.5f);
    auto* n = static_cast<ActionNode*>(object->getActionNodes()->objectAtIndex(0));
    EXPECT_FLOAT_EQ(n->getUnitTime(), 0.5f);
    EXPECT_FLOAT_EQ(n->getSpawn()->getDuration(), 5.0f);
    EXPECT_FLOAT_EQ(object->getTotalTime(), 5.0f);
}

}  // namespace
