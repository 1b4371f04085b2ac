// The popover menu of titled rows, headless.
#include "UiTestSupport.h"

#include "platform/ui/composites/PopoverMenu.h"
#include "platform/ui/testing/UiTesting.h"
#include "platform/ui/views/Animation.h"

#include <vector>

using namespace platform::ui;

namespace {
// Points given to show() are in the panel's own coordinates, so its offset of (20, 50) plays no
// part in the expected frames. The row callback captures the fixture, which outlives the menus.
struct PopoverMenuTest : UiTest {
    std::shared_ptr<View> panel = View::make({20, 50, 280, 345});
    std::vector<int> chosen;
    std::shared_ptr<PopoverMenu> show(Point at, std::vector<std::string> titles = {"A", "B", "C"}) {
        return PopoverMenu::showInViewFromPoint(panel, at, std::move(titles),
                                                [this](int row) { chosen.push_back(row); });
    }
};
}  // namespace

TEST_F(PopoverMenuTest, HangsBelowThePointAndAnswersTheTappedRow) {
    auto menu = show({140, 33});
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->superview(), panel);
    EXPECT_EQ(menu->frame(), panel->bounds());
    // The box starts at the asked y, its left edge 60 points left of the asked x: 140 - 60 = 80.
    EXPECT_EQ(menu->box()->frame(), Rect(80, 33, PopoverMenu::kWidth, 3 * PopoverMenu::kRowHeight));
    ASSERT_EQ(menu->rows().size(), 3u);
    EXPECT_EQ(menu->rows()[1]->titleForState(ControlStates::Normal), "B");
    ASSERT_TRUE(UiTesting::tap(menu->rows()[2]));
    EXPECT_EQ(chosen, std::vector<int>{2});
    EXPECT_FALSE(menu->superview());
}

TEST_F(PopoverMenuTest, ATapOutsideTheRowsClosesWithoutAChoice) {
    auto menu = show({140, 33});
    // (10, 300) lies left of the box's edge at 80 and below its three rows.
    EXPECT_TRUE(UiTesting::tapAt(menu, {10, 300}));
    EXPECT_TRUE(chosen.empty());
    EXPECT_FALSE(menu->superview());
}

TEST_F(PopoverMenuTest, StaysInsideItsView) {
    // Near an edge the box is pushed back in: (280, 340) ends flush with the right and bottom
    // edges, 90 being three rows' height, while (140, 100) fits and keeps its y.
    const struct {
        Point at;
        Point origin;
    } cases[] = {{{0, 0}, {0, 0}}, {{280, 340}, {280 - PopoverMenu::kWidth, 345 - 90}}, {{140, 100}, {80, 100}}};
    for (const auto& c : cases) {
        auto menu = show(c.at);
        EXPECT_EQ(menu->box()->frame().origin, c.origin);
        // Each menu must go before the next, since the panel has to be empty at the end.
        menu->dismiss();
    }
    EXPECT_FALSE(PopoverMenu::showInViewFromPoint(panel, {0, 0}, {}, nullptr));
    EXPECT_FALSE(PopoverMenu::showInViewFromPoint(nullptr, {0, 0}, {"A"}, nullptr));
    EXPECT_TRUE(panel->subviews().empty());
}

TEST(AnimationTimingTest, KeepsItsControlPoints) {
    auto animation = Animation::animationWithKeyPath("transform.scale");
    EXPECT_FALSE(animation->timingControlPoints());
    // The last value lies below 0 and must come back unclamped.
    animation->setTimingFunctionWithControlPoints(0.4, 0.15, 0.5, -0.7);
    EXPECT_EQ(animation->timingControlPoints(), (Animation::ControlPoints{0.4, 0.15, 0.5, -0.7}));
}
