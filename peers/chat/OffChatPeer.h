#pragma once
// The offline-message server's side: builders of every arrival the client reads (stored
// messages 0x805, system notices 9, live chat 0x235 with its envelope, the gift notices,
// hang-up 0x1319364, status answer 0x1319365, receipt 0x1319500) and readers of the
// requests it sends.

#include "peers/base/Frame.h"
#include "protocol/offline/COffChatSocket.h"

#include <string>
#include <string_view>

namespace peers::offchat {

inline constexpr uint32_t kNotice = OFFCHAT_CMD_NOTICE;
inline constexpr uint32_t kChat = OFFCHAT_CMD_CHAT;
inline constexpr uint32_t kLogin = OFFCHAT_CMD_LOGIN;  // request and stored-message arrival
inline constexpr uint32_t kLuxuryGift = OFFCHAT_CMD_LUXURY_GIFT;
inline constexpr uint32_t kGift = OFFCHAT_CMD_GIFT;
inline constexpr uint32_t kFireItem = OFFCHAT_CMD_FIRE_ITEM;
inline constexpr uint32_t kKeepAlive = OFFCHAT_CMD_KEEPALIVE;
inline constexpr uint32_t kHangUp = OFFCHAT_CMD_HANGUP;
inline constexpr uint32_t kStatus = OFFCHAT_CMD_STATUS;
inline constexpr uint32_t kRegister = OFFCHAT_CMD_REGISTER;
inline constexpr uint32_t kReceipt = OFFCHAT_CMD_RECEIPT;
inline constexpr size_t kTailLength = 220;

// Base64 of the GBK form of a UTF-8 text, as names travel.
std::string gbkBase64(std::string_view utf8);

// The 220-byte envelope. Name fields are written as given (usually gbkBase64 of a name).
struct Tail {
    int32_t roomIdx = 0;
    std::string time;
    int32_t fromId = 0;
    std::string fromName;
    int32_t fromSex = 0;
    int32_t toId = 0;
    std::string toName;
    int32_t toSex = 0;
    std::string giftName;
    std::string unit;
    std::string roomName;
    int32_t platform = 0;
};
Bytes tailBytes(const Tail& tail);
Tail readTail(std::string_view bytes);  // exactly the 220 bytes of an envelope

// Live chat: XML (already GBK) at 44, its length at 40, the envelope after it. `xmlLength`
// >= 0 writes that value in the length field instead of the true one.
Bytes liveChat(std::string_view xmlGbk, const Tail& tail, std::string_view receiverText = {}, int64_t xmlLength = -1);

// Gift notices: the room message of the command (92, 364 or 344 bytes) with `count` at 60
// (0x102301) or 52 (0x2401), followed by the envelope.
Bytes giftNotice(uint32_t command, int32_t count, const Tail& tail);

// Stored offline message; names are written as given into their 100-byte fields.
struct Stored {
    int32_t toId = 0;
    std::string toName;
    int32_t fromId = 0;
    std::string fromName;
    int32_t roomIdx = 0;
    std::string roomName;
    int32_t kind = 0;
    std::string xml;
};
Bytes storedMessage(const Stored& message);

// System notice: type at 16, one character at 20, time (50) at 24, text (256) at 74, the
// page address from 330 with its zero.
Bytes systemNotice(int32_t type, char character, std::string_view time, std::string_view text,
                   std::string_view address);

Bytes hangUp(int32_t state, int32_t reserved, int32_t roomIdx, int32_t userId);
Bytes statusAnswer(std::string_view text);  // the text and one zero after the header
Bytes receipt(int32_t ret, int32_t commid, int32_t serial);

// The chat request as the client sends it.
struct ChatRequest {
    std::string receiverText;  // bytes 17..39 to the first zero
    uint8_t byte16 = 0xFF;
    uint32_t xmlLength = 0;
    std::string xml;  // GBK
    Tail tail;
};
bool readChatRequest(const Frame& frame, ChatRequest& out);

}  // namespace peers::offchat
