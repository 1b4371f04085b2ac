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

// The same frame with its last byte cut off and its length field telling the shorter length.
Bytes truncatedByOne(const Bytes& frame);

}  // namespace peers::room
