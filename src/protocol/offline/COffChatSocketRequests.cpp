// Requests of the offline-message client. Each is built in a zero-filled buffer of its full
// length, so every byte not written is 0, and sent on the calling thread.
#include "protocol/offline/COffChatSocket.h"

#include "platform/foundation/Log.h"
#include "protocol/base/Base64.h"
#include "protocol/base/CMyXml.h"
#include "protocol/base/CodeConvert.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kLoginLength = 21;
constexpr uint32_t kRegisterLength = 24;
constexpr uint32_t kStatusLength = MSG_HEAD_LENGTH + COffChatSocket::kStatusTextLength;  // 1,040
constexpr uint32_t kChatXmlStart = 44;
// A name in the envelope keeps its terminating zero: at most 31 Base64 characters, which
// carry 21 bytes.
constexpr size_t kTailNameBytes = 21;

std::string utf8ToGbk(const std::string& text) {
    std::string gbk;
    CodeConvert("UTF-8", "GBK", text.data(), text.size(), gbk, 1200);
    return gbk;
}

// The longest prefix of at most `limit` bytes that ends on a GBK character boundary.
size_t cutGbk(const std::string& text, size_t limit) {
    size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const size_t length = lead >= 0x81 && lead <= 0xFE && at + 1 < text.size() ? 2 : 1;
        if (at + length > limit) break;
        at += length;
    }
    return at;
}

// The longest prefix of at most `limit` bytes that does not end inside a UTF-8 character.
size_t cutUtf8(const char* text, size_t length, size_t limit) {
    if (length <= limit) return length;
    size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return end;
}

// Values go into the record as text content; the few characters with a meaning in XML are
// written as references, so every receiver can still parse the record.
std::string escaped(const std::string& value) {
    if (value.find_first_of("&<>") == std::string::npos) return value;
    std::string out;
    out.reserve(value.size() + 16);
    for (char c : value) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c; break;
        }
    }
    return out;
}

// Replaces a UTF-8 name of the envelope (read to its field width) by the Base64 text of its
// GBK form, cut on a character boundary so that the field keeps a terminating zero.
void encodeTailName(char (&field)[32]) {
    const std::string utf8(field, ::strnlen(field, sizeof(field)));
    std::string gbk = utf8ToGbk(utf8);
    gbk.resize(cutGbk(gbk, kTailNameBytes));
    const std::string base64 = Base64Encode(gbk);
    std::memset(field, 0, sizeof(field));
    std::memcpy(field, base64.data(), base64.size());
}

}  // namespace

std::string COffChatSocket::BuildChatXml(const _TChatFontInfo& chatInfo) {
    std::string text;
    if (CodeConvert("UTF-8", "GBK", chatInfo.sCharContent.data(), chatInfo.sCharContent.size(), text, 1200) != 0 &&
        CodeConvertByChar("UTF-8", "GBK", chatInfo.sCharContent.data(), chatInfo.sCharContent.size(), text, 1200) != 0)
        text.clear();
    const std::vector<std::string> tags = {"Fr", "Fa", "B",  "I",  "U",  "FC", "Tx",
                                           "Tp", "To", "CF", "CT", "Ft", "Fs", "Rp"};
    const std::vector<std::string> values = {
        Base64Encode(utf8ToGbk(chatInfo.sFromName)),
        escaped(chatInfo.sFa),
        chatInfo.bBold ? "1" : "0",
        chatInfo.bItalic ? "1" : "0",
        chatInfo.bUnderline ? "1" : "0",
        std::to_string(chatInfo.nColor),
        escaped(text),
        std::atoi(chatInfo.sSendTp.c_str()) == 10 ? escaped(chatInfo.sSendTp) : std::string(),
        Base64Encode(utf8ToGbk(chatInfo.sToName)),
        std::to_string(chatInfo.nFromUserID),
        std::to_string(chatInfo.nToUserID),
        escaped(chatInfo.sFontName),
        std::to_string(chatInfo.nFontSize),
        std::to_string(chatInfo.nSendRp),
    };
    return CMyXml::BuildLogXml(tags, values, static_cast<int>(tags.size()));
}

void COffChatSocket::SendHeartBeat() {
    CBuffer buffer(MSG_HEAD_LENGTH);
    WriteRequestHead(&buffer, OFFCHAT_CMD_KEEPALIVE);
    buffer.SetRange(0, MSG_HEAD_LENGTH);
    AddWriteBuffer(&buffer, true);
}

void COffChatSocket::LoginWithUID(int nUserID) {
    CBuffer buffer(kLoginLength);
    WriteRequestHead(&buffer, OFFCHAT_CMD_LOGIN);
    WriteUInt32LE(buffer.GetBuffer() + 16, static_cast<uint32_t>(nUserID));
    buffer.SetRange(0, kLoginLength);
    AddWriteBuffer(&buffer, false);
}

void COffChatSocket::ReginsterOffMessage(const char* szUserID, char cMode) {
    CBuffer buffer(kRegisterLength);
    WriteRequestHead(&buffer, OFFCHAT_CMD_REGISTER);
    WriteUInt32LE(buffer.GetBuffer() + 16, static_cast<uint32_t>(szUserID != nullptr ? std::atoi(szUserID) : 0));
    buffer.GetBuffer()[20] = static_cast<unsigned char>(cMode);
    buffer.SetRange(0, kRegisterLength);
    AddWriteBuffer(&buffer, false);
}

void COffChatSocket::SendStatusMessage(const char* szQuery) {
    CBuffer buffer(kStatusLength);
    WriteRequestHead(&buffer, OFFCHAT_CMD_STATUS);
    if (szQuery != nullptr) {
        const size_t length = cutUtf8(szQuery, std::strlen(szQuery), kStatusTextLength);
        std::memcpy(buffer.GetBuffer() + MSG_HEAD_LENGTH, szQuery, length);
    }
    buffer.SetRange(0, kStatusLength);
    AddWriteBuffer(&buffer, false);
}

void COffChatSocket::SendChatMessage(const _TChatFontInfo& chatInfo, _TOffMsgTail tail, int nSerialNumber) {
    const std::string xml = BuildChatXml(chatInfo);
    platform::log("------sSendData---xml:" + xml);
    const uint32_t n = static_cast<uint32_t>(xml.size());
    const uint32_t total = n + kChatXmlStart + OFFMSG_TAIL_LENGTH;
    if (total > kMaxChatLength) platform::logf("COffChatSocket: chat message of {} bytes", total);

    CBuffer buffer(total);
    WriteRequestHead(&buffer, OFFCHAT_CMD_CHAT);
    unsigned char* p = buffer.GetBuffer();
    WriteUInt32LE(p + 12, static_cast<uint32_t>(nSerialNumber));
    const std::string receiver = std::to_string(chatInfo.nToUserID);
    if (receiver.size() <= 19) std::memcpy(p + 17, receiver.data(), receiver.size());
    WriteUInt32LE(p + 40, n);
    std::memcpy(p + kChatXmlStart, xml.data(), n);
    encodeTailName(tail.szFromName);
    encodeTailName(tail.szToName);
    WriteOffMsgTail(p + kChatXmlStart + n, tail);
    buffer.SetRange(0, total);
    AddWriteBuffer(&buffer, false);
}
