#pragma once
// "帐号绑定": a QQ row (never bound here: a tap says QQ binding is not available) and a Sina
// Weibo row that starts this screen's own Sina Weibo authorisation; a granted one is kept in
// the user defaults ("SinaWeiboAuthData"), where the application delegate restores it from at
// start, and a failed one is said in an alert. Portrait only; main thread.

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
    // What the rows say where the outside service is not there (or refused the binding).
    static constexpr const char* kNoQQBinding = "QQ帐号绑定不可用，无法绑定QQ帐号。";
    static constexpr const char* kNoSinaWeibo = "新浪微博不可用，无法绑定新浪微博帐号。";
    static constexpr const char* kSinaWeiboFailed = "新浪微博帐号绑定失败。";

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
    void sinaweiboLogInDidCancel(platform::services::SinaWeibo& weibo) override;
    void sinaweiboLogInDidFailWithError(platform::services::SinaWeibo& weibo, const std::string& error) override;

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
