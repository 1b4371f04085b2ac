#pragma once
// The saved-accounts screen ("切换帐号"): the accounts of the local login table, newest login
// first, with the signed-in one marked, and an "添加帐号" row. Choosing an account signs in
// with it through automatic login and returns to the hall; deleting one removes everything
// stored for it and stops its offline messages (signing the session out when it is the
// signed-in account). Opened from the hall, the personal page and the account screens.
// Portrait only; main thread, but for automatic login, which starts from a background queue.

#include "core/login/AutoLoginDelegate.h"
#include "core/models/BKUser.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableViewDelegates.h"
#include "shell/LoginViewControllerDelegate.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {
class TableView;
}

class AccountManager : public platform::ui::ViewController,
                       public platform::ui::TableViewDataSource,
                       public platform::ui::TableViewDelegate,
                       public AutoLoginDelegate,
                       public LoginViewControllerDelegate {
public:
    static constexpr const char* kCellIdentifier = "AccountCell";
    // How long after a successful switch the hall comes back.
    static constexpr double kBackToHallDelay = 0.05;

    static std::shared_ptr<AccountManager> initWithStyle(platform::ui::TableViewStyle style);
    explicit AccountManager(platform::ui::TableViewStyle style) : m_style(style) {}
    ~AccountManager() override;

    const std::vector<BKUser>& accounts() const { return m_accounts; }
    const std::optional<std::string>& nowLoginUserName() const { return m_nowLoginUserName; }
    const std::optional<std::string>& nowLoginUserPassword() const { return m_nowLoginUserPassword; }
    const std::shared_ptr<platform::ui::TableView>& tableView() const { return m_tableView; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    std::string className() const override { return "AccountManager"; }
    bool shouldAutorotateToInterfaceOrientation(int orientation) const { return orientation == 1; }

    // The right bar button: "编辑" (editAction) or, in the edit state, "取消" (finishAction).
    void setEditOrFinishButtonSetEnabled(bool edit, bool enabled);
    void editAction();
    void finishAction();
    // Signs in with the saved account of `row`; a row past the end is ignored.
    void doChangeLogin(int row);
    // The login result (0 success); main thread.
    void doLoginResult(int code);

    // AutoLoginDelegate.
    void autoLoginSuccess() override;
    void autoLoginFailed(int code) override;
    // LoginViewControllerDelegate.
    void loginSuccess() override;
    void loginFailed() override;

    // List.
    int numberOfSectionsInTableView(platform::ui::TableView& tableView) override;
    int tableViewNumberOfRowsInSection(platform::ui::TableView& tableView, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    bool tableViewCanEditRowAtIndexPath(platform::ui::TableView& tableView,
                                        const platform::ui::IndexPath& indexPath) override;
    void tableViewCommitEditingStyleForRowAtIndexPath(platform::ui::TableView& tableView,
                                                      platform::ui::TableViewCellEditingStyle style,
                                                      const platform::ui::IndexPath& indexPath) override;
    platform::ui::TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& tableView,
                                          const platform::ui::IndexPath& indexPath) override;

private:
    std::shared_ptr<AccountManager> self();
    void pushLogin();
    // Back to the hall: the indicator goes, then (after 0.05 seconds when `delayed`) the
    // side menu shows without animation and puts the hall back in the centre.
    void backToHall(bool delayed);
    void deleteAccount(int row);
    static void postNoNewMessages();

    platform::ui::TableViewStyle m_style;
    std::shared_ptr<platform::ui::TableView> m_tableView;
    std::vector<BKUser> m_accounts;
    std::optional<std::string> m_nowLoginUserName;
    std::optional<std::string> m_nowLoginUserPassword;
};
