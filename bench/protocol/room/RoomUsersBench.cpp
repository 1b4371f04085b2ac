// Decoding the compressed user list of a room (inflate, parse, Base64 and GBK names, records).

#include "base/CBuffer.h"
#include "peers/chat/RoomPeer.h"
#include "protocol/room/CRoomSocket.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Times CRoomSocket decoding one user-list frame, called directly through SocketWork with no
// connection involved. makeList builds the frame once per case; each round then gives a new client
// a new buffer holding it, and this empty callback receives whatever the client reports.
void Ignore(int, int, int, void*) {}

peers::Bytes makeList(int count) {
    std::vector<peers::room::User> users;
    users.reserve(count);
    for (int i = 0; i < count; ++i) {
        peers::room::User u;
        u.id = 100000 + i;
        u.account = "user" + std::to_string(i);
        u.nick = "昵称" + std::to_string(i);
        u.info = "0#" + std::to_string(i % 40) + "#1#2#0#0#0#0#0#1#0#0#0#0#0#0";
        u.lvs = "0;";
        users.push_back(std::move(u));
    }
    // These ids belong to the first three users made above, so a list shorter than three would
    // name users it lacks.
    return peers::room::userList(users, {100000, 100001}, {{100002, 0}});
}

void BM_DecodeUserList(benchmark::State& state) {
    const peers::Bytes frame = makeList(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto client = std::make_unique<CRoomSocket>();
        client->SetCallback(&Ignore);
        client->SetUserInfo("1", "");
        CBuffer buffer(frame.data(), static_cast<uint32_t>(frame.size()));
        state.ResumeTiming();
        client->SocketWork(&buffer);
        state.PauseTiming();
        // Ids are distinct, so a complete decode leaves exactly one map entry per user.
        if (client->m_pRoomInfo->m_mapUserList.size() != static_cast<size_t>(state.range(0)))
            state.SkipWithError("users missing");
        // Destroyed while the clock is stopped, so freeing thousands of records is not timed.
        client.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DecodeUserList)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
