// The person's coins at the loopback service are one balance: a gift in a room, a purchase and
// the user information the account screens load all tell the same number.
#include "peers/chat/RoomPeer.h"
#include "peers/demo/DemoRoomService.h"
#include "peers/demo/DemoService.h"
#include "peers/web/PayRoutes.h"
#include "peers/web/PaymentPageRoutes.h"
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

// A request of the room server with integers at body offsets.
Bytes roomRequest(uint32_t command, size_t length, const std::vector<std::pair<size_t, uint32_t>>& values) {
    Bytes body(length - kHeaderSize, '\0');
    for (const auto& [offset, value] : values) {
        Bytes v;
        putU32(v, value);
        body.replace(offset, 4, v);
    }
    return makeFrame(command, body);
}

// A world prop sent in a room is paid from the one balance at the price the dialog shows; the
// room tells the sender the balance left.
TEST(WalletTest, AWorldPropIsPaidFromTheOneBalance) {
    demo::DemoService service;
    demo::DemoRoomService room{service.account().number, service.account().nickname, 4000};
    room.useWallet(service.wallet());
    const int64_t start = service.wallet()->coins();
    peers::testing::PeerClient client{room.port()};
    ASSERT_TRUE(client.connected);
    ASSERT_EQ(client.next().command, ROOM_CMD_ROOM_KEY);
    client.send(roomRequest(ROOM_CMD_LUXURY_GIFT, 364, {{0, 2001}, {16, 2001}, {260, 1}, {272, 1}}));
    const Frame paid = client.next();
    ASSERT_EQ(paid.command, ROOM_CMD_COIN_CHANGE);
    const int64_t left = start - demo::DemoRoomService::kWorldPropPrice;
    EXPECT_EQ(readU32(paid.payload, 8), static_cast<uint32_t>(left));
    EXPECT_EQ(client.next().command, ROOM_CMD_LUXURY_GIFT);
    EXPECT_EQ(service.wallet()->coins(), left);
    EXPECT_EQ(coinsOfUserInfo(service), left);
}

// The web payment of the coins page adds the coins of the amount it was asked for to the one
// balance (the amount marked on the page, 30 yuan, when none is asked) and its result tells
// that amount; an amount the page does not offer is a failed payment that adds nothing; the
// VIP page's payment and one through Alipay buy no coins.
TEST(WalletTest, TheWebPaymentAddsTheCoinsOfTheAmountAskedFor) {
    demo::DemoService service;
    const std::string paid = demo::DemoService::kPaymentResult;
    struct Case {
        std::string query;
        std::string location;
        int64_t coins;
    };
    const std::vector<Case> cases{
        {"", paid, 3000},
        {"?amount=100", "PayResult.aspx?nStatus=1&uid=10086&amount=100&SuccTime=20240501100000", 10000},
        {"?amount=10", "PayResult.aspx?nStatus=1&uid=10086&amount=10&SuccTime=20240501100000", 1000},
        {"?amount=7", "PayResult.aspx?nStatus=0&uid=10086&amount=0&SuccTime=20240501100000", 0},
        {"?amount=-30", "PayResult.aspx?nStatus=0&uid=10086&amount=0&SuccTime=20240501100000", 0},
        {"?amount=30x", "PayResult.aspx?nStatus=0&uid=10086&amount=0&SuccTime=20240501100000", 0},
        {"?amount=99999999999999999999", "PayResult.aspx?nStatus=0&uid=10086&amount=0&SuccTime=20240501100000", 0},
        {"?item=vip", paid, 0},
        {"?way=alipay", demo::DemoService::kAlipayPaymentResult, 0},
    };
    for (const Case& c : cases) {
        const int64_t before = service.wallet()->coins();
        auto request = platform::http::get(service.web().baseUrl() + (PaymentPageRoutes::kPayPath + 1) + c.query);
        request.followRedirects = false;
        const auto result = platform::http::send(request);
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(result.response.status, 302) << c.query;
        EXPECT_EQ(result.response.header("Location"), c.location) << c.query;
        EXPECT_EQ(service.wallet()->coins(), before + c.coins) << c.query;
        EXPECT_EQ(coinsOfUserInfo(service), before + c.coins) << c.query;
    }
}

}  // namespace
