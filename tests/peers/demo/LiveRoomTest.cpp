// The live demo room's answers to what the person does there, as a plain client meets them: a
// loudspeaker paid at the price the loudspeaker bar shows.
#include "peers/chat/RoomPeer.h"
#include "peers/demo/DemoRoomService.h"
#include "peers/demo/LiveRoom.h"
#include "peers/demo/ServiceClock.h"
#include "protocol/room/RoomCommands.h"

#include "tests/peers/PeerClient.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace peers;

namespace {

// What the loudspeaker bar says a line costs.
constexpr int64_t kLoudspeakerShown = 5000;

class LiveRoomTest : public ::testing::Test {
protected:
    demo::DemoRoomService service{"10086", "演示用户", 4000};
    demo::ServiceClock clock;
    std::unique_ptr<demo::LiveRoom> live = std::make_unique<demo::LiveRoom>(service, clock, 1);
    peers::testing::PeerClient client{service.port()};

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
