// Random packet sequences into the receive pipeline of a logged-in session (parity on) with
// two listed users, the clock moving between passes. The input is a list of steps:
//   byte op; op % 4 == 0: move the clock by 2 × (next byte) ms and run a pass;
//   otherwise a 16-bit length and that many bytes form a datagram; with op bit 2 set its
//   user number is forced to one of the listed users; op bit 3 chooses the full dispatch
//   (OnServerData) instead of the media entry.

#include "DatagramSteps.h"
#include "base/CBuffer.h"
#include "media/socket/CUDPSocket.h"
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
    logInSocket(socket, true);
    socket.InsertUser(11);
    socket.InsertUser(12);

    DatagramSteps steps(data, size, 0, 1);
    DatagramStep step;
    while (steps.next(step)) {
        if (step.isPause()) {
            (*clock)->advance(std::chrono::milliseconds(2 * step.pause));
            socket.ProcessUsers();
            continue;
        }
        step.forceUser((step.op & 16) != 0 ? 11 : 12);
        const std::vector<uint8_t>& packet = step.packet;
        if ((step.op & 8) != 0) {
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
