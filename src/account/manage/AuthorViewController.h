#pragma once
// "账号解绑", presented modally by the share screen: the Sina Weibo and Tencent Weibo
// authorisations the share screen publishes with, each with a button that removes it. A row's
// button works only while its key ("cancelSina", "cancelTen") says "NO". Main thread.

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

#include <memory>
#include <string>

namespace platform::ui {
class Label;
}

class AuthorCell;

class AuthorViewController : public platform::ui::ViewController,
                             public platform::ui::TableViewDataSource,
                             public platform::ui::TableViewDelegate {
public:
    static constexpr const char* kCellIdentifier = "authorCell";
    static constexpr double kRowHeight = 70;

    static std::shared_ptr<AuthorViewController> make() { return std::make_shared<AuthorViewController>(); }

    void loadView() override;
    void viewDidLoad() override;
    std::string className() const override { return "AuthorViewController"; }

    void logoutSina();
    void logoutTenXun();
    void backAction();

    int tableViewNumberOfRowsInSection(platform::ui::TableView& tableView, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override {
        return kRowHeight;
    }

    const std::shared_ptr<platform::ui::View>& navView() const { return m_navView; }
    const std::shared_ptr<platform::ui::Label>& labView() const { return m_labView; }
    const std::shared_ptr<platform::ui::TableView>& authorTableView() const { return m_authorTableView; }
    // The cell of row 0 (Sina Weibo) and row 1 (Tencent Weibo), once shown.
    std::shared_ptr<AuthorCell> cellAt(int row) const;

private:
    std::shared_ptr<AuthorViewController> self();
    // Removes the authorisation of `row` when its key or its client says it is in force.
    void unbind(int row, bool clientValid, const std::function<void()>& cancel);

    std::shared_ptr<platform::ui::View> m_navView;
    std::shared_ptr<platform::ui::Label> m_labView;
    std::shared_ptr<platform::ui::TableView> m_authorTableView;
    std::shared_ptr<AuthorCell> m_cells[2];
};
