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
#include "debate/views/BriskoCellViewDelegate.h"
#include "shell/views/KeywordSearchController.h"

#include <memory>
#include <string>

class Brisko;

class SearchTitleViewController : public KeywordSearchController,
                                  public BKRoomListDelegate,
                                  public BriskoCellViewDelegate {
public:
    static constexpr const char* kPlaceholder = "输入您感兴趣的杠题名称";
    static constexpr const char* kTooShort = "杠题至少2个字";
    static constexpr const char* kNothingFound = "未获取到信息";
    static constexpr const char* kNoResults = "没有搜索结果";
    static constexpr int kMinimumLength = 2;
    static constexpr double kResultRowHeight = 127;
    static constexpr int kPerRow = 2;
    static constexpr double kTileX[kPerRow] = {7.5, 164.5};
    static constexpr double kTileWidth = 147;
    static constexpr double kTileHeight = 127;
    static constexpr double kDividerY = 125;

    static std::shared_ptr<SearchTitleViewController> make();
    SearchTitleViewController();
    ~SearchTitleViewController() override;

    std::string className() const override { return "SearchTitleViewController"; }

    // BKRoomListDelegate
    void loadBKRoomListDidReceiveJsonData(BKRoomList& list, const std::string& text) override;
    void loadBKRoomListDidFailWithError(BKRoomList& list, const std::optional<std::string>& error) override;
    void loadBKRoomListDidFinishLoadingWithResult(BKRoomList& list, const std::optional<std::string>& error) override;

    // BriskoCellViewDelegate: opens the topic (only once the screen has appeared).
    void pushToRoom(const std::shared_ptr<Brisko>& topic) override;

    const std::shared_ptr<BKRoomList>& roomlist() const { return m_roomlist; }

protected:
    std::vector<std::string> storedWords(PDataBase& database, int64_t uid, int count) override;
    void storeWord(PDataBase& database, int64_t uid, const std::string& word) override;
    void deleteStoredWords(PDataBase& database, int64_t uid) override;
    void startSearch(const std::string& text) override;
    std::shared_ptr<platform::ui::TableViewCell> resultCell(platform::ui::TableView& tableView, int row) override;

private:
    class ResultCell;
    std::shared_ptr<BKRoomList> m_roomlist;
};
