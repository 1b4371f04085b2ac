/*
 * Copies the 28-byte head between wire bytes and a UDPHead field by field, so neither struct
 * padding nor the host's byte order reaches the wire. Write is given no length, so its caller must
 * supply at least 28 writable bytes.
 */
#include "media/socket/UDPHead.h"

bool UDPHead::Read(const uint8_t* data, size_t length, UDPHead& out) {
    if (data == nullptr || length < udp::kHeadLen) return false;
    out.wLength = udp::Get16(data);
    out.wCommandID = udp::Get16(data + 2);
    out.dwTime = udp::Get32(data + 4);
    out.dwSeq = udp::Get32(data + 8);
    out.dwPackCount = udp::Get32(data + 12);
    out.dwPackIndex = udp::Get32(data + 16);
    out.dwUserID = udp::Get32(data + 20);
    out.dwRoomID = udp::Get32(data + 24);
    return true;
}

void UDPHead::Write(uint8_t* out) const {
    udp::Put16(out, wLength);
    udp::Put16(out + 2, wCommandID);
    udp::Put32(out + 4, dwTime);
    udp::Put32(out + 8, dwSeq);
    udp::Put32(out + 12, dwPackCount);
    udp::Put32(out + 16, dwPackIndex);
    udp::Put32(out + 20, dwUserID);
    udp::Put32(out + 24, dwRoomID);
}
