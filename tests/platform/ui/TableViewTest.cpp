/*
 * Exercises the table view without a display: cell reuse, row geometry, deletion, drawing,
 * scrolling, sections, and the pull-to-refresh header and load-more footer. Most tests put a table
 * over a Rows object, which is data source and delegate at once and records what the table asks
 * and reports. Its arrays are the model, so a test or callback changes them first and tells the
 * table afterwards. Scroll callbacks also pass through Rows to the refresh header when one is set.
 * Expected positions are worked out from the row heights, independently of the table, and compared
 * with its cells, offsets and rendered pixels.
 */
#include "UiTestSupport.h"

#include "platform/ui/lists/RefreshFooterView.h"
#include "platform/ui/lists/RefreshTableHeaderView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/render/ViewRenderer.h"
#include "platform/ui/testing/UiTesting.h"

#include <fmt/format.h>
#include <set>

using namespace platform::ui;

namespace {

// Finds the label inside a cell again after the cell has been reused for another row.
constexpr int kLabelTag = 1010;

// Rows of varying heights; cells made on demand are counted.
class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    // Runs parallel to heights: index i in both is row i, so an insertion or removal must touch
    // both.
    std::vector<std::string> items;
    std::vector<double> heights;
    // Grows when the reuse queue had nothing to give, which makes it the measure of how well reuse
    // works.
    int created = 0;
    std::vector<IndexPath> committed;
    std::vector<IndexPath> selected;
    std::vector<std::string> events;
    // Stays null except in the pull-to-refresh test; the scroll callbacks below check it before
    // forwarding.
    std::shared_ptr<RefreshTableHeaderView> header;
    std::set<int> fixedRows;  // rows that cannot be edited

    // Varying heights run from 30 to 70 and differ between neighbours: row 0 is 30, row 1 is 37,
    // and row 6 is 30 + 42 % 41 = 31. Uniform rows are 44, which keeps the sums in the other tests
    // simple.
    explicit Rows(int n, bool varying = true) {
        for (int i = 0; i < n; ++i) {
            items.push_back("row " + std::to_string(i));
            heights.push_back(varying ? 30 + (i * 7) % 41 : 44);
        }
    }
    int tableViewNumberOfRowsInSection(TableView&, int) override { return static_cast<int>(items.size()); }
    bool tableViewCanEditRowAtIndexPath(TableView&, const IndexPath& p) override { return !fixedRows.contains(p.row); }
    double tableViewHeightForRowAtIndexPath(TableView&, const IndexPath& p) override {
        return heights[static_cast<size_t>(p.row)];
    }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& table, const IndexPath& p) override {
        // A cell is built when the queue is empty, and its label is added at that moment alone. A
        // recycled cell already holds one, and adding another would stack labels.
        auto cell = table.dequeueReusableCellWithIdentifier("Cell");
        if (!cell) {
            ++created;
            cell = TableViewCell::make(TableViewCellStyle::Default, "Cell");
            auto label = Label::make(Rect(0, 0, 100, 20));
            label->setTag(kLabelTag);
            cell->contentView()->addSubview(label);
        }
        // Set for new and recycled cells alike, since a recycled one still shows its former row's
        // text.
        viewAs<Label>(cell->viewWithTag(kLabelTag))->setText(items[static_cast<size_t>(p.row)]);
        return cell;
    }
    // The model shrinks before the table is told, so that the row count and heights it asks for
    // next already match the deletion. The other way round it would lay out a row that is about to
    // vanish.
    void tableViewCommitEditingStyleForRowAtIndexPath(TableView& table, TableViewCellEditingStyle style,
                                                      const IndexPath& p) override {
        ASSERT_EQ(style, TableViewCellEditingStyle::Delete);
        committed.push_back(p);
        items.erase(items.begin() + p.row);
        heights.erase(heights.begin() + p.row);
        table.deleteRowsAtIndexPathsWithRowAnimation({p}, TableViewRowAnimation::Fade);
    }
    void tableViewDidSelectRowAtIndexPath(TableView&, const IndexPath& p) override { selected.push_back(p); }
    void scrollViewDidScroll(ScrollView& s) override {
        if (header) header->refreshScrollViewDidScroll(s);
    }
    void scrollViewWillBeginDragging(ScrollView&) override { events.push_back("willBeginDragging"); }
    // The finger's release is the moment the header decides whether the pull was long enough, so
    // it is told here as well as on each scroll.
    void scrollViewDidEndDraggingWillDecelerate(ScrollView& s, bool decelerate) override {
        events.push_back(decelerate ? "didEndDragging(decelerate)" : "didEndDragging");
        if (header) header->refreshScrollViewDidEndDragging(s);
    }
    void scrollViewDidEndDecelerating(ScrollView&) override { events.push_back("didEndDecelerating"); }
};

// Gives an empty text when the cell has no tagged label; the cell itself must not be null.
std::string labelOf(const std::shared_ptr<TableViewCell>& cell) {
    auto label = viewAs<Label>(cell->viewWithTag(kLabelTag));
    return label ? label->text() : "";
}

class TableViewTest : public UiTest {
protected:
    // The data source and delegate are set before the layout pass, which loads the rows at once.
    // Callers can therefore ask for cells straight away without waiting for a frame.
    std::shared_ptr<TableView> makeTable(const std::shared_ptr<Rows>& rows, double height = 480) {
        auto table = TableView::make(Rect(0, 0, 320, height));
        table->setDataSource(rows);
        table->setDelegate(rows);
        root->addSubview(table);
        table->layoutIfNeeded();
        return table;
    }
    std::shared_ptr<View> root = View::make(Rect(0, 0, 320, 568));
};

// The rows whose rectangles meet [top, top + height), computed the slow way.
std::vector<IndexPath> expectedVisible(const Rows& rows, double top, double height) {
    std::vector<IndexPath> out;
    double y = 0;
    for (size_t i = 0; i < rows.heights.size(); ++i) {
        const double h = rows.heights[i];
        // Both comparisons are strict, so a row that merely touches an edge is not visible: with
        // 44-point rows and a height of 440 from the top, row 10 starts at 440 and is left out.
        if (y + h > top && y < top + height) out.push_back({0, static_cast<int>(i)});
        y += h;
    }
    return out;
}

}  // namespace

TEST_F(TableViewTest, ThousandRowsShowTheRightCellsAndReuseThemAfterScrolling) {
    auto rows = std::make_shared<Rows>(1000);
    auto table = makeTable(rows);
    double total = 0;
    for (double h : rows->heights) total += h;
    EXPECT_DOUBLE_EQ(table->contentSize().height, total);

    // The largest number of cells on screen at once, the yardstick for how many the table may
    // create.
    size_t mostVisible = 0;
    auto check = [&](double offset) {
        SCOPED_TRACE(offset);
        table->setContentOffset({0, offset});
        const auto expected = expectedVisible(*rows, offset, 480);
        // A failed ASSERT leaves this lambda only; the test goes on with the next offset.
        ASSERT_EQ(table->indexPathsForVisibleRows(), expected);
        const auto cells = table->visibleCells();
        ASSERT_EQ(cells.size(), expected.size());
        for (size_t i = 0; i < cells.size(); ++i) {
            EXPECT_EQ(labelOf(cells[i]), rows->items[static_cast<size_t>(expected[i].row)]);
            // The frame is checked as well as the text, since a reused cell could show the right
            // words at its old place.
            EXPECT_EQ(cells[i]->frame(), table->rectForRowAtIndexPath(expected[i]));
            EXPECT_EQ(cells[i]->superview(), table);
        }
        mostVisible = std::max(mostVisible, cells.size());
    };
    // Steps of 37.5 land the top edge at many different depths within rows. The calls after the
    // loop add the very end of the content and two long jumps, where the whole screen of cells
    // changes at once.
    for (double offset = 0; offset <= total - 480; offset += 37.5) check(offset);
    check(total - 480);
    check(1234.5);
    check(0);
    // One cell per row on screen at most, plus the one entering while another leaves.
    EXPECT_LE(static_cast<size_t>(rows->created), mostVisible + 1);
    // Cells visible together must be distinct objects, so fewer than this would mean one cell was
    // serving two rows.
    EXPECT_GE(static_cast<size_t>(rows->created), mostVisible);

    // Dragging the finger scrolls as well, and reuses cells the same way.
    const int before = rows->created;
    UiTesting::drag(table, {160, 400}, {160, 100});
    // The last check left the offset at 0, and the finger moved up by 400 - 100 = 300 points.
    EXPECT_DOUBLE_EQ(table->contentOffset().y, 300);
    EXPECT_EQ(table->indexPathsForVisibleRows(), expectedVisible(*rows, 300, 480));
    EXPECT_EQ(rows->created, before);
    // The offsets set from code left no dragging events, so the list holds this one drag. It ended
    // without deceleration, hence no "didEndDecelerating".
    EXPECT_EQ(rows->events, (std::vector<std::string>{"willBeginDragging", "didEndDragging"}));
}

TEST_F(TableViewTest, ReusedCellsKeepTheirSubviewsAndTags) {
    auto rows = std::make_shared<Rows>(100, false);
    auto table = makeTable(rows, 440);  // ten rows
    auto first = table->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(first);
    auto label = first->viewWithTag(kLabelTag);
    // Offset 880 shows rows 20 to 29, none of which was on screen before, so each of the ten cells
    // has to be recycled.
    table->setContentOffset({0, 44 * 20});
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0}), nullptr);
    // The same cell object came back for another row, with the same label in it.
    bool found = false;
    for (const auto& c : table->visibleCells())
        if (c == first) {
            found = true;
            EXPECT_EQ(c->viewWithTag(kLabelTag), label);
            // rfind with position 0 tests for a prefix: "row 20" to "row 29" all start with "row
            // 2".
            EXPECT_EQ(labelOf(c).rfind("row 2", 0), 0u) << labelOf(c);
        }
    EXPECT_TRUE(found);
    EXPECT_EQ(rows->created, 10);
}

TEST_F(TableViewTest, SwipeToDeleteCommitsThroughTheDataSource) {
    auto rows = std::make_shared<Rows>(5, false);
    auto table = makeTable(rows);
    // A left stroke over row 2 shows its delete button; the table does not scroll.
    UiTesting::drag(table, {280, 2 * 44 + 20}, {180, 2 * 44 + 22}, 5, 0.1);
    // The stroke went 100 points left and 2 down. Its sideways direction makes it a swipe, so the
    // small vertical part must not move the content.
    EXPECT_EQ(table->contentOffset().y, 0);
    ASSERT_EQ(table->rowShowingDeleteConfirmation(), (IndexPath{0, 2}));
    auto cell = table->cellForRowAtIndexPath({0, 2});
    ASSERT_TRUE(cell->deleteConfirmationButton());
    EXPECT_EQ(cell->deleteConfirmationButton()->currentTitle(), "删除");
    // Showing the button deletes nothing yet; the data source hears of it when the button is
    // tapped.
    EXPECT_TRUE(rows->committed.empty());

    EXPECT_TRUE(UiTesting::tap(cell->deleteConfirmationButton()));
    // The tap reaches tableViewCommitEditingStyleForRowAtIndexPath in Rows, which drops the item
    // and calls back into the table. That is why the count below is already 4.
    EXPECT_EQ(rows->committed, (std::vector<IndexPath>{{0, 2}}));
    EXPECT_EQ(table->numberOfRowsInSection(0), 4);
    std::vector<std::string> shown;
    for (const auto& c : table->visibleCells()) shown.push_back(labelOf(c));
    EXPECT_EQ(shown, (std::vector<std::string>{"row 0", "row 1", "row 3", "row 4"}));
    EXPECT_FALSE(table->rowShowingDeleteConfirmation());

    // A tap elsewhere only puts a shown button away.
    ASSERT_TRUE(table->showDeleteConfirmationForRowAtIndexPath({0, 0}));
    // After the deletion index 3 holds "row 4". The tap is used up by hiding the button, so the
    // row is not selected.
    UiTesting::tap(table->cellForRowAtIndexPath({0, 3}));
    EXPECT_FALSE(table->rowShowingDeleteConfirmation());
    EXPECT_TRUE(rows->selected.empty());
    EXPECT_EQ(rows->committed.size(), 1u);

    // Editing mode: the delete control brings the button up.
    table->setEditing(true);
    auto c0 = table->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(c0->editingControl());
    UiTesting::tap(c0->editingControl());
    ASSERT_TRUE(c0->deleteConfirmationButton());
    UiTesting::tap(c0->deleteConfirmationButton());
    // Index 0 is still "row 0", because hiding the button earlier committed nothing.
    EXPECT_EQ(rows->committed.back(), (IndexPath{0, 0}));
    EXPECT_EQ(rows->items, (std::vector<std::string>{"row 1", "row 3", "row 4"}));
}

// A row with the disclosure indicator shows a grey chevron in the accessory's room at its right; the room stayed
// empty, and the rows that lead on (account management, the binding, the saved accounts) looked like the rest.
TEST_F(TableViewTest, TheDisclosureIndicatorDrawsAChevron) {
    // Renders one cell at two pixels per point, 640 by 88, and counts the pixels clearly darker
    // than white in the strip kAccessoryWidth wide at the right. The white background matters: it
    // keeps an empty strip at a count of zero.
    const auto marks = [](TableViewCellAccessoryType type) {
        auto cell = TableViewCell::make(TableViewCellStyle::Default, "Cell");
        cell->setFrame({0, 0, 320, 44});
        cell->setBackgroundColor(Color::whiteColor());
        cell->setAccessoryType(type);
        cell->layoutIfNeeded();
        const auto picture = ViewRenderer::renderView(*cell, 2);
        EXPECT_TRUE(picture && picture->hasPixels());
        int grey = 0;
        for (int y = 0; y < 88; ++y)
            for (int x = 2 * (320 - static_cast<int>(TableViewCell::kAccessoryWidth)); x < 640; ++x) {
                const Rgba p = picture->pixelAt(x, y);
                grey += p.r < 220 && p.g < 220 && p.b < 230;
            }
        return grey;
    };
    EXPECT_GT(marks(TableViewCellAccessoryType::DisclosureIndicator), 20);
    EXPECT_EQ(marks(TableViewCellAccessoryType::None), 0);
}

// In editing mode each deletable row shows the phone's round red minus at its left, drawn in the middle of the
// indent; a row that cannot be edited shows none. While the row's delete button shows, the minus stands upright.
TEST_F(TableViewTest, EditingModeDrawsARedMinusAtEachDeletableRowsLeft) {
    auto rows = std::make_shared<Rows>(3, false);
    rows->fixedRows = {1};
    // 132 points hold the three 44-point rows exactly, so the whole table fits in one picture.
    auto table = makeTable(rows, 132);
    table->setEditing(true);
    const double indent = TableViewCell::kEditingIndent;
    // Pixels at 2 per point; the control's middle is at (19, 22) of each 44-point row.
    const auto pixelAt = [](const std::shared_ptr<Image>& picture, double x, double y) {
        return picture->pixelAt(static_cast<int>(x * 2), static_cast<int>(y * 2));
    };
    // The limits leave room for blended edges instead of asking for one exact colour.
    const auto red = [](Rgba p) { return p.r > 200 && p.g < 100 && p.b < 100; };
    const auto white = [](Rgba p) { return p.r > 230 && p.g > 230 && p.b > 230; };
    const auto picture = ViewRenderer::renderView(*table, 2);
    ASSERT_TRUE(picture && picture->hasPixels());
    for (const int row : {0, 2}) {
        SCOPED_TRACE(row);
        // 22 for row 0 and 110 for row 2.
        const double mid = 44 * row + 22;
        EXPECT_TRUE(white(pixelAt(picture, indent / 2, mid))) << "the white bar across the middle";
        // White 4 points to the side but red 7 points above and below: together these fix the bar
        // as horizontal.
        EXPECT_TRUE(white(pixelAt(picture, indent / 2 + 4, mid))) << "the bar lies across";
        EXPECT_TRUE(red(pixelAt(picture, indent / 2, mid - 7))) << "the red disc above the bar";
        EXPECT_TRUE(red(pixelAt(picture, indent / 2, mid + 7))) << "and below it";
        // 9 points left and 2 up is still on the disc but clear of the bar, whereas x = 2 below is
        // 17 points from the centre and past the disc's edge.
        EXPECT_TRUE(red(pixelAt(picture, indent / 2 - 9, mid - 2))) << "and beside it";
        EXPECT_TRUE(white(pixelAt(picture, 2, mid))) << "inside the indent only";
    }
    int redInFixedRow = 0;
    // Half-point steps at two pixels per point visit each pixel of row 1's indent once, so even a
    // single red one would be found.
    for (double y = 44; y < 88; y += 0.5)
        for (double x = 0; x < indent; x += 0.5) redInFixedRow += red(pixelAt(picture, x, y));
    EXPECT_EQ(redInFixedRow, 0) << "no minus on a row that cannot be edited";

    ASSERT_TRUE(UiTesting::tap(table->cellForRowAtIndexPath({0, 0})->editingControl()));
    ASSERT_TRUE(table->cellForRowAtIndexPath({0, 0})->deleteConfirmationButton());
    const auto turned = ViewRenderer::renderView(*table, 2);
    // The same two kinds of spot as before with their colours swapped: 4 points above the centre
    // is now white, and 4 points to the right is red.
    EXPECT_TRUE(white(pixelAt(turned, indent / 2, 22 - 4))) << "the bar stands upright";
    EXPECT_TRUE(red(pixelAt(turned, indent / 2 + 4, 22))) << "and no longer lies across";
    EXPECT_TRUE(white(pixelAt(turned, indent / 2 + 4, 88 + 22))) << "the other row's lies across";

    // Row 0's delete button is still up at this point, so ending the editing mode has to clear an
    // upright minus as well as a level one.
    table->setEditing(false);
    const auto done = ViewRenderer::renderView(*table, 2);
    int redLeft = 0;
    for (double y = 0; y < 132; y += 0.5)
        for (double x = 0; x < indent; x += 0.5) redLeft += red(pixelAt(done, x, y));
    EXPECT_EQ(redLeft, 0) << "no minus once editing ends";
}

TEST_F(TableViewTest, SelectionScrollingToRowsAndSections) {
    auto rows = std::make_shared<Rows>(50, false);
    auto table = makeTable(rows);
    UiTesting::tap(table->cellForRowAtIndexPath({0, 3}));
    EXPECT_EQ(rows->selected, (std::vector<IndexPath>{{0, 3}}));
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 3})->isSelected());
    table->deselectRowAtIndexPathAnimated({0, 3}, true);
    // Deselecting has to clear both the table's record and the cell's own flag.
    EXPECT_FALSE(table->indexPathForSelectedRow());
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 3})->isSelected());

    table->scrollToRowAtIndexPathAtScrollPositionAnimated({0, 20}, TableViewScrollPosition::Top, false);
    EXPECT_DOUBLE_EQ(table->contentOffset().y, 20 * 44);
    table->scrollToRowAtIndexPathAtScrollPositionAnimated({0, 20}, TableViewScrollPosition::Bottom, false);
    // Row 20 ends at 21 * 44 = 924, so its bottom meets the table's bottom at offset 444.
    EXPECT_DOUBLE_EQ(table->contentOffset().y, 21 * 44 - 480);
    // The last rows cannot be scrolled past the end of the content.
    table->scrollToRowAtIndexPathAtScrollPositionAnimated({0, 49}, TableViewScrollPosition::Top, false);
    // Row 49 starts at 2156, but the offset stops at 2200 - 480 = 1720, where the content ends.
    EXPECT_DOUBLE_EQ(table->contentOffset().y, 50 * 44 - 480);
    // Row 99 does not exist among the 50, so the offset must stay where it was.
    table->scrollToRowAtIndexPathAtScrollPositionAnimated({0, 99}, TableViewScrollPosition::Top, false);  // logged
    EXPECT_DOUBLE_EQ(table->contentOffset().y, 50 * 44 - 480);
}

// With a bar over the top and a button over the bottom (the content insets), a row scrolled to
// is placed within what shows between them.
TEST_F(TableViewTest, ScrollingToARowKeepsItBetweenTheInsets) {
    auto rows = std::make_shared<Rows>(50, false);
    auto table = makeTable(rows);
    table->setContentInset({30, 0, 55, 0});
    // On screen the free strip runs from 30 to 425, and the expected positions below are measured
    // against it.
    const double shownTop = 30, shownBottom = 480 - 55;
    // A row 44 high in the middle starts 22 above the strip's centre: (30 + 425) / 2 - 22 = 205.5.
    // The last two cases need offsets beyond the plain content: row 49 at the bottom takes 2200 -
    // 425 = 1775, and row 0 at the top takes -30.
    struct Case {
        TableViewScrollPosition position;
        int row;
        double rowTopOnScreen;
    } cases[] = {{TableViewScrollPosition::Top, 20, shownTop},
                 {TableViewScrollPosition::Bottom, 20, shownBottom - 44},
                 {TableViewScrollPosition::Middle, 20, (shownTop + shownBottom) / 2 - 22},
                 {TableViewScrollPosition::Bottom, 49, shownBottom - 44},  // the last row clears the button
                 {TableViewScrollPosition::Top, 0, shownTop}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row * 10 + static_cast<int>(c.position));
        table->scrollToRowAtIndexPathAtScrollPositionAnimated({0, c.row}, c.position, false);
        // Content position less offset is the place on screen: row 20 starts at 880, so Top needs
        // an offset of 850 to put it at 30.
        EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath({0, c.row}).minY() - table->contentOffset().y, c.rowTopOnScreen);
    }
    // A row hidden under the button comes just above it; one under the bar just below it.
    table->setContentOffset({0, 0});
    table->scrollToRowAtIndexPathAtScrollPositionAnimated({0, 9}, TableViewScrollPosition::None, false);
    EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath({0, 9}).maxY() - table->contentOffset().y, shownBottom);
    table->scrollToRowAtIndexPathAtScrollPositionAnimated({0, 1}, TableViewScrollPosition::None, false);
    EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath({0, 1}).minY() - table->contentOffset().y, shownTop);
}

namespace {
// Section s has s + 1 rows, so the sections differ in size and a mix-up between them shows. The
// header height of -1 leaves the choice to the table, which the grouped test expects to be 22 for
// section 2 and the grouped gap for section 1.
class Sections : public TableViewDataSource, public TableViewDelegate {
public:
    int numberOfSectionsInTableView(TableView&) override { return 3; }
    int tableViewNumberOfRowsInSection(TableView&, int s) override { return s + 1; }
    std::string tableViewTitleForHeaderInSection(TableView&, int s) override {
        return s == 1 ? "" : "H" + std::to_string(s);
    }
    std::string tableViewTitleForFooterInSection(TableView&, int s) override { return s == 2 ? "F2" : ""; }
    double tableViewHeightForHeaderInSection(TableView&, int s) override { return s == 0 ? 30 : -1; }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& t, const IndexPath& p) override {
        auto cell = t.dequeueReusableCellWithIdentifier("c");
        if (!cell) cell = TableViewCell::make(TableViewCellStyle::Subtitle, "c");
        cell->textLabel()->setText(fmt::format("{}.{}", p.section, p.row));
        cell->detailTextLabel()->setText("detail");
        cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
        return cell;
    }
};
}  // namespace

// A value row's title and value stand toward each other: the first value style's value ends at
// the row's right beside the accessory, the second's title ends against its value.
TEST_F(TableViewTest, ValueStylesSetTheirTextsTowardEachOther) {
    struct Case {
        TableViewCellStyle style;
        TextAlignment title, value;
    } cases[] = {{TableViewCellStyle::Value1, TextAlignment::Left, TextAlignment::Right},
                 {TableViewCellStyle::Value2, TextAlignment::Right, TextAlignment::Left},
                 {TableViewCellStyle::Subtitle, TextAlignment::Left, TextAlignment::Left}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.style));
        auto cell = TableViewCell::make(c.style, "v");
        cell->setFrame({0, 0, 320, 44});
        cell->textLabel()->setText("关于");
        cell->detailTextLabel()->setText("V1.9");
        cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
        cell->layoutIfNeeded();
        EXPECT_EQ(cell->textLabel()->textAlignment(), c.title);
        EXPECT_EQ(cell->detailTextLabel()->textAlignment(), c.value);
        // The content view ends where the accessory's room begins, so a value reaching past it
        // would run under the chevron.
        EXPECT_LE(cell->detailTextLabel()->frame().maxX(), cell->contentView()->bounds().width());
    }
}

TEST_F(TableViewTest, GroupedSectionsWithHeaderAndFooterTitles) {
    auto ds = std::make_shared<Sections>();
    auto table = TableView::make(Rect(0, 0, 320, 480), TableViewStyle::Grouped);
    table->setDataSource(ds);
    table->setDelegate(ds);
    table->layoutIfNeeded();
    // Section 0: header 30 + 1 row; section 1: the grouped gap + 2 rows; section 2: 22 + 3 rows + footer 22.
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}), Rect(0, 30, 320, 44));
    EXPECT_EQ(table->rectForHeaderInSection(1), Rect(0, 74, 320, TableView::kGroupedSectionGap));
    // Adding up from the top: 74 ends section 0, 10 is the gap, 88 is two rows and 22 is the
    // header, which puts the first row of section 2 at 194.
    EXPECT_EQ(table->rectForRowAtIndexPath({2, 0}).y(), 74 + 10 + 88 + 22);
    EXPECT_EQ(table->rectForFooterInSection(2).height(), 22);
    EXPECT_EQ(table->contentSize().height, 74 + 10 + 88 + 22 + 132 + 22);
    // The titles stand at the cells' text inset, not against the edge.
    for (const char* title : {"H2", "F2"}) {
        const auto found = UiTesting::findByText(table, title);
        ASSERT_EQ(found.size(), 1u) << title;
        EXPECT_EQ(found[0]->frame().x(), TableViewCell::kTextInset) << title;
    }
    EXPECT_EQ(table->cellForRowAtIndexPath({2, 1})->textLabel()->text(), "2.1");
    // Section 1's rows start at 84 and its second at 128, so y = 134 falls in row 1. The point
    // below, at y = 5, is in the first header and belongs to no row.
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 74 + 10 + 50}), (IndexPath{1, 1}));
    EXPECT_FALSE(table->indexPathForRowAtPoint({10, 5}));
}

TEST_F(TableViewTest, InsertKeepsTheSelectionOnItsRow) {
    auto rows = std::make_shared<Rows>(5, false);
    auto table = makeTable(rows);
    table->selectRowAtIndexPathAnimatedScrollPosition(IndexPath{0, 2}, false, TableViewScrollPosition::None);
    // Text and height both go in before the table is told, as the two arrays must stay in step and
    // the table reads them during the insertion.
    rows->items.insert(rows->items.begin(), "new");
    rows->heights.insert(rows->heights.begin(), 44);
    table->insertRowsAtIndexPathsWithRowAnimation({{0, 0}}, TableViewRowAnimation::Top);
    // One row came in above the selected row 2, so the selection moves to 3 and still marks the
    // same item.
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 3}));
    EXPECT_EQ(labelOf(table->cellForRowAtIndexPath({0, 0})), "new");
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 3})->isSelected());
}

// Pull-to-refresh -----------------------------------------------------------------------

namespace {
class RefreshWatcher : public RefreshTableHeaderViewDelegate {
public:
    int triggered = 0;
    void refreshTableHeaderDidTriggerRefresh(RefreshTableHeaderView&) override { ++triggered; }
};
}  // namespace

TEST_F(TableViewTest, PullToRefreshTriggersAtTheTriggerDistanceOnly) {
    // One pull against a header, with the trigger as a negative content offset. The pairs sit one
    // point either side of the limit: 64 and 65 for the default, 24 and 25 for -25. The last two
    // repeat the default under a bar, which must not change the distance.
    struct Case {
        double trigger;  // 0: the default
        double pull;
        bool fires;
        double bar;  // the part of a bar lying over the table's top
    };
    const Case cases[] = {{0, 64, false, 0},  {0, 65, true, 0},   {0, 120, true, 0}, {-25, 24, false, 0},
                          {-25, 25, true, 0}, {0, 64, false, 64}, {0, 65, true, 64}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.trigger << " " << c.pull << " " << c.bar);
        auto rows = std::make_shared<Rows>(30, false);
        auto table = makeTable(rows);
        table->setBarInsetTop(c.bar);
        auto watcher = std::make_shared<RefreshWatcher>();
        // The frame ends at the content's top edge, so the header is out of sight until the table
        // is pulled down.
        rows->header = RefreshTableHeaderView::make(Rect(0, -480, 320, 480));
        rows->header->setDelegate(watcher);
        if (c.trigger != 0) rows->header->setTriggerOffset(c.trigger);
        table->addSubview(rows->header);

        // While loading, the table stays open 5 points less than the trigger distance, plus the
        // bar: 60 by default, 25 - 5 = 20 for -25, and 64 + 60 = 124 under the bar.
        const double expectedInset = c.bar + (c.trigger != 0 ? -c.trigger - 5 : 60);
        UiTesting::drag(table, {160, 100}, {160, 100 + c.pull});
        EXPECT_EQ(watcher->triggered, c.fires ? 1 : 0);
        if (!c.fires) {
            EXPECT_EQ(rows->header->state(), RefreshTableHeaderView::State::Normal);
            // With a bar the resting offset is minus its height, not 0.
            EXPECT_EQ(table->contentOffset().y, -c.bar);  // sprang back
            EXPECT_EQ(rows->header->statusLabel()->text(), "下拉刷新");
            continue;
        }
        EXPECT_EQ(rows->header->state(), RefreshTableHeaderView::State::Loading);
        EXPECT_EQ(table->contentInset().top, expectedInset);
        EXPECT_EQ(table->contentOffset().y, -expectedInset);  // held open
        // Pulling again while loading does not fire twice.
        UiTesting::drag(table, {160, 100}, {160, 200});
        // The header is still in its loading state, so this longer pull of 100 points must not
        // count.
        EXPECT_EQ(watcher->triggered, 1);
        advance(1);
        // The header cannot know when the data has arrived, so the owner reports it. The inset
        // then falls back to the bar alone, and the state returns to Normal.
        rows->header->refreshScrollViewDataSourceDidFinishedLoading(*table);
        EXPECT_EQ(table->contentInset().top, c.bar);
        EXPECT_EQ(table->contentOffset().y, -c.bar);
        EXPECT_EQ(rows->header->state(), RefreshTableHeaderView::State::Normal);
        root->subviews().back()->removeFromSuperview();
    }
}

namespace {
class MoreWatcher : public RefreshFooterViewDelegate {
public:
    int began = 0;
    void refreshViewBeginRefreshing(RefreshFooterView&) override { ++began; }
};
}  // namespace

TEST_F(TableViewTest, LoadMoreFooterStartsWhenPulledUpPastItsHeight) {
    auto rows = std::make_shared<Rows>(20, false);  // 880 points of content in 480
    auto table = makeTable(rows);
    auto watcher = std::make_shared<MoreWatcher>();
    auto footer = RefreshFooterView::make();
    footer->setDelegate(watcher);
    // Attaching the footer also places it: its top goes to the end of the content.
    footer->setScrollView(table);
    EXPECT_EQ(footer->frame().y(), 880);

    table->setContentOffset({0, 400});  // the end
    // One point short of the limit: nothing starts, and the table springs back to its end at 880 -
    // 480 = 400.
    UiTesting::drag(table, {160, 400}, {160, 400 - 63});
    EXPECT_EQ(watcher->began, 0);
    EXPECT_EQ(table->contentOffset().y, 400);
    UiTesting::drag(table, {160, 400}, {160, 400 - 64});
    EXPECT_EQ(watcher->began, 1);
    EXPECT_TRUE(footer->isRefreshing());
    // The table rests one footer height past its end, which keeps the footer in view while more
    // rows load.
    EXPECT_EQ(table->contentOffset().y, 400 + RefreshFooterView::kHeight);

    rows->items.insert(rows->items.end(), {"a", "b"});
    rows->heights.insert(rows->heights.end(), {44, 44});
    // The reload comes before endRefreshing, so the content already has its new height of 22 * 44
    // = 968 when the footer settles below it.
    table->reloadData();
    footer->endRefreshing();
    EXPECT_EQ(footer->frame().y(), 968);
    // The extra room at the bottom is taken away again once refreshing ends.
    EXPECT_EQ(table->contentInset().bottom, 0);
    // Detaches the footer from the table, which the next check sees as a missing superview.
    footer->free();
    EXPECT_FALSE(footer->superview());
}
