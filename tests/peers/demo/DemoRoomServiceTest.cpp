// The demo service's room server as a plain client meets it: the answers to a gift, a user
// look-up and a world prop, the frames it keeps, what it plays on cue, the debate level it
// gives each user who entered, and each user's bag of vote props.
#include "peers/chat/RoomPeer.h"
#include "peers/demo/DemoDebateScript.h"
#include "peers/demo/DemoRoomService.h"
#include "platform/foundation/Charset.h"
#include "protocol/room/RoomCommands.h"

#include "tests/peers/PeerClient.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace peers;

namespace {

using Client = peers::testing::PeerClient;

using peers::testing::field;
using peers::testing::nextOf;
using peers::testing::request;

class DemoRoomServiceTest : public ::testing::Test {
protected:
    demo::DemoRoomService service{"10086", "演示用户", 4000};
    Client client{service.port()};

    void SetUp() override {
        ASSERT_TRUE(client.connected);
        ASSERT_EQ(client.next().command, ROOM_CMD_ROOM_KEY);
    }
};

TEST_F(DemoRoomServiceTest, AGiftIsPaidAnsweredAndNoticedToTheRoom) {
    client.send(request(ROOM_CMD_GIFT, 92, {{0, 1}, {4, 1}, {24, 2001}, {44, 18}}));
    const Frame result = client.next();
    ASSERT_EQ(result.command, ROOM_CMD_GIFT);
    EXPECT_EQ(field(result, 4), 1);   // the gift
    EXPECT_EQ(field(result, 16), 1);  // done
    EXPECT_EQ(field(result, 20), 10086);
    EXPECT_EQ(field(result, 24), 2001);
    EXPECT_EQ(field(result, 32), demo::DemoRoomService::kCoins - 1800);
    const Frame notice = client.next();
    ASSERT_EQ(notice.command, ROOM_CMD_GIFT_NOTICE);
    EXPECT_EQ(field(notice, 0), 1);
    EXPECT_EQ(field(notice, 4), 10086);
    EXPECT_EQ(field(notice, 32), 2001);
    EXPECT_EQ(field(notice, 60), 18);
    EXPECT_EQ(service.received(ROOM_CMD_GIFT), 1u);
    ASSERT_EQ(service.answered().size(), 1u);  // noted before the answer went
    EXPECT_EQ(service.answered()[0].rfind("0x102301 gift 1 × 18 to 2001", 0), 0u) << service.answered()[0];
}

// A gift the coins do not cover is refused with the balance as it stands, and a count of none
// or less gives nothing; neither costs anything nor is noticed to the room.
// Each gift costs what the catalogue the gift picker shows gives it.
TEST_F(DemoRoomServiceTest, AGiftCostsItsCataloguePrice) {
    using Service = demo::DemoRoomService;
    struct Case {
        int32_t gift, count;
        int64_t cost;
    };
    int64_t coins = Service::kCoins;
    for (const Case& c :
         {Case{Service::kFlower, 3, 300}, Case{Service::kLuckyGift, 18, 180}, Case{Service::kLuxuryGift, 1, 10000}}) {
        SCOPED_TRACE(c.gift);
        client.send(request(ROOM_CMD_GIFT, 92, {{0, 1}, {4, c.gift}, {24, 2001}, {44, c.count}}));
        const Frame result = client.next();
        ASSERT_EQ(result.command, ROOM_CMD_GIFT);
        EXPECT_EQ(field(result, 16), 1);
        coins -= c.cost;
        EXPECT_EQ(field(result, 32), coins);
        ASSERT_EQ(client.next().command, ROOM_CMD_GIFT_NOTICE);
    }
}

TEST_F(DemoRoomServiceTest, AGiftTheCoinsDoNotCoverOrOfNoCountIsRefused) {
    const auto wallet = std::make_shared<demo::Wallet>(1799);
    service.useWallet(wallet);
    struct Case {
        int32_t count;
        int32_t result;
    };
    for (const Case& c : {Case{18, -1}, Case{0, -2}, Case{-5, -2}}) {
        client.send(request(ROOM_CMD_GIFT, 92, {{0, 1}, {4, 1}, {24, 2001}, {44, c.count}}));
        const Frame result = client.next();
        ASSERT_EQ(result.command, ROOM_CMD_GIFT) << c.count;
        EXPECT_EQ(field(result, 16), c.result) << c.count;
        EXPECT_EQ(field(result, 32), 1799) << c.count;
        EXPECT_EQ(wallet->coins(), 1799) << c.count;
    }
    // The next thing the client hears is the next gift's, which the coins cover.
    client.send(request(ROOM_CMD_GIFT, 92, {{0, 1}, {4, 1}, {24, 2001}, {44, 17}}));
    const Frame paid = client.next();
    ASSERT_EQ(paid.command, ROOM_CMD_GIFT);
    EXPECT_EQ(field(paid, 16), 1);
    EXPECT_EQ(field(paid, 32), 99);
    EXPECT_EQ(client.next().command, ROOM_CMD_GIFT_NOTICE);
}

TEST_F(DemoRoomServiceTest, ALookUpFindsTheRoomsPeopleAndNamesOthersByNumber) {
    struct Case {
        int32_t id;
        const char* nick;
    };
    for (const Case& c : {Case{2002, "张三"}, Case{2001, "主播小美"}, Case{31337, "用户31337"}}) {
        client.send(request(ROOM_CMD_SEARCH_USER, 56, {{4, c.id}, {8, 10086}, {32, 1}, {36, 1}}));
        const Frame answer = client.next();
        ASSERT_EQ(answer.command, ROOM_CMD_SEARCH_USER);
        EXPECT_EQ(field(answer, 0), 0) << c.id;
        EXPECT_EQ(field(answer, 4), c.id);
        const Bytes nick = answer.payload.substr(12, 20);
        EXPECT_EQ(nick.substr(0, nick.find('\0')), room::base64Gbk(c.nick)) << c.id;
    }
    EXPECT_EQ(service.received(ROOM_CMD_SEARCH_USER), 3u);
}

// The host hears what is said to the room or to him, whispered or not; a whisper to another is
// not his to answer, and another client in the room gets no whisper.
TEST_F(DemoRoomServiceTest, TheHostHearsWhatIsSaidToTheRoomOrToHim) {
    Client other{service.port()};
    ASSERT_TRUE(other.connected);
    ASSERT_EQ(other.next().command, ROOM_CMD_ROOM_KEY);
    struct Case {
        char whisper;
        int to;
        bool heard, othersGetIt;
    } cases[] = {{0, 0, true, true},
                 {0, -1, true, true},
                 {0, demo::DemoRoomService::kHostID, true, true},
                 {1, demo::DemoRoomService::kHostID, true, false},
                 {1, 2107, false, false},
                 {0, 2107, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.whisper * 10000 + c.to);
        service.forgetHeard();
        const std::string xml = fmt::format("<Log><CT>{}</CT><Tx>hi</Tx></Log>", c.to);
        Bytes body(28, '\0');
        body[0] = c.whisper;
        Bytes length;
        putU32(length, static_cast<uint32_t>(xml.size()));
        body.replace(24, 4, length);
        client.send(makeFrame(ROOM_CMD_CHAT, body + xml));
        // A marker after the line: the other client has the line before it, if at all.
        client.send(request(ROOM_CMD_SEARCH_USER, 56, {{4, 2002}, {8, 10086}}));
        ASSERT_EQ(nextOf(client, ROOM_CMD_SEARCH_USER).command, ROOM_CMD_SEARCH_USER);
        EXPECT_EQ(service.heard().has_value(), c.heard);
        other.send(request(ROOM_CMD_SEARCH_USER, 56, {{4, 2002}, {8, 10086}}));
        bool gotLine = false;
        for (Frame frame = other.next(); frame.command != ROOM_CMD_SEARCH_USER && frame.command != 0;
             frame = other.next())
            gotLine = gotLine || frame.command == ROOM_CMD_CHAT;
        EXPECT_EQ(gotLine, c.othersGetIt);
    }
}

// One who was in the room keeps their name after leaving: a prop or a gift chosen for them
// names them as the room did.
TEST_F(DemoRoomServiceTest, OneWhoLeftIsStillNamed) {
    room::User dabai;
    dabai.id = 2107;
    dabai.nick = "大白";
    service.addPerson(dabai);
    service.removePerson(2107);
    EXPECT_EQ(service.nameOf(2107), "大白");
    EXPECT_EQ(service.nameOf(31337), "用户31337");
}

// The send time of a luxury gift or world prop: the server's time of day, whole in its field.
void expectSendTime(const Frame& record) {
    const Bytes time = record.payload.substr(144, 12);
    const std::string shown = time.substr(0, time.find('\0'));
    ASSERT_EQ(shown.size(), 8u) << shown;
    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_TRUE(i == 2 || i == 5 ? shown[i] == ':' : std::isdigit(static_cast<unsigned char>(shown[i]))) << shown;
}

// A world prop request of the user to 2002 with a message.
Bytes worldProp(const std::string& advice) {
    Bytes sent =
        request(ROOM_CMD_LUXURY_GIFT, 364, {{0, 2002}, {12, 10086}, {16, 2002}, {260, 1}, {272, 1}}, 156, advice);
    sent.replace(kHeaderSize + 144, 12, "Mon Dec 14 0");  // what the client's own clock said
    return sent;
}

TEST_F(DemoRoomServiceTest, AWorldPropIsPaidThenBroadcastBackFromTheUser) {
    const std::string advice = platform::utf8ToGbk("接招吧").value_or("");
    client.send(worldProp(advice));
    // The sender's new balance first (a change of the balance alone), the price taken.
    const Frame paid = client.next();
    ASSERT_EQ(paid.command, ROOM_CMD_COIN_CHANGE);
    const auto wide = [&](size_t at) {
        return static_cast<int64_t>(readU32(paid.payload, at) | uint64_t{readU32(paid.payload, at + 4)} << 32);
    };
    EXPECT_EQ(wide(0), 5);
    EXPECT_EQ(wide(8), demo::DemoRoomService::kCoins - demo::DemoRoomService::kWorldPropPrice);
    const Frame prop = client.next();
    ASSERT_EQ(prop.command, ROOM_CMD_LUXURY_GIFT);
    ASSERT_EQ(prop.payload.size(), 364u - kHeaderSize);
    EXPECT_EQ(field(prop, 0), 2002);
    EXPECT_EQ(field(prop, 8), 1);  // done
    EXPECT_EQ(field(prop, 12), 10086);
    EXPECT_EQ(field(prop, 16), 2002);
    EXPECT_EQ(prop.payload.substr(156, advice.size()), advice);
    EXPECT_EQ(field(prop, 260), 1);
    EXPECT_EQ(field(prop, 272), 1);
    const Bytes from = prop.payload.substr(44, 50);
    EXPECT_EQ(from.substr(0, from.find('\0')), room::base64Gbk("演示用户"));
    expectSendTime(prop);
    EXPECT_EQ(service.received(ROOM_CMD_LUXURY_GIFT), 1u);
}

// A world prop the coins do not cover is refused to the sender alone and costs nothing; the
// others in the room see nothing of it.
TEST_F(DemoRoomServiceTest, AWorldPropTheCoinsDoNotCoverIsRefusedToTheSenderAlone) {
    const auto wallet = std::make_shared<demo::Wallet>(demo::DemoRoomService::kWorldPropPrice - 1);
    service.useWallet(wallet);
    Client other{service.port()};
    ASSERT_TRUE(other.connected);
    ASSERT_EQ(other.next().command, ROOM_CMD_ROOM_KEY);
    client.send(worldProp("x"));
    const Frame refused = client.next();
    ASSERT_EQ(refused.command, ROOM_CMD_LUXURY_GIFT);
    EXPECT_EQ(field(refused, 8), -1);
    EXPECT_EQ(field(refused, 12), 10086);
    EXPECT_EQ(wallet->coins(), demo::DemoRoomService::kWorldPropPrice - 1);
    ASSERT_EQ(service.answered().size(), 1u);
    EXPECT_NE(service.answered()[0].find("refused"), std::string::npos) << service.answered()[0];
    // The next thing the room hears is the next broadcast, not the refused prop.
    service.playSpacecraft();
    const Frame next = other.next();
    ASSERT_EQ(next.command, ROOM_CMD_LUXURY_GIFT);
    EXPECT_EQ(field(next, 0), demo::DemoRoomService::kSpacecraft);
    EXPECT_EQ(field(next, 8), 1);
}

TEST_F(DemoRoomServiceTest, OnCueItPlaysALuxuryGiftALuckyWinAndASpacecraft) {
    service.playLuxuryGiftAndLuckyWin();
    const Frame gift = client.next();
    ASSERT_EQ(gift.command, ROOM_CMD_LUXURY_GIFT);
    EXPECT_EQ(field(gift, 0), demo::DemoRoomService::kLuxuryGift);
    EXPECT_EQ(field(gift, 12), demo::DemoRoomService::kGuestID);
    const Frame win = client.next();
    ASSERT_EQ(win.command, ROOM_CMD_ADD_MONEY);
    EXPECT_EQ(field(win, 12), demo::DemoRoomService::kLuckyGift);
    EXPECT_EQ(field(win, 16), demo::DemoRoomService::kGuestID);
    EXPECT_EQ(field(win, 28), 1);  // once at 10 times
    service.playSpacecraft();
    const Frame prop = client.next();
    ASSERT_EQ(prop.command, ROOM_CMD_LUXURY_GIFT);
    EXPECT_EQ(field(prop, 0), demo::DemoRoomService::kSpacecraft);
    EXPECT_EQ(field(prop, 16), demo::DemoRoomService::kHostID);
    EXPECT_EQ(field(prop, 260), 1);
    EXPECT_EQ(field(prop, 272), 1);
    expectSendTime(gift);
    expectSendTime(prop);
    // Nothing the client sent.
    EXPECT_TRUE(service.answered().empty());
}

TEST_F(DemoRoomServiceTest, TheDebateLevelIsTheAskingUsersOwn) {
    using Script = demo::DemoDebateScript;
    Client guest{service.port()};
    ASSERT_TRUE(guest.connected);
    // The demo user enters on one connection, a guest after it on another; the number in the
    // request is not whose level is asked for.
    client.send(request(ROOM_CMD_ENTER_MD5, 96, {}, 0, "10086"));
    ASSERT_EQ(nextOf(client, ROOM_CMD_USER_LIST).command, ROOM_CMD_USER_LIST);
    guest.send(request(ROOM_CMD_ENTER_MD5, 96, {}, 0, "777"));
    ASSERT_EQ(nextOf(guest, ROOM_CMD_USER_LIST).command, ROOM_CMD_USER_LIST);
    struct Case {
        Client& on;
        Script::Level level;
    };
    for (const Case& c : {Case{client, Script::kDemoUserLevel}, Case{guest, Script::Level{}}}) {
        c.on.send(request(ROOM_CMD_TALK_LEVEL, 56, {{16, 2}}));
        const Frame answer = nextOf(c.on, ROOM_CMD_TALK_LEVEL);
        ASSERT_EQ(answer.command, ROOM_CMD_TALK_LEVEL);
        EXPECT_EQ(field(answer, 4), c.level.level);
        EXPECT_EQ(field(answer, 8), c.level.score);
        EXPECT_EQ(field(answer, 12), c.level.full);
        EXPECT_EQ(field(answer, 16), 0);  // nothing just added
    }
}

// The vote props the bag's contents give (-1 when the answer names none).
int propsIn(const Frame& answer) {
    const std::string& xml = answer.payload;
    const size_t from = xml.find("<num>"), to = xml.find("</num>");
    if (answer.command != ROOM_CMD_TALK_BAG_INFO || from == std::string::npos || to == std::string::npos) return -1;
    return std::atoi(xml.substr(from + 5, to - from - 5).c_str());
}

class DebateBagTest : public DemoRoomServiceTest {
protected:
    using Script = demo::DemoDebateScript;

    void SetUp() override {
        DemoRoomServiceTest::SetUp();
        client.send(request(ROOM_CMD_ENTER_MD5, 96, {}, 0, "10086"));
        ASSERT_EQ(nextOf(client, ROOM_CMD_USER_LIST).command, ROOM_CMD_USER_LIST);
    }
    int askProps() {
        client.send(request(ROOM_CMD_TALK_BAG_INFO, 16, {}));
        return propsIn(nextOf(client, ROOM_CMD_TALK_BAG_INFO));
    }
    // A vote for `side` on the topic; the server's result.
    int32_t vote(int32_t side) {
        client.send(request(ROOM_CMD_TALK_VOTE, 56, {{4, Script::kTopicID}, {12, 2001}, {16, side}, {36, 4}}));
        const Frame answer = nextOf(client, ROOM_CMD_TALK_VOTE);
        return answer.command == ROOM_CMD_TALK_VOTE ? field(answer, 0) : 0;
    }
};

// A vote for a side takes one of the voter's props; a voter without props, or a vote once the
// final vote is open, is refused and takes none; the prize goes into the bag of whoever backed
// the winning side.
TEST_F(DebateBagTest, AVoteTakesAPropAndThePrizeAddsItsProps) {
    service.debate().announce();
    service.debate().begin();
    ASSERT_EQ(askProps(), Script::kVoteProps);
    EXPECT_EQ(vote(2), 1);
    EXPECT_EQ(askProps(), Script::kVoteProps - 1);
    for (int left = Script::kVoteProps - 1; left > 0; --left) ASSERT_EQ(vote(1), 1) << left;
    EXPECT_EQ(vote(1), -1);  // none left
    EXPECT_EQ(askProps(), 0);
    service.debate().runOut();  // the blue side wins; the user backed it last
    EXPECT_EQ(askProps(), Script::kPrize);
    EXPECT_EQ(service.debate().props(10086), Script::kPrize);
    // A new topic takes votes again until its final vote opens.
    service.debate().announce();
    service.debate().begin();
    EXPECT_EQ(vote(2), 1);
    service.debate().openFinalVote();
    EXPECT_EQ(vote(1), -3);
    EXPECT_EQ(askProps(), Script::kPrize - 1);
}

// Older posts asked for come back as a post list to the asker: those of the span but the
// topic's opening post, which every list starts with; a span without any gets an empty list.
TEST_F(DebateBagTest, OlderPostsComeBackAsAListWithoutTheOpeningPost) {
    service.debate().announce();
    service.debate().begin();
    // The topic's first list and the post said after it, as everyone gets them.
    ASSERT_EQ(nextOf(client, ROOM_CMD_TALK_VOICE).command, ROOM_CMD_TALK_VOICE);
    struct Case {
        int topic, first, last;
        std::vector<int> indexes;
    } cases[] = {{Script::kTopicID, 1, 1, {}},
                 {Script::kTopicID, 1, 3, {2, 3}},
                 {Script::kTopicID, 3, 9, {3}},
                 {Script::kTopicID + 1, 1, 3, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topic * 100 + c.first * 10 + c.last);
        client.send(request(ROOM_CMD_TALK_MORE_POSTS, 56, {{4, c.topic}, {8, c.first}, {12, c.last}}));
        const Frame list = nextOf(client, ROOM_CMD_TALK_POST_LIST);
        ASSERT_EQ(list.command, ROOM_CMD_TALK_POST_LIST);
        std::vector<int> indexes;
        const std::string& text = list.payload;
        for (size_t at = text.find("<voiceindex>"); at != std::string::npos; at = text.find("<voiceindex>", at + 1))
            indexes.push_back(std::atoi(text.c_str() + at + 12));
        EXPECT_EQ(indexes, c.indexes);
    }
}

// Props bought with coins: paid at the price each from the room's wallet, which tells the
// new balance, and added to the bag; a purchase the coins do not cover, or of none, costs and
// adds nothing. Each answer is followed by the bag as it stands.
TEST_F(DebateBagTest, PropsAreBoughtWithTheRoomsCoins) {
    const auto wallet = std::make_shared<demo::Wallet>(1000);
    service.useWallet(wallet);
    struct Case {
        int32_t count;
        int32_t result;
        int held;
        int64_t coins;
    };
    const int bought = Script::kVoteProps + 25;
    for (const Case& c : {Case{25, 1, bought, 1000 - 25 * Script::kPropPrice},
                          Case{100, -1, bought, 1000 - 25 * Script::kPropPrice}, Case{0, 0, bought, 750}}) {
        SCOPED_TRACE(c.count);
        client.send(request(ROOM_CMD_TALK_COIN_BAG, 56, {{4, Script::kPropBag}, {16, c.count}}));
        const Frame answer = nextOf(client, ROOM_CMD_TALK_COIN_BAG);
        ASSERT_EQ(answer.command, ROOM_CMD_TALK_COIN_BAG);
        EXPECT_EQ(field(answer, 0), c.result);
        EXPECT_EQ(field(answer, 8), 10086);
        EXPECT_EQ(field(answer, 16), c.held);
        Frame next = client.next();
        if (c.result == 1) {
            ASSERT_EQ(next.command, ROOM_CMD_COIN_CHANGE);
            EXPECT_EQ(readU32(next.payload, 8), static_cast<uint32_t>(c.coins));
            next = client.next();
        }
        EXPECT_EQ(propsIn(next), c.held);
        EXPECT_EQ(wallet->coins(), c.coins);
    }
    EXPECT_EQ(askProps(), bought);
}

}  // namespace

// A line said to the room names everyone (user -1) as its receiver, as the client's own public
// lines do: its receiver shows without a level.
TEST(DemoRoomServiceLines, ALineToTheRoomIsAddressedToEveryone) {
    const Bytes line = demo::DemoRoomService::chatFrom(demo::DemoRoomService::kHostID, "主播小美", "你好");
    ASSERT_EQ(readU32(line, 4), ROOM_CMD_CHAT);
    const Bytes body = line.substr(kHeaderSize);
    const std::string xml = body.substr(28, readU32(body, 24));
    EXPECT_NE(xml.find("<CT>-1</CT>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<CF>2001</CF>"), std::string::npos) << xml;
}
