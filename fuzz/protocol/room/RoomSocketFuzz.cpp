// Feeds the room client's dispatch a run of messages without a socket. Input: repeated
// [command selector: 1 byte][payload length: 2 bytes LE][payload]; a selector beyond the
// table takes the next 4 bytes as a raw command ID.

#include "base/CBuffer.h"
#include "platform/foundation/Log.h"
#include "protocol/room/CRoomSocket.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <list>
#include <memory>
#include <vector>

namespace {

const uint32_t kCommands[] = {
    0x235,      0x236,      0x240,      0x245,      0x275,      0x281,      0x1040,     0x2111,
    0x2114,     0x2190,     0x2401,     0x8106,     0x15106,    0x19106,    0x19107,    0x19244,
    0x19723,    0x19813,    0x20009,    0x100281,   0x102155,   0x102157,   0x102159,   0x102301,
    0x129261,   0x220013,   0x220218,   0x1019107,  0x1102175,  0x1111111,  0x1119244,  0x1119251,
    0x1119253,  0x1119254,  0x1319340,  0x1319341,  0x1319342,  0x1319343,  0x1319344,  0x1319345,
    0x1319346,  0x1319347,  0x1319348,  0x1319349,  0x1319350,  0x1319351,  0x1319354,  0x1319355,
    0x1319366,  0x1319367,  0x1319369,  0x10102159, 0x80000220, 0x80002130, 0x80002140, 0x80002180,
    0x80002183, 0x80020220,
};
constexpr size_t kCommandCount = sizeof(kCommands) / sizeof(kCommands[0]);

void FreeRecord(int nMessage, int, int, void* pObject) {
    if (pObject == nullptr) return;
    switch (nMessage) {
    case 1125: case 1126: case 1166: delete static_cast<_TChatFontInfo*>(pObject); break;
    case 1128: case 1129: delete static_cast<CGiftItem*>(pObject); break;
    case 1150: delete static_cast<_TAVTempPost*>(pObject); break;
    case 1139: delete static_cast<_TAVOddsRes*>(pObject); break;
    case 1233: delete static_cast<_TPrivateMicInfo*>(pObject); break;
    case 1234: delete static_cast<_TSearchUserInfo*>(pObject); break;
    case 1324: case 1328: delete static_cast<_TBriskoInfo*>(pObject); break;
    case 1325: delete static_cast<CVoiceInfo*>(pObject); break;
    case 1326: delete static_cast<std::list<CVoiceInfoPtr>*>(pObject); break;
    case 1330: delete static_cast<_TTalkValues9*>(pObject); break;
    case 0x1319344: case 0x1319351: delete static_cast<_TTalkValues4*>(pObject); break;
    default: delete[] static_cast<char*>(pObject); break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool init = [] {
        // Numeric probe host: no name lookup while fuzzing.
        CRoomSocket::SetSPProbe("127.0.0.1", "127.0.0.1", "127.0.0.2");
        return true;
    }();
    (void)init;
    // The handlers log every message, many lines each: kept off the terminal (and dropped
    // after each input) they no longer slow the run down to a crawl.
    static platform::LogCapture quiet;
    CRoomSocket client;
    client.SetCallback(&FreeRecord);
    client.SetUserInfo("1000", "pw");
    client.SetRoomInfo("127.0.0.1", 1, 50001, "");
    size_t at = 0;
    int messages = 0;
    while (at + 3 <= size && messages++ < 64) {
        const uint8_t selector = data[at];
        size_t length = static_cast<size_t>(data[at + 1]) | static_cast<size_t>(data[at + 2]) << 8;
        at += 3;
        uint32_t command = 0;
        if (selector < kCommandCount) {
            command = kCommands[selector];
        } else {
            if (at + 4 > size) break;
            std::memcpy(&command, data + at, 4);
            at += 4;
        }
        if (length > size - at) length = size - at;
        std::vector<unsigned char> frame(16 + length);
        WriteMsgHead(frame.data(), MsgHead{static_cast<uint32_t>(frame.size()), command, 0, 0});
        if (length > 0) std::memcpy(frame.data() + 16, data + at, length);
        at += length;
        CBuffer buffer(frame.data(), static_cast<uint32_t>(frame.size()));
        client.SocketWork(&buffer);
    }
    quiet.clear();
    return 0;
}
