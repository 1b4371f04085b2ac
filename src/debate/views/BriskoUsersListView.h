#pragma once
// The list of posters to mention, 250 points wide, made just outside the right edge of the
// screen (its owner slides it in): a header with the back button, a search bar that filters
// by the start of the user number or name (case ignored), and rows of 50 points. It posts
// "NotiChangeIsRightViewState" {"state": "open"} when made and {"state": "close"} when it is
// left by the back button or a pick. Main thread.

#include "debate/models/BriskoChatsUser.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/controls/WebImageView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/views/View.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class BriskoUserListCell : public platform::ui::TableViewCell {
public:
    static std::shared_ptr<BriskoUserListCell> initWithStyleReuseIdentifier(platform::ui::TableViewCellStyle style,
                                                                            const std::string& reuseIdentifier);
    BriskoUserListCell(platform::ui::TableViewCellStyle style, std::string reuseIdentifier);
    std::string className() const override { return "BriskoUserListCell"; }

    // Ignored when it is the same record as before.
    void setU(const BriskoChatsUser& user);
    const BriskoChatsUser& u() const { return m_user; }
    const std::shared_ptr<platform::ui::Label>& nameLabel() const { return m_nameLabel; }
    const std::shared_ptr<platform::ui::Label>& idLabel() const { return m_idLabel; }
    const std::shared_ptr<platform::ui::WebImageView>& avatar() const { return m_avatar; }

private:
    void build();
    BriskoChatsUser m_user;
    bool m_hasUser = false;
    std::shared_ptr<platform::ui::WebImageView> m_avatar;
    std::shared_ptr<platform::ui::Label> m_nameLabel;
    std::shared_ptr<platform::ui::Label> m_idLabel;
};

class BriskoUsersListView : public platform::ui::View,
                            public platform::ui::TableViewDataSource,
                            public platform::ui::TableViewDelegate,
                            public platform::ui::TextFieldDelegate {
public:
    static constexpr double kWidth = 250;

    static std::shared_ptr<BriskoUsersListView> initWithUsersArrayComplete(std::vector<BriskoChatsUser> users,
                                                                           std::function<void()> back);
    BriskoUsersListView(const platform::ui::Rect& frame) : View(frame) {}
    std::string className() const override { return "BriskoUsersListView"; }

    void setSelectUser(std::function<void(const BriskoChatsUser&)> select) { m_selectUser = std::move(select); }
    void biuldUI();
    void buildHeader(double width, double top);
    void buildSearchBar(double width, double top);
    void biuldTableView();
    // Lists the users whose number or name begins with the typed text.
    void searchUser();
    void btnclick();

    const std::vector<BriskoChatsUser>& totalArr() const { return m_totalArr; }
    const std::vector<BriskoChatsUser>& userArr() const { return m_userArr; }
    const std::shared_ptr<platform::ui::TableView>& tableView() const { return m_tableView; }
    const std::shared_ptr<platform::ui::TextField>& searchField() const { return m_searchField; }
    const std::shared_ptr<platform::ui::Button>& backButton() const { return m_backButton; }
    const std::shared_ptr<platform::ui::Button>& searchButton() const { return m_searchButton; }

    // Whether `user` is listed for the search text `text`.
    static bool matches(const BriskoChatsUser& user, const std::string& text);

    // TableViewDataSource / TableViewDelegate
    int tableViewNumberOfRowsInSection(platform::ui::TableView& tableView, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override {
        return 50;
    }
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& tableView,
                                          const platform::ui::IndexPath& indexPath) override;
    // TextFieldDelegate
    bool textFieldShouldReturn(platform::ui::TextField& field) override;

    // Tells the room whether the list stands over its right-hand side ("open" or "close").
    static void postState(const char* state);

private:
    std::vector<BriskoChatsUser> m_totalArr;
    std::vector<BriskoChatsUser> m_userArr;
    std::function<void()> m_back;
    std::function<void(const BriskoChatsUser&)> m_selectUser;
    std::shared_ptr<platform::ui::TableView> m_tableView;
    std::shared_ptr<platform::ui::TextField> m_searchField;
    std::shared_ptr<platform::ui::View> m_searchView;
    std::shared_ptr<platform::ui::Button> m_backButton;
    std::shared_ptr<platform::ui::Button> m_searchButton;
};
