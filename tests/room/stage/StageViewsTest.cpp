// The stage's views (the paging video view, the seat carousel and the expanding bar) reach the
// room screen's parts only while the screen stands: a delegate one of them holds keeps the
// screen, and once the screen is gone they ask nobody.
#include "room/RoomTestSupport.h"

#include "platform/ui/app/Window.h"
#include "platform/ui/composites/Carousel.h"
#include "platform/ui/composites/ExpandingButtonBar.h"
#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/testing/UiTesting.h"
#include "room/panels/AnchorChatPanels.h"
#include "room/road/RoomMediaState.h"
#include "room/stage/AnchorFullScreen.h"
#include "room/stage/AnchorVideoArea.h"

namespace {

using StageViewsTest = roomtest::RoomScreenTest;

}  // namespace

TEST_F(StageViewsTest, TheViewsHoldTheScreenWhileTheyAskAndNobodyAfter) {
    const auto pages = anchor->avScrollView();
    const auto carousel = anchor->carousel();
    const auto bar = anchor->videoArea().expandingBar();
    ASSERT_TRUE(pages && carousel && bar);
    ASSERT_TRUE(pages->delegate() && carousel->delegate() && bar->delegate());
    auto asking = carousel->dataSource();
    ASSERT_TRUE(asking);
    EXPECT_EQ(asking->numberOfItemsInCarousel(*carousel), kMicSlotCount);

    const std::weak_ptr<AnchorView> screen = anchor;
    anchor.reset();
    drain();
    EXPECT_FALSE(screen.expired());  // the data source in hand holds it
    EXPECT_EQ(asking->numberOfItemsInCarousel(*carousel), kMicSlotCount);
    asking.reset();
    drain();
    EXPECT_TRUE(screen.expired());
    EXPECT_FALSE(pages->delegate());
    EXPECT_FALSE(carousel->dataSource());
    EXPECT_FALSE(carousel->delegate());
    EXPECT_FALSE(bar->delegate());
}

// The gear at the top right of the video (the expanding bar) stays where it is whatever tab is
// chosen: whole inside the window, and a tap on it lays out its buttons and a second gathers them.
TEST_F(StageViewsTest, TheGearAnswersATapOnEveryTab) {
    namespace ui = platform::ui;
    auto nav = showInNavigation(anchor);
    drain();
    auto& panels = anchor->chatPanels();
    panels.showDebateTab();
    const auto bar = anchor->videoArea().expandingBar();
    ASSERT_TRUE(bar);
    for (const auto& tab : {panels.segment_left_btn(), panels.segment_middle_btn(), panels.segment_right_btn()}) {
        SCOPED_TRACE(tab->tag());
        panels.segmentAction(tab);
        anchor->fullScreen().floatAppear();
        advance(0.5);
        drain();
        const auto shown = bar->window();
        ASSERT_TRUE(shown);
        const ui::Rect gear = bar->button()->convertRectToView(bar->button()->bounds(), shown.get());
        EXPECT_EQ(gear, (ui::Rect{283, 75, 30, 30}));
        const ui::Rect window = shown->bounds();
        EXPECT_TRUE(gear.minX() >= window.minX() && gear.maxX() <= window.maxX() && gear.minY() >= window.minY() &&
                    gear.maxY() <= window.maxY());
        EXPECT_TRUE(ui::UiTesting::tap(bar->button()));
        EXPECT_TRUE(bar->isExpanded());
        for (const auto& button : bar->buttons()) EXPECT_TRUE(ui::UiTesting::isHittable(button));
        EXPECT_TRUE(ui::UiTesting::tap(bar->button()));
        EXPECT_FALSE(bar->isExpanded());
        drain();
    }
}
