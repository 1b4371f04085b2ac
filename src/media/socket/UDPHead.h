/*
 * Gives packet builders and readers one set of command numbers, sizes and byte helpers. The
 * helpers work byte by byte, so they suit unaligned offsets and any host byte order. They check no
 * bounds: the caller compares the datagram's length with the sizes here before reading.
 */
#pragma once
// Wire format of the media datagrams: little-endian, packed, most of them led by the
// 28-byte UDPHead.

#include <cstddef>
#include <cstdint>
#include <cstring>

// Command numbers.
enum : uint16_t {
    AV_UDP_SEND_P2S_LOGIN = 1,
    AV_UDP_SEND_S2P_LOGIN_RESULT = 17,
    AV_UDP_SEND_P2S_AUDIO_FEC = 20,
    AV_UDP_SEND_P2S_VIDEO = 21,
    AV_UDP_SEND_P2S_AUDIO = 22,
    AV_UDP_SEND_P2S_AUDIO_EX = 36,
    AV_UDP_SEND_P2S_AUDIO_FEC_EX = 37,
    AV_UDP_ACK = 96,
    AV_UDP_SEND_S2P_RELOGIN = 98,
    AV_UDP_RESEND = 99,
    AV_UDP_VIDEO_OPEN = 128,
    AV_UDP_AUDIO_OPEN = 129,
    AV_UDP_AV_STATUS_LIST = 130,
    AV_UDP_AV_STATUS = 131,
    AV_UDP_SEND_S2P_REMOVE_USER = 136,
    AV_UDP_SEND_S2P_PEER_SERVER = 144,
    AV_UDP_SEND_S2P_USER_RATE = 145,
    AV_UDP_SEND_P2S_SET_AV_STATUS = 146,
    AV_UDP_SEND_P2S_DELETE_USER = 148,
    AV_UDP_SEND_P2S_PARAM = 150,
    AV_UDP_SEND_S2P_LOSS_RATE = 151,
    AV_UDP_LOGOUT = 255,
};

namespace udp {
constexpr size_t kHeadLen = 28;
constexpr size_t kPacketLen = 1024;                           // longest media packet
constexpr size_t kMediaHeadLen = 29;                          // head + other-length byte
constexpr size_t kMediaPayload = kPacketLen - kMediaHeadLen;  // 995
constexpr size_t kMaxOtherLen = 254;
constexpr size_t kRecvBufferLen = 20480;
constexpr size_t kMinDatagram = 20;  // shorter datagrams are dropped unread
// 28 of head, three 4-byte sequence numbers, three 4-byte times and three 2-byte lengths make 58;
// two zero bytes fill up to 60.
constexpr size_t kFecHeadLen = 60;   // parity packet up to its XOR bytes
// The parity lead and at least one XOR byte.
constexpr size_t kFecMinLen = 61;
constexpr uint16_t kFecMaxProtected = 900;
constexpr size_t kLoginLen = 68;
constexpr size_t kLoginResultMin = 49;
// Compared for equality, not as a minimum: only a reply of exactly this length is searched for an
// input server.
constexpr size_t kLoginResultWithServer = 93;
constexpr size_t kResendLen = 56;
constexpr size_t kAckLen = 32;
// Must stay one below kAddressKeyCount in UDPAddressKey.h, since the readers test against this and
// the unscrambling against that.
constexpr uint32_t kMaxKeyIndex = 79;
constexpr char kSessionProbe[] = "KEEPALIVE";  // 9 bytes sent without the terminator
constexpr char kSocketProbe[] = "KeepAlive";
// sizeof either probe would give 10, because it counts the terminator.
constexpr size_t kProbeLen = 9;

inline uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t Get32(const uint8_t* p) {
    // Each byte is widened before its shift; as a plain int, a top byte of 128 or more shifted by
    // 24 would run into the sign bit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
// Rebuilds the 64 bits low half first and copies them into the double, which avoids an unaligned
// or aliasing read through a cast pointer.
inline double GetDouble(const uint8_t* p) {
    const uint64_t bits = static_cast<uint64_t>(Get32(p)) | (static_cast<uint64_t>(Get32(p + 4)) << 32);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
// Low byte first: 1024 (0x0400) is stored as 0, 4.
inline void Put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void PutDouble(uint8_t* p, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    Put32(p, static_cast<uint32_t>(bits));
    Put32(p + 4, static_cast<uint32_t>(bits >> 32));
}
}  // namespace udp

struct UDPHead {
    uint16_t wLength = 0;
    uint16_t wCommandID = 0;
    uint32_t dwTime = 0;
    uint32_t dwSeq = 0;
    uint32_t dwPackCount = 0;
    uint32_t dwPackIndex = 0;
    uint32_t dwUserID = 0;
    uint32_t dwRoomID = 0;

    // False (and `out` untouched) when fewer than 28 bytes are given.
    static bool Read(const uint8_t* data, size_t length, UDPHead& out);
    void Write(uint8_t* out) const;
};
