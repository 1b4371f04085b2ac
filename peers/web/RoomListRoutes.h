#pragma once
// The room directory of the loopback web server: categories, room lists by category, room
// search (the key arrives escaped in GB 18030), favourites and recent visits, answering in the
// service's envelope. Room names travel as Base64 of their UTF-8 bytes, category names as
// they are. Install on any WebPeer; the data can be changed while it serves.
//
//   peers::RoomListRoutes directory(peer);
//   directory.setRoomClasses({{1, "热门", "http://pic/1.png", 2}});
//   directory.setRooms({{100, "房间", "http://pic/r.png", "1.1.1.1", "2.2.2.2", "8000", 500, 3, 1}});

#include "peers/base/WebPeer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace peers {

class RoomListRoutes {
public:
    struct RoomClassEntry {
        int64_t cid = 0;
        std::string title;
        std::string icon;
        int32_t number = 0;
    };
    struct RoomEntry {
        int64_t roomid = 0;
        std::string title;  // UTF-8; sent as Base64
        std::string icon;
        std::string dxip;
        std::string wtip;
        std::string port;
        int64_t maxNumber = 0;
        int64_t number = 0;
        int64_t classid = 0;
    };

    static constexpr const char* kRoomClassesPath = "/RoomList/getRoomClasses.aspx";
    static constexpr const char* kRoomListPath = "/RoomList/getRoomList.aspx";
    static constexpr const char* kSearchPath = "/RoomList/searchRooms.aspx";
    static constexpr const char* kFavoriteListPath = "/RoomList/getFavoriteRoomList.aspx";
    static constexpr const char* kRecentVisitPath = "/RoomList/getRecentVisitRoomList.aspx";
    static constexpr const char* kFavoriteCreatePath = "/favorites/create.aspx";

    explicit RoomListRoutes(WebPeer& peer);

    void setRoomClasses(std::vector<RoomClassEntry> classes);
    void setRooms(std::vector<RoomEntry> rooms);
    // Adds rooms to the directory; one with the id of a listed room replaces it.
    void addRooms(const std::vector<RoomEntry>& rooms);
    // From now on every list answers room `roomid`'s "number" (how many are in it) as `number`
    // says then (called on the server's threads, under the routes' lock); nullptr: the number
    // listed again. Returns once no answer uses an earlier function.
    void setLiveNumber(int64_t roomid, std::function<int64_t()> number);
    std::vector<int64_t> favorites(int64_t uid) const;
    // The favourite rooms of user `uid`, in the order the list answers them.
    void setFavorites(int64_t uid, std::vector<int64_t> roomIds);

    // {"roomid":..,"title":"<Base64>",...} of one room; {"cid":..,"title":..,..} of one category.
    static std::string roomJson(const RoomEntry& room);
    static std::string roomClassJson(const RoomClassEntry& roomClass);
    // {"totalNumber":n,"results":[items...]}.
    static std::string listData(const std::vector<std::string>& items, int64_t totalNumber);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

}  // namespace peers
