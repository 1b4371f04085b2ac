/*
 * Turns a data source's counts and a delegate's heights into stacked section geometry, and keeps
 * cells only for the rows that meet the visible bounds. reloadData() recycles the current cells,
 * measures every section through computeGeometry(), then calls tile(), which scrolling and layout
 * call again to swap cells in and out. The geometry, the visible-cell map and the selection all
 * stay as of the last reload, so a change in the data takes effect only through a reload or an
 * insert or delete call. Inside beginUpdates()/endUpdates() both reloading and tiling wait for the
 * outermost end. Taps and swipes reported by cells and the recognizer are mapped back to rows
 * through the visible cells or the row tops, then passed to the delegate or data source.
 */
#include "platform/ui/lists/TableView.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/gestures/SwipeGestureRecognizer.h"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>
#include <set>

namespace platform::ui {

namespace {

// Turns negative, infinite and NaN heights into 0. One NaN added to the running offset would
// spread to every row top after it, and the binary searches need those tops in ascending order.
double sane(double h) { return std::isfinite(h) && h > 0 ? h : 0; }

// A section's header or footer title, its text at the inset of the cells' text.
std::shared_ptr<View> titleView(const std::string& title, double width, double height, bool grouped) {
    auto band = View::make(Rect(0, 0, width, height));
    band->setBackgroundColor(grouped ? Color::clearColor() : Color::lightGrayColor());
    auto label =
        Label::make(Rect(TableViewCell::kTextInset, 0, std::max(0.0, width - 2 * TableViewCell::kTextInset), height));
    label->setText(title);
    label->setFont(Font::boldSystemFontOfSize(grouped ? 17 : 18));
    label->setBackgroundColor(Color::clearColor());
    // The band gets its width again at each layout, and the flexible width lets the label follow
    // it.
    label->setAutoresizingMask(View::FlexibleWidth);
    band->addSubview(label);
    return band;
}

}  // namespace

// A delegate that does not override this leaves its rows deletable, so the data source's can-edit
// answer alone decides.
TableViewCellEditingStyle TableViewDelegate::tableViewEditingStyleForRowAtIndexPath(TableView& /*tableView*/,
                                                                                    const IndexPath& /*indexPath*/) {
    return TableViewCellEditingStyle::Delete;
}

// A table has to be owned by a shared_ptr: tile(), cellTapped() and others call
// shared_from_this(), which throws on an object that has no such owner.
std::shared_ptr<TableView> TableView::make(const Rect& frame, TableViewStyle style) {
    return std::make_shared<TableView>(frame, style);
}

TableView::TableView(const Rect& frame, TableViewStyle style) : ScrollView(frame), m_style(style) {
    setAlwaysBounceVertical(true);
    if (style == TableViewStyle::Grouped) setBackgroundColor(Color::lightGrayColor());
}

TableView::~TableView() = default;

// The delegate is registered twice: here for the row and section calls, and with the scroll view
// for its own events. This setter hides the base one, hence the qualified call.
void TableView::setDelegate(const std::shared_ptr<TableViewDelegate>& delegate) {
    CORVINA_ASSERT_MAIN_THREAD();
    m_tableDelegate = delegate;
    ScrollView::setDelegate(delegate);
}

void TableView::setTableHeaderView(std::shared_ptr<View> view) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (m_tableHeaderView) m_tableHeaderView->removeFromSuperview();
    m_tableHeaderView = std::move(view);
    if (m_tableHeaderView) addSubview(m_tableHeaderView);
    // A new header height moves every section, so a loaded table is measured again. Before the
    // first load the view just waits for the reload in layoutSubviews().
    if (m_loaded) reloadData();
}

void TableView::setTableFooterView(std::shared_ptr<View> view) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (m_tableFooterView) m_tableFooterView->removeFromSuperview();
    m_tableFooterView = std::move(view);
    if (m_tableFooterView) addSubview(m_tableFooterView);
    if (m_loaded) reloadData();
}

void TableView::setBackgroundView(std::shared_ptr<View> view) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (m_backgroundView) m_backgroundView->removeFromSuperview();
    m_backgroundView = std::move(view);
    // Index 0 puts it behind everything else; tile() then inserts cells at index 1 to keep them in
    // front of it.
    if (m_backgroundView) insertSubviewAtIndex(m_backgroundView, 0);
    setNeedsLayout();
}

// Data ----------------------------------------------------------------------------------

int TableView::numberOfRowsInSection(int section) const {
    // Answers from the last measured geometry, not from the data source, so during an update batch
    // it still gives the old counts. The insert and delete checks rely on that.
    if (section < 0 || section >= numberOfSections()) return 0;
    return static_cast<int>(m_sections[static_cast<size_t>(section)].rowTops.size()) - 1;
}

// One running y passes through the table header, each section and the table footer, and ends as
// the content height. With a 50-point table header and one section of a 22-point header, two
// 44-point rows and no footer, the section starts at 50, its row tops are 72, 116 and 160, and the
// content is 160 high.
void TableView::computeGeometry() {
    auto ds = dataSource();
    auto d = delegate();
    // The section records hold the table's only list of these views. Clearing the records first
    // would leave the old headers and footers on screen beneath the new ones.
    for (auto& s : m_sections) {
        if (s.headerView) s.headerView->removeFromSuperview();
        if (s.footerView) s.footerView->removeFromSuperview();
    }
    m_sections.clear();
    const double width = bounds().width();
    double y = m_tableHeaderView ? sane(m_tableHeaderView->bounds().height()) : 0;
    // No data source, or a negative count, gives an empty table.
    const int count = ds ? std::max(0, ds->numberOfSectionsInTableView(*this)) : 0;
    m_sections.resize(static_cast<size_t>(count));
    for (int si = 0; si < count; ++si) y = measureSection(*ds, d.get(), si, y);
    if (m_tableFooterView) y += sane(m_tableFooterView->bounds().height());
    setContentSize({width, y});
    placeSectionViews();
}

namespace {

// A section header's or footer's height: the delegate's when it gives one, else its view's, else
// the table's height for a view or title, else the height without either.
double edgeHeight(double given, const std::shared_ptr<View>& view, const std::string& title, double titled,
                  double plain) {
    // A given height of 0 counts as an answer and closes the header or footer up; a negative one
    // means the delegate leaves the choice to the table.
    if (given >= 0) return given;
    if (view && view->bounds().height() > 0) return view->bounds().height();
    if (view || !title.empty()) return titled;
    return plain;
}

}  // namespace

// The order matters: titles and views are fetched first because the heights depend on them, and
// title bands are built last because they need the finished height.
double TableView::measureSection(TableViewDataSource& source, TableViewDelegate* d, int si, double y) {
    const bool grouped = m_style == TableViewStyle::Grouped;
    const double width = bounds().width();
    Section& s = m_sections[static_cast<size_t>(si)];
    s.top = y;
    s.headerTitle = source.tableViewTitleForHeaderInSection(*this, si);
    s.footerTitle = source.tableViewTitleForFooterInSection(*this, si);
    if (d) s.headerView = d->tableViewViewForHeaderInSection(*this, si);
    if (d) s.footerView = d->tableViewViewForFooterInSection(*this, si);
    // Without a delegate, -1 stands for "no height given". A section with neither view nor title
    // then gets no header space in a plain table and a 10-point gap in a grouped one.
    s.headerHeight = sane(edgeHeight(d ? d->tableViewHeightForHeaderInSection(*this, si) : -1, s.headerView,
                                     s.headerTitle, m_sectionHeaderHeight, grouped ? kGroupedSectionGap : 0));
    s.footerHeight = sane(edgeHeight(d ? d->tableViewHeightForFooterInSection(*this, si) : -1, s.footerView,
                                     s.footerTitle, m_sectionFooterHeight, 0));
    // A view from the delegate wins over a title; the title band is made only when there is none.
    if (!s.headerView && !s.headerTitle.empty())
        s.headerView = titleView(s.headerTitle, width, s.headerHeight, grouped);
    if (!s.footerView && !s.footerTitle.empty())
        s.footerView = titleView(s.footerTitle, width, s.footerHeight, grouped);
    const int rows = std::max(0, source.tableViewNumberOfRowsInSection(*this, si));
    // The extra entry holds the end of the rows, so there is at least one entry even for an empty
    // section, and rowTops.back() is valid once the section is measured.
    s.rowTops.resize(static_cast<size_t>(rows) + 1);
    double ry = y + s.headerHeight;
    for (int r = 0; r < rows; ++r) {
        s.rowTops[static_cast<size_t>(r)] = ry;
        double h = d ? d->tableViewHeightForRowAtIndexPath(*this, {si, r}) : -1;
        // Written as a negated test so that NaN falls back to the table's row height along with
        // negative values; h < 0 would let NaN through.
        if (!(h >= 0)) h = m_rowHeight;
        ry += sane(h);
    }
    // With no rows this is the only entry and equals the header's bottom, which is where the
    // footer then goes.
    s.rowTops.back() = ry;
    return s.end();
}

// Sets frames from the stored geometry without asking for heights again, so each layout pass can
// call it. It carries width changes to the headers and footers.
void TableView::placeSectionViews() {
    const double width = bounds().width();
    double y = 0;
    if (m_tableHeaderView) {
        m_tableHeaderView->setFrame(Rect(0, 0, width, m_tableHeaderView->bounds().height()));
        y = m_tableHeaderView->bounds().height();
    }
    for (auto& s : m_sections) {
        if (s.headerView) {
            s.headerView->setFrame(Rect(0, s.top, width, s.headerHeight));
            // Added only when not already in the table, so repeated layouts do not add it again.
            // Cells go in at the bottom of the subviews, which keeps section headers and footers
            // in front of the rows.
            if (s.headerView->superview().get() != this) addSubview(s.headerView);
        }
        if (s.footerView) {
            s.footerView->setFrame(Rect(0, s.rowTops.back(), width, s.footerHeight));
            if (s.footerView->superview().get() != this) addSubview(s.footerView);
        }
        // Leaves y at the end of the last section for the table footer; with no sections the
        // footer follows the table header directly.
        y = s.end();
    }
    if (m_tableFooterView) m_tableFooterView->setFrame(Rect(0, y, width, m_tableFooterView->bounds().height()));
    if (m_backgroundView) m_backgroundView->setFrame(bounds());
}

void TableView::reloadData() {
    CORVINA_ASSERT_MAIN_THREAD();
    // Set before the data source and delegate are called, so a layout pass they cause does not
    // start a second first load.
    m_loaded = true;
    // Must run while m_visible still holds the cells, because the button's cell is looked up
    // there.
    hideDeleteConfirmation();
    // The cells are moved to a local map that keeps them alive while they are recycled. The
    // clear() is needed because a moved-from map is not guaranteed to be empty.
    const auto visible = std::move(m_visible);
    m_visible.clear();
    for (const auto& [p, cell] : visible) recycle(cell);
    computeGeometry();
    // The selection is kept by position, not by content: selected row 4 stays row 4 after a reload
    // and is dropped only if the section now has four rows or fewer.
    if (m_selected && !validRow(*m_selected)) m_selected.reset();
    tile();
}

void TableView::reloadRowsAtIndexPathsWithRowAnimation(const std::vector<IndexPath>&, TableViewRowAnimation) {
    CORVINA_ASSERT_MAIN_THREAD();
    // The whole table is reloaded whatever rows were named; within a batch the outermost
    // endUpdates() does it.
    if (m_updateDepth == 0) reloadData();
}

void TableView::reloadSectionsWithRowAnimation(const std::vector<int>&, TableViewRowAnimation) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (m_updateDepth == 0) reloadData();
}

void TableView::insertRowsAtIndexPathsWithRowAnimation(const std::vector<IndexPath>& paths, TableViewRowAnimation) {
    CORVINA_ASSERT_MAIN_THREAD();
    auto ds = dataSource();
    // Keep the selection on its row.
    if (m_selected) {
        // Insert paths are final positions, so they must be applied in ascending order. With row 2
        // selected and inserts at 3 and 0, sorting applies 0 first (selection moves to 3), then 3
        // (selection moves to 4). Taken unsorted, 3 would be passed over and the selection would
        // stop at 3.
        std::vector<IndexPath> sorted = paths;
        std::sort(sorted.begin(), sorted.end());
        for (const auto& p : sorted)
            if (p.section == m_selected->section && p.row <= m_selected->row) ++m_selected->row;
    }
    // The counts before the change plus the inserted rows are what the data source should report
    // now.
    std::vector<int> expected;
    for (int s = 0; s < numberOfSections(); ++s) expected.push_back(numberOfRowsInSection(s));
    for (const auto& p : paths)
        if (p.section >= 0 && p.section < static_cast<int>(expected.size())) ++expected[static_cast<size_t>(p.section)];
    // A mismatch is only logged; the reload takes the data source's counts either way. Within a
    // batch the check is skipped, since other changes of the same batch may still be to come.
    if (m_updateDepth == 0 && ds) {
        for (int s = 0; s < static_cast<int>(expected.size()); ++s)
            if (ds->tableViewNumberOfRowsInSection(*this, s) != expected[static_cast<size_t>(s)])
                platform::logf("TableView: invalid insert in section {}: {} rows after inserting, {} expected", s,
                               ds->tableViewNumberOfRowsInSection(*this, s), expected[static_cast<size_t>(s)]);
    }
    if (m_updateDepth == 0) reloadData();
}

void TableView::deleteRowsAtIndexPathsWithRowAnimation(const std::vector<IndexPath>& paths, TableViewRowAnimation) {
    CORVINA_ASSERT_MAIN_THREAD();
    auto ds = dataSource();
    if (m_selected) {
        if (std::find(paths.begin(), paths.end(), *m_selected) != paths.end()) {
            m_selected.reset();
        } else {
            // Delete paths are positions before the deletion, so each is compared with the
            // selection's old row and the shift is applied once at the end. With row 3 selected
            // and rows 0 and 2 deleted, the shift is 2 and the selection becomes row 1; lowering
            // it inside the loop would miss row 2.
            int shift = 0;
            for (const auto& p : paths)
                if (p.section == m_selected->section && p.row < m_selected->row) ++shift;
            m_selected->row -= shift;
        }
    }
    std::vector<int> expected;
    for (int s = 0; s < numberOfSections(); ++s) expected.push_back(numberOfRowsInSection(s));
    // Checked against the old geometry, which still contains the deleted rows.
    for (const auto& p : paths)
        if (validRow(p)) --expected[static_cast<size_t>(p.section)];
    if (m_updateDepth == 0 && ds) {
        for (int s = 0; s < static_cast<int>(expected.size()); ++s)
            if (ds->tableViewNumberOfRowsInSection(*this, s) != expected[static_cast<size_t>(s)])
                platform::logf("TableView: invalid delete in section {}: {} rows after deleting, {} expected", s,
                               ds->tableViewNumberOfRowsInSection(*this, s), expected[static_cast<size_t>(s)]);
    }
    if (m_updateDepth == 0) reloadData();
}

void TableView::beginUpdates() {
    CORVINA_ASSERT_MAIN_THREAD();
    // Batches nest. While the depth is above zero, inserts, deletes and tile() leave the cells
    // alone, because the data source may already differ from the stored geometry.
    ++m_updateDepth;
}

void TableView::endUpdates() {
    CORVINA_ASSERT_MAIN_THREAD();
    // An unmatched call is ignored, which keeps the depth from going below zero.
    if (m_updateDepth == 0) return;
    if (--m_updateDepth == 0) reloadData();
}

// Null means the pool has nothing for this identifier and the data source must make a cell. A cell
// handed out leaves the pool, so it cannot be given to two rows.
std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    auto it = m_reusePool.find(identifier);
    if (it == m_reusePool.end() || it->second.empty()) return nullptr;
    auto cell = std::move(it->second.back());
    it->second.pop_back();
    cell->prepareForReuse();
    return cell;
}

size_t TableView::reusableCellCount(const std::string& identifier) const {
    auto it = m_reusePool.find(identifier);
    return it == m_reusePool.end() ? 0 : it->second.size();
}

void TableView::recycle(const std::shared_ptr<TableViewCell>& cell) {
    cell->hideDeleteConfirmation();
    cell->setHighlightedAnimated(false, false);
    cell->removeFromSuperview();
    // Cells without an identifier are not pooled and go away with their last owner. The selected
    // state is not cleared here; tile() sets it for the cell's next row.
    if (!cell->reuseIdentifier().empty()) m_reusePool[cell->reuseIdentifier()].push_back(cell);
}

// Geometry ------------------------------------------------------------------------------

bool TableView::validRow(const IndexPath& p) const {
    return p.section >= 0 && p.section < numberOfSections() && p.row >= 0 && p.row < numberOfRowsInSection(p.section);
}

Rect TableView::rectForSection(int section) const {
    if (section < 0 || section >= numberOfSections()) return {};
    const Section& s = m_sections[static_cast<size_t>(section)];
    return {0, s.top, bounds().width(), s.end() - s.top};
}

Rect TableView::rectForHeaderInSection(int section) const {
    if (section < 0 || section >= numberOfSections()) return {};
    const Section& s = m_sections[static_cast<size_t>(section)];
    return {0, s.top, bounds().width(), s.headerHeight};
}

Rect TableView::rectForFooterInSection(int section) const {
    if (section < 0 || section >= numberOfSections()) return {};
    const Section& s = m_sections[static_cast<size_t>(section)];
    return {0, s.rowTops.back(), bounds().width(), s.footerHeight};
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& p) const {
    if (!validRow(p)) return {};
    const auto& tops = m_sections[static_cast<size_t>(p.section)].rowTops;
    const auto r = static_cast<size_t>(p.row);
    // The closing entry of rowTops gives the last row its bottom without a special case.
    return {0, tops[r], bounds().width(), tops[r + 1] - tops[r]};
}

// Takes a point in content coordinates and ignores x. The search finds the first top beyond y and
// steps back one: with tops 22, 66 and 110, y = 66 finds 110 and gives row 1, so a shared edge
// belongs to the lower row. Points on headers and footers give none.
std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point point) const {
    for (int si = 0; si < numberOfSections(); ++si) {
        const auto& tops = m_sections[static_cast<size_t>(si)].rowTops;
        if (tops.size() < 2 || point.y < tops.front() || point.y >= tops.back()) continue;
        auto it = std::upper_bound(tops.begin(), tops.end(), point.y);
        return IndexPath{si, static_cast<int>(it - tops.begin()) - 1};
    }
    return std::nullopt;
}

// Compares addresses among the visible cells, so a cell that has been recycled gives none.
std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const {
    for (const auto& [p, c] : m_visible)
        if (c.get() == &cell) return p;
    return std::nullopt;
}

// The result comes out in ascending order, which the binary search in tile() depends on.
std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
    std::vector<IndexPath> out;
    const double top = bounds().minY();
    const double bottom = bounds().maxY();
    if (bottom <= top) return out;
    for (int si = 0; si < numberOfSections(); ++si) {
        const auto& tops = m_sections[static_cast<size_t>(si)].rowTops;
        if (tops.size() < 2 || tops.back() <= top || tops.front() >= bottom) continue;
        // First row whose bottom lies below the top edge.
        auto it = std::upper_bound(tops.begin() + 1, tops.end(), top);
        // With tops 0, 44, 88 and 132 and a visible span of 50 to 100, the search stops at 88, so
        // the walk starts at row 1 and ends after row 2. Rows of zero height are left out and get
        // no cell.
        for (auto r = static_cast<size_t>(it - tops.begin()) - 1; r + 1 < tops.size() && tops[r] < bottom; ++r)
            if (tops[r + 1] > tops[r]) out.push_back({si, static_cast<int>(r)});
    }
    return out;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() {
    // Runs a pending layout first, so that the cells match the current geometry.
    layoutIfNeeded();
    std::vector<std::shared_ptr<TableViewCell>> out;
    out.reserve(m_visible.size());
    for (const auto& [p, c] : m_visible) out.push_back(c);
    return out;
}

// Gives null for a valid row that is off screen, since only visible rows have cells.
std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& p) {
    layoutIfNeeded();
    auto it = m_visible.find(p);
    return it == m_visible.end() ? nullptr : it->second;
}

std::shared_ptr<View> TableView::headerViewForSection(int section) const {
    if (section < 0 || section >= numberOfSections()) return nullptr;
    return m_sections[static_cast<size_t>(section)].headerView;
}

void TableView::scrollToRowAtIndexPathAtScrollPositionAnimated(const IndexPath& p, TableViewScrollPosition position,
                                                               bool animated) {
    CORVINA_ASSERT_MAIN_THREAD();
    // The first load happens in layout, and before it no row is valid.
    layoutIfNeeded();
    if (!validRow(p)) {
        platform::logf("TableView: no row {} in section {} to scroll to", p.row, p.section);
        return;
    }
    const Rect r = rectForRowAtIndexPath(p);
    // The row is placed within what shows between the insets (a bar over the top, a button
    // over the bottom), not within the whole bounds.
    const double top = contentInset().top, shown = bounds().height() - top - contentInset().bottom;
    double y = contentOffset().y;
    // With a top inset of 64, no bottom inset and bounds 464 high, 400 points show. A row from
    // 1000 to 1044 then gives offset 936 for Top, 758 for Middle and 580 for Bottom. None moves
    // only as far as needed, and not at all when the row already shows in full.
    switch (position) {
        case TableViewScrollPosition::Top: y = r.minY() - top; break;
        case TableViewScrollPosition::Middle: y = r.midY() - shown / 2 - top; break;
        case TableViewScrollPosition::Bottom: y = r.maxY() - shown - top; break;
        case TableViewScrollPosition::None:
            if (r.minY() < y + top)
                y = r.minY() - top;
            else if (r.maxY() > y + top + shown)
                y = r.maxY() - shown - top;
            break;
    }
    // Near either end of the content the row may stop short of the requested position.
    y = std::clamp(y, minimumContentOffset().y, maximumContentOffset().y);
    setContentOffsetAnimated({contentOffset().x, y}, animated);
}

// Layout --------------------------------------------------------------------------------

void TableView::layoutSubviews() {
    // The first load waits until the table is laid out.
    if (!m_loaded) {
        reloadData();
    } else {
        placeSectionViews();
        tile();
    }
    // tile() sets frames only on cells it adds; this brings a new width to those that were already
    // there.
    for (const auto& [p, cell] : m_visible) cell->setFrame(rectForRowAtIndexPath(p));
}

void TableView::contentOffsetChanged() {
    if (m_loaded) tile();
    // The origin of the bounds is the content offset, so following the bounds keeps the background
    // still while the rows scroll over it.
    if (m_backgroundView) m_backgroundView->setFrame(bounds());
}

void TableView::boundsSizeChanged() { setNeedsLayout(); }

void TableView::tile() {
    // The data source and delegate are called from the loop below and may cause another layout;
    // the flag stops that from changing m_visible midway.
    if (m_tiling || m_updateDepth > 0) return;
    m_tiling = true;
    const auto rows = indexPathsForVisibleRows();
    // Cells that left the screen go back to their pools first, so the new rows reuse them.
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        if (!std::binary_search(rows.begin(), rows.end(), it->first)) {
            // Copied before the erase, because recycle() takes a reference and the map's own
            // pointer is gone by then.
            auto cell = it->second;
            it = m_visible.erase(it);
            // The button leaves with its cell. If m_confirming stayed set, cellTapped() would
            // spend the next tap on putting away a button that no longer shows.
            if (m_confirming && cell->showingDeleteConfirmation()) m_confirming.reset();
            recycle(cell);
        } else {
            ++it;
        }
    }
    auto ds = dataSource();
    auto self = std::static_pointer_cast<TableView>(shared_from_this());
    const size_t below = m_backgroundView ? 1 : 0;
    for (const auto& p : rows) {
        if (m_visible.count(p) != 0) continue;
        std::shared_ptr<TableViewCell> cell = ds ? ds->tableViewCellForRowAtIndexPath(*this, p) : nullptr;
        // A blank cell stands in when the data source gives none, so each visible row has an entry
        // in the map. Its empty identifier keeps it out of the reuse pools.
        if (!cell) cell = TableViewCell::make(TableViewCellStyle::Default, "");
        cell->m_table = self;
        cell->setFrame(rectForRowAtIndexPath(p));
        // Set in both directions, because a reused cell may still carry the selected look of its
        // former row.
        cell->setSelectedAnimated(m_selected == p, false);
        editingChangedFor(*cell, p);
        if (cell->superview().get() != this) insertSubviewAtIndex(cell, below);
        m_visible[p] = cell;
        // Called once the cell is in the map, so the delegate can already find its row with
        // indexPathForCell().
        if (auto d = delegate()) d->tableViewWillDisplayCellForRowAtIndexPath(*this, *cell, p);
    }
    m_tiling = false;
}

// Selection -----------------------------------------------------------------------------

void TableView::selectRowAtIndexPathAnimatedScrollPosition(const std::optional<IndexPath>& p, bool animated,
                                                           TableViewScrollPosition position) {
    CORVINA_ASSERT_MAIN_THREAD();
    layoutIfNeeded();
    // The old selection goes first, so an empty or invalid path leaves nothing selected. Unlike a
    // tap, selecting from code makes no selection calls to the delegate.
    if (m_selected) {
        if (auto it = m_visible.find(*m_selected); it != m_visible.end())
            it->second->setSelectedAnimated(false, animated);
        m_selected.reset();
    }
    if (!p || !validRow(*p)) return;
    m_selected = p;
    if (auto it = m_visible.find(*p); it != m_visible.end()) it->second->setSelectedAnimated(true, animated);
    if (position != TableViewScrollPosition::None)
        scrollToRowAtIndexPathAtScrollPositionAnimated(*p, position, animated);
}

void TableView::deselectRowAtIndexPathAnimated(const IndexPath& p, bool animated) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (auto it = m_visible.find(p); it != m_visible.end()) it->second->setSelectedAnimated(false, animated);
    if (m_selected == p) m_selected.reset();
}

// No row highlights while a delete button shows, since that tap will only put the button away.
void TableView::cellTouchBegan(TableViewCell& cell) {
    if (m_confirming && !cell.showingDeleteConfirmation()) return;
    if (!m_confirming && m_allowsSelection && cell.selectionStyle() != TableViewCellSelectionStyle::None)
        cell.setHighlightedAnimated(true, false);
}

void TableView::cellTouchCancelled(TableViewCell& cell) { cell.setHighlightedAnimated(false, false); }

void TableView::cellTapped(TableViewCell& cell) {
    // Keeps the table alive to the end of the method, even if a delegate call drops the last
    // outside reference.
    auto self = shared_from_this();
    cell.setHighlightedAnimated(false, false);
    // A tap anywhere while a delete button shows only puts the button away.
    if (m_confirming) {
        hideDeleteConfirmation();
        return;
    }
    const auto p = indexPathForCell(cell);
    if (!p || !m_allowsSelection || (m_editing && !m_allowsSelectionDuringEditing)) return;
    auto d = delegate();
    // The delegate may refuse the tap or redirect it: a tap on row 3 answered with row 5 selects
    // row 5. Tapping the selected row again skips the deselect call but still reports the
    // selection.
    std::optional<IndexPath> target = d ? d->tableViewWillSelectRowAtIndexPath(*this, *p) : p;
    if (!target || !validRow(*target)) return;
    if (m_selected && *m_selected != *target) {
        const IndexPath old = *m_selected;
        deselectRowAtIndexPathAnimated(old, false);
        if (d) d->tableViewDidDeselectRowAtIndexPath(*this, old);
    }
    // Recorded before the delegate hears of it, so a deselect made from within that call takes
    // effect.
    m_selected = target;
    if (auto it = m_visible.find(*target); it != m_visible.end()) it->second->setSelectedAnimated(true, false);
    if (d) d->tableViewDidSelectRowAtIndexPath(*this, *target);
}

// Editing -------------------------------------------------------------------------------

void TableView::editingChangedFor(TableViewCell& cell, const IndexPath& p) {
    auto ds = dataSource();
    auto d = delegate();
    // Needs a yes from the data source and, when there is a delegate, the Delete style from it.
    const bool editable =
        ds && ds->tableViewCanEditRowAtIndexPath(*this, p) &&
        (!d || d->tableViewEditingStyleForRowAtIndexPath(*this, p) == TableViewCellEditingStyle::Delete);
    if (cell.isEditing() != m_editing) cell.setEditingAnimated(m_editing, false);
    if (m_editing && editable) {
        // The handler holds weak references so that a cell does not keep its table or itself
        // alive. The row is looked up at tap time, because inserts and deletes may have moved the
        // cell since.
        std::weak_ptr<TableView> weak = std::static_pointer_cast<TableView>(shared_from_this());
        std::weak_ptr<View> weakCell = cell.weak_from_this();
        cell.showEditingControl(true, [weak, weakCell] {
            auto t = weak.lock();
            auto c = std::static_pointer_cast<TableViewCell>(weakCell.lock());
            if (!t || !c) return;
            if (auto ip = t->indexPathForCell(*c)) t->showDeleteConfirmationForRowAtIndexPath(*ip);
        });
    } else if (cell.editingControl()) {
        // A reused cell may bring the control from an earlier row that was editable.
        cell.showEditingControl(false, nullptr);
    }
}

void TableView::setEditingAnimated(bool editing, bool) {
    CORVINA_ASSERT_MAIN_THREAD();
    hideDeleteConfirmation();
    m_editing = editing;
    // Rows off screen take on the mode when tile() next gives them a cell.
    for (const auto& [p, cell] : m_visible) editingChangedFor(*cell, p);
}

bool TableView::showDeleteConfirmationForRowAtIndexPath(const IndexPath& p) {
    CORVINA_ASSERT_MAIN_THREAD();
    layoutIfNeeded();
    auto ds = dataSource();
    auto d = delegate();
    if (!ds || !validRow(p) || !ds->tableViewCanEditRowAtIndexPath(*this, p)) return false;
    if (d && d->tableViewEditingStyleForRowAtIndexPath(*this, p) != TableViewCellEditingStyle::Delete) return false;
    // Comes after the checks, so a refused row leaves another row's button in place. One button
    // shows at a time, and the delegate hears the old row end before the new one begins.
    hideDeleteConfirmation();
    if (d) d->tableViewWillBeginEditingRowAtIndexPath(*this, p);
    m_confirming = p;
    const std::string title = d ? d->tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(*this, p) : "删除";
    if (auto it = m_visible.find(p); it != m_visible.end()) {
        std::weak_ptr<TableView> weak = std::static_pointer_cast<TableView>(shared_from_this());
        std::weak_ptr<View> weakCell = it->second;
        it->second->showDeleteConfirmation(title, [weak, weakCell] {
            auto t = weak.lock();
            auto c = std::static_pointer_cast<TableViewCell>(weakCell.lock());
            if (!t || !c) return;
            if (auto ip = t->indexPathForCell(*c)) t->commitDelete(*ip);
        });
    }
    return true;
}

void TableView::hideDeleteConfirmation() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!m_confirming) return;
    const IndexPath p = *m_confirming;
    // Cleared before the calls out, so that a delegate which reloads the table in response comes
    // back here and returns at once.
    m_confirming.reset();
    if (auto it = m_visible.find(p); it != m_visible.end()) it->second->hideDeleteConfirmation();
    if (auto d = delegate()) d->tableViewDidEndEditingRowAtIndexPath(*this, p);
}

void TableView::commitDelete(const IndexPath& p) {
    auto self = shared_from_this();
    hideDeleteConfirmation();
    // The table removes nothing itself: the row goes once the data source has dropped it and the
    // table is told to delete or reload.
    if (auto ds = dataSource())
        ds->tableViewCommitEditingStyleForRowAtIndexPath(*this, TableViewCellEditingStyle::Delete, p);
}

std::shared_ptr<View> TableView::hitTest(Point point) {
    // The recognizer is added on the first hit test because shared_from_this() does not work in
    // the constructor.
    ensureSwipe();
    return ScrollView::hitTest(point);
}

void TableView::ensureSwipe() {
    if (m_swipe) return;
    // The table owns the recognizer, so a strong reference in its handler would keep both alive
    // for good.
    std::weak_ptr<TableView> weak = std::static_pointer_cast<TableView>(shared_from_this());
    m_swipe =
        SwipeGestureRecognizer::make(SwipeGestureRecognizer::Left, [weak](const std::shared_ptr<GestureRecognizer>& r) {
            auto t = weak.lock();
            // In editing mode the rows' delete controls bring up the button instead.
            if (!t || t->m_editing) return;
            if (auto p = t->indexPathForRowAtPoint(r->locationInView(t.get())))
                t->showDeleteConfirmationForRowAtIndexPath(*p);
        });
    addGestureRecognizer(m_swipe);
}

// The flags appear only when set, as in " sections=2 grouped editing"; the count is that of the
// last reload.
void TableView::describeProperties(std::string& out) const {
    ScrollView::describeProperties(out);
    out += fmt::format(" sections={}", m_sections.size());
    if (m_style == TableViewStyle::Grouped) out += " grouped";
    if (m_editing) out += " editing";
}

}  // namespace platform::ui
