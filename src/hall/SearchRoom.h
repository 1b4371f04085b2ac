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
#include "shell/views/HallViewItemDelegate.h"
#include "shell/views/KeywordSearchController.h"

#include <memory>
#include <string>

class RoomList;

class SearchRoom : public KeywordSearchController, public RoomListDelegate, public HallViewItemDelegate {
public:
    static constexpr const char* kPlaceholder = "房间号/房间名(至少3字)";
    static constexpr const char* kTooShort = "房间号/房间名至少3个字";
    static constexpr int kMinimumLength = 3;
    static constexpr double kResultRowHeight = 105;
    static constexpr int kPerRow = 3;
    static constexpr double kTileX[kPerRow] = {12.5, 115, 217.5};
    static constexpr double kTileWidth = 90;
    static constexpr double kTileHeight = 105;

    static std::shared_ptr<SearchRoom> make();
    SearchRoom();
    ~SearchRoom() override;

    std::string className() const override { return "SearchRoom"; }

    // RoomListDelegate
    void loadRoomListDidReceiveJsonData(RoomList& list, const std::string& json) override;
    void loadRoomListDidFailWithError(RoomList& list, const std::optional<std::string>& error) override;
    void loadRoomListDidFinishLoadingWithResult(RoomList& list, const std::optional<std::string>& errorMsg) override;

    // HallViewItemDelegate: enters the room (only once the screen has appeared).
    void pushToRoom(const std::shared_ptr<Room>& room) override;

    const std::shared_ptr<RoomList>& roomlist() const { return m_roomlist; }

protected:
    std::vector<std::string> storedWords(PDataBase& database, int64_t uid, int count) override;
    void storeWord(PDataBase& database, int64_t uid, const std::string& word) override;
    void deleteStoredWords(PDataBase& database, int64_t uid) override;
    void startSearch(const std::string& text) override;
    std::shared_ptr<platform::ui::TableViewCell> resultCell(platform::ui::TableView& tableView, int row) override;

private:
    std::shared_ptr<RoomList> m_roomlist;
};
