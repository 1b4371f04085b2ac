#pragma once
// Builders of the messages a room server sends, for the loopback room peer of the tests.
// Each returns a whole frame (header included).

#include "peers/base/Frame.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace peers::room {

// Room key (0x1102175): the key text in an 8-byte field.
Bytes roomKey(std::string_view key);

// Enter reply (0x80000220, 160 bytes).
struct EnterReply {
    uint8_t result = 0;
    char blockSysInfo = '0';       // offset 18
    uint8_t vp = 0;                // offset 37
    int32_t extra = 0;             // offset 92 (result 11)
    std::string visitorPrivate = "0";  // offset 144, four bytes
};
Bytes enterReply(const EnterReply& reply);

// Media server addresses (0x80020220, 316 bytes): "a;b;" and "p;q;" texts per carrier.
Bytes avServerAddress(std::string_view dxAddresses, std::string_view dxPorts, std::string_view wtAddresses,
                      std::string_view wtPorts);

// Media configuration (0x1119251): set type, port of the server lists, XML body.
Bytes avConfig(int32_t setType, int32_t port, std::string_view xml);

// Server ping (0x1111111).
Bytes ping();

// Own balance (0x102159, 116 bytes) and own balance on entering (0x10102159, 200 bytes).
Bytes ownValues(int32_t cash, int32_t score, int32_t extra);
Bytes avHead(int64_t cash, int32_t score, int32_t extra);

// --- Text helpers ------------------------------------------------------------------------
std::string gbk(std::string_view utf8);           // UTF-8 to GBK
std::string base64Gbk(std::string_view utf8);     // Base64 of the GBK form
// "<Log><tag>value</tag>...</Log>" (values as given).
std::string logXml(const std::vector<std::pair<std::string, std::string>>& elements);

// --- Users ----------------------------------------------------------------------------------
struct User {
    int id = 0;
    std::string account;   // "UN" (UTF-8; sent as Base64 of GBK)
    std::string nick;      // "NM"
    std::string info = "0#1#0#0#0#0#0#0#0#0#0#0#0#0#0";  // "INFO"
    std::string lvs;       // "LVS"
    std::string sex = "1"; // "SX"
};
std::string userXml(const User& user);
struct Host {
    int id = 0;
    int pos = 0;
};
// Compressed user list (0x281): users, microphone queue, hosts. `lengthField` replaces the
// inflated length when not negative.
Bytes userList(const std::vector<User>& users, const std::vector<int>& queue, const std::vector<Host>& hosts,
               int64_t lengthField = -1);
Bytes usersEnter(const std::vector<User>& users);                  // 0x240
Bytes userLeave(int id);                                           // 0x245
Bytes roomInfo(std::string_view xml);                              // 0x100281
// 0x2111, 0x2114, 0x80002180, 0x80002183: result at 16, user number text at 20.
Bytes resultAndUser(uint32_t command, int32_t result, int id);
Bytes auchorChange(int32_t result, int id, int32_t seat);          // 0x80002130
Bytes auchorLeave(int id);                                         // 0x80002140
Bytes cancelAdmin(int id);                                         // 0x2190

// --- Chat, money, notices ---------------------------------------------------------------
// Chat line 0x235: the XML goes out in GBK.
Bytes chatLine(uint8_t kind, std::string_view target, std::string_view flag, std::string_view xmlUtf8);
Bytes giftResult(int32_t index, int32_t result, int32_t from, int32_t to, int32_t cash, int32_t score);  // 0x102301
struct Luxury {
    int32_t index = 0, num = 0, result = 1, from = 0, to = 0, sendNum = 1, serial = 0;
    std::string fromName, toName, time = "12:00", advice;
    int32_t toPlatform = 0, fromPlatform = 0, secondFrom = 0;
};
Bytes luxury(const Luxury& gift);                                                        // 0x2401
Bytes giftNotice(int32_t index, int32_t from, int32_t to, int32_t sendNum, int32_t itemNum);  // 0x220013
Bytes addMoney(const std::vector<int32_t>& first11);                                     // 0x102157
Bytes coinChange(int64_t type, int64_t cash, int32_t score);                             // 0x1119244
Bytes smallBroadcast(uint8_t kind, std::string_view sender, int32_t cash, std::string_view xmlUtf8);  // 0x19106
Bytes bigBroadcast(uint8_t kind, std::string_view sender, int32_t cash, std::string_view textUtf8);   // 0x1019107
Bytes typedNotify(int32_t type, int32_t value);                                          // 0x19107
Bytes tempPost(uint8_t kind, int32_t value, std::string_view noticeUtf8);                // 0x15106
Bytes fireResult(uint32_t sequence, int32_t result, int32_t index, int32_t from, int32_t room, int32_t amount);  // 0x19813
struct Firework {
    int32_t index = 500, from = 0;
    std::string fromName, roomName;
    int32_t room = 0, anonymous = 0, count = 1, amount = 0;
};
Bytes firework(const Firework& notice);                                                  // 0x220218

// --- Kicks, settings, other arrivals ------------------------------------------------------
Bytes kickText(uint32_t command, uint8_t kind, std::string_view kicked, std::string_view subject,
               std::string_view adminID, std::string_view adminNameUtf8, std::string_view reasonUtf8,
               int32_t barTime);                                                         // 0x275, 0x102155
Bytes kickNumber(int32_t admin, int32_t kicked, std::string_view subject, std::string_view reasonUtf8);  // 0x1040
Bytes setting(uint32_t command, uint8_t value);                                          // 0x8106, 0x19723
Bytes audioStates(int32_t first, int32_t second);                                        // 0x19244
Bytes privateMic(int32_t type, int32_t id, int32_t pos, int32_t privateType);           // 0x20009
Bytes searchAnswer(int32_t result, int32_t id, int32_t value, std::string_view nickBase64, int32_t v48,
                   int32_t v52);                                                         // 0x129261

// --- Debate -------------------------------------------------------------------------------
// A debate arrival with XML: form at 16, length at 28, text at 32.
Bytes debateXml(uint32_t command, int32_t form, std::string_view xml);
// A message of `length` bytes with the given integers at their offsets.
Bytes fields(uint32_t command, size_t length, const std::vector<std::pair<size_t, int32_t>>& values);

// The same frame with its last byte cut off and its length field telling the shorter length.
Bytes truncatedByOne(const Bytes& frame);

}  // namespace peers::room
