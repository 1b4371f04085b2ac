// The scrolling column-button strip (layout, selection, arrows) and the news column record.
#include "shell/ScreenTestSupport.h"

#include "hall/NewsColumn.h"
#include "hall/ScrollButtonsViewController.h"
#include "platform/foundation/Log.h"
#include "platform/ui/testing/UiTesting.h"

using namespace platform::ui;

namespace {

// Builds a strip of numbered buttons and shows it on screen, so that layout, selection and arrows
// can be read from the live controller.
struct ColumnButtonsTest : ScreenTest {
    std::shared_ptr<ScrollButtonsViewController> strip(int count) {
        std::vector<std::shared_ptr<ScrollButtonItem>> buttons;
        for (int i = 0; i < count; ++i) {
            auto button = std::make_shared<ScrollButtonItem>();
            button->setIndex(i);
            button->setTitleForState("栏目" + std::to_string(i), ControlStates::Normal);
            buttons.push_back(button);
        }
        auto controller = ScrollButtonsViewController::initWithButtons(buttons);
        // Set before the strip is shown, so the highlight is there for the button that starts out
        // selected.
        controller->setHighlightImage(Image::imageWithColor(Color::blueColor()));
        show(controller);
        return controller;
    }
};

// The result is dereferenced unchecked, so the text must be a valid colour such as "#4d4d4d".
Color hex(const char* text) { return *Color::fromHexString(text); }

TEST_F(ColumnButtonsTest, ButtonsAreLaidOutInARowAndTheFirstStartsSelected) {
    auto controller = strip(4);
    const auto& buttons = controller->buttons();
    ASSERT_EQ(buttons.size(), 4u);
    // Buttons are 80 wide and touch each other, so the third starts at 2 * 80 = 160. Four of them
    // fill 320 points exactly, leaving nothing to scroll to and both arrows hidden.
    EXPECT_EQ(buttons[2]->frame(), (Rect{160, 0, 80, 34}));
    EXPECT_EQ(controller->scrollView()->contentSize().width, 320);
    EXPECT_TRUE(buttons[0]->isSelected());
    EXPECT_EQ(buttons[0]->currentTitleColor(), hex("#c8c8c8"));
    EXPECT_EQ(buttons[0]->currentBackgroundImage(), controller->highlightImage());
    EXPECT_FALSE(buttons[1]->isSelected());
    EXPECT_EQ(buttons[1]->currentTitleColor(), hex("#4d4d4d"));
    EXPECT_TRUE(controller->leftArrow()->isHidden());
    EXPECT_TRUE(controller->rightArrow()->isHidden());
}

TEST_F(ColumnButtonsTest, ArrowsFollowTheOffset) {
    auto controller = strip(8);
    EXPECT_TRUE(controller->leftArrow()->isHidden());
    EXPECT_FALSE(controller->rightArrow()->isHidden());
    struct Case {
        double x;
        bool left, right;
    };
    // Eight buttons make 640 points. The right arrow goes at 240, one button's width before the
    // last offset, 640 - 320 = 320; the left one is still hidden at 80 and visible at 100. The
    // final step moves back from 240, so arrows must return as well as vanish.
    for (const Case& c :
         {Case{100, true, true}, Case{239, true, true}, Case{240, true, false}, Case{80, false, true}}) {
        SCOPED_TRACE(c.x);
        controller->scrollView()->setContentOffset({c.x, 0});
        EXPECT_EQ(controller->leftArrow()->isHidden(), !c.left);
        EXPECT_EQ(controller->rightArrow()->isHidden(), !c.right);
    }
}

TEST_F(ColumnButtonsTest, ATapSelectsTheTappedButtonOnly) {
    auto controller = strip(4);
    // The capture must exist before the tap, because the selection logs the button's index while
    // the tap is handled.
    platform::LogCapture capture;
    const auto& buttons = controller->buttons();
    ASSERT_TRUE(UiTesting::tap(buttons[2]));
    EXPECT_TRUE(buttons[2]->isSelected());
    EXPECT_EQ(buttons[2]->currentTitleColor(), hex("#c8c8c8"));
    // Selection is exclusive: the first button, selected from the start, has to lose both its
    // state and its colour.
    EXPECT_FALSE(buttons[0]->isSelected());
    EXPECT_EQ(buttons[0]->currentTitleColor(), hex("#4d4d4d"));
    const auto lines = capture.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "index:2"), lines.end());
}

TEST_F(ColumnButtonsTest, ANewColumnIsEmptyAtPageZero) {
    auto column = NewsColumn::initWithNameOfTypeWithId("推荐", 0, "8725");
    EXPECT_EQ(column->name(), "推荐");
    EXPECT_EQ(column->type(), 0);
    EXPECT_EQ(column->categoryId(), "8725");
    EXPECT_TRUE(column->array().empty());
    EXPECT_EQ(column->page(), 0u);
}

}  // namespace
