/*
 * Checks the requests the room client sends, mostly by comparing captured frames byte for byte
 * with payloads put together here. The RoomRequests fixture connects the client behind the
 * RoomSocket_ functions to a TcpPeer and fills in the user, the room and one other member, because
 * several requests copy those names and numbers. Further tests cover requests that must not go
 * out, texts too long for their fields, sending from several threads, calls without a client, and
 * the race between a gift and its receiver leaving. The fixture's clock is set by hand, so time
 * texts can be predicted.
 */
#include "RoomTestSupport.h"

#include "base/CMutex.h"
#include "peers/base/TcpPeer.h"
#include "peers/chat/RoomPeer.h"
#include "platform/foundation/Clock.h"
#include "protocol/base/Base64.h"
#include "protocol/room/RoomSocket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <functional>
#include <thread>

using namespace roomtest;
namespace pr = peers::room;
using peers::PayloadWriter;

namespace {

// A fire item as a screen fills it: the item, the sender, its value and the receiver's class.
_TFireItem fireItem(int index, int userId, int value, int senderClass) {
    _TFireItem item;
    // The record is later compared as raw bytes, so padding and unused fields need a fixed value
    // too.
    std::memset(&item, 0, sizeof(item));
    item.nItemIndex = index;
    item.nFromUserID = userId;
    item.nValue = value;
    item.nSenderClass = senderClass;
    item.nCount = 1;
    item.nCount2 = 1;
    item.nSpare6 = 1;
    item.nLastFlag = 1;
    return item;
}

std::string b64(std::string_view bytes) { return Base64Encode(bytes); }

// The local time text of the installed clock, as the requests write it.
std::string timeText() {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(platform::Clock::current().wall().time_since_epoch());
    const std::time_t now = static_cast<std::time_t>(seconds.count());
    // ctime_r writes 26 bytes: 24 characters, a line feed and the closing zero. That is the full
    // width of the time field in the luxury gift.
    char text[64] = {};
    ::ctime_r(&now, text);
    return text;
}

// A connected room client: the user 1000 ("我的名字", manager level 50) in room 50001
// ("大厅"), with the user 2002 ("张三") in the room.
class RoomRequests : public ::testing::Test {
protected:
    void SetUp() override {
        Recorder::instance().clear();
        RoomSocket_Init();
        RoomSocket_SetCallback(&Recorder::Callback);
        RoomSocket_SetRoomInfo(peer.host(), peer.port(), 50001, "");
        RoomSocket_SetUserInfo("1000", "pw");
        ASSERT_EQ(RoomSocket_ConnectServer(peer.host(), peer.port()), 0);
        // The user list can only be sent once the peer has accepted the client.
        ASSERT_TRUE(peer.waitClients(1));
        pr::User other;
        other.id = 2002;
        other.account = "zs";
        other.nick = "张三";
        peer.send(pr::usersEnter({other}));
        // The report shows that the user has been entered. Without this wait a gift to 2002 could
        // run before the room knows the receiver.
        ASSERT_TRUE(Recorder::instance().waitCount(1));
        // These values are written straight into the client's own records. No room key was sent,
        // so no enter request has gone out and the first frame of a test has index 0.
        CUserInfo* me = RoomSocket_GetMyUserInfo();
        me->m_sName = "我的名字";
        me->m_nManagerLevel = 50;
        RoomSocket_GetRoomInfo()->m_sRoomName = "大厅";
    }
    // Closes the client while the peer, a member of the fixture, still exists.
    void TearDown() override { RoomSocket_Uninit(); }

    // Runs the request and returns the frame it sent (the next one the peer captured).
    std::optional<peers::Frame> sent(const std::function<void()>& request) {
        // The index is taken before the request runs; afterwards the frame might already be
        // counted. This holds only while nothing else is sending and the request makes one frame.
        const size_t index = peer.frameCount();
        request();
        return peer.waitFrame(index);
    }

    peers::TcpPeer peer;
    // Time stands still unless a test moves it, so timeText and the request that runs later give
    // the same text.
    platform::ScopedManualClock clock;
};

// The text holds characters that XML must escape as well as Chinese ones, so both the escaping and
// the GBK conversion show in the expected payload.
_TChatFontInfo font() {
    _TChatFontInfo f;
    f.sFromName = "张三";
    f.sToName = "李四";
    f.sFa = "fa";
    f.bBold = true;
    f.nColor = 255;
    f.sCharContent = "a<b&c>你好";
    f.sSendTp = "10";
    f.nFromUserID = 1000;
    f.nToUserID = 2002;
    f.sFontName = "Times New Roman";
    f.nFontSize = 12;
    f.nSendRp = 3;
    f.nSendType = -1;
    return f;
}

// A request and the frame it must give. Numbered requests take the next sequence number, the
// others carry 0; the payload leaves out the 16-byte header.
struct RequestCase {
    const char* name;
    std::function<void()> request;
    uint32_t command;
    bool numbered;
    std::string payload;
};

TEST_F(RoomRequests, EveryRequestByteForByte) {
    // Names travel as Base64 of their GBK bytes, while the message itself is plain GBK with < and
    // & escaped.
    const std::string chatXml = "<Log><Fr>" + pr::base64Gbk("张三") +
                                "</Fr><Fa>fa</Fa><B>1</B><I>0</I><U>0</U><FC>255</FC><Tx>" +
                                pr::gbk("a&lt;b&amp;c&gt;你好") + "</Tx><Tp>10</Tp><To>" + pr::base64Gbk("李四") +
                                "</To><CF>1000</CF><CT>2002</CT><Ft>Times New Roman</Ft><Fs>12</Fs><Rp>3</Rp></Log>";
    const std::string speakerXml =
        "<Log><Fr>" + pr::base64Gbk("张三") + "</Fr><Fa>fa</Fa><B>1</B><I>0</I><U>0</U><FC>255</FC><Tx>" +
        pr::gbk("喇叭&amp;") +
        "</Tx><Rd>1000</Rd><To>所有人</To><CF>1000</CF><CT>2002</CT>"
        "<Ft>Times New Roman</Ft><Fs>12</Fs><Rt>1</Rt><PFID>1</PFID><FID>1000</FID><ER>1</ER></Log>";
    const std::string noticeXml =
        "<?xml version=\"1.0\" encoding=\"GB2312\"?><TempLog><B>1</B><I>0</I><U>0</U><FC>000000</FC><Si>14</Si>"
        "<Ff>宋体</Ff><Fa></Fa><Ac>000000</Ac><Tx>" +
        pr::base64Gbk("通知") + "</Tx></TempLog>";
    const std::string time = timeText();
    const std::string name = b64("我的名字");  // 12 bytes: no cut
    const std::string room = b64("大厅");
    _TFireItem item = fireItem(502, 1000, 300, 2);
    std::strcpy(item.szText2, "second");
    std::string itemBytes(reinterpret_cast<const char*>(&item), sizeof(item));
    std::string fireExpected = itemBytes;
    // Writes a text into a field of fixed width, cutting it or filling it up with zeros, so the
    // total length stays the same and later offsets remain valid.
    auto put = [](std::string& s, size_t offset, const std::string& field, size_t width) {
        s.replace(offset, width, (field + std::string(width, '\0')).substr(0, width));
    };
    auto putInt = [](std::string& s, size_t offset, int32_t v) {
        std::string b;
        peers::putU32(b, static_cast<uint32_t>(v));
        s.replace(offset, 4, b);
    };
    // SendFireItem sends the caller's record as it is, apart from these fields: the value at 52 is
    // cleared, the client's own user number and room number go in at 60 and 64, and the two names
    // at 92 and 142.
    putInt(fireExpected, 52, 0);
    putInt(fireExpected, 60, 1000);
    putInt(fireExpected, 64, 50001);
    put(fireExpected, 92, name, 50);
    put(fireExpected, 142, room, 50);
    // SendFireItemEx builds its own record instead, so the expectation starts from zeros and gets
    // only the fields that are carried over.
    std::string fireEx(336, '\0');
    fireEx.replace(1, 50, itemBytes.substr(1, 50));
    for (auto [offset, value] : std::vector<std::pair<size_t, int32_t>>{
             {52, 1}, {56, 502}, {60, 1000}, {64, 50001}, {72, 300}, {76, 2}, {80, 1}, {260, 3}, {264, 3}, {332, 1}})
        putInt(fireEx, offset, value);
    put(fireEx, 92, name, 50);
    put(fireEx, 142, room, 50);
    // The fields join up: 192 + 12 gives 204, where the second text starts. Only the first 12
    // characters of the time fit, which ends it after the first digit of the hour.
    put(fireEx, 192, time.substr(0, 12), 12);
    put(fireEx, 204, "second", 52);
    // The address contains & to check the escaping. In the expected XML the user name is Base64 of
    // GBK, but the text is Base64 of its UTF-8 bytes; fields left unset come out as 0 or empty.
    CVoiceInfo voice;
    voice.m_nTopicID = 7;
    voice.m_nVoiceIndex = 8;
    voice.m_sUserID = "1000";
    voice.m_sUserName = "我";
    voice.m_sUrl = "http://a/b?x=1&y=2";
    voice.m_sTxt = "文字";
    voice.m_sSeconds = "5";
    voice.m_nWidth = 3;
    const std::string voiceXml =
        "<voice><head><topicID>7</topicID><voiceindex>8</voiceindex><parent>0</parent>"
        "<useruseridx>1000</useruseridx><userusername>" +
        pr::base64Gbk("我") + "</userusername><url>http://a/b?x=1&amp;y=2</url><txt>" + b64("文字") +
        "</txt><date></date><seconds>5</seconds><width>3</width><height>0</height><type>0</type>"
        "<AtUseridx></AtUseridx><AtUserName></AtUserName><image></image></head></voice>";
    // The send type selects the command: 5 goes out as the big loudspeaker, 4 as the small one.
    _TChatFontInfo big = font();
    big.nSendType = 5;
    _TChatFontInfo small = font();
    small.nSendType = 4;
    // Both loudspeakers send the same body.
    const auto speakerPayload = PayloadWriter()
                                    .u8(1)
                                    .text("1000", 20)
                                    .zeros(3)
                                    .u32(static_cast<uint32_t>(speakerXml.size()))
                                    .bytes(speakerXml)
                                    .payload();

    // Payloads are written field by field, with gaps as zeros. In the luxury gift the fields up to
    // the time take 44 + 50 + 50 + 26 = 170 bytes, and zeros fill it up to 348. The offsets given
    // to pr::fields count from the start of the frame, so after substr(16) the value at 20 stands
    // at byte 4 of the payload. SendFireItem gets a heap copy because it takes the record over;
    // SendFireItemEx only gets a pointer to the local item.
    const RequestCase cases[] = {
        {"chat", [] { RoomSocket_SendMessage(font(), 1, 0); }, ROOM_CMD_CHAT, false,
         PayloadWriter()
             .u8(1)
             .text("2002", 20)
             .zeros(3)
             .u32(static_cast<uint32_t>(chatXml.size()))
             .bytes(chatXml)
             .payload()},
        {"small loudspeaker", [&] { RoomSocket_SendBroadCast(small, "喇叭&", "1000", 1, 1); }, ROOM_CMD_SMALL_BROADCAST,
         false, speakerPayload},
        {"big loudspeaker", [&] { RoomSocket_SendBroadCast(big, "喇叭&", "1000", 1, 1); }, ROOM_CMD_BIG_BROADCAST,
         false, speakerPayload},
        {"notice", [] { RoomSocket_SendTempPost("通知", 1); }, ROOM_CMD_TEMP_POST, true,
         PayloadWriter().u8(1).zeros(3).i32(1000).text(noticeXml, 1000).payload()},
        {"colour word", [] { RoomSocket_SendColourBar(9, 2002); }, ROOM_CMD_COLOR_WORD, false,
         PayloadWriter().zeros(4).i32(9).i32(1000).i32(2002).zeros(24).payload()},
        {"hang-up", [] { RoomSocket_SendHangupMsg(0); }, ROOM_CMD_HANGUP, false,
         PayloadWriter().i32(0).i32(1000).payload()},
        {"user search", [] { RoomSocket_SearchUserByUserId(2002, 2, 1); }, ROOM_CMD_SEARCH_USER, true,
         PayloadWriter().zeros(4).i32(2002).i32(1000).zeros(20).i32(2).i32(1).payload()},
        {"gift", [] { RoomSocket_ConferItem(501, 2002, 3); }, ROOM_CMD_GIFT, true,
         PayloadWriter().u8(1).zeros(3).i32(501).zeros(16).i32(2002).zeros(16).i32(3).zeros(28).payload()},
        {"luxury gift", [] { RoomSocket_ConferItemLuxurious(2001, 2002, 1); }, ROOM_CMD_LUXURY_GIFT, true,
         PayloadWriter()
             .i32(2001)
             .zeros(8)
             .i32(1000)
             .i32(2002)
             .zeros(16)
             .i32(1)
             .i32(0)
             .text(name, 50)
             .text(b64("张三"), 50)
             .text(time, 26)
             .zeros(348 - 170)
             .payload()},
        {"world prop", [] { RoomSocket_SendWorldProps(2002, "世界", 3003, "远方", 2, 1); }, ROOM_CMD_LUXURY_GIFT, true,
         PayloadWriter()
             .i32(2002)
             .zeros(8)
             .i32(1000)
             .i32(3003)
             .zeros(16)
             .i32(1)
             .i32(0)
             .text(pr::base64Gbk("我的名字"), 50)
             .text(pr::base64Gbk("远方"), 50)
             .text(time.substr(0, 12), 12)
             .text(pr::gbk("世界"), 50)
             .zeros(50)
             .u8(1)
             .zeros(3)
             .i32(2)
             .zeros(8)
             .i32(1)
             .i32(3)
             .zeros(60)
             .i32(1)
             .i32(1)
             .payload()},
        {"fire item", [&] { RoomSocket_SendFireItem(new _TFireItem(item)); }, ROOM_CMD_FIRE_ITEM, true, fireExpected},
        {"fire item, field by field", [&] { RoomSocket_SendFireItemEx(&item); }, ROOM_CMD_FIRE_ITEM, true, fireEx},
        {"debate post", [&] { RoomSocket_SendTalkMessage(voice); }, ROOM_CMD_TALK_VOICE, false,
         PayloadWriter().i32(1).zeros(8).u32(static_cast<uint32_t>(voiceXml.size())).bytes(voiceXml).payload()},
        {"older posts", [] { RoomSocket_LoadMoreTalkMessage(7, 1, 20); }, ROOM_CMD_TALK_MORE_POSTS, false,
         pr::fields(ROOM_CMD_TALK_MORE_POSTS, 56, {{20, 7}, {24, 1}, {28, 20}}).substr(16)},
        {"vote", [] { RoomSocket_DoTalkVote(7, 1000, 2); }, ROOM_CMD_TALK_VOTE, false,
         pr::fields(ROOM_CMD_TALK_VOTE, 56, {{20, 7}, {28, 1000}, {32, 2}, {52, 4}}).substr(16)},
        {"final vote", [] { RoomSocket_DoTalkVoteFinal(7, 1); }, ROOM_CMD_TALK_VOTE_FINAL, false,
         pr::fields(ROOM_CMD_TALK_VOTE_FINAL, 56, {{20, 7}, {32, 1}}).substr(16)},
        {"follow", [] { RoomSocket_DoTalkFans(2002); }, ROOM_CMD_TALK_FANS, false,
         pr::fields(ROOM_CMD_TALK_FANS, 56, {{28, 2002}}).substr(16)},
        {"fan relation", [] { RoomSocket_DoGetTalkFansInfo(2002); }, ROOM_CMD_TALK_FANS_INFO, false,
         pr::fields(ROOM_CMD_TALK_FANS_INFO, 56, {{28, 2002}}).substr(16)},
        {"lucky bags", [] { RoomSocket_DoTalkCoinBag(5, 4); }, ROOM_CMD_TALK_COIN_BAG, false,
         pr::fields(ROOM_CMD_TALK_COIN_BAG, 56, {{20, 4}, {32, 5}}).substr(16)},
        {"bag contents", [] { RoomSocket_DoGetBagInfo(); }, ROOM_CMD_TALK_BAG_INFO, false, ""},
        {"debate level", [] { RoomSocket_DoUpdateTalkLevel(2002); }, ROOM_CMD_TALK_LEVEL, false,
         pr::fields(ROOM_CMD_TALK_LEVEL, 56, {{32, 2002}}).substr(16)},
        {"host fans", [] { RoomSocket_DoGetGangzhuFans(2002); }, ROOM_CMD_TALK_HOST_FANS, false,
         pr::fields(ROOM_CMD_TALK_HOST_FANS, 56, {{28, 2002}}).substr(16)},
    };
    // Starts at 0, so the first numbered request must carry at least 1. The numbers only have to
    // grow, and the unnumbered requests in between must not reset them.
    uint32_t lastSequence = 0;
    for (const RequestCase& c : cases) {
        // One request at a time, each waiting for its frame, so a frame cannot be matched with the
        // wrong row.
        auto frame = sent(c.request);
        ASSERT_TRUE(frame.has_value()) << c.name;
        EXPECT_EQ(frame->command, c.command) << c.name;
        EXPECT_EQ(frame->length, 16 + c.payload.size()) << c.name;
        EXPECT_EQ(frame->payload, c.payload) << c.name;
        if (c.numbered) {
            EXPECT_GT(frame->sequence, lastSequence) << c.name;
            lastSequence = frame->sequence;
        } else {
            EXPECT_EQ(frame->sequence, 0u) << c.name;
        }
    }
}

// Proving that nothing was sent would need a long wait. Instead a last request that does go out
// serves as a marker: frames arrive in order, so any earlier one would have taken index 0.
TEST_F(RoomRequests, RequestsThatAreNotSent) {
    RoomSocket_GetMyUserInfo()->m_nManagerLevel = 49;
    RoomSocket_SendTempPost("通知", 1);             // below level 50
    RoomSocket_ConferItemLuxurious(2001, 4444, 1);  // receiver not in the room
    // 40 bytes become 56 characters in Base64, more than the 50 bytes of the name field.
    RoomSocket_GetMyUserInfo()->m_sName = std::string(40, 'n');
    _TFireItem* item = new _TFireItem(fireItem(510, 1000, 1, 0));
    RoomSocket_SendFireItem(item);  // the uncut nickname is too long; the record is freed
    // Cleared last, so that the requests before it are refused for their own reasons.
    RoomSocket_GetMyUserInfo()->m_sID.clear();
    RoomSocket_SendHangupMsg(0);     // no own user number
    RoomSocket_SendColourBar(1, 2);  // this one goes out
    auto frame = peer.waitFrame(0);
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->command, ROOM_CMD_COLOR_WORD);
    EXPECT_EQ(peer.frameCount(), 1u);
}

TEST_F(RoomRequests, LongTextsAreCutOnCharacterBoundaries) {
    RoomSocket_GetMyUserInfo()->m_sName = "一二三四五六七八";  // 24 bytes in UTF-8, 16 in GBK
    // The nickname is limited to 20 bytes before encoding. That would split the seventh character,
    // so six of them, 18 bytes, are kept and become 24 characters of Base64 in the field at 44.
    auto frame = sent([] { RoomSocket_ConferItemLuxurious(2001, 2002, 1); });
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(Base64Decode(peers::readText(frame->payload, 44, 50)), "一二三四五六");  // 18 bytes, not 20
    std::string longMessage;
    for (int i = 0; i < 30; ++i) longMessage += "字";
    frame = sent([&] { RoomSocket_SendWorldProps(2002, longMessage.c_str(), 2002, "张三", 0, 1); });
    ASSERT_TRUE(frame.has_value());
    // The message field starts at 156 and is 50 wide. Thirty characters take 60 bytes in GBK, so
    // 25 of them fit exactly.
    EXPECT_EQ(frame->payload.substr(156, 50), pr::gbk(longMessage).substr(0, 50));
    std::string longNotice(2000, 'x');
    frame = sent([&] { RoomSocket_SendTempPost(longNotice.c_str(), 1); });
    ASSERT_TRUE(frame.has_value());
    // Flag, padding and user number take 8 bytes, the XML area 1000 and the header 16, which makes
    // 1024.
    EXPECT_EQ(frame->length, 1024u);
    const std::string xml = peers::readText(frame->payload, 8, 1000);
    // The text has to be shortened before it is put into the XML; cutting the finished XML would
    // lose the closing tags.
    EXPECT_NE(xml.find("</Tx></TempLog>"), std::string::npos);
}

// Three sources write to one connection at once: two threads with requests and the client's
// answers to pings. Frames must stay whole, and the numbers must follow the order in which the
// frames were sent.
TEST_F(RoomRequests, TwoSendersAndPingAnswersNeverInterleave) {
    constexpr int kLines = 200;
    constexpr int kPings = 200;
    std::thread a([] {
        // The same message each time, so the captured chat frames can be compared with one
        // another.
        for (int i = 0; i < kLines; ++i) RoomSocket_SendMessage(font(), 0, 0);
    });
    std::thread b([] {
        for (int i = 0; i < kLines; ++i) RoomSocket_SearchUserByUserId(i, 1, 1);
    });
    for (int i = 0; i < kPings; ++i) peer.send(pr::ping());
    a.join();
    b.join();
    // The index counts from 0, so kPings - 1 waits for the last answer; the same goes for the two
    // kinds of request below.
    ASSERT_TRUE(peer.waitCommand(ROOM_CMD_HEARTBEAT, peers::kDefaultWait, kPings - 1).has_value());
    ASSERT_TRUE(peer.waitCommand(ROOM_CMD_CHAT, peers::kDefaultWait, kLines - 1).has_value());
    ASSERT_TRUE(peer.waitCommand(ROOM_CMD_SEARCH_USER, peers::kDefaultWait, kLines - 1).has_value());
    // Mixed bytes would put part of one frame where the peer expects the length of another.
    EXPECT_EQ(peer.badLengthCount(), 0u);
    const auto frames = peer.frames();
    const std::string chatPayload = [&] {
        for (const auto& f : frames)
            if (f.command == ROOM_CMD_CHAT) return f.payload;
        return std::string();
    }();
    uint32_t lastSequence = 0;
    for (const auto& f : frames) {
        if (f.command == ROOM_CMD_CHAT) {
            EXPECT_EQ(f.payload, chatPayload);
        }
        // Chat frames are left out because they are not numbered and would break the rising order
        // with their 0.
        if (f.command == ROOM_CMD_HEARTBEAT || f.command == ROOM_CMD_SEARCH_USER) {
            EXPECT_GT(f.sequence, lastSequence);  // numbers in send order over both threads
            lastSequence = f.sequence;
        }
    }
    // 400 requests and 200 answers make 600 frames, with nothing lost or sent twice.
    EXPECT_EQ(peer.frameCount(), static_cast<size_t>(2 * kLines + kPings));
}

TEST(RoomFlat, EveryFunctionFailsWithoutClient) {
    // Removes a client that an earlier test may have left, since the functions share one per
    // process.
    RoomSocket_Uninit();
    std::map<std::string, CUserInfo*> users;
    std::list<CUserInfo*> queue;
    std::list<CVoiceInfoPtr> voices;
    int seats[3] = {};
    const auto mutex = std::make_shared<CMutex>();
    const _TChatFontInfo f;
    const CVoiceInfo v;
    _TFireItem item{};
    // The names only serve the failure message, because the calls themselves look alike once they
    // are stored as functions.
    const std::vector<std::pair<const char*, std::function<int()>>> calls = {
        {"SetCallback", [] { return RoomSocket_SetCallback(&Recorder::Callback); }},
        {"SetMutex", [&] { return RoomSocket_SetMutex(mutex); }},
        {"SetHiddenItemList", [] { return RoomSocket_SetHiddenItemList({1}); }},
        {"SetRoomInfo", [] { return RoomSocket_SetRoomInfo("127.0.0.1", 1, 2, ""); }},
        {"SetUserInfo", [] { return RoomSocket_SetUserInfo("1", "2"); }},
        {"SetGuestLogin", [] { return RoomSocket_SetGuestLogin(1); }},
        {"ConnectServer", [] { return RoomSocket_ConnectServer("127.0.0.1", 1); }},
        {"GetUserList", [&] { return RoomSocket_GetUserList(users); }},
        {"GetAdminList", [&] { return RoomSocket_GetAdminList(users); }},
        {"GetAnchorList", [&] { return RoomSocket_GetAnchorList(seats); }},
        {"GetMacList", [&] { return RoomSocket_GetMacList(queue); }},
        {"GetVoiceList", [&] { return RoomSocket_GetVoiceList(voices); }},
        {"SendMessage", [&] { return RoomSocket_SendMessage(f, 0, 0); }},
        {"SendBroadCast", [&] { return RoomSocket_SendBroadCast(f, "a", "1", 1, 0); }},
        {"SendTempPost", [] { return RoomSocket_SendTempPost("a", 1); }},
        {"SendColourBar", [] { return RoomSocket_SendColourBar(1, 2); }},
        {"SendHangupMsg", [] { return RoomSocket_SendHangupMsg(0); }},
        {"ConferItem", [] { return RoomSocket_ConferItem(1, 2, 3); }},
        {"ConferItemLuxurious", [] { return RoomSocket_ConferItemLuxurious(1, 2, 3); }},
        {"SendWorldProps", [] { return RoomSocket_SendWorldProps(1, "a", 2, "b", 1, 1); }},
        {"SendFireItem", [] { return RoomSocket_SendFireItem(new _TFireItem{}); }},
        {"SendFireItemEx", [&] { return RoomSocket_SendFireItemEx(&item); }},
        {"SearchUserByUserId", [] { return RoomSocket_SearchUserByUserId(1, 1, 1); }},
        {"SendTalkMessage", [&] { return RoomSocket_SendTalkMessage(v); }},
        {"LoadMoreTalkMessage", [] { return RoomSocket_LoadMoreTalkMessage(1, 2, 3); }},
        {"DoTalkVote", [] { return RoomSocket_DoTalkVote(1, 2, 3); }},
        {"DoTalkVoteFinal", [] { return RoomSocket_DoTalkVoteFinal(1, 2); }},
        {"DoGetTalkFansInfo", [] { return RoomSocket_DoGetTalkFansInfo(1); }},
        {"DoTalkFans", [] { return RoomSocket_DoTalkFans(1); }},
        {"DoTalkCoinBag", [] { return RoomSocket_DoTalkCoinBag(1, 2); }},
        {"DoGetBagInfo", [] { return RoomSocket_DoGetBagInfo(); }},
        {"DoUpdateTalkLevel", [] { return RoomSocket_DoUpdateTalkLevel(1); }},
        {"DoGetGangzhuFans", [] { return RoomSocket_DoGetGangzhuFans(1); }},
    };
    for (const auto& [name, call] : calls) EXPECT_EQ(call(), -1) << name;
    // Functions that return a pointer report the missing client with null instead of -1.
    EXPECT_EQ(RoomSocket_GetMyUserInfo(), nullptr);
    EXPECT_EQ(RoomSocket_GetRoomInfo(), nullptr);
    EXPECT_EQ(RoomSocket_FindUser(1), nullptr);
    // Uninit is the exception: it succeeds without a client, so it can be called repeatedly.
    EXPECT_EQ(RoomSocket_Uninit(), 0);
}

TEST(RoomFlat, SettersAndReaders) {
    RoomSocket_Init();
    RoomSocket_SetGuestLogin(1);
    RoomSocket_SetUserInfo("1000", "pw");  // clears the guest flag again
    RoomSocket_SetRoomInfo("127.0.0.1", 9000, 0x100000007LL, "rpw");
    CUserInfo* me = RoomSocket_GetMyUserInfo();
    ASSERT_NE(me, nullptr);
    EXPECT_EQ(me->m_sID, "1000");
    CRoomInfo* room = RoomSocket_GetRoomInfo();
    // The record keeps the full 64-bit number, here above the 32-bit range, even though the enter
    // request sends only the low half.
    EXPECT_EQ(room->m_nRoomID, 0x100000007LL);
    EXPECT_EQ(room->m_sServerIP, "127.0.0.1");
    EXPECT_EQ(RoomSocket_ConnectServer(std::string(128, '1').c_str(), 9000), -1);  // too long: empty address
    RoomSocket_Uninit();
}

TEST(RoomNoticeRecord, TravelsWithItsReport) {
    // The record travels with the report and belongs to its receiver.
    Recorder::instance().clear();
    // Made directly and fed by hand, so this test needs neither a connection nor the shared
    // client.
    auto client = std::make_unique<CRoomSocket>();
    client->SetCallback(&Recorder::Callback);
    client->SetUserInfo("1000", "");
    feed(*client, pr::tempPost(1, 2, "通知"));
    ASSERT_TRUE(Recorder::instance().waitCount(1));
    const auto events = Recorder::instance().events();
    EXPECT_EQ(events[0].code, ROOM_MSG_NOTICE);
    // The record must be there before its text is read, so this check ends the test on failure.
    ASSERT_TRUE(events[0].notice);
    EXPECT_STREQ(events[0].notice->szcon, "通知");
    Recorder::instance().clear();
}

// The receiver of a luxury gift leaves and comes back on the receive thread while the screen
// keeps sending it gifts: the request never reads a record that the leave deleted.
TEST(RoomRequestsRace, LuxuryGiftWhileTheReceiverLeaves) {
    auto client = makeClient("1000");
    pr::User receiver;
    receiver.id = 2002;
    receiver.account = "zs";
    receiver.nick = "张三";
    // Both frames are built before the thread starts, which keeps the loop down to handling them
    // and makes an overlap with the gift requests more likely.
    const peers::Bytes enter = pr::usersEnter({receiver});
    const peers::Bytes leave = pr::userLeave(2002);
    std::atomic<bool> done{false};
    std::thread receiveThread([&] {
        for (int i = 0; i < 3000; ++i) {
            feed(*client, enter);
            // Leaving comes second in each round, so the receiver is gone from the room when the
            // thread ends; the last check relies on that.
            feed(*client, leave);
        }
        done = true;
    });
    int sent = 0;
    while (!done.load()) {
        // The result is not checked, because the receiver may or may not be in the room at this
        // moment. What counts is that the lookup and the use of the record do not overlap with its
        // deletion.
        client->ConferItemLuxurious(2001, 2002);
        ++sent;
    }
    receiveThread.join();
    EXPECT_GT(sent, 0);
    // The user list is keyed by the number written as text.
    EXPECT_EQ(client->m_pRoomInfo->m_mapUserList.count("2002"), 0u);
}

}  // namespace
