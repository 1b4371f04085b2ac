#include "peers/chat/RoomPeer.h"

namespace peers::room {

Bytes roomKey(std::string_view key) { return PayloadWriter().text(key, 8).frame(0x1102175); }

Bytes enterReply(const EnterReply& reply) {
    PayloadWriter w;
    w.u8(reply.result).u8(0).u8(static_cast<uint8_t>(reply.blockSysInfo)).zeros(18).u8(reply.vp);  // up to 38
    w.zeros(92 - 16 - w.size()).i32(reply.extra);
    w.zeros(144 - 16 - w.size()).text(reply.visitorPrivate, 4);
    w.zeros(160 - 16 - w.size());
    return w.frame(0x80000220);
}

Bytes avServerAddress(std::string_view dxAddresses, std::string_view dxPorts, std::string_view wtAddresses,
                      std::string_view wtPorts) {
    return PayloadWriter()
        .text(dxAddresses, 100)
        .text(dxPorts, 50)
        .text(wtAddresses, 100)
        .text(wtPorts, 50)
        .frame(0x80020220);
}

Bytes avConfig(int32_t setType, int32_t port, std::string_view xml) {
    return PayloadWriter()
        .i32(setType)
        .u32(static_cast<uint32_t>(xml.size()))
        .i32(port)
        .bytes(xml)
        .frame(0x1119251);
}

Bytes ping() { return makeFrame(0x1111111); }

Bytes ownValues(int32_t cash, int32_t score, int32_t extra) {
    return PayloadWriter().i32(cash).i32(score).i32(extra).zeros(88).frame(0x102159);
}

Bytes avHead(int64_t cash, int32_t score, int32_t extra) {
    return PayloadWriter()
        .u32(static_cast<uint32_t>(static_cast<uint64_t>(cash)))
        .u32(static_cast<uint32_t>(static_cast<uint64_t>(cash) >> 32))
        .i32(score)
        .zeros(4)
        .i32(extra)  // offset 32
        .zeros(200 - 16 - 20)
        .frame(0x10102159);
}

Bytes truncatedByOne(const Bytes& frame) {
    if (frame.size() <= kHeaderSize) return frame;
    Bytes out = frame.substr(0, frame.size() - 1);
    Bytes head;
    putU32(head, static_cast<uint32_t>(out.size()));
    out.replace(0, 4, head);
    return out;
}

}  // namespace peers::room
