// The tab strip (arrows, taps, the sliding underline) and the multi-select picker panel
// (check marks, row heights, closing, cancel).
#include "shell/ScreenTestSupport.h"

#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/testing/UiTesting.h"
#include "shell/views/BriskoSwitchView.h"
#include "shell/views/CheckPickerPanel.h"

using namespace platform::ui;

namespace {

// Keeps the reported indices in call order, so a test can check both which tab was reported and
// that an ignored tap added nothing.
struct TapRecorder : BriskoSwitchViewDelegate {
    std::vector<int> taps;
    void switchButtonClick(int index) override { taps.push_back(index); }
};

// Puts an empty view controller on screen before each test. The strips are added to its view,
// while the picker panel is expected to attach itself to the window.
struct SwitchAndPickerTest : ScreenTest {
    std::shared_ptr<ViewController> screen = std::make_shared<ViewController>();
    SwitchAndPickerTest() { show(screen); }

    // The last argument is the width of one tab, not of the strip. The frame stays 320 wide, so
    // tabs × width decides whether the strip can scroll: 3 × 50 fits, 5 × 110 does not.
    std::shared_ptr<BriskoSwitchView> strip(int tabs, double width) {
        std::vector<std::string> titles;
        for (int i = 0; i < tabs; ++i) titles.push_back("tab" + std::to_string(i));
        auto view = BriskoSwitchView::initWithFrameTitleArrayWidth({0, 0, 320, 32}, titles, width);
        screen->view()->addSubview(view);
        return view;
    }
};

// The parse result is dereferenced unchecked, so pass only text that parses as a colour. The tests
// use it with and without the leading #.
Color hex(const char* text) { return *Color::fromHexString(text); }

// The left arrow appears once a whole tab is scrolled away, the right one while more than a tab is
// still hidden on that side. With five tabs, offset 119 leaves 230 - 119 = 111 hidden and the
// arrow stays; offset 120 leaves exactly 110 and it goes.
TEST_F(SwitchAndPickerTest, StripArrowsFollowTheOverflowAndTheOffset) {
    struct Case {
        int tabs;
        double offset;
        bool left, right;
    };
    // 3 × 110 overflows 320 by 10 (not more than a tab); 5 × 110 by 230, down to one tab at 120.
    const std::vector<Case> cases = {
        {3, 0, false, false}, {5, 0, false, true},  {5, 109, false, true},
        {5, 110, true, true}, {5, 119, true, true}, {5, 120, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tabs << " tabs at " << c.offset);
        auto view = strip(c.tabs, 110);
        // Cases at offset 0 are left untouched, so they check the arrows as first built rather
        // than after a scroll.
        if (c.offset > 0) view->scrollView()->setContentOffset({c.offset, 0});
        EXPECT_EQ(view->leftArrowImageView()->isHidden(), !c.left);
        EXPECT_EQ(view->rightArrowImageView()->isHidden(), !c.right);
        // Without this the strips of earlier cases would pile up in the same view.
        view->removeFromSuperview();
    }
}

TEST_F(SwitchAndPickerTest, StripLaysOutItsTabsAndArrows) {
    auto view = strip(5, 110);
    EXPECT_EQ(view->backgroundColor(), hex("f4f5f7"));
    EXPECT_EQ(view->scrollView()->contentSize().width, 550);
    ASSERT_EQ(view->buttons().size(), 5u);
    // Tabs are laid side by side, so the third starts at 2 × 110 = 220.
    EXPECT_EQ(view->buttons()[2]->frame(), (Rect{220, 0, 110, 32}));
    EXPECT_EQ(view->buttons()[0]->currentTitleColor(), hex("#47b0ed"));
    EXPECT_EQ(view->buttons()[1]->currentTitleColor(), hex("#000000"));
    // The underline takes the last point of the 32 high strip, below the first tab.
    EXPECT_EQ(view->slideLabel()->frame(), (Rect{0, 31, 110, 1}));
    EXPECT_EQ(view->leftArrowImageView()->frame(), (Rect{0, 0, 30, 31}));
    // The right arrow is flush with the frame and not with the content: 320 - 30 = 290.
    EXPECT_EQ(view->rightArrowImageView()->frame(), (Rect{290, 0, 30, 31}));
}

TEST_F(SwitchAndPickerTest, TapsMoveTheSelectionAndTheSelectedTabCallsNothing) {
    // Three tabs of 50 take 150 of the 320 points, so all of them can be tapped without scrolling.
    auto view = strip(3, 50);
    auto recorder = std::make_shared<TapRecorder>();
    view->setDelegate(recorder);

    // The first tab is selected from the start. The tap must land, which the assertion ensures, or
    // the empty list below would prove nothing.
    ASSERT_TRUE(UiTesting::tap(view->buttons()[0]));
    EXPECT_TRUE(recorder->taps.empty());

    ASSERT_TRUE(UiTesting::tap(view->buttons()[2]));
    EXPECT_EQ(recorder->taps, std::vector<int>{2});
    EXPECT_EQ(view->selectBtn(), view->buttons()[2]);
    EXPECT_EQ(view->buttons()[2]->currentTitleColor(), hex("#47b0ed"));
    EXPECT_EQ(view->buttons()[0]->currentTitleColor(), hex("#000000"));
    // The selection and the title colours change at once, but the underline slides, so its
    // position is read only after the clock has moved. Tab 2 starts at 2 × 50 = 100.
    advance(0.3);
    EXPECT_EQ(view->slideLabel()->frame().origin.x, 100);

    // Switching from code reports to the delegate just as a tap does.
    view->switchIndex(1);
    EXPECT_EQ(recorder->taps, (std::vector<int>{2, 1}));
    EXPECT_EQ(view->selectBtn(), view->buttons()[1]);
    // Index 1 is already selected and 7 lies past the three tabs; neither call may reach the
    // delegate.
    view->switchIndex(1);
    view->switchIndex(7);
    EXPECT_EQ(recorder->taps, (std::vector<int>{2, 1}));
}

// Serves as data source and delegate in one object. Its first row carries the panel's special text
// and the second an ordinary one, so a test can compare how the panel treats the two.
struct PickerOwner : CheckPickerPanelDataSource, CheckPickerPanelDelegate {
    std::vector<std::string> rows = {CheckPickerPanel::kAuthorisedRow, "公开"};
    std::vector<int> selected;
    int cancels = 0;
    int checkPickerPanelNumberOfRowsInSection(CheckPickerPanel&, int) override { return static_cast<int>(rows.size()); }
    std::shared_ptr<TableViewCell> checkPickerPanelCellForIndexPath(CheckPickerPanel&, const IndexPath& path) override {
        auto cell = TableViewCell::make(TableViewCellStyle::Default, "row");
        cell->textLabel()->setText(rows[static_cast<size_t>(path.row)]);
        return cell;
    }
    void checkPickerPanelDidSelectIndexPath(CheckPickerPanel&, const IndexPath& path) override {
        selected.push_back(path.row);
    }
    // Differs from the 0 that the panel reports without a delegate, so a height of 40 proves that
    // this method was asked.
    double checkPickerPanelHeightForRowAtIndexPath(CheckPickerPanel&, const IndexPath&) override { return 40; }
    void checkPickerPanelCancel(CheckPickerPanel&) override { ++cancels; }
};

TEST_F(SwitchAndPickerTest, PickerTogglesTheAuthorisedRowAndRecordsEachTappedRow) {
    auto owner = std::make_shared<PickerOwner>();
    auto panel = CheckPickerPanel::initWithFrame({0, 0, 292, 300});
    panel->setDatasource(owner);
    panel->setDelegate(owner);
    panel->setTitle("选择");
    panel->show();
    // Lets the opening animation finish before positions and alpha are read.
    advance(0.35);
    EXPECT_EQ(panel->superview(), window);
    EXPECT_EQ(panel->overlayView()->superview(), window);
    // The middle of a 320 × 568 screen, although the panel was created at the origin.
    EXPECT_EQ(panel->center(), (Point{160, 284}));
    EXPECT_EQ(panel->alpha(), 1);
    EXPECT_EQ(panel->titleView()->text(), "选择");
    // Centred along the bottom edge: (292 - 172) / 2 = 60 and 300 - 40 = 260.
    EXPECT_EQ(panel->confirmButton()->frame(), (Rect{60, 260, 172, 40}));
    // The list fills what lies between the top 40 points and the button: 300 - 40 - 40 = 220.
    EXPECT_EQ(panel->listView()->frame(), (Rect{0, 40, 292, 220}));

    // Looks the cell up again on each call, so the checks see the cell now in the table even if a
    // tap made the table replace it.
    auto row = [&](int r) {
        return panel->listView()->cellForRowAtIndexPath(IndexPath::indexPathForRowInSection(r, 0));
    };
    ASSERT_NE(row(0), nullptr);
    EXPECT_EQ(row(0)->frame().size.height, 40);
    ASSERT_TRUE(UiTesting::tap(row(0)));
    EXPECT_EQ(row(0)->accessoryType(), TableViewCellAccessoryType::Checkmark);
    // The panel keeps its marks as text, with the row number as key and "YES" or "NO" as value.
    // Unmarking writes "NO" and does not erase the key.
    EXPECT_EQ(panel->mulDic().at("0"), "YES");
    ASSERT_TRUE(UiTesting::tap(row(0)));
    EXPECT_EQ(row(0)->accessoryType(), TableViewCellAccessoryType::None);
    EXPECT_EQ(panel->mulDic().at("0"), "NO");
    // An ordinary row gets no check mark and is stored as "NO", yet the delegate still hears of
    // the tap, which is why 1 ends the list below.
    ASSERT_TRUE(UiTesting::tap(row(1)));
    EXPECT_EQ(row(1)->accessoryType(), TableViewCellAccessoryType::None);
    EXPECT_EQ(panel->mulDic().at("1"), "NO");
    EXPECT_EQ(owner->selected, (std::vector<int>{0, 0, 1}));

    // A touch on the panel's own surface (beside the button) cancels.
    ASSERT_TRUE(UiTesting::tapAt(panel, {20, 280}));
    // The point (20, 280) is left of the button, which starts at x 60, and below the list, which
    // ends at y 260.
    EXPECT_EQ(owner->cancels, 1);
}

TEST_F(SwitchAndPickerTest, PickerWithoutADelegateHasFlatRowsAndIgnoresTaps) {
    auto owner = std::make_shared<PickerOwner>();
    auto panel = CheckPickerPanel::initWithFrame({0, 0, 292, 300});
    panel->setDatasource(owner);
    panel->show();
    const auto first = IndexPath::indexPathForRowInSection(0, 0);
    // The table callbacks are called directly, because rows of height 0 leave nothing to tap. The
    // row count still comes from the data source, which is set.
    EXPECT_EQ(panel->tableViewNumberOfRowsInSection(*panel->listView(), 0), 2);
    EXPECT_EQ(panel->tableViewHeightForRowAtIndexPath(*panel->listView(), first), 0);
    panel->tableViewDidSelectRowAtIndexPath(*panel->listView(), first);
    // Without a delegate a selection is dropped entirely: no mark is stored for the row.
    EXPECT_TRUE(panel->mulDic().empty());
    EXPECT_TRUE(owner->selected.empty());

    // With no data source either, the panel answers 0 rows.
    auto bare = CheckPickerPanel::initWithFrame({0, 0, 292, 300});
    EXPECT_EQ(bare->tableViewNumberOfRowsInSection(*bare->listView(), 0), 0);
}

TEST_F(SwitchAndPickerTest, ConfirmFadesThePanelOutAndRemovesItWithItsLayer) {
    auto panel = CheckPickerPanel::initWithFrame({0, 0, 292, 300});
    panel->show();
    advance(0.35);
    ASSERT_TRUE(UiTesting::tap(panel->confirmButton()));
    // The alpha reads 0 as soon as the fade starts, so it cannot tell whether the fade is over;
    // the superview can.
    EXPECT_EQ(panel->alpha(), 0);
    // The two steps bracket the removal: the panel is still attached 0.30 s after the tap and gone
    // by 0.36 s, together with its overlay.
    advance(0.3);
    EXPECT_EQ(panel->superview(), window);
    advance(0.06);
    EXPECT_EQ(panel->superview(), nullptr);
    EXPECT_EQ(panel->overlayView()->superview(), nullptr);
}

}  // namespace
