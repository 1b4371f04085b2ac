/*
 * Declares a list screen that serves as its own table's data source and delegate: it supplies the
 * cells and heights, and its tap handler picks the screen to push. Create it through
 * initWithNibNameBundle, since self() relies on shared ownership.
 */
#pragma once
// "帐号管理": two rows, change password (for signed-in accounts that have a password of their
// own here) and switch account (leaving a hung-up room first). "返回大厅" goes back to the
// hall through the side menu. Portrait only; main thread.

#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

#include <memory>
#include <string>

class NewAccountManageViewController : public platform::ui::ViewController,
                                       public platform::ui::TableViewDataSource,
                                       public platform::ui::TableViewDelegate {
public:
    // Serves as the default argument below; passing another name changes nothing but a log line.
    static constexpr const char* kNibName = "NewAccountManageViewController";
    // The height of each row in points: three rows and the 30-point header take 180 before the
    // table's own spacing.
    static constexpr double kRowHeight = 50;

    static std::shared_ptr<NewAccountManageViewController> initWithNibNameBundle(const std::string& nibName = kNibName);

    void loadView() override;
    void viewDidLoad() override;
    std::string className() const override { return "NewAccountManageViewController"; }
    bool shouldAutorotateToInterfaceOrientation(platform::ui::DeviceOrientation orientation) const {
        return orientation == platform::ui::DeviceOrientation::Portrait;
    }

    void rightBtnAction();
    void backAction();

    int tableViewNumberOfRowsInSection(platform::ui::TableView& tableView, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override {
        return kRowHeight;
    }
    // The same 30 that viewDidLoad sets on the table itself; change the two together.
    double tableViewHeightForHeaderInSection(platform::ui::TableView&, int) override { return 30; }
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& tableView,
                                          const platform::ui::IndexPath& indexPath) override;

    // Null until viewDidLoad has run.
    const std::shared_ptr<platform::ui::TableView>& tableView() const { return m_tableView; }

private:
    // This object as a shared pointer of its own type, for the table's links and the weak captures
    // of the bar buttons.
    std::shared_ptr<NewAccountManageViewController> self();
    std::shared_ptr<platform::ui::TableView> m_tableView;
};
