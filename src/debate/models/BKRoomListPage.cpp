/*
 * Asks for one page of a tab's topics or for several at once, and reads the reply. Both entry
 * points meet in load() and differ only in the query key that carries their number.
 */
#include "debate/models/BKRoomListPage.h"

#include "core/models/Room.h"
#include "core/session/UserStatus.h"

#include <algorithm>

using platform::Value;

void BKRoomListPage::loadBKRoomListRadioType(int page, std::string_view radioType) { load("page", page, radioType); }

void BKRoomListPage::loadTotalBKRoomListRadioType(int pages, std::string_view radioType) {
    load("tpage", pages, radioType);
}

void BKRoomListPage::load(const char* pageKey, int value, std::string_view radioType) {
    // The old rooms go before the request is sent, so a failed load does not leave another tab's
    // topics behind.
    m_errorMsg.reset();
    m_radiosTypeID = Value();
    m_rooms.clear();
    Value query = Value::dictionary({{"type", "2"}});
    if (!UserStatus::getGlobalUserStatus()->isCheck()) query.set(pageKey, std::to_string(value));
    query.set("radioID", "0");
    query.set("radioTypeID", Value(radioType));
    send(kPath, std::move(query));
}

void BKRoomListPage::initWithJsonData(const Value& data) {
    m_totalPage = data.get("totalPage").intValue();
    m_radiosTypeID = data.get("radioTypeID");
    readTotalAndRooms(data);
    // Filtering has to follow readTotalAndRooms(), which replaces the whole room list.
    if (UserStatus::getGlobalUserStatus()->isCheck()) {
        std::erase_if(m_rooms, [](const std::shared_ptr<Room>& room) { return room->roomId() != kReviewRoomId; });
    }
}
