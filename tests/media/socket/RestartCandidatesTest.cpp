// The packets kept as the possible start of a sender's new numbering: which of them follow one
// another (the edges of the steps included), and what a new start hands back.

#include "base/CBuffer.h"
#include "media/socket/CRestartCandidates.h"
#include "media/socket/UDPHead.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace udp;

namespace {

struct Packet {
    uint16_t command = AV_UDP_SEND_P2S_AUDIO;
    uint32_t time = 0;
    uint32_t seq = 0;
};

void add(CRestartCandidates& held, const Packet& p) {
    std::array<uint8_t, 16> bytes{};
    Put16(bytes.data() + 2, p.command);
    Put32(bytes.data() + 4, p.time);
    Put32(bytes.data() + 8, p.seq);
    held.Add(bytes.data(), bytes.size());
}

// The numbers of what a new start of at least `minimum` packets takes, in order (freed).
std::vector<uint32_t> takeStart(CRestartCandidates& held, size_t minimum) {
    std::vector<uint32_t> seqs;
    for (CBuffer* b : held.TakeNewStart(minimum)) {
        seqs.push_back(Get32(b->GetBuffer() + 8));
        delete b;
    }
    return seqs;
}

}  // namespace

// Two packets follow one another when numbers and times move forward by at most the steps.
TEST(RestartCandidates, APacketFollowsUpToTheLargestStepsAndNoFurther) {
    const uint32_t seq = CRestartCandidates::kMaxSeqStep;
    const auto time = static_cast<uint32_t>(CRestartCandidates::kMaxTimeStep);
    struct Case {
        const char* what;
        Packet second;
        bool follows;
    };
    const Case cases[] = {
        {"the next number, a moment later", {.time = 1020, .seq = 101}, true},
        {"the same number and time", {.time = 1000, .seq = 100}, true},
        {"the largest number step", {.time = 1020, .seq = 100 + seq}, true},
        {"one number past it", {.time = 1020, .seq = 101 + seq}, false},
        {"the largest time step", {.time = 1000 + time, .seq = 101}, true},
        {"one ms past it", {.time = 1001 + time, .seq = 101}, false},
        {"an earlier number", {.time = 1020, .seq = 99}, false},
        {"an earlier time", {.time = 999, .seq = 101}, false},
        {"the other stream", {.command = AV_UDP_SEND_P2S_AUDIO_EX, .time = 1020, .seq = 101}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRestartCandidates held;
        add(held, {.time = 1000, .seq = 100});
        add(held, c.second);
        const std::vector<uint32_t> chain =
            c.follows ? std::vector<uint32_t>{100, c.second.seq} : std::vector<uint32_t>{};
        EXPECT_EQ(takeStart(held, 2), chain);
        EXPECT_EQ(held.Size(), c.follows ? 0u : 2u);
    }
}

// Forged packets mixed in leave the chain alone; the newest chain of the other stream follows
// it, and the set is emptied.
TEST(RestartCandidates, ANewStartIsTheChainAmidStrayPacketsWithTheOtherStreamAfterIt) {
    CRestartCandidates held;
    add(held, {.time = 500, .seq = 7});
    add(held, {.time = 1000, .seq = 100});
    add(held, {.time = 90'000, .seq = 900'000});  // stray
    add(held, {.command = AV_UDP_SEND_P2S_AUDIO_EX, .time = 1010, .seq = 40});
    add(held, {.time = 1020, .seq = 101});
    add(held, {.command = AV_UDP_SEND_P2S_AUDIO_EX, .time = 1030, .seq = 41});
    add(held, {.time = 1040, .seq = 102});
    EXPECT_TRUE(takeStart(held, 4).empty());
    EXPECT_EQ(held.Size(), 7u);
    EXPECT_EQ(takeStart(held, 3), (std::vector<uint32_t>{100, 101, 102, 40, 41}));
    EXPECT_EQ(held.Size(), 0u);
}
