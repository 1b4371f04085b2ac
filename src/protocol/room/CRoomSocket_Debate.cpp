// Debate messages: posts, topic details and updates, post lists, votes, follows, lucky bags
// and levels, both ways.

#include "base/CAutoLock.h"
#include "base/CMutex.h"
#include "platform/foundation/Log.h"
#include "protocol/base/Base64.h"
#include "protocol/base/CMyXml.h"
#include "protocol/base/StringUtil.h"
#include "protocol/room/CRoomSocket.h"
#include "protocol/room/RoomSocketUtil.h"

#include <libxml/tree.h>

#include <cstring>
#include <memory>

using namespace roomsocket;

namespace {

// The XML text of a debate arrival (offset 28 its length, offset 32 the text), or false.
bool DebateXml(const unsigned char* p, uint32_t n, std::string& strXml) {
    // The fixed part runs to byte 32, so this check has to pass before the length at 28 is read. A
    // text of 100 bytes then needs an arrival of at least 132 bytes.
    if (!Fits(n, 16, 16)) return false;
    // A length of -1 becomes 4294967295 here, so the check on the next line is what keeps the copy
    // inside the arrival.
    const uint32_t length = static_cast<uint32_t>(ReadI32(p, 28));
    if (!Fits(n, 32, length)) return false;
    // Copied by length because nothing here requires a closing zero after the text. The handlers
    // parse text.c_str(), so a zero byte inside the text ends the XML at that point.
    strXml.assign(reinterpret_cast<const char*>(p + 32), length);
    return true;
}

// The two user names and the post text arrive as Base64 of GBK and are decoded; the other strings
// are taken as they come. The fields are overwritten, so reading a second head into the same
// object replaces the first.
void ReadPost(const xmlNode* node, CVoiceInfo& v, bool bCash) {
    v.m_nTopicID = ToInt(ChildText(node, "topicID"));
    v.m_nVoiceIndex = ToInt(ChildText(node, "voiceindex"));
    v.m_nParent = ToInt(ChildText(node, "parent"));
    v.m_sUserID = ChildText(node, "useruseridx");
    v.m_sUserName = DecodeGbkBase64(ChildText(node, "userusername"));
    v.m_sUrl = ChildText(node, "url");
    v.m_sTxt = DecodeGbkBase64(ChildText(node, "txt"));
    v.m_sDate = ChildText(node, "date");
    v.m_sSeconds = ChildText(node, "seconds");
    // The exact text "1" counts as true; "true" or "01" gives false. The bGZ flag below follows
    // the same rule.
    v.m_bIsRead = ChildText(node, "isread") == "1";
    // DoTalkVoice passes false for a single post, which sets the cash to 0 even if the element has
    // a cash tag; DoTalkMessageList passes true.
    v.m_nCash = bCash ? ToInt(ChildText(node, "cash")) : 0;
    v.m_nLevel = ToInt(ChildText(node, "level"));
    v.m_nWidth = ToInt(ChildText(node, "width"));
    v.m_nHeight = ToInt(ChildText(node, "height"));
    v.m_nType = ToInt(ChildText(node, "type"));
    v.m_nDevice = ToInt(ChildText(node, "device"));
    v.m_bGZ = ChildText(node, "bGZ") == "1";
    v.m_sAtUserID = ChildText(node, "AtUseridx");
    v.m_sAtUserName = DecodeGbkBase64(ChildText(node, "AtUserName"));
    v.m_sImage = ChildText(node, "image");
}

// Replaces a fixed text field: zero-filled, cut on a character boundary, always terminated.
template <size_t N>
void SetField(char (&field)[N], const std::string& text) {
    // TopicUpdate writes over a record already in use, so without this clearing a shorter title
    // would keep the tail of the old one. Copying at most N - 1 bytes leaves the final zero: a
    // 32-byte field holds up to 31 bytes of text.
    std::memset(field, 0, N);
    const std::string cut = CutUtf8(text, N - 1);
    std::memcpy(field, cut.data(), cut.size());
}

}  // namespace

// Changes the room's kept topic in place, so fields not read here, such as the side titles and
// vote counts, keep their earlier values. If the XML has no head, the unchanged topic is still
// posted.
void CRoomSocket::TopicUpdate(CMyXml& xml) {
    _TBriskoInfo copy{};
    {
        // The lock covers both the field writes and the copy, so the copy cannot mix two updates
        // made under this lock. It ends before Post, so the record is not held while the message
        // is handed on.
        CAutoLock lock(&RoomRecordLock());
        _TBriskoInfo& t = m_pRoomInfo->m_tBriskoInfo;
        if (xml.SelectNodes("//topic/head")) {
            xml.NextNode(1);
            while (const xmlNode* head = xml.NextNode(0)) {
                // An update has other tags than the full topic in readDebateTopic: "index" and
                // "idx" stand in for "voiceindex" and "useridx", and name and title are plain text
                // instead of Base64.
                t.nTopicID = ToInt(ChildText(head, "topicID"));
                t.nIndex = ToInt(ChildText(head, "index"));
                t.nUserIdx = ToInt(ChildText(head, "idx"));
                SetField(t.szName, ChildText(head, "name"));
                SetField(t.szTitle, ChildText(head, "title"));
                SetField(t.szDate, ChildText(head, "date"));
                SetField(t.szTime1, ChildText(head, "time1"));
                SetField(t.szTime2, ChildText(head, "time2"));
            }
        }
        copy = t;
    }
    // The receiver gets its own copy of the room's topic.
    Post(ROOM_MSG_DEBATE_TOPIC_UPDATE, 1, 0, std::make_unique<_TBriskoInfo>(copy));
}

// Returns -1 when the sizes of the arrival do not fit. XML that fails to parse and unknown kinds
// give 0 and post nothing. The number at 16 chooses the kind.
int CRoomSocket::DoTalkVoice(Msg p, uint32_t n) {
    std::string text;
    if (!DebateXml(p, n, text)) return -1;
    CMyXml xml;
    if (!xml.LoadXml(text.c_str())) return 0;
    switch (ReadI32(p, 16)) {
        case 1: {
            // One object serves the whole loop, so with several heads the last one stays. With no
            // head, the post still goes out with its default values.
            auto pVoice = std::make_unique<CVoiceInfo>();
            if (xml.SelectNodes("//head")) {
                xml.NextNode(1);
                while (const xmlNode* head = xml.NextNode(0)) ReadPost(head, *pVoice, false);
            }
            Post(ROOM_MSG_DEBATE_POST, 1, 0, std::move(pVoice));
            break;
        }
        case 2: {
            auto pList = std::make_unique<std::list<CVoiceInfoPtr>>();
            if (xml.SelectNodes("//A/voice/head")) {
                xml.NextNode(1);
                while (const xmlNode* head = xml.NextNode(0)) {
                    // A new object for each head, because the list keeps shared pointers: reusing
                    // one object would make the entries all show the last post.
                    auto v = std::make_shared<CVoiceInfo>();
                    v->m_nTopicID = ToInt(ChildText(head, "topicID"));
                    // This list has its own tag names, such as "index" where a single post has
                    // "voiceindex", and no Base64 step, so ReadPost cannot read it.
                    v->m_nVoiceIndex = ToInt(ChildText(head, "index"));
                    v->m_nParent = ToInt(ChildText(head, "parent"));
                    v->m_bIsRead = ChildText(head, "isread") == "1";
                    v->m_nCash = ToInt(ChildText(head, "cash"));
                    v->m_nLevel = ToInt(ChildText(head, "level"));
                    v->m_sUserID = ChildText(head, "name");
                    v->m_sUserName = ChildText(head, "title");
                    v->m_sUrl = ChildText(head, "date");
                    v->m_sDate = ChildText(head, "time1");
                    v->m_sTime2 = ChildText(head, "time2");
                    pList->push_back(std::move(v));
                }
            }
            // The list travels with the message and the room's own voices are not touched.
            // DoTalkMessageList posts the same message number without a list, so a receiver has to
            // handle both forms.
            Post(ROOM_MSG_DEBATE_POSTS, 1, 0, std::move(pList));
            break;
        }
        case 4: TopicUpdate(xml); break;
        case 5: Post(ROOM_MSG_DEBATE_CLOSED, 1, 0); break;
        default: break;
    }
    return 0;
}

namespace {

// A debate's topic: the server time, the head (title, sides, votes, times) and this user's vote.
void readDebateTopic(CMyXml& xml, _TBriskoInfo& t) {
    // A section missing from the XML leaves its fields as they were, so the caller must pass a
    // cleared struct, as ShowBriskoRoomInfo does. No lock is taken because that struct is not yet
    // shared.
    if (xml.SelectNodes("//topic")) {
        xml.NextNode(1);
        while (const xmlNode* topic = xml.NextNode(0)) SetField(t.szServerTime, ChildText(topic, "time"));
    }
    if (xml.SelectNodes("//topic/head")) {
        xml.NextNode(1);
        while (const xmlNode* head = xml.NextNode(0)) {
            t.nIndex = ToInt(ChildText(head, "voiceindex"));
            t.nUserIdx = ToInt(ChildText(head, "useridx"));
            t.nTopicID = ToInt(ChildText(head, "topicID"));
            // Decoding comes before the cut in SetField. Cutting the Base64 text to the field size
            // first could split an encoded group and damage the end of the title.
            SetField(t.szTitle, DecodeGbkBase64(ChildText(head, "title")));
            SetField(t.szName, DecodeGbkBase64(ChildText(head, "userusername")));
            SetField(t.szTitleBlues, DecodeGbkBase64(ChildText(head, "tip1")));
            SetField(t.szTitleReds, DecodeGbkBase64(ChildText(head, "tip2")));
            t.nVoteBlue = ToInt(ChildText(head, "vote1"));
            t.nVoteRed = ToInt(ChildText(head, "vote2"));
            t.nVoteTime = ToInt(ChildText(head, "votetime"));
            SetField(t.szTime1, ChildText(head, "time1"));
            SetField(t.szTime2, ChildText(head, "time2"));
            platform::logf("{} {} {} {}", t.szTitleBlues, t.szTitleReds, t.nVoteRed, t.nVoteBlue);
        }
    }
    // The votes sit beside the head, not inside it, so they need their own selection. Without this
    // section the three numbers keep the 0 set by the caller.
    if (xml.SelectNodes("//topic/voteInfo")) {
        xml.NextNode(1);
        while (const xmlNode* vote = xml.NextNode(0)) {
            t.nMyVote = ToInt(ChildText(vote, "nMyVote"));
            t.nGZVote = ToInt(ChildText(vote, "nGZVote"));
            t.nIsVote = ToInt(ChildText(vote, "nIsVote"));
            platform::logf("-------------------New cf----------------{}", t.nMyVote);
            platform::logf("-------------------New cf----------------{}", t.nGZVote);
            platform::logf("-------------------New cf----------------{}", t.nIsVote);
        }
    }
}

}  // namespace

// Kinds 4 and 5 act as they do in DoTalkVoice. Kind 0 builds a separate topic for the receiver and
// does not write the room's m_tBriskoInfo, which TopicUpdate changes.
int CRoomSocket::ShowBriskoRoomInfo(Msg p, uint32_t n) {
    std::string text;
    if (!DebateXml(p, n, text)) return -1;
    platform::logf("ShowBriskoRoomInfo----XML: {}\r\n", text);
    CMyXml xml;
    if (!xml.LoadXml(text.c_str())) return 0;
    switch (ReadI32(p, 16)) {
        case 5: Post(ROOM_MSG_DEBATE_CLOSED, 1, 0); break;
        case 4: TopicUpdate(xml); break;
        case 0: {
            auto pTopic = std::make_unique<_TBriskoInfo>();
            // Clearing the raw bytes works while _TBriskoInfo holds plain data such as numbers and
            // char arrays. A member like std::string would be corrupted by it.
            std::memset(pTopic.get(), 0, sizeof(_TBriskoInfo));
            readDebateTopic(xml, *pTopic);
            Post(ROOM_MSG_DEBATE_TOPIC, 1, 0, std::move(pTopic));
            break;
        }
        default: break;
    }
    return 0;
}

int CRoomSocket::DoTalkMessageList(Msg p, uint32_t n) {
    std::string text;
    if (!DebateXml(p, n, text)) return -1;
    CMyXml xml;
    if (!xml.LoadXml(text.c_str())) return 0;
    // Cleared after the parse has succeeded, so an arrival that is cut short or is not XML leaves
    // the old list in place. Valid XML without heads does empty it.
    m_pRoomInfo->ClearVoices();
    if (xml.SelectNodes("//voice/head")) {
        xml.NextNode(1);
        while (const xmlNode* head = xml.NextNode(0)) {
            auto v = std::make_shared<CVoiceInfo>();
            ReadPost(head, *v, true);
            m_pRoomInfo->AddVoice(std::move(v));
        }
    }
    // No list goes along, because the posts are now in m_pRoomInfo. They must be added before this
    // message, which tells the receiver to look there.
    Post(ROOM_MSG_DEBATE_POSTS, 1, 0);
    return 0;
}

int CRoomSocket::OnTalkBagInfo(Msg p, uint32_t n) {
    std::string text;
    if (!DebateXml(p, n, text)) return -1;
    platform::logf("包裹信息----------XML: {}\r\n", text);
    CMyXml xml;
    if (!xml.LoadXml(text.c_str())) return 0;
    // Stays 0 when no item matches, and that 0 is posted too, so the receiver cannot tell a
    // missing item from one whose num is 0.
    int count = 0;
    if (xml.SelectNodes("//a/item")) {
        xml.NextNode(1);
        while (const xmlNode* item = xml.NextNode(0)) {
            // Both numbers have to match: an item with idx 4 and p 1 is passed over. The first
            // match ends the search, so a later duplicate is not added to the count.
            if (ToInt(ChildText(item, "idx")) == 4 && ToInt(ChildText(item, "p")) == 3) {
                count = ToInt(ChildText(item, "num"));
                platform::logf("platn:{}  num:{}  idx:{}", 3, count, 4);
                break;
            }
        }
    }
    Post(static_cast<int>(ROOM_CMD_TALK_BAG_INFO), count, 0);
    return 0;
}

int CRoomSocket::DoDebateReply(uint32_t dwCommandID, Msg p, uint32_t n) {
    const auto code = static_cast<int>(dwCommandID);
    // The least size must cover the furthest value a command reads, four bytes past its offset: 16
    // when nothing after the head is read, 20 for the value at 16, 36 for one at 32. A new case
    // that reads beyond offset 32 needs a larger number here.
    const uint32_t need = dwCommandID == ROOM_CMD_TALK_FINAL_VOTE_START                                  ? 16
                          : dwCommandID == ROOM_CMD_TALK_VOTE || dwCommandID == ROOM_CMD_TALK_VOTE_FINAL ? 20
                                                                                                         : 36;
    if (n < need) return -1;
    switch (dwCommandID) {
        case ROOM_CMD_TALK_VOTE:
            platform::logf("押注返回包 {}", ReadI32(p, 16));
            Post(code, ReadI32(p, 16), 0);
            break;
        case ROOM_CMD_TALK_VOTE_COUNTS:
            platform::logf("刷新红蓝方的票数 nRed：{} nBlue：{}", ReadI32(p, 28), ReadI32(p, 24));
            // Blue, at 24, goes first and red, at 28, second, although the log line above prints
            // red first.
            Post(code, ReadI32(p, 24), ReadI32(p, 28));
            break;
        case ROOM_CMD_TALK_FINAL_VOTE_START:
            platform::log("---------------开始最终投票----------");
            Post(code, 1, 0);
            break;
        case ROOM_CMD_TALK_VOTE_FINAL: Post(code, ReadI32(p, 16), 0); break;
        case ROOM_CMD_TALK_RESULT:
            platform::logf(" 1蓝赢 2 红赢  result:{}", ReadI32(p, 16));
            PostTalkValues(code, {{ReadI32(p, 16), ReadI32(p, 24), ReadI32(p, 28), ReadI32(p, 32)}});
            break;
        case ROOM_CMD_TALK_FANS: DoTalkFans(code, p); break;
        case ROOM_CMD_TALK_FANS_INFO:
            platform::logf(" nAtNum:{} nFan:{}", ReadI32(p, 32), ReadI32(p, 16));
            // The offsets change with the command: this one sends 32, 16 and then 28 as text,
            // while the next case sends 20, 32 and then 24 as text.
            PostText(code, ReadI32(p, 32), ReadI32(p, 16), IntToString(ReadI32(p, 28)));
            break;
        case ROOM_CMD_TALK_USER_VALUES:
            PostText(code, ReadI32(p, 20), ReadI32(p, 32), IntToString(ReadI32(p, 24)));
            break;
        case ROOM_CMD_TALK_COIN_BAG: DoTalkCoinBag(code, p); break;
        case ROOM_CMD_TALK_VALUE: Post(code, ReadI32(p, 32), 0); break;
        case ROOM_CMD_TALK_LEVEL:
            // The order is 20, 32, 24, 28, not rising offsets. The receiver gets four bare
            // numbers, so swapping two of them changes what it reads.
            PostTalkValues(code, {{ReadI32(p, 20), ReadI32(p, 32), ReadI32(p, 24), ReadI32(p, 28)}});
            break;
        case ROOM_CMD_TALK_FAN_COUNT:
            platform::logf("  粉丝数: {}", ReadI32(p, 32));
            Post(code, ReadI32(p, 32), 0);
            break;
        case ROOM_CMD_TALK_HOST_FANS: Post(code, ReadI32(p, 32), 0); break;
        default: break;
    }
    return 0;
}

// Copies the values to the heap, since the caller's temporary is gone once the call ends; the
// message takes over the copy.
void CRoomSocket::PostTalkValues(int code, const _TTalkValues4& values) {
    Post(code, 1, 0, std::make_unique<_TTalkValues4>(values));
}

// Following a user: -1 refused, 1 done (with the user's number and the counts).
void CRoomSocket::DoTalkFans(int code, Msg p) {
    platform::log("刷新与某个用户的关注信息 返回包");
    // There is no size check here: the method relies on DoDebateReply having required 36 bytes,
    // which covers the value at 32.
    const int result = ReadI32(p, 16);
    platform::logf("{} {} {} {}", result, ReadI32(p, 24), ReadI32(p, 28), ReadI32(p, 32));
    if (result == -1)
        Post(code, -1, 0);
    else if (result == 1)
        PostText(code, ReadI32(p, 28), ReadI32(p, 32), IntToString(ReadI32(p, 24)));
}

// Buying with coins from the bag: -1 not enough coins, 1 bought.
void CRoomSocket::DoTalkCoinBag(int code, Msg p) {
    // As in DoTalkFans, the values up to offset 32 are covered by the 36 bytes that DoDebateReply
    // checked.
    const int result = ReadI32(p, 16);
    if (result == -1) {
        platform::log("-----OnTalkCoinBag  币不足");
        Post(code, -1, 0);
    } else if (result == 1) {
        platform::logf("----OnTalkCoinBag  购买成功  sUid:{}", ReadI32(p, 24));
        PostText(code, 1, ReadI32(p, 32), IntToString(ReadI32(p, 24)));
    } else {
        // Other results are logged without a message, so the receiver hears nothing about them.
        platform::logf("  nResult:{}  num:{}", result, ReadI32(p, 32));
    }
}

void CRoomSocket::DoTalkPostCounts(Msg p, uint32_t n) {
    // 52 is exactly the end of the value at 48. An arrival of another size is dropped without a
    // message or an error result.
    if (n != 52) return;
    auto pCounts = std::make_unique<_TTalkValues9>();
    // Nine values: the one at 16, the one at 44, zeros, the one at 44 again, the one at 48.
    const int a = ReadI32(p, 16), b = ReadI32(p, 44);
    *pCounts = {{a, b, 0, 0, 0, 0, 0, b, ReadI32(p, 48)}};
    Post(ROOM_MSG_DEBATE_POST_COUNTS, 1, 0, std::move(pCounts));
}

// --- Requests -----------------------------------------------------------------------------

void CRoomSocket::SendTalkMessage(const CVoiceInfo& v) {
    // Tags and values are matched by position, 15 of each. A new field must go into both lists at
    // the same place, or the later values end up under the wrong tags.
    const std::vector<std::string> tags{"topicID", "voiceindex", "parent",    "useruseridx", "userusername",
                                        "url",     "txt",        "date",      "seconds",     "width",
                                        "height",  "type",       "AtUseridx", "AtUserName",  "image"};
    // Strings that could hold markup characters are escaped. The Base64 ones need no escaping,
    // because that alphabet has no angle bracket or ampersand.
    const std::vector<std::string> values{
        IntToString(v.m_nTopicID),
        IntToString(v.m_nVoiceIndex),
        IntToString(v.m_nParent),
        EscapeXml(v.m_sUserID),
        Base64Encode(Utf8ToGbk(v.m_sUserName)),
        EscapeXml(v.m_sUrl),
        Base64Encode(v.m_sTxt),
        EscapeXml(v.m_sDate),
        EscapeXml(v.m_sSeconds),
        IntToString(v.m_nWidth),
        IntToString(v.m_nHeight),
        IntToString(v.m_nType),
        EscapeXml(v.m_sAtUserID),
        Base64Encode(Utf8ToGbk(v.m_sAtUserName)),
        EscapeXml(v.m_sImage),
    };
    const std::string xml = CMyXml::BuildVoiceXml(tags, values, static_cast<int>(tags.size()));
    platform::log("--------------sSendData:" + xml);
    platform::log("----tVoiceInfo.m_sSeconds" + v.m_sSeconds);
    CMyXml check;
    if (!check.LoadXml(xml.c_str())) platform::log("!xml.LoadXml((char*)sSendData.c_str())");
    // Same layout as DebateXml reads: the length at 28, the text from 32, no closing zero. An XML
    // of 200 bytes makes a request of 232.
    CBuffer buffer(static_cast<uint32_t>(32 + xml.size()));
    WriteRequestHead(&buffer, ROOM_CMD_TALK_VOICE);
    unsigned char* b = buffer.GetBuffer();
    // Kind 1, the number under which DoTalkVoice receives a single post.
    WriteI32(b, 16, 1);
    WriteI32(b, 28, static_cast<int32_t>(xml.size()));
    std::memcpy(b + 32, xml.data(), xml.size());
    SendRequest(buffer, false);
}

namespace {
// One 32-bit number and the byte offset it is written to, used by the request macro below.
struct Field {
    size_t offset;
    int32_t value;
};
}  // namespace

// Offsets below 16 would overwrite the request head, and offset plus 4 must not pass the length:
// in a 56-byte request the last slot is 52. The do/while makes the macro one statement, so it can
// stand under an if without braces. It calls SendRequest, so it has to be used inside a member
// function.
#define DEBATE_REQUEST(command, length, ...)                             \
    do {                                                                 \
        CBuffer buffer(length);                                          \
        WriteRequestHead(&buffer, command);                              \
        for (const Field& f : std::initializer_list<Field>{__VA_ARGS__}) \
            WriteI32(buffer.GetBuffer(), f.offset, f.value);             \
        SendRequest(buffer, false);                                      \
    } while (0)

void CRoomSocket::LoadMoreTalkMessage(int nTopicID, int nStart, int nEnd) {
    DEBATE_REQUEST(ROOM_CMD_TALK_MORE_POSTS, 56, {20, nTopicID}, {24, nStart}, {28, nEnd});
}

// Unlike the final vote below, this request also carries the user at 28 and a fixed 4 at 52. The
// reply comes back through DoDebateReply with its result at 16.
void CRoomSocket::DoTalkVote(int nTopicID, int nUserID, int nSide) {
    platform::log("发包押注");
    DEBATE_REQUEST(ROOM_CMD_TALK_VOTE, 56, {20, nTopicID}, {28, nUserID}, {32, nSide}, {52, 4});
}

void CRoomSocket::DoTalkVoteFinal(int nTopicID, int nSide) {
    DEBATE_REQUEST(ROOM_CMD_TALK_VOTE_FINAL, 56, {20, nTopicID}, {32, nSide});
}

void CRoomSocket::DoTalkFans(int nUserID) { DEBATE_REQUEST(ROOM_CMD_TALK_FANS, 56, {28, nUserID}); }

void CRoomSocket::DoGetTalkFansInfo(int nUserID) { DEBATE_REQUEST(ROOM_CMD_TALK_FANS_INFO, 56, {28, nUserID}); }

// The arguments are not in offset order: a count of 5 with bag index 2 writes 2 at 20 and 5 at 32.
// The overload taking a Msg handles the reply.
void CRoomSocket::DoTalkCoinBag(int nCount, int nBagIndex) {
    platform::logf("用币购买幸运亲亲包裹nNum:{}nBagIdx{}", nCount, nBagIndex);
    DEBATE_REQUEST(ROOM_CMD_TALK_COIN_BAG, 56, {20, nBagIndex}, {32, nCount});
}

// The request is a bare 16-byte head with no values. OnTalkBagInfo posts the count it finds under
// this same command number.
void CRoomSocket::DoGetBagInfo() {
    CBuffer buffer(16);
    WriteRequestHead(&buffer, ROOM_CMD_TALK_BAG_INFO);
    SendRequest(buffer, false);
}

// The user goes at 32 here, while the follow and fan requests put it at 28.
void CRoomSocket::DoUpdateTalkLevel(int nUserID) { DEBATE_REQUEST(ROOM_CMD_TALK_LEVEL, 56, {32, nUserID}); }

void CRoomSocket::DoGetGangzhuFans(int nUserID) { DEBATE_REQUEST(ROOM_CMD_TALK_HOST_FANS, 56, {28, nUserID}); }
