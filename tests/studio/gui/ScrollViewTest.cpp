// The scroll view on a running director: limits and bounce, inertia, and drags taken over from
// a touch-enabled child, all fed through the GL view into a touch group under a manual clock.
#include "ScrollTestSupport.h"

#include "engine/GXArray.h"
#include "studio/gui/ScrollView.h"
#include "studio/reader/ObjectFactory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace gx;
using namespace gx::ui;
using scrolltest::TouchWidget;

namespace {

// Scrolling events are only counted, while the others are kept in order. Tests can then compare
// `events` with an exact list, or expect it to be empty, even after a drag that moved the
// container.
class EventLog : public GXObject {
public:
    void onScroll(GXObject*, ScrollViewEventType event) {
        if (event != SCROLLVIEW_EVENT_SCROLLING)
            events.push_back(event);
        else
            ++scrolling;
    }
    // Ignores order and repeats. Tests that care about either compare `events` directly.
    bool has(ScrollViewEventType event) const {
        for (ScrollViewEventType e : events) {
            if (e == event) return true;
        }
        return false;
    }
    std::vector<ScrollViewEventType> events;
    int scrolling = 0;
};

class ScrollViewTest : public scrolltest::ScrollFixture {
protected:
    // A vertical view of 320 × 300 at the origin over an inner container of 320 × innerHeight.
    ScrollView* makeView(float innerHeight, bool bounce) {
        view = ScrollView::create();
        view->setSize(GXSize(320, 300));
        // The view's own size comes first because the container is held to at least that size: an
        // innerHeight of 100 ends up as 300.
        view->setInnerContainerSize(GXSize(320, innerHeight));
        view->setBounceEnabled(bounce);
        view->addEventListenerScrollView(&log, scrollvieweventselector(EventLog::onScroll));
        group->addWidget(view);
        return view;
    }
    // Both edges are in the view's coordinates and lie one container height apart. A 900-high
    // container resting at the top has its top at 300 and its bottom at 300 − 900 = −600.
    float top() { return view->getInnerContainer()->getTopInParent(); }
    float bottom() { return view->getInnerContainer()->getBottomInParent(); }

    ScrollView* view = nullptr;
    EventLog log;
};

TEST_F(ScrollViewTest, ANewViewHoldsItsChildrenInTheInnerContainer) {
    ScrollView* v = ScrollView::create();
    EXPECT_TRUE(v->isTouchEnabled());
    EXPECT_TRUE(v->isClippingEnabled());
    EXPECT_FALSE(v->getInnerContainer()->isTouchEnabled());
    EXPECT_EQ(v->getInnerContainer()->getZOrder(), 1);
    EXPECT_EQ(v->getInnerContainer()->getTag(), 1);
    EXPECT_EQ(v->getDescription(), "ScrollView");
    Layout* child = scrolltest::box(10, 10);
    child->setName("c");
    v->addChild(child, 0, 7);
    // Children are handed on to the inner container, so their parent is not the view itself. The
    // count, tag and name lookups on the view answer for the container's children and leave the
    // container out.
    EXPECT_EQ(child->getParent(), v->getInnerContainer());
    EXPECT_EQ(v->getChildrenCount(), 1u);
    EXPECT_EQ(v->getChildByTag(7), child);
    EXPECT_EQ(v->getChildByName("c"), child);
    v->setLayoutType(LAYOUT_LINEAR_VERTICAL);
    EXPECT_EQ(v->getInnerContainer()->getLayoutType(), LAYOUT_LINEAR_VERTICAL);
    v->removeAllChildren();
    EXPECT_EQ(v->getChildrenCount(), 0u);

    std::string name = "ScrollView";
    // The factory builds by class name, so the cast gives null if the name is unknown to it or
    // makes some other type.
    auto* made = dynamic_cast<ScrollView*>(extension::ObjectFactory::sharedInstance()->instantiate(name));
    EXPECT_NE(made, nullptr);
}

TEST_F(ScrollViewTest, TheInnerContainerNeverGetsSmallerThanTheView) {
    // The requested height of 100 is raised to the view's 300, which leaves nothing to scroll: the
    // top is at 300 and the bottom at 0.
    makeView(100, false);
    EXPECT_EQ(view->getInnerContainerSize().width, 320.0f);
    EXPECT_EQ(view->getInnerContainerSize().height, 300.0f);
    EXPECT_FLOAT_EQ(top(), 300.0f);
    EXPECT_FLOAT_EQ(bottom(), 0.0f);
    view->setInnerContainerSize(GXSize(320, 900));
    EXPECT_FLOAT_EQ(top(), 300.0f);  // grows downwards: the top edge stays at the view's top
    EXPECT_FLOAT_EQ(bottom(), -600.0f);
    // Children measure percentages against the view's visible size.
    EXPECT_EQ(view->getInnerContainer()->getSize().height, 300.0f);
}

TEST_F(ScrollViewTest, WithoutBounceADragStopsAtTheEdges) {
    makeView(900, false);
    start();
    begin(100, 150);
    // The 50 points down would put the top edge at 250. It is held at 300, and reaching the limit
    // is what sends the scroll-to-top event.
    move(100, 100);  // downwards: the top edge is already at the view's top
    EXPECT_FLOAT_EQ(top(), 300.0f);
    EXPECT_TRUE(log.has(SCROLLVIEW_EVENT_SCROLL_TO_TOP));
    log.events.clear();
    // Each move counts from the previous touch point, not from where the touch began: 200 − 100 =
    // 100, so the top goes from 300 to 400. Counted from 150 it would be only 350.
    move(100, 200);
    EXPECT_FLOAT_EQ(top(), 400.0f);
    EXPECT_TRUE(log.events.empty());
    // The 700 points up would take the bottom edge from −500 to 200.
    move(100, 900);  // far upwards: the bottom edge stops at 0
    EXPECT_FLOAT_EQ(bottom(), 0.0f);
    EXPECT_TRUE(log.has(SCROLLVIEW_EVENT_SCROLL_TO_BOTTOM));
    EXPECT_GT(log.scrolling, 0);
    end(100, 900);
}

TEST_F(ScrollViewTest, WithBounceTheContainerGoesPastTheEdgeAndComesBack) {
    makeView(900, true);
    start();
    begin(100, 250);
    // Unlimited, the top edge would reach 150. Bounce allows it 100 points past its resting place
    // at 300 and no more.
    move(100, 100);  // 150 down: stops when the top edge is at 200
    EXPECT_FLOAT_EQ(top(), 200.0f);
    // The manual clock has not moved since the touch began, so the drag has no duration from which
    // to take a speed.
    end(100, 100);  // released at once: bounce, no inertia
    EXPECT_TRUE(view->isBouncing());
    frame(0.1);  // 100 points at 500 points/s
    EXPECT_NEAR(top(), 250.0f, 0.5f);
    EXPECT_FALSE(log.has(SCROLLVIEW_EVENT_BOUNCE_TOP));
    // The way back takes 0.2 s and 0.25 s have now passed. The last step must land exactly on 300
    // instead of overshooting, and only this arrival sends the bounce event.
    frame(0.15);
    EXPECT_FLOAT_EQ(top(), 300.0f);
    EXPECT_TRUE(log.has(SCROLLVIEW_EVENT_BOUNCE_TOP));
    EXPECT_FALSE(view->isBouncing());
}

TEST_F(ScrollViewTest, AFlickStartsAnInertiaScrollThatSlowsDown) {
    // The height leaves room for the whole glide: the bottom starts at −4700 and the drag brings
    // it to −4200, so no edge cuts the inertia short.
    makeView(5000, false);
    start();
    begin(100, 10);
    // Time has to pass between touch and release, or the drag would have no duration and start no
    // inertia.
    frame(0.1);
    move(100, 260);
    move(100, 510);  // 500 points in 0.1 s
    end(100, 510);
    EXPECT_TRUE(view->isAutoScrolling());
    // 500 points in 0.1 s make 5000 points/s, which is capped at 1000.
    EXPECT_FLOAT_EQ(view->getAutoScrollSpeed(), 1000.0f);
    // Taken after the release, so the 500 points of the drag itself stay out of the distances
    // below.
    const float startBottom = bottom();
    // The speed drops by 1000 points/s each second. A frame moves by the mean of its first and
    // last speed, here 1000 and 900.
    frame(0.1);  // (1000 − 1000 × 0.05) × 0.1
    EXPECT_NEAR(bottom() - startBottom, 95.0f, 0.5f);
    // After nine frames, 0.9 s in all, the speed is still 100 points/s, so the scroll must be
    // running.
    frames(8, 0.1);
    EXPECT_TRUE(view->isAutoScrolling());
    frame(0.1);  // the speed reaches 0 after one second
    EXPECT_FALSE(view->isAutoScrolling());
    EXPECT_NEAR(bottom() - startBottom, 495.0f, 1.0f);  // 1000 × 0.9 − 500 × 0.81; the last step is not moved
}

TEST_F(ScrollViewTest, InertiaStopsAtAnEdgeAndANewTouchStopsIt) {
    makeView(900, false);
    start();
    begin(100, 10);
    frame(0.1);
    move(100, 310);
    end(100, 310);  // bottom edge now at −300
    // Without a running glide, the check that a touch stops it would pass for nothing.
    ASSERT_TRUE(view->isAutoScrolling());
    // A touch alone ends the glide, before any move. The frame after it shows that the bottom edge
    // stays at −300.
    begin(100, 100);
    EXPECT_FALSE(view->isAutoScrolling());
    frame(0.1);
    EXPECT_FLOAT_EQ(bottom(), -300.0f);
    move(100, 300);  // bottom edge at −100
    frame(0.1);
    end(100, 300);  // 2000 points/s, capped at 1000
    // The first frame moves 95 points, from −100 to −5. The second would pass 0, so the edge ends
    // the glide long before the speed runs out.
    frames(10, 0.1);
    EXPECT_FLOAT_EQ(bottom(), 0.0f);  // stopped at the edge
    EXPECT_FALSE(view->isAutoScrolling());
}

TEST_F(ScrollViewTest, AReleaseAfterAVeryShortDragStartsNoInertia) {
    makeView(900, false);
    start();
    begin(100, 10);
    // A drag of 0.01 s is too short for inertia however fast it is, here 190 points. The flick
    // test shows that 0.1 s is long enough.
    frame(0.01);
    move(100, 200);
    end(100, 200);
    EXPECT_FALSE(view->isAutoScrolling());
}

TEST_F(ScrollViewTest, AChildLosesItsTouchToTheScrollPastFivePoints) {
    makeView(900, false);
    auto* button = TouchWidget::create(50, 750, 100, 100);  // world (50, 150)–(150, 250)
    view->addChild(button);
    start();
    begin(100, 200);
    ASSERT_EQ(button->events.size(), 1u);
    // Four points from the start of the touch still belong to the button, and the container stays
    // where it was.
    move(100, 204);
    EXPECT_TRUE(button->isFocused());
    EXPECT_FLOAT_EQ(bottom(), -600.0f);
    // Six points pass the limit of five. The container then moves by the whole distance since the
    // touch began, −600 + 6 = −594, and not just by the last two points.
    move(100, 206);
    EXPECT_FALSE(button->isFocused());
    EXPECT_FLOAT_EQ(bottom(), -594.0f);
    end(100, 206);
    // The button gets a cancel instead of an end, so a scroll that started on it does not count as
    // a press.
    EXPECT_EQ(button->events.back(), TOUCH_EVENT_CANCELED);
}

TEST_F(ScrollViewTest, DragLimitsByDirection) {
    // A 300 × 300 view over 600 × 600, dragged by (dx, dy) from its centre. The container keeps
    // its left edge on the view's; only vertical scrolling keeps the top edges together while
    // the container grows, so in the other directions it grows upwards.
    struct Case {
        ScrollDirection direction;
        bool bounce;
        float dx, dy;
        float left, top;
        std::vector<ScrollViewEventType> events;
    };
    // Horizontal and none start with the top at 600, both starts at 300. So both with (−50, 50)
    // gives 300 + 50 = 350. With (−400, 400) it stops at left 300 − 600 = −300 and at top 600,
    // where the bottom edge meets 0.
    const Case cases[] = {
        {SCROLLVIEW_DIR_HORIZONTAL, false, -100, -50, -100, 600, {}},
        {SCROLLVIEW_DIR_HORIZONTAL, false, -400, 0, -300, 600, {SCROLLVIEW_EVENT_SCROLL_TO_RIGHT}},
        {SCROLLVIEW_DIR_HORIZONTAL, false, 50, 0, 0, 600, {SCROLLVIEW_EVENT_SCROLL_TO_LEFT}},
        {SCROLLVIEW_DIR_HORIZONTAL, true, 150, 0, 100, 600, {SCROLLVIEW_EVENT_SCROLL_TO_LEFT}},
        {SCROLLVIEW_DIR_BOTH, false, -50, 50, -50, 350, {}},
        {SCROLLVIEW_DIR_BOTH,
         false,
         50,
         -50,
         0,
         300,
         {SCROLLVIEW_EVENT_SCROLL_TO_LEFT, SCROLLVIEW_EVENT_SCROLL_TO_TOP}},
        {SCROLLVIEW_DIR_BOTH,
         true,
         150,
         -150,
         100,
         200,
         {SCROLLVIEW_EVENT_SCROLL_TO_LEFT, SCROLLVIEW_EVENT_SCROLL_TO_TOP}},
        {SCROLLVIEW_DIR_BOTH,
         false,
         -400,
         400,
         -300,
         600,
         {SCROLLVIEW_EVENT_SCROLL_TO_RIGHT, SCROLLVIEW_EVENT_SCROLL_TO_BOTTOM}},
        {SCROLLVIEW_DIR_NONE, false, -50, 50, 0, 600, {}},
    };
    for (const Case& c : cases) {
        ScrollView* v = ScrollView::create();
        v->setSize(GXSize(300, 300));
        // The direction has to be set before the inner size, because it decides which way the
        // container grows and so where the drag starts.
        v->setDirection(c.direction);
        v->setInnerContainerSize(GXSize(600, 600));
        v->setBounceEnabled(c.bounce);
        EventLog events;
        v->addEventListenerScrollView(&events, scrollvieweventselector(EventLog::onScroll));
        // The drag is fed in by direct calls, so these views need neither a scene nor a touch
        // group.
        v->beginDrag(GXPoint(150, 150));
        v->continueDrag(GXPoint(150 + c.dx, 150 + c.dy));
        EXPECT_FLOAT_EQ(v->getInnerContainer()->getLeftInParent(), c.left) << c.direction << " " << c.dx;
        EXPECT_FLOAT_EQ(v->getInnerContainer()->getTopInParent(), c.top) << c.direction << " " << c.dx;
        // Comparing the whole list also fixes the order in a corner: the left or right event comes
        // before the top or bottom one.
        EXPECT_EQ(events.events, c.events) << c.direction << " " << c.dx;
    }
}

TEST_F(ScrollViewTest, ACornerBounceReturnsDiagonally) {
    view = ScrollView::create();
    view->setSize(GXSize(300, 300));
    view->setDirection(SCROLLVIEW_DIR_BOTH);
    view->setInnerContainerSize(GXSize(600, 600));
    view->setBounceEnabled(true);
    view->addEventListenerScrollView(&log, scrollvieweventselector(EventLog::onScroll));
    group->addWidget(view);
    start();
    view->beginDrag(GXPoint(150, 150));
    view->continueDrag(GXPoint(250, 50));  // past the top-left corner: left edge 100, top edge 200
    view->endDrag(GXPoint(250, 50));
    ASSERT_TRUE(view->isBouncing());
    // The drag has already reported reaching both edges. Clearing leaves only what the bounce
    // sends.
    log.events.clear();
    // The path is about 141 points long at about 707 points/s, which is 500 points/s along each
    // axis: left 100 − 50 and top 200 + 50.
    frame(0.1);  // half the way: the speed is √2 × 100 ÷ 0.2
    EXPECT_NEAR(view->getInnerContainer()->getLeftInParent(), 50.0f, 0.5f);
    EXPECT_NEAR(view->getInnerContainer()->getTopInParent(), 250.0f, 0.5f);
    frame(0.15);
    EXPECT_FLOAT_EQ(view->getInnerContainer()->getLeftInParent(), 0.0f);
    EXPECT_FLOAT_EQ(view->getInnerContainer()->getTopInParent(), 300.0f);
    // A corner bounce ends at two edges and reports both.
    EXPECT_TRUE(log.has(SCROLLVIEW_EVENT_BOUNCE_LEFT));
    EXPECT_TRUE(log.has(SCROLLVIEW_EVENT_BOUNCE_TOP));
    EXPECT_FALSE(view->isBouncing());
}

TEST_F(ScrollViewTest, AZeroSizeViewTakesADragAndARelease) {
    for (bool bounce : {false, true}) {
        // No size is set, so limits and distances that depend on it can all be zero.
        ScrollView* v = ScrollView::create();
        v->setBounceEnabled(bounce);
        v->setDirection(SCROLLVIEW_DIR_BOTH);
        v->beginDrag(GXPoint(0, 0));
        v->continueDrag(GXPoint(5, 5));
        v->update(0.1f);
        v->endDrag(GXPoint(10, 10));
        // Ten seconds in all, far more than the one second of a full glide or the 0.2 s of a
        // bounce. A movement still running after that would never end, as happens when a speed is
        // not a number and each comparison with it fails.
        for (int i = 0; i < 100; ++i) v->update(0.1f);
        EXPECT_FALSE(v->isAutoScrolling()) << bounce;
        EXPECT_FALSE(v->isBouncing()) << bounce;
    }
}

TEST_F(ScrollViewTest, CloneCopiesTheScrollSettings) {
    makeView(900, true);
    view->setDirection(SCROLLVIEW_DIR_BOTH);
    view->setInertiaScrollEnabled(false);
    view->setLayoutType(LAYOUT_LINEAR_VERTICAL);
    // The width of 20 tells this child apart from the 320-wide inner container when the copy is
    // checked.
    view->addChild(scrolltest::box(20, 20));
    auto* copy = dynamic_cast<ScrollView*>(view->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getDirection(), SCROLLVIEW_DIR_BOTH);
    EXPECT_TRUE(copy->isBounceEnabled());
    EXPECT_FALSE(copy->isInertiaScrollEnabled());
    EXPECT_EQ(copy->getInnerContainerSize().height, 900.0f);
    EXPECT_EQ(copy->getLayoutType(), LAYOUT_LINEAR_VERTICAL);  // read through the model's inner container
    ASSERT_EQ(copy->getChildrenCount(), 1u);
    auto* child = dynamic_cast<Widget*>(copy->getChildren()->objectAtIndex(0));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->getParent(), copy->getInnerContainer());
    EXPECT_EQ(child->getSize().width, 20.0f);  // the model's child, not its inner container
    // The copy has an inner container of its own, and it hangs under the copy instead of being
    // shared with the model.
    EXPECT_EQ(copy->getInnerContainer()->getParent(), copy);
}

}  // namespace
