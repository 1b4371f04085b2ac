// The page view on a running director: the half-width rule, the 0.2 s page move with its
// event, the edges of the strip, and drags taken over from a touch-enabled child on a page.
#include "ScrollTestSupport.h"

#include "engine/GXArray.h"
#include "studio/gui/PageView.h"
#include "studio/reader/ObjectFactory.h"

#include <gtest/gtest.h>

#include <string>

using namespace gx;
using namespace gx::ui;
using scrolltest::TouchWidget;

namespace {

// Drives a horizontal strip of pages by touches, by direct drag calls and by scrollToPage, and
// follows it through page positions and a count of page events. A release or a scroll request only
// starts the movement; the frames that follow carry it out and the event comes at its end. Tests
// therefore advance the clock beyond 0.2 s before they look at the final place. The current view
// and its log belong to the fixture, and the helpers work on whichever view was built last.
class PageLog : public GXObject {
public:
    void onPage(GXObject*, PageViewEventType) { ++turned; }
    int turned = 0;
};

class PageViewTest : public scrolltest::ScrollFixture {
protected:
    // Replaces the fixture's view. The pages are made 10 × 10 so that the view's own size on them
    // can only come from addPage.
    PageView* makeView(float w, int pages) {
        view = PageView::create();
        view->setSize(GXSize(w, 200));
        for (int i = 0; i < pages; ++i) view->addPage(scrolltest::box(10, 10));
        view->addEventListenerPageView(&log, pagevieweventselector(PageLog::onPage));
        group->addWidget(view);
        return view;
    }
    float x(unsigned int i) { return static_cast<Widget*>(view->getPages()->objectAtIndex(i))->getPosition().x; }
    // One complete touch at a constant height, so only the sideways distance matters. No frame
    // runs in between, which leaves the strip where the finger let go.
    void drag(float from, float to) {
        begin(from, 100);
        move(to, 100);
        end(to, 100);
    }

    PageView* view = nullptr;
    PageLog log;
};

TEST_F(PageViewTest, PagesAreSizedToTheViewAndPlacedByIndex) {
    makeView(320, 3);
    EXPECT_EQ(view->getDescription(), "PageView");
    EXPECT_EQ(view->getLayoutType(), LAYOUT_ABSOLUTE);
    // Pages are placed by index, which another layout type would undo, so the view keeps the
    // absolute one.
    view->setLayoutType(LAYOUT_LINEAR_VERTICAL);
    EXPECT_EQ(view->getLayoutType(), LAYOUT_ABSOLUTE);
    for (unsigned int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(x(i), 320.0f * static_cast<float>(i));
        EXPECT_EQ(static_cast<Widget*>(view->getPages()->objectAtIndex(i))->getSize().width, 320.0f);
    }
    view->addPage(static_cast<Layout*>(view->getPages()->objectAtIndex(0)));  // already there
    EXPECT_EQ(view->getPages()->count(), 3u);
    std::string name = "PageView";
    EXPECT_NE(dynamic_cast<PageView*>(extension::ObjectFactory::sharedInstance()->instantiate(name)), nullptr);
}

TEST_F(PageViewTest, AReleasePastHalfTheWidthTurnsThePage) {
    struct Case {
        float releaseAt;  // x of the first page at release
        int page;
        float firstX;
    };
    // Half of 320 is 160, and the cases lie one point to either side. At −161 the view goes on to
    // page 1, at −159 it returns to page 0.
    const Case cases[] = {{-161, 1, -320}, {-159, 0, 0}};
    for (const Case& c : cases) {
        makeView(320, 3);
        if (m_director->getRunningScene() == nullptr) start();
        drag(300, 300 + c.releaseAt);
        EXPECT_FLOAT_EQ(x(0), c.releaseAt);
        // The index changes at release, before the strip has moved.
        EXPECT_EQ(view->getCurPageIndex(), c.page);
        EXPECT_TRUE(view->isAutoScrolling());
        frame(0.1);
        EXPECT_EQ(log.turned, 0);
        // 0.1 + 0.11 = 0.21 s, just over the 0.2 s of the move. The event is raised even when the
        // view only returns to the page it was on.
        frame(0.11);
        EXPECT_EQ(log.turned, 1) << c.releaseAt;
        EXPECT_FALSE(view->isAutoScrolling());
        EXPECT_FLOAT_EQ(x(0), c.firstX);
        EXPECT_FLOAT_EQ(x(1), c.firstX + 320.0f);
        // The log is shared by both cases, so the count has to start from 0 again.
        log.turned = 0;
        view->removeFromParent();
    }
}

TEST_F(PageViewTest, TheStripStopsAtItsEnds) {
    makeView(320, 3);
    start();
    begin(100, 100);
    move(200, 100);  // the first page cannot move right
    EXPECT_FLOAT_EQ(x(0), 0.0f);
    end(200, 100);
    view->scrollToPage(2);
    // 0.3 s in total, enough for the move to finish and for the next drag to begin on a resting
    // strip.
    frames(3, 0.1);
    ASSERT_FLOAT_EQ(x(2), 0.0f);
    begin(200, 100);
    move(100, 100);  // the last page cannot move left
    EXPECT_FLOAT_EQ(x(2), 0.0f);
    end(100, 100);
}

TEST_F(PageViewTest, ANewPageLandsAfterTheLastByTheCurrentIndex) {
    makeView(320, 3);
    start();
    view->scrollToPage(1);
    frames(3, 0.1);
    view->addPage(scrolltest::box(10, 10));
    // Index 3 lies three widths from the first page, which now stands at −320: 3 × 320 − 320 =
    // 640.
    EXPECT_FLOAT_EQ(x(3), 2.0f * 320.0f);
    view->addPage(nullptr);
    EXPECT_EQ(view->getPages()->count(), 4u);
}

TEST_F(PageViewTest, AChildKeepsItsTouchUntilMovedSixPointsSideways) {
    makeView(320, 3);
    auto* button = TouchWidget::create(100, 50, 100, 100);
    static_cast<Widget*>(view->getPages()->objectAtIndex(0))->addChild(button);
    start();
    begin(150, 100);
    move(150, 140);  // vertical alone never turns into a page drag
    EXPECT_TRUE(button->isFocused());
    // 4 points from the start, still the child's touch.
    move(146, 100);
    EXPECT_TRUE(button->isFocused());
    EXPECT_FLOAT_EQ(x(0), 0.0f);
    move(144, 100);
    EXPECT_FALSE(button->isFocused());
    // At 6 points the view takes over and the strip moves by the whole distance from the touch's
    // start, 144 − 150 = −6, not just by the last step.
    EXPECT_FLOAT_EQ(x(0), -6.0f);
    move(100, 100);
    EXPECT_FLOAT_EQ(x(0), -50.0f);
    cancel(100, 100);  // a cancelled child touch leaves the pages where they are
    frames(3, 0.1);
    EXPECT_FLOAT_EQ(x(0), -50.0f);
    EXPECT_FALSE(view->isAutoScrolling());
    EXPECT_EQ(button->events.back(), TOUCH_EVENT_CANCELED);
}

TEST_F(PageViewTest, RemovingPagesKeepsTheArrayInStep) {
    makeView(320, 3);
    auto* second = static_cast<Widget*>(view->getPages()->objectAtIndex(1));
    // Removed as a plain child and not through a page call; the page array has to drop it all the
    // same.
    view->removeChild(second);
    EXPECT_EQ(view->getPages()->count(), 2u);
    EXPECT_EQ(view->getChildrenCount(), 2u);
    auto* copy = dynamic_cast<PageView*>(view->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getPages()->count(), 2u);
    view->removeAllChildren();
    EXPECT_EQ(view->getPages()->count(), 0u);
    start();
    drag(200, 100);  // no pages: nothing to move, nothing to turn
    frame(0.1);
    EXPECT_FALSE(view->isAutoScrolling());
}

TEST_F(PageViewTest, AZeroWidthViewTakesADragAndARelease) {
    makeView(0, 3);
    view->setSize(GXSize(0, 0));
    start();
    // The drag functions are called directly, so the test does not rely on a touch hitting a view
    // without area.
    view->beginDrag(GXPoint(10, 10));
    view->continueDrag(GXPoint(0, 10));
    view->endDrag(GXPoint(0, 10));
    frames(3, 0.1);
    EXPECT_FALSE(view->isAutoScrolling());
    // A second drag in the other direction. With no width every page lies at the same place, and
    // neither direction may leave a scroll running.
    view->continueDrag(GXPoint(30, 10));
    view->endDrag(GXPoint(30, 10));
    frames(3, 0.1);
    EXPECT_FALSE(view->isAutoScrolling());
}

}  // namespace
