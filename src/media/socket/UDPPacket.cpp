/*
 * Builds the client's datagrams and parses the server's, holding no state between calls. Each
 * builder has NewPacket lay the head into a zeroed buffer, then fills in its command's own fields,
 * and the caller owns the result. For incoming bytes CheckServerDatagram yields the command to
 * dispatch on, and the reader for that command repeats its own length and command checks, so it
 * can also be used alone. Media and parity results point into the datagram instead of copying it,
 * so they are valid only as long as that buffer.
 */
#include "media/socket/UDPPacket.h"

#include <algorithm>

using namespace udp;

namespace {

// Needs a length of at least 28, because the whole head is written, and at most 65535, because the
// length field has 16 bits. Bytes a builder does not set go out as 0, which several builders rely
// on for their gaps.
UDPPacketPtr NewPacket(size_t length, uint16_t command, const UDPHead& base, uint32_t packCount,
                       uint32_t packIndex = 0) {
    auto packet = std::make_unique<CBuffer>(static_cast<uint32_t>(length));  // zero-filled
    packet->SetRange(0, static_cast<uint32_t>(length));
    UDPHead head = base;
    head.wLength = static_cast<uint16_t>(length);
    head.wCommandID = command;
    head.dwPackCount = packCount;
    head.dwPackIndex = packIndex;
    head.Write(packet->GetBuffer());
    return packet;
}

uint16_t Command(const uint8_t* data) { return Get16(data + 2); }

}  // namespace

// Same offsets as UDPHead::Read except for the first two bytes, where the length's low byte gives
// way to the stream flag. For a neighbouring packet of 1024 bytes (0x0400), bLengthHigh is 4.
bool UDPResendEntry::Read(const uint8_t* data, size_t length, UDPResendEntry& out) {
    if (data == nullptr || length < kHeadLen) return false;
    out.bAlternate = data[0];
    out.bLengthHigh = data[1];
    out.wCommandID = Get16(data + 2);
    out.dwTick = Get32(data + 4);
    out.dwSeq = Get32(data + 8);
    out.dwPackCount = Get32(data + 12);
    out.dwPackIndex = Get32(data + 16);
    out.dwUserID = Get32(data + 20);
    out.dwRoomID = Get32(data + 24);
    return true;
}

void UDPResendEntry::Write(uint8_t* out) const {
    out[0] = bAlternate;
    out[1] = bLengthHigh;
    Put16(out + 2, wCommandID);
    Put32(out + 4, dwTick);
    Put32(out + 8, dwSeq);
    Put32(out + 12, dwPackCount);
    Put32(out + 16, dwPackIndex);
    Put32(out + 20, dwUserID);
    Put32(out + 24, dwRoomID);
}

// ---- client → server ------------------------------------------------------------------

UDPPacketPtr MakeLoginPacket(const UDPHead& base, bool onMicrophone, uint32_t roundTrip, double lossRate) {
    UDPPacketPtr packet = NewPacket(kLoginLen, AV_UDP_SEND_P2S_LOGIN, base, 0);
    uint8_t* p = packet->GetBuffer();
    // Bytes 28 to 47 and 64 to 67 stay zero.
    Put32(p + 48, onMicrophone ? 1 : 0);
    Put32(p + 52, roundTrip);
    PutDouble(p + 56, lossRate);
    return packet;
}

UDPPacketPtr MakeLogoutPacket(const UDPHead& base) { return NewPacket(kHeadLen, AV_UDP_LOGOUT, base, 0); }

UDPPacketPtr MakeOpenFlagPacket(uint16_t command, const UDPHead& base, bool open) {
    // Only byte 28 carries information; the 20 bytes after it go out as zeros. ReadOpenFlag asks
    // for no more than 29 bytes.
    UDPPacketPtr packet = NewPacket(49, command, base, 1);
    packet->GetBuffer()[28] = open ? 1 : 0;
    return packet;
}

UDPPacketPtr MakeAVStatusListRequest(const UDPHead& base) {
    return NewPacket(kHeadLen, AV_UDP_AV_STATUS_LIST, base, 0);
}

UDPPacketPtr MakeAVStatusPacket(const UDPHead& base, uint32_t user, uint8_t flags) {
    UDPPacketPtr packet = NewPacket(40, AV_UDP_AV_STATUS, base, 1);
    uint8_t* p = packet->GetBuffer();
    // The count of 1 and the user at 32 give this packet the layout of a status list with one
    // record: 32 + 8 × 1 = 40 bytes.
    Put16(p + 28, 1);
    Put32(p + 32, user);
    p[36] = flags;
    return packet;
}

UDPPacketPtr MakeSetAVStatusPacket(const UDPHead& base, uint32_t user, bool video, bool audio) {
    UDPPacketPtr packet = NewPacket(40, AV_UDP_SEND_P2S_SET_AV_STATUS, base, 1);
    uint8_t* p = packet->GetBuffer();
    // Unlike command 131 there is no count in front, so the user sits at 28 and the flags at 32.
    // Both choices on give 3.
    Put32(p + 28, user);
    p[32] = static_cast<uint8_t>((video ? 1 : 0) | (audio ? 2 : 0));
    return packet;
}

UDPPacketPtr MakeDeleteUserPacket(const UDPHead& base, uint32_t user) {
    UDPPacketPtr packet = NewPacket(52, AV_UDP_SEND_P2S_DELETE_USER, base, 1);
    Put32(packet->GetBuffer() + 28, user);
    return packet;
}

UDPPacketPtr MakeParamPacket(const UDPHead& base, uint32_t value1, uint32_t value2, uint8_t flag) {
    UDPPacketPtr packet = NewPacket(40, AV_UDP_SEND_P2S_PARAM, base, 1);
    uint8_t* p = packet->GetBuffer();
    Put32(p + 28, value1);
    Put32(p + 32, value2);
    p[36] = flag;
    return packet;
}

UDPPacketPtr MakeResendRequest(const UDPHead& base, const UDPResendEntry& entry) {
    UDPHead head = base;
    // The head's time is sent as 0; the moment of the request travels in the entry's dwTick.
    head.dwTime = 0;
    UDPPacketPtr packet = NewPacket(kResendLen, AV_UDP_RESEND, head, 0);
    entry.Write(packet->GetBuffer() + kHeadLen);
    return packet;
}

// Time, sequence number, packet count and index are kept from the received head, so the
// acknowledgement still identifies the packet it answers. The received command is stored at 28
// because NewPacket replaces the one in the head.
UDPPacketPtr MakeAckPacket(const UDPHead& received, uint32_t ownUser, uint32_t ownRoom) {
    UDPHead head = received;
    head.dwUserID = ownUser;
    head.dwRoomID = ownRoom;
    UDPPacketPtr packet = NewPacket(kAckLen, AV_UDP_ACK, head, received.dwPackCount, received.dwPackIndex);
    Put32(packet->GetBuffer() + 28, received.wCommandID);
    return packet;
}

// ---- media ----------------------------------------------------------------------------

std::vector<UDPPacketPtr> MakeMediaPackets(uint16_t command, const UDPHead& base, const uint8_t* unit, size_t length,
                                           size_t packetLen) {
    std::vector<UDPPacketPtr> packets;
    // A packetLen of 29 or less would leave no room for payload and make the division below fail;
    // one above 65535 would not fit the head's length field.
    if (unit == nullptr || length == 0 || packetLen <= kMediaHeadLen || packetLen > 0xFFFF) return packets;
    const size_t slice = packetLen - kMediaHeadLen;
    // Rounds up. With the default slice of 995, a 2000-byte unit gives (2000 + 994) / 995 = 3
    // packets, carrying 995, 995 and 10 bytes.
    const size_t count = (length + slice - 1) / slice;
    packets.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const size_t n = std::min(slice, length - i * slice);
        UDPPacketPtr packet =
            NewPacket(n + kMediaHeadLen, command, base, static_cast<uint32_t>(count), static_cast<uint32_t>(i));
        // Byte 28, the other length, is left at its zero fill.
        std::memcpy(packet->GetBuffer() + kMediaHeadLen, unit + i * slice, n);
        packets.push_back(std::move(packet));
    }
    return packets;
}

UDPPacketPtr MakeContentPacket(uint16_t command, const UDPHead& base, const uint8_t* payload, size_t length,
                               const uint8_t* other, size_t otherLength, size_t packetLen) {
    // Other bytes that are null or too long for the limit are dropped as a whole, not cut, and the
    // payload is still sent.
    if (otherLength > kMaxOtherLen || other == nullptr) otherLength = 0;
    if (payload == nullptr && length > 0) return nullptr;
    const size_t total = kMediaHeadLen + length + otherLength;
    // The content is never split here. With the default limit and 100 other bytes, the payload may
    // have up to 1024 - 29 - 100 = 895 bytes.
    if (total > packetLen || total > 0xFFFF) return nullptr;
    UDPPacketPtr packet = NewPacket(total, command, base, 1);
    uint8_t* p = packet->GetBuffer();
    p[28] = static_cast<uint8_t>(otherLength);
    if (length > 0) std::memcpy(p + kMediaHeadLen, payload, length);
    // The other bytes follow the payload, so a receiver finds them by counting back from the end
    // with the length at 28.
    if (otherLength > 0) std::memcpy(p + kMediaHeadLen + length, other, otherLength);
    return packet;
}

// Null pointers are not checked here; MakeFecPacket does that before calling. Lengths 3, 5 and 4
// give 5 bytes: the second packet is XORed over 3 bytes and its last 2 appended, then the third is
// XORed over the first 4.
std::vector<uint8_t> XorBuffers(const uint8_t* const packets[3], const size_t lengths[3]) {
    std::vector<uint8_t> result(packets[0], packets[0] + lengths[0]);
    for (int k = 1; k < 3; ++k) {
        const size_t common = std::min(result.size(), lengths[k]);
        for (size_t i = 0; i < common; ++i) result[i] ^= packets[k][i];
        if (lengths[k] > common) result.insert(result.end(), packets[k] + common, packets[k] + lengths[k]);
    }
    return result;
}

UDPPacketPtr MakeFecPacket(uint16_t command, const UDPHead& base, const uint8_t* const packets[3],
                           const size_t lengths[3]) {
    // The lower bound protects the reads at offsets 4 and 8 and the subtraction of the head length
    // below; the upper one keeps that difference within 16 bits.
    for (int k = 0; k < 3; ++k)
        if (packets[k] == nullptr || lengths[k] < kHeadLen || lengths[k] > kHeadLen + 0xFFFF - 32) return nullptr;
    const std::vector<uint8_t> parity = XorBuffers(packets, lengths);
    // The 28 head bytes of the XOR are replaced by the 60-byte parity lead: L - 28 + 60 = L + 32,
    // so a longest packet of 500 bytes gives 532.
    const size_t total = parity.size() + 32;
    if (total > 0xFFFF) return nullptr;
    UDPPacketPtr packet = NewPacket(total, command, base, 1);
    uint8_t* p = packet->GetBuffer();
    for (int k = 0; k < 3; ++k) {
        // Sequence number, time and length of each packet are sent as they are, since the XOR of
        // the heads is left out. ReadFecPacket refuses a length above 900, so a protected packet
        // may have at most 928 bytes with its head.
        Put32(p + 28 + 4 * k, Get32(packets[k] + 8));
        Put32(p + 40 + 4 * k, Get32(packets[k] + 4));
        Put16(p + 52 + 2 * k, static_cast<uint16_t>(lengths[k] - kHeadLen));
    }
    std::memcpy(p + kFecHeadLen, parity.data() + kHeadLen, parity.size() - kHeadLen);
    return packet;
}

// ---- reading --------------------------------------------------------------------------

int CheckServerDatagram(const uint8_t* data, size_t length) {
    // Also guarantees that the command at offset 2 can be read.
    if (data == nullptr || length < kMinDatagram) return -1;
    const uint16_t command = Command(data);
    // The loss figure sits inside the head: its reply may be shorter than a head.
    if (command == AV_UDP_SEND_S2P_LOSS_RATE) return length >= 12 ? command : -1;
    if (length < kHeadLen) return -1;
    size_t minimum;
    switch (command) {
        case AV_UDP_SEND_S2P_LOGIN_RESULT: minimum = kLoginResultMin; break;
        case AV_UDP_SEND_P2S_AUDIO_FEC:
        case AV_UDP_SEND_P2S_AUDIO_FEC_EX: {
            // A fixed minimum is not enough here, because the protected lengths must be in range
            // too. The full reader decides and its result is thrown away.
            UDPFecPacket fec;
            return ReadFecPacket(data, length, fec) ? command : -1;
        }
        case AV_UDP_SEND_P2S_VIDEO:
        case AV_UDP_SEND_P2S_AUDIO:
        case AV_UDP_SEND_P2S_AUDIO_EX: minimum = kMediaHeadLen; break;
        case AV_UDP_ACK: minimum = kAckLen; break;
        case AV_UDP_SEND_S2P_RELOGIN:
        case AV_UDP_RESEND:
        case AV_UDP_SEND_S2P_USER_RATE: minimum = kHeadLen; break;
        case AV_UDP_VIDEO_OPEN:
        case AV_UDP_AUDIO_OPEN: minimum = 29; break;
        case AV_UDP_AV_STATUS_LIST: {
            // Run through the reader because the required length depends on the count inside the
            // datagram.
            std::vector<UDPAVStatusRecord> records;
            return ReadAVStatusList(data, length, records) ? command : -1;
        }
        case AV_UDP_AV_STATUS: minimum = 37; break;
        case AV_UDP_SEND_S2P_REMOVE_USER: minimum = 32; break;
        case AV_UDP_SEND_S2P_PEER_SERVER: minimum = 56; break;
        // Commands known only in the sending direction, such as login (1) and logout (255), end
        // here as well.
        default: return -1;
    }
    return length >= minimum ? command : -1;
}

bool ReadLoginResult(const uint8_t* data, size_t length, UDPLoginResult& out) {
    if (data == nullptr || length < kLoginResultMin || Command(data) != AV_UDP_SEND_S2P_LOGIN_RESULT) return false;
    // Clears what an earlier reply left in the struct, so bHasInputServer is true only if this
    // reply sets it.
    out = UDPLoginResult{};
    // In an ordinary head this is the low byte of dwPackCount; the login result uses it as a flag.
    out.bFec = data[12] != 0;
    out.nStatus = data[28];
    out.bKeepHistory = data[29] != 0;
    out.nServerDelay = Get32(data + 30);
    out.nMode = Get32(data + 34);
    out.dServerLoss = GetDouble(data + 38);
    if (out.nMode == 1 && length == kLoginResultWithServer) {
        out.nKeyIndex = Get32(data + 49);
        // An index out of range does not fail the reply: the other fields stay usable and only the
        // input server is left out.
        if (out.nKeyIndex <= kMaxKeyIndex) {
            out.bHasInputServer = true;
            std::memcpy(out.scrambled, data + 53, sizeof out.scrambled);
        }
    }
    return true;
}

// The head may already be overwritten when this returns false, because the command is tested after
// UDPHead::Read.
bool ReadAck(const uint8_t* data, size_t length, UDPAck& out) {
    if (length < kAckLen || !UDPHead::Read(data, length, out.head) || out.head.wCommandID != AV_UDP_ACK) return false;
    out.nAckCommand = Get32(data + 28);
    return true;
}

bool ReadOpenFlag(const uint8_t* data, size_t length, UDPOpenFlag& out) {
    if (data == nullptr || length < 29) return false;
    const uint16_t command = Command(data);
    if (command != AV_UDP_VIDEO_OPEN && command != AV_UDP_AUDIO_OPEN) return false;
    out.wCommandID = command;
    out.dwUserID = Get32(data + 20);
    out.bFlag = data[28];
    return true;
}

bool ReadAVStatusList(const uint8_t* data, size_t length, std::vector<UDPAVStatusRecord>& out) {
    if (data == nullptr || length < 32 || Command(data) != AV_UDP_AV_STATUS_LIST) return false;
    // Read as signed, so a count of 32768 or more turns negative and is refused.
    const int16_t count = static_cast<int16_t>(Get16(data + 28));
    // The exact length bounds both the reserve and the loop: a count of 2 needs 48 bytes. Until
    // this passes, out keeps its old contents.
    if (count < 0 || length != 32 + 8 * static_cast<size_t>(count)) return false;
    out.clear();
    out.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Each record takes 8 bytes: the user, the flags and 3 bytes that are skipped.
        const uint8_t* record = data + 32 + 8 * i;
        out.push_back({Get32(record), record[4]});
    }
    return true;
}

bool ReadAVStatus(const uint8_t* data, size_t length, UDPAVStatusRecord& out) {
    // 37 bytes reach just past the flags at 36; the count at 28 is not looked at.
    if (data == nullptr || length < 37 || Command(data) != AV_UDP_AV_STATUS) return false;
    out.dwUserID = Get32(data + 32);
    out.bFlags = data[36];
    return true;
}

bool ReadRemoveUser(const uint8_t* data, size_t length, uint32_t& user) {
    if (data == nullptr || length < 32 || Command(data) != AV_UDP_SEND_S2P_REMOVE_USER) return false;
    user = Get32(data + 28);
    return true;
}

bool ReadPeerServer(const uint8_t* data, size_t length, UDPPeerServer& out) {
    if (data == nullptr || length < 56 || Command(data) != AV_UDP_SEND_S2P_PEER_SERVER) return false;
    out.nKeyIndex = Get32(data + 28);
    // A key index out of range still returns true so that nMode gets through; check bKeyValid
    // before using the scrambled bytes.
    out.bKeyValid = out.nKeyIndex <= kMaxKeyIndex;
    std::memcpy(out.scrambled, data + 32, sizeof out.scrambled);
    out.nMode = Get32(data + 52);
    return true;
}

bool ReadUserRates(const uint8_t* data, size_t length, std::vector<UDPUserRate>& out) {
    if (data == nullptr || length < kHeadLen || Command(data) != AV_UDP_SEND_S2P_USER_RATE) return false;
    out.clear();
    // Uses the first 16 bytes of each record and ignores an incomplete last one. An 80-byte
    // datagram has records at 28 and 52 and 4 bytes left over; a bare head gives an empty list and
    // true.
    for (size_t at = kHeadLen; at + 24 <= length; at += 24)
        out.push_back({Get32(data + at), Get32(data + at + 4), GetDouble(data + at + 8)});
    return true;
}

bool ReadLossRate(const uint8_t* data, size_t length, double& out) {
    if (data == nullptr || length < 12 || Command(data) != AV_UDP_SEND_S2P_LOSS_RATE) return false;
    // The figure covers bytes 4 to 11, where other commands have time and sequence number, so this
    // datagram must not be read as a UDPHead.
    out = GetDouble(data + 4);
    return true;
}

bool ReadMediaPacket(const uint8_t* data, size_t length, UDPMediaPacket& out) {
    if (length < kMediaHeadLen || !UDPHead::Read(data, length, out.head)) return false;
    const uint16_t command = out.head.wCommandID;
    if (command != AV_UDP_SEND_P2S_VIDEO && command != AV_UDP_SEND_P2S_AUDIO && command != AV_UDP_SEND_P2S_AUDIO_EX)
        return false;
    // Passed on as received, while nPayloadLen below counts the other bytes too; compare the two
    // before subtracting one from the other.
    out.nOtherLen = data[28];
    out.pPayload = data + kMediaHeadLen;
    out.nPayloadLen = length - kMediaHeadLen;
    return true;
}

// Fields of out may already be changed when a later check returns false, so use it only after
// true.
bool ReadFecPacket(const uint8_t* data, size_t length, UDPFecPacket& out) {
    if (length < kFecMinLen || !UDPHead::Read(data, length, out.head)) return false;
    if (out.head.wCommandID != AV_UDP_SEND_P2S_AUDIO_FEC && out.head.wCommandID != AV_UDP_SEND_P2S_AUDIO_FEC_EX)
        return false;
    for (int k = 0; k < 3; ++k) {
        out.dwSeq[k] = Get32(data + 28 + 4 * k);
        out.dwTime[k] = Get32(data + 40 + 4 * k);
        out.wLength[k] = Get16(data + 52 + 2 * k);
        if (out.wLength[k] > kFecMaxProtected) return false;
    }
    out.pData = data + kFecHeadLen;
    // For a 532-byte parity packet this is 472, the 500 - 28 bytes of its longest protected
    // packet. It is not compared with wLength here.
    out.nDataLen = length - kFecHeadLen;
    return true;
}
