// The widget base on a running director with a 320×480 GL surface: sizes and positions kept in
// step with the parent, the touch flow, the child and node bookkeeping, and cloning.
#include "engine/scene/SceneTestSupport.h"

#include "engine/GXArray.h"
#include "engine/GXTouch.h"
#include "engine/layers_scenes/GXScene.h"
#include "studio/gui/LayoutParameter.h"
#include "studio/gui/Widget.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

using namespace gx;
using namespace gx::ui;

namespace {

// A widget with a renderer node of a fixed content size, counting its draws and recording the
// child touch events that reach it.
class ProbeWidget : public Widget {
public:
    static ProbeWidget* create() {
        return gxCreateWith(new ProbeWidget(), [](ProbeWidget* w) { return w->init(); });
    }
    // The widget takes this as its size for as long as it follows its content, so tests can
    // foretell the result: 30×20.
    const GXSize& getContentSize() override { return rendererSize; }
    void draw() override { ++draws; }
    // The event is recorded before the base passes it on to the next widget ancestor. Without the
    // base call the climb would end at this widget.
    void onChildTouchEvent(TouchEventType event, Widget* sender, const GXPoint& point) override {
        childEvents.push_back(event);
        Widget::onChildTouchEvent(event, sender, point);
    }
    GXNode* renderer() const { return m_renderer; }

    GXSize rendererSize{30.0f, 20.0f};
    int draws = 0;
    std::vector<TouchEventType> childEvents;

protected:
    // The renderer is added through the node base class, not through Widget::addChild or addNode.
    // It is therefore drawn with the widget but counted neither as a widget child nor as a plain
    // node, and removing all of either leaves it in place.
    void createRenderer() override {
        m_renderer = GXNode::create();
        GXNodeRGBA::addChild(m_renderer, -1, -1);
    }
    // clone() builds its copy from this instance, so the copy is a ProbeWidget too and not a bare
    // Widget.
    Widget* newCloneInstance() override { return ProbeWidget::create(); }

private:
    // Not owned here: the node tree holds the renderer.
    GXNode* m_renderer = nullptr;
};

// The touch listener: records (sender, event).
class Listener : public GXObject {
public:
    void onTouch(GXObject* sender, TouchEventType event) {
        senders.push_back(sender);
        events.push_back(event);
    }
    // Both vectors grow together, but a test may clear only the events, after which their indexes
    // no longer match.
    std::vector<GXObject*> senders;
    std::vector<TouchEventType> events;
};

// A widget of its own size (not following its renderer).
ProbeWidget* sized(float w, float h) {
    ProbeWidget* widget = ProbeWidget::create();
    // While the widget follows its content, its size would stay at the renderer's 30×20 whatever
    // is set.
    widget->setIgnoreSize(false);
    widget->setSize(GXSize(w, h));
    return widget;
}

// Widgets alone need only the director; running scenes and touches need the GL view too.
using WidgetTest = scenetest::DirectorTest;

// The percentage tests need a running tree, since the setters work out their counterpart values
// there. The touch helpers build touches that are handed straight to a widget, with no dispatcher
// between.
class WidgetGLTest : public scenetest::SceneGLTest {
protected:
    // Starts the scene and draws one frame.
    void run() {
        m_director->runWithScene(m_scene);
        m_director->mainLoop();
    }
    void frame() { m_director->mainLoop(); }

    // A touch whose world location is (x, y).
    GXTouch* touchAt(float x, float y) {
        // The touch belongs to the autorelease pool, so it is good until the next main loop pass.
        // Tests call frame() before they make a touch or after they are done with it.
        auto* touch = new GXTouch();
        touch->autorelease();
        moveTo(touch, x, y);
        return touch;
    }
    void moveTo(GXTouch* touch, float x, float y) {
        // Touch info is in view coordinates with y downwards, and getLocation turns it back: world
        // y 215 goes in as 265 on a height of 480. The two checks below stop a wrong conversion
        // from passing as a widget error.
        touch->setTouchInfo(0, x, m_director->getWinSize().height - y);
        const GXPoint location = touch->getLocation();
        EXPECT_NEAR(location.x, x, 1e-3);
        EXPECT_NEAR(location.y, y, 1e-3);
    }
};

void expectSize(const GXSize& size, float w, float h) {
    EXPECT_FLOAT_EQ(size.width, w);
    EXPECT_FLOAT_EQ(size.height, h);
}

void expectPoint(const GXPoint& point, float x, float y) {
    EXPECT_FLOAT_EQ(point.x, x);
    EXPECT_FLOAT_EQ(point.y, y);
}

// Touch is off by default, so each touch test has to enable it. A plain widget has no separate
// renderer and names itself as its renderer node.
TEST_F(WidgetTest, NewWidgetDefaults) {
    Widget* widget = Widget::create();
    ASSERT_NE(widget, nullptr);
    EXPECT_STREQ(widget->getName(), "default");
    EXPECT_EQ(widget->getDescription(), "Widget");
    EXPECT_TRUE(widget->isEnabled());
    EXPECT_TRUE(widget->isBright());
    EXPECT_FALSE(widget->isTouchEnabled());
    EXPECT_EQ(widget->getBrightStyle(), BRIGHT_NORMAL);
    EXPECT_TRUE(widget->isIgnoreContentAdaptWithSize());
    expectPoint(widget->getAnchorPoint(), 0.5f, 0.5f);
    EXPECT_EQ(widget->getWidgetType(), WidgetTypeWidget);
    EXPECT_EQ(widget->getRendererNode(), widget);
    EXPECT_EQ(widget->getChildrenCount(), 0u);
    EXPECT_EQ(widget->getLayoutParameter(LAYOUT_PARAMETER_LINEAR), nullptr);
}

TEST_F(WidgetGLTest, SizePercentFollowsTheParent) {
    ProbeWidget* parent = sized(200, 100);
    // The child starts at 0×0, so any size it shows later must come from its percentages.
    ProbeWidget* child = sized(0, 0);
    child->setSizeType(SIZE_PERCENT);
    child->setSizePercent(GXPoint(0.5f, 0.5f));
    parent->addChild(child);
    m_scene->addChild(parent);
    run();
    // Half of 200×100 gives 100×50.
    expectSize(child->getSize(), 100, 50);
    // Resizing the parent updates the child within the call; no frame is run before the check.
    parent->setSize(GXSize(400, 200));
    expectSize(child->getSize(), 200, 100);
    // While running the setter computes at once.
    child->setSizePercent(GXPoint(0.25f, 1.0f));
    // 0.25 of 400 is 100, and 1.0 of 200 is 200.
    expectSize(child->getSize(), 100, 200);
    parent->setSize(GXSize(0, 0));
    expectSize(child->getSize(), 0, 0);
}

// The reverse of the percent case: the size is what the child keeps, and its share of the parent
// is worked out from it. 50 of 200 and 25 of 100 both give 0.25.
TEST_F(WidgetGLTest, AbsoluteSizeKeepsItsPercentInStep) {
    ProbeWidget* parent = sized(200, 100);
    ProbeWidget* child = sized(50, 25);
    parent->addChild(child);
    m_scene->addChild(parent);
    run();
    expectPoint(child->getSizePercent(), 0.25f, 0.25f);
    child->setSize(GXSize(100, 100));
    // 100 of 200 is 0.5, and 100 of 100 is 1.0.
    expectPoint(child->getSizePercent(), 0.5f, 1.0f);
    // A parent without a size gives zero percentages, never a division by zero.
    parent->setSize(GXSize(0, 0));
    expectPoint(child->getSizePercent(), 0.0f, 0.0f);
    expectSize(child->getSize(), 100, 100);
    // The zero guard is needed in two places: when the parent shrinks to nothing, and here, when
    // the child is resized while the parent has no size.
    child->setSize(GXSize(30, 30));
    expectPoint(child->getSizePercent(), 0.0f, 0.0f);
}

// Two children of one parent show both directions. One keeps its percentage and moves with the
// parent, the other keeps its position and has its percentage worked out again.
TEST_F(WidgetGLTest, PositionPercentFollowsTheParent) {
    ProbeWidget* parent = sized(200, 100);
    ProbeWidget* percent = sized(10, 10);
    percent->setPositionType(POSITION_PERCENT);
    percent->setPositionPercent(GXPoint(0.25f, 0.5f));
    ProbeWidget* absolute = sized(10, 10);
    absolute->setPosition(GXPoint(50, 25));
    parent->addChild(percent);
    parent->addChild(absolute);
    m_scene->addChild(parent);
    run();
    // 0.25 of 200 and 0.5 of 100 both give 50. For the other child, 50 of 200 and 25 of 100 both
    // give 0.25.
    expectPoint(percent->getPosition(), 50, 50);
    expectPoint(absolute->getPositionPercent(), 0.25f, 0.25f);
    parent->setSize(GXSize(400, 200));
    expectPoint(percent->getPosition(), 100, 100);
    expectPoint(absolute->getPosition(), 50, 25);
    // The position has not moved, but the parent is twice as large: 50 of 400 and 25 of 200 are
    // 0.125.
    expectPoint(absolute->getPositionPercent(), 0.125f, 0.125f);
    absolute->setPosition(GXPoint(100, 50));
    expectPoint(absolute->getPositionPercent(), 0.25f, 0.25f);
    percent->setPositionPercent(GXPoint(1.0f, 1.0f));
    expectPoint(percent->getPosition(), 400, 200);
    parent->setSize(GXSize(0, 0));
    expectPoint(percent->getPosition(), 0, 0);
    expectPoint(absolute->getPositionPercent(), 0, 0);
    // Setting a position under a parent without a size must give zero percentages as well, with no
    // division by zero.
    absolute->setPosition(GXPoint(7, 7));
    expectPoint(absolute->getPositionPercent(), 0, 0);
}

TEST_F(WidgetTest, IgnoreSizeFollowsTheRendererAndBack) {
    ProbeWidget* widget = ProbeWidget::create();
    expectSize(widget->getSize(), 30, 20);
    widget->setIgnoreSize(false);
    widget->setSize(GXSize(100, 50));
    expectSize(widget->getSize(), 100, 50);
    widget->setIgnoreSize(true);
    // The size given by the caller is kept as the custom size while the renderer's size is in
    // force, so switching back restores 100×50 without setting it again.
    expectSize(widget->getSize(), 30, 20);
    expectSize(widget->getCustomSize(), 100, 50);
    widget->setIgnoreSize(false);
    expectSize(widget->getSize(), 100, 50);
}

TEST_F(WidgetTest, EdgesInParent) {
    ProbeWidget* widget = sized(100, 50);
    widget->setAnchorPoint(GXPoint(0.25f, 0.5f));
    widget->setPosition(GXPoint(60, 40));
    // The edges follow from position, anchor and size: left is 60 - 0.25 × 100 = 35 and bottom is
    // 40 - 0.5 × 50 = 15. Right and top add the full width and height.
    EXPECT_FLOAT_EQ(widget->getLeftInParent(), 35);
    EXPECT_FLOAT_EQ(widget->getRightInParent(), 135);
    EXPECT_FLOAT_EQ(widget->getBottomInParent(), 15);
    EXPECT_FLOAT_EQ(widget->getTopInParent(), 65);
}

// ---- Touches ----

class TouchTest : public WidgetGLTest {
protected:
    // The parent covers the whole surface from (0, 0), so parent and world coordinates agree for
    // the widget. The scene is run last, when the tree is complete.
    void SetUp() override {
        WidgetGLTest::SetUp();
        if (HasFatalFailure()) return;
        parent = sized(320, 480);
        parent->setAnchorPoint(GXPointZero);
        widget = sized(100, 50);
        widget->setPosition(GXPoint(160, 240));  // covers x 110..210, y 215..265
        widget->setTouchEnabled(true);
        widget->addTouchEventListener(&listener, toucheventselector(Listener::onTouch));
        parent->addChild(widget);
        m_scene->addChild(parent);
        run();
    }

    ProbeWidget* parent = nullptr;
    ProbeWidget* widget = nullptr;
    Listener listener;
};

// Where the finger was at the last move decides how the touch ends: outside the widget it is
// cancelled, inside it is ended. The highlight follows the same rule during the touch.
TEST_F(TouchTest, LeavingAndReturningDecidesEndedOrCancelled) {
    GXTouch* touch = touchAt(160, 240);
    ASSERT_TRUE(widget->onTouchBegan(touch, nullptr));
    EXPECT_EQ(widget->getBrightStyle(), BRIGHT_HIGHLIGHT);
    EXPECT_TRUE(widget->isFocused());
    expectPoint(widget->getTouchStartPos(), 160, 240);
    // x 300 is beyond the right edge at 210, so the move takes the highlight away but does not end
    // the touch.
    moveTo(touch, 300, 240);
    widget->onTouchMoved(touch, nullptr);
    EXPECT_EQ(widget->getBrightStyle(), BRIGHT_NORMAL);
    widget->onTouchEnded(touch, nullptr);
    EXPECT_EQ(listener.events,
              (std::vector<TouchEventType>{TOUCH_EVENT_BEGAN, TOUCH_EVENT_MOVED, TOUCH_EVENT_CANCELED}));

    // Only the events are cleared. The senders of both rounds, 3 and 4 calls, are checked together
    // at the end.
    listener.events.clear();
    GXTouch* again = touchAt(160, 240);
    ASSERT_TRUE(widget->onTouchBegan(again, nullptr));
    moveTo(again, 300, 240);
    widget->onTouchMoved(again, nullptr);
    // Back inside 110..210 by 215..265, so the highlight returns and the end counts as a real one.
    moveTo(again, 170, 250);
    widget->onTouchMoved(again, nullptr);
    EXPECT_EQ(widget->getBrightStyle(), BRIGHT_HIGHLIGHT);
    widget->onTouchEnded(again, nullptr);
    EXPECT_EQ(widget->getBrightStyle(), BRIGHT_NORMAL);
    EXPECT_EQ(listener.events, (std::vector<TouchEventType>{TOUCH_EVENT_BEGAN, TOUCH_EVENT_MOVED, TOUCH_EVENT_MOVED,
                                                            TOUCH_EVENT_ENDED}));
    for (GXObject* sender : listener.senders) EXPECT_EQ(sender, widget);
}

TEST_F(TouchTest, HitRectangleIncludesItsEdges) {
    struct Case {
        float x, y;
        bool hits;
    };
    // The first row holds two corners and two edge points, which must hit; the second row moves
    // half a unit beyond each of the four sides, which must miss.
    const Case cases[] = {
        {110, 215, true},     {210, 265, true},     {210, 240, true},     {160, 265, true},
        {210.5f, 240, false}, {160, 265.5f, false}, {109.5f, 240, false}, {160, 214.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(widget->hitTest(GXPoint(c.x, c.y)), c.hits);
        GXTouch* touch = touchAt(c.x, c.y);
        // onTouchBegan must agree with hitTest for each point, so that the claim rests on the same
        // rectangle.
        EXPECT_EQ(widget->onTouchBegan(touch, nullptr), c.hits);
        // A claimed touch is closed so that the next case starts from a widget at rest.
        if (c.hits) widget->onTouchCancelled(touch, nullptr);
    }
}

TEST_F(TouchTest, TouchDisabledWidgetDoesNotClaim) {
    widget->setTouchEnabled(false);
    EXPECT_FALSE(widget->onTouchBegan(touchAt(160, 240), nullptr));
    EXPECT_TRUE(listener.events.empty());
}

// Disabling covers touch and drawing together. The draw counter is compared before and after a
// frame, as a disabled widget must not be drawn but has to come back once enabled.
TEST_F(TouchTest, DisabledWidgetNeitherTouchesNorDraws) {
    frame();
    EXPECT_GT(widget->draws, 0);
    widget->setEnabled(false);
    EXPECT_FALSE(widget->onTouchBegan(touchAt(160, 240), nullptr));
    EXPECT_TRUE(listener.events.empty());
    const int before = widget->draws;
    frame();
    EXPECT_EQ(widget->draws, before);
    widget->setEnabled(true);
    frame();
    EXPECT_GT(widget->draws, before);
}

// The flag is passed down through more than one level, both when disabling and when enabling
// again.
TEST_F(TouchTest, DisablingAParentDisablesItsDescendants) {
    ProbeWidget* grandchild = sized(10, 10);
    widget->addChild(grandchild);
    parent->setEnabled(false);
    EXPECT_FALSE(widget->isEnabled());
    EXPECT_FALSE(grandchild->isEnabled());
    parent->setEnabled(true);
    EXPECT_TRUE(grandchild->isEnabled());
}

// Began, moved and ended are passed to the parent, while a cancel reaches only the widget's own
// listener. The parent's count therefore stays at 2 after the cancel and grows to 4 with the
// second began and its end.
TEST_F(TouchTest, CancelDoesNotTellTheAncestorsEndDoes) {
    GXTouch* touch = touchAt(160, 240);
    ASSERT_TRUE(widget->onTouchBegan(touch, nullptr));
    widget->onTouchMoved(touch, nullptr);
    EXPECT_EQ(parent->childEvents, (std::vector<TouchEventType>{TOUCH_EVENT_BEGAN, TOUCH_EVENT_MOVED}));
    widget->onTouchCancelled(touch, nullptr);
    EXPECT_EQ(parent->childEvents.size(), 2u);
    EXPECT_EQ(listener.events.back(), TOUCH_EVENT_CANCELED);
    EXPECT_EQ(widget->getBrightStyle(), BRIGHT_NORMAL);

    ASSERT_TRUE(widget->onTouchBegan(touch, nullptr));
    widget->onTouchEnded(touch, nullptr);
    EXPECT_EQ(parent->childEvents.back(), TOUCH_EVENT_ENDED);
    EXPECT_EQ(parent->childEvents.size(), 4u);
}

TEST_F(TouchTest, ChildEventsClimbEveryWidgetAncestor) {
    ProbeWidget* leaf = sized(20, 20);
    // A plain widget's node origin is its position, so (0, 0) is the widget's centre.
    leaf->setPosition(GXPointZero);
    leaf->setTouchEnabled(true);
    widget->addChild(leaf);
    ASSERT_TRUE(leaf->onTouchBegan(touchAt(160, 240), nullptr));
    EXPECT_EQ(widget->childEvents, (std::vector<TouchEventType>{TOUCH_EVENT_BEGAN}));
    // The event reaches the parent through the widget in between, since each ancestor's base
    // method passes it on.
    EXPECT_EQ(parent->childEvents, (std::vector<TouchEventType>{TOUCH_EVENT_BEGAN}));
    // The leaf has no listener of its own.
    EXPECT_TRUE(listener.events.empty());
}

// A widget that is not bright still claims touches, but the touch must not change its style to
// highlighted. When it is made bright again it shows the style it had before.
TEST_F(TouchTest, NotBrightShowsDisabledAndKeepsTheStyle) {
    widget->setBright(false);
    GXTouch* touch = touchAt(160, 240);
    ASSERT_TRUE(widget->onTouchBegan(touch, nullptr));
    EXPECT_EQ(widget->getBrightStyle(), BRIGHT_NORMAL);
    widget->onTouchEnded(touch, nullptr);
    widget->setBright(true);
    EXPECT_EQ(widget->getBrightStyle(), BRIGHT_NORMAL);
}

// ---- Tree ----

TEST_F(WidgetTest, ChildByNameSearchesDirectChildrenOnly) {
    ProbeWidget* root = ProbeWidget::create();
    ProbeWidget* child = ProbeWidget::create();
    ProbeWidget* grandchild = ProbeWidget::create();
    child->setName("child");
    grandchild->setName("grandchild");
    root->addChild(child);
    child->addChild(grandchild);
    EXPECT_EQ(root->getChildByName("child"), child);
    // The name exists two levels down; finding it takes a call on its direct parent, as below.
    EXPECT_EQ(root->getChildByName("grandchild"), nullptr);
    EXPECT_EQ(child->getChildByName("grandchild"), grandchild);
    EXPECT_EQ(root->getChildByName(nullptr), nullptr);
}

TEST_F(WidgetTest, WidgetChildrenAndPlainNodesAreKeptApart) {
    ProbeWidget* root = ProbeWidget::create();
    GXNode* plain = GXNode::create();
    // The node gets z order 3 and tag 42. It is kept in a list of its own, so lookups by tag among
    // widget children and among nodes do not see each other's entries.
    root->addNode(plain, 3, 42);
    ProbeWidget* a = ProbeWidget::create();
    ProbeWidget* b = ProbeWidget::create();
    root->addChild(a, 0, 7);
    root->addChild(b, 0, 8);
    EXPECT_EQ(root->getChildrenCount(), 2u);
    EXPECT_EQ(root->getChildByTag(8), b);
    EXPECT_EQ(root->getChildByTag(42), nullptr);
    EXPECT_EQ(root->getNodeByTag(42), plain);
    // The renderer is not counted either, because it was added past both lists.
    EXPECT_EQ(root->getNodes()->count(), 1u);

    root->removeChildByTag(7, true);
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(root->getChildrenCount(), 1u);
    // The plain node is no widget child: removing by its tag does nothing.
    root->removeChildByTag(42, true);
    EXPECT_EQ(plain->getParent(), root);

    root->addChild(a);
    // Both widget children must go, while the plain node and the renderer stay attached to the
    // same parent.
    root->removeAllChildren();
    EXPECT_EQ(root->getChildrenCount(), 0u);
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(b->getParent(), nullptr);
    EXPECT_EQ(plain->getParent(), root);
    EXPECT_EQ(root->renderer()->getParent(), root);
    EXPECT_EQ(root->getNodes()->count(), 1u);

    // A plain node given to addChild is drawn but never counted as a child widget.
    GXNode* stray = GXNode::create();
    root->addChild(stray);
    EXPECT_EQ(stray->getParent(), root);
    EXPECT_EQ(root->getChildrenCount(), 0u);

    // The counterpart of removeAllChildren: it empties the node list, yet the widget must not lose
    // its renderer.
    root->removeAllNodes();
    EXPECT_EQ(plain->getParent(), nullptr);
    EXPECT_EQ(root->getNodes()->count(), 0u);
    EXPECT_EQ(root->renderer()->getParent(), root);
}

TEST_F(WidgetTest, RemoveFromParentLeavesTheWidgetChildren) {
    ProbeWidget* root = ProbeWidget::create();
    ProbeWidget* child = ProbeWidget::create();
    root->addChild(child);
    // The parent link as a widget must be cleared by the removal along with the parent's child
    // list.
    EXPECT_EQ(child->getWidgetParent(), root);
    child->removeFromParent();
    EXPECT_EQ(root->getChildrenCount(), 0u);
    EXPECT_EQ(child->getWidgetParent(), nullptr);
}

TEST_F(WidgetTest, SortKeepsWidgetChildrenStableByZOrder) {
    ProbeWidget* root = ProbeWidget::create();
    ProbeWidget* children[4];
    // Children 1 and 2 share z order 1, so the expected order is 3, 1, 2, 0. An unstable sort
    // could swap the two in the middle.
    const int z[4] = {2, 1, 1, 0};
    for (int i = 0; i < 4; ++i) {
        children[i] = ProbeWidget::create();
        root->addChild(children[i], z[i]);
    }
    // The sort is called directly because no frame is run here that would do it.
    root->sortAllChildren();
    GXArray* sorted = root->getChildren();
    ASSERT_EQ(sorted->count(), 4u);
    EXPECT_EQ(sorted->objectAtIndex(0), children[3]);
    EXPECT_EQ(sorted->objectAtIndex(1), children[1]);
    EXPECT_EQ(sorted->objectAtIndex(2), children[2]);
    EXPECT_EQ(sorted->objectAtIndex(3), children[0]);
}

// A widget has one place for each type of parameter. Setting one type leaves the other alone, null
// is ignored, and a second linear parameter replaces the first.
TEST_F(WidgetTest, LayoutParametersByTypeAndColourToNodes) {
    ProbeWidget* widget = ProbeWidget::create();
    LinearLayoutParameter* linear = LinearLayoutParameter::create();
    RelativeLayoutParameter* relative = RelativeLayoutParameter::create();
    widget->setLayoutParameter(linear);
    widget->setLayoutParameter(relative);
    widget->setLayoutParameter(nullptr);
    EXPECT_EQ(widget->getLayoutParameter(LAYOUT_PARAMETER_LINEAR), linear);
    EXPECT_EQ(widget->getLayoutParameter(LAYOUT_PARAMETER_RELATIVE), relative);
    LinearLayoutParameter* replacement = LinearLayoutParameter::create();
    widget->setLayoutParameter(replacement);
    EXPECT_EQ(widget->getLayoutParameter(LAYOUT_PARAMETER_LINEAR), replacement);

    // The colour and opacity are held by the widget as values to be pushed to its renderers. If
    // they were applied to the widget's own node, the displayed red below would be 10 and not 255.
    widget->setColor(gxColor3B{10, 20, 30});
    widget->setOpacity(40);
    // The node's own colour stays.
    EXPECT_EQ(widget->getDisplayedColor().r, 255);
    GXNodeRGBA* coloured = GXNodeRGBA::create();
    widget->pushColorAndOpacityToNode(coloured);
    EXPECT_EQ(coloured->getColor().g, 20);
    EXPECT_EQ(coloured->getOpacity(), 40);
    // A node without colour support and a null node must both be accepted without effect.
    widget->pushColorToNode(GXNode::create());
    widget->pushOpacityToNode(nullptr);
}

// ---- Cloning ----

TEST_F(WidgetGLTest, CloneCopiesPropertiesParametersAndChildrenButNotTheListener) {
    // The model has no parent and never enters the scene, so its percentages and absolute values
    // are not brought in step. That allows unrelated values side by side, such as 0.5 by 0.25 with
    // 120×60, and each must arrive in the copy as it is.
    ProbeWidget* model = sized(120, 60);
    model->setName("model");
    model->setTag(5);
    model->setActionTag(77);
    model->setZOrder(3);
    model->setSizeType(SIZE_PERCENT);
    model->setSizePercent(GXPoint(0.5f, 0.25f));
    model->setPositionType(POSITION_PERCENT);
    model->setPositionPercent(GXPoint(0.1f, 0.2f));
    // Set after the percentage on purpose of the check: both the position and the percentage have
    // to be copied, neither worked out from the other.
    model->setPosition(GXPoint(33, 44));
    model->setAnchorPoint(GXPoint(0.2f, 0.8f));
    model->setScaleX(1.5f);
    model->setScaleY(0.5f);
    model->setRotation(30);
    model->setFlipX(true);
    model->setFlipY(true);
    model->setColor(gxColor3B{1, 2, 3});
    model->setOpacity(99);
    model->setTouchEnabled(true);
    LinearLayoutParameter* linear = LinearLayoutParameter::create();
    linear->setGravity(LINEAR_GRAVITY_RIGHT);
    // Four different values, so that a copy which mixes up two sides is noticed.
    linear->setMargin(LayoutMargin(1, 2, 3, 4));
    model->setLayoutParameter(linear);
    RelativeLayoutParameter* relative = RelativeLayoutParameter::create();
    relative->setAlign(RELATIVE_LOCATION_BELOW_CENTER);
    relative->setRelativeToName("anchor");
    relative->setRelativeName("me");
    model->setLayoutParameter(relative);
    ProbeWidget* first = ProbeWidget::create();
    first->setName("first");
    ProbeWidget* second = ProbeWidget::create();
    second->setName("second");
    model->addChild(first);
    model->addChild(second);
    Listener listener;
    model->addTouchEventListener(&listener, toucheventselector(Listener::onTouch));

    Widget* copy = model->clone();
    ASSERT_NE(copy, nullptr);
    // The copy must have the model's own class, which rests on newCloneInstance being overridden.
    ASSERT_NE(dynamic_cast<ProbeWidget*>(copy), nullptr);
    EXPECT_STREQ(copy->getName(), "model");
    EXPECT_EQ(copy->getTag(), 5);
    EXPECT_EQ(copy->getActionTag(), 77);
    EXPECT_EQ(copy->getZOrder(), 3);
    EXPECT_FALSE(copy->isIgnoreContentAdaptWithSize());
    expectSize(copy->getSize(), 120, 60);
    expectSize(copy->getCustomSize(), model->getCustomSize().width, model->getCustomSize().height);
    EXPECT_EQ(copy->getSizeType(), SIZE_PERCENT);
    expectPoint(copy->getSizePercent(), 0.5f, 0.25f);
    EXPECT_EQ(copy->getPositionType(), POSITION_PERCENT);
    expectPoint(copy->getPositionPercent(), 0.1f, 0.2f);
    expectPoint(copy->getPosition(), 33, 44);
    expectPoint(copy->getAnchorPoint(), 0.2f, 0.8f);
    EXPECT_FLOAT_EQ(copy->getScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(copy->getScaleY(), 0.5f);
    EXPECT_FLOAT_EQ(copy->getRotation(), 30);
    EXPECT_TRUE(copy->isFlipX());
    EXPECT_TRUE(copy->isFlipY());
    EXPECT_EQ(copy->getColor().b, 3);
    EXPECT_EQ(copy->getOpacity(), 99);
    EXPECT_TRUE(copy->isTouchEnabled());

    auto* linearCopy = dynamic_cast<LinearLayoutParameter*>(copy->getLayoutParameter(LAYOUT_PARAMETER_LINEAR));
    ASSERT_NE(linearCopy, nullptr);
    // The parameters are copied, not shared, so a later change to the copy's layout leaves the
    // model's alone.
    EXPECT_NE(linearCopy, linear);
    EXPECT_EQ(linearCopy->getGravity(), LINEAR_GRAVITY_RIGHT);
    EXPECT_TRUE(linearCopy->getMargin().equals(LayoutMargin(1, 2, 3, 4)));
    auto* relativeCopy = dynamic_cast<RelativeLayoutParameter*>(copy->getLayoutParameter(LAYOUT_PARAMETER_RELATIVE));
    ASSERT_NE(relativeCopy, nullptr);
    EXPECT_NE(relativeCopy, relative);
    EXPECT_EQ(relativeCopy->getAlign(), RELATIVE_LOCATION_BELOW_CENTER);
    EXPECT_STREQ(relativeCopy->getRelativeToName(), "anchor");
    EXPECT_STREQ(relativeCopy->getRelativeName(), "me");

    ASSERT_EQ(copy->getChildrenCount(), 2u);
    auto* firstCopy = static_cast<Widget*>(copy->getChildren()->objectAtIndex(0));
    // The children are cloned as well and keep their order. The model still has both of its own
    // afterwards, so none was moved over.
    EXPECT_NE(firstCopy, first);
    EXPECT_STREQ(firstCopy->getName(), "first");
    EXPECT_EQ(copy->getChildByName("second")->getWidgetParent(), copy);
    EXPECT_EQ(model->getChildrenCount(), 2u);

    // No listener: a touch on the clone reports nothing.
    GXPoint centre = copy->convertToWorldSpace(GXPointZero);
    GXTouch* touch = touchAt(centre.x, centre.y);
    // The touch has to be claimed; otherwise the empty event list would show a miss and not the
    // lack of a listener.
    ASSERT_TRUE(copy->onTouchBegan(touch, nullptr));
    copy->onTouchEnded(touch, nullptr);
    EXPECT_TRUE(listener.events.empty());
}

TEST_F(WidgetTest, AttachedObjectIsKeptAlive) {
    ProbeWidget* widget = ProbeWidget::create();
    auto* object = new GXObject();
    widget->setAttachedObject(object);
    // The new object starts with a count of 1 and the widget adds its own reference. After this
    // release the widget's is the only one left.
    object->release();
    EXPECT_EQ(object->retainCount(), 1u);
    // Setting the same object again must not release it first, as that would free it; nor may it
    // add a second reference.
    widget->setAttachedObject(object);
    EXPECT_EQ(widget->getAttachedObject(), object);
    EXPECT_EQ(object->retainCount(), 1u);
    // This drops the last reference, so the object must not be used from here on.
    widget->setAttachedObject(nullptr);
    EXPECT_EQ(widget->getAttachedObject(), nullptr);
}

// ---- Layout parameters alone ----

using LayoutParameterTest = scenetest::DirectorTest;

TEST_F(LayoutParameterTest, CloneAndCopyTakeWhatTheModelHas) {
    LayoutParameter* plain = LayoutParameter::create();
    EXPECT_EQ(plain->getLayoutType(), LAYOUT_PARAMETER_NONE);
    EXPECT_TRUE(plain->getMargin().equals(LayoutMarginZero));
    plain->setMargin(LayoutMargin(5, 6, 7, 8));
    LayoutParameter* plainCopy = plain->clone();
    // The exact type is compared, since a cast would also accept a subclass.
    EXPECT_EQ(typeid(*plainCopy), typeid(LayoutParameter));
    EXPECT_TRUE(plainCopy->getMargin().equals(LayoutMargin(5, 6, 7, 8)));

    RelativeLayoutParameter* relative = RelativeLayoutParameter::create();
    EXPECT_EQ(relative->getLayoutType(), LAYOUT_PARAMETER_RELATIVE);
    EXPECT_EQ(relative->getAlign(), RELATIVE_ALIGN_NONE);
    EXPECT_STREQ(relative->getRelativeToName(), "");
    EXPECT_FALSE(relative->isPlaced());
    relative->setMargin(LayoutMargin(1, 1, 1, 1));
    relative->setAlign(RELATIVE_CENTER_IN_PARENT);
    // A null name is stored as an empty string, so readers can compare names without a null check.
    relative->setRelativeToName(nullptr);
    EXPECT_STREQ(relative->getRelativeToName(), "");

    // A linear parameter copies only the margin from a relative model, and the reverse.
    LinearLayoutParameter* linear = LinearLayoutParameter::create();
    EXPECT_EQ(linear->getLayoutType(), LAYOUT_PARAMETER_LINEAR);
    linear->setGravity(LINEAR_GRAVITY_BOTTOM);
    linear->copyProperties(relative);
    EXPECT_TRUE(linear->getMargin().equals(LayoutMargin(1, 1, 1, 1)));
    // The gravity set before the copy survives, as a relative model has none to give.
    EXPECT_EQ(linear->getGravity(), LINEAR_GRAVITY_BOTTOM);
    linear->setMargin(LayoutMargin(2, 2, 2, 2));
    relative->copyProperties(linear);
    EXPECT_TRUE(relative->getMargin().equals(LayoutMargin(2, 2, 2, 2)));
    // The same the other way round: the margin is now 2 on each side, and the alignment is still
    // the one set above.
    EXPECT_EQ(relative->getAlign(), RELATIVE_CENTER_IN_PARENT);

    // The clone is returned as the base type, so its real type is checked before the cast is
    // relied on.
    LayoutParameter* linearCopy = linear->clone();
    ASSERT_NE(dynamic_cast<LinearLayoutParameter*>(linearCopy), nullptr);
    EXPECT_EQ(static_cast<LinearLayoutParameter*>(linearCopy)->getGravity(), LINEAR_GRAVITY_BOTTOM);
    // The margin type has its own ways to set and copy values; these must agree with the
    // constructor and with the shared zero margin.
    LayoutMargin margin;
    margin.initWithValues(1, 2, 3, 4);
    LayoutMargin other;
    other.assign(margin);
    EXPECT_TRUE(other.equals(margin));
    other.initZero();
    EXPECT_TRUE(other.equals(LayoutMarginZero));
}

}  // namespace
