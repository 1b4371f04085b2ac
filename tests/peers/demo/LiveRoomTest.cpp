// The live demo room's answers to what the person does there, as a plain client meets them: a
// loudspeaker paid at the price the loudspeaker bar shows; and its schedule on a clock moved by
// hand: the debate begins at the start its announcement names, in every cycle, and what shows
// over the room waits for its final vote to close.
#include "peers/chat/RoomPeer.h"
#include "peers/demo/DemoRoomService.h"
#include "peers/demo/LiveRoom.h"
#include "peers/demo/ServiceClock.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "protocol/room/RoomCommands.h"

#include "tests/peers/PeerClient.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

using namespace peers;

namespace {

// What the loudspeaker bar says a line costs.
constexpr int64_t kLoudspeakerShown = 5000;

class LiveRoomTest : public ::testing::Test {
protected:
    // As the try service orders them: the clock goes last, the live room after the room's server,
    // whose thread may be handing it a request until the server has ended.
    demo::ServiceClock clock;
    std::unique_ptr<demo::LiveRoom> live;
    demo::DemoRoomService service{"10086", "演示用户", 4000};
    peers::testing::PeerClient client{service.port()};

    LiveRoomTest() { live = std::make_unique<demo::LiveRoom>(service, clock, 1); }

    void SetUp() override {
        ASSERT_TRUE(client.connected);
        ASSERT_EQ(client.next().command, ROOM_CMD_ROOM_KEY);
    }
    // Nothing runs on the clock from here on (as the try service ends).
    ~LiveRoomTest() override { clock.stop(); }
};

// The balance a loudspeaker answer carries: the low three bytes at 21 of its body.
int64_t balanceOf(const Frame& frame) {
    return static_cast<uint8_t>(frame.payload[21]) | static_cast<uint8_t>(frame.payload[22]) << 8 |
           static_cast<uint8_t>(frame.payload[23]) << 16;
}

}  // namespace

TEST_F(LiveRoomTest, ASmallLoudspeakerCostsWhatTheBarShows) {
    // The room client's small loudspeaker: kind 1, the sender at 1, the XML's length at 24, the
    // XML at 28 of the body.
    const std::string xml = "<Log><Tx>hello</Tx></Log>";
    Bytes body(28, '\0');
    body[0] = 1;
    body.replace(1, 5, "10086");
    Bytes length;
    putU32(length, static_cast<uint32_t>(xml.size()));
    body.replace(24, 4, length);
    client.send(makeFrame(ROOM_CMD_SMALL_BROADCAST, body + xml));
    const Frame answer = client.next();
    ASSERT_EQ(answer.command, ROOM_CMD_SMALL_BROADCAST);
    EXPECT_EQ(answer.payload[0], 2) << "the sender's own answer";
    EXPECT_EQ(balanceOf(answer), demo::DemoRoomService::kCoins - kLoudspeakerShown);
}

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// The live room on a clock that moves only when the test moves it, entered by one client.
class LiveRoomScheduleTest : public ::testing::Test {
protected:
    platform::ScopedManualClock manual;  // first: the room's clock follows it
    // The live room goes after the room's server, as in LiveRoomTest.
    demo::ServiceClock clock;
    std::unique_ptr<demo::LiveRoom> live;
    demo::DemoRoomService service{"10086", "演示用户", 4000};
    peers::testing::PeerClient client{service.port()};
    platform::Nanos entered{};

    LiveRoomScheduleTest() { live = std::make_unique<demo::LiveRoom>(service, clock, 1); }

    void SetUp() override {
        ASSERT_TRUE(client.connected);
        // The service's time stands between two whole seconds, as it mostly does.
        manual->setWall(manual->wall() + milliseconds(400));
        entered = platform::Clock::now();
        client.send(peers::testing::request(ROOM_CMD_ENTER_MD5, 96, {}, 0, "10086"));
        ASSERT_EQ(peers::testing::nextOf(client, ROOM_CMD_USER_LIST).command, ROOM_CMD_USER_LIST);
        // The server answers in turn: once it answered a later request, the entry gave the
        // clock the room's cycle, which begins before the clock moves.
        client.send(peers::testing::request(ROOM_CMD_TALK_LEVEL, 56, {}));
        ASSERT_EQ(peers::testing::nextOf(client, ROOM_CMD_TALK_LEVEL).command, ROOM_CMD_TALK_LEVEL);
        framesUntil(entered);
    }
    ~LiveRoomScheduleTest() override { clock.stop(); }

    // Moves the clock to `at` (none of it runs late) and gives what the room sent until then.
    std::vector<Frame> framesUntil(platform::Nanos at) {
        struct Mark {
            std::mutex mutex;
            std::condition_variable cv;
            bool reached = false;
        };
        auto mark = std::make_shared<Mark>();
        // Given after the room's own tasks of the same time: when it runs, they ran.
        clock.after(std::chrono::ceil<milliseconds>(at - platform::Clock::now()), [mark] {
            std::lock_guard lock(mark->mutex);
            mark->reached = true;
            mark->cv.notify_all();
        });
        manual->setMonotonic(at);
        {
            std::unique_lock lock(mark->mutex);
            EXPECT_TRUE(testsupport::waitFor(mark->cv, lock, [&] { return mark->reached; }));
        }
        // A line after everything the room sent so far ends what is read.
        const Bytes end = demo::DemoRoomService::chatFrom(1, "test", "the end of what was sent");
        service.broadcast(end);
        std::vector<Frame> frames;
        for (Frame frame = client.next(); frame.command != 0; frame = client.next()) {
            if (frame.payload == end.substr(kHeaderSize)) return frames;
            frames.push_back(std::move(frame));
        }
        ADD_FAILURE() << "the connection ended";
        return frames;
    }
};

// The start the debate's announcement among `frames` names ("time1" of its record).
std::optional<std::string> announcedStart(const std::vector<Frame>& frames) {
    for (const Frame& frame : frames) {
        if (frame.command != ROOM_CMD_TALK_ROOM_INFO) continue;
        const size_t from = frame.payload.find("<time1>"), to = frame.payload.find("</time1>");
        if (from != std::string::npos && to != std::string::npos) return frame.payload.substr(from + 7, to - from - 7);
    }
    return std::nullopt;
}

// Whether the room turned to a debate under way (state 2) among `frames`.
bool debateBegun(const std::vector<Frame>& frames) {
    for (const Frame& frame : frames)
        if (frame.command == ROOM_CMD_ROOM_INFO && frame.payload.find("<TP>2</TP>") != std::string::npos) return true;
    return false;
}

}  // namespace

TEST_F(LiveRoomScheduleTest, TheDebateBeginsAtTheStartItsAnnouncementNamesInEveryCycle) {
    for (int cycle = 0; cycle < 2; ++cycle) {
        SCOPED_TRACE(cycle);
        const platform::Nanos start = entered + cycle * demo::LiveRoom::kCycle;
        if (cycle > 0) framesUntil(start);
        const auto announced = framesUntil(start + demo::LiveRoom::kAnnounceAt);
        const platform::WallTime now = platform::Clock::current().wall();
        const std::optional<std::string> time1 = announcedStart(announced);
        ASSERT_TRUE(time1) << "the debate is announced";
        EXPECT_FALSE(debateBegun(announced));
        // The client reads the start as the service wrote it, in the service's clock.
        const auto begins = platform::parseDate(*time1, "yyyy-MM-dd HH:mm:ss");
        ASSERT_TRUE(begins) << *time1;
        EXPECT_GE(*begins - now, demo::LiveRoom::kStartsIn) << "a countdown of a few seconds";
        EXPECT_LT(*begins - now, demo::LiveRoom::kStartsIn + seconds(1));
        const platform::Nanos startsAt = platform::Clock::now() + (*begins - now);
        EXPECT_FALSE(debateBegun(framesUntil(startsAt - milliseconds(1)))) << "not before " << *time1;
        EXPECT_TRUE(debateBegun(framesUntil(startsAt))) << "at " << *time1;
    }
}

// What shows over the room waits for the debate's final vote to close when it would come while
// the vote is open or shortly before it opens, in every cycle from the last entry on.
TEST_F(LiveRoomScheduleTest, APushWaitsForTheFinalVoteToClose) {
    using demo::LiveRoom;
    constexpr seconds lead{30};
    struct Case {
        const char* what;
        platform::Nanos at, clear;
    };
    const auto table = [&](platform::Nanos cycle) {
        const platform::Nanos opens = cycle + LiveRoom::kFinalVoteAt, closes = cycle + LiveRoom::kRunOutAt;
        return std::vector<Case>{
            {"as the cycle begins", cycle, cycle},
            {"well before the vote", opens - lead - milliseconds(1), opens - lead - milliseconds(1)},
            {"shortly before the vote", opens - lead, closes},
            {"as the vote opens", opens, closes},
            {"while the vote is open", opens + seconds(30), closes},
            {"as the vote closes", closes - milliseconds(1), closes},
            {"once the vote closed", closes, closes},
            {"at the end of the cycle", cycle + LiveRoom::kCycle - milliseconds(1),
             cycle + LiveRoom::kCycle - milliseconds(1)},
        };
    };
    const auto check = [&](platform::Nanos cycle) {
        for (const platform::Nanos later : {seconds(0), seconds(LiveRoom::kCycle)})
            for (const Case& c : table(cycle + later)) {
                SCOPED_TRACE(c.what);
                EXPECT_EQ(live->clearOfFinalVote(c.at, lead), c.clear) << (c.at - cycle).count() << " ns in";
            }
    };
    {
        SCOPED_TRACE("from the entry");
        check(entered);
    }
    {
        SCOPED_TRACE("after entering again");
        framesUntil(entered + seconds(100));
        const platform::Nanos again = platform::Clock::now();
        client.send(peers::testing::request(ROOM_CMD_ENTER_MD5, 96, {}, 0, "10086"));
        ASSERT_EQ(peers::testing::nextOf(client, ROOM_CMD_USER_LIST).command, ROOM_CMD_USER_LIST);
        client.send(peers::testing::request(ROOM_CMD_TALK_LEVEL, 56, {}));
        ASSERT_EQ(peers::testing::nextOf(client, ROOM_CMD_TALK_LEVEL).command, ROOM_CMD_TALK_LEVEL);
        framesUntil(again);
        check(again);
    }
}
