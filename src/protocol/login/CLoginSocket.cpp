/*
 * Sends one fixed-layout login request and turns the server's replies into a result record and a
 * report. SetLoginInfo stores the values, Login packs them into a request, and SocketWork hands
 * each arriving message to the handler for its command. In an accepted login the result reply has
 * to come first, because it leaves the user number that the account handler then reports. Separate
 * locks guard the login values and the result record, so fetching a result does not wait for a
 * request being packed.
 */
#include "protocol/login/CLoginSocket.h"

#include "platform/foundation/Log.h"
#include "protocol/base/Base64.h"
#include "protocol/base/CMyXml.h"
#include "protocol/base/CodeConvert.h"

#include <sys/socket.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Decimal text as the server writes it; an empty or non-numeric text gives 0, values past
// the int range are clamped.
int decimal(const std::string& text) {
    // strtoll saturates on overflow, so even text beyond the long long range ends at the int
    // limits: "3000000000" gives 2147483647.
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// Stores the text when it is 1 to `width` bytes long; otherwise the field stays as it was.
void storeText(char* field, size_t width, const std::string& text) {
    // Too long a text is dropped, not cut: for a 20-byte field, 20 bytes are stored without a
    // terminating zero, and 21 leave the old value.
    if (text.empty() || text.size() > width) return;
    std::memset(field, 0, width);
    std::memcpy(field, text.data(), text.size());
}

// A nickname of the account record: Base64 of GBK bytes, read as a zero-terminated text and
// converted to UTF-8 (whatever part of it converts).
std::string decodeName(const std::string& base64) {
    std::string bytes = Base64Decode(base64);
    const size_t end = bytes.find('\0');
    if (end != std::string::npos) bytes.resize(end);
    std::string utf8;
    CodeConvert("GBK", "UTF-8", bytes.data(), bytes.size(), utf8, 1200);
    return utf8;
}

// The longest prefix of at most `limit` bytes that does not end inside a UTF-8 character.
size_t cutUtf8(const std::string& text, size_t limit) {
    if (text.size() <= limit) return text.size();
    // text[limit] exists because the text is longer than the limit. With limit 5 and four ASCII
    // letters followed by a three-byte character, text[5] is a continuation byte and text[4] the
    // lead byte, so the cut is at 4.
    size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return end;
}

}  // namespace

CLoginSocket::CLoginSocket() : m_pLoginResult(new _TLoginResult{}) {}

CLoginSocket::~CLoginSocket() {
    // The callback goes first, so the teardown reports nothing, and the record is deleted last,
    // after the connection that fills it is closed.
    SetCallback(nullptr);
    CloseAll();
    delete m_pLoginResult;
}

void CLoginSocket::SetLoginInfo(const char* szServerType, const char* szUser, const char* szPassword, int nClientType,
                                const char* szHDSerial, const char* szReferrerID) {
    std::lock_guard lock(m_infoLock);
    // A std::string must not be built from a null pointer, hence the tests.
    m_sServerType = szServerType != nullptr ? szServerType : "";
    m_sUser = szUser != nullptr ? szUser : "";
    m_sPassword = szPassword != nullptr ? szPassword : "";
    m_nClientType = nClientType;
    m_sHDSerial = szHDSerial != nullptr ? szHDSerial : "";
    m_sReferrerID = szReferrerID != nullptr ? szReferrerID : "";
}

void CLoginSocket::Login() {
    std::unique_lock info(m_infoLock);
    if (m_sUser.empty() || m_sUser.size() > 20 || m_sPassword.empty() || m_sPassword.size() > 20) {
        platform::log("CLoginSocket::Login: user or password empty or too long, nothing sent");
        return;
    }
    std::string record = "<log><clienttype>1</clienttype><deviceID>" + m_sHDSerial + "</deviceID><referrer>" +
                         m_sReferrerID + "</referrer></log>";
    record.resize(cutUtf8(record, kDeviceRecordMax));
    const std::string encoded = Base64Encode(record);
    const uint32_t n = static_cast<uint32_t>(encoded.size());
    // 112 bytes of fixed part, n of Base64 text and one terminating zero: n = 684 gives 797 bytes
    // in all, and the length field at 108 holds 685, counting the zero.
    const uint32_t total = 113 + n;

    CBuffer buffer(total);
    WriteRequestHead(&buffer, LOGIN_CMD_REQUEST);
    unsigned char* p = buffer.GetBuffer();
    // A field is written only when its text leaves room for the terminating zero.
    if (m_sUser.size() <= 19) std::memcpy(p + 16, m_sUser.data(), m_sUser.size());
    if (m_sPassword.size() <= 19) std::memcpy(p + 36, m_sPassword.data(), m_sPassword.size());
    if (m_sServerType.size() <= 19) std::memcpy(p + 88, m_sServerType.data(), m_sServerType.size());
    WriteUInt32LE(p + 108, n + 1);
    std::memcpy(p + 112, encoded.data(), n);
    buffer.SetRange(0, total);
    platform::logf("CLoginSocket::Login user:{} password:(hidden) servertype:{}", m_sUser, m_sServerType);
    // The request is complete in its own buffer, so the lock need not be held while it is handed
    // over.
    info.unlock();
    AddWriteBuffer(&buffer, true);
}

void CLoginSocket::GetLoginResult(_TLoginResult* pResult) {
    if (pResult == nullptr) return;
    std::lock_guard lock(m_resultLock);
    *pResult = *m_pLoginResult;
}

int CLoginSocket::SocketWork(CBuffer* pBuffer) {
    if (pBuffer == nullptr || pBuffer->GetBufferLen() < MSG_HEAD_LENGTH) return -1;
    const MsgHead head = ReadMsgHead(pBuffer->GetBuffer());
    platform::logf("CLoginSocket::Work(CBuffer *pBuffer) command:{:#x}", head.dwCommandID);
    switch (head.dwCommandID) {
        case LOGIN_CMD_ACCOUNT: return OnAccount(pBuffer->GetBuffer(), pBuffer->GetBufferLen());
        case LOGIN_CMD_RESULT: return OnLoginResult(pBuffer->GetBuffer(), pBuffer->GetBufferLen());
        default: return -1;
    }
}

void CLoginSocket::EndConnection() {
    // The socket call only: the receive thread then finds the connection ended and reports.
    const int fd = m_nSocket.load();
    if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
}

int CLoginSocket::OnLoginResult(const unsigned char* pData, uint32_t nLength) {
    if (nLength != LOGIN_RESULT_LENGTH) {
        platform::logf("CLoginSocket: result reply of {} bytes ignored", nLength);
        return -1;
    }
    const unsigned char result = pData[16];
    if (result == 0) {
        // The length checked above covers these 20 bytes, 117 to 136; strnlen copes with a number
        // that fills the field without a zero.
        const char* number = reinterpret_cast<const char*>(pData + 117);
        m_sUserNumber.assign(number, ::strnlen(number, 20));
        return 1;
    }
    if (result == 1 || result == 3 || result == 5) {
        EndConnection();
        Report(WM_LOGIN_FAILED, result, 0, nullptr);
        return 0;
    }
    return 0;
}

int CLoginSocket::OnAccount(const unsigned char* pData, uint32_t nLength) {
    if (m_bResultReceived) return 0;
    if (nLength < 17) return -1;
    // The message is followed by a zero byte, so the XML after the header is a text as it is.
    CMyXml xml;
    if (!xml.LoadXml(reinterpret_cast<const char*>(pData + MSG_HEAD_LENGTH))) {
        platform::log("LoadXml Failed.");
        return 0;
    }
    if (!xml.SelectNodes(".") || xml.NextNode(0) == nullptr) return 0;

    _TLoginResult result{};
    {
        std::lock_guard lock(m_resultLock);
        // The new values go into a copy that starts from the present record, so an empty text
        // keeps the old value, while an empty number becomes 0. The lock is not held during
        // parsing and decoding.
        result = *m_pLoginResult;
    }
    result.nLevel = decimal(xml.GetNodeText("LV"));
    storeText(result.szNickName, sizeof(result.szNickName), decodeName(xml.GetNodeText("NM")));
    storeText(result.szCurIP, sizeof(result.szCurIP), xml.GetNodeText("CP"));
    storeText(result.szLastIP, sizeof(result.szLastIP), xml.GetNodeText("LP"));
    storeText(result.szLoginTime, sizeof(result.szLoginTime), xml.GetNodeText("LT"));
    storeText(result.szPubUser, sizeof(result.szPubUser), xml.GetNodeText("QXID"));
    storeText(result.szRegTime, sizeof(result.szRegTime), xml.GetNodeText("Time"));
    result.nPubIdx = decimal(xml.GetNodeText("QXIDX"));
    result.nPubCash = decimal(xml.GetNodeText("QXCA"));
    result.nPlatIdx = decimal(xml.GetNodeText("PlatID"));
    result.nRefRoomID = decimal(xml.GetNodeText("refRoomID"));
    // The referral fields are taken over just for a room number of 1 or more; otherwise they stay
    // as copied.
    if (result.nRefRoomID >= 1) {
        storeText(result.szRefName, sizeof(result.szRefName), decodeName(xml.GetNodeText("refName")));
        storeText(result.szRefHeadURL, sizeof(result.szRefHeadURL), xml.GetNodeText("refHeadURL"));
        storeText(result.szRefRoomName, sizeof(result.szRefRoomName), decodeName(xml.GetNodeText("refRoomName")));
        storeText(result.szRefRoomDXIP, sizeof(result.szRefRoomDXIP), xml.GetNodeText("refRoomDXIP"));
        storeText(result.szRefRoomWTIP, sizeof(result.szRefRoomWTIP), xml.GetNodeText("refRoomWTIP"));
        result.nRefRoomPort = decimal(xml.GetNodeText("refRoomPort"));
    }
    {
        // Published in one step, so GetLoginResult sees the old record or the new one, not a mix.
        std::lock_guard lock(m_resultLock);
        *m_pLoginResult = result;
    }
    m_bResultReceived = true;
    // Reported after the record is in place, so a receiver may fetch it at once. The number is the
    // one OnLoginResult kept; without it decimal gives 0.
    Report(WM_LOGIN_SUCCESS, decimal(m_sUserNumber), 0, nullptr);
    EndConnection();
    return 0;
}
