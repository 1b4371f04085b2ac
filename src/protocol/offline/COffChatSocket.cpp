/*
 * Turns arriving offline-chat messages into heap records and hands them to a receiver. SocketWork
 * checks state and header under one process-wide lock, Dispatch picks the handler by command, and
 * the handler fills a record from fixed offsets and reports it. The handler owns the record until
 * a report has been accepted; from then on the receiver does, and can free it with
 * FreeOffChatRecord. Stop sets its flag under the same lock, so no handler of that client starts
 * afterwards.
 */
#include "protocol/offline/COffChatSocket.h"

#include "base/CAutoLock.h"
#include "base/CMutex.h"
#include "platform/foundation/Log.h"
#include "protocol/ProtocolTexts.h"
#include "protocol/base/Base64.h"
#include "protocol/base/CMyXml.h"
#include "protocol/base/CodeConvert.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Serialises the handling of arrivals and the teardown of every offline client.
CMutex g_offChatLock;

constexpr uint32_t kChatXmlStart = 44;
constexpr uint32_t kChatFixedLength = kChatXmlStart + OFFMSG_TAIL_LENGTH;  // 264
constexpr uint32_t kNoticeAddressStart = 330;
constexpr uint32_t kStoredXmlStart = 332;
constexpr uint32_t kHangUpLength = 32;
constexpr uint32_t kReceiptLength = 28;

int32_t readI32(const unsigned char* p) { return static_cast<int32_t>(ReadUInt32LE(p)); }

// A zero-padded text field, read at most to its width.
std::string fixedText(const unsigned char* p, size_t width) {
    const char* text = reinterpret_cast<const char*>(p);
    return std::string(text, ::strnlen(text, width));
}

int decimal(const std::string& text) {
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// A nickname travelling as Base64 of its GBK bytes: decoded, read as a zero-terminated text
// and converted to UTF-8 (GBK, else GB2312 character by character, else empty).
std::string decodedName(const std::string& base64) {
    std::string bytes = Base64Decode(base64);
    const size_t end = bytes.find('\0');
    if (end != std::string::npos) bytes.resize(end);
    std::string utf8;
    // A failed strict conversion may leave a prefix in utf8; CodeConvertByChar clears it before it
    // starts, so the two results do not mix. An empty name succeeds here and stays empty.
    if (CodeConvert("GBK", "UTF-8", bytes.data(), bytes.size(), utf8, 1200) == 0) return utf8;
    if (CodeConvertByChar("GB2312", "UTF-8", bytes.data(), bytes.size(), utf8, 1200) == 0) return utf8;
    return {};
}

std::string decodedName(const unsigned char* p, size_t width) { return decodedName(fixedText(p, width)); }

// One "<Log>" chat element into a chat record.
void readChatLog(CMyXml& xml, _TChatFontInfo& info) {
    info.bBold = xml.GetNodeText("B") == "1";
    info.bItalic = xml.GetNodeText("I") == "1";
    info.bUnderline = xml.GetNodeText("U") == "1";
    info.nColor = static_cast<uint32_t>(decimal(xml.GetNodeText("FC")));
    info.sFromName = decodedName(xml.GetNodeText("Fr"));
    info.sToName = decodedName(xml.GetNodeText("To"));
    info.sBE = xml.GetNodeText("BE");
    info.nFromUserID = static_cast<uint32_t>(decimal(xml.GetNodeText("CF")));
    info.nToUserID = static_cast<uint32_t>(decimal(xml.GetNodeText("CT")));
    info.sFontName = xml.GetNodeText("Ft");
    info.nFontSize = static_cast<uint32_t>(decimal(xml.GetNodeText("Fs")));
    info.sCharContent = xml.GetNodeText("Tx");
    info.sFa = xml.GetNodeText("Fa");
    info.sTp = xml.GetNodeText("Tp");
    info.sRr = xml.GetNodeText("Rr");
    info.nRp = decimal(xml.GetNodeText("Rp"));
}

// The envelope's part of an arrival record.
void fillFromTail(const unsigned char* p, _TOffChatMessage& message) {
    // The offsets are those of ReadOffMsgTail, and both must change together. The caller must have
    // checked that 220 bytes are there. The platform number at 216 is not taken over, and sMsg,
    // nType and nMsgType are left to the caller.
    message.nRoomIdx = readI32(p + 0);
    message.sTime = fixedText(p + 4, 52);
    message.nFromID = readI32(p + 56);
    // 32 Base64 characters carry at most 24 bytes, that is 12 two-byte GBK characters.
    message.sFromName = decodedName(p + 60, 32);
    message.nFromSex = readI32(p + 92);
    message.nToID = readI32(p + 96);
    message.sToName = decodedName(p + 100, 32);
    message.nToSex = readI32(p + 132);
    message.sGiftName = fixedText(p + 136, 20);
    message.sUnit = fixedText(p + 156, 10);
    message.sRoomName = fixedText(p + 166, 50);
}

}  // namespace

bool FreeOffChatRecord(int nMessage, void* pObject) {
    // The types must match what the handlers allocate under each code, since the pointer arrives
    // untyped; the status text is an array and needs delete[]. For an unknown code nothing is
    // freed, and false tells the caller so.
    switch (nMessage) {
        case AV_TEXT_TALK:
        case OFFCHAT_MSG_STORED: delete static_cast<_TOffChatMessage*>(pObject); return true;
        case OFFCHAT_MSG_HANGUP: delete static_cast<_THangUpRoom*>(pObject); return true;
        case OFFCHAT_MSG_STATUS: delete[] static_cast<char*>(pObject); return true;
        case OFFCHAT_MSG_RECEIPT: delete static_cast<_TSendReceipt*>(pObject); return true;
        default: return false;
    }
}

_TOffMsgTail ReadOffMsgTail(const unsigned char* p) {
    _TOffMsgTail tail{};
    // Read field by field at wire offsets, so neither padding in the struct nor the host's byte
    // order matters. The unit takes 10 bytes from 156, which puts the room name at 166, off a
    // four-byte boundary.
    tail.nRoomIdx = readI32(p + 0);
    std::memcpy(tail.szTime, p + 4, sizeof(tail.szTime));
    tail.nFromID = readI32(p + 56);
    std::memcpy(tail.szFromName, p + 60, sizeof(tail.szFromName));
    tail.nFromSex = readI32(p + 92);
    tail.nToID = readI32(p + 96);
    std::memcpy(tail.szToName, p + 100, sizeof(tail.szToName));
    tail.nToSex = readI32(p + 132);
    std::memcpy(tail.szGiftName, p + 136, sizeof(tail.szGiftName));
    std::memcpy(tail.szUnit, p + 156, sizeof(tail.szUnit));
    std::memcpy(tail.szRoomName, p + 166, sizeof(tail.szRoomName));
    tail.nPlatform = readI32(p + 216);
    return tail;
}

void WriteOffMsgTail(unsigned char* p, const _TOffMsgTail& tail) {
    WriteUInt32LE(p + 0, static_cast<uint32_t>(tail.nRoomIdx));
    std::memcpy(p + 4, tail.szTime, sizeof(tail.szTime));
    WriteUInt32LE(p + 56, static_cast<uint32_t>(tail.nFromID));
    std::memcpy(p + 60, tail.szFromName, sizeof(tail.szFromName));
    WriteUInt32LE(p + 92, static_cast<uint32_t>(tail.nFromSex));
    WriteUInt32LE(p + 96, static_cast<uint32_t>(tail.nToID));
    std::memcpy(p + 100, tail.szToName, sizeof(tail.szToName));
    WriteUInt32LE(p + 132, static_cast<uint32_t>(tail.nToSex));
    std::memcpy(p + 136, tail.szGiftName, sizeof(tail.szGiftName));
    std::memcpy(p + 156, tail.szUnit, sizeof(tail.szUnit));
    std::memcpy(p + 166, tail.szRoomName, sizeof(tail.szRoomName));
    WriteUInt32LE(p + 216, static_cast<uint32_t>(tail.nPlatform));
}

COffChatSocket::COffChatSocket() = default;

// Stopping here, not in the base destructor, ends the arrivals while this class's members and its
// SocketWork still exist.
COffChatSocket::~COffChatSocket() { Stop(); }

void COffChatSocket::Stop() {
    {
        // Taking the lock waits for a handler running on another thread; later arrivals see the
        // flag and return. It is released before CloseAll, so an arrival blocked on it can leave
        // while the connection is being closed.
        CAutoLock lock(&g_offChatLock);
        m_bStop = true;
    }
    CChatSocketBase::SetCallback(nullptr);
    m_bHasCallback = false;
    CloseAll();
}

void COffChatSocket::SetCallback(SocketMessageCallback lpSocketMessage) {
    CChatSocketBase::SetCallback(lpSocketMessage);
    // Kept here so that SocketWork can drop messages before a record is built when nobody listens.
    m_bHasCallback = lpSocketMessage != nullptr;
}

namespace {

// Hands a record to the receiver; frees it when nobody took it.
template <typename T>
void deliver(bool reported, std::unique_ptr<T>& record) {
    // After an accepted report the receiver may already have freed the record; release() gives up
    // the pointer without touching the object. Otherwise the caller's unique_ptr frees it.
    if (reported) record.release();
}

}  // namespace

int COffChatSocket::SocketWork(CBuffer* pBuffer) {
    CAutoLock lock(&g_offChatLock);
    // Checked under the lock, because Stop may have set it while this call was waiting.
    if (m_bStop) return -1;
    platform::log("COffChatSocket::Work(CBuffer *pBuffer) *$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$$");
    if (!m_bHasCallback) return -1;
    if (pBuffer == nullptr || pBuffer->GetBufferLen() < MSG_HEAD_LENGTH) return -1;
    const unsigned char* data = pBuffer->GetBuffer();
    const MsgHead head = ReadMsgHead(data);
    platform::logf("ttdwCommandID = {:x} scope:{:x}", head.dwCommandID, 9);
    // An exception from a handler ends here as -1 instead of leaving through the receive thread,
    // and unwinding frees a record not yet handed over.
    try {
        return Dispatch(head.dwCommandID, data, pBuffer->GetBufferLen());
    } catch (...) {
        platform::log("COffChatSocket::Work: handler failed");
        return -1;
    }
}

int COffChatSocket::Dispatch(uint32_t dwCommandID, const unsigned char* pData, uint32_t nLength) {
    switch (dwCommandID) {
        case OFFCHAT_CMD_NOTICE: OnSystemNotice(pData, nLength); return 0;
        case OFFCHAT_CMD_KEEPALIVE: return 0;
        case OFFCHAT_CMD_CHAT: OnLiveChat(pData, nLength); return 0;
        case OFFCHAT_CMD_LOGIN: OnStoredMessage(pData, nLength); return 0;
        case OFFCHAT_CMD_LUXURY_GIFT:
        // A gift notice of the wrong length returns -1 through here; the results of the other
        // handlers are dropped and 0 is returned.
        case OFFCHAT_CMD_GIFT: return OnGiftNotice(dwCommandID, pData, nLength);
        case OFFCHAT_CMD_FIRE_ITEM: OnGiftNotice(dwCommandID, pData, nLength); return 0;
        case OFFCHAT_CMD_HANGUP: OnHangUp(pData, nLength); return 0;
        case OFFCHAT_CMD_STATUS: OnStatus(pData, nLength); return 0;
        case OFFCHAT_CMD_RECEIPT: OnReceipt(pData, nLength); return 0;
        default: platform::logf("################################ {:#x}", dwCommandID); return 0;
    }
}

int COffChatSocket::OnSystemNotice(const unsigned char* pData, uint32_t nLength) {
    if (nLength < kNoticeAddressStart) {
        platform::logf("COffChatSocket: system notice of {} bytes dropped", nLength);
        return -1;
    }
    auto message = std::make_unique<_TOffChatMessage>();
    // A notice borrows fields of the chat record: nToSex carries its type number and sGiftName its
    // address, as the log line below shows.
    message->nToSex = readI32(pData + 16);
    if (pData[20] != 0) message->sUnit.assign(1, static_cast<char>(pData[20]));
    message->sTime = fixedText(pData + 24, 50);
    message->sMsg = fixedText(pData + 74, 256);
    // The address takes whatever follows the fixed part: a message of 330 bytes has an empty one,
    // a message of 370 leaves 40 bytes for it.
    message->sGiftName = fixedText(pData + kNoticeAddressStart, nLength - kNoticeAddressStart);
    message->sRoomName = texts::kSystemMessage;
    message->sFromName = texts::kSystemMessage;
    message->nMsgType = 2;
    message->nType = 2;
    platform::logf("timer = {} ,msg = {} tyep = {} URL:{}", message->sTime, message->sMsg, message->nToSex,
                   message->sGiftName);
    deliver(Report(AV_TEXT_TALK, 1, 0, message.get()), message);
    return 0;
}

int COffChatSocket::OnLiveChat(const unsigned char* pData, uint32_t nLength) {
    // The lower bound is tested before the subtraction, which would wrap below 264. A message of
    // 1264 bytes must state 1000 at offset 40, and its envelope then starts at 1044.
    if (nLength > kMaxChatLength || nLength < kChatFixedLength ||
        ReadUInt32LE(pData + 40) != nLength - kChatFixedLength) {
        platform::logf("COffChatSocket: chat message of {} bytes dropped", nLength);
        return 0;
    }
    const uint32_t n = nLength - kChatFixedLength;
    std::string xmlText;
    CodeConvert("GBK", "UTF-8", reinterpret_cast<const char*>(pData + kChatXmlStart), n, xmlText, 1200);
    CMyXml xml;
    if (!xml.LoadXml(xmlText.c_str())) {
        platform::log("COffChatSocket: chat record does not parse");
        return 0;
    }
    std::string text;
    if (xml.SelectNodes("//Log")) {
        while (xml.NextNode(0) != nullptr) {
            _TChatFontInfo info;
            readChatLog(xml, info);
            // With several Log elements the last text stays; with none the message goes out with
            // an empty text.
            text = std::move(info.sCharContent);
        }
    }
    auto message = std::make_unique<_TOffChatMessage>();
    fillFromTail(pData + kChatXmlStart + n, *message);
    message->sMsg = std::move(text);
    message->nMsgType = 2;
    message->nType = 2;
    deliver(Report(AV_TEXT_TALK, 1, 0, message.get()), message);
    return 0;
}

int COffChatSocket::OnGiftNotice(uint32_t dwCommandID, const unsigned char* pData, uint32_t nLength) {
    uint32_t tailAt = 0;
    std::string count;
    switch (dwCommandID) {
        // The envelope follows a fixed part that differs by command, so the accepted lengths are
        // 92 + 220 = 312, 364 + 220 = 584 and 344 + 220 = 564. The exact match also covers the
        // count read at 60 or 52 below.
        case OFFCHAT_CMD_GIFT: tailAt = 92; break;
        case OFFCHAT_CMD_LUXURY_GIFT: tailAt = 364; break;
        default: tailAt = 344; break;
    }
    if (nLength != tailAt + OFFMSG_TAIL_LENGTH) {
        platform::logf("COffChatSocket: gift notice {:#x} of {} bytes dropped", dwCommandID, nLength);
        return -1;
    }
    auto message = std::make_unique<_TOffChatMessage>();
    fillFromTail(pData + tailAt, *message);
    message->nType = 3;
    message->nMsgType = 0;
    if (dwCommandID == OFFCHAT_CMD_GIFT)
        message->sMsg = std::to_string(readI32(pData + 60));
    else if (dwCommandID == OFFCHAT_CMD_LUXURY_GIFT)
        message->sMsg = std::to_string(readI32(pData + 52));
    else
        message->sMsg = "1";
    deliver(Report(AV_TEXT_TALK, 1, 0, message.get()), message);
    return 0;
}

int COffChatSocket::OnStoredMessage(const unsigned char* pData, uint32_t nLength) {
    // 332 bytes take in the fixed fields: a name has 100 bytes, so 20 + 100 puts the sender's
    // number at 120, and 124 + 100 the room number at 224. At exactly 332 the XML is just the
    // closing zero byte.
    if (nLength < kStoredXmlStart) {
        platform::logf("COffChatSocket: stored message of {} bytes dropped", nLength);
        return -1;
    }
    auto message = std::make_unique<_TOffChatMessage>();
    message->nToID = readI32(pData + 16);
    message->sToName = decodedName(pData + 20, 100);
    message->nFromID = readI32(pData + 120);
    message->sFromName = decodedName(pData + 124, 100);
    message->nRoomIdx = readI32(pData + 224);
    message->sRoomName = fixedText(pData + 228, 100);
    message->nType = readI32(pData + 328);

    // The XML runs to the end of the message, which is followed by a zero byte.
    CMyXml xml;
    if (!xml.LoadXml(reinterpret_cast<const char*>(pData + kStoredXmlStart)) || !xml.SelectNodes("//MsgData")) {
        platform::log("COffChatSocket: stored message without a readable record");
        return 0;
    }
    // Each MsgData element overwrites the same record, so the last one counts and a single report
    // goes out.
    while (xml.NextNode(0) != nullptr) {
        message->nFromSex = decimal(xml.GetNodeText("fromsex"));
        message->nToSex = decimal(xml.GetNodeText("tosex"));
        message->sGiftName = xml.GetNodeText("giftName");
        message->sUnit = xml.GetNodeText("szUnit");
        message->sTime = xml.GetNodeText("sztime");
        message->nSeconds = decimal(xml.GetNodeText("seconds"));
        message->nMsgType = decimal(xml.GetNodeText("MsgType"));
        message->sMsg = xml.GetNodeText("message");
    }
    // Type 2 is a chat whose text sits in Log elements inside the message; the last Tx replaces
    // the text read above, which stays when the loop finds none.
    if (message->nType == 2) {
        xml.SelectNodes("//MsgData/message/Log");
        xml.NextNode(1);
        while (xml.NextNode(0) != nullptr) message->sMsg = xml.GetNodeText("Tx");
    }
    deliver(Report(OFFCHAT_MSG_STORED, 1, 0, message.get()), message);
    return 0;
}

int COffChatSocket::OnHangUp(const unsigned char* pData, uint32_t nLength) {
    // Four 32-bit numbers follow the header, 16 + 4 * 4 = 32. A longer message is accepted and its
    // rest ignored.
    if (nLength < kHangUpLength) {
        platform::logf("COffChatSocket: hang-up notice of {} bytes dropped", nLength);
        return -1;
    }
    auto record = std::make_unique<_THangUpRoom>(
        _THangUpRoom{readI32(pData + 16), readI32(pData + 20), readI32(pData + 24), readI32(pData + 28)});
    deliver(Report(OFFCHAT_MSG_HANGUP, 1, 0, record.get()), record);
    return 0;
}

int COffChatSocket::OnStatus(const unsigned char* pData, uint32_t nLength) {
    // Cannot wrap, since SocketWork has refused messages shorter than the header.
    const uint32_t room = nLength - MSG_HEAD_LENGTH;
    const std::string text = fixedText(pData + MSG_HEAD_LENGTH, room < kStatusTextLength ? room : kStatusTextLength);
    // The receiver gets a zero-terminated copy of its own, because the text must outlive the
    // network buffer.
    auto copy = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(copy.get(), text.c_str(), text.size() + 1);
    deliver(Report(OFFCHAT_MSG_STATUS, 1, 0, copy.get()), copy);
    return 0;
}

int COffChatSocket::OnReceipt(const unsigned char* pData, uint32_t nLength) {
    if (nLength < kReceiptLength) {
        platform::logf("COffChatSocket: receipt of {} bytes dropped", nLength);
        return -1;
    }
    auto record =
        std::make_unique<_TSendReceipt>(_TSendReceipt{readI32(pData + 16), readI32(pData + 20), readI32(pData + 24)});
    platform::logf(" COffChatSocket     pHangUp->nRet:{}", record->nRet);
    // Result and serial number also travel as the report's arguments, so a receiver can match a
    // receipt without opening the record.
    const int nRet = record->nRet;
    const int nSerial = record->nSerialNumber;
    deliver(Report(OFFCHAT_MSG_RECEIPT, nRet, nSerial, record.get()), record);
    return 0;
}
