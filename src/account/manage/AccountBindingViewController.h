#pragma once
// "帐号绑定": a QQ row (never bound here) and a Sina Weibo row that starts this screen's own
// Sina Weibo authorisation; a granted one is kept in the user defaults ("SinaWeiboAuthData"),
// where the application delegate restores it from at start. No screen opens it; it is known
// by name. Portrait only; main thread.

#include "platform/services/SinaWeibo.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableViewDelegates.h"

#include <memory>
#include <string>

namespace platform::ui {
class TableView;
}

class AccountBindingViewController : public platform::ui::ViewController,
                                     public platform::ui::TableViewDataSource,
                                     public platform::ui::TableViewDelegate,
                                     public platform::services::SinaWeiboDelegate {
public:
    static constexpr const char* kAppKey = "6082941873";
    static constexpr const char* kAppSecret = "f3e7a219c05b8d4e6a0c7f1b29e5d840";
    static constexpr double kRowHeight = 76;

    static std::shared_ptr<AccountBindingViewController> make() {
        return std::make_shared<AccountBindingViewController>();
    }

    void loadView() override;
    void viewDidLoad() override;
    std::string className() const override { return "AccountBindingViewController"; }
    bool shouldAutorotateToInterfaceOrientation(platform::ui::DeviceOrientation orientation) const {
        return orientation == platform::ui::DeviceOrientation::Portrait;
    }

    void storeAuthData();
    void removeAuthData();
    void backAction();

    void sinaweiboDidLogIn(platform::services::SinaWeibo& weibo) override;

    int tableViewNumberOfRowsInSection(platform::ui::TableView& tableView, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override {
        return kRowHeight;
    }
    double tableViewHeightForHeaderInSection(platform::ui::TableView&, int) override { return 50; }
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& tableView,
                                          const platform::ui::IndexPath& indexPath) override;

    const std::shared_ptr<platform::services::SinaWeibo>& sinaweibo() const { return m_sinaweibo; }
    const std::shared_ptr<platform::ui::TableView>& tableView() const { return m_tableView; }

private:
    std::shared_ptr<AccountBindingViewController> self();

    std::shared_ptr<platform::services::SinaWeibo> m_sinaweibo;
    std::shared_ptr<platform::ui::TableView> m_tableView;
};
