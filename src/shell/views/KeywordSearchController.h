#pragma once
// The common part of the search screens (the room search, the debate topic search): a search bar
// at the table's head, the user's newest search words (two a row, with a "最近搜索历史" header
// and a button that clears them) before a search and whenever the field is emptied, and the
// results in the same table once a search has answered. A subclass names its texts, keeps its
// words in its own store table, starts its own loader and draws its own result rows; it hands
// each reply to searchFailed / searchFinished. Main thread.

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/lists/TableViewDelegates.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {
class TableView;
}

namespace platform::ui {
class Button;
}  // namespace platform::ui

class PDataBase;
class Room;
class RoomEntry;

class KeywordSearchController : public platform::ui::ViewController,
                                public platform::ui::TableViewDataSource,
                                public platform::ui::TableViewDelegate,
                                public platform::ui::SearchBarDelegate {
public:
    static constexpr const char* kBlank = "请输入正确的搜索字符";
    static constexpr const char* kSearching = "正在搜索中....";
    static constexpr const char* kHistoryTitle = "最近搜索历史";
    static constexpr const char* kFieldColor = "#ecedef";
    static constexpr int kHistoryCount = 10;
    static constexpr double kHistoryRowHeight = 44;
    static constexpr double kToolViewHeight = 44;
    static constexpr double kErrorToastSeconds = 1.5;

    // What differs between the search screens.
    struct Setup {
        const char* title;
        const char* placeholder;
        const char* tooShort;  // the toast for a word shorter than minimumLength
        int minimumLength;     // in UTF-16 units
        int perRow;            // result tiles a row
        double resultRowHeight;
        const char* historyCellId;
        bool tintSearchBar;  // the bar itself takes the field colour too
    };

    explicit KeywordSearchController(Setup setup);
    ~KeywordSearchController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    unsigned supportedInterfaceOrientations() const override {
        return platform::ui::InterfaceOrientationMask::Portrait;
    }

    // The back button: taps on results stop counting, the screen pops.
    void backAction();

    // SearchBarDelegate
    void searchBarTextDidBeginEditing(platform::ui::SearchBar& bar) override;
    void searchBarTextDidChange(platform::ui::SearchBar& bar, const std::string& text) override;
    void searchBarSearchButtonClicked(platform::ui::SearchBar& bar) override;

    // The history: the user's newest words, and clearing them all.
    void readFromDataBase();
    void deleteSearchHistory();
    // The halves of a history row (the button's tag is the word's index): unless results
    // show, the word goes into the field, which gets the keyboard. No search starts.
    void leftRoomIdDidSelsect(const std::shared_ptr<platform::ui::Button>& sender);
    void rightRoomIdDidSelect(const std::shared_ptr<platform::ui::Button>& sender);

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
    // The room entry with the search's options; it holds the online-users panel (onUsers)
    // and the canEnterRoom flag.
    const std::shared_ptr<RoomEntry>& roomEntry() const { return m_roomEntry; }
    bool canEnterRoom() const;
    bool storeOpen() const;
    // A search went out and its reply has not been handled yet.
    bool isSearching() const { return m_searching; }

protected:
    static constexpr const char* kDivider = "divider_horizontal_timeline.png";
    static double screenWidth();
    static int64_t currentUid();

    // The subclass's store table of search words.
    virtual std::vector<std::string> storedWords(PDataBase& database, int64_t uid, int count) = 0;
    virtual void storeWord(PDataBase& database, int64_t uid, const std::string& word) = 0;
    virtual void deleteStoredWords(PDataBase& database, int64_t uid) = 0;
    // Makes a new loader (releasing the one before) and sends the search.
    virtual void startSearch(const std::string& text) = 0;
    virtual std::shared_ptr<platform::ui::TableViewCell> resultCell(platform::ui::TableView& tableView, int row) = 0;

    // The latest loader failed: a toast, a log line (what names the search), the progress goes.
    void searchFailed(const char* what, const std::optional<std::string>& error);
    // The latest loader finished. With an error, the history shows again, a toast says the error
    // (or toast, where given), and this returns false; otherwise the results are emptied for the
    // subclass to fill before showResults(), and this returns true.
    bool searchFinished(const std::optional<std::string>& error,
                        const std::optional<std::string>& toast = std::nullopt);
    void showResults();

    PDataBase* database() const { return m_database.get(); }
    std::vector<std::shared_ptr<Room>>& results() { return m_filteredArray; }

private:
    void buildSearchBar();
    void buildHistoryTools();
    class HistoryCell;
    void selectWord(const std::shared_ptr<platform::ui::Button>& sender);
    void endSearching();
    std::shared_ptr<platform::ui::TableViewCell> historyCell(platform::ui::TableView& tableView, int row);

    Setup m_setup;
    int32_t m_type = 0;
    std::unique_ptr<PDataBase> m_database;
    std::shared_ptr<platform::ui::TableView> m_table;
    std::shared_ptr<platform::ui::View> m_toolView;
    std::vector<std::string> m_havesearchedArray;
    std::vector<std::shared_ptr<Room>> m_filteredArray;
    std::shared_ptr<platform::ui::SearchBar> m_searchBar;
    std::shared_ptr<RoomEntry> m_roomEntry;
    bool m_searching = false;
};
