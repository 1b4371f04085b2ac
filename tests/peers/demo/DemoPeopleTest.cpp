// The people of the loopback service as its pages and its room tell of them: who follows whom
// (the room's host followed at first, his fans the room's count, a follow or an unfollow seen
// by the profile and the room alike), and the debate's posters, each a user the profile page
// knows under the number and the name the room gives.
#include "peers/chat/RoomPeer.h"
#include "peers/demo/DemoDebateScript.h"
#include "peers/demo/DemoRoomService.h"
#include "peers/demo/DemoService.h"
#include "peers/demo/LiveRoom.h"
#include "peers/web/ConcernRoutes.h"
#include "peers/web/ProfileRoutes.h"
#include "peers/web/UserRoutes.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Utf8.h"
#include "platform/foundation/Value.h"
#include "platform/http/Http.h"
#include "protocol/room/RoomCommands.h"

#include "tests/peers/PeerClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>

using namespace peers;

// Named: the test programs build their sources together.
namespace people_test {

using Script = demo::DemoDebateScript;
using Client = peers::testing::PeerClient;

// The user information of `uid` as `viewer` asks for it ("data" of the reply; null when refused).
platform::Value userInfo(const demo::DemoService& service, int uid, const std::string& viewer) {
    const auto result = platform::http::send(platform::http::get(service.web().url(UserRoutes::kUserInfoPath),
                                                                 {{"uid", std::to_string(uid)}, {"tid", viewer}}));
    EXPECT_TRUE(result.ok) << result.error;
    const auto reply = platform::Value::fromJson(result.body).value_or(platform::Value());
    EXPECT_EQ(reply["code"].stringValue(), "A00006") << uid << ": " << result.body;
    return reply["data"];
}

// The demo user's own profile, as the profile screen loads it ("data" of the reply).
platform::Value ownProfile(const demo::DemoService& service) {
    const demo::DemoService::Account& account = service.account();
    const auto result = platform::http::send(
        platform::http::formPost(service.web().url(ProfileRoutes::kLoadPath),
                                 {{"uid", account.number}, {"pwd", platform::base64Encode(account.password)}}));
    EXPECT_TRUE(result.ok) << result.error;
    const auto reply = platform::Value::fromJson(result.body).value_or(platform::Value());
    EXPECT_EQ(reply["code"].stringValue(), "A00006") << result.body;
    return reply["data"];
}

using peers::testing::field;
using peers::testing::nextOf;
using peers::testing::request;

TEST(DemoPeopleTest, TheHostsFollowAndFansAreOneRecord) {
    demo::DemoService service;
    demo::DemoRoomService room{service.account().number, service.account().nickname, 4000};
    room.debate().useFollows(service.follows());
    Client client{room.port()};
    ASSERT_TRUE(client.connected);
    client.send(request(ROOM_CMD_ENTER_MD5, 96, {}, 0, service.account().number));
    ASSERT_EQ(nextOf(client, ROOM_CMD_USER_LIST).command, ROOM_CMD_USER_LIST);
    const std::string self = service.account().number;
    const int host = demo::DemoRoomService::kHostID;
    // What the profile and the room say of the host: the follow state (1 followed), the fans.
    const auto expectHost = [&](int atState, int fans) {
        const platform::Value profile = userInfo(service, host, self);
        EXPECT_EQ(profile["atState"].intValue(), atState);
        EXPECT_EQ(profile["fansCount"].intValue(), fans);
        client.send(request(ROOM_CMD_TALK_HOST_FANS, 56, {{12, host}}));
        const Frame answer = nextOf(client, ROOM_CMD_TALK_HOST_FANS);
        ASSERT_EQ(answer.command, ROOM_CMD_TALK_HOST_FANS);
        EXPECT_EQ(field(answer, 16), fans);
    };
    // The room's follow of the host: its result (1 followed now, -1 already) and the fans then.
    const auto followInRoom = [&](int32_t result, int fans) {
        client.send(request(ROOM_CMD_TALK_FANS, 56, {{12, host}}));
        const Frame answer = nextOf(client, ROOM_CMD_TALK_FANS);
        ASSERT_EQ(answer.command, ROOM_CMD_TALK_FANS);
        EXPECT_EQ(field(answer, 0), result);
        EXPECT_EQ(field(answer, 8), std::stoi(self));
        EXPECT_EQ(field(answer, 12), host);
        EXPECT_EQ(field(answer, 16), fans);
    };
    {
        SCOPED_TRACE("at first");
        expectHost(1, Script::kHostFans);
        followInRoom(-1, Script::kHostFans);
    }
    {
        SCOPED_TRACE("unfollowed");
        service.setFollowing(self, std::to_string(host), false);
        expectHost(0, Script::kHostFans - 1);
        EXPECT_EQ(userInfo(service, std::stoi(self), self)["atCount"].intValue(),
                  demo::DemoService::kFollowedCount - 1);
        // The own profile counts as the lists do: one followed less, the fans as they were.
        EXPECT_EQ(ownProfile(service)["atCount"].intValue(), demo::DemoService::kFollowedCount - 1);
        EXPECT_EQ(ownProfile(service)["fansCount"].intValue(), demo::DemoService::kFanCount);
    }
    {
        SCOPED_TRACE("followed again in the room");
        followInRoom(1, Script::kHostFans);
        expectHost(1, Script::kHostFans);
        EXPECT_TRUE(service.isFollowing(self, std::to_string(host)));
    }
    // 张三 and the demo user follow each other; his profile names his account (its header was
    // blank).
    EXPECT_EQ(userInfo(service, demo::DemoRoomService::kGuestID, self)["atState"].intValue(), 2);
    EXPECT_EQ(userInfo(service, demo::DemoRoomService::kGuestID, self)["login_name"].stringValue(), "zhangsan");
    EXPECT_EQ(userInfo(service, demo::DemoService::kFirstOtherFan, self)["login_name"].stringValue(),
              "fan" + std::to_string(demo::DemoService::kFirstOtherFan));

    // The follow bar under a post asks the room how the user stands to its poster: as the
    // profile says.
    struct Case {
        int user, relation;
    };
    for (const Case& c : {Case{host, 1}, Case{demo::DemoRoomService::kGuestID, 2}, Case{2102, 0}}) {
        SCOPED_TRACE(c.user);
        client.send(request(ROOM_CMD_TALK_FANS_INFO, 56, {{12, c.user}}));
        const Frame answer = nextOf(client, ROOM_CMD_TALK_FANS_INFO);
        ASSERT_EQ(answer.command, ROOM_CMD_TALK_FANS_INFO);
        EXPECT_EQ(field(answer, 0), c.relation);
        EXPECT_EQ(field(answer, 12), c.user);
        EXPECT_EQ(userInfo(service, c.user, self)["atState"].intValue(), c.relation);
    }
}

// The host's fans list names as many fans as the profile and the room count, each under a name
// of its own with an avatar the service serves, and the same list every time it is asked for.
TEST(DemoPeopleTest, TheHostsFansListNamesAsManyAsTheCountSays) {
    demo::DemoService service;
    const std::string self = service.account().number;
    const std::string host = std::to_string(demo::DemoRoomService::kHostID);
    const auto fansList = [&] {
        const auto result = platform::http::send(
            platform::http::get(service.web().url(ConcernRoutes::kListPath), {{"uidx", host}, {"isconcern", "0"}}));
        EXPECT_TRUE(result.ok) << result.error;
        return platform::Value::fromJson(result.body).value_or(platform::Value());
    };
    const platform::Value fans = fansList();
    ASSERT_TRUE(fans.isArray());
    const auto& entries = fans.arrayValue();
    EXPECT_EQ(entries.size(), static_cast<size_t>(Script::kHostFans));
    EXPECT_EQ(userInfo(service, demo::DemoRoomService::kHostID, self)["fansCount"].intValue(),
              static_cast<int64_t>(entries.size()));
    std::set<std::string> names, numbers, photos;
    for (const platform::Value& fan : entries) {
        SCOPED_TRACE(fan["uidx"].stringValue());
        const std::string name = fan["nickname"].stringValue();
        EXPECT_FALSE(name.empty());
        names.insert(name);
        numbers.insert(fan["uidx"].stringValue());
        if (fan["uidx"].stringValue() == self) continue;
        // A made-up fan: a Chinese name, an avatar, and a profile under the same name.
        EXPECT_GE(platform::utf16Length(name), 2u);
        EXPECT_TRUE(std::all_of(name.begin(), name.end(), [](char c) { return (c & 0x80) != 0; })) << name;
        ASSERT_FALSE(fan["PhotoUrl"].stringValue().empty());
        photos.insert(fan["PhotoUrl"].stringValue());
    }
    EXPECT_EQ(names.size(), entries.size()) << "no two fans share a name";
    EXPECT_EQ(numbers.size(), entries.size());
    EXPECT_EQ(numbers.count(self), 1u) << "the demo user follows the host";
    for (const std::string& photo : photos) {
        SCOPED_TRACE(photo);
        const auto picture = platform::http::send(platform::http::get("http://" + photo));
        EXPECT_TRUE(picture.ok && picture.response.status == 200) << picture.error;
        EXPECT_EQ(picture.body.substr(0, 4), "\x89PNG");
    }
    const platform::Value again = fansList();
    EXPECT_EQ(again.toJson(), fans.toJson()) << "the same fans every time";
    const platform::Value someone = entries.back();
    EXPECT_EQ(userInfo(service, std::stoi(someone["uidx"].stringValue()), self)["nickname"].stringValue(),
              someone["nickname"].stringValue());
}

// Each of the debate's posters is a person of the room under the same number and name, and the
// profile page knows that number.
TEST(DemoPeopleTest, TheDebatesPostersAreTheRoomsPeopleWithProfiles) {
    demo::DemoService service;
    struct Person {
        int id;
        std::string name;
    };
    std::vector<Person> room;
    for (const auto& line : demo::DemoRoomService::kChat) room.push_back({line.from, line.name});
    for (const auto& visitor : demo::LiveRoom::kVisitors) room.push_back({visitor.id, visitor.nick});
    std::vector<Script::Post> posts(std::begin(Script::kPosts), std::end(Script::kPosts));
    posts.push_back(Script::kNewPost);
    for (const Script::Post& post : posts) {
        SCOPED_TRACE(post.name);
        const auto it = std::find_if(room.begin(), room.end(), [&](const Person& p) { return p.id == post.from; });
        ASSERT_NE(it, room.end()) << post.from;
        EXPECT_EQ(it->name, post.name);
        EXPECT_EQ(userInfo(service, post.from, service.account().number)["nickname"].stringValue(), post.name);
    }
}

}  // namespace people_test
