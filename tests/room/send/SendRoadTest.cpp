/*
 * Drives the room screen's sending side from the notifications its pickers and bars post, and
 * checks both ends: the frames a peer receives over the socket and the lines the screen shows for
 * itself. A test raises the matching send flag, posts a request, and drains the main queue so that
 * the queued work runs. It then reads frames up to a probe and looks at the recorder's lines. The
 * fixture fixes the users, gifts, colour bar and balance that positions and ids in the requests
 * refer to. The recorder and the frame cursor carry over between steps, so a test clears or
 * advances them before counting.
 */
#include "room/RoomTestSupport.h"

#include "base/CAutoLock.h"
#include "core/config/ColourBar.h"
#include "core/config/Gift.h"
#include "core/session/UserStatus.h"
#include "peers/chat/RoomPeer.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/ui/text/Keyboard.h"
#include "platform/ui/views/Screen.h"
#include "protocol/room/RoomCommands.h"
#include "protocol/room/RoomSocket.h"
#include "room/bars/AnchorBars.h"
#include "room/bars/LoudSpeaker.h"
#include "room/bars/NoticeView.h"
#include "room/gifts/AnchorGifts.h"
#include "room/panels/AnchorChatPanels.h"
#include "room/panels/PublicChatView.h"
#include "room/road/RoomEventRoad.h"
#include "room/road/RoomMediaState.h"
#include "room/screen/AnchorLayout.h"
#include "room/send/AnchorSendRoad.h"
#include "room/send/FireItemRecord.h"
#include "room/side/AnchorSide.h"
#include "room/stage/AnchorStage.h"
#include "shell/IBKWorldPropsView.h"
#include "shell/ScreenRegistry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <thread>

using namespace roomtest;
namespace pr = peers::room;
namespace ui = platform::ui;

namespace {

// The world-prop dialog as the program would make it, recording what the room asks.
class DialogStandIn : public ui::View, public IBKWorldPropsView {
public:
    // The blocks are only kept, so a test can call close, send or search itself, as a tap in the
    // dialog would.
    void setRechargeBlock(RechargeBlock b) override { recharge = std::move(b); }
    void setSearchUserBlock(SearchUserBlock b) override { search = std::move(b); }
    void setSendBlock(SendBlock b) override { send = std::move(b); }
    void setCloseBlock(CloseBlock b) override { close = std::move(b); }
    void showPopView() override { shown = true; }
    // Stays empty when the room proposes nobody, which is how a test tells no proposal from a
    // proposed user.
    void setViewToSendUserId(const std::string& id) override { proposed = id; }
    RechargeBlock recharge;
    SearchUserBlock search;
    SendBlock send;
    CloseBlock close;
    bool shown = false;
    std::string proposed;
};

// Price and flag are text, as the gift list holds them. Of the fixture's gifts only 61 gets
// luxurious "1"; 502, 510 and 2000 keep "0", so their different treatment cannot come from this
// flag.
std::shared_ptr<Gift> gift(std::string index, std::string value, std::string luxurious = "0") {
    auto g = std::make_shared<Gift>();
    g->index = std::move(index);
    g->itemvalue = std::move(value);
    g->luxurious = std::move(luxurious);
    g->itemname = "礼物";
    return g;
}

// Extends the support code's person record with the id as decimal text and the name, the form in
// which the tests put somebody into the online users.
platform::Value entry(int id, std::string name, int level, int managerLevel = 0) {
    platform::Value e = person(level, 0, managerLevel);
    e.set("USER_ID", std::to_string(id));
    e.set("USER_NAME", std::move(name));
    return e;
}

// Copies the four bytes out because a payload offset need not be aligned for an int32_t. A field
// past the end reads as 0, so only a non-zero expectation also proves that the payload is long
// enough.
int32_t i32At(const std::string& bytes, size_t offset) {
    int32_t v = 0;
    if (offset + 4 <= bytes.size()) std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

// The base fixture comes first and supplies the recorder that the entered room is built on. By the
// time the constructor body runs, both exist, and the body only has to replace the entry's data
// with known values.
struct SendRoadTest : RoomScreenTest {
    SendRoadTest() : room(*recorder) {
        drain();  // the entry's own work (the balance from the room client among it)
        auto status = UserStatus::getGlobalUserStatus();
        using Map = UserStatus::RoomUserMap;
        // These three are the possible receivers: a target id outside this map, such as 4444,
        // counts as somebody who has left.
        status->setRoomUser(Map::OnlineUsers, std::to_string(kMe), entry(kMe, "我自己", 3));
        status->setRoomUser(Map::OnlineUsers, std::to_string(kZhang), entry(kZhang, "张三", 5));
        status->setRoomUser(Map::OnlineUsers, std::to_string(kLi), entry(kLi, "李四", 20));
        // Positions: 0 plain, 1 firework 502, 2 god of wealth 510, 3 luxury, 4 world prop, 5 expensive.
        status->setGifts({gift("10", "100"), gift("502", "300"), gift("510", "500"), gift("61", "1000", "1"),
                          gift("2000", "100000"), gift("88", "300000")});
        // The bar's position is 0 and its id 7, so a frame carrying 7 shows that the position was
        // looked up and not sent as it came.
        auto bar = std::make_shared<ColourBar>();
        bar->colourBarId = 7;
        bar->title = "加油";
        bar->imageName = "cb7.png";
        bar->imageName2 = "cb7_chat.png";
        status->setColourBars({bar});
        // Zero after the drain, so the entry's balance cannot pay for anything; a test that needs
        // coins sets its own amount.
        status->setUserCash(0);
        // Each dialog the registry makes replaces the previous one in the fixture, so a test must
        // read the member again after an action that may open another.
        ScreenRegistry::registerView("BKWorldPropsView", [this](const ui::Rect& frame) {
            dialog = std::make_shared<DialogStandIn>();
            dialog->setFrame(frame);
            return std::static_pointer_cast<ui::View>(dialog);
        });
        {
            // The host list is shared with other threads and is written under its mutex. With -1
            // in the first place there is no host to propose as a receiver.
            CAutoLock lock(&g_MicMutex);
            g_AnchorIDList[0] = -1;
        }
        // Drops the lines the entry produced; the tests count lines exactly.
        recorder->clear();
    }
    // The animation test's hook refers to a vector local to that test, so it must not outlive the
    // test.
    ~SendRoadTest() override { IBKWorldPropsView::setAnimationHook(nullptr); }

    // Static and without fixture state, so a worker thread can call it too. The handlers' first
    // part runs inside the post; what they put on the main queue waits for a drain.
    static void post(const char* name, platform::Value info) {
        platform::NotificationCenter::defaultCenter().post(name, std::any(), std::move(info));
    }
    // Raises the flag on each call, since the handler clears it while serving the request. Without
    // the flag the request would be ignored.
    void chat(std::string to, std::string toName, std::string text, std::string isPrivate) {
        anchor->sendRoad().chattoolShouldSend() = true;
        post("SendPublicChatMessage", platform::Value::dictionary({{"TO_USER_ID", to},
                                                                   {"TO_USER_NAME", toName},
                                                                   {"CHAT_MESSAGE_CONTENT", text},
                                                                   {"IS_PRIVATE_MESSAGE", isPrivate},
                                                                   {"IS_MY_WORD", "1"}}));
        drain();
    }
    // The position is an index into the fixture's gift list, not a gift id: position 1 means
    // firework 502. The receiver's name stays the same whatever id is passed.
    void sendGift(int position, int count, int to = kZhang) {
        anchor->sendRoad().giftShouldSend() = true;
        post("SendGift", platform::Value::dictionary({{"TO_USER_ID", std::to_string(to)},
                                                      {"TO_USER_NAME", "张三"},
                                                      {"GIFT_POSITION", std::to_string(position)},
                                                      {"GIFT_NUM", std::to_string(count)}}));
        drain();
    }

    // The frames the peer received from now on, up to and including a colour-bar probe:
    // what the screen sent before the probe, in order.
    std::vector<peers::Frame> sentSoFar() {
        // Frames on one connection arrive in the order sent, so once the probe is here, everything
        // sent before it is too. That lets a test prove that nothing was sent without waiting for
        // a timeout. The probe's 99 differs from 7, the only real bar's id, so a genuine
        // colour-bar frame is not mistaken for it.
        RoomSocket_SendColourBar(99, 99);
        std::vector<peers::Frame> out;
        for (size_t i = seen;; ++i) {
            auto frame = room.peer().waitFrame(i);
            if (!frame) {
                // Recorded without a fatal assertion, because those return void and this function
                // has to return the frames.
                ADD_FAILURE() << "the probe never arrived";
                return out;
            }
            // Moves past each frame as it is read, the probe included, so the next call starts
            // with newer frames only.
            seen = i + 1;
            if (frame->command == ROOM_CMD_COLOR_WORD && i32At(frame->payload, 4) == 99) return out;
            // Heartbeats come from the connection and not from a request; left in, they would
            // upset the exact frame counts.
            if (frame->command != ROOM_CMD_HEARTBEAT) out.push_back(*frame);
        }
    }
    // Starts again from the first frame and drops the two entry commands, whichever of them was
    // used. Called for its effect alone, it moves the cursor beyond the entry, so that later calls
    // to sentSoFar see only the test's own frames.
    std::vector<peers::Frame> sentAndSkipEntry() {
        seen = 0;
        auto all = sentSoFar();
        std::vector<peers::Frame> out;
        for (auto& f : all)
            if (f.command != ROOM_CMD_ENTER && f.command != ROOM_CMD_ENTER_MD5) out.push_back(std::move(f));
        return out;
    }
    std::vector<std::string> htmlOf(const std::string& name) {
        std::vector<std::string> out;
        for (const Line& l : recorder->lines(name)) out.push_back(l.html);
        return out;
    }
    // Searches the public lines alone; a text that went only to the private list does not count.
    bool shows(const std::string& words) {
        for (const Line& l : recorder->lines("PublicMessage"))
            if (l.html.find(words) != std::string::npos) return true;
        return false;
    }

    EnteredRoom room;
    // Index of the first frame not yet read from the peer.
    size_t seen = 0;
    std::shared_ptr<DialogStandIn> dialog;
};

}  // namespace

// A line to everyone carries the target -1 both in the header and in the CT element.
TEST_F(SendRoadTest, AChatLineToEveryoneGoesWithTargetMinusOneAndShowsInPublicOnly) {
    ASSERT_TRUE(room.entered());
    chat("-1", "所有人", "大家好", "0");
    const auto frames = sentAndSkipEntry();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].command, ROOM_CMD_CHAT);
    EXPECT_EQ(frames[0].payload[0], 0);
    // Byte 0 is the private flag and the target's id follows as text ending in a zero byte, so the
    // string built from byte 1 stops at the id and leaves the message body out.
    EXPECT_EQ(std::string(frames[0].payload.c_str() + 1), "-1");
    EXPECT_NE(frames[0].payload.find("<CT>-1</CT>"), std::string::npos);
    EXPECT_NE(frames[0].payload.find("<Ft>Times New Roman</Ft><Fs>12</Fs>"), std::string::npos);
    EXPECT_NE(frames[0].payload.find("<Tp></Tp>"), std::string::npos);
    EXPECT_TRUE(htmlOf("PrivateMessage").empty());
    ASSERT_EQ(htmlOf("PublicMessage").size(), 1u);
    EXPECT_NE(htmlOf("PublicMessage")[0].find("大家好"), std::string::npos);
    EXPECT_NE(htmlOf("PublicMessage")[0].find(">您<"), std::string::npos);
}

// The sender sees a whisper twice, with the same HTML: first in the private list, then in the
// public one.
TEST_F(SendRoadTest, AWhisperShowsPrivateThenPublic) {
    ASSERT_TRUE(room.entered());
    chat(std::to_string(kZhang), "张三", "悄悄话 <b>", "1");
    const auto frames = sentAndSkipEntry();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].payload[0], 1);
    EXPECT_EQ(std::string(frames[0].payload.c_str() + 1), "2002");
    const auto lines = recorder->lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].name, "PrivateMessage");
    EXPECT_EQ(lines[1].name, "PublicMessage");
    EXPECT_EQ(lines[0].html, lines[1].html);
    EXPECT_NE(lines[0].html.find("悄悄的"), std::string::npos);
    // Typed markup has to be escaped before it enters the page: "<b>" must appear as "&lt;b&gt;"
    // and not turn into a tag.
    EXPECT_NE(lines[0].html.find("悄悄话 &lt;b&gt;"), std::string::npos);
}

// The target is looked up among the online users before anything is sent; the sender gets a notice
// instead of a frame.
TEST_F(SendRoadTest, ATargetWhoLeftGetsNothing) {
    ASSERT_TRUE(room.entered());
    chat("4444", "王五", "在吗", "0");
    EXPECT_TRUE(sentAndSkipEntry().empty());
    EXPECT_TRUE(shows("聊天对象离开了房间!"));
}

TEST_F(SendRoadTest, WithoutASendFlagNothingHappens) {
    ASSERT_TRUE(room.entered());
    // Posted directly, because the chat and sendGift helpers would raise the flags whose absence
    // is tested here.
    post("SendPublicChatMessage", platform::Value::dictionary({{"TO_USER_ID", "-1"},
                                                               {"TO_USER_NAME", "所有人"},
                                                               {"CHAT_MESSAGE_CONTENT", "别的屏幕"},
                                                               {"IS_MY_WORD", "1"}}));
    post("SendGift", platform::Value::dictionary({{"TO_USER_ID", "2002"}, {"GIFT_POSITION", "0"}, {"GIFT_NUM", "1"}}));
    drain();
    EXPECT_TRUE(sentAndSkipEntry().empty());
    EXPECT_TRUE(recorder->lines().empty());
    // The chat handler clears every flag.
    anchor->sendRoad().giftShouldSend() = true;
    anchor->sendRoad().loudSpeakerToolShouldSend() = true;
    // There is no drain before the checks, so the flags have to fall within the post itself. The
    // chat flag is not raised here, which shows that the other flags are cleared even when the
    // chat request is not this screen's to serve.
    post("SendPublicChatMessage", platform::Value::dictionary({{"DESC", "x"}}));
    EXPECT_FALSE(anchor->sendRoad().giftShouldSend());
    EXPECT_FALSE(anchor->sendRoad().loudSpeakerToolShouldSend());
}

// A request with DESC carries a notice for the user and not a chat text, so it is displayed as a
// system line.
TEST_F(SendRoadTest, ANoticeShowsAsASystemLineAndLaysThePanelsOut) {
    anchor->sendRoad().chattoolShouldSend() = true;
    post("SendPublicChatMessage", platform::Value::dictionary({{"DESC", "发言太快了"}}));
    drain();
    ASSERT_TRUE(shows("发言太快了"));
    EXPECT_NE(htmlOf("PublicMessage")[0].find("systemPrompt.png"), std::string::npos);
    const double height = ui::Screen::mainScreen().bounds().size.height;
    // The panel starts at 268 and is the screen height less 346 tall, so it ends 78 points above
    // the bottom, where the resting input bar begins.
    EXPECT_EQ(anchor->pubchat()->view()->frame(), (ui::Rect{0, 268, 320, height - 346}));
}

// Each row sends one gift with a given balance. The price is the gift's value times the count, and
// a balance equal to the price is enough.
TEST_F(SendRoadTest, GiftsAgainstTheBalance) {
    ASSERT_TRUE(room.entered());
    struct Case {
        int position;
        int count;
        int64_t cash;
        int receiverLevel;
        uint32_t command;    // 0: nothing sent
        const char* notice;  // the line shown instead, or nullptr
    };
    // Three gifts of 100 need 300 coins, so 300 passes and 299 is refused. The row with 9999 gifts
    // of 300000 costs 2999700000, above the 32-bit limit of 2147483647: a 32-bit product would
    // wrap to a negative price that any balance covers. Positions 6 and -1 lie just outside the
    // six gifts and must end without a frame or a notice.
    const Case cases[] = {
        {0, 3, 300, 5, ROOM_CMD_GIFT, nullptr},
        {0, 3, 299, 5, 0, "您的币不足"},
        {1, 1, 300, 22, ROOM_CMD_FIRE_ITEM, nullptr},
        {1, 1, 300, 36, ROOM_CMD_FIRE_ITEM, nullptr},
        {1, 1, 300, 30, ROOM_CMD_FIRE_ITEM, nullptr},
        {1, 1, 299, 5, 0, "发送烟花财神失败,您的币不足"},
        {2, 1, 499, 5, 0, "发送烟花财神失败,您的币不足"},
        {2, 1, 500, 5, ROOM_CMD_FIRE_ITEM, nullptr},
        {3, 7, 7000, 5, ROOM_CMD_LUXURY_GIFT, nullptr},
        {5, 9999, 2999699999LL, 5, 0, "您的币不足"},
        {5, 9999, 2999700000LL, 5, ROOM_CMD_GIFT, nullptr},
        {6, 1, 1000000, 5, 0, nullptr},
        {-1, 1, 1000000, 5, 0, nullptr},
    };
    auto status = UserStatus::getGlobalUserStatus();
    // Moves past the entry's frames, or the first row would count them as its own.
    sentAndSkipEntry();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "position " << c.position << ", cash " << c.cash);
        recorder->clear();
        status->setUserCash(c.cash);
        // Replaces the receiver's entry, since the level in it decides a field of the firework
        // record.
        status->setRoomUser(UserStatus::RoomUserMap::OnlineUsers, std::to_string(kZhang),
                            entry(kZhang, "张三", c.receiverLevel));
        // Set back to gifts for each row; otherwise the chat tool found after a successful send
        // could be left over from the row before.
        anchor->tool().set(RoomTool::Gifts);
        sendGift(c.position, c.count);
        const auto frames = sentSoFar();
        if (c.command == 0) {
            EXPECT_TRUE(frames.empty());
        } else {
            ASSERT_EQ(frames.size(), 1u);
            EXPECT_EQ(frames[0].command, c.command);
            EXPECT_EQ(anchor->tool().which(), RoomTool::Chat);
        }
        if (c.notice)
            EXPECT_TRUE(shows(c.notice));
        else
            EXPECT_TRUE(recorder->lines("PublicMessage").empty());
        if (frames.empty()) continue;
        const std::string& body = frames[0].payload;
        // The three commands lay their bodies out differently, so gift id, receiver and count are
        // read at offsets of their own for each.
        if (c.command == ROOM_CMD_GIFT) {
            EXPECT_EQ(i32At(body, 4), c.position == 0 ? 10 : 88);
            EXPECT_EQ(i32At(body, 24), kZhang);
            EXPECT_EQ(i32At(body, 44), c.count);
        } else if (c.command == ROOM_CMD_LUXURY_GIFT) {
            EXPECT_EQ(i32At(body, 0), 61);
            EXPECT_EQ(i32At(body, 16), kZhang);
            EXPECT_EQ(i32At(body, 36), 1);  // one, not the chosen count
        } else if (c.position == 1) {
            EXPECT_EQ(body.substr(0, 52), std::string(52, '\0'));  // kind and first text all zero
            EXPECT_EQ(i32At(body, 56), 502);
            EXPECT_EQ(i32At(body, 60), kMe);
            EXPECT_EQ(i32At(body, 72), 300);
            // The value follows the receiver's level: 22 gives 1, 36 gives 2, and 5 or 30 would
            // give 0. The sender's level is 3 throughout and has no part in it.
            EXPECT_EQ(i32At(body, 76), c.receiverLevel == 22 ? 1 : c.receiverLevel == 36 ? 2 : 0);
        }
    }
}

// Reads the record as raw bytes, because the peer depends on the offsets and not on the field
// names. Offsets 56, 60, 72 and 76 are the ones the firework frame is checked at above.
TEST(FireItemRecord, FillRules) {
    const _TFireItem a = makeFireItemRecord(502, 1000, 300, 22);
    const std::string bytes(reinterpret_cast<const char*>(&a), sizeof(a));
    EXPECT_EQ(bytes.substr(0, 56), std::string(56, '\0'));
    EXPECT_EQ(i32At(bytes, 56), 502);
    EXPECT_EQ(i32At(bytes, 60), 1000);
    EXPECT_EQ(i32At(bytes, 72), 300);
    EXPECT_EQ(i32At(bytes, 76), 1);
    EXPECT_EQ(i32At(bytes, 80), 1);
    EXPECT_EQ(i32At(bytes, 84), 1);
    EXPECT_EQ(bytes.substr(204, 52), std::string(52, '\0'));
    EXPECT_EQ(i32At(bytes, 268), 1);
    // A read past the end would give 0, so the 1 expected here also requires a record of at least
    // 336 bytes.
    EXPECT_EQ(i32At(bytes, 332), 1);
    // Levels 21 to 26 give 1, with 20 and 27 just outside; 36 alone gives 2, with 35 and 37 on
    // either side giving 0.
    for (int level : {21, 26}) EXPECT_EQ(makeFireItemRecord(510, 1, 1, level).nSenderClass, 1);
    for (int level : {20, 27, 35, 37}) EXPECT_EQ(makeFireItemRecord(510, 1, 1, level).nSenderClass, 0);
    EXPECT_EQ(makeFireItemRecord(510, 1, 1, 36).nSenderClass, 2);
}

// Fifty props at 100000 against a balance of 0 still open the dialog, so the ordinary price check
// must not come before it.
TEST_F(SendRoadTest, TheWorldPropOpensItsDialogWhateverTheBalance) {
    ASSERT_TRUE(room.entered());
    sentAndSkipEntry();
    // No picker person and no host: no proposal.
    sendGift(4, 50);
    ASSERT_TRUE(dialog && dialog->shown);
    EXPECT_TRUE(dialog->proposed.empty());
    EXPECT_TRUE(anchor->sendRoad().isShowingSendWorldPropsView());
    // Calls the block the room installed; the room's showing state falls only through it.
    dialog->close();
    EXPECT_FALSE(anchor->sendRoad().isShowingSendWorldPropsView());
    {
        CAutoLock lock(&g_MicMutex);
        // With nobody picked, the host in the first place is proposed. A picked person goes before
        // the host, as the next send shows while the host is still set.
        g_AnchorIDList[0] = kLi;
    }
    sendGift(4, 1);
    EXPECT_EQ(dialog->proposed, std::to_string(kLi));
    anchor->gifts().setGiftPeopleSelectTag(kZhang);
    sendGift(4, 1);
    EXPECT_EQ(dialog->proposed, std::to_string(kZhang));
    // Opening the dialog three times has sent nothing; frames come only from its send block.
    EXPECT_TRUE(sentSoFar().empty());

    // The last argument selects the prop: 0 goes out as gift 2001 and 1 as 2002, both as luxury
    // gifts. The platform "02" arrives as the number 2.
    dialog->send("02", std::to_string(kLi), "李四", "飞船来了", 0);
    dialog->send("02", std::to_string(kLi), "李四", "导弹来了", 1);
    const auto frames = sentSoFar();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].command, ROOM_CMD_LUXURY_GIFT);
    EXPECT_EQ(i32At(frames[0].payload, 0), 2001);
    EXPECT_EQ(i32At(frames[1].payload, 0), 2002);
    EXPECT_EQ(i32At(frames[0].payload, 16), kLi);
    EXPECT_EQ(i32At(frames[0].payload, 260), 2);  // receiver's platform
    EXPECT_EQ(i32At(frames[0].payload, 272), 1);  // own platform
}

TEST_F(SendRoadTest, TheDialogsLookUpReachesItAsSearchPlatformUser) {
    ASSERT_TRUE(room.entered());
    // The answer has to be in place before the search is made, as the peer replies when the
    // request frame reaches it.
    room.peer().on(ROOM_CMD_SEARCH_USER, [](peers::TcpPeer& peer, const peers::Frame& frame) {
        peer.send(pr::searchAnswer(0, 1234, 0, "5byg5LiJ", 0, 0), frame.client);
    });
    sendGift(4, 1);
    ASSERT_TRUE(dialog);
    dialog->search("1234", "2");
    // The reply comes back over the socket, so the test waits for the notification; a drain alone
    // could finish before it arrives.
    ASSERT_TRUE(recorder->waitLines("SearchPlatformUser", 1));
    const auto answer = recorder->lines("SearchPlatformUser")[0].userInfo;
    EXPECT_EQ(answer["nIdx"].stringValue(), "1234");
}

// The limit is inclusive: 4999 coins give a notice and no frame, 5000 send the shout and show it
// locally.
TEST_F(SendRoadTest, TheLoudspeakerNeedsFiveThousandCoins) {
    ASSERT_TRUE(room.entered());
    sentAndSkipEntry();
    auto status = UserStatus::getGlobalUserStatus();
    // Raises the flag for each shout, so the second does not depend on what the refused first one
    // left behind.
    const auto shout = [&] {
        anchor->sendRoad().loudSpeakerToolShouldSend() = true;
        post("SendBroadCast",
             platform::Value::dictionary(
                 {{"BroadCastMessage", "喇叭"}, {"FromUserId", std::to_string(kMe)}, {"FromUserName", "我自己"}}));
        drain();
    };
    status->setUserCash(4999);
    shout();
    EXPECT_TRUE(sentSoFar().empty());
    EXPECT_TRUE(shows("您的币不足"));
    EXPECT_TRUE(recorder->lines("BroadcastMessage").empty());

    recorder->clear();
    status->setUserCash(5000);
    shout();
    // The road appends the time to the text, for example "喇叭(20:15:00)". The expected stamp is
    // read after the shout, so it matches only while the clock is still in the same second.
    const std::string time = platform::formatDate(platform::Clock::current().wall(), "HH:mm:ss");
    const auto frames = sentSoFar();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].command, ROOM_CMD_SMALL_BROADCAST);
    // The frame carries the text in GBK, while the line shown on the screen is compared in the
    // source's own encoding.
    EXPECT_NE(frames[0].payload.find("<Tx>" + pr::gbk("喇叭(" + time + ")") + "</Tx>"), std::string::npos);
    ASSERT_EQ(recorder->lines("BroadcastMessage").size(), 1u);
    EXPECT_NE(recorder->lines("BroadcastMessage")[0].html.find("喇叭(" + time + ")"), std::string::npos);
}

TEST_F(SendRoadTest, ATemporaryNoticeGoesOutAndTheChatTabIsChosen) {
    ASSERT_TRUE(room.entered());
    sentAndSkipEntry();
    {
        // The client's own user record is shared, so its manager level is changed under the record
        // lock.
        CAutoLock lock(&RoomRecordLock());
        RoomSocket_GetMyUserInfo()->m_nManagerLevel = 50;
    }
    // Leaves the chat tab first; otherwise finding view 0 at the end would not show that the send
    // had chosen it.
    anchor->chatPanels().segmentAction(anchor->chatPanels().segment_middle_btn());
    ASSERT_EQ(anchor->chatPanels().inWhichView(), 1);
    anchor->sendRoad().noticeViewShouldSend() = true;
    post("SendTempPost", platform::Value::dictionary({{"TempPostMessage", "今晚八点"}}));
    drain();
    const auto frames = sentSoFar();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].command, ROOM_CMD_TEMP_POST);
    EXPECT_EQ(anchor->chatPanels().inWhichView(), 0);
    EXPECT_TRUE(anchor->chatPanels().isPublicChat());
    EXPECT_FALSE(anchor->pubchat()->view()->isHidden());
}

// Runs the same sequence for both bars: raise the bar, bring the keyboard up, send, then check
// that field, tab strip and bar are back at rest.
TEST_F(SendRoadTest, AfterANoticeOrLoudspeakerSendTheBarRestsAndTheKeyboardIsDown) {
    ASSERT_TRUE(room.entered());
    sentAndSkipEntry();
    {
        CAutoLock lock(&RoomRecordLock());
        RoomSocket_GetMyUserInfo()->m_nManagerLevel = 50;
    }
    UserStatus::getGlobalUserStatus()->setUserCash(5000);
    const double h = ui::Screen::mainScreen().bounds().size.height;
    // Each bar is fetched once while the table is built, so the checks look at the same object
    // before and after the send.
    const struct {
        const char* name;
        std::function<void()> raise;
        std::shared_ptr<RoomInputBar> bar;
        std::function<void()> send;
    } cases[] = {
        {"notice", [&] { anchor->bars().noticeAction(); }, anchor->bars().noticeView(),
         [&] {
             anchor->sendRoad().noticeViewShouldSend() = true;
             post("SendTempPost", platform::Value::dictionary({{"TempPostMessage", "今晚八点"}}));
         }},
        {"loudspeaker", [&] { anchor->bars().loudSpeakerAction(); }, anchor->bars().loudSpeakerTool(),
         [&] {
             anchor->sendRoad().loudSpeakerToolShouldSend() = true;
             post("SendBroadCast",
                  platform::Value::dictionary(
                      {{"BroadCastMessage", "喇叭"}, {"FromUserId", std::to_string(kMe)}, {"FromUserName", "我自己"}}));
         }},
    };
    platform::Notification keyboard;
    keyboard.userInfo = platform::Value::dictionary(
        {{ui::Keyboard::FrameEndUserInfoKey,
          platform::Value::object(std::make_shared<ui::Rect>(ui::Rect{0, h - 216, 320, 216}))}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.raise();
        advance(1);
        ASSERT_TRUE(c.bar->textfield()->becomeFirstResponder());
        // The layout learns the keyboard's height from this call: the 78-point bar then stands on
        // a 216-point keyboard, with its top at h - 294.
        anchor->layout().keyboardWillShown(keyboard);
        advance(1);
        ASSERT_EQ(c.bar->frame().origin.y, h - 216 - 78);
        c.send();
        drain();
        // Gives the movement back to rest time to finish before the frames are compared.
        advance(0.3);
        EXPECT_FALSE(c.bar->textfield()->isFirstResponder());
        EXPECT_EQ(anchor->chatPanels().segmentView()->frame().origin.y, 239.5);
        EXPECT_EQ(c.bar->frame().origin.y, h - 78);
    }
}

// Covers the split between threads: the request is stored on the posting thread, but its frame
// leaves only when the main queue runs.
TEST_F(SendRoadTest, PickerPostsFromWorkerThreadsAreSentOnTheMainThread) {
    ASSERT_TRUE(room.entered());
    sentAndSkipEntry();
    UserStatus::getGlobalUserStatus()->setUserCash(1000);
    anchor->sendRoad().giftShouldSend() = true;
    std::thread picker([] {
        post("SendGift", platform::Value::dictionary(
                             {{"TO_USER_ID", std::to_string(kZhang)}, {"GIFT_POSITION", "0"}, {"GIFT_NUM", "2"}}));
        post("SendColourBar",
             platform::Value::dictionary(
                 {{"TO_USER_ID", std::to_string(kZhang)}, {"TO_USER_NAME", "张三"}, {"COLOUR_BAR_POSITION", "0"}}));
    });
    // Joined before the stored request is read, so both posts are complete and the reads do not
    // race with them.
    picker.join();
    EXPECT_EQ(anchor->sendRoad().senditemDic()["GIFT_NUM"].stringValue(), "2");
    // Nothing went out from the picker's thread: the probe arrives first.
    EXPECT_TRUE(sentSoFar().empty());
    drain();
    const auto frames = sentSoFar();
    // The gift and the colour bar leave in the order they were posted. Two gifts at 100 fit the
    // balance of 1000, so the price check does not interfere.
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].command, ROOM_CMD_GIFT);
    EXPECT_EQ(frames[1].command, ROOM_CMD_COLOR_WORD);
    EXPECT_EQ(i32At(frames[1].payload, 4), 7);
    EXPECT_EQ(i32At(frames[1].payload, 12), kZhang);
    EXPECT_TRUE(shows(" 送给 "));
}

TEST_F(SendRoadTest, TheAnimationPlaysOnlyInTheForegroundRoomViewInPortraitWithTheSwitchOn) {
    std::vector<int> played;
    // Collects the kinds asked for, so a row can tell no animation from one of the wrong kind.
    IBKWorldPropsView::setAnimationHook([&](int kind) { played.push_back(kind); });
    struct Case {
        bool background, switchOn, roomView, landscape, plays;
    };
    // The first row meets all four conditions; each of the others breaks exactly one of them, so a
    // failing row points to the condition that was missed.
    const Case cases[] = {
        {false, true, true, false, true},   {true, true, true, false, false}, {false, false, true, false, false},
        {false, true, false, false, false}, {false, true, true, true, false},
    };
    for (const Case& c : cases) {
        played.clear();
        anchor->stage().setIsInBackGround(c.background);
        anchor->side().setShouldShowWorldPropsAnimation(c.switchOn);
        anchor->layout().setIsInRoomView(c.roomView);
        anchor->layout().setIsLandscape(c.landscape);
        anchor->sendRoad().worldPropsAnimationShow(1);
        EXPECT_TRUE(played.empty());  // asked on the main queue, not at once
        drain();
        EXPECT_EQ(played, c.plays ? std::vector<int>{1} : std::vector<int>{});
    }
}

// The result tells where a request stopped: -2 for a missing sender id, text or target name, 0
// when it was sent, and -1 when the client is down.
TEST_F(SendRoadTest, AChatRequestWithoutSenderTextOrTargetNameIsRefusedBeforeTheClient) {
    ASSERT_TRUE(room.entered());
    EXPECT_EQ(anchor->sendRoad().sendChatMessage("hi", "我", 0, std::string("所有人"), -1, false), -2);
    EXPECT_EQ(anchor->sendRoad().sendChatMessage(std::nullopt, "我", kMe, std::string("所有人"), -1, false), -2);
    EXPECT_EQ(anchor->sendRoad().sendChatMessage("hi", "我", kMe, std::nullopt, -1, false), -2);
    EXPECT_EQ(anchor->sendRoad().sendChatMessage("hi", "我", kMe, std::string("所有人"), -1, false), 0);
    // Has to come last, since the client cannot send after it. The request that has just returned
    // 0 now gives -1, which keeps a failure of the client apart from a refused request.
    RoomSocket_Uninit();
    EXPECT_EQ(anchor->sendRoad().sendChatMessage("hi", "我", kMe, std::string("所有人"), -1, false), -1);
}
