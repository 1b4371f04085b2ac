// Requests of the room: chat lines, loudspeakers, notices, colour words, hang-up, user
// search, gifts, luxury gifts, world props and fire items.
//
// Values that go into an XML record are escaped (&, <, >) so that every receiver can read
// the record; texts cut to a fixed field are cut on a character boundary.

#include "base/CAutoLock.h"
#include "base/CMutex.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "protocol/base/Base64.h"
#include "protocol/base/CMyXml.h"
#include "protocol/base/StringUtil.h"
#include "protocol/room/CRoomSocket.h"
#include "protocol/room/RoomSocketUtil.h"

#include <chrono>
#include <cstring>
#include <ctime>

using namespace roomsocket;

namespace {

// Builds the requests the client sends to the room. A method sizes a CBuffer, writes the head with
// its command, puts values at fixed offsets and hands the buffer to SendRequest. Methods that need
// the user's own ID, name or room take an Own snapshot through OWN_VALUES, so encoding and sending
// run without the record lock. Names travel as Base64 in 50-byte fields, and a gift or fire item
// whose encoded names reach 50 characters is dropped without a message.
struct Own {
    std::string id;
    std::string name;
    int number = 0;
    int managerLevel = 0;
    int64_t roomID = 0;
    std::string roomName;
};

// The local time text: 24 characters, a newline and a zero byte.
std::string LocalTimeText() {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(platform::Clock::current().wall().time_since_epoch());
    const std::time_t now = static_cast<std::time_t>(seconds.count());
    char text[64] = {};
    // The fallback is 25 characters long like a real ctime_r text, so callers that cut 12
    // characters or copy 26 bytes with the zero need no special case.
    if (::ctime_r(&now, text) == nullptr) return std::string(24, ' ') + "\n";
    return text;
}

std::string Decimal(uint32_t value) { return std::to_string(value); }
// A chat line's receiver: everyone (-1) is written as -1.
std::string SignedDecimal(uint32_t value) { return std::to_string(static_cast<int32_t>(value)); }

// Only reports unreadable XML in the log; the callers send the request either way.
void CheckXml(const std::string& strXml) {
    CMyXml xml;
    if (!xml.LoadXml(strXml.c_str())) platform::log("!xml.LoadXml((char*)sSendData.c_str())");
}

// The fields both luxury-gift requests share: gift, sender and receiver, and the Base64
// names (each under 50 bytes).
void WriteLuxuryGift(unsigned char* b, int nItemIndex, int nFromUserID, int nToUserID, const std::string& from,
                     const std::string& to) {
    // Fills the buffer up to byte 159 (110 + 50). What follows from byte 160 differs between the
    // two requests and is left to the callers.
    WriteI32(b, 16, nItemIndex);
    WriteI32(b, 28, nFromUserID);
    WriteI32(b, 32, nToUserID);
    WriteI32(b, 52, 1);
    PutText(b, 60, 50, from);
    PutText(b, 110, 50, to);
}

}  // namespace

namespace {
// Copies out of the shared records, so the caller must hold the record lock, as OWN_VALUES does.
Own OwnValues(const CUserInfo& me, const CRoomInfo& room) {
    Own own;
    own.id = me.m_sID;
    own.name = me.m_sName;
    own.number = ToInt(me.m_sID);
    own.managerLevel = me.m_nManagerLevel;
    own.roomID = room.m_nRoomID;
    own.roomName = room.m_sRoomName;
    return own;
}

// The sender and room fields of both fire-item requests (Base64 names under 50 bytes).
void WriteFireItemSender(unsigned char* b, const Own& own, const std::string& from, const std::string& room) {
    WriteI32(b, 76, own.number);
    // The field has 32 bits, so only the low half of the 64-bit room ID is sent: 4294967297 would
    // go out as 1.
    WriteI32(b, 80, static_cast<int32_t>(static_cast<uint32_t>(own.roomID)));
    PutText(b, 108, 50, from);
    PutText(b, 158, 50, room);
}
}  // namespace

// Declares a variable named own in the calling method, so it can stand only once in a scope. The
// inner braces release the lock right after the copy, and both record pointers must be set.
#define OWN_VALUES()                                   \
    Own own;                                           \
    {                                                  \
        CAutoLock ownLock(&RoomRecordLock());          \
        own = OwnValues(*m_pMyUserInfo, *m_pRoomInfo); \
    }

void CRoomSocket::SendMessage(const _TChatFontInfo& f, int nPrivate) {
    platform::log("SendMessage");
    // Tags and values are paired by position, 14 of each. Adding or moving one means doing the
    // same in the other list, since only the tag count is passed on.
    const std::vector<std::string> tags{"Fr", "Fa", "B",  "I",  "U",  "FC", "Tx",
                                        "Tp", "To", "CF", "CT", "Ft", "Fs", "Rp"};
    // Names are not escaped because the Base64 alphabet has no &, < or >. The Tp tag is always
    // written but stays empty unless sSendTp reads as 10.
    const std::vector<std::string> values{
        Base64Encode(Utf8ToGbk(f.sFromName)),
        EscapeXml(f.sFa),
        f.bBold ? "1" : "0",
        f.bItalic ? "1" : "0",
        f.bUnderline ? "1" : "0",
        Decimal(f.nColor),
        Utf8ToGbk(EscapeXml(f.sCharContent)),
        ToInt(f.sSendTp) == 10 ? EscapeXml(f.sSendTp) : std::string(),
        Base64Encode(Utf8ToGbk(f.sToName)),
        Decimal(f.nFromUserID),
        SignedDecimal(f.nToUserID),
        EscapeXml(f.sFontName),
        Decimal(f.nFontSize),
        IntToString(f.nSendRp),
    };
    const std::string xml = CMyXml::BuildLogXml(tags, values, static_cast<int>(tags.size()));
    platform::log("###########");
    platform::log("sSendData=" + xml);
    platform::log("###########");
    CheckXml(xml);
    // The XML starts at byte 44 and its length stands at byte 40, without a closing zero: 300
    // bytes of XML make a 344-byte buffer.
    CBuffer buffer(static_cast<uint32_t>(44 + xml.size()));
    WriteRequestHead(&buffer, ROOM_CMD_CHAT);
    unsigned char* b = buffer.GetBuffer();
    b[16] = static_cast<unsigned char>(nPrivate);
    // Repeats the receiver of the CT tag, so head and XML agree. A signed 32-bit number has at
    // most 11 characters, which fits the 20-byte field.
    const std::string to = SignedDecimal(f.nToUserID);
    if (to.size() < 20) PutText(b, 17, 20, to);
    WriteI32(b, 40, static_cast<int32_t>(xml.size()));
    std::memcpy(b + 44, xml.data(), xml.size());
    SendRequest(buffer, false);
}

void CRoomSocket::SendBroadCast(const _TChatFontInfo& f, const std::string& strMessage, const std::string& strSenderID,
                                int nPlatform, int nFlag) {
    // The own ID goes into both Rd and FID, and nPlatform into both Rt and PFID. The text comes
    // from strMessage; f supplies the sender's name, the font and the send type.
    OWN_VALUES();
    const std::vector<std::string> tags{"Fr", "Fa", "B",  "I",  "U",  "FC",   "Tx",  "Rd", "To",
                                        "CF", "CT", "Ft", "Fs", "Rt", "PFID", "FID", "ER"};
    const std::vector<std::string> values{
        Base64Encode(Utf8ToGbk(f.sFromName)),
        EscapeXml(f.sFa),
        f.bBold ? "1" : "0",
        f.bItalic ? "1" : "0",
        f.bUnderline ? "1" : "0",
        Decimal(f.nColor),
        Utf8ToGbk(EscapeXml(strMessage)),
        EscapeXml(own.id),
        "所有人",
        Decimal(f.nFromUserID),
        Decimal(f.nToUserID),
        EscapeXml(f.sFontName),
        Decimal(f.nFontSize),
        IntToString(nPlatform),
        IntToString(nPlatform),
        EscapeXml(own.id),
        nFlag != 0 ? "1" : "0",
    };
    const std::string xml = CMyXml::BuildLogXml(tags, values, static_cast<int>(tags.size()));
    CheckXml(xml);
    CBuffer buffer(static_cast<uint32_t>(44 + xml.size()));
    // Send type 5 selects the big loudspeaker; every other value goes out as a small one.
    WriteRequestHead(&buffer, f.nSendType == 5 ? ROOM_CMD_BIG_BROADCAST : ROOM_CMD_SMALL_BROADCAST);
    unsigned char* b = buffer.GetBuffer();
    b[16] = 1;
    PutText(b, 17, 20, strSenderID);
    WriteI32(b, 40, static_cast<int32_t>(xml.size()));
    std::memcpy(b + 44, xml.data(), xml.size());
    platform::logf("m_nSendBuffLen{}", buffer.GetBufferLen());
    SendRequest(buffer, false);
}

void CRoomSocket::SendTempPost(const std::string& strNotice, int nFlag) {
    OWN_VALUES();
    // Level 50 is the lowest that may send a notice; below it the call ends silently.
    if (own.managerLevel <= 49) return;
    static const std::string kHead =
        "<?xml version=\"1.0\" encoding=\"GB2312\"?><TempLog><B>1</B><I>0</I><U>0</U><FC>000000</FC><Si>14</Si>"
        "<Ff>宋体</Ff><Fa></Fa><Ac>000000</Ac><Tx>";
    // The Base64 text has 799 characters at most: the notice is cut to 597 GBK bytes.
    const std::string notice = Base64Encode(CutGbk(Utf8ToGbk(strNotice), 597));
    // 597 bytes become 796 Base64 characters. With about 156 bytes of fixed XML around them, the
    // text stays under the 1000-byte field that ends the 1024-byte buffer.
    const std::string xml = kHead + notice + "</Tx></TempLog>";
    CBuffer buffer(1024);
    WriteRequestHead(&buffer, ROOM_CMD_TEMP_POST);
    unsigned char* b = buffer.GetBuffer();
    b[16] = static_cast<unsigned char>(nFlag);
    WriteI32(b, 20, own.number);
    PutText(b, 24, 1000, xml);
    SendRequest(buffer, true);
}

void CRoomSocket::SendColourBar(int nColourBarID, int nToUserID) {
    OWN_VALUES();
    CBuffer buffer(56);
    WriteRequestHead(&buffer, ROOM_CMD_COLOR_WORD);
    unsigned char* b = buffer.GetBuffer();
    WriteI32(b, 20, nColourBarID);
    WriteI32(b, 24, own.number);
    WriteI32(b, 28, nToUserID);
    SendRequest(buffer, false);
}

void CRoomSocket::SendHangupMsg(int nState) {
    OWN_VALUES();
    // With no own ID there is no user number to report, so nothing is sent.
    if (own.id.empty()) return;
    CBuffer buffer(24);
    WriteRequestHead(&buffer, ROOM_CMD_HANGUP);
    unsigned char* b = buffer.GetBuffer();
    WriteI32(b, 16, nState);
    WriteI32(b, 20, own.number);
    SendRequest(buffer, false);
}

void CRoomSocket::SearchUserByUserId(int nUserID, int nPlatform, int nOwnPlatform) {
    OWN_VALUES();
    // The same length as the answer, which DoSearchUserResult accepts only with exactly 56 bytes.
    CBuffer buffer(56);
    WriteRequestHead(&buffer, ROOM_CMD_SEARCH_USER);
    unsigned char* b = buffer.GetBuffer();
    WriteI32(b, 20, nUserID);
    WriteI32(b, 24, own.number);
    WriteI32(b, 48, nPlatform);
    WriteI32(b, 52, nOwnPlatform);
    SendRequest(buffer, true);
}

void CRoomSocket::ConferItem(int nItemIndex, int nToUserID, int nCount) {
    platform::log("ConferItem");
    CBuffer buffer(92);
    WriteRequestHead(&buffer, ROOM_CMD_GIFT);
    unsigned char* b = buffer.GetBuffer();
    b[16] = 1;
    WriteI32(b, 20, nItemIndex);
    WriteI32(b, 40, nToUserID);
    WriteI32(b, 60, nCount);
    WriteI32(b, 64, 0);
    SendRequest(buffer, true);
}

void CRoomSocket::ConferItemLuxurious(int nItemIndex, int nToUserID) {
    platform::log("ConferItemLuxurious");
    // The receiver may leave (and its record be deleted) on the receive thread at any
    // moment: take its name in the same locked lookup that finds it.
    CUserInfo receiver;
    // A receiver who is no longer in the room ends the call before anything is built. CopyUser has
    // returned before OWN_VALUES takes the record lock, so the two steps do not nest.
    if (!m_pRoomInfo->CopyUser(IntToString(nToUserID), receiver)) return;
    OWN_VALUES();
    const std::string& toName = receiver.m_sName;
    // Cutting before encoding keeps the result short: 20 bytes give 28 Base64 characters, well
    // below the limit of 50.
    const std::string from = Base64Encode(CutUtf8(own.name, 20));
    const std::string to = Base64Encode(CutUtf8(toName, 20));
    if (from.size() >= 50 || to.size() >= 50) return;
    CBuffer buffer(364);
    WriteRequestHead(&buffer, ROOM_CMD_LUXURY_GIFT);
    unsigned char* b = buffer.GetBuffer();
    WriteLuxuryGift(b, nItemIndex, own.number, nToUserID, from, to);
    const std::string time = LocalTimeText();
    // A ctime_r text has 25 characters with its newline, so 26 bytes include the closing zero and
    // fill bytes 160 to 185.
    std::memcpy(b + 160, time.c_str(), std::min<size_t>(time.size() + 1, 26));
    SendRequest(buffer, true);
}

void CRoomSocket::ConferItemLuxuriousWorldProps(int nItemIndex, const std::string& strMessage, int nToUserID,
                                                const std::string& strToName, int nToPlatform, int nOwnPlatform) {
    platform::log("ConferItemLuxuriousWorldProps");
    OWN_VALUES();
    const std::string message = Utf8ToGbk(strMessage);
    platform::log("advice = " + strMessage);
    platform::log("advice = " + message);
    // Names are cut and encoded as GBK here, while ConferItemLuxurious encodes UTF-8. The
    // receiver's name comes from the caller, so the receiver need not be in this room's user list.
    const std::string from = Base64Encode(CutGbk(Utf8ToGbk(own.name), 20));
    const std::string to = Base64Encode(CutGbk(Utf8ToGbk(strToName), 20));
    if (from.size() >= 50 || to.size() >= 50) return;
    CBuffer buffer(364);
    WriteRequestHead(&buffer, ROOM_CMD_LUXURY_GIFT);
    unsigned char* b = buffer.GetBuffer();
    WriteLuxuryGift(b, nItemIndex, own.number, nToUserID, from, to);
    // Only the start of the time text fits, such as "Thu Jan  1 0", because the message follows
    // directly at byte 172.
    PutText(b, 160, 12, LocalTimeText().substr(0, 12));
    PutText(b, 172, 50, CutGbk(message, 50));
    // The own platform is written twice, as one byte here and as a 32-bit value at byte 288.
    b[272] = static_cast<unsigned char>(nOwnPlatform);
    WriteI32(b, 276, nToPlatform);
    WriteI32(b, 288, nOwnPlatform);
    WriteI32(b, 292, 3);
    WriteI32(b, 356, 1);
    WriteI32(b, 360, 1);
    SendRequest(buffer, true);
}

// Takes the item over, so it is freed on every return, also when the request is dropped.
void CRoomSocket::SendFireItem(std::unique_ptr<_TFireItem> pItem) {
    if (!pItem) return;
    OWN_VALUES();
    // These names are encoded uncut, unlike in SendFireItemEx. 36 bytes give 48 characters and
    // pass the test below, 37 give 52 and stop the request.
    const std::string from = Base64Encode(own.name);
    const std::string room = Base64Encode(own.roomName);
    if (from.size() >= 50 || room.size() >= 50) return;
    CBuffer buffer(352);
    WriteRequestHead(&buffer, ROOM_CMD_FIRE_ITEM);
    unsigned char* b = buffer.GetBuffer();
    // Copied first so that the values written afterwards win wherever the struct covers the same
    // bytes.
    std::memcpy(b + 16, pItem.get(), sizeof(_TFireItem));
    WriteI32(b, 68, 0);
    WriteFireItemSender(b, own, from, room);
    SendRequest(buffer, true);
}

// Builds the same command from single values instead of a ready struct, and sets byte 68 to 1
// where SendFireItem sets 0. Either text may be null, and its field is then not written.
void CRoomSocket::SendFireItemEx(int nItemIndex, int nValue, const char szText1[50], const char* szText2) {
    OWN_VALUES();
    const std::string from = Base64Encode(CutUtf8(own.name, 20));
    const std::string room = Base64Encode(CutUtf8(own.roomName, 20));
    if (from.size() >= 50 || room.size() >= 50) return;
    CBuffer buffer(352);
    WriteRequestHead(&buffer, ROOM_CMD_FIRE_ITEM);
    unsigned char* b = buffer.GetBuffer();
    b[16] = 0;
    // Copies 50 bytes without looking for a zero. The array size in the parameter is not enforced,
    // so the caller must supply that many readable bytes.
    if (szText1 != nullptr) std::memcpy(b + 17, szText1, 50);
    WriteI32(b, 68, 1);
    WriteI32(b, 72, nItemIndex);
    WriteFireItemSender(b, own, from, room);
    WriteI32(b, 84, 0);
    WriteI32(b, 88, nValue);
    WriteI32(b, 92, 2);
    WriteI32(b, 96, 1);
    WriteI32(b, 100, 0);
    WriteI32(b, 104, 0);
    PutText(b, 208, 12, LocalTimeText().substr(0, 12));
    // strnlen stops after 50 bytes, so szText2 needs a closing zero only if it is shorter than
    // that.
    if (szText2 != nullptr) PutText(b, 220, 50, std::string_view(szText2, strnlen(szText2, 50)));
    WriteI32(b, 276, 3);
    WriteI32(b, 280, 3);
    WriteI32(b, 348, 1);
    SendRequest(buffer, true);
}
