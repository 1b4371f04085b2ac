#pragma once
// The debate topic search, the second page of the search container: the user types words of
// a topic's title or a room number (at least 2 characters) and gets the matching topics as
// tiles, two a row, live ones first, then those not begun, then those that are over. A live
// topic enters its room through the shared room entry; a topic that is over opens the
// past-debate screen (made by name). The history of search words is kept in the store's
// "brisko_title_search_key_word". Main thread.
//
// Only the latest search reports: each search makes a new loader and releases the one before
// (which detaches its request), and a reply from any loader but the latest is ignored.

#include "debate/models/BKRoomListDelegates.h"
#include "debate/views/BriskoCellView.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/lists/TableView.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
class Button;
}  // namespace platform::ui

class Brisko;
class PDataBase;
class Room;
class RoomEntry;

class SearchTitleViewController : public platform::ui::ViewController,
                                  public platform::ui::TableViewDataSource,
                                  public platform::ui::TableViewDelegate,
                                  public platform::ui::SearchBarDelegate,
                                  public BKRoomListDelegate,
                                  public BriskoCellViewDelegate {
public:
    static constexpr const char* kTitle = "搜索房间";
    static constexpr const char* kPlaceholder = "输入您感兴趣的杠题名称";
    static constexpr const char* kTooShort = "杠题至少2个字";
    static constexpr const char* kBlank = "请输入正确的搜索字符";
    static constexpr const char* kSearching = "正在搜索中....";
    static constexpr const char* kLoadFailed = "加载失败";
    static constexpr const char* kNothingFound = "未获取到信息";
    static constexpr const char* kNoResults = "没有搜索结果";
    static constexpr const char* kHistoryTitle = "最近搜索历史";
    static constexpr const char* kFieldColor = "#ecedef";
    static constexpr int kMinimumLength = 2;
    static constexpr int kHistoryCount = 10;
    static constexpr double kHistoryRowHeight = 44;
    static constexpr double kResultRowHeight = 127;
    static constexpr double kToolViewHeight = 44;
    static constexpr double kErrorToastSeconds = 1.5;
    static constexpr int kPerRow = 2;
    static constexpr double kTileX[kPerRow] = {7.5, 164.5};
    static constexpr double kTileWidth = 147;
    static constexpr double kTileHeight = 127;
    static constexpr double kDividerY = 125;

    static std::shared_ptr<SearchTitleViewController> make();
    SearchTitleViewController();
    ~SearchTitleViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    unsigned supportedInterfaceOrientations() const override { return platform::ui::InterfaceOrientationMask::Portrait; }
    std::string className() const override { return "SearchTitleViewController"; }

    void backAction();

    // SearchBarDelegate
    void searchBarTextDidBeginEditing(platform::ui::SearchBar& bar) override;
    void searchBarTextDidChange(platform::ui::SearchBar& bar, const std::string& text) override;
    void searchBarSearchButtonClicked(platform::ui::SearchBar& bar) override;

    // BKRoomListDelegate
    void loadBKRoomListDidReceiveJsonData(BKRoomList& list, const std::string& text) override;
    void loadBKRoomListDidFailWithError(BKRoomList& list, const std::optional<std::string>& error) override;
    void loadBKRoomListDidFinishLoadingWithResult(BKRoomList& list, const std::optional<std::string>& error) override;

    void readFromDataBase();
    void deleteSearchHistory();
    // The halves of a history row (the button's tag is the word's index).
    void leftRoomIdDidSelsect(const std::shared_ptr<platform::ui::Button>& sender);
    void rightRoomIdDidSelect(const std::shared_ptr<platform::ui::Button>& sender);

    // BriskoCellViewDelegate: opens the topic (only once the screen has appeared).
    void pushToRoom(const std::shared_ptr<Brisko>& topic) override;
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

    int32_t type() const { return m_type; }
    const std::vector<std::string>& havesearchedArray() const { return m_havesearchedArray; }
    const std::vector<std::shared_ptr<Room>>& filteredArray() const { return m_filteredArray; }
    const std::shared_ptr<platform::ui::SearchBar>& searchBar() const { return m_searchBar; }
    const std::shared_ptr<platform::ui::TableView>& tableView() const { return m_table; }
    const std::shared_ptr<platform::ui::View>& toolView() const { return m_toolView; }
    const std::shared_ptr<BKRoomList>& roomlist() const { return m_roomlist; }
    const std::shared_ptr<RoomEntry>& roomEntry() const { return m_roomEntry; }
    bool canEnterRoom() const;
    bool storeOpen() const;
    // A search went out and its reply has not been handled yet.
    bool isSearching() const { return m_searching; }

private:
    class HistoryCell;
    class ResultCell;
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
    std::shared_ptr<BKRoomList> m_roomlist;
    std::shared_ptr<RoomEntry> m_roomEntry;
    bool m_searching = false;
};
