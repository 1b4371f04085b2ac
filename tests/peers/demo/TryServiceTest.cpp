// The try-out's service as another corvina finds it: its login server at the first of the
// bundled configuration's login ports that is free, and a word of which port it took when the
// first was taken, with what another corvina then needs; the room lists saying how many are in
// the live room when they are asked.
#include "peers/base/TcpPeer.h"
#include "peers/demo/TryService.h"
#include "peers/web/RoomListRoutes.h"
#include "platform/foundation/Value.h"
#include "platform/http/Http.h"
#include "protocol/room/RoomCommands.h"

#include "tests/peers/PeerClient.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace peers;

TEST(TryService, TakesTheNextFreeLoginPortAndSaysWhatAnotherCorvinaNeeds) {
    // Ports another program holds, and one that was let go again.
    const TcpPeer taken[2];
    uint16_t free = 0;
    {
        const TcpPeer probe;
        free = probe.port();
    }
    const std::string first = std::to_string(taken[0].port()), second = std::to_string(taken[1].port());
    const struct {
        const char* what;
        std::vector<uint16_t> ports;
        bool atFree;       // listens at the free port
        std::string note;  // what the console says ("" for nothing)
    } cases[] = {
        {"the first free", {free, taken[0].port()}, true, ""},
        {"the first taken",
         {taken[0].port(), free},
         true,
         "login server: port " + first + " is taken, so it listens at 127.0.0.1:" + std::to_string(free) +
             ", the bundled configuration's next login port. A corvina started with the arguments below signs in "
             "through " +
             first + " first at its first launch, and reaches this one only if what holds " + first +
             " turns it away (another try-out's login server signs it in there, a silent program keeps it waiting); "
             "from its next launch with the same data root (--home) it signs in here, by this service's "
             "configuration, which its first launch fetched"},
        {"every one taken",
         {taken[0].port(), taken[1].port()},
         false,
         "login server: ports " + first + " and " + second + " are taken, so it listens at 127.0.0.1:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const demo::TryService service(1, c.ports);
        const uint16_t port = service.service().login().port();
        if (c.atFree) {
            EXPECT_EQ(port, free);
            EXPECT_EQ(service.loginNote(), c.note);
            continue;
        }
        EXPECT_NE(port, taken[0].port());
        EXPECT_NE(port, taken[1].port());
        EXPECT_EQ(service.loginNote(),
                  c.note + std::to_string(port) +
                      ", which only this service's configuration names. A corvina started with the arguments below "
                      "cannot sign in here at its first launch (another try-out's login server signs it in, if one "
                      "holds those ports); from its next launch with the same data root (--home) it signs in here, by "
                      "this service's configuration, which its first launch fetched");
    }
}

namespace {

// The "number" the list at `path` (asked with `query`) gives room `roomid` (-1 when it lists none).
int64_t numberListed(const demo::TryService& service, const char* path, const platform::http::Fields& query,
                     int64_t roomid) {
    const auto result = platform::http::send(platform::http::get(service.service().web().url(path), query));
    const auto reply = platform::Value::fromJson(result.body).value_or(platform::Value());
    for (const auto& room : reply["data"]["results"].arrayValue())
        if (room["roomid"].intValue() == roomid) return room["number"].intValue();
    ADD_FAILURE() << path << " lists no room " << roomid << ": " << result.body;
    return -1;
}

}  // namespace

// The live room's tile (in the hall's category, 我的收藏 and 最近访问) says how many are in the
// room whenever the list is asked again: its host, 张三 and the regulars present, and the person
// while in it.
TEST(TryService, TheRoomListsSayHowManyAreInTheLiveRoom) {
    const demo::TryService service(1, {});
    const int64_t room = demo::DemoRoomService::kRoomID;
    const struct {
        const char* path;
        platform::http::Fields query;
    } lists[] = {{RoomListRoutes::kRoomListPath, {{"cid", "2"}}},
                 {RoomListRoutes::kFavoriteListPath, {{"uid", service.service().account().number}}},
                 {RoomListRoutes::kRecentVisitPath, {{"ids", std::to_string(room)}}}};
    const auto expectListed = [&](int64_t count) {
        for (const auto& list : lists) {
            SCOPED_TRACE(list.path);
            EXPECT_EQ(numberListed(service, list.path, list.query, room), count);
        }
    };
    const auto others = static_cast<int64_t>(service.room().people().size());
    ASSERT_GT(others, 3);
    expectListed(others);
    auto person = std::make_unique<peers::testing::PeerClient>(service.room().port());
    ASSERT_TRUE(person->connected);
    ASSERT_EQ(person->next().command, ROOM_CMD_ROOM_KEY);
    person->send(peers::testing::request(ROOM_CMD_ENTER_MD5, 96, {}, 0, service.service().account().number));
    ASSERT_EQ(peers::testing::nextOf(*person, ROOM_CMD_USER_LIST).command, ROOM_CMD_USER_LIST);
    expectListed(static_cast<int64_t>(service.room().people().size()) + 1);
    person.reset();
    ASSERT_TRUE(service.room().server().waitClosed(0));
    expectListed(static_cast<int64_t>(service.room().people().size()));
}
