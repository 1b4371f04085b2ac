// The debate chat message record's two JSON readers, and the room debate record built from the
// room client's topic record.

#include "base/CBuffer.h"
#include "core/models/BriskoChatMessage.h"
#include "core/models/BriskoRoomInfo.h"
#include "peers/chat/RoomPeer.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Charset.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Value.h"
#include "protocol/room/CRoomSocket.h"
#include "protocol/room/RoomCommands.h"
#include "protocol/room/RoomMessages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

namespace {

// Turns UTF-8 into GB18030 and then base64, the form in which the history reader gets "username"
// and "txt". The conversion result is dereferenced unchecked, so the argument must be valid UTF-8.
std::string b64gb(const std::string& utf8) { return platform::base64Encode(*platform::utf8ToGb18030(utf8)); }

// A text that does not parse is reported without stopping the test: the caller goes on with a
// default Value, and its own checks then fail as well.
platform::Value json(const std::string& text) {
    auto v = platform::Value::fromJson(text);
    EXPECT_TRUE(v.has_value()) << text;
    return v ? *v : platform::Value();
}

}  // namespace

TEST(BriskoChatMessage, PlainRecordIsEmpty) {
    BriskoChatMessage m;
    EXPECT_EQ(m.showType, 0);
    EXPECT_EQ(m.roomidx, 0);
    EXPECT_FALSE(m.isSelfRead);
    EXPECT_TRUE(m.messageContent.empty());
    EXPECT_TRUE(m.atUserName.empty());
    EXPECT_EQ(m.voiceData, nullptr);
}

// The "type" member decides showType by itself when it is "1", "2", "3" or "1000", giving 0, 1, 2
// and 3. When it is absent, JSON null or unknown ("5"), the text decides: 1 with a "txt", 0
// without. For "1000" the content is the fixed deletion notice, whether or not a text came along.
TEST(BriskoChatMessage, HistoryKinds) {
    const std::string text = b64gb("你好");
    struct Case {
        const char* type;  // JSON text of the "type" member, nullptr for none
        bool withText;
        int showType;
        const char* content;
    } cases[] = {
        {"\"1\"", true, 0, "你好"},
        {"\"2\"", false, 1, ""},
        {"\"3\"", true, 2, "你好"},
        {"\"1000\"", true, 3, "这条消息被删除了!"},
        {"\"1000\"", false, 3, "这条消息被删除了!"},
        {nullptr, true, 1, "你好"},
        {nullptr, false, 0, ""},
        {"null", true, 1, "你好"},
        {"null", false, 0, ""},
        {"\"5\"", true, 1, "你好"},
        {"\"5\"", false, 0, ""},
    };
    for (const Case& c : cases) {
        // The numbers are sent as JSON strings, so the reader has to convert them: "305" must come
        // out as the integer 305. A voice address is present in each case, yet it does not affect
        // showType here, unlike in the comment reader.
        std::string doc = "{\"topicID\":\"305\",\"useridx\":\"2002\",\"username\":\"" + b64gb("张三") +
                          "\",\"voiceurl\":\"http://v/1.mp3\",\"date\":\"2014-05-01 20:00:00\",\"seconds\":\"12\","
                          "\"cash\":\"3\",\"level\":\"4\",\"parent\":\"2\",\"faceurl\":\"http://f\",\"sidx\":\"1\","
                          "\"height\":\"40\",\"width\":\"30\",\"isread\":\"1\"";
        if (c.withText) doc += ",\"txt\":\"" + text + "\"";
        // The table entry is raw JSON with its own quotes, which is how null goes in as a JSON
        // null and not as the string "null".
        if (c.type != nullptr) doc += std::string(",\"type\":") + c.type;
        doc += "}";
        SCOPED_TRACE(doc);
        auto m = BriskoChatMessage::initWithDictionary(json(doc));
        ASSERT_TRUE(m);
        EXPECT_EQ(m->showType, c.showType);
        EXPECT_EQ(m->messageContent, c.content);
        EXPECT_EQ(m->topicID, 305);
        EXPECT_EQ(m->uid, 2002);
        // "useridx" is kept twice, as the number uid and unchanged as the string idx.
        EXPECT_EQ(m->idx, "2002");
        EXPECT_EQ(m->userName, "张三");
        EXPECT_EQ(m->voiceURL, "http://v/1.mp3");
        EXPECT_EQ(m->recordTime, "12");
        EXPECT_EQ(m->giftCount, 3);
        EXPECT_EQ(m->level, 4);
        EXPECT_EQ(m->parent, 2);
        // "sidx" counts from one and index from zero, so "1" gives 0. An absent "sidx" reads as 0
        // and therefore gives -1, which the next test checks.
        EXPECT_EQ(m->index, 0);
        EXPECT_EQ(m->picHeight, 40);
        EXPECT_EQ(m->picWidth, 30);
        // "isread" feeds isSelfRead alone; isRead stays false even though the record says "1".
        EXPECT_TRUE(m->isSelfRead);
        EXPECT_FALSE(m->isRead);
    }
}

TEST(BriskoChatMessage, HistoryBadFieldsAndMissingKeys) {
    // The two rows fail at different stages. The first is not base64 at all; the second decodes,
    // but 81 20 and ff ff are not valid GB18030. Either way the field ends up empty and the record
    // is still built.
    struct Case {
        std::string username;
        std::string txt;
    } cases[] = {
        {"!!not base64!!", "%%%"},
        {platform::base64Encode(std::string("\x81\x20", 2)), platform::base64Encode(std::string("\xff\xff", 2))},
    };
    for (const Case& c : cases) {
        auto m = BriskoChatMessage::initWithDictionary(
            json("{\"username\":\"" + c.username + "\",\"txt\":\"" + c.txt + "\",\"type\":\"2\"}"));
        ASSERT_TRUE(m);
        EXPECT_TRUE(m->userName.empty());
        EXPECT_TRUE(m->messageContent.empty());
        EXPECT_EQ(m->index, -1);  // no "sidx"
        EXPECT_EQ(m->topicID, 0);
        EXPECT_TRUE(m->voiceURL.empty());
    }
}

// Comments are encoded differently from history: the name is plain text, "voicetext" is base64 of
// UTF-8 with no GB18030 step, and "index" is taken unchanged, so "3" stays 3. showType follows the
// voice address: 1 when it is empty or a blank, 0 otherwise.
TEST(BriskoChatMessage, Comments) {
    const std::string said = platform::base64Encode(std::string("说得好"));
    struct Case {
        const char* url;
        int showType;
    } cases[] = {{"", 1}, {" ", 1}, {"http://v/2.mp3", 0}};
    for (const Case& c : cases) {
        auto m = BriskoChatMessage::initWithCommentDictionary(json(
            std::string("{\"topicID\":7,\"index\":\"3\",\"useridx\":\"55\",\"username\":\"李四\",\"voiceurl\":\"") +
            c.url +
            "\",\"date\":\"2014-05-01 20:00:00\",\"seconds\":\"9\",\"level\":\"2\",\"faceurl\":\"f\",\"voicetext\":\"" +
            said + "\"}"));
        ASSERT_TRUE(m);
        EXPECT_EQ(m->showType, c.showType) << c.url;
        EXPECT_EQ(m->messageContent, "说得好");
        EXPECT_EQ(m->index, 3);
        EXPECT_EQ(m->uid, 55);
        EXPECT_EQ(m->userName, "李四");
        EXPECT_TRUE(m->isRead);
        EXPECT_TRUE(m->isSelfRead);
    }
    // The byte c3 needs a continuation byte and 28 is not one, so the decoded text is refused as
    // UTF-8 and left empty. The missing "voiceurl" counts as no voice, hence showType 1.
    auto bad = BriskoChatMessage::initWithCommentDictionary(
        json("{\"voicetext\":\"" + platform::base64Encode(std::string("\xc3\x28", 2)) + "\"}"));
    EXPECT_TRUE(bad->messageContent.empty());
    EXPECT_EQ(bad->showType, 1);
}

TEST(BriskoRoomInfo, SlotsKeepTheirValidPrefix) {
    _TBriskoInfo t;
    // Zeroing the record makes the text slots that are not filled below read as empty strings.
    std::memset(&t, 0, sizeof t);
    t.nTopicID = 305;
    t.nUserIdx = 2002;
    // "红方" plus a cut character fills the 22-byte red slot with no NUL.
    std::string red = "红方红方红方";           // 18 bytes
    // 18 bytes plus 3 for the whole character plus 1 stray lead byte make 22. The reader must stop
    // at the slot's end and drop the stray byte, which leaves seven characters in 21 bytes.
    red += std::string("\xe6\x96\xb9\xe6", 4);  // "方" and the first byte of another
    // If the slot's size changed, the copy below would no longer fill it exactly and the case
    // without a NUL would go untested.
    ASSERT_EQ(red.size(), sizeof t.szTitleReds);
    std::memcpy(t.szTitleReds, red.data(), red.size());
    // Just the 49 letters are copied, without their terminator.
    std::memcpy(t.szTitleBlues, std::string(49, 'b').c_str(), 49);
    std::strcpy(t.szTime1, "2014-05-01 20:00:00");
    std::strcpy(t.szName, "主持");
    t.nVoteBlue = 7;
    t.nVoteRed = 12;
    t.nGZVote = 1;
    auto info = BriskoRoomInfo::fromBriskoInfo(t);
    EXPECT_EQ(info->titleRed, "红方红方红方方");
    EXPECT_EQ(info->titleBlue, std::string(49, 'b'));
    EXPECT_EQ(info->name, "主持");
    EXPECT_EQ(info->topicId, 305);
    EXPECT_EQ(info->userid, 2002);
    EXPECT_EQ(info->voteBlue, 7);
    EXPECT_EQ(info->voteRed, 12);
    EXPECT_EQ(info->nGZVote, 1);
    EXPECT_EQ(info->winSide, 0);
    EXPECT_TRUE(info->time2.empty());
    // The start time is complete, but the end time was never filled, and that alone makes the
    // record unusable.
    EXPECT_FALSE(briskoRoomInfoIsUsable(*info));
}

// The start time is judged by length and not parsed: 8 characters are enough, so the incomplete
// "2014-05-" passes while "2014-05" does not. An empty end time fails whatever the start is.
TEST(BriskoRoomInfo, HandOverTest) {
    struct Case {
        const char* time1;
        const char* time2;
        bool usable;
    } cases[] = {
        {"2014-05", "2014-05-01 21:00:00", false},  // 7 characters
        {"2014-05-", "2014-05-01 21:00:00", true},  // 8
        {"2014-05-01 20:00:00", "", false},         // missing end
        {"2014-05-01 20:00:00", "2014-05-01 21:00:00", true},
    };
    for (const Case& c : cases) {
        BriskoRoomInfo info;
        info.time1 = c.time1;
        info.time2 = c.time2;
        EXPECT_EQ(briskoRoomInfoIsUsable(info), c.usable) << c.time1 << " / " << c.time2;
    }
}

// The room client's topic record, as its callback hands it over; every other record is freed.
namespace {
// The callback is a plain function without captures, so it passes the record to the test through
// this global. It takes ownership of the topic record from the client.
std::unique_ptr<_TBriskoInfo> g_topic;
void keepTopic(int nMessage, int, int, void* pObject) {
    if (nMessage == ROOM_MSG_DEBATE_TOPIC)
        g_topic.reset(static_cast<_TBriskoInfo*>(pObject));
    else
        TakeRoomRecord(nMessage, pObject);
}
}  // namespace

// The room's topic message, as the room client hands it to the room screen, builds a record
// whose clock offset is the server's lag.
TEST(BriskoRoomInfo, TopicFromTheRoomClientGivesTheClockOffset) {
    // The manual clock holds time still, so the lag comes out as exactly 90 seconds however long
    // the test takes.
    platform::ScopedManualClock clock;
    const auto now = platform::Clock::current().wall();
    const std::string serverTime = platform::formatDate(now - std::chrono::seconds(90), "yyyy-MM-dd HH:mm:ss");
    // The server time may carry a fraction; both forms must give the same offset.
    for (const std::string& sent : {serverTime, serverTime + ".0"}) {
        SCOPED_TRACE(sent);
        CRoomSocket client;
        client.SetCallback(&keepTopic);
        client.SetUserInfo("1000", "");
        client.SetRoomInfo("127.0.0.1", 1, 18, "");
        const auto frame = peers::room::debateXml(
            ROOM_CMD_TALK_ROOM_INFO, 0,
            "<x><topic><time>" + sent +
                "</time><head><topicID>305</topicID><useridx>2002</useridx>"
                "<time1>2014-05-01 20:00:00</time1><time2>2014-05-01 21:00:00</time2></head></topic></x>");
        // The frame goes straight into SocketWork, so no connection is opened. The callback has to
        // run before that call returns, because the topic is collected right after it.
        CBuffer buffer(frame.data(), static_cast<uint32_t>(frame.size()));
        client.SocketWork(&buffer);
        // Moving the record out leaves the global empty, so a second round that delivers no topic
        // fails instead of passing on the first round's record.
        std::unique_ptr<_TBriskoInfo> topic = std::move(g_topic);
        ASSERT_TRUE(topic);
        auto info = BriskoRoomInfo::fromBriskoInfo(*topic);
        EXPECT_EQ(info->topicId, 305);
        EXPECT_TRUE(briskoRoomInfoIsUsable(*info));
        EXPECT_DOUBLE_EQ(briskoClockOffset(info->serverTime, now), 90.0);
    }
}

TEST(BriskoRoomInfo, OffsetOfServerTimes) {
    // The extra 700 ms show that the fraction of now is dropped before subtracting. 20:01:30.7
    // against 20:00:00 gives 90, not 90.7, and against 20:02:00 gives -30, not -29.3.
    const auto now =
        *platform::parseDate("2014-05-01 20:01:30", "yyyy-MM-dd HH:mm:ss") + std::chrono::milliseconds(700);
    EXPECT_DOUBLE_EQ(briskoClockOffset("2014-05-01 20:00:00", now), 90.0);
    EXPECT_DOUBLE_EQ(briskoClockOffset("2014-05-01 20:00:00.0", now), 90.0);
    EXPECT_DOUBLE_EQ(briskoClockOffset("2014-05-01 20:02:00", now), -30.0);
    // A time that cannot be parsed, the empty one included, counts as no offset.
    EXPECT_DOUBLE_EQ(briskoClockOffset("now", now), 0.0);
    EXPECT_DOUBLE_EQ(briskoClockOffset("", now), 0.0);
}
