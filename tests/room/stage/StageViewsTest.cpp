// The stage's views (the paging video view, the seat carousel and the expanding bar) reach the
// room screen's parts only while the screen stands: a delegate one of them holds keeps the
// screen, and once the screen is gone they ask nobody.
#include "room/RoomTestSupport.h"

#include "platform/ui/composites/Carousel.h"
#include "platform/ui/composites/ExpandingButtonBar.h"
#include "platform/ui/controls/ScrollView.h"
#include "room/road/RoomMediaState.h"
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
