// The demo user's favourite rooms on the web server: the demo room, whose server is the demo's
// room server, and two rooms of the directory.
#include "peers/demo/DemoService.h"

#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace peers::demo {

void DemoService::listFavorites(const std::string& roomHost, uint16_t roomPort) {
    serveRoom(kFavoriteRooms[0], roomHost, roomPort);
    // The rooms other than the demo room name a loopback port where nothing listens, unless
    // served.
    const auto [midnight, midnightPort] = roomServer(kFavoriteRooms[1]);
    const auto [songs, songsPort] = roomServer(kFavoriteRooms[2]);
    m_rooms.addRooms(
        {{kFavoriteRooms[0], "演示房间", roomCover(kFavoriteRooms[0]), roomHost, roomHost, std::to_string(roomPort),
          500, 3, 2},
         {kFavoriteRooms[1], "午夜电台", roomCover(kFavoriteRooms[1]), midnight, midnight, midnightPort, 500, 26, 1},
         {kFavoriteRooms[2], "歌舞升平", roomCover(kFavoriteRooms[2]), songs, songs, songsPort, 500, 41, 2}});
    m_rooms.setFavorites(std::atoll(m_account.number.c_str()),
                         std::vector<int64_t>(std::begin(kFavoriteRooms), std::end(kFavoriteRooms)));
}

}  // namespace peers::demo
