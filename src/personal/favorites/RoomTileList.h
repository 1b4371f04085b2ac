#pragma once
// What the favourites and the recent-visit lists share: a one-section table whose rows hold
// up to three room tiles (HallViewItem, as the hall places them: equal margins at both edges
// and between the tiles) and a divider, no row selection; a list without a room says so (or
// why it has none) in a line where its first row would be, which stays after the toast saying
// it has gone;
// a tap on a tile enters its room through the shared room-entry procedure, with the list's
// online-users panel made once and kept; the room screen's "showOnline" shows that panel
// beside a shadow on the list's navigation view. Main thread.

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/TableViewDelegates.h"
#include "shell/views/HallViewItemDelegate.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
class Label;
class TableView;
}  // namespace platform::ui

class Room;
class RoomEntry;

class RoomTileList : public platform::ui::ViewController,
                     public platform::ui::TableViewDataSource,
                     public platform::ui::TableViewDelegate,
                     public HallViewItemDelegate {
public:
    static constexpr double kRowHeight = 105;
    static constexpr int kTilesPerRow = 3;
    static constexpr const char* kCellIdentifier = "AlbumListItemCell";
    static constexpr const char* kDividerImage = "divider_horizontal_timeline.png";
    static constexpr int kDividerTag = 1000;
    static constexpr std::array<int, kTilesPerRow> kTileTags = {1001, 1002, 1004};

    ~RoomTileList() override;

    bool isFromMenuView() const { return m_isFromMenuView; }
    void setIsFromMenuView(bool fromMenu);
    // The rooms shown (copies of the loaded ones).
    const std::vector<std::shared_ptr<Room>>& rooms() const { return m_rooms; }
    const std::shared_ptr<platform::ui::TableView>& tableView() const { return m_tableView; }
    // The line a loaded list without a room shows (hidden until then).
    const std::shared_ptr<platform::ui::Label>& emptyLabel() const { return m_emptyLabel; }
    // Where tile `k` of a row sits in a list `width` wide.
    static platform::ui::Rect tileFrame(int k, double width);
    // The room entry of this list (made on first use).
    const std::shared_ptr<RoomEntry>& roomEntry();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // HallViewItemDelegate: enters the tile's room.
    void pushToRoom(const std::shared_ptr<Room>& room) override;
    void enterAnthorRoom(const std::shared_ptr<Room>& room);
    // Leaves the hung-up room for good and drops the list's panel.
    void QuitMyHangupRoom();
    // "showOnline": the shadow on the navigation view and the panel shown.
    void makeRightViewVisible();
    // "hiddenOnline": nothing.
    void makeRightViewUnVisible() {}
    // The menu shown at once and the side menu back to the hall.
    void rightBtnAction();

    int numberOfSectionsInTableView(platform::ui::TableView& tableView) override;
    int tableViewNumberOfRowsInSection(platform::ui::TableView& tableView, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(platform::ui::TableView& tableView,
                                            const platform::ui::IndexPath& indexPath) override;

protected:
    // The screen's title.
    virtual std::string listTitle() const = 0;
    // What the list says when it has no room.
    virtual std::string emptyText() const = 0;
    std::shared_ptr<RoomTileList> listSelf();
    // The signed-in user's number (0 when none or unreadable).
    static int64_t sessionUserId();
    // Reloads the table (loading the view first when needed); the empty line shows when it
    // has no room.
    void reloadTable();
    // A list that has no room to show says why (not signed in, the load failed) where its
    // rooms would be.
    void sayWhyEmpty(const std::string& reason);

    std::vector<std::shared_ptr<Room>> m_rooms;
    std::shared_ptr<platform::ui::TableView> m_tableView;
    std::shared_ptr<platform::ui::Label> m_emptyLabel;

private:
    bool m_isFromMenuView = false;
    std::shared_ptr<RoomEntry> m_roomEntry;
};
