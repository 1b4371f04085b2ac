// The offline-message client: its requests byte for byte, every arrival decoded, short
// messages dropped, and the flat functions over the guarded global.
#include "peers/base/TcpPeer.h"
#include "peers/chat/OffChatPeer.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Charset.h"
#include "protocol/login/ReportRecorder.h"
#include "protocol/offline/COffChatSocket.h"
#include "protocol/offline/OffChatSocket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace off = peers::offchat;
using peers::Bytes;
using peers::PayloadWriter;

namespace {

// Gives each record an owner of its real type, chosen by the report code, because a void pointer
// cannot be deleted correctly. The shared_ptr keeps that deleter after it is converted to void. A
// record under an unlisted code fails the test.
std::shared_ptr<void> adopt(int code, void* object) {
    if (object == nullptr) return nullptr;
    switch (code) {
        case AV_TEXT_TALK:
        case OFFCHAT_MSG_STORED: return std::shared_ptr<_TOffChatMessage>(static_cast<_TOffChatMessage*>(object));
        case OFFCHAT_MSG_HANGUP: return std::shared_ptr<_THangUpRoom>(static_cast<_THangUpRoom*>(object));
        // The status text is a char array, so it needs delete[]; the default deleter would use
        // plain delete.
        case OFFCHAT_MSG_STATUS: return std::shared_ptr<char>(static_cast<char*>(object), [](char* p) { delete[] p; });
        case OFFCHAT_MSG_RECEIPT: return std::shared_ptr<_TSendReceipt>(static_cast<_TSendReceipt*>(object));
        default: ADD_FAILURE() << "record with code " << code; return nullptr;
    }
}

// Runs the handler on the test's own thread, so the reports of a message can be counted as soon as
// this returns.
int feed(COffChatSocket& client, std::string_view message) {
    CBuffer buffer(message.data(), static_cast<uint32_t>(message.size()));
    return client.SocketWork(&buffer);
}

// The result is used without a check, so this may only be given texts that exist in GBK.
std::string gbk(std::string_view utf8) { return *platform::utf8ToGbk(utf8); }

// The callback is set before connecting so that no early report is lost. A failed ASSERT ends only
// this helper, not the test that called it.
void connectGlobal(const peers::TcpPeer& peer) {
    ASSERT_EQ(OffChatSocket_Init(), 0);
    ASSERT_EQ(OffChatSocket_SetCallback(ReportRecorder::Callback), 0);
    ASSERT_EQ(OffChatSocket_ConnectServer(peer.host(), peer.port()), 0);
}

// The field is zeroed first, so a shorter text is followed by zeros. A text of the full width or
// more leaves no terminating zero, which the test of long names relies on.
void setText(char* field, size_t width, const std::string& text) {
    std::memset(field, 0, width);
    std::memcpy(field, text.data(), std::min(width, text.size()));
}

// The envelope as the peer sends it, with names already in Base64 of GBK. Sender and receiver
// differ in id, name and sex, so swapped fields would show in expectSampleTail.
off::Tail sampleTail() {
    off::Tail t;
    t.roomIdx = 7001;
    t.time = "2024-06-01 12:30:00";
    t.fromId = 10001;
    t.fromName = off::gbkBase64("小明");
    t.fromSex = 1;
    t.toId = 20005;
    t.toName = off::gbkBase64("小红");
    t.toSex = 2;
    t.giftName = "rose";
    t.unit = "pcs";
    t.roomName = "hall-9";
    t.platform = 1;
    return t;
}

// Checks the record's envelope part against sampleTail().
void expectSampleTail(const _TOffChatMessage& m) {
    EXPECT_EQ(m.nRoomIdx, 7001);
    EXPECT_EQ(m.sTime, "2024-06-01 12:30:00");
    EXPECT_EQ(m.nFromID, 10001);
    EXPECT_EQ(m.sFromName, "小明");
    EXPECT_EQ(m.nFromSex, 1);
    EXPECT_EQ(m.nToID, 20005);
    EXPECT_EQ(m.sToName, "小红");
    EXPECT_EQ(m.nToSex, 2);
    EXPECT_EQ(m.sGiftName, "rose");
    EXPECT_EQ(m.sUnit, "pcs");
    EXPECT_EQ(m.sRoomName, "hall-9");
}

// The content mixes Chinese with '<' and '&', so both the GBK conversion and the XML escaping have
// something to do.
_TChatFontInfo sampleChat() {
    _TChatFontInfo info;
    info.sFromName = "小明";
    info.sToName = "小红";
    info.sFa = "0";
    info.bBold = true;
    info.bUnderline = true;
    info.nColor = 255;
    info.sCharContent = "你好 a<b&c";
    info.sSendTp = "10";
    info.nFromUserID = 10001;
    info.nToUserID = 20005;
    info.sFontName = "Times New Roman";
    info.nFontSize = 12;
    info.nSendRp = 3;
    return info;
}

// The names are given in UTF-8, and the client has to convert them. The gift name and the unit are
// not set here; their places in the sent frame are expected as zeros.
_TOffMsgTail sampleOutgoingTail() {
    _TOffMsgTail tail{};
    tail.nRoomIdx = 7001;
    setText(tail.szTime, sizeof(tail.szTime), "1717245000");
    tail.nFromID = 10001;
    setText(tail.szFromName, sizeof(tail.szFromName), "小明");  // UTF-8 as the caller fills it
    tail.nFromSex = 1;
    tail.nToID = 20005;
    setText(tail.szToName, sizeof(tail.szToName), "小红");
    tail.nToSex = 2;
    setText(tail.szRoomName, sizeof(tail.szRoomName), "hall-9");
    tail.nPlatform = 1;
    return tail;
}

// The 16-byte header every frame of the channel starts with (length, command, time, sequence);
// the time is the frame's own, checked apart.
Bytes expectedFrame(const peers::Frame& sent, uint32_t command, uint32_t sequence, const Bytes& payload) {
    // The length counts the 16 header bytes too, so a heartbeat without payload states 16.
    return peers::makeHeader(static_cast<uint32_t>(16 + payload.size()), command, sent.time, sequence) + payload;
}

uint32_t nowSeconds() {
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

}  // namespace

TEST(OffChatRequests, FramesAreByteExact) {
    peers::TcpPeer peer;
    ReportRecorder recorder(adopt);
    connectGlobal(peer);
    const uint32_t before = nowSeconds();
    // The calls are made in the order of the expected list below, because frames are matched to it
    // by index.
    OffChatSocket_LoginWithUID(4321);
    ASSERT_EQ(OffChatSocket_SendHeartBeat(), 0);
    ASSERT_EQ(OffChatSocket_SendHeartBeat(), 0);
    ASSERT_EQ(OffChatSocket_ReginsterOffMessage("123"), 0);
    ASSERT_EQ(OffChatSocket_CancelReginsterOffMessage("77"), 0);
    ASSERT_EQ(OffChatSocket_SendStatusMessage("10001|20005"), 0);
    ASSERT_EQ(OffChatSocket_SendChatMessage(sampleChat(), sampleOutgoingTail(), 99), 0);

    // Expected payloads, field by field.
    const std::string xml = "<Log><Fr>" + platform::base64Encode(gbk("小明")) +
                            "</Fr><Fa>0</Fa><B>1</B><I>0</I><U>1</U><FC>255</FC>"
                            "<Tx>" +
                            gbk("你好 a&lt;b&amp;c") + "</Tx><Tp>10</Tp><To>" + platform::base64Encode(gbk("小红")) +
                            "</To><CF>10001</CF><CT>20005</CT><Ft>Times New Roman</Ft><Fs>12</Fs><Rp>3</Rp></Log>";
    // The envelope has a fixed size whatever the texts hold: 4 + 52 + 4 + 32 + 4 + 4 + 32 + 4 + 30
    // + 50 + 4 = 220 bytes. Shorter texts are padded, so nothing behind them moves.
    Bytes tail = PayloadWriter()
                     .i32(7001)
                     .text("1717245000", 52)
                     .i32(10001)
                     .text(platform::base64Encode(gbk("小明")), 32)
                     .i32(1)
                     .i32(20005)
                     .text(platform::base64Encode(gbk("小红")), 32)
                     .i32(2)
                     .zeros(20 + 10)
                     .text("hall-9", 50)
                     .i32(1)
                     .payload();
    struct Expect {
        uint32_t command;
        Bytes payload;
        // Marks frames whose sequence comes from the client's own counter; for these the value
        // only has to rise.
        bool numbered;
    };
    // Register and cancel use the same command, and the byte after the id, '1' or '0', tells them
    // apart. The chat payload is a zero byte, the receiver's id as text in 23 bytes, the XML
    // length, the XML without a terminating zero, and the envelope.
    const std::vector<Expect> expected = {
        {OFFCHAT_CMD_LOGIN, PayloadWriter().u32(4321).u8(0).payload(), false},
        {OFFCHAT_CMD_KEEPALIVE, {}, true},
        {OFFCHAT_CMD_KEEPALIVE, {}, true},
        {OFFCHAT_CMD_REGISTER, PayloadWriter().u32(123).u8('1').zeros(3).payload(), false},
        {OFFCHAT_CMD_REGISTER, PayloadWriter().u32(77).u8('0').zeros(3).payload(), false},
        {OFFCHAT_CMD_STATUS, PayloadWriter().text("10001|20005", 1024).payload(), false},
        {OFFCHAT_CMD_CHAT,
         PayloadWriter()
             .u8(0)
             .text("20005", 23)
             .u32(static_cast<uint32_t>(xml.size()))
             .bytes(xml)
             .bytes(tail)
             .payload(),
         false},
    };
    // Starting from 0 means that the first heartbeat must carry at least 1 and the second a higher
    // number.
    uint32_t lastNumber = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const std::optional<peers::Frame> frame = peer.waitFrame(i);
        ASSERT_TRUE(frame);
        EXPECT_GE(frame->time, before);
        EXPECT_LE(frame->time, before + 60);
        // A chat frame carries the serial number given by the caller, here 99, and the other
        // frames without a number carry 0.
        uint32_t sequence = expected[i].command == OFFCHAT_CMD_CHAT ? 99 : 0;
        if (expected[i].numbered) {
            EXPECT_GT(frame->sequence, lastNumber);
            // The number found in the frame is put into the expected header, so the comparison
            // below still covers every other byte.
            lastNumber = sequence = frame->sequence;
        }
        EXPECT_EQ(frame->bytes(), expectedFrame(*frame, expected[i].command, sequence, expected[i].payload));
    }
    EXPECT_EQ(OffChatSocket_Uninit(), 0);
}

TEST(OffChatRequests, LongNamesAndQueriesAreCutOnACharacterBoundary) {
    peers::TcpPeer peer;
    ReportRecorder recorder(adopt);
    connectGlobal(peer);
    _TOffMsgTail tail = sampleOutgoingTail();
    // 10 characters = 30 bytes of UTF-8 fill the field; their GBK form (20 bytes) fits, a
    // longer GBK form is cut to whole characters so that the Base64 keeps a terminating zero.
    setText(tail.szFromName, sizeof(tail.szFromName), "一二三四五六七八九十");
    // 32 bytes would need 44 characters of Base64 in a field of 32. Cut to 21 bytes they give 28,
    // whereas 22 would already give 32 and leave no room for the zero.
    setText(tail.szToName, sizeof(tail.szToName), "abcdefghijklmnopqrstuvwxyz012345");  // 32, no zero
    _TChatFontInfo chat = sampleChat();
    // The value "0" is not written out: the element is expected to be empty below, while the "10"
    // of the other test is sent as it is.
    chat.sSendTp = "0";
    ASSERT_EQ(OffChatSocket_SendChatMessage(chat, tail, 5), 0);
    std::string query;
    for (int i = 0; i < 350; ++i) query += "中";  // 1,050 bytes
    ASSERT_EQ(OffChatSocket_SendStatusMessage(query.c_str()), 0);

    const std::optional<peers::Frame> chatFrame = peer.waitCommand(off::kChat);
    ASSERT_TRUE(chatFrame);
    off::ChatRequest request;
    ASSERT_TRUE(off::readChatRequest(*chatFrame, request));
    EXPECT_EQ(request.tail.fromName, platform::base64Encode(gbk("一二三四五六七八九十")));
    EXPECT_EQ(request.tail.toName, platform::base64Encode("abcdefghijklmnopqrstu"));  // 21 bytes
    EXPECT_LT(request.tail.toName.size(), 32u);
    EXPECT_NE(request.xml.find("<Tp></Tp>"), std::string::npos);

    const std::optional<peers::Frame> status = peer.waitCommand(off::kStatus);
    ASSERT_TRUE(status);
    // 16 header bytes and a text field of 1,024, the same size as for a short query.
    ASSERT_EQ(status->length, 1040u);
    // The last byte is kept for the zero, which leaves 1,023 for text. That is exactly 341
    // characters of 3 bytes, so no part of a character is left behind.
    EXPECT_EQ(status->payload.substr(0, 1023), query.substr(0, 1023));  // 341 whole characters
    EXPECT_EQ(status->payload[1023], '\0');
    OffChatSocket_Uninit();
}

// What the client sends as live chat is what it reads back: names, text and envelope.
TEST(OffChatArrivals, OwnChatRequestReadsBackAsLiveChat) {
    peers::TcpPeer peer;
    ReportRecorder recorder(adopt);
    connectGlobal(peer);
    ASSERT_EQ(OffChatSocket_SendChatMessage(sampleChat(), sampleOutgoingTail(), 42), 0);
    const std::optional<peers::Frame> frame = peer.waitCommand(off::kChat);
    ASSERT_TRUE(frame);
    // The frame is already in hand, so the global client can go before the second one is fed; both
    // would report to the same recorder.
    OffChatSocket_Uninit();

    COffChatSocket client;
    client.SetCallback(ReportRecorder::Callback);
    // The request is fed back unchanged: the live chat handler accepts the same layout that the
    // client sends.
    EXPECT_EQ(feed(client, frame->bytes()), 0);
    ASSERT_EQ(recorder.codes(), std::vector<int>{AV_TEXT_TALK});
    const Report report = recorder.reports()[0];
    EXPECT_EQ(report.arg0, 1);
    const auto* m = report.as<_TOffChatMessage>();
    ASSERT_NE(m, nullptr);
    // The escaped &lt; and &amp; have turned back into the characters of the original text.
    EXPECT_EQ(m->sMsg, "你好 a<b&c");
    EXPECT_EQ(m->sFromName, "小明");
    EXPECT_EQ(m->sToName, "小红");
    EXPECT_EQ(m->nFromID, 10001);
    EXPECT_EQ(m->nToID, 20005);
    EXPECT_EQ(m->sTime, "1717245000");
    EXPECT_EQ(m->sRoomName, "hall-9");
    EXPECT_EQ(m->nMsgType, 2);
    EXPECT_EQ(m->nType, 2);
}

TEST(OffChatArrivals, LiveChatOfWrongSizeIsDropped) {
    const std::string xml = gbk("<Log><Tx>hi</Tx></Log>");
    const off::Tail tail = sampleTail();
    const Bytes good = off::liveChat(xml, tail, "20005");
    // Spaces after the closing tag leave the XML valid, so this message can only be dropped for
    // its size.
    Bytes big = off::liveChat(xml + std::string(4097 - good.size(), ' '), tail);
    ASSERT_EQ(big.size(), 4097u);
    // The first is too big, the next two state an XML length one above and one below the real one,
    // and the last has an element that is not closed.
    const std::vector<Bytes> dropped = {big, off::liveChat(xml, tail, "", static_cast<int64_t>(xml.size()) + 1),
                                        off::liveChat(xml, tail, "", static_cast<int64_t>(xml.size()) - 1),
                                        off::liveChat(gbk("<Log><Tx>hi</Tx>"), tail)};
    ReportRecorder recorder(adopt);
    COffChatSocket client;
    client.SetCallback(ReportRecorder::Callback);
    // A dropped message returns 0 all the same, so the caller cannot tell it from a handled one by
    // the result.
    for (const Bytes& message : dropped) EXPECT_EQ(feed(client, message), 0);
    EXPECT_EQ(recorder.count(), 0u);
    // Fed to the same client after the bad ones, which shows that a dropped message does not spoil
    // those that follow.
    EXPECT_EQ(feed(client, good), 0);
    ASSERT_EQ(recorder.count(), 1u);
    EXPECT_EQ(recorder.reports()[0].as<_TOffChatMessage>()->sMsg, "hi");
    expectSampleTail(*recorder.reports()[0].as<_TOffChatMessage>());
}

TEST(OffChatArrivals, StoredMessagesReportTheLastRecord) {
    struct Case {
        const char* what;
        // The type in the message itself, reported as nType; the msgType below is read from the
        // XML.
        int kind;
        std::string xml;
        std::string msg;
        int fromSex, toSex, seconds, msgType;
        std::string gift, unit, time;
    };
    // The two records differ in every element, so a value kept from the first would show. In the
    // second case the text is that of Tx alone, without the "x" of Fr, and elements that are
    // absent give 0 or an empty text.
    const std::vector<Case> cases = {
        {"two records: the second's values", 3,
         "<r><MsgData><fromsex>1</fromsex><tosex>1</tosex><giftName>a</giftName><szUnit>u</szUnit>"
         "<sztime>t1</sztime><seconds>4</seconds><MsgType>1</MsgType><message>first</message></MsgData>"
         "<MsgData><fromsex>2</fromsex><tosex>0</tosex><giftName>rose</giftName><szUnit>pcs</szUnit>"
         "<sztime>t2</sztime><seconds>9</seconds><MsgType>5</MsgType><message>second</message></MsgData></r>",
         "second", 2, 0, 9, 5, "rose", "pcs", "t2"},
        {"a chat message takes the text of its Log", 2,
         "<r><MsgData><fromsex>1</fromsex><MsgType>2</MsgType><message><Log><Fr>x</Fr><Tx>hello</Tx></Log>"
         "</message></MsgData></r>",
         "hello", 1, 0, 0, 2, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReportRecorder recorder(adopt);
        COffChatSocket client;
        client.SetCallback(ReportRecorder::Callback);
        // The receiver's id and name stand before the sender's here, the other way round from the
        // envelope of live messages.
        off::Stored stored{20005, off::gbkBase64("小红"), 10001, off::gbkBase64("小明"), 7001, "hall-9", c.kind, c.xml};
        EXPECT_EQ(feed(client, off::storedMessage(stored)), 0);
        // One message gives one report, even when it holds two records.
        ASSERT_EQ(recorder.codes(), std::vector<int>{OFFCHAT_MSG_STORED});
        const Report r = recorder.reports()[0];
        EXPECT_EQ(r.arg0, 1);
        const auto* m = r.as<_TOffChatMessage>();
        EXPECT_EQ(m->nToID, 20005);
        EXPECT_EQ(m->sToName, "小红");
        EXPECT_EQ(m->nFromID, 10001);
        EXPECT_EQ(m->sFromName, "小明");
        EXPECT_EQ(m->nRoomIdx, 7001);
        EXPECT_EQ(m->sRoomName, "hall-9");
        EXPECT_EQ(m->nType, c.kind);
        EXPECT_EQ(m->sMsg, c.msg);
        EXPECT_EQ(m->nFromSex, c.fromSex);
        EXPECT_EQ(m->nToSex, c.toSex);
        EXPECT_EQ(m->nSeconds, c.seconds);
        EXPECT_EQ(m->nMsgType, c.msgType);
        EXPECT_EQ(m->sGiftName, c.gift);
        EXPECT_EQ(m->sUnit, c.unit);
        EXPECT_EQ(m->sTime, c.time);
    }
    // No record, or no MsgData: no report.
    ReportRecorder recorder(adopt);
    COffChatSocket client;
    client.SetCallback(ReportRecorder::Callback);
    // Valid XML without a MsgData and XML that breaks off both end quietly: the handler returns 0
    // and reports nothing.
    EXPECT_EQ(feed(client, off::storedMessage({1, "", 2, "", 3, "", 2, "<r><Other/></r>"})), 0);
    EXPECT_EQ(feed(client, off::storedMessage({1, "", 2, "", 3, "", 2, "<r><MsgData>"})), 0);
    EXPECT_EQ(recorder.count(), 0u);
}

TEST(OffChatArrivals, GiftNoticesCarryTheirCountAndEnvelope) {
    struct Case {
        uint32_t command;
        int32_t count;
        std::string msg;
    };
    // Gift and luxury gift put their count into the text. The fire item is fed a count of 0 and
    // still has to read "1".
    const std::vector<Case> cases = {{off::kGift, 5, "5"}, {off::kLuxuryGift, 2, "2"}, {off::kFireItem, 0, "1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ReportRecorder recorder(adopt);
        COffChatSocket client;
        client.SetCallback(ReportRecorder::Callback);
        EXPECT_EQ(feed(client, off::giftNotice(c.command, c.count, sampleTail())), 0);
        ASSERT_EQ(recorder.codes(), std::vector<int>{AV_TEXT_TALK});
        const auto* m = recorder.reports()[0].as<_TOffChatMessage>();
        EXPECT_EQ(m->sMsg, c.msg);
        // Gift notices share the report code of live chat; the type 3, where chat has 2, is what
        // tells them apart.
        EXPECT_EQ(m->nType, 3);
        EXPECT_EQ(m->nMsgType, 0);
        expectSampleTail(*m);
    }
    // A name that converts neither from GBK nor from GB2312 becomes empty.
    ReportRecorder recorder(adopt);
    COffChatSocket client;
    client.SetCallback(ReportRecorder::Callback);
    off::Tail tail = sampleTail();
    // 0xFF starts no character in either set, so neither attempt yields anything. Only this name
    // is lost: the notice is still reported and the other name is intact.
    tail.fromName = platform::base64Encode(std::string("\xFF\xFF", 2));
    EXPECT_EQ(feed(client, off::giftNotice(off::kGift, 1, tail)), 0);
    ASSERT_EQ(recorder.count(), 1u);
    EXPECT_EQ(recorder.reports()[0].as<_TOffChatMessage>()->sFromName, "");
    EXPECT_EQ(recorder.reports()[0].as<_TOffChatMessage>()->sToName, "小红");
}

TEST(OffChatArrivals, SystemNoticeHangUpStatusAndReceipt) {
    ReportRecorder recorder(adopt);
    COffChatSocket client;
    client.SetCallback(ReportRecorder::Callback);
    EXPECT_EQ(feed(client, off::systemNotice(4, 'A', "2024-06-01", "活动开始", "http://x.example/p")), 0);
    EXPECT_EQ(feed(client, off::hangUp(1, 77, 7001, 10001)), 0);
    EXPECT_EQ(feed(client, off::statusAnswer("10001:1|20005:0")), 0);
    EXPECT_EQ(feed(client, off::receipt(1, OFFCHAT_CMD_CHAT, 99)), 0);
    // A keepalive and an unknown command return 0 without a report, so six messages give four
    // reports.
    EXPECT_EQ(feed(client, peers::makeFrame(off::kKeepAlive)), 0);
    EXPECT_EQ(feed(client, peers::makeFrame(0x4242, "xyz")), 0);
    const std::vector<Report> r = recorder.reports();
    ASSERT_EQ(r.size(), 4u);

    ASSERT_EQ(r[0].code, AV_TEXT_TALK);
    const auto* notice = r[0].as<_TOffChatMessage>();
    // The notice borrows the chat record: its number goes into nToSex, its letter into sUnit and
    // its link into sGiftName.
    EXPECT_EQ(notice->nToSex, 4);
    EXPECT_EQ(notice->sUnit, "A");
    EXPECT_EQ(notice->sTime, "2024-06-01");
    EXPECT_EQ(notice->sMsg, "活动开始");
    EXPECT_EQ(notice->sGiftName, "http://x.example/p");
    // The notice is built without a sender or a room, and both names come out as this same fixed
    // text.
    EXPECT_EQ(notice->sFromName, "系统消息");
    EXPECT_EQ(notice->sRoomName, "系统消息");
    EXPECT_EQ(notice->nMsgType, 2);
    EXPECT_EQ(notice->nType, 2);

    ASSERT_EQ(r[1].code, OFFCHAT_MSG_HANGUP);
    EXPECT_EQ(r[1].arg0, 1);
    const auto* hang = r[1].as<_THangUpRoom>();
    EXPECT_EQ(hang->nState, 1);
    EXPECT_EQ(hang->nReserved, 77);
    EXPECT_EQ(hang->nRoomIdx, 7001);
    EXPECT_EQ(hang->nUserID, 10001);

    ASSERT_EQ(r[2].code, OFFCHAT_MSG_STATUS);
    EXPECT_STREQ(r[2].as<char>(), "10001:1|20005:0");

    ASSERT_EQ(r[3].code, OFFCHAT_MSG_RECEIPT);
    // The result and the serial number are repeated in the two arguments, so a callback can match
    // a receipt to its message without opening the record.
    EXPECT_EQ(r[3].arg0, 1);
    EXPECT_EQ(r[3].arg1, 99);
    const auto* receipt = r[3].as<_TSendReceipt>();
    EXPECT_EQ(receipt->nRet, 1);
    EXPECT_EQ(receipt->nCommid, static_cast<int32_t>(OFFCHAT_CMD_CHAT));
    EXPECT_EQ(receipt->nSerialNumber, 99);
}

TEST(OffChatArrivals, FixedTextsAreReadAtMostToTheirWidth) {
    ReportRecorder recorder(adopt);
    COffChatSocket client;
    client.SetCallback(ReportRecorder::Callback);
    // Every text field full, without a terminating zero.
    off::Tail tail = sampleTail();
    // Each text fills its exact width, so a reader that looked for a zero would run on into the
    // next field.
    tail.time = std::string(52, 't');
    tail.giftName = std::string(20, 'g');
    tail.unit = std::string(10, 'u');
    tail.roomName = std::string(50, 'r');
    EXPECT_EQ(feed(client, off::giftNotice(off::kGift, 1, tail)), 0);
    // A status text without a zero: read to the end of the message, at most 1,024 bytes.
    EXPECT_EQ(feed(client, peers::makeFrame(off::kStatus, std::string(1100, 's'))), 0);
    // Without a zero and far below 1,024 bytes, the end of the message is the only thing that
    // stops the read.
    EXPECT_EQ(feed(client, peers::makeFrame(off::kStatus, "abcd")), 0);
    const std::vector<Report> r = recorder.reports();
    ASSERT_EQ(r.size(), 3u);
    const auto* m = r[0].as<_TOffChatMessage>();
    EXPECT_EQ(m->sTime, std::string(52, 't'));
    EXPECT_EQ(m->sGiftName, std::string(20, 'g'));
    EXPECT_EQ(m->sUnit, std::string(10, 'u'));
    EXPECT_EQ(m->sRoomName, std::string(50, 'r'));
    EXPECT_EQ(std::string(r[1].as<char>()), std::string(1024, 's'));
    EXPECT_STREQ(r[2].as<char>(), "abcd");
}

// Each arrival in its shortest valid form reports; one byte less reports nothing and reads
// nothing beyond the message (AddressSanitizer watches the handler's reads).
TEST(OffChatArrivals, EveryArrivalTruncatedByOneByteReportsNothing) {
    const off::Tail tail = sampleTail();
    // The system notice has an empty link and is cut to 330 bytes, its shortest form, so that one
    // byte less makes it too short.
    const std::vector<std::pair<const char*, Bytes>> arrivals = {
        {"system notice", off::systemNotice(1, 'x', "t", "m", "").substr(0, 330)},
        {"live chat", off::liveChat(gbk("<Log><Tx>hi</Tx></Log>"), tail)},
        {"stored", off::storedMessage({1, "", 2, "", 3, "", 1, "<r><MsgData><message>m</message></MsgData></r>"})},
        {"gift", off::giftNotice(off::kGift, 1, tail)},
        {"luxury gift", off::giftNotice(off::kLuxuryGift, 1, tail)},
        {"fire item", off::giftNotice(off::kFireItem, 1, tail)},
        {"hang-up", off::hangUp(1, 2, 3, 4)},
        {"receipt", off::receipt(1, 2, 3)},
    };
    for (const auto& [what, message] : arrivals) {
        SCOPED_TRACE(what);
        ReportRecorder recorder(adopt);
        COffChatSocket client;
        client.SetCallback(ReportRecorder::Callback);
        Bytes whole = message;
        peers::Bytes length;
        peers::putU32(length, static_cast<uint32_t>(whole.size()));
        // The stated length is set to the real size, because the cut notice still carries its old
        // one.
        whole.replace(0, 4, length);
        feed(client, whole);
        EXPECT_EQ(recorder.count(), 1u);
        Bytes cut = whole.substr(0, whole.size() - 1);
        length.clear();
        peers::putU32(length, static_cast<uint32_t>(cut.size()));
        // Corrected here as well, so the message is refused for being too short and not for a
        // length that disagrees with its size.
        cut.replace(0, 4, length);
        feed(client, cut);
        // Still the one report of the whole message; the cut one added none.
        EXPECT_EQ(recorder.count(), 1u);
    }
}

TEST(OffChatArrivals, NothingIsHandledWithoutACallbackOrAfterStop) {
    ReportRecorder recorder(adopt);
    COffChatSocket client;
    const Bytes receipt = off::receipt(1, 2, 3);
    // A complete message is refused as long as no callback is set, since there is nobody to take
    // its record.
    EXPECT_EQ(feed(client, receipt), -1);
    client.SetCallback(ReportRecorder::Callback);
    // Only the first 311 bytes are handed over, under the unchanged header. The answer is -1, and
    // the count at the end shows that no report was made.
    EXPECT_EQ(feed(client, off::giftNotice(off::kGift, 1, sampleTail()).substr(0, 311)), -1);
    EXPECT_EQ(feed(client, receipt), 0);
    // The callback is still set after this, so the -1 below comes from the stop.
    client.Stop();
    EXPECT_EQ(feed(client, receipt), -1);
    EXPECT_EQ(recorder.count(), 1u);
}

TEST(OffChatFlat, ReceiptArrivesThroughTheCallback) {
    peers::TcpPeer peer;
    ReportRecorder recorder(adopt);
    // The peer answers the login with a receipt, which gives the client something to report
    // through a real connection.
    peer.reply(off::kLogin, {off::receipt(0, 0x235, 12)});
    connectGlobal(peer);
    OffChatSocket_LoginWithUID(10001);
    // The receipt comes in over the connection and not through a direct call, so the test has to
    // wait for it.
    ASSERT_TRUE(recorder.waitCount(1));
    const Report r = recorder.reports()[0];
    EXPECT_EQ(r.code, OFFCHAT_MSG_RECEIPT);
    EXPECT_EQ(r.arg0, 0);
    EXPECT_EQ(r.arg1, 12);
    // Closed from the peer's side while the client still exists, which is reported as a lost
    // connection.
    peer.close();
    ASSERT_TRUE(recorder.waitCount(2));
    EXPECT_EQ(recorder.reports()[1].code, WM_CONNECTION_LOST);
    OffChatSocket_Uninit();
}

TEST(OffChatFlat, WithoutAClientEveryFunctionRefuses) {
    // Removes a client that an earlier test may have left, since the flat functions share one
    // global.
    OffChatSocket_Uninit();
    EXPECT_EQ(OffChatSocket_SetCallback(ReportRecorder::Callback), -1);
    EXPECT_EQ(OffChatSocket_ConnectServer("127.0.0.1", 1), -1);
    EXPECT_EQ(OffChatSocket_SendChatMessage(sampleChat(), sampleOutgoingTail(), 1), -1);
    EXPECT_EQ(OffChatSocket_SendStatusMessage("1"), -1);
    EXPECT_EQ(OffChatSocket_SendHeartBeat(), -1);
    EXPECT_EQ(OffChatSocket_ReginsterOffMessage("1"), -1);
    EXPECT_EQ(OffChatSocket_CancelReginsterOffMessage("1"), -1);
    OffChatSocket_LoginWithUID(1);
    // A client with an address of 128 bytes or more does not connect.
    peers::TcpPeer peer;
    // With a client in place, the -1 below comes from the address and not from a missing client.
    OffChatSocket_Init();
    // 9 characters and 119 spaces make exactly 128, the shortest length that is refused.
    const std::string longAddress = "127.0.0.1" + std::string(119, ' ');
    EXPECT_EQ(OffChatSocket_ConnectServer(longAddress.c_str(), peer.port()), -1);
    EXPECT_EQ(OffChatSocket_Uninit(), 0);
}

// Init and Uninit on one thread while another sends: a send never uses a freed client
// (run under ThreadSanitizer and AddressSanitizer).
TEST(OffChatFlat, InitAndUninitRaceWithSendsFromAnotherThread) {
    peers::TcpPeer peer;
    ReportRecorder recorder(adopt);
    std::atomic<bool> done{false};
    std::thread sender([&] {
        // Built once outside the loop and only read there, so the thread spends its time in the
        // calls that race.
        const _TChatFontInfo chat = sampleChat();
        const _TOffMsgTail tail = sampleOutgoingTail();
        int serial = 0;
        // Results are ignored, as a call may meet a client, connected or not, or none at all. The
        // thread creates no client of its own.
        while (!done.load()) {
            OffChatSocket_SetCallback(ReportRecorder::Callback);
            OffChatSocket_LoginWithUID(1);
            OffChatSocket_SendHeartBeat();
            OffChatSocket_SendChatMessage(chat, tail, ++serial);
            OffChatSocket_SendStatusMessage("1|2");
            OffChatSocket_ReginsterOffMessage("1");
        }
    });
    for (int i = 0; i < 40; ++i) {
        OffChatSocket_Init();
        // One round in four connects, so sends meet both connected and unconnected clients.
        if (i % 4 == 0) OffChatSocket_ConnectServer(peer.host(), peer.port());
        OffChatSocket_Uninit();
    }
    // The sender must have ended before the last check; after that, no other thread touches the
    // global client.
    done = true;
    sender.join();
    OffChatSocket_Uninit();
    // The race leaves no client behind: the flat functions answer "no client".
    EXPECT_EQ(OffChatSocket_SendHeartBeat(), -1);
}
