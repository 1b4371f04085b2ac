#pragma once
// Builders of the messages a room server sends, for the loopback room peer of the tests.
// Each returns a whole frame (header included).

#include "peers/base/Frame.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace peers::room {

// Room key (ROOM_CMD_ROOM_KEY): the key text in an 8-byte field.
Bytes roomKey(std::string_view key);

// Enter reply (ROOM_CMD_ENTER_REPLY, 160 bytes).
struct EnterReply {
    uint8_t result = 0;
    char blockSysInfo = '0';           // offset 18
    uint8_t vp = 0;                    // offset 37
    int32_t extra = 0;                 // offset 92 (result 11)
    std::string visitorPrivate = "0";  // offset 144, four bytes
};
Bytes enterReply(const EnterReply& reply);

// Media server addresses (ROOM_CMD_AV_SERVER_ADDRESS, 316 bytes): "a;b;" and "p;q;" texts per carrier.
Bytes avServerAddress(std::string_view dxAddresses, std::string_view dxPorts, std::string_view wtAddresses,
                      std::string_view wtPorts);

// Media configuration (ROOM_CMD_AV_CONFIG): set type, port of the server lists, XML body.
Bytes avConfig(int32_t setType, int32_t port, std::string_view xml);

// Server ping (ROOM_CMD_SERVER_PING).
Bytes ping();

// Own balance (ROOM_CMD_OWN_VALUES, 116 bytes) and own balance on entering (ROOM_CMD_AV_HEAD, 200 bytes).
Bytes ownValues(int32_t cash, int32_t score, int32_t extra);
Bytes avHead(int64_t cash, int32_t score, int32_t extra);

// --- Text helpers ------------------------------------------------------------------------
std::string gbk(std::string_view utf8);        // UTF-8 to GBK
std::string base64Gbk(std::string_view utf8);  // Base64 of the GBK form
// "<Log><tag>value</tag>...</Log>" (values as given).
std::string logXml(const std::vector<std::pair<std::string, std::string>>& elements);

// --- Users ----------------------------------------------------------------------------------
struct User {
    int id = 0;
    std::string account;                                 // "UN" (UTF-8; sent as Base64 of GBK)
    std::string nick;                                    // "NM"
    std::string info = "0#1#0#0#0#0#0#0#0#0#0#0#0#0#0";  // "INFO"
    std::string lvs;                                     // "LVS"
    std::string sex = "1";                               // "SX"
};
std::string userXml(const User& user);
// The "INFO" of a user of popularity level `level` (its second value), the rest as in User.
std::string levelInfo(int level);
struct Host {
    int id = 0;
    int pos = 0;
};
// Compressed user list (ROOM_CMD_USER_LIST): users, microphone queue, hosts. `lengthField` replaces the
// inflated length when not negative.
Bytes userList(const std::vector<User>& users, const std::vector<int>& queue, const std::vector<Host>& hosts,
               int64_t lengthField = -1);
Bytes usersEnter(const std::vector<User>& users);  // ROOM_CMD_USER_ENTER
Bytes userLeave(int id);                           // ROOM_CMD_USER_LEAVE
Bytes roomInfo(std::string_view xml);              // ROOM_CMD_ROOM_INFO
// ROOM_CMD_MAC_ADD, ROOM_CMD_MAC_REMOVE, ROOM_CMD_SET_ADMIN, ROOM_CMD_SET_ADMIN40: result at 16, user number text
// at 20.
Bytes resultAndUser(uint32_t command, int32_t result, int id);
Bytes auchorChange(int32_t result, int id, int32_t seat);  // ROOM_CMD_AUCHOR_CHANGE
Bytes auchorLeave(int id);                                 // ROOM_CMD_AUCHOR_LEAVE
Bytes cancelAdmin(int id);                                 // ROOM_CMD_CANCEL_ADMIN

// --- Chat, money, notices ---------------------------------------------------------------
// Chat line ROOM_CMD_CHAT: the XML goes out in GBK.
Bytes chatLine(uint8_t kind, std::string_view target, std::string_view flag, std::string_view xmlUtf8);
Bytes giftResult(int32_t index, int32_t result, int32_t from, int32_t to, int32_t cash,
                 int32_t score);  // ROOM_CMD_GIFT
struct Luxury {
    int32_t index = 0, num = 0, result = 1, from = 0, to = 0, sendNum = 1, serial = 0;
    std::string fromName, toName, time = "12:00", advice;
    int32_t toPlatform = 0, fromPlatform = 0, secondFrom = 0;
};
Bytes luxury(const Luxury& gift);                                                             // ROOM_CMD_LUXURY_GIFT
Bytes giftNotice(int32_t index, int32_t from, int32_t to, int32_t sendNum, int32_t itemNum);  // ROOM_CMD_GIFT_NOTICE
Bytes addMoney(const std::vector<int32_t>& first11);                                          // ROOM_CMD_ADD_MONEY
Bytes coinChange(int64_t type, int64_t cash, int32_t score);                                  // ROOM_CMD_COIN_CHANGE
Bytes smallBroadcast(uint8_t kind, std::string_view sender, int32_t cash,
                     std::string_view xmlUtf8);  // ROOM_CMD_SMALL_BROADCAST
Bytes bigBroadcast(uint8_t kind, std::string_view sender, int32_t cash,
                   std::string_view textUtf8);                             // ROOM_CMD_BIG_BROADCAST
Bytes typedNotify(int32_t type, int32_t value);                            // ROOM_CMD_TYPED_NOTIFY
Bytes tempPost(uint8_t kind, int32_t value, std::string_view noticeUtf8);  // ROOM_CMD_TEMP_POST
Bytes fireResult(uint32_t sequence, int32_t result, int32_t index, int32_t from, int32_t room,
                 int32_t amount);  // ROOM_CMD_FIRE_ITEM
struct Firework {
    int32_t index = 500, from = 0;
    std::string fromName, roomName;
    int32_t room = 0, anonymous = 0, count = 1, amount = 0;
};
Bytes firework(const Firework& notice);  // ROOM_CMD_FIREWORK_NOTICE

// --- Kicks, settings, other arrivals ------------------------------------------------------
Bytes kickText(uint32_t command, uint8_t kind, std::string_view kicked, std::string_view subject,
               std::string_view adminID, std::string_view adminNameUtf8, std::string_view reasonUtf8,
               int32_t barTime);  // ROOM_CMD_KICK_USER, ROOM_CMD_KICK_USER_BY_ID
Bytes kickNumber(int32_t admin, int32_t kicked, std::string_view subject,
                 std::string_view reasonUtf8);     // ROOM_CMD_KICK_USER_EX
Bytes setting(uint32_t command, uint8_t value);    // ROOM_CMD_BLOCK_SYSINFO, ROOM_CMD_VISITOR_PRIVATE
Bytes audioStates(int32_t first, int32_t second);  // ROOM_CMD_AUDIO_STATES
Bytes privateMic(int32_t type, int32_t id, int32_t pos, int32_t privateType);  // ROOM_CMD_PRIVATE_MIC
Bytes searchAnswer(int32_t result, int32_t id, int32_t value, std::string_view nickBase64, int32_t v48,
                   int32_t v52);  // ROOM_CMD_SEARCH_USER

// --- Debate -------------------------------------------------------------------------------
// A debate arrival with XML: form at 16, length at 28, text at 32.
Bytes debateXml(uint32_t command, int32_t form, std::string_view xml);
// A message of `length` bytes with the given integers at their offsets.
Bytes fields(uint32_t command, size_t length, const std::vector<std::pair<size_t, int32_t>>& values);

// The same frame with its last byte cut off and its length field telling the shorter length.
Bytes truncatedByOne(const Bytes& frame);

}  // namespace peers::room
