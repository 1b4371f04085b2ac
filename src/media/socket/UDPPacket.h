#pragma once
// Building and reading the media datagrams. Builders take a `base` head carrying the
// sequence number, time, own user and room, and set length, command, packet count and
// index themselves. Readers check the command's minimum length before touching any fixed
// offset and return false for a datagram that does not pass.

#include "base/CBuffer.h"
#include "media/socket/UDPHead.h"

#include <memory>
#include <vector>

using UDPPacketPtr = std::unique_ptr<CBuffer>;

// Entry of a resend request (the 28 bytes after the request's head): the head of the
// packet next to the gap with byte 0 replaced by the stream flag.
struct UDPResendEntry {
    uint8_t bAlternate = 0;   // 1 = alternate stream
    uint8_t bLengthHigh = 0;  // high byte of that packet's length
    uint16_t wCommandID = 0;
    uint32_t dwTick = 0;       // when the request was made
    uint32_t dwSeq = 0;        // the missing sequence number
    uint32_t dwPackCount = 0;  // 0 when the whole unit is missing
    uint32_t dwPackIndex = 0;
    uint32_t dwUserID = 0;  // sender of the stream
    uint32_t dwRoomID = 0;

    static bool Read(const uint8_t* data, size_t length, UDPResendEntry& out);
    void Write(uint8_t* out) const;
};

// ---- client → server ------------------------------------------------------------------

UDPPacketPtr MakeLoginPacket(const UDPHead& base, bool onMicrophone, uint32_t roundTrip, double lossRate);
UDPPacketPtr MakeLogoutPacket(const UDPHead& base);
// 128 or 129: the flag byte at 28.
UDPPacketPtr MakeOpenFlagPacket(uint16_t command, const UDPHead& base, bool open);
UDPPacketPtr MakeAVStatusListRequest(const UDPHead& base);
// 131: count 1, user, flags (bit 0 video, bit 1 audio).
UDPPacketPtr MakeAVStatusPacket(const UDPHead& base, uint32_t user, uint8_t flags);
// 146: user, bit 0 receive video, bit 1 receive audio.
UDPPacketPtr MakeSetAVStatusPacket(const UDPHead& base, uint32_t user, bool video, bool audio);
UDPPacketPtr MakeDeleteUserPacket(const UDPHead& base, uint32_t user);
UDPPacketPtr MakeParamPacket(const UDPHead& base, uint32_t value1, uint32_t value2, uint8_t flag);
UDPPacketPtr MakeResendRequest(const UDPHead& base, const UDPResendEntry& entry);
// Acknowledgement (96) of a received message: its head echoed with length 32, command 96,
// own user and room, the acknowledged command at 28.
UDPPacketPtr MakeAckPacket(const UDPHead& received, uint32_t ownUser, uint32_t ownRoom);

// ---- media ----------------------------------------------------------------------------

// Splits a unit into packets of at most `packetLen` bytes (29-byte lead, other length 0),
// all of one sequence number and time; none for an empty unit.
std::vector<UDPPacketPtr> MakeMediaPackets(uint16_t command, const UDPHead& base, const uint8_t* unit, size_t length,
                                           size_t packetLen = udp::kPacketLen);
// One packet of payload and other bytes (count 1, index 0). Other bytes beyond 254 are left
// out. Null when the packet would exceed `packetLen`.
UDPPacketPtr MakeContentPacket(uint16_t command, const UDPHead& base, const uint8_t* payload, size_t length,
                               const uint8_t* other, size_t otherLength, size_t packetLen = udp::kPacketLen);
// XOR of whole packets; shorter ones count as padded with zeros. The result is as long as
// the longest.
std::vector<uint8_t> XorBuffers(const uint8_t* const packets[3], const size_t lengths[3]);
// Parity packet (20 or 37) over three media packets, oldest first: L + 32 bytes. Null when
// a packet is shorter than a head or longer than a packet may be.
UDPPacketPtr MakeFecPacket(uint16_t command, const UDPHead& base, const uint8_t* const packets[3],
                           const size_t lengths[3]);

// ---- reading --------------------------------------------------------------------------

// The command of a datagram from the server when it is long enough (and well formed
// enough) for that command's handler; -1 for anything to drop: under 20 bytes, a head cut
// short, a command the client does not handle, or a command's fixed fields cut short.
int CheckServerDatagram(const uint8_t* data, size_t length);

struct UDPLoginResult {
    bool bFec = false;    // header byte 12
    uint8_t nStatus = 0;  // 0 accepted
    bool bKeepHistory = false;
    uint32_t nServerDelay = 0;
    uint32_t nMode = 0;
    double dServerLoss = 0;
    bool bHasInputServer = false;  // mode 1, exactly 93 bytes, key index 0 to 79
    uint32_t nKeyIndex = 0;
    uint8_t scrambled[20] = {};  // input server address text and port, scrambled
};
bool ReadLoginResult(const uint8_t* data, size_t length, UDPLoginResult& out);

struct UDPAck {
    UDPHead head;
    uint32_t nAckCommand = 0;
};
bool ReadAck(const uint8_t* data, size_t length, UDPAck& out);

struct UDPOpenFlag {
    uint16_t wCommandID = 0;  // 128 video, 129 audio
    uint32_t dwUserID = 0;
    uint8_t bFlag = 0;
};
bool ReadOpenFlag(const uint8_t* data, size_t length, UDPOpenFlag& out);

struct UDPAVStatusRecord {
    uint32_t dwUserID = 0;
    uint8_t bFlags = 0;  // bit 0 video open, bit 1 audio open
};
// 130 reply: only when the length is exactly 32 + 8 × count.
bool ReadAVStatusList(const uint8_t* data, size_t length, std::vector<UDPAVStatusRecord>& out);
// 131: the user at 32 and the flags at 36.
bool ReadAVStatus(const uint8_t* data, size_t length, UDPAVStatusRecord& out);
bool ReadRemoveUser(const uint8_t* data, size_t length, uint32_t& user);

struct UDPPeerServer {
    uint32_t nKeyIndex = 0;
    bool bKeyValid = false;  // 0 to 79
    uint8_t scrambled[20] = {};
    uint32_t nMode = 0;  // taken even when the key is refused
};
bool ReadPeerServer(const uint8_t* data, size_t length, UDPPeerServer& out);

struct UDPUserRate {
    uint32_t dwUserID = 0;
    uint32_t nValue = 0;
    double dFigure = 0;
};
// 145: every whole 24-byte record after the head.
bool ReadUserRates(const uint8_t* data, size_t length, std::vector<UDPUserRate>& out);
// 151: the 64-bit float at offset 4.
bool ReadLossRate(const uint8_t* data, size_t length, double& out);

// Media packet (21, 22, 36): the head, the other-length byte and what follows it.
struct UDPMediaPacket {
    UDPHead head;
    uint8_t nOtherLen = 0;
    const uint8_t* pPayload = nullptr;  // from offset 29 to the end of the datagram
    size_t nPayloadLen = 0;
};
bool ReadMediaPacket(const uint8_t* data, size_t length, UDPMediaPacket& out);

// Parity packet (20, 37): at least 61 bytes and each protected length at most 900.
// `pData`/`nDataLen` bound the XOR bytes actually present; a rebuild must stay inside them.
struct UDPFecPacket {
    UDPHead head;
    uint32_t dwSeq[3] = {};
    uint32_t dwTime[3] = {};
    uint16_t wLength[3] = {};        // length − 28 of each protected packet
    const uint8_t* pData = nullptr;  // bytes 28 … L − 1 of the XOR
    size_t nDataLen = 0;
};
bool ReadFecPacket(const uint8_t* data, size_t length, UDPFecPacket& out);
