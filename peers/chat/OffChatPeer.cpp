/*
 * Lays out the offline-message server's frames field by field and reads chat requests back. Live
 * chat and gift notices end in the same 220-byte envelope, which tailBytes writes and readTail
 * reads, so the two must change together. Offsets given for a frame count its 16-byte header,
 * while payload positions do not.
 */
#include "peers/chat/OffChatPeer.h"

#include "platform/foundation/Base64.h"
#include "platform/foundation/Charset.h"

namespace peers::offchat {

namespace {

int32_t readI32(std::string_view bytes, size_t offset) { return static_cast<int32_t>(readU32(bytes, offset)); }

}  // namespace

std::string gbkBase64(std::string_view utf8) {
    const std::optional<std::string> gbk = platform::utf8ToGbk(utf8);
    return platform::base64Encode(gbk ? *gbk : std::string(utf8));
}

// The widths add up to kTailLength: 4 + 52 + 4 + 32 + 4 + 4 + 32 + 4 + 20 + 10 + 50 + 4 = 220.
Bytes tailBytes(const Tail& t) {
    PayloadWriter w;
    w.i32(t.roomIdx).text(t.time, 52).i32(t.fromId).text(t.fromName, 32).i32(t.fromSex).i32(t.toId);
    w.text(t.toName, 32).i32(t.toSex).text(t.giftName, 20).text(t.unit, 10).text(t.roomName, 50).i32(t.platform);
    return w.payload();
}

Tail readTail(std::string_view b) {
    Tail t;
    t.roomIdx = readI32(b, 0);
    t.time = readText(b, 4, 52);
    t.fromId = readI32(b, 56);
    t.fromName = readText(b, 60, 32);
    t.fromSex = readI32(b, 92);
    t.toId = readI32(b, 96);
    t.toName = readText(b, 100, 32);
    t.toSex = readI32(b, 132);
    t.giftName = readText(b, 136, 20);
    t.unit = readText(b, 156, 10);
    t.roomName = readText(b, 166, 50);
    t.platform = readI32(b, 216);
    return t;
}

Bytes liveChat(std::string_view xmlGbk, const Tail& tail, std::string_view receiverText, int64_t xmlLength) {
    PayloadWriter w;
    w.u8(0).text(receiverText, 23);
    // Zero counts as a forced length; a negative value selects the true one.
    w.u32(xmlLength >= 0 ? static_cast<uint32_t>(xmlLength) : static_cast<uint32_t>(xmlGbk.size()));
    w.bytes(xmlGbk).bytes(tailBytes(tail));
    return w.frame(kChat);
}

Bytes giftNotice(uint32_t command, int32_t count, const Tail& tail) {
    // A command other than the two below keeps 344 zero bytes, and its count is not written.
    size_t roomPart = 344;
    size_t countAt = 0;
    if (command == kGift) {
        roomPart = 92;
        countAt = 60;
    } else if (command == kLuxuryGift) {
        roomPart = 364;
        countAt = 52;
    }
    Bytes payload(roomPart - kHeaderSize, '\0');
    if (countAt != 0) {
        Bytes value;
        putU32(value, static_cast<uint32_t>(count));
        // For kGift the count lands at 60 - 16 = 44 of a 76-byte payload; the envelope then starts
        // at frame offset 92 and the frame has 312 bytes.
        payload.replace(countAt - kHeaderSize, 4, value);
    }
    payload += tailBytes(tail);
    return makeFrame(command, payload);
}

Bytes storedMessage(const Stored& m) {
    PayloadWriter w;
    w.i32(m.toId).text(m.toName, 100).i32(m.fromId).text(m.fromName, 100).i32(m.roomIdx).text(m.roomName, 100);
    // The XML starts at 332 with no length before it, so only the end of the frame marks its end.
    w.i32(m.kind).bytes(m.xml);
    return w.frame(kLogin);
}

Bytes systemNotice(int32_t type, char character, std::string_view time, std::string_view text,
                   std::string_view address) {
    PayloadWriter w;
    // The three zeros carry the single byte at 20 on to the time field at 24.
    w.i32(type).u8(static_cast<uint8_t>(character)).zeros(3).text(time, 50).text(text, 256);
    w.bytes(address).u8(0);
    return w.frame(kNotice);
}

Bytes hangUp(int32_t state, int32_t reserved, int32_t roomIdx, int32_t userId) {
    PayloadWriter w;
    w.i32(state).i32(reserved).i32(roomIdx).i32(userId);
    return w.frame(kHangUp);
}

Bytes statusAnswer(std::string_view text) {
    PayloadWriter w;
    w.bytes(text).u8(0);
    return w.frame(kStatus);
}

Bytes receipt(int32_t ret, int32_t commid, int32_t serial) {
    PayloadWriter w;
    w.i32(ret).i32(commid).i32(serial);
    return w.frame(kReceipt);
}

bool readChatRequest(const Frame& frame, ChatRequest& out) {
    const Bytes b = frame.bytes();
    // This minimum of 264 bytes also keeps the subtraction below from wrapping round.
    if (frame.command != kChat || b.size() < 44 + kTailLength) return false;
    out.byte16 = static_cast<uint8_t>(b[16]);
    out.receiverText = readText(b, 17, 23);
    out.xmlLength = readU32(b, 40);
    // The stated length must match exactly: a 300-byte frame needs 36. On a mismatch `out` is
    // already partly filled.
    if (out.xmlLength != b.size() - 44 - kTailLength) return false;
    out.xml = b.substr(44, out.xmlLength);
    out.tail = readTail(std::string_view(b).substr(44 + out.xmlLength, kTailLength));
    return true;
}

}  // namespace peers::offchat
