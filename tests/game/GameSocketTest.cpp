// The game page's connection to a game server, through the page's bridge handlers, against
// the game peer.
#include "GamePageTestSupport.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/app/Application.h"

#include <fmt/format.h>

#include <climits>
#include <optional>
#include <string_view>

using platform::Value;

namespace {

// Builds the bytes expected from the page, lowest first: 1001 (0x3e9) becomes e9 03 00 00. The
// cast to unsigned comes before the shift, so a negative value gives its plain two's complement
// bytes.
std::string le(int32_t v) {
    std::string out;
    for (int s = 0; s < 32; s += 8) out.push_back(static_cast<char>((static_cast<uint32_t>(v) >> s) & 0xff));
    return out;
}

// The last packet of every receiving case: its call shows that everything before it arrived.
const std::string kEnd = peers::GamePeer::packet({99, 0, 0, 0, 3}, "end");
// Must match the page's script character for character, since count() compares whole scripts. Head
// values arrive as quoted strings, numbers included.
const std::string kEndCall =
    R"(getDataBySocket({"cmd":"99","seq":"0","uid":"0","code":"0","contentlength":"3"},{"resultInfo":"end"});)";

}  // namespace

// Each case starts with the page loaded, the five-name rule set and one connection made, so one
// "connectSocketSuccess();" is already counted when its body runs.
struct GameSocketTest : GamePageTest {
    void SetUp() override {
        // An ASSERT inside open() or connect() returns only from that helper; the wrapper ends the
        // set-up as well, before a missing page is used.
        ASSERT_NO_FATAL_FAILURE(open());
        ASSERT_TRUE(loaded(web.url("game/index.html")));
        call("initSocket", Value::dictionary({{"param1", Value(kFiveNameRule)}}));
        ASSERT_NO_FATAL_FAILURE(connect());
    }
    // Every "getDataBySocket" call up to the end packet's.
    std::vector<std::string> received() {
        // EXPECT, because ASSERT cannot be used in a function that returns a value. The end call
        // is removed only when it is last: a call arriving after it leaves it in the result, so
        // the caller sees too many.
        EXPECT_TRUE(runUntil([&] { return count(kEndCall) == 1; }));
        auto calls = scripts("getDataBySocket(");
        if (!calls.empty() && calls.back() == kEndCall) calls.pop_back();
        return calls;
    }
};

TEST_F(GameSocketTest, SendsPacketsAsTheScriptDescribesThem) {
    send(R"([{"type":"int","value":1001},{"type":"string","value":"abc","length":3}])");
    ASSERT_TRUE(game.waitPackets(1));
    send(R"([{"type":"int","value":7,"length":4}])");
    // Refused lengths and an empty array send nothing; the next good packet comes right after.
    send(R"([{"type":"string","value":"abc","length":-1}])");
    // An int takes four bytes: a length of 2 is refused, while the explicit 4 above is accepted
    // and gives the same bytes as no length.
    send(R"([{"type":"int","value":7,"length":2}])");
    send(R"([{"type":"string","value":"abc","length":2000000}])");
    send("[]");
    send(R"([{"type":"int","value":1001},{"type":"string","value":"abc","length":6}])");
    ASSERT_TRUE(game.waitPackets(3));
    const auto packets = game.packets();
    ASSERT_EQ(packets.size(), 3u);
    // The leading number counts the whole packet, itself and the closing zero byte included: 4 + 4
    // + 3 + 1 = 12. A string shorter than its length is filled up with zeros, so the third packet
    // has 4 + 4 + 6 + 1 = 15.
    EXPECT_EQ(packets[0], le(12) + le(1001) + std::string("abc\0", 4));
    EXPECT_EQ(packets[1], le(9) + le(7) + std::string(1, '\0'));
    EXPECT_EQ(packets[2], le(15) + le(1001) + std::string("abc\0\0\0\0", 7));
    // The byte total shows that the refused scripts left nothing on the connection, not even part
    // of a packet.
    EXPECT_EQ(game.received().size(), 12u + 9u + 15u);
}

// A server that answers each packet it is sent, on the connection it came by: a long packet,
// read in several pieces, is answered once and whole.
TEST_F(GameSocketTest, AnAnsweringServerAnswersEachPacketOnce) {
    // The answer's body is the size of the packet received, in digits, so a packet split or joined
    // on its way shows up as a wrong number. A size of 12 gives a body of length 2.
    game.answerWith([](std::string_view packet) -> std::optional<std::string> {
        const std::string size = std::to_string(packet.size());
        return peers::GamePeer::packet({7, 0, 0, 0, static_cast<int32_t>(size.size())}, size);
    });
    const auto answer = [](const std::string& size) {
        return fmt::format(R"(getDataBySocket({{"cmd":"7","seq":"0","uid":"0","code":"0","contentlength":"{}"}},)"
                           R"({{"resultInfo":"{}"}});)",
                           size.size(), size);
    };
    send(R"([{"type":"int","value":1001},{"type":"string","value":"abc","length":3}])");
    // 4 + 4 + 20000 + 1 = 20009 bytes, hence the second answer "20009" with a content length of 5.
    send(fmt::format(R"([{{"type":"int","value":1001}},{{"type":"string","value":"{}","length":20000}}])",
                     std::string(20000, 'x')));
    send(R"([{"type":"int","value":7,"length":4}])");
    // The last answer shows that the ones before it came, in order.
    ASSERT_TRUE(runUntil([&] { return count(answer("9")) == 1; }));
    EXPECT_EQ(scripts("getDataBySocket("), (std::vector<std::string>{answer("12"), answer("20009"), answer("9")}));
}

TEST_F(GameSocketTest, OnePacketInOneWrite) {
    // The space and the newline are taken out of the body given to the script, while
    // "contentlength" stays 6, the length that was sent.
    ASSERT_TRUE(game.send(peers::GamePeer::packet({1, 2, 3, 4, 6}, "ab cd\n") + kEnd));
    EXPECT_EQ(
        received(),
        std::vector<std::string>{
            R"(getDataBySocket({"cmd":"1","seq":"2","uid":"3","code":"4","contentlength":"6"},{"resultInfo":"abcd"});)"});
}

TEST_F(GameSocketTest, HeadCutAfterTwentyBytesWaitsForTheRest) {
    const std::string whole = peers::GamePeer::packet({1, 2, 3, 4, 6}, "ab cd\n");
    // The first write stops inside the packet. Framing it too early would misread the rest and
    // lose the end packet that received() waits for.
    ASSERT_TRUE(game.send(whole.substr(0, 20)));
    ASSERT_TRUE(game.send(whole.substr(20) + kEnd));
    EXPECT_EQ(received().size(), 1u);
}

TEST_F(GameSocketTest, EmptyAndNegativeLengthBodies) {
    // A negative length is framed by its magnitude: -6 takes six body bytes, yet the script is
    // told "-6". The end packet arriving shows that the framing stayed in step.
    ASSERT_TRUE(game.send(peers::GamePeer::packet({1, 0, 0, 0, 0}, "") +
                          peers::GamePeer::packet({2, 0, 0, 0, -6}, "abcdef") + kEnd));
    EXPECT_EQ(
        received(),
        (std::vector<std::string>{
            R"(getDataBySocket({"cmd":"1","seq":"0","uid":"0","code":"0","contentlength":"0"},{"resultInfo":""});)",
            R"(getDataBySocket({"cmd":"2","seq":"0","uid":"0","code":"0","contentlength":"-6"},{"resultInfo":"abcdef"});)"}));
}

TEST_F(GameSocketTest, LongBodyWrittenByteByByteArrivesWhole) {
    const std::string body(5000, 'z');
    ASSERT_TRUE(game.send(peers::GamePeer::packet({1, 0, 0, 0, 5000}, body), 1));
    ASSERT_TRUE(game.send(kEnd));
    const auto calls = received();
    ASSERT_EQ(calls.size(), 1u);
    // The search includes the quotes and the closing brace, so a body cut short or run together
    // with the next packet does not match.
    EXPECT_NE(calls[0].find(R"({"resultInfo":")" + body + "\"}"), std::string::npos);
}

TEST_F(GameSocketTest, ThreePacketsInOneWriteArriveInOrder) {
    std::string three;
    for (int i = 1; i <= 3; ++i) three += peers::GamePeer::packet({i, 0, 0, 0, 1}, std::to_string(i));
    ASSERT_TRUE(game.send(three + kEnd));
    const auto calls = received();
    ASSERT_EQ(calls.size(), 3u);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_NE(calls[i - 1].find(R"({"resultInfo":")" + std::to_string(i) + "\"}"), std::string::npos)
            << calls[i - 1];
    }
}

TEST_F(GameSocketTest, BodyThatIsNotUtf8GivesAnEmptyObject) {
    // 0xc3 opens a two-byte sequence that 0x28 cannot continue, and 0xff never occurs in UTF-8.
    // The packet is still reported with its head, and the one after it still arrives.
    ASSERT_TRUE(game.send(peers::GamePeer::packet({1, 0, 0, 0, 3}, "\xc3\x28\xff") + kEnd));
    const auto calls = received();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].ends_with(",{});")) << calls[0];
}

TEST_F(GameSocketTest, LengthThatCannotBeFramedEndsTheReceiving) {
    // INT_MIN has no positive counterpart in 32 bits, so its magnitude cannot serve as a body
    // length. The end packet in the same write must go unreported, which is why received() is not
    // used here.
    ASSERT_TRUE(game.send(peers::GamePeer::packet({1, 0, 0, 0, INT_MIN}, "") + kEnd));
    ASSERT_TRUE(runUntil([] { return GameSocket::liveThreads() == 0; }));
    drain();
    EXPECT_TRUE(scripts("getDataBySocket(").empty());
}

TEST_F(GameSocketTest, ThreeNameRuleFramesAtSixteenBytes) {
    // Setting the rule again changes the framing of the connection already open. The end packet
    // has five head values and would not fit this rule, so the case waits for two calls instead.
    call("initSocket",
         Value::dictionary(
             {{"param1", Value(R"([{"head":[{"content":"cmd"},{"content":"code"},{"content":"contentlength"}]}])")}}));
    ASSERT_TRUE(game.send(peers::GamePeer::packet({5, 6, 2}, "ok") + peers::GamePeer::packet({5, 7, 0}, "")));
    ASSERT_TRUE(runUntil([&] { return scripts("getDataBySocket(").size() == 2; }));
    EXPECT_EQ(scripts("getDataBySocket(")[0],
              R"(getDataBySocket({"cmd":"5","code":"6","contentlength":"2"},{"resultInfo":"ok"});)");
}

TEST_F(GameSocketTest, ExitAndReconnectLeaveNoWriteAndNoThreadBehind) {
    // Each packet is 4 + 8 + 1 = 13 bytes. Leaving right after queuing fifty lets the close meet
    // writes still pending; a byte count that 13 does not divide would mean a packet was cut.
    for (int i = 0; i < 50; ++i) send(R"([{"type":"string","value":"abcdefgh","length":8}])");
    call("exitGame");
    EXPECT_FALSE(page->socket());
    EXPECT_FALSE(page->voiceSwitch());
    // The connection's threads end by themselves, not waited for by the main thread.
    ASSERT_TRUE(runUntil([] { return GameSocket::liveThreads() == 0; }));
    ASSERT_TRUE(game.waitAllClosed());
    // Whatever was written before the close came whole.
    EXPECT_EQ(game.received().size() % 13, 0u);

    ASSERT_NO_FATAL_FAILURE(connect());
    // Only the reader runs until something is sent; the sends below add the writer.
    EXPECT_EQ(GameSocket::liveThreads(), 1);
    for (int i = 0; i < 20; ++i) send(R"([{"type":"int","value":1,"length":4}])");
    // A second connection closes the first, whose thread ends.
    call("connectSocket",
         Value::dictionary({{"param1", Value(game.host())}, {"param2", Value(static_cast<int>(game.port()))}}));
    // Three clients over the whole case: the one from SetUp, the reconnection and this
    // replacement.
    ASSERT_TRUE(game.waitClients(3));
    ASSERT_TRUE(runUntil([&] { return count("connectSocketSuccess();") == 3; }));
    // Down to the new connection's reader: the replaced connection's reader and writer are both
    // gone.
    ASSERT_TRUE(runUntil([] { return GameSocket::liveThreads() == 1; }));
    call("exitGame");
    ASSERT_TRUE(runUntil([] { return GameSocket::liveThreads() == 0; }));
    ASSERT_TRUE(game.waitAllClosed());
}

// The window closed over the game page: the program's end closes its connection and waits for the connection's
// reader and writer, so that neither is left running at the program's exit.
TEST_F(GameSocketTest, TheProgramsEndEndsTheConnectionOfAPageStillShown) {
    send(R"([{"type":"int","value":3001},{"type":"int","value":1,"length":4}])");
    ASSERT_TRUE(game.waitPackets(1));
    ASSERT_EQ(GameSocket::liveThreads(), 2);  // the reader and the writer
    platform::NotificationCenter::defaultCenter().post(platform::ui::Application::WillTerminateNotification);
    // Checked without runUntil: the threads must have ended by the time post() returns, unlike
    // after "exitGame", where they end later by themselves.
    EXPECT_EQ(GameSocket::liveThreads(), 0);
    EXPECT_FALSE(page->socket());
    EXPECT_TRUE(game.waitAllClosed());
}

TEST_F(GameSocketTest, RefusedConnectionTellsTheScriptNothing) {
    // Closes the connection from SetUp first, so that the thread count below can reach zero; its
    // success call is the single one counted at the end.
    call("exitGame");
    call("connectSocket", Value::dictionary({{"param1", Value("127.0.0.1")}, {"param2", Value(9)}}));
    ASSERT_TRUE(runUntil([] { return GameSocket::liveThreads() == 0; }));
    drain();
    EXPECT_EQ(count("connectSocketSuccess();"), 1u);
    call("connectSocket", Value::dictionary({{"param1", Value("not an address")}, {"param2", Value(1)}}));
    // Checked at once, without waiting: text that is no address leaves the page with no socket.
    EXPECT_FALSE(page->socket());
}
