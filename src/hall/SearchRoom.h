#pragma once
// The room search "搜索房间": the user types a room number or a part of a room name (at least
// 3 characters) and gets the matching rooms as a grid of room tiles, three a row; a tile
// enters its room through the shared room entry. Before a search, and whenever the field is
// emptied, the table lists the user's newest search words (two a row), kept in the store's
// "search_key_word". Registered as "SearchRoom": the hall, the debate hall, the offline-message
// list and the search container make it by name. Main thread.
//
// Only the latest search reports: each search makes a new loader and releases the one before
// (which detaches its request), and a reply from any loader but the latest is ignored.

#include "core/models/RoomListDelegate.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/lists/TableView.h"
#include "shell/views/HallViewItemDelegate.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
class Button;
}  // namespace platform::ui

class PDataBase;
class Room;
class RoomEntry;
class RoomList;

class SearchRoom : public platform::ui::ViewController,
                   public platform::ui::TableViewDataSource,
                   public platform::ui::TableViewDelegate,
                   public platform::ui::SearchBarDelegate,
                   public RoomListDelegate,
                   public HallViewItemDelegate {
public:
    static constexpr const char* kTitle = "搜索房间";
    static constexpr const char* kPlaceholder = "房间号/房间名(至少3字)";
    static constexpr const char* kTooShort = "房间号/房间名至少3个字";
    static constexpr const char* kBlank = "请输入正确的搜索字符";
    static constexpr const char* kSearching = "正在搜索中....";
    static constexpr const char* kLoadFailed = "加载失败";
    static constexpr const char* kHistoryTitle = "最近搜索历史";
    static constexpr const char* kFieldColor = "#ecedef";
    static constexpr int kMinimumLength = 3;
    static constexpr int kHistoryCount = 10;
    static constexpr double kHistoryRowHeight = 44;
    static constexpr double kResultRowHeight = 105;
    static constexpr double kToolViewHeight = 44;
    static constexpr double kErrorToastSeconds = 1.5;
    static constexpr int kPerRow = 3;
    static constexpr double kTileX[kPerRow] = {12.5, 115, 217.5};
    static constexpr double kTileWidth = 90;
    static constexpr double kTileHeight = 105;

    static std::shared_ptr<SearchRoom> make();
    SearchRoom();
    ~SearchRoom() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    unsigned supportedInterfaceOrientations() const override { return platform::ui::InterfaceOrientationMask::Portrait; }
    std::string className() const override { return "SearchRoom"; }

    // The back button: taps on rooms stop counting, the screen pops.
    void backAction();

    // SearchBarDelegate
    void searchBarTextDidBeginEditing(platform::ui::SearchBar& bar) override;
    void searchBarTextDidChange(platform::ui::SearchBar& bar, const std::string& text) override;
    void searchBarSearchButtonClicked(platform::ui::SearchBar& bar) override;

    // RoomListDelegate
    void loadRoomListDidReceiveJsonData(RoomList& list, const std::string& json) override;
    void loadRoomListDidFailWithError(RoomList& list, const std::optional<std::string>& error) override;
    void loadRoomListDidFinishLoadingWithResult(RoomList& list, const std::optional<std::string>& errorMsg) override;

    // The history: the user's newest words, and clearing them all.
    void readFromDataBase();
    void deleteSearchHistory();
    // The halves of a history row (the button's tag is the word's index): unless results
    // show, the word goes into the field, which gets the keyboard. No search starts.
    void leftRoomIdDidSelsect(const std::shared_ptr<platform::ui::Button>& sender);
    void rightRoomIdDidSelect(const std::shared_ptr<platform::ui::Button>& sender);

    // HallViewItemDelegate: enters the room (only once the screen has appeared).
    void pushToRoom(const std::shared_ptr<Room>& room) override;
    void QuitMyHangupRoom();
    void makeRightViewVisible();
    void makeRightViewUnVisible();

    // TableViewDataSource / TableViewDelegate
    int tableViewNumberOfRowsInSection(platform::ui::TableView& tableView, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    double tableViewHeightForRowAtIndexPath(platform::ui::TableView& tableView,
                                            const platform::ui::IndexPath& indexPath) override;
    double tableViewHeightForHeaderInSection(platform::ui::TableView& tableView, int section) override;
    std::shared_ptr<platform::ui::View> tableViewViewForHeaderInSection(platform::ui::TableView& tableView,
                                                                         int section) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& tableView,
                                          const platform::ui::IndexPath& indexPath) override;

    // 0: the history shows; 1: results show.
    int32_t type() const { return m_type; }
    const std::vector<std::string>& havesearchedArray() const { return m_havesearchedArray; }
    const std::vector<std::shared_ptr<Room>>& filteredArray() const { return m_filteredArray; }
    const std::shared_ptr<platform::ui::SearchBar>& searchBar() const { return m_searchBar; }
    const std::shared_ptr<platform::ui::TableView>& tableView() const { return m_table; }
    const std::shared_ptr<platform::ui::View>& toolView() const { return m_toolView; }
    const std::shared_ptr<RoomList>& roomlist() const { return m_roomlist; }
    const std::shared_ptr<RoomEntry>& roomEntry() const { return m_roomEntry; }
    bool canEnterRoom() const;
    bool storeOpen() const;
    // A search went out and its reply has not been handled yet.
    bool isSearching() const { return m_searching; }

private:
    class HistoryCell;
    static int64_t currentUid();
    void selectWord(const std::shared_ptr<platform::ui::Button>& sender);
    void endSearching();
    std::shared_ptr<platform::ui::TableViewCell> historyCell(platform::ui::TableView& tableView, int row);
    std::shared_ptr<platform::ui::TableViewCell> resultCell(platform::ui::TableView& tableView, int row);

    int32_t m_type = 0;
    std::unique_ptr<PDataBase> m_database;
    std::shared_ptr<platform::ui::TableView> m_table;
    std::shared_ptr<platform::ui::View> m_toolView;
    std::vector<std::string> m_havesearchedArray;
    std::vector<std::shared_ptr<Room>> m_filteredArray;
    std::shared_ptr<platform::ui::SearchBar> m_searchBar;
    std::shared_ptr<RoomList> m_roomlist;
    // The room entry with the search's options; it holds the online-users panel (onUsers)
    // and the canEnterRoom flag.
    std::shared_ptr<RoomEntry> m_roomEntry;
    bool m_searching = false;
};
