// The bottom picker sheet: how it closes and when it calls its block.
#include "shell/ScreenTestSupport.h"

#include "platform/ui/testing/UiTesting.h"
#include "shell/views/WDActionSheet.h"

using namespace platform::ui;

namespace {

// Collects the rows passed to the blocks of all sheets opened in one test, so a single check of
// `rows` at the end covers each of them.
struct WDActionSheetTest : ScreenTest {
    std::shared_ptr<ViewController> screen = std::make_shared<ViewController>();
    std::vector<int> rows;
    WDActionSheetTest() { show(screen); }

    // Returns the sheet once its 0.25 s entrance is over. An absent array and an empty one are
    // different cases: only the absent one is checked to leave the sheet without a picker.
    std::shared_ptr<WDActionSheet> open(std::optional<std::vector<std::string>> array) {
        // The block captures the fixture, so it must not run after the test has ended.
        auto sheet = WDActionSheet::initWithArrayWithHandle(std::move(array), [this](int row) { rows.push_back(row); });
        sheet->showInView(screen->view());
        advance(0.25);
        drain();
        return sheet;
    }

    // The sheet is still there until its 0.25 s exit has passed.
    void expectClosesIn025(const std::shared_ptr<WDActionSheet>& sheet) {
        // Being attached with alpha 0 means that the exit has begun but not finished. Call this
        // right after the action that closes the sheet, before the clock moves.
        EXPECT_EQ(sheet->superview(), screen->view());
        EXPECT_DOUBLE_EQ(sheet->alpha(), 0);
        advance(0.26);
        drain();
        EXPECT_EQ(sheet->superview(), nullptr);
    }
};

TEST_F(WDActionSheetTest, LayoutSlidesThePanelUp) {
    auto sheet = open(std::vector<std::string>{"1", "10", "99"});
    EXPECT_EQ(sheet->frame(), (Rect{0, 0, 320, 568}));
    // The 220 high panel ends flush with the bottom, so its top is at 348.
    EXPECT_EQ(sheet->backGroundView()->frame(), (Rect{0, 568 - 220, 320, 220}));
    ASSERT_NE(sheet->num_picker(), nullptr);
    EXPECT_EQ(sheet->viewWithTag(1002), sheet->num_picker());
    EXPECT_EQ(sheet->num_picker()->frame(), (Rect{0, 50, 320, 150}));
    EXPECT_EQ(sheet->num_picker()->numberOfRowsInComponent(0), 3);
    EXPECT_EQ(sheet->num_picker()->titleForRow(1, 0), "10");
    EXPECT_EQ(sheet->cancelSegment()->titleForSegmentAtIndex(0), "取消");
    EXPECT_EQ(sheet->finishSegment()->titleForSegmentAtIndex(0), "完成");

    auto bare = open(std::nullopt);
    EXPECT_EQ(bare->num_picker(), nullptr);
    EXPECT_EQ(bare->viewWithTag(1002), nullptr);
}

TEST_F(WDActionSheetTest, WithoutAnArrayNothingCallsTheBlock) {
    auto finished = open(std::nullopt);
    ASSERT_TRUE(UiTesting::tap(finished->finishSegment()));
    expectClosesIn025(finished);

    auto tapped = open(std::nullopt);
    // y 100 is well above the panel's top edge at 348.
    ASSERT_TRUE(UiTesting::tapAt(tapped, {160, 100}));  // the dimmed area
    expectClosesIn025(tapped);
    EXPECT_TRUE(rows.empty());
}

TEST_F(WDActionSheetTest, FinishCallsTheBlockWithThePickedRowOnce) {
    auto sheet = open(std::vector<std::string>{"1", "10", "99"});
    ASSERT_TRUE(sheet->num_picker()->pickRow(2, 0));
    ASSERT_TRUE(UiTesting::tap(sheet->finishSegment()));
    // The block gets the row's index, 2, and not its title "99".
    EXPECT_EQ(rows, std::vector<int>{2});
    // The sheet is still attached during its exit, so Finish can arrive twice; the second call
    // must not report the row again.
    sheet->finishSegmentAction(sheet->finishSegment());  // again while leaving
    EXPECT_EQ(rows, std::vector<int>{2});
    expectClosesIn025(sheet);
}

TEST_F(WDActionSheetTest, CancelAndTapsOnControlsDoNotCallTheBlock) {
    auto sheet = open(std::vector<std::string>{"a", "b"});
    ASSERT_TRUE(UiTesting::tap(sheet->num_picker()));  // a tap on the picker keeps the sheet
    EXPECT_DOUBLE_EQ(sheet->alpha(), 1);
    ASSERT_TRUE(UiTesting::tap(sheet->cancelSegment()));
    expectClosesIn025(sheet);

    // With an empty array Finish still closes the sheet, but there is no row to report and the
    // block stays silent.
    auto empty = open(std::vector<std::string>{});
    ASSERT_TRUE(UiTesting::tap(empty->finishSegment()));
    expectClosesIn025(empty);
    EXPECT_TRUE(rows.empty());
}

}  // namespace
