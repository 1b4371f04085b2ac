// The person's coins at the loopback service are one balance: a gift in a room, a purchase and
// the user information the account screens load all tell the same number.
#include "peers/chat/RoomPeer.h"
#include "peers/demo/DemoRoomService.h"
#include "peers/demo/DemoService.h"
#include "peers/web/PayRoutes.h"
#include "peers/web/UserRoutes.h"
#include "platform/foundation/Md5.h"
#include "platform/foundation/Value.h"
#include "platform/http/Http.h"
#include "protocol/room/RoomCommands.h"

#include "tests/peers/PeerClient.h"

#include <gtest/gtest.h>

#include <string>

using namespace peers;

namespace {

// The coins the web server's user information gives the demo user.
int64_t coinsOfUserInfo(const demo::DemoService& service) {
    const std::string& number = service.account().number;
    const auto result = platform::http::send(platform::http::get(
        service.web().baseUrl() + (UserRoutes::kUserInfoPath + 1), {{"uid", number}, {"tid", number}}));
    EXPECT_TRUE(result.ok) << result.error;
    const auto reply = platform::Value::fromJson(result.body);
    EXPECT_TRUE(reply.has_value()) << result.body;
    return reply ? (*reply)["data"]["point"].longLongValue() : -1;
}

TEST(WalletTest, TheRoomsThePurchasesAndTheUserInformationTellOneBalance) {
    demo::DemoService service;
    demo::DemoRoomService room{service.account().number, service.account().nickname, 4000};
    room.useWallet(service.wallet());
    const int64_t start = service.wallet()->coins();
    EXPECT_EQ(coinsOfUserInfo(service), start);

    // 18 of gift 1 to the host, at 100 coins each.
    peers::testing::PeerClient client{room.port()};
    ASSERT_TRUE(client.connected);
    ASSERT_EQ(client.next().command, ROOM_CMD_ROOM_KEY);
    Bytes body(92 - kHeaderSize, '\0');
    for (const auto& [offset, value] : {std::pair<size_t, uint32_t>{0, 1}, {4, 1}, {24, 2001}, {44, 18}}) {
        Bytes v;
        putU32(v, value);
        body.replace(offset, 4, v);
    }
    client.send(makeFrame(ROOM_CMD_GIFT, body));
    const Frame result = client.next();
    ASSERT_EQ(result.command, ROOM_CMD_GIFT);
    EXPECT_EQ(static_cast<int32_t>(readU32(result.payload, 32)), start - 1800);
    EXPECT_EQ(service.wallet()->coins(), start - 1800);
    EXPECT_EQ(coinsOfUserInfo(service), start - 1800);

    // A purchase of 6 yuan in the application: ten coins a yuan, on the same balance.
    const std::string number = service.account().number;
    const auto credited =
        platform::http::send(platform::http::formPost(service.web().baseUrl() + (PayRoutes::kVerifyPath + 1),
                                                      {{"userid", number},
                                                       {"amount", "6"},
                                                       {"type", "1"},
                                                       {"receiptdata", "r"},
                                                       {"key", platform::md5UpperHex(number + "6" + "1" + "r")}}));
    ASSERT_TRUE(credited.ok) << credited.error;
    const auto reply = platform::Value::fromJson(credited.body);
    ASSERT_TRUE(reply.has_value()) << credited.body;
    EXPECT_EQ((*reply)["lastCoin"].longLongValue(), start - 1800 + 60) << credited.body;
    EXPECT_EQ(coinsOfUserInfo(service), start - 1800 + 60);
}

}  // namespace
