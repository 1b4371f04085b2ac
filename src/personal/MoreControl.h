#pragma once
// The more tab ("设置"): a grouped table whose rows open the settings, profile, account,
// usage, feedback and about screens, and a log-in / log-out button. The rows are rebuilt at
// every appearance, so the button follows the login state. Main thread.

#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableView.h"

#include <memory>
#include <string>

namespace platform::ui {
class Button;
}

class MoreControl : public platform::ui::ViewController,
                    public platform::ui::TableViewDataSource,
                    public platform::ui::TableViewDelegate,
                    public platform::ui::AlertViewDelegate {
public:
    static constexpr const char* kSingEvent = "more_sing";
    static constexpr const char* kSingStoreUrl = "https://apps.corvina.cn/sing";
    // What 反馈意见 and 我要唱歌 say where the feedback service or the store is not there.
    static constexpr const char* kNoFeedbackService = "反馈服务不可用，无法打开反馈页面。";
    static constexpr const char* kNoStore = "应用商店不可用，无法打开唱歌应用的页面。";

    static std::shared_ptr<MoreControl> make();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    std::string className() const override { return "MoreControl"; }

    int numberOfSectionsInTableView(platform::ui::TableView& tableView) override;
    int tableViewNumberOfRowsInSection(platform::ui::TableView& tableView, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& tableView,
                                          const platform::ui::IndexPath& indexPath) override;
    void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index) override;

    // The log-in / log-out button's action.
    void loginButtonAction();
    // The button's text for the current login state.
    static std::string loginButtonTitle();

    const std::shared_ptr<platform::ui::TableView>& moreTable() const { return m_moreTable; }
    const std::shared_ptr<platform::ui::Button>& loginButton() const { return m_loginButton; }

private:
    std::shared_ptr<MoreControl> self();
    void push(const std::shared_ptr<platform::ui::ViewController>& screen);
    void pushLogin();
    void logOut();

    std::shared_ptr<platform::ui::TableView> m_moreTable;
    std::shared_ptr<platform::ui::Button> m_loginButton;
};
