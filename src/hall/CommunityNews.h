#pragma once
// The community news overview "消息": one row per message type present, with the newest
// message of that type and its unread count. A row opens that type's messages
// (DetailedCommunityView); an invitation there enters its room through the shared room
// entry. Rebuilt on every appearance and whenever freshly pushed messages are stored.
// Registered under its name so the offline-message side of the tab bar can open it. Main
// thread.

#include "core/models/PushMessage.h"
#include "hall/DetailedCommunityViewDelegate.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableViewDelegates.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
class TableView;
}

class RoomEntry;

class CommunityNews : public platform::ui::ViewController,
                      public platform::ui::TableViewDataSource,
                      public platform::ui::TableViewDelegate,
                      public DetailedCommunityViewDelegate,
                      public platform::ui::AlertViewDelegate {
public:
    static constexpr const char* kTitle = "消息";
    // The notification under which the application delegate announces stored pushed messages.
    static constexpr const char* kMessagesStored = "不能发送空消息...";
    static constexpr double kRowHeight = 78;

    struct Entry {
        int type = 0;
        PushMessage lastMessage;
        int notReadCount = 0;
    };

    static std::shared_ptr<CommunityNews> make();
    ~CommunityNews() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(platform::ui::DeviceOrientation orientation) const {
        return orientation == platform::ui::DeviceOrientation::Portrait;
    }
    std::string className() const override { return "CommunityNews"; }

    void readShowMessages();
    void enterAnthorRoom(const std::shared_ptr<Room>& room);
    void pushAnchorFromDetailedCommunityView(const std::shared_ptr<Room>& room) override;
    void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index) override;

    const std::shared_ptr<platform::ui::TableView>& showLastMessageTable() const { return m_table; }
    const std::vector<Entry>& showLastMessageList() const { return m_list; }
    const std::shared_ptr<RoomEntry>& roomEntry() const { return m_roomEntry; }

    int tableViewNumberOfRowsInSection(platform::ui::TableView& tableView, int section) override;
    double tableViewHeightForRowAtIndexPath(platform::ui::TableView& tableView,
                                            const platform::ui::IndexPath& indexPath) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& tableView,
                                          const platform::ui::IndexPath& indexPath) override;

private:
    std::shared_ptr<platform::ui::TableView> m_table;
    std::vector<Entry> m_list;
    std::shared_ptr<RoomEntry> m_roomEntry;
};
