// Random packet sequences into the receive pipeline of a logged-in session (parity on) with
// two listed users, the clock moving between passes. The input is a list of steps:
//   byte op; op % 4 == 0: move the clock by 2 × (next byte) ms and run a pass;
//   otherwise a 16-bit length and that many bytes form a datagram; with op bit 2 set its
//   user number is forced to one of the listed users; op bit 3 chooses the full dispatch
//   (OnServerData) instead of the media entry.

#include "base/CBuffer.h"
#include "media/socket/CUDPSocket.h"
#include "media/socket/UDPHead.h"
#include "platform/foundation/Clock.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

class Sink : public IAVSocketMessage {
public:
    void OnAVData(uint32_t, int, uint32_t, const uint8_t* bytes, int length) override {
        for (int i = 0; i < length; ++i) sum += bytes[i];  // touch every delivered byte
    }
    void OnRelease() override {}
    unsigned sum = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static platform::ScopedManualClock* clock = new platform::ScopedManualClock();
    Sink sink;
    CUDPSocket socket;  // never opened: its sends fail quietly
    socket.SetOwnNumbers(7, 99);
    socket.SetSink(&sink);
    {
        uint8_t login[49] = {};
        udp::Put16(login, 49);
        udp::Put16(login + 2, AV_UDP_SEND_S2P_LOGIN_RESULT);
        login[12] = 1;  // parity on
        udp::Put32(login + 30, 300);
        CBuffer result(login, sizeof login);
        socket.OnServerData(&result, 0, 0);
    }
    socket.InsertUser(11);
    socket.InsertUser(12);

    size_t at = 0;
    std::vector<uint8_t> packet;
    while (at < size) {
        const uint8_t op = data[at++];
        if (op % 4 == 0) {
            const uint8_t step = at < size ? data[at++] : 1;
            (*clock)->advance(std::chrono::milliseconds(2 * step));
            socket.ProcessUsers();
            continue;
        }
        if (at + 2 > size) break;
        size_t length = udp::Get16(data + at) % 2048;
        at += 2;
        if (length > size - at) length = size - at;
        packet.assign(data + at, data + at + length);
        at += length;
        if ((op & 4) != 0 && packet.size() >= 24) udp::Put32(packet.data() + 20, (op & 16) != 0 ? 11 : 12);
        if ((op & 8) != 0) {
            if (packet.empty()) continue;
            CBuffer datagram(packet.data(), static_cast<uint32_t>(packet.size()));
            socket.OnServerData(&datagram, 0, 0);
        } else {
            socket.OnAVPacket(packet.data(), packet.size());
        }
    }
    for (int i = 0; i < 4; ++i) {
        (*clock)->advance(std::chrono::milliseconds(400));
        socket.ProcessUsers();
    }
    return 0;
}
