/*
 * Feeds hand-built debate frames to a room client and checks the events it posts, along with the
 * topic and post list that stay in the client's room info. Fixed-offset frames come from
 * pr::fields and XML ones from pr::debateXml, whose form number decides how the body is read, so
 * one command can lead to different events. Each test makes a client, feeds it, then reads the
 * events from the shared Recorder, so the order of feeds is the order of the events.
 */
#include "RoomTestSupport.h"

#include "peers/chat/RoomPeer.h"
#include "protocol/room/RoomSocket.h"

#include <gtest/gtest.h>

using namespace roomtest;
namespace pr = peers::room;

namespace {

// Builds one post node in which the name, text and addressed user are base64 over GBK, while the
// numbers stay plain. The extra text goes in just before the closing tag, so a caller can add a
// field such as bGZ. The cash is fixed at 9, which lets a test tell a form that reads it from one
// that leaves it at 0.
std::string post(int index, const std::string& name, const std::string& extra = "") {
    return "<head><topicID>7</topicID><voiceindex>" + std::to_string(index) +
           "</voiceindex><parent>1</parent>"
           "<useruseridx>2002</useruseridx><userusername>" +
           pr::base64Gbk(name) + "</userusername><url>u</url><txt>" + pr::base64Gbk("说") +
           "</txt><date>d</date><seconds>5</seconds><isread>1</isread><cash>9</cash><level>3</level>"
           "<width>4</width><height>6</height><type>2</type><device>1</device><AtUseridx>1000</AtUseridx><AtUserName>" +
           pr::base64Gbk("我") + "</AtUserName><image>i</image>" + extra + "</head>";
}

// One table row: a frame and the single event it must cause. An empty text or ints is also
// checked, so the event must carry nothing there.
struct Reply {
    const char* name;
    peers::Bytes frame;
    int code, arg0, arg1;
    std::string text;
    std::vector<int> ints;
};

TEST(RoomDebate, RepliesPostTheirTabledCodes) {
    // Each pair in pr::fields is a byte offset and the value put there. The event need not keep
    // the frame's order: for "level", offsets 20, 24, 28 and 32 hold 1, 2, 3 and 4, yet the ints
    // are 1, 4, 2, 3. In "follow", the id at 24 travels as text while those at 28 and 32 become
    // the two arguments. "bag contents" gives 6 from its second item, not the sum 7, and a bag
    // with no matching item still posts an event, with 0.
    const Reply replies[] = {
        {"bet", pr::fields(ROOM_CMD_TALK_VOTE, 56, {{16, -3}}), ROOM_CMD_TALK_VOTE, -3, 0, "", {}},
        {"counts",
         pr::fields(ROOM_CMD_TALK_VOTE_COUNTS, 56, {{24, 11}, {28, 12}}),
         ROOM_CMD_TALK_VOTE_COUNTS,
         11,
         12,
         "",
         {}},
        {"final vote starts",
         pr::fields(ROOM_CMD_TALK_FINAL_VOTE_START, 16, {}),
         ROOM_CMD_TALK_FINAL_VOTE_START,
         1,
         0,
         "",
         {}},
        {"final vote", pr::fields(ROOM_CMD_TALK_VOTE_FINAL, 56, {{16, 2}}), ROOM_CMD_TALK_VOTE_FINAL, 2, 0, "", {}},
        {"result",
         pr::fields(ROOM_CMD_TALK_RESULT, 56, {{16, 1}, {24, 5}, {28, 6}, {32, 7}}),
         ROOM_CMD_TALK_RESULT,
         1,
         0,
         "",
         {1, 5, 6, 7}},
        {"follow refused", pr::fields(ROOM_CMD_TALK_FANS, 56, {{16, -1}}), ROOM_CMD_TALK_FANS, -1, 0, "", {}},
        {"follow",
         pr::fields(ROOM_CMD_TALK_FANS, 56, {{16, 1}, {24, 1000}, {28, 2002}, {32, 3}}),
         ROOM_CMD_TALK_FANS,
         2002,
         3,
         "1000",
         {}},
        {"fans",
         pr::fields(ROOM_CMD_TALK_FANS_INFO, 56, {{16, 4}, {28, 2002}, {32, 2}}),
         ROOM_CMD_TALK_FANS_INFO,
         2,
         4,
         "2002",
         {}},
        {"0x1319347",
         pr::fields(ROOM_CMD_TALK_USER_VALUES, 56, {{20, 1}, {24, 2002}, {32, 3}}),
         ROOM_CMD_TALK_USER_VALUES,
         1,
         3,
         "2002",
         {}},
        {"bags, poor", pr::fields(ROOM_CMD_TALK_COIN_BAG, 56, {{16, -1}}), ROOM_CMD_TALK_COIN_BAG, -1, 0, "", {}},
        {"bags bought",
         pr::fields(ROOM_CMD_TALK_COIN_BAG, 56, {{16, 1}, {24, 1000}, {32, 5}}),
         ROOM_CMD_TALK_COIN_BAG,
         1,
         5,
         "1000",
         {}},
        {"0x1319349", pr::fields(ROOM_CMD_TALK_VALUE, 56, {{32, 8}}), ROOM_CMD_TALK_VALUE, 8, 0, "", {}},
        {"level",
         pr::fields(ROOM_CMD_TALK_LEVEL, 56, {{20, 1}, {24, 2}, {28, 3}, {32, 4}}),
         ROOM_CMD_TALK_LEVEL,
         1,
         0,
         "",
         {1, 4, 2, 3}},
        {"fan count", pr::fields(ROOM_CMD_TALK_FAN_COUNT, 56, {{32, 77}}), ROOM_CMD_TALK_FAN_COUNT, 77, 0, "", {}},
        {"host fans", pr::fields(ROOM_CMD_TALK_HOST_FANS, 56, {{32, 78}}), ROOM_CMD_TALK_HOST_FANS, 78, 0, "", {}},
        {"vote counts",
         pr::fields(ROOM_CMD_TALK_POST_COUNTS, 52, {{16, 1}, {44, 2}, {48, 3}}),
         ROOM_MSG_DEBATE_POST_COUNTS,
         1,
         0,
         "",
         {1, 2, 0, 0, 0, 0, 0, 2, 3}},
        {"bag contents",
         pr::debateXml(ROOM_CMD_TALK_BAG_INFO, 0,
                       "<a><item><idx>4</idx><p>2</p><num>1</num></item>"
                       "<item><idx>4</idx><p>3</p><num>6</num></item></a>"),
         ROOM_CMD_TALK_BAG_INFO,
         6,
         0,
         "",
         {}},
        {"bag without the item",
         pr::debateXml(ROOM_CMD_TALK_BAG_INFO, 0, "<a><item><idx>1</idx><p>3</p><num>1</num></item></a>"),
         ROOM_CMD_TALK_BAG_INFO,
         0,
         0,
         "",
         {}},
        {"form 5", pr::debateXml(ROOM_CMD_TALK_VOICE, 5, "<a/>"), ROOM_MSG_DEBATE_CLOSED, 1, 0, "", {}},
        {"details form 5", pr::debateXml(ROOM_CMD_TALK_ROOM_INFO_EX, 5, "<a/>"), ROOM_MSG_DEBATE_CLOSED, 1, 0, "", {}},
    };
    for (const Reply& r : replies) {
        auto client = makeClient();
        EXPECT_EQ(feed(*client, r.frame), 0) << r.name;
        const auto events = Recorder::instance().events();
        // Stops the whole test on a mismatch, because the lines below index the first event.
        // Exactly one event also means nothing may be left in the Recorder from an earlier row.
        ASSERT_EQ(events.size(), 1u) << r.name;
        // The posted code can differ from the command in the frame: form 5 of two different
        // commands ends in the same closed event.
        EXPECT_EQ(events[0].code, r.code) << r.name;
        EXPECT_EQ(events[0].arg0, r.arg0) << r.name;
        EXPECT_EQ(events[0].arg1, r.arg1) << r.name;
        EXPECT_EQ(events[0].text, r.text) << r.name;
        EXPECT_EQ(events[0].ints, r.ints) << r.name;
    }
    // Frames that must post nothing. Several differ from a table row in one detail: the post
    // counts frame is 56 bytes instead of 52, and the 24-byte vote counts frame ends before its
    // values at 24 and 28.
    const peers::Bytes silent[] = {
        pr::fields(ROOM_CMD_TALK_FANS, 56, {{16, 0}}),         // other follow result
        pr::fields(ROOM_CMD_TALK_COIN_BAG, 56, {{16, 2}}),     // other bag result
        pr::fields(ROOM_CMD_TALK_POST_COUNTS, 56, {{16, 1}}),  // wrong length
        pr::fields(ROOM_CMD_TALK_VOTE_COUNTS, 24, {}),         // too short for its fields
        pr::debateXml(ROOM_CMD_TALK_VOICE, 3, "<a/>"),
        pr::debateXml(ROOM_CMD_TALK_VOICE, 1, "<a>"),  // does not parse
        pr::truncatedByOne(pr::debateXml(ROOM_CMD_TALK_ROOM_INFO, 0, "<topic/>")),
        pr::fields(ROOM_CMD_COLOR_WORD, 56, {}),  // colour word: received and ignored
    };
    for (const auto& frame : silent) {
        auto client = makeClient();
        feed(*client, frame);
        // These frames have no name, so a failure shows the number at offset 4 in hex to tell them
        // apart.
        EXPECT_TRUE(Recorder::instance().events().empty()) << std::hex << peers::readU32(frame, 4);
    }
}

TEST(RoomDebate, PostsAndPostLists) {
    auto client = makeClient();
    feed(*client, pr::debateXml(ROOM_CMD_TALK_VOICE, 1, "<a>" + post(1, "甲") + post(3, "丙") + "</a>"));
    // An empty but well-formed body still posts an event, unlike the unclosed one in the silent
    // list.
    feed(*client, pr::debateXml(ROOM_CMD_TALK_VOICE, 1, "<a/>"));
    // Form 2 carries plain text, not base64, and its second head has only a topicID yet still
    // counts as a post.
    feed(*client, pr::debateXml(ROOM_CMD_TALK_VOICE, 2,
                                "<A><voice><head><topicID>7</topicID><index>2</index><name>n</name>"
                                "<title>t</title><date>d</date><time1>a</time1><time2>b</time2><cash>4</cash>"
                                "</head><head><topicID>8</topicID></head></voice></A>"));
    feed(*client, pr::debateXml(ROOM_CMD_TALK_POST_LIST, 0,
                                "<x><voice>" + post(1, "甲", "<bGZ>1</bGZ>") + post(2, "乙") + "</voice></x>"));
    const auto events = Recorder::instance().events();
    ASSERT_EQ(events.size(), 4u);
    ASSERT_TRUE(events[0].voice);
    const CVoiceInfo& v = *events[0].voice;  // the last node wins; the cash is 0 in this form
    EXPECT_EQ(v.m_nVoiceIndex, 3);
    EXPECT_EQ(v.m_sUserName, "丙");
    EXPECT_EQ(v.m_sTxt, "说");
    EXPECT_EQ(v.m_sAtUserName, "我");
    // post() wrote 9 here, so 0 shows that this form does not take the cash from the node; the
    // post list below does.
    EXPECT_EQ(v.m_nCash, 0);
    EXPECT_TRUE(v.m_bIsRead);
    EXPECT_FALSE(v.m_bGZ);
    EXPECT_EQ(v.m_nWidth, 4);
    EXPECT_EQ(v.m_nDevice, 1);
    EXPECT_EQ(events[1].voice->m_nVoiceIndex, 0);  // no node: the default record
    EXPECT_EQ(events[2].code, ROOM_MSG_DEBATE_POSTS);
    ASSERT_EQ(events[2].voices.size(), 2u);
    EXPECT_EQ(events[2].voices[0].m_nVoiceIndex, 2);
    // In this form the name element fills the user ID, not the user name.
    EXPECT_EQ(events[2].voices[0].m_sUserID, "n");
    EXPECT_EQ(events[2].voices[0].m_sTime2, "b");
    EXPECT_EQ(events[2].voices[0].m_nCash, 4);
    EXPECT_EQ(events[3].code, ROOM_MSG_DEBATE_POSTS);
    // The event only announces the list; the posts themselves are fetched from the room info.
    EXPECT_FALSE(events[3].hasRecord);
    std::list<CVoiceInfoPtr> list;
    client->m_pRoomInfo->GetVoiceList(list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_TRUE(list.front()->m_bGZ);
    EXPECT_EQ(list.front()->m_nCash, 9);
    EXPECT_EQ(list.back()->m_sUserName, "乙");
    // A new list replaces the old one; the posts handed out stay valid.
    feed(*client, pr::debateXml(ROOM_CMD_TALK_POST_LIST, 0, "<x><voice>" + post(5, "戊") + "</voice></x>"));
    // This list was filled before the replacement, so its pointers must keep the old records
    // alive.
    EXPECT_EQ(list.front()->m_sUserName, "甲");
    // A separate list keeps the old pointers untouched and makes the size below count this call's
    // posts alone.
    std::list<CVoiceInfoPtr> again;
    client->m_pRoomInfo->GetVoiceList(again);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again.front()->m_nVoiceIndex, 5);
}

TEST(RoomDebate, TopicUpdatesAndDetails) {
    auto client = makeClient();
    feed(*client, pr::debateXml(ROOM_CMD_TALK_VOICE, 4,
                                "<x><topic><head><topicID>7</topicID><index>2</index><idx>2002</idx>"
                                "<name>主持</name><title>a long title</title><date>d</date>"
                                "<time1>1</time1><time2>2</time2></head></topic></x>"));
    // A different command with the same form 4 updates the same room topic. It leaves out topicID,
    // so the 7 from the previous update must fall back to 0.
    feed(*client, pr::debateXml(ROOM_CMD_TALK_ROOM_INFO, 4, "<x><topic><head><title>short</title></head></topic></x>"));
    // Form 0 uses other element names and base64 text, and its first tip is 60 characters long to
    // overrun the field.
    feed(*client, pr::debateXml(ROOM_CMD_TALK_ROOM_INFO, 0,
                                "<x><topic><time>now</time><head><voiceindex>3</voiceindex>"
                                "<useridx>2002</useridx><topicID>9</topicID><title>" +
                                    pr::base64Gbk("辩题") + "</title><userusername>" + pr::base64Gbk("主持") +
                                    "</userusername><tip1>" + pr::base64Gbk(std::string(60, 'b')) + "</tip1><tip2>" +
                                    pr::base64Gbk("红方") +
                                    "</tip2><vote1>10</vote1><vote2>20</vote2><votetime>30</votetime>"
                                    "<time1>t1</time1><time2>t2</time2></head></topic></x>"));
    feed(*client, pr::debateXml(ROOM_CMD_TALK_ROOM_INFO_EX, 0,
                                "<x><topic><head/><voteInfo><nMyVote>1</nMyVote><nGZVote>2</nGZVote>"
                                "<nIsVote>1</nIsVote></voteInfo></topic></x>"));
    const auto events = Recorder::instance().events();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].code, ROOM_MSG_DEBATE_TOPIC_UPDATE);
    // Were the event to point at the room's record, the second update would change the title that
    // the first event shows.
    EXPECT_NE(events[0].raw, &client->m_pRoomInfo->m_tBriskoInfo);  // a copy, not the room's own record
    EXPECT_STREQ(events[0].topic->szTitle, "a long title");
    EXPECT_STREQ(events[0].topic->szName, "主持");
    EXPECT_EQ(events[0].topic->nUserIdx, 2002);
    EXPECT_STREQ(events[1].topic->szTitle, "short");  // no trace of the longer title
    EXPECT_EQ(events[1].topic->nTopicID, 0);
    EXPECT_STREQ(client->m_pRoomInfo->m_tBriskoInfo.szTitle, "short");
    EXPECT_EQ(events[2].code, ROOM_MSG_DEBATE_TOPIC);
    const _TBriskoInfo& t = *events[2].topic;
    EXPECT_STREQ(t.szServerTime, "now");
    // The index comes from voiceindex here, whereas form 4 sends it as index.
    EXPECT_EQ(t.nIndex, 3);
    EXPECT_EQ(t.nTopicID, 9);
    EXPECT_STREQ(t.szTitle, "辩题");
    EXPECT_STREQ(t.szName, "主持");
    // Of the 60 characters 49 remain, and the field must still end in a null for this string to be
    // built.
    EXPECT_EQ(std::string(t.szTitleBlues), std::string(49, 'b'));  // cut to the field
    EXPECT_STREQ(t.szTitleReds, "红方");
    EXPECT_EQ(t.nVoteBlue, 10);
    EXPECT_EQ(t.nVoteRed, 20);
    EXPECT_EQ(t.nVoteTime, 30);
    EXPECT_EQ(t.nMyVote, 0);  // no vote information
    EXPECT_EQ(events[3].topic->nMyVote, 1);
    EXPECT_EQ(events[3].topic->nGZVote, 2);
    EXPECT_EQ(events[3].topic->nIsVote, 1);
    // The 0 was left by the second form 4 update; had the details been stored, it would be 9.
    EXPECT_EQ(client->m_pRoomInfo->m_tBriskoInfo.nTopicID, 0);  // details never write the room's topic
}

}  // namespace
