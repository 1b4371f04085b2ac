/*
 * Builds the room server's frames for the tests from plain values. Most builders write fields in
 * wire order through PayloadWriter, with runs of zeros holding the places of fields not set, and
 * then wrap the payload under a command. Text goes out as bare GBK or as Base64 of GBK, depending
 * on the field, and the helpers for that and for the user XML are shared. Offsets count from the
 * start of the frame, so 16 header bytes are taken off wherever a gap is worked out.
 */
#include "peers/chat/RoomPeer.h"

#include "protocol/room/RoomCommands.h"

namespace peers::room {

Bytes roomKey(std::string_view key) { return PayloadWriter().text(key, 8).frame(ROOM_CMD_ROOM_KEY); }

Bytes enterReply(const EnterReply& reply) {
    PayloadWriter w;
    w.u8(reply.result).u8(0).u8(static_cast<uint8_t>(reply.blockSysInfo)).zeros(18).u8(reply.vp);  // up to 38
    // size() counts payload bytes only: 22 are written so far, so 92 - 16 - 22 = 54 zeros put
    // `extra` at 92. Fields added before a gap must not run past its target offset.
    w.zeros(92 - 16 - w.size()).i32(reply.extra);
    w.zeros(144 - 16 - w.size()).text(reply.visitorPrivate, 4);
    // Twelve zeros after the text at 144 bring the frame to 160 bytes.
    w.zeros(160 - 16 - w.size());
    return w.frame(ROOM_CMD_ENTER_REPLY);
}

// The four fields start at 16, 116, 166 and 266, which makes a frame of 316 bytes.
Bytes avServerAddress(std::string_view dxAddresses, std::string_view dxPorts, std::string_view wtAddresses,
                      std::string_view wtPorts) {
    return PayloadWriter()
        .text(dxAddresses, 100)
        .text(dxPorts, 50)
        .text(wtAddresses, 100)
        .text(wtPorts, 50)
        .frame(ROOM_CMD_AV_SERVER_ADDRESS);
}

// The XML length stands between the two numbers, at 20; the port is at 24 and the XML starts at
// 28.
Bytes avConfig(int32_t setType, int32_t port, std::string_view xml) {
    return PayloadWriter()
        .i32(setType)
        .u32(static_cast<uint32_t>(xml.size()))
        .i32(port)
        .bytes(xml)
        .frame(ROOM_CMD_AV_CONFIG);
}

Bytes ping() { return makeFrame(ROOM_CMD_SERVER_PING); }

Bytes ownValues(int32_t cash, int32_t score, int32_t extra) {
    return PayloadWriter().i32(cash).i32(score).i32(extra).zeros(88).frame(ROOM_CMD_OWN_VALUES);
}

// The 64-bit cash goes out as two halves, the low one first: 5000000000 becomes 705032704 and then
// 1. Padding ends the frame at 200 bytes.
Bytes avHead(int64_t cash, int32_t score, int32_t extra) {
    return PayloadWriter()
        .u32(static_cast<uint32_t>(static_cast<uint64_t>(cash)))
        .u32(static_cast<uint32_t>(static_cast<uint64_t>(cash) >> 32))
        .i32(score)
        .zeros(4)
        .i32(extra)  // offset 32
        .zeros(200 - 16 - 20)
        .frame(ROOM_CMD_AV_HEAD);
}

// Drops the last byte and rewrites the length in the first four, so a 160-byte frame becomes a
// consistent one of 159 whose payload is a byte short. A bare header comes back unchanged.
Bytes truncatedByOne(const Bytes& frame) {
    if (frame.size() <= kHeaderSize) return frame;
    Bytes out = frame.substr(0, frame.size() - 1);
    Bytes head;
    putU32(head, static_cast<uint32_t>(out.size()));
    out.replace(0, 4, head);
    return out;
}

}  // namespace peers::room

#include "platform/foundation/Charset.h"
#include "protocol/base/Base64.h"

#include <zlib.h>

namespace peers::room {

// A text that cannot be converted becomes empty here, so the field is sent blank rather than in
// UTF-8.
std::string gbk(std::string_view utf8) { return platform::utf8ToGbk(utf8).value_or(std::string()); }

std::string base64Gbk(std::string_view utf8) { return Base64Encode(gbk(utf8)); }

// Values go in unescaped, so text that may hold markup has to be encoded by the caller.
std::string logXml(const std::vector<std::pair<std::string, std::string>>& elements) {
    std::string out = "<Log>";
    for (const auto& [tag, value] : elements) out += "<" + tag + ">" + value + "</" + tag + ">";
    return out + "</Log>";
}

// The level is the second of the '#'-separated numbers and the rest are zero: level 5 gives a text
// that begins "0#5#0".
std::string levelInfo(int level) { return "0#" + std::to_string(level) + "#0#0#0#0#0#0#0#0#0#0#0#0#0"; }

// Account and nick are Base64, which keeps markup characters out of the XML; `sex`, `lvs` and
// `info` go in as given. An empty `lvs` drops its element, whereas INFO is written even when
// empty.
std::string userXml(const User& u) {
    std::string out = "<UI><ID>" + std::to_string(u.id) + "</ID><UN>" + base64Gbk(u.account) + "</UN><NM>" +
                      base64Gbk(u.nick) + "</NM><SX>" + u.sex + "</SX>";
    if (!u.lvs.empty()) out += "<LVS>" + u.lvs + "</LVS>";
    return out + "<INFO>" + u.info + "</INFO></UI>";
}

// Sends the XML zlib-compressed behind the length it has uncompressed. A `lengthField` of zero or
// more replaces that length, so a test can state a wrong one.
Bytes userList(const std::vector<User>& users, const std::vector<int>& queue, const std::vector<Host>& hosts,
               int64_t lengthField) {
    std::string xml = "<R><RU>";
    for (const User& u : users) xml += userXml(u);
    xml += "</RU><PL>";
    for (int id : queue) xml += "<ID>" + std::to_string(id) + "</ID>";
    xml += "</PL><CV>";
    for (const Host& h : hosts)
        xml += "<UI><ID>" + std::to_string(h.id) + "</ID><OT>0</OT><POS>" + std::to_string(h.pos) +
               "</POS><FANS>0</FANS></UI>";
    xml += "</CV></R>";
    // compressBound is the worst case for this input, so the buffer is large enough; compress then
    // sets packedLength to the size really used, and the resize cuts off the rest.
    uLongf packedLength = compressBound(xml.size());
    std::string packed(packedLength, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedLength, reinterpret_cast<const Bytef*>(xml.data()),
             xml.size());
    packed.resize(packedLength);
    return PayloadWriter()
        .u32(static_cast<uint32_t>(lengthField >= 0 ? lengthField : static_cast<int64_t>(xml.size())))
        .bytes(packed)
        .frame(ROOM_CMD_USER_LIST);
}

// Uses the same user elements as userList, but the XML goes out uncompressed.
Bytes usersEnter(const std::vector<User>& users) {
    std::string xml = "<R>";
    for (const User& u : users) xml += userXml(u);
    xml += "</R>";
    return PayloadWriter().u32(static_cast<uint32_t>(xml.size())).bytes(xml).frame(ROOM_CMD_USER_ENTER);
}

Bytes userLeave(int id) { return PayloadWriter().text(std::to_string(id), 20).frame(ROOM_CMD_USER_LEAVE); }

Bytes roomInfo(std::string_view xml) {
    return PayloadWriter().u32(static_cast<uint32_t>(xml.size())).bytes(xml).frame(ROOM_CMD_ROOM_INFO);
}

// The id travels as decimal text at 20, not as a number.
Bytes resultAndUser(uint32_t command, int32_t result, int id) {
    return PayloadWriter().i32(result).text(std::to_string(id), 20).frame(command);
}

// The id field is 40 bytes wide here, not 20, which puts the seat at 60.
Bytes auchorChange(int32_t result, int id, int32_t seat) {
    return PayloadWriter().i32(result).text(std::to_string(id), 40).i32(seat).frame(ROOM_CMD_AUCHOR_CHANGE);
}

Bytes auchorLeave(int id) {
    return PayloadWriter().zeros(20).text(std::to_string(id), 20).frame(ROOM_CMD_AUCHOR_LEAVE);
}

// Here the id is a binary number, at offset 20.
Bytes cancelAdmin(int id) { return PayloadWriter().zeros(4).i32(id).zeros(4).frame(ROOM_CMD_CANCEL_ADMIN); }

Bytes chatLine(uint8_t kind, std::string_view target, std::string_view flag, std::string_view xmlUtf8) {
    // Converted first because the length field counts GBK bytes: a common Chinese character takes
    // two there against three in UTF-8.
    const std::string xml = gbk(xmlUtf8);
    return PayloadWriter()
        .u8(kind)
        .text(target, 20)
        .text(flag, 3)
        .u32(static_cast<uint32_t>(xml.size()))
        .bytes(xml)
        .frame(ROOM_CMD_CHAT);
}

// The fields up to the score fill 40 payload bytes, with the result at 32 and the cash at 48; the
// last zeros bring the frame to 92.
Bytes giftResult(int32_t index, int32_t result, int32_t from, int32_t to, int32_t cash, int32_t score) {
    return PayloadWriter()
        .zeros(4)
        .i32(index)
        .zeros(8)
        .i32(result)
        .i32(from)
        .i32(to)
        .zeros(4)
        .i32(cash)
        .i32(score)
        .zeros(92 - 16 - 40)
        .frame(ROOM_CMD_GIFT);
}

Bytes luxury(const Luxury& g) {
    PayloadWriter w;
    w.i32(g.index).i32(g.num).i32(g.result).i32(g.from).i32(g.to).zeros(16).i32(g.sendNum).i32(g.serial);
    // Names are Base64 while the advice is bare GBK. A 50-byte name field has room for the Base64
    // of at most 36 GBK bytes, which is 48 characters.
    w.text(base64Gbk(g.fromName), 50).text(base64Gbk(g.toName), 50).text(g.time, 12).text(gbk(g.advice), 100);
    w.zeros(4).i32(g.toPlatform).zeros(8).i32(g.fromPlatform).zeros(4).i32(g.secondFrom);  // up to 300
    w.zeros(364 - 16 - w.size());
    return w.frame(ROOM_CMD_LUXURY_GIFT);
}

// The gaps put `to` at 48, `sendNum` at 76 and `itemNum` at 84, in a frame of 88 bytes.
Bytes giftNotice(int32_t index, int32_t from, int32_t to, int32_t sendNum, int32_t itemNum) {
    return PayloadWriter().i32(index).i32(from).zeros(24).i32(to).zeros(24).i32(sendNum).zeros(4).i32(itemNum).frame(
        ROOM_CMD_GIFT_NOTICE);
}

Bytes addMoney(const std::vector<int32_t>& first11) {
    PayloadWriter w;
    // Eleven numbers are written whatever the vector holds: missing ones become zero and further
    // ones are ignored. That keeps the text at offset 60.
    for (size_t i = 0; i < 11; ++i) w.i32(i < first11.size() ? first11[i] : 0);
    w.text("odds", 20).zeros(40);
    return w.frame(ROOM_CMD_ADD_MONEY);
}

// Type and cash are each split into a low and a high half, at 16 and 24; the score follows at 32
// and zeros fill the frame to 128.
Bytes coinChange(int64_t type, int64_t cash, int32_t score) {
    PayloadWriter w;
    w.u32(static_cast<uint32_t>(type)).u32(static_cast<uint32_t>(static_cast<uint64_t>(type) >> 32));
    w.u32(static_cast<uint32_t>(cash)).u32(static_cast<uint32_t>(static_cast<uint64_t>(cash) >> 32));
    w.i32(score).zeros(128 - 16 - 20);
    return w.frame(ROOM_CMD_COIN_CHANGE);
}

namespace {
// Shared layout of both broadcasts. The body must already be GBK, since its size is written as the
// length.
Bytes broadcast(uint32_t command, uint8_t kind, std::string_view sender, int32_t cash, const std::string& body) {
    // The balance field (offset 37) and the length field (offset 40) overlap by one byte:
    // the balance keeps its low three bytes, the length is written whole.
    const auto c = static_cast<uint32_t>(cash);
    // A cash of 0x01020304 is sent as 04 03 02, and 16777216 as three zero bytes, because the
    // fourth byte's place belongs to the length.
    const Bytes low{static_cast<char>(c), static_cast<char>(c >> 8), static_cast<char>(c >> 16)};
    return PayloadWriter()
        .u8(kind)
        .text(sender, 20)
        .bytes(low)
        .u32(static_cast<uint32_t>(body.size()))
        .bytes(body)
        .frame(command);
}
}  // namespace

Bytes smallBroadcast(uint8_t kind, std::string_view sender, int32_t cash, std::string_view xmlUtf8) {
    return broadcast(ROOM_CMD_SMALL_BROADCAST, kind, sender, cash, gbk(xmlUtf8));
}

Bytes bigBroadcast(uint8_t kind, std::string_view sender, int32_t cash, std::string_view textUtf8) {
    return broadcast(ROOM_CMD_BIG_BROADCAST, kind, sender, cash, gbk(textUtf8));
}

// Only the last eight bytes carry values: type at 1528 and value at 1532, in a frame of 1536.
Bytes typedNotify(int32_t type, int32_t value) {
    return PayloadWriter().zeros(1528 - 16).i32(type).i32(value).frame(ROOM_CMD_TYPED_NOTIFY);
}

Bytes tempPost(uint8_t kind, int32_t value, std::string_view noticeUtf8) {
    // The tags take 36 of the field's 1000 bytes, which leaves 964 for the Base64, or at most 723
    // GBK bytes of notice.
    const std::string xml = "<TempLog><B>1</B><Tx>" + base64Gbk(noticeUtf8) + "</Tx></TempLog>";
    return PayloadWriter().u8(kind).zeros(3).i32(value).text(xml, 1000).frame(ROOM_CMD_TEMP_POST);
}

// `sequence` is handed to frame() and not written among the payload fields. The result stands at
// 68, and zeros after the amount fill the frame to 352 bytes.
Bytes fireResult(uint32_t sequence, int32_t result, int32_t index, int32_t from, int32_t room, int32_t amount) {
    return PayloadWriter()
        .zeros(52)
        .i32(result)
        .i32(index)
        .i32(from)
        .i32(room)
        .i32(amount)
        .zeros(352 - 16 - 72)
        .frame(ROOM_CMD_FIRE_ITEM, sequence);
}

Bytes firework(const Firework& f) {
    PayloadWriter w;
    w.i32(f.index).zeros(16).i32(f.from).zeros(4).text(base64Gbk(f.fromName), 50).zeros(50);  // to 144
    w.i32(f.room).text(base64Gbk(f.roomName), 50);                                            // to 198
    w.zeros(260 - 16 - w.size()).i32(f.anonymous);
    // Count and amount land at 332 and 336, and the last four zeros end the frame at 344.
    w.zeros(332 - 16 - w.size()).i32(f.count).i32(f.amount).zeros(4);
    return w.frame(ROOM_CMD_FIREWORK_NOTICE);
}

Bytes kickText(uint32_t command, uint8_t kind, std::string_view kicked, std::string_view subject,
               std::string_view adminID, std::string_view adminNameUtf8, std::string_view reasonUtf8, int32_t barTime) {
    PayloadWriter w;
    w.u8(kind)
        .text(kicked, 20)
        .text(subject, 20)
        .text(adminID, 20)
        .text(gbk(adminNameUtf8), 20)
        .text(gbk(reasonUtf8), 23);
    // Only this command carries the bar time, at 120, for a frame of 124 bytes; with another one
    // `barTime` is ignored and the frame ends at 120.
    if (command == ROOM_CMD_KICK_USER) w.i32(barTime);
    return w.frame(command);
}

// The ids are binary here, unlike in kickText, and the reason runs from 48 to a closing zero with
// no fixed width.
Bytes kickNumber(int32_t admin, int32_t kicked, std::string_view subject, std::string_view reasonUtf8) {
    return PayloadWriter()
        .zeros(4)
        .i32(admin)
        .i32(kicked)
        .text(subject, 20)
        .bytes(gbk(reasonUtf8))
        .u8(0)
        .frame(ROOM_CMD_KICK_USER_EX);
}

Bytes setting(uint32_t command, uint8_t value) { return PayloadWriter().u8(value).zeros(20).frame(command); }

Bytes audioStates(int32_t first, int32_t second) {
    return PayloadWriter().i32(first).i32(second).frame(ROOM_CMD_AUDIO_STATES);
}

Bytes privateMic(int32_t type, int32_t id, int32_t pos, int32_t privateType) {
    return PayloadWriter().i32(type).i32(id).i32(pos).i32(privateType).frame(ROOM_CMD_PRIVATE_MIC);
}

// `v48` and `v52` are named after their frame offsets, which hold only while the nick field before
// them stays 20 bytes wide.
Bytes searchAnswer(int32_t result, int32_t id, int32_t value, std::string_view nickBase64, int32_t v48, int32_t v52) {
    return PayloadWriter()
        .i32(result)
        .i32(id)
        .i32(value)
        .text(nickBase64, 20)
        .i32(v48)
        .i32(v52)
        .frame(ROOM_CMD_SEARCH_USER);
}

// The length stands at 28, after eight zeros, and the XML starts at 32.
Bytes debateXml(uint32_t command, int32_t form, std::string_view xml) {
    return PayloadWriter().i32(form).zeros(8).u32(static_cast<uint32_t>(xml.size())).bytes(xml).frame(command);
}

// Builds a zeroed frame of `length` bytes and sets 32-bit values at frame offsets; with length 40,
// the pair {20, 7} writes 7 at payload position 4. `length` must be at least the header size, and
// each offset must lie between 16 and length - 4, since a value written across the end would
// lengthen the frame. Of two values at one offset the later stays.
Bytes fields(uint32_t command, size_t length, const std::vector<std::pair<size_t, int32_t>>& values) {
    Bytes payload(length - kHeaderSize, '\0');
    for (const auto& [offset, value] : values) {
        Bytes v;
        putU32(v, static_cast<uint32_t>(value));
        payload.replace(offset - kHeaderSize, 4, v);
    }
    return makeFrame(command, payload);
}

}  // namespace peers::room
