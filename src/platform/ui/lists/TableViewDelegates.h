#pragma once
// What a table view (TableView.h) asks of its data source and tells its delegate, with the
// index paths and the kinds of tables and cells they name. Apart from the table, for the
// classes that only answer it.

#include "platform/ui/controls/ScrollView.h"

#include <compare>
#include <memory>
#include <optional>
#include <string>

namespace platform::ui {

class TableView;
class TableViewCell;
class View;
// Its values: TableViewCell.h.
enum class TableViewCellEditingStyle;

struct IndexPath {
    int section = 0;
    int row = 0;
    static IndexPath indexPathForRowInSection(int row, int section) { return {section, row}; }
    auto operator<=>(const IndexPath&) const = default;
};

enum class TableViewStyle { Plain = 0, Grouped = 1 };
enum class TableViewScrollPosition { None = 0, Top = 1, Middle = 2, Bottom = 3 };
enum class TableViewRowAnimation {
    Fade = 0,
    Right = 1,
    Left = 2,
    Top = 3,
    Bottom = 4,
    None = 5,
    Middle = 6,
    Automatic = 100
};
enum class TableViewCellSeparatorStyle { None = 0, SingleLine = 1, SingleLineEtched = 2 };

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(TableView& /*tableView*/) { return 1; }
    virtual int tableViewNumberOfRowsInSection(TableView& /*tableView*/, int /*section*/) { return 0; }
    // None gives an empty default-style cell.
    virtual std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& /*tableView*/,
                                                                          const IndexPath& /*indexPath*/) {
        return nullptr;
    }
    // Empty: no title.
    virtual std::string tableViewTitleForHeaderInSection(TableView& /*tableView*/, int /*section*/) { return {}; }
    virtual std::string tableViewTitleForFooterInSection(TableView& /*tableView*/, int /*section*/) { return {}; }
    virtual bool tableViewCanEditRowAtIndexPath(TableView& /*tableView*/, const IndexPath& /*indexPath*/) {
        return true;
    }
    virtual void tableViewCommitEditingStyleForRowAtIndexPath(TableView& /*tableView*/,
                                                              TableViewCellEditingStyle /*style*/,
                                                              const IndexPath& /*indexPath*/) {}
};

class TableViewDelegate : public ScrollViewDelegate {
public:
    // A negative height means the table's default (rowHeight, or the section heights).
    virtual double tableViewHeightForRowAtIndexPath(TableView& /*tableView*/, const IndexPath& /*indexPath*/) {
        return -1;
    }
    virtual double tableViewHeightForHeaderInSection(TableView& /*tableView*/, int /*section*/) { return -1; }
    virtual double tableViewHeightForFooterInSection(TableView& /*tableView*/, int /*section*/) { return -1; }
    virtual std::shared_ptr<View> tableViewViewForHeaderInSection(TableView& /*tableView*/, int /*section*/) {
        return nullptr;
    }
    virtual std::shared_ptr<View> tableViewViewForFooterInSection(TableView& /*tableView*/, int /*section*/) {
        return nullptr;
    }
    virtual void tableViewWillDisplayCellForRowAtIndexPath(TableView& /*tableView*/, TableViewCell& /*cell*/,
                                                           const IndexPath& /*indexPath*/) {}
    // Return the row to select, another one, or nothing to refuse.
    virtual std::optional<IndexPath> tableViewWillSelectRowAtIndexPath(TableView& /*tableView*/,
                                                                       const IndexPath& indexPath) {
        return indexPath;
    }
    virtual void tableViewDidSelectRowAtIndexPath(TableView& /*tableView*/, const IndexPath& /*indexPath*/) {}
    virtual void tableViewDidDeselectRowAtIndexPath(TableView& /*tableView*/, const IndexPath& /*indexPath*/) {}
    // Delete by default.
    virtual TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(TableView& tableView,
                                                                             const IndexPath& indexPath);
    virtual std::string tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(TableView& /*tableView*/,
                                                                                   const IndexPath& /*indexPath*/) {
        return "删除";
    }
    virtual void tableViewWillBeginEditingRowAtIndexPath(TableView& /*tableView*/, const IndexPath& /*indexPath*/) {}
    virtual void tableViewDidEndEditingRowAtIndexPath(TableView& /*tableView*/, const IndexPath& /*indexPath*/) {}
};

}  // namespace platform::ui
