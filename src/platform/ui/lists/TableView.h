#pragma once
// A vertical list of sections and rows on a scroll view. The data source gives the
// counts, the cells and the section titles, and commits deletions; the delegate gives
// row, header and footer heights and header and footer views, and hears selections.
//
// Geometry comes from the heights alone: the table asks every row's height on reload (and
// after inserts and deletes), keeps the running offsets, and finds the visible rows for
// the content offset by binary search. Only visible rows have cells; a cell that scrolls
// out goes back to the reuse pool of its identifier with its subviews and tags and is
// handed out again by dequeueReusableCellWithIdentifier.
//
// Editing: a left swipe over a row shows its delete confirmation button ("删除", or the
// delegate's title); tapping it commits the deletion through the data source. In editing
// mode every editable row shows a delete control that brings up the same button.

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/lists/TableViewDelegates.h"

#include <compare>
#include <map>
#include <optional>

namespace platform::ui {

class SwipeGestureRecognizer;

class TableView : public ScrollView {
public:
    static constexpr double kDefaultRowHeight = 44;
    static constexpr double kDefaultSectionHeight = 22;
    static constexpr double kGroupedSectionGap = 10;

    static std::shared_ptr<TableView> make(const Rect& frame = {}, TableViewStyle style = TableViewStyle::Plain);
    TableView(const Rect& frame, TableViewStyle style);
    ~TableView() override;

    TableViewStyle style() const { return m_style; }
    std::shared_ptr<TableViewDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(const std::shared_ptr<TableViewDataSource>& dataSource) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_dataSource = dataSource;
    }
    std::shared_ptr<TableViewDelegate> delegate() const { return m_tableDelegate.lock(); }
    void setDelegate(const std::shared_ptr<TableViewDelegate>& delegate);

    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double height) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_rowHeight = height;
    }
    double sectionHeaderHeight() const { return m_sectionHeaderHeight; }
    void setSectionHeaderHeight(double height) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_sectionHeaderHeight = height;
    }
    double sectionFooterHeight() const { return m_sectionFooterHeight; }
    void setSectionFooterHeight(double height) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_sectionFooterHeight = height;
    }
    TableViewCellSeparatorStyle separatorStyle() const { return m_separatorStyle; }
    void setSeparatorStyle(TableViewCellSeparatorStyle style) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_separatorStyle = style;
    }
    const Color& separatorColor() const { return m_separatorColor; }
    void setSeparatorColor(const Color& color) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_separatorColor = color;
    }
    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool allows) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_allowsSelection = allows;
    }
    bool allowsSelectionDuringEditing() const { return m_allowsSelectionDuringEditing; }
    void setAllowsSelectionDuringEditing(bool allows) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_allowsSelectionDuringEditing = allows;
    }
    const std::shared_ptr<View>& tableHeaderView() const { return m_tableHeaderView; }
    void setTableHeaderView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& tableFooterView() const { return m_tableFooterView; }
    void setTableFooterView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& backgroundView() const { return m_backgroundView; }
    void setBackgroundView(std::shared_ptr<View> view);

    // Data ------------------------------------------------------------------------------
    void reloadData();
    void reloadRowsAtIndexPathsWithRowAnimation(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
    void reloadSectionsWithRowAnimation(const std::vector<int>& sections, TableViewRowAnimation animation);
    // The data source must already hold the new rows (or no longer hold the deleted ones);
    // counts that do not add up are logged and the table reloads.
    void insertRowsAtIndexPathsWithRowAnimation(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
    void deleteRowsAtIndexPathsWithRowAnimation(const std::vector<IndexPath>& paths, TableViewRowAnimation animation);
    void beginUpdates();
    void endUpdates();
    int numberOfSections() const { return static_cast<int>(m_sections.size()); }
    int numberOfRowsInSection(int section) const;

    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
    size_t reusableCellCount(const std::string& identifier) const;

    // Geometry ---------------------------------------------------------------------------
    Rect rectForSection(int section) const;
    Rect rectForHeaderInSection(int section) const;
    Rect rectForFooterInSection(int section) const;
    Rect rectForRowAtIndexPath(const IndexPath& indexPath) const;  // empty rect when out of range
    std::optional<IndexPath> indexPathForRowAtPoint(Point point) const;
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) const;
    // Rows whose rectangles meet the visible bounds, in order.
    std::vector<IndexPath> indexPathsForVisibleRows() const;
    std::vector<std::shared_ptr<TableViewCell>> visibleCells();
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& indexPath);
    std::shared_ptr<View> headerViewForSection(int section) const;
    void scrollToRowAtIndexPathAtScrollPositionAnimated(const IndexPath& indexPath, TableViewScrollPosition position,
                                                        bool animated);

    // Selection --------------------------------------------------------------------------
    std::optional<IndexPath> indexPathForSelectedRow() const { return m_selected; }
    void selectRowAtIndexPathAnimatedScrollPosition(const std::optional<IndexPath>& indexPath, bool animated,
                                                    TableViewScrollPosition position);
    void deselectRowAtIndexPathAnimated(const IndexPath& indexPath, bool animated);

    // Editing ------------------------------------------------------------------------------
    bool isEditing() const { return m_editing; }
    void setEditing(bool editing) {
        CORVINA_ASSERT_MAIN_THREAD();
        setEditingAnimated(editing, false);
    }
    void setEditingAnimated(bool editing, bool animated);
    // The row whose delete confirmation shows, if any.
    std::optional<IndexPath> rowShowingDeleteConfirmation() const { return m_confirming; }
    // What a left swipe over the row does (false when the row cannot be deleted).
    bool showDeleteConfirmationForRowAtIndexPath(const IndexPath& indexPath);
    void hideDeleteConfirmation();

    std::shared_ptr<View> hitTest(Point point) override;
    void layoutSubviews() override;
    std::string className() const override { return "TableView"; }

protected:
    void describeProperties(std::string& out) const override;
    void contentOffsetChanged() override;
    void boundsSizeChanged() override;

private:
    friend class TableViewCell;
    struct Section {
        double top = 0;  // header's top
        double headerHeight = 0;
        double footerHeight = 0;
        std::vector<double> rowTops;  // rows + 1 entries: each row's top, then the rows' end
        std::string headerTitle, footerTitle;
        std::shared_ptr<View> headerView, footerView;
        double end() const { return rowTops.back() + footerHeight; }
    };
    void computeGeometry();
    // A section's header, footer and row tops from the data source and delegate, the section
    // starting at y; returns where it ends.
    double measureSection(TableViewDataSource& source, TableViewDelegate* d, int si, double y);
    void tile();
    void recycle(const std::shared_ptr<TableViewCell>& cell);
    void placeSectionViews();
    void cellTouchBegan(TableViewCell& cell);
    void cellTapped(TableViewCell& cell);
    void cellTouchCancelled(TableViewCell& cell);
    void commitDelete(const IndexPath& indexPath);
    void editingChangedFor(TableViewCell& cell, const IndexPath& indexPath);
    void ensureSwipe();
    bool validRow(const IndexPath& p) const;

    TableViewStyle m_style;
    std::weak_ptr<TableViewDataSource> m_dataSource;
    std::weak_ptr<TableViewDelegate> m_tableDelegate;
    double m_rowHeight = kDefaultRowHeight;
    double m_sectionHeaderHeight = kDefaultSectionHeight;
    double m_sectionFooterHeight = kDefaultSectionHeight;
    TableViewCellSeparatorStyle m_separatorStyle = TableViewCellSeparatorStyle::SingleLine;
    Color m_separatorColor = Color::lightGrayColor();
    bool m_allowsSelection = true;
    bool m_allowsSelectionDuringEditing = false;
    bool m_editing = false;
    bool m_loaded = false;
    int m_updateDepth = 0;
    bool m_tiling = false;
    std::shared_ptr<View> m_tableHeaderView, m_tableFooterView, m_backgroundView;
    std::vector<Section> m_sections;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> m_visible;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> m_reusePool;
    std::optional<IndexPath> m_selected;
    std::optional<IndexPath> m_confirming;
    std::shared_ptr<SwipeGestureRecognizer> m_swipe;
};

}  // namespace platform::ui
