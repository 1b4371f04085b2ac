// The touch group on a running director with a 320×480 GL surface, touches fed through the GL
// view's touch entry into the touch dispatcher; and the two widget searches.
#include "engine/scene/SceneTestSupport.h"

#include "engine/GXArray.h"
#include "engine/GXTouch.h"
#include "engine/layers_scenes/GXScene.h"
#include "engine/touch_dispatcher/GXTouchDispatcher.h"
#include "studio/gui/Layout.h"
#include "studio/gui/TouchGroup.h"
#include "studio/gui/WidgetFinder.h"

#include <gtest/gtest.h>

#include <vector>

using namespace gx;
using namespace gx::ui;

namespace {

// A touchable widget of its own size that records its touch events; it can remove itself from
// its parent when its touch ends, and keeps using its own fields after the listener returns.
class TouchWidget : public Widget {
public:
    // The anchor is set to zero, so (x, y) is the lower left corner: add(50, 50, 100, 100) covers
    // 50..150 on both axes. Size following is switched off because the widget has no content whose
    // size could stand for w and h.
    static TouchWidget* create(float x, float y, float w, float h) {
        auto* widget = gxCreateWith(new TouchWidget(), [](TouchWidget* t) { return t->init(); });
        widget->setIgnoreSize(false);
        widget->setSize(GXSize(w, h));
        widget->setAnchorPoint(GXPointZero);
        widget->setPosition(GXPoint(x, y));
        widget->setTouchEnabled(true);
        // The widget is its own listener target, so the selector calls onEvent on the same object
        // that takes the touch.
        widget->addTouchEventListener(widget, toucheventselector(TouchWidget::onEvent));
        return widget;
    }
    // The entry is logged before the removal, since removeFromParent may drop the tree's reference
    // to this widget. The log pointer is used without a check, so it must be set before the first
    // touch; add() does that.
    void onEvent(GXObject*, TouchEventType event) {
        log->push_back({this, event});
        if (event == TOUCH_EVENT_ENDED && removeOnEnd) removeFromParent();
    }
    // The base call runs the listener, which may take this widget out of the tree. The write to
    // endings afterwards needs the object to be alive, so whoever delivers the touch must hold a
    // reference until this method returns.
    void onTouchEnded(GXTouch* touch, GXEvent* event) override {
        Widget::onTouchEnded(touch, event);
        ++endings;  // after the listener: the widget must still be alive here
    }

    // The pointer is not retained. Tests only compare it, so an entry may outlast its widget.
    struct Entry {
        Widget* widget;
        TouchEventType event;
    };
    // Borrowed from the fixture, whose vector gathers the events of all widgets made by add() in
    // order of arrival.
    std::vector<Entry>* log = nullptr;
    bool removeOnEnd = false;
    int endings = 0;
};

// A targeted delegate below the group that claims every touch it is offered.
class Catcher : public GXObject, public GXTouchDelegate {
public:
    // Returning true claims the touch; the count tells how many touches the group above let
    // through.
    bool gxTouchBegan(GXTouch*, GXEvent*) override {
        ++began;
        return true;
    }
    int began = 0;
};

class TouchGroupTest : public scenetest::SceneGLTest {
protected:
    // A fatal failure in the base SetUp only returns from that function, so it is checked here
    // before m_scene is used.
    void SetUp() override {
        scenetest::SceneGLTest::SetUp();
        if (HasFatalFailure()) return;
        group = TouchGroup::create();
        m_scene->addChild(group);
    }
    // The catcher is a member of the fixture and not a heap object, so the dispatcher must let go
    // of it before the fixture is destroyed. This runs for tests that never registered it too, so
    // removing an unknown delegate has to be harmless.
    void TearDown() override {
        m_director->getTouchDispatcher()->removeDelegate(&catcher);
        scenetest::SceneGLTest::TearDown();
    }
    // Tests build their first widgets, then call this. The main loop pass brings the scene on
    // stage, so the group is running when the first touch is fed.
    void start() {
        m_director->runWithScene(m_scene);
        m_director->mainLoop();
    }
    // Without a parent the widget goes to the group's root; with one it is nested in that widget,
    // and x and y are then relative to it. The log is set before the widget enters the tree.
    TouchWidget* add(float x, float y, float w, float h, Widget* parent = nullptr) {
        TouchWidget* widget = TouchWidget::create(x, y, w, h);
        widget->log = &log;
        if (parent != nullptr) {
            parent->addChild(widget);
        } else {
            group->addWidget(widget);
        }
        return widget;
    }
    // World (x, y) to the view's coordinates (origin top left).
    void touch(void (GXEGLViewProtocol::*phase)(int, int[], float[], float[]), int id, float x, float y) {
        float xs[1] = {x};
        // The view counts y downwards from the top: with a height of 480, world y 120 is passed as
        // 360.
        float ys[1] = {m_director->getWinSize().height - y};
        int ids[1] = {id};
        (GXEGLView::sharedOpenGLView()->*phase)(1, ids, xs, ys);
    }
    void begin(int id, float x, float y) { touch(&GXEGLViewProtocol::handleTouchesBegin, id, x, y); }
    void move(int id, float x, float y) { touch(&GXEGLViewProtocol::handleTouchesMove, id, x, y); }
    void end(int id, float x, float y) { touch(&GXEGLViewProtocol::handleTouchesEnd, id, x, y); }
    void cancel(int id, float x, float y) { touch(&GXEGLViewProtocol::handleTouchesCancel, id, x, y); }

    // The scene holds the group as its child; a test that takes it out of the scene must retain it
    // first.
    TouchGroup* group = nullptr;
    std::vector<TouchWidget::Entry> log;
    Catcher catcher;
};

// The squares cover 50..150 and 100..200, so (120, 120) lies in both. With equal z order the one
// added last must win.
TEST_F(TouchGroupTest, TheLaterOfTwoOverlappingSiblingsTakesTheTouch) {
    TouchWidget* first = add(50, 50, 100, 100);
    TouchWidget* second = add(100, 100, 100, 100);
    start();
    begin(1, 120, 120);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].widget, second);
    move(1, 125, 125);
    end(1, 125, 125);
    // The three entries are began, moved and ended, all for the widget that claimed the touch at
    // its start.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[2].widget, second);
    EXPECT_EQ(log[2].event, TOUCH_EVENT_ENDED);
    // The group must forget a widget once its touch has ended, or a later touch would still reach
    // it.
    EXPECT_EQ(group->getSelectedWidgets()->count(), 0u);

    // A higher z order wins over arrival.
    first->setZOrder(5);
    // A frame passes between the change of z order and the next touch, so the children can be
    // sorted again.
    m_director->mainLoop();
    begin(2, 120, 120);
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[3].widget, first);
    // The touch is cancelled instead of ended, which must reach the listener as its own event
    // type.
    cancel(2, 120, 120);
    EXPECT_EQ(log.back().event, TOUCH_EVENT_CANCELED);
}

TEST_F(TouchGroupTest, TheDeepestWidgetTakesTheTouchBeforeItsParent) {
    TouchWidget* parent = add(0, 0, 300, 300);
    // The child covers 10..60 inside the parent's 0..300, so (30, 30) hits both and (200, 200)
    // only the parent.
    TouchWidget* child = add(10, 10, 50, 50, parent);
    start();
    begin(1, 30, 30);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].widget, child);
    // One selected widget, though the point is inside the parent as well: the search stops at the
    // first one that claims.
    EXPECT_EQ(group->getSelectedWidgets()->count(), 1u);
    end(1, 30, 30);
    begin(2, 200, 200);
    EXPECT_EQ(log.back().widget, parent);
    end(2, 200, 200);
}

// Touch 1 falls on a disabled widget, touch 2 on one with touch switched off and touch 3 on empty
// space. All three must pass through the group to the catcher.
TEST_F(TouchGroupTest, DisabledWidgetsAreNeverSelectedAndTheTouchGoesOn) {
    TouchWidget* disabled = add(0, 0, 100, 100);
    disabled->setEnabled(false);
    TouchWidget* untouchable = add(200, 0, 100, 100);
    untouchable->setTouchEnabled(false);
    start();
    // Registered behind the group, so the catcher is offered just those touches that the group
    // turns down.
    m_director->getTouchDispatcher()->addTargetedDelegate(&catcher, 10, true);
    begin(1, 50, 50);
    begin(2, 250, 50);
    begin(3, 150, 300);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(group->getSelectedWidgets()->count(), 0u);
    EXPECT_EQ(catcher.began, 3);
    end(1, 50, 50);
    end(2, 250, 50);
    end(3, 150, 300);

    // A claimed touch is swallowed.
    add(100, 200, 50, 50);
    // The widget just added covers 100..150 by 200..250 and takes part at once, with no frame in
    // between. The catcher's count staying at 3 shows that the group kept this touch to itself.
    begin(4, 120, 220);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(catcher.began, 3);
    end(4, 120, 220);
}

// The group keeps one list of selected widgets for all fingers, and the end of any touch ends the
// whole list: lifting finger 2 also ends the widget under finger 1.
TEST_F(TouchGroupTest, LiftingEitherFingerEndsBoth) {
    TouchWidget* left = add(0, 0, 100, 100);
    TouchWidget* right = add(200, 0, 100, 100);
    start();
    begin(1, 50, 50);
    begin(2, 250, 50);
    EXPECT_EQ(group->getSelectedWidgets()->count(), 2u);
    end(2, 250, 50);
    EXPECT_EQ(group->getSelectedWidgets()->count(), 0u);
    EXPECT_EQ(left->endings, 1);
    EXPECT_EQ(right->endings, 1);
    // The first finger's own end finds nothing left to end.
    end(1, 50, 50);
    EXPECT_EQ(left->endings, 1);
}

// Both widgets remove themselves while the group is still working through its list of selected
// widgets. The group must therefore neither lose its place nor use a widget that has been freed.
TEST_F(TouchGroupTest, AListenerMayRemoveAndFreeItsWidgetWhenTheTouchEnds) {
    TouchWidget* doomed = add(0, 0, 100, 100);
    TouchWidget* other = add(200, 0, 100, 100);
    doomed->removeOnEnd = true;
    other->removeOnEnd = true;
    start();  // the autorelease pool is drained: the tree holds the only references
    begin(1, 50, 50);
    begin(2, 250, 50);
    // Lifting one finger ends both widgets, so both listeners run and the root is left without
    // children.
    end(1, 50, 50);
    EXPECT_EQ(group->getRootWidget()->getChildrenCount(), 0u);
    EXPECT_EQ(group->getSelectedWidgets()->count(), 0u);
    // A further frame shows that nothing still refers to the removed widgets when the tree is
    // visited and the pool is drained.
    m_director->mainLoop();
}

TEST_F(TouchGroupTest, TouchesStopAtExitAndClearEmptiesTheRoot) {
    add(0, 0, 100, 100);
    start();
    // The scene holds the only lasting reference, so without this one the removal would free the
    // group.
    group->retain();
    group->removeFromParent();
    begin(1, 50, 50);
    EXPECT_TRUE(log.empty());
    end(1, 50, 50);
    // Coming back into a running scene enters the group again, which must register it for touches
    // again. The extra reference is given up only after the scene has taken its own.
    m_scene->addChild(group);
    group->release();
    begin(2, 50, 50);
    EXPECT_EQ(log.size(), 1u);
    end(2, 50, 50);
    group->clear();
    EXPECT_EQ(group->getRootWidget()->getChildrenCount(), 0u);
}

// The layout spans 50..150 on both axes. The child starts at world 60..80, so (70, 70) hits it
// inside the clipping area.
TEST_F(TouchGroupTest, AChildMovedOutsideAClippingLayoutMissesTheTouch) {
    Layout* clip = Layout::create();
    clip->setSize(GXSize(100, 100));
    clip->setPosition(GXPoint(50, 50));
    clip->setClippingEnabled(true);
    group->addWidget(clip);
    TouchWidget* child = add(10, 10, 20, 20, clip);
    start();
    m_director->getTouchDispatcher()->addTargetedDelegate(&catcher, 10, true);
    begin(1, 70, 70);
    EXPECT_EQ(log.size(), 1u);
    end(1, 70, 70);
    log.clear();
    child->setPosition(GXPoint(120, 10));  // world 170..190 × 60..80
    // The point (180, 70) lies in the moved child but right of the clipping edge at 150, so the
    // group must decline it. The catcher then counts 1, as the first touch was claimed and never
    // reached it.
    begin(2, 180, 70);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(catcher.began, 1);
    end(2, 180, 70);
}

// ---- Searches ----

using WidgetFinderTest = scenetest::DirectorTest;

TEST_F(WidgetFinderTest, ActionTagIsSearchedInPreOrderFromTheRoot) {
    Widget* root = Widget::create();
    root->setActionTag(7);
    Widget* a = Widget::create();
    Widget* a1 = Widget::create();
    Widget* b = Widget::create();
    a->addChild(a1);
    root->addChild(a);
    root->addChild(b);
    a1->setActionTag(3);
    b->setActionTag(3);
    EXPECT_EQ(WidgetFinder::findByActionTag(root, 7), root);
    // The order of the search is root, a, a1, b. Both a1 and b carry tag 3, and a1 wins although b
    // is nearer to the root; a search level by level would return b.
    EXPECT_EQ(WidgetFinder::findByActionTag(root, 3), a1);
    EXPECT_EQ(WidgetFinder::findByActionTag(root, 99), nullptr);
    EXPECT_EQ(WidgetFinder::findByActionTag(nullptr, 7), nullptr);
}

TEST_F(WidgetFinderTest, RelativeNameLooksAtDirectChildrenOnly) {
    Layout* root = Layout::create();
    // The layout type must be set before children are added. The test gives them no parameters of
    // its own, so adding a child to a relative layout has to create the RelativeLayoutParameter
    // that is fetched and cast below without a check.
    root->setLayoutType(LAYOUT_RELATIVE);
    Layout* child = Layout::create();
    child->setLayoutType(LAYOUT_RELATIVE);
    Widget* grandchild = Widget::create();
    child->addChild(grandchild);
    root->addChild(child);
    static_cast<RelativeLayoutParameter*>(grandchild->getLayoutParameter(LAYOUT_PARAMETER_RELATIVE))
        ->setRelativeName("deep");
    static_cast<RelativeLayoutParameter*>(child->getLayoutParameter(LAYOUT_PARAMETER_RELATIVE))
        ->setRelativeName("near");
    EXPECT_EQ(WidgetFinder::findByRelativeName(root, "near"), child);
    // The same name is found from its direct parent on the next line, so the miss here is due to
    // depth alone.
    EXPECT_EQ(WidgetFinder::findByRelativeName(root, "deep"), nullptr);
    EXPECT_EQ(WidgetFinder::findByRelativeName(child, "deep"), grandchild);
    EXPECT_EQ(WidgetFinder::findByRelativeName(nullptr, "near"), nullptr);
    EXPECT_EQ(WidgetFinder::findByRelativeName(root, nullptr), nullptr);
}

}  // namespace
