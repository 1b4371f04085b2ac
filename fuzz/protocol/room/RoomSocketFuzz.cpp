// Feeds the room client's dispatch a run of messages without a socket. Input: repeated
// [command selector: 1 byte][payload length: 2 bytes LE][payload]; the selector indexes
// ROOM_ARRIVALS, one beyond it takes the next 4 bytes as a raw command ID.

#include "base/CBuffer.h"
#include "platform/foundation/Log.h"
#include "protocol/room/CRoomSocket.h"
#include "protocol/room/RoomCommands.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

constexpr size_t kCommandCount = std::size(ROOM_ARRIVALS);

void TakeRecord(int nMessage, int, int, void* pObject) {
    // Every record a handler makes is one the table knows; anything else is a fault.
    if (pObject != nullptr && TakeRoomRecord(nMessage, pObject).isNull()) std::abort();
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
    client.SetCallback(&TakeRecord);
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
            command = ROOM_ARRIVALS[selector];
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
