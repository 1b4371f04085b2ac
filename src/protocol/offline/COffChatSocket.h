#pragma once
// Client of the offline-message server: it delivers stored one-to-one messages, gift and
// system notices after login, forwards live one-to-one chat, answers online-status queries,
// tells which room a user has hung up, and acknowledges every chat message sent. Each
// arrival is decoded into a heap record and reported through the message callback; the
// receiver owns the record (`delete`, or `delete[]` for the status text).
//
// One process-wide lock serialises the handling of arrivals of every offline client and
// their teardown, so a client is never freed in the middle of a handler.

#include "protocol/base/CChatSocketBase.h"
#include "protocol/room/TChatFontInfo.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

// The 220-byte envelope that ends every offline chat and gift message (wire layout,
// little-endian). Names travel as Base64 of their GBK bytes; texts are zero-padded and a
// text that fills its field has no terminating zero.
struct _TOffMsgTail {
    int32_t nRoomIdx;
    char szTime[52];
    int32_t nFromID;
    char szFromName[32];
    int32_t nFromSex;
    int32_t nToID;
    char szToName[32];
    int32_t nToSex;
    char szGiftName[20];
    char szUnit[10];
    char szRoomName[50];
    int32_t nPlatform;
};
constexpr size_t OFFMSG_TAIL_LENGTH = 220;
static_assert(sizeof(_TOffMsgTail) == OFFMSG_TAIL_LENGTH);

// Envelope from and to its wire bytes (exactly 220 of them).
_TOffMsgTail ReadOffMsgTail(const unsigned char* p);
void WriteOffMsgTail(unsigned char* p, const _TOffMsgTail& tail);

// One arrival of codes 565 and 2053. Texts UTF-8; fields a handler does not set stay 0/empty.
struct _TOffChatMessage {
    int nFromSex = 0;
    int nToSex = 0;         // for a system notice: the notice type
    std::string sGiftName;  // for a system notice: the address of its page
    std::string sUnit;      // for a system notice: a one-character text
    std::string sTime;
    std::string sMsg;  // chat text, decimal gift count or notice text
    int nSeconds = 0;  // length of a voice message
    int nMsgType = 0;
    int nToID = 0;
    std::string sToName;
    int nFromID = 0;
    std::string sFromName;
    int nRoomIdx = 0;
    std::string sRoomName;
    int nType = 0;  // 2 chat or system notice, 3 gift, or a stored message's kind
};

// Hang-up notice (code 0x1319364).
struct _THangUpRoom {
    int32_t nState;
    int32_t nReserved;  // not used by the receiver
    int32_t nRoomIdx;
    int32_t nUserID;
};

// Receipt of a sent chat message (code 0x1319500).
struct _TSendReceipt {
    int32_t nRet;
    int32_t nCommid;
    int32_t nSerialNumber;  // the serial number the message was sent with
};

// Report codes (nArg0, nArg1, record).
constexpr int AV_TEXT_TALK = 565;               // (1, 0, _TOffChatMessage) live chat, gift and system notices
constexpr int OFFCHAT_MSG_STORED = 2053;        // (1, 0, _TOffChatMessage) stored message after login
constexpr int OFFCHAT_MSG_HANGUP = 0x1319364;   // (1, 0, _THangUpRoom)
constexpr int OFFCHAT_MSG_STATUS = 0x1319365;   // (1, 0, char[] zero-terminated)
constexpr int OFFCHAT_MSG_RECEIPT = 0x1319500;  // (nRet, nSerialNumber, _TSendReceipt)

// Frees a record reported with the code nMessage, by the type the code carries; false
// (nothing freed) for a code no handler reports.
bool FreeOffChatRecord(int nMessage, void* pObject);

// Command IDs.
constexpr uint32_t OFFCHAT_CMD_NOTICE = 9;
constexpr uint32_t OFFCHAT_CMD_CHAT = 0x235;
constexpr uint32_t OFFCHAT_CMD_LOGIN = 0x805;  // login request; stored message arrival
constexpr uint32_t OFFCHAT_CMD_LUXURY_GIFT = 0x2401;
constexpr uint32_t OFFCHAT_CMD_GIFT = 0x102301;
constexpr uint32_t OFFCHAT_CMD_FIRE_ITEM = 0x220218;
constexpr uint32_t OFFCHAT_CMD_KEEPALIVE = 0x1111111;
constexpr uint32_t OFFCHAT_CMD_HANGUP = 0x1319364;
constexpr uint32_t OFFCHAT_CMD_STATUS = 0x1319365;
constexpr uint32_t OFFCHAT_CMD_REGISTER = 0x1319366;
constexpr uint32_t OFFCHAT_CMD_RECEIPT = 0x1319500;

class COffChatSocket : public CChatSocketBase {
public:
    COffChatSocket();
    ~COffChatSocket() override;

    // Stops handling (arrivals after this are ignored), clears the callback and closes the
    // connection. Waits for a handler in progress. The destructor does the same.
    void Stop();

    // Also remembers whether a callback is set: without one arrivals are not handled.
    void SetCallback(SocketMessageCallback lpSocketMessage);

    int SocketWork(CBuffer* pBuffer) override;

    // Requests, sent on the calling thread.
    void LoginWithUID(int nUserID);
    // Sends the chat line with the caller's envelope; the serial number travels as the
    // header's sequence and comes back in the receipt.
    void SendChatMessage(const _TChatFontInfo& chatInfo, _TOffMsgTail tail, int nSerialNumber);
    void SendStatusMessage(const char* szQuery);
    void SendHeartBeat();
    // Registration for offline messages of the user (decimal text): mode '1' keep, '0' stop.
    void ReginsterOffMessage(const char* szUserID, char cMode);

    // The chat record's XML as SendChatMessage sends it (GBK).
    static std::string BuildChatXml(const _TChatFontInfo& chatInfo);

    static constexpr uint32_t kMaxChatLength = 4096;
    static constexpr uint32_t kStatusTextLength = 1024;

private:
    int Dispatch(uint32_t dwCommandID, const unsigned char* pData, uint32_t nLength);
    int OnSystemNotice(const unsigned char* pData, uint32_t nLength);
    int OnLiveChat(const unsigned char* pData, uint32_t nLength);
    int OnStoredMessage(const unsigned char* pData, uint32_t nLength);
    int OnGiftNotice(uint32_t dwCommandID, const unsigned char* pData, uint32_t nLength);
    int OnHangUp(const unsigned char* pData, uint32_t nLength);
    int OnStatus(const unsigned char* pData, uint32_t nLength);
    int OnReceipt(const unsigned char* pData, uint32_t nLength);

    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bHasCallback{false};
};
