// The smaller controls: value changes from touches, not from code.
#include "UiTestSupport.h"

#include "platform/foundation/DateFormatter.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controls/DatePicker.h"
#include "platform/ui/controls/PageControl.h"
#include "platform/ui/controls/PickerView.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/render/ViewRenderer.h"
#include "platform/ui/testing/UiTesting.h"
#include "support/ScopedTimeZone.h"

using namespace platform::ui;

namespace {

using ControlsTest = UiTest;

TEST_F(ControlsTest, TouchesChangeValuesAndSendValueChanged) {
    int changes = 0;
    auto count = [&](const std::shared_ptr<Control>&) { ++changes; };

    auto sw = Switch::make({0, 0, 0, 0});
    sw->addAction(count, ControlEvent::ValueChanged);
    sw->setOn(true);  // from code: no event
    UiTesting::tap(sw);
    EXPECT_FALSE(sw->isOn());
    EXPECT_EQ(changes, 1);

    auto seg = SegmentedControl::initWithItems({"热门", "最新", "关注"});
    seg->addAction(count, ControlEvent::ValueChanged);
    UiTesting::tapAt(seg, {150, 10});
    EXPECT_EQ(seg->selectedSegmentIndex(), 2);
    UiTesting::tapAt(seg, {150, 10});  // same segment: no change
    EXPECT_EQ(changes, 2);
    seg->setSelectedSegmentIndex(7);
    EXPECT_EQ(seg->selectedSegmentIndex(), SegmentedControl::kNoSegment);

    auto pages = PageControl::make({0, 0, 100, 20});
    pages->setNumberOfPages(3);
    pages->addAction(count, ControlEvent::ValueChanged);
    UiTesting::tapAt(pages, {90, 10});
    UiTesting::tapAt(pages, {90, 10});
    UiTesting::tapAt(pages, {90, 10});  // already on the last page
    EXPECT_EQ(pages->currentPage(), 2);
    EXPECT_EQ(changes, 4);

    auto slider = Slider::make({0, 0, 200, 30});
    slider->setMaximumValue(10);
    slider->addAction(count, ControlEvent::ValueChanged);
    const int id = UiTesting::touchDown(slider, {0, 15});
    UiTesting::touchMove(slider, id, {100, 15});
    UiTesting::touchUp(slider, id, {500, 15});
    EXPECT_EQ(slider->value(), 10);
    EXPECT_EQ(changes, 6);
}

TEST_F(ControlsTest, PickerKeepsSelectionsWithinItsRows) {
    struct Source : PickerViewDataSource, PickerViewDelegate {
        int rows = 5;
        std::vector<std::pair<int, int>> picked;
        int numberOfComponentsInPickerView(PickerView&) override { return 2; }
        int pickerViewNumberOfRowsInComponent(PickerView&, int c) override { return c == 0 ? rows : 3; }
        void pickerViewDidSelectRowInComponent(PickerView&, int row, int c) override { picked.emplace_back(row, c); }
    };
    auto source = std::make_shared<Source>();
    auto picker = PickerView::make({0, 0, 320, 216});
    picker->setDataSource(source);
    picker->setDelegate(source);
    EXPECT_TRUE(picker->pickRow(4, 0));
    EXPECT_FALSE(picker->pickRow(3, 1));
    picker->selectRowInComponentAnimated(9, 1, false);
    EXPECT_EQ(picker->selectedRowInComponent(1), 2);
    source->rows = 2;
    picker->reloadComponent(0);
    EXPECT_EQ(picker->selectedRowInComponent(0), 1);
    EXPECT_EQ(source->picked, (std::vector<std::pair<int, int>>{{4, 0}}));
}

TEST_F(ControlsTest, PickerWheelsTurnUnderTheFinger) {
    struct Source : PickerViewDataSource, PickerViewDelegate {
        std::vector<std::pair<int, int>> picked;
        int numberOfComponentsInPickerView(PickerView&) override { return 2; }
        int pickerViewNumberOfRowsInComponent(PickerView&, int) override { return 10; }
        void pickerViewDidSelectRowInComponent(PickerView&, int row, int c) override { picked.emplace_back(row, c); }
        double pickerViewRowHeightForComponent(PickerView&, int) override { return 40; }
    };
    auto source = std::make_shared<Source>();
    auto picker = PickerView::make({0, 0, 320, 200});  // the middle row spans y 80 to 120
    picker->setDataSource(source);
    picker->setDelegate(source);
    auto window = Window::make({0, 0, 320, 480});
    window->addSubview(picker);
    // A tap two rows below the middle of the right wheel picks its row 2.
    EXPECT_TRUE(UiTesting::tapAt(picker, {240, 180}));
    // Dragging the left wheel up by three rows shows later rows: row 3; down past the start
    // stops at the first row.
    UiTesting::drag(picker, {80, 150}, {80, 30});
    UiTesting::drag(picker, {80, 20}, {80, 190});
    // A tap on the middle row picks it again.
    UiTesting::tapAt(picker, {80, 100});
    EXPECT_EQ(source->picked, (std::vector<std::pair<int, int>>{{2, 1}, {3, 0}, {0, 0}, {0, 0}}));
    EXPECT_EQ(picker->selectedRowInComponent(1), 2);
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
}

// A date picker of dates shows its date on three wheels, the year, the month and the day, each drawn across the
// middle of its third; the wheels turn under the finger and the date follows them, within the picker's range and
// keeping its time of day.
TEST_F(ControlsTest, ADatePickerShowsItsDateOnWheelsThatTurnUnderTheFinger) {
    testsupport::ScopedTimeZone zone{"Asia/Shanghai"};
    const platform::DateFormatter minute("yyyy-MM-dd HH:mm");
    auto picker = DatePicker::make({0, 0, 300, 150});  // the middle row spans y 57 to 93
    picker->setDatePickerMode(DatePicker::Mode::Date);
    picker->setMinimumDate(minute.parse("1951-01-01 00:00"));
    picker->setMaximumDate(minute.parse("2026-12-16 00:00"));
    picker->setDate(*minute.parse("1990-01-31 10:30"));
    int changes = 0;
    picker->addAction([&](const std::shared_ptr<Control>&) { ++changes; }, ControlEvent::ValueChanged);
    auto window = Window::make({0, 0, 320, 480});
    window->addSubview(picker);
    const auto shows = [&](std::vector<std::string> texts) {
        for (const auto& text : texts)
            if (UiTesting::findByText(picker, text).size() != 1) return false;
        return true;
    };
    EXPECT_TRUE(shows({"1990年", "1月", "31日"}));

    const auto picture = ViewRenderer::renderView(*picker, 1);
    ASSERT_TRUE(picture && picture->hasPixels());
    for (int third = 0; third < 3; ++third) {
        SCOPED_TRACE(third);
        int ink = 0;
        for (int y = 60; y < 90; ++y)
            for (int x = third * 100; x < third * 100 + 100; ++x) {
                const Rgba p = picture->pixelAt(x, y);
                ink += p.a > 200 && p.r < 80 && p.g < 80 && p.b < 80;
            }
        EXPECT_GT(ink, 20) << "the chosen row in black";
    }

    // Down the year wheel by a row: the year before, the same day and time.
    UiTesting::drag(picker, {50, 60}, {50, 60 + DatePicker::kRowHeight});
    EXPECT_EQ(minute.format(picker->date()), "1989-01-31 10:30");
    EXPECT_TRUE(shows({"1989年", "1月", "31日"}));
    // A tap on the month below the middle: February, whose last day stands for the 31st.
    EXPECT_TRUE(UiTesting::tapAt(picker, {150, 75 + DatePicker::kRowHeight}));
    EXPECT_EQ(minute.format(picker->date()), "1989-02-28 10:30");
    EXPECT_TRUE(shows({"1989年", "2月", "28日"}));
    EXPECT_EQ(changes, 2);
    // A tap on the middle row changes nothing.
    EXPECT_TRUE(UiTesting::tapAt(picker, {250, 75}));
    EXPECT_EQ(changes, 2);

    // Past the maximum: back to it.
    picker->setDate(*minute.parse("2025-12-20 10:30"));
    UiTesting::drag(picker, {50, 90}, {50, 90 - DatePicker::kRowHeight});
    EXPECT_EQ(minute.format(picker->date()), "2026-12-16 00:00");
    EXPECT_TRUE(shows({"2026年", "12月", "16日"}));
    EXPECT_EQ(changes, 3);

    // Times: the hour and the minute.
    picker->setDatePickerMode(DatePicker::Mode::Time);
    picker->setDate(*minute.parse("2001-02-03 09:05"));
    EXPECT_TRUE(shows({"09", "05"}));
    UiTesting::drag(picker, {225, 100}, {225, 100 - 2 * DatePicker::kRowHeight});
    EXPECT_EQ(minute.format(picker->date()), "2001-02-03 09:07");
}

TEST_F(ControlsTest, TextViewAndSearchBarAskTheirDelegates) {
    struct Limits : TextViewDelegate, SearchBarDelegate {
        std::vector<std::string> seen;
        bool textViewShouldChangeTextInRangeReplacementText(TextView& v, Range, const std::string& t) override {
            if (t == "\n") {
                v.resignFirstResponder();
                return false;
            }
            return true;
        }
        void searchBarTextDidChange(SearchBar&, const std::string& text) override { seen.push_back(text); }
        bool searchBarShouldChangeTextInRangeReplacementText(SearchBar&, Range, const std::string& t) override {
            return t != " ";
        }
        void searchBarSearchButtonClicked(SearchBar& bar) override { seen.push_back("search " + bar.text()); }
    };
    auto limits = std::make_shared<Limits>();
    auto text = TextView::make({0, 0, 110, 40});
    text->setDelegate(limits);
    ASSERT_TRUE(text->becomeFirstResponder());
    EXPECT_TRUE(Keyboard::isVisible());
    EXPECT_TRUE(text->insertText("一二三四五六七八九十"));  // 12 pt: 8 per 100-point line
    EXPECT_NEAR(text->contentSize().height, 2 * 14.4 + 16, 1e-9);
    text->pressReturn();
    EXPECT_EQ(text->text(), "一二三四五六七八九十");
    EXPECT_FALSE(text->isFirstResponder());
    EXPECT_FALSE(Keyboard::isVisible());

    auto bar = SearchBar::make({0, 0, 320, 44});
    bar->setDelegate(limits);
    UiTesting::typeText(bar->textField(), "a b");
    bar->pressSearch();
    EXPECT_EQ(limits->seen, (std::vector<std::string>{"a", "ab", "search ab"}));
}

}  // namespace
