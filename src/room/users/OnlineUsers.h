#pragma once
// The room's online-users panel ("OnlineUsers", made by name): three lists of people behind
// three tabs (administrators 10000, online users 10001, microphone queue 10002), a search
// field, "find me" and back. It lies behind the room screen, which slides aside to uncover
// it after it rebuilt the shown lists ("UpdateAdminList", "UpdateOnlineUserList",
// "UpdateMacUserList"). Picking a person makes him the target of the room's inputs and
// slides the room back. Main thread.

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/lists/TableViewDelegates.h"
#include "shell/IOnlineUsers.h"

#include <memory>
#include <mutex>
#include <string>

namespace platform::ui {
class TableView;
}

namespace platform::ui {
class Button;
}  // namespace platform::ui

// The delegate of a list: drops the search field's focus.
class OnlineUserListDelegate {
public:
    virtual ~OnlineUserListDelegate() = default;
    virtual void OnlineUserFielsResignFirstFromList() = 0;
};

// One list of the panel. Its rows are a copy of its source array in the session, guarded by
// its own lock; a search or "find me" narrows or restores them.
class OnlineUserListView : public platform::ui::TableViewDataSource, public platform::ui::TableViewDelegate {
public:
    enum class Kind { Admins, Users, Maixu };
    explicit OnlineUserListView(Kind kind);
    ~OnlineUserListView() override = default;
    void load(const platform::ui::Rect& frame);

    Kind kind() const { return m_kind; }
    const std::shared_ptr<platform::ui::TableView>& tableView() const { return m_tableView; }
    std::shared_ptr<OnlineUserListDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<OnlineUserListDelegate> d) { m_delegate = std::move(d); }
    // The shown rows.
    platform::Value::Array rows() const;
    // The source array in the session.
    platform::Value::Array sourceArray() const;

    // Rebuilds from the source array.
    void rebuild();
    // Keeps the records whose "USER_ID", else "USER_NAME", the text finds (as a pattern; a text
    // that is no valid pattern, or that the matcher gives up on, as a literal substring).
    void findUserAndScrollToThere(const std::string& text);
    void findMeAndScrollToThere();
    // The found flag and row of the online and administrator lists.
    bool findMeFlag() const;
    int findMeRow() const;

    int tableViewNumberOfRowsInSection(platform::ui::TableView& tableView, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override {
        return 41;
    }
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& tableView,
                                          const platform::ui::IndexPath& indexPath) override;

private:
    void setRows(platform::Value::Array rows);
    std::shared_ptr<platform::ui::TableViewCell> personCell(const platform::Value& record, int row);
    std::shared_ptr<platform::ui::TableViewCell> queueCell(const platform::Value& record);

    Kind m_kind;
    std::weak_ptr<OnlineUserListDelegate> m_delegate;
    std::shared_ptr<platform::ui::TableView> m_tableView;
    mutable std::mutex m_mutex;
    platform::Value::Array m_rows;
};

class ManagerView : public OnlineUserListView {
public:
    ManagerView() : OnlineUserListView(Kind::Admins) {}
    void updateAdminsList() { rebuild(); }
};
class UsersView : public OnlineUserListView {
public:
    UsersView() : OnlineUserListView(Kind::Users) {}
    void updateOnLineUserList() { rebuild(); }
};
class MaixuView : public OnlineUserListView {
public:
    MaixuView() : OnlineUserListView(Kind::Maixu) {}
    void updateMacUserList() { rebuild(); }
};

class OnlineUsers : public platform::ui::ViewController,
                    public IOnlineUsers,
                    public OnlineUserListDelegate,
                    public platform::ui::TextFieldDelegate {
public:
    static std::shared_ptr<OnlineUsers> make();
    ~OnlineUsers() override;

    // IOnlineUsers.
    std::shared_ptr<platform::ui::View> view() override { return ViewController::view(); }
    void setVisible(bool visible) override;
    bool isHidden() const override;

    void viewDidLoad() override;
    void segmentAction(const std::shared_ptr<platform::ui::Button>& sender);
    void searchAction();
    bool textFieldShouldReturn(platform::ui::TextField& field) override;
    void findMe();
    void back();
    void OnlineUserFielsResignFirstFromList() override;

    const std::shared_ptr<platform::ui::Button>& manageBtn() const { return m_manageBtn; }
    const std::shared_ptr<platform::ui::Button>& userBtn() const { return m_userBtn; }
    const std::shared_ptr<platform::ui::Button>& maixuBtn() const { return m_maixuBtn; }
    const std::shared_ptr<platform::ui::Button>& where_me_btn() const { return m_whereMeBtn; }
    const std::shared_ptr<platform::ui::Button>& back_btn() const { return m_backBtn; }
    const std::shared_ptr<platform::ui::TextField>& search_field() const { return m_searchField; }
    const std::shared_ptr<ManagerView>& manager() const { return m_manager; }
    const std::shared_ptr<UsersView>& users() const { return m_users; }
    const std::shared_ptr<MaixuView>& maixu() const { return m_maixu; }
    unsigned index() const { return m_index; }

private:
    std::shared_ptr<platform::ui::Button> addButton(
        platform::ui::View& root, const platform::ui::Rect& frame, const char* title,
        std::function<void(OnlineUsers&, const std::shared_ptr<platform::ui::Button>&)> act);
    void buildSearchRowAndTabs(platform::ui::View& root);
    void buildLists(platform::ui::View& root, double height);
    void observeListUpdates();
    OnlineUserListView* currentList() const;
    bool search(platform::ui::TextField& field);

    std::shared_ptr<platform::ui::Button> m_manageBtn, m_userBtn, m_maixuBtn, m_whereMeBtn, m_backBtn;
    std::shared_ptr<platform::ui::TextField> m_searchField;
    std::shared_ptr<ManagerView> m_manager;
    std::shared_ptr<UsersView> m_users;
    std::shared_ptr<MaixuView> m_maixu;
    unsigned m_index = 0;
};
