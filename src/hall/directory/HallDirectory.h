#pragma once
// The hall's room directory: the categories (from the web service, else the store, else the
// built-in list), the category strip, the room grid of the chosen category and its pull to
// refresh. It is the delegate of the category and room loaders, the strip, the grid, its pull
// header and its tiles. Owned by the hall (HallViewControl::directory()), which it never
// outlives; the views and loaders hold it through the hall's share, so they reach it only
// while the hall lives.
//
// Threads: main thread only (checked on the entry points).

#include "core/models/RoomClassListDelegate.h"
#include "core/models/RoomListDelegate.h"
#include "platform/ui/lists/RefreshTableHeaderViewDelegate.h"
#include "platform/ui/lists/TableViewDelegates.h"
#include "shell/views/BriskoSwitchViewDelegate.h"
#include "shell/views/HallViewItemDelegate.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {
class RefreshTableHeaderView;
class TableView;
}  // namespace platform::ui

class BriskoSwitchView;
class HallViewControl;
class NewsColumn;
class Room;
class RoomClass;
class RoomClassList;
class RoomList;

class HallDirectory final : public RoomClassListDelegate,
                            public RoomListDelegate,
                            public platform::ui::TableViewDataSource,
                            public platform::ui::TableViewDelegate,
                            public platform::ui::RefreshTableHeaderViewDelegate,
                            public BriskoSwitchViewDelegate,
                            public HallViewItemDelegate {
public:
    explicit HallDirectory(HallViewControl& screen);
    ~HallDirectory() override;
    HallDirectory(const HallDirectory&) = delete;
    HallDirectory& operator=(const HallDirectory&) = delete;

    // The built-in category and room lists, in the web service's reply envelope (the rooms'
    // pictures below the room picture server's root).
    static std::string defaultRoomClassJson();
    static std::string defaultRoomJson();

    // The grid below the strip (view load), then its look and data source, and its pull header
    // (view did load).
    void loadTable();
    void setUpTable();
    void addPullHeader();

    // Categories, the strip and the room grid.
    void loadScrollButtons();
    void readRoomClassFromDataBase();
    void insertDefaultRoomClassData();
    void insertDefaultRoomData();
    void constructColumnTable();
    void addSwitchView();
    // The number of rooms read from the store into roomArray.
    int32_t readRoomsFromDataBase(int64_t roomClassId);
    void switchButtonClick(int index) override;
    void pulltoRefresh();
    void pushToRoom(const std::shared_ptr<Room>& room) override;

    void loadRoomClassListDidFailWithError(RoomClassList& list, const std::optional<std::string>& error) override;
    void loadRoomClassListDidFinishLoadingWithResult(RoomClassList& list,
                                                     const std::optional<std::string>& errorMsg) override;
    void loadRoomListDidFailWithError(RoomList& list, const std::optional<std::string>& error) override;
    void loadRoomListDidReceiveJsonData(RoomList& list, const std::string& json) override;
    void loadRoomListDidFinishLoadingWithResult(RoomList& list, const std::optional<std::string>& errorMsg) override;

    int tableViewNumberOfRowsInSection(platform::ui::TableView& tableView, int section) override;
    double tableViewHeightForRowAtIndexPath(platform::ui::TableView& tableView,
                                            const platform::ui::IndexPath& indexPath) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& tableView,
                                          const platform::ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;
    void scrollViewDidEndDraggingWillDecelerate(platform::ui::ScrollView& scrollView, bool decelerate) override;
    void refreshTableHeaderDidTriggerRefresh(platform::ui::RefreshTableHeaderView& view) override;
    bool refreshTableHeaderDataSourceIsLoading(platform::ui::RefreshTableHeaderView& view) override;
    std::optional<platform::WallTime> refreshTableHeaderDataSourceLastUpdated(
        platform::ui::RefreshTableHeaderView& view) override;

    const std::shared_ptr<platform::ui::TableView>& table() const { return m_table; }
    std::vector<std::shared_ptr<RoomClass>>& arr() { return m_arr; }
    std::vector<std::shared_ptr<Room>>& roomArray() { return m_roomArray; }
    int64_t currentRoomClassId() const { return m_currentRoomClassId; }
    void setCurrentRoomClassId(int64_t id) { m_currentRoomClassId = id; }
    const std::shared_ptr<BriskoSwitchView>& switchView() const { return m_switchView; }
    // The columns, one per category; none until the strip is built.
    const std::shared_ptr<std::vector<std::shared_ptr<NewsColumn>>>& m_subColumnArray() const { return m_columns; }
    const std::shared_ptr<platform::ui::RefreshTableHeaderView>& refreshHeaderView() const {
        return m_refreshHeaderView;
    }
    const std::shared_ptr<RoomClassList>& roomClassLoader() const { return m_roomClass; }
    const std::shared_ptr<RoomList>& roomListLoader() const { return m_roomlist; }

private:
    template <typename Delegate>
    std::shared_ptr<Delegate> delegateOf();
    void categoriesFromStore();
    void loadRoomsOfCategory(int64_t roomClassId);
    void finishPull();

    HallViewControl& m_screen;
    std::shared_ptr<platform::ui::TableView> m_table;
    std::vector<std::shared_ptr<RoomClass>> m_arr;
    std::vector<std::shared_ptr<Room>> m_roomArray;
    int64_t m_currentRoomClassId = -1;
    std::shared_ptr<RoomClassList> m_roomClass;
    std::shared_ptr<RoomList> m_roomlist;
    std::shared_ptr<std::vector<std::shared_ptr<NewsColumn>>> m_columns;
    std::shared_ptr<BriskoSwitchView> m_switchView;
    std::shared_ptr<platform::ui::RefreshTableHeaderView> m_refreshHeaderView;
};
