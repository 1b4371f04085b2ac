// Messages of 100 bytes and of 1 MB from the loopback peer through a client's receive thread
// to its SocketWork, and requests of the same sizes from the client to the peer.
#include "peers/base/TcpPeer.h"
#include "protocol/base/CChatSocketBase.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>

namespace {

class CountingClient : public CChatSocketBase {
public:
    ~CountingClient() override {
        SetCallback(nullptr);
        CloseAll();
    }
    int SocketWork(CBuffer* pBuffer) override {
        std::lock_guard lock(m_mutex);
        ++m_count;
        m_bytes += pBuffer->GetBufferLen();
        m_cv.notify_all();
        return 0;
    }
    void waitFor(uint64_t count) {
        std::unique_lock lock(m_mutex);
        m_cv.wait(lock, [&] { return m_count >= count; });
    }
    uint64_t m_count = 0;
    uint64_t m_bytes = 0;
    std::mutex m_mutex;
    std::condition_variable m_cv;
};

// Messages of a round: a few of the large ones, many of the small.
size_t batchOf(size_t size) { return size >= (1u << 20) ? 8 : 2000; }

// Connects the client to the peer; false, and the case skipped, when it could not.
bool connect(benchmark::State& state, peers::TcpPeer& peer, CountingClient& client) {
    if (client.ConnectServer(peer.host(), peer.port()) && peer.waitClients(1)) return true;
    state.SkipWithError("no connection");
    return false;
}

void BM_ReceiveMessages(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0));
    const size_t batch = batchOf(size);
    peers::TcpPeer peer;
    CountingClient client;
    if (!connect(state, peer, client)) return;
    const std::string frame = peers::makeFrame(0x235, std::string(size - 16, 'm'));
    std::string burst;
    for (size_t i = 0; i < batch; ++i) burst += frame;
    uint64_t expected = 0;
    for (auto _ : state) {
        peer.send(burst);
        expected += batch;
        client.waitFor(expected);
    }
    state.SetItemsProcessed(static_cast<int64_t>(expected));
    state.SetBytesProcessed(static_cast<int64_t>(expected * size));
}
BENCHMARK(BM_ReceiveMessages)->Arg(100)->Arg(1 << 20)->UseRealTime();

void BM_SendRequests(benchmark::State& state) {
    const uint32_t size = static_cast<uint32_t>(state.range(0));
    const size_t batch = batchOf(size);
    peers::TcpPeer peer;
    CountingClient client;
    if (!connect(state, peer, client)) return;
    CBuffer request(size);
    WriteMsgHead(request.GetBuffer(), MsgHead{size, 0x805, 0, 0});
    // The client drops a connection whose unsent backlog passes kMaxSendBacklogBytes (a peer
    // that stopped reading), so at most this many requests are queued and not yet received
    // at any time: the 1 MB case as a caller that respects the backlog sends it.
    const size_t window = std::max<size_t>(1, CChatSocketBase::kMaxSendBacklogBytes / size - 1);
    size_t sent = 0;
    for (auto _ : state) {
        bool received = true;
        for (size_t i = 0; i < batch && received; ++i) {
            if (sent + i >= window) received = peer.waitFrame(sent + i - window, std::chrono::seconds(60)).has_value();
            request.SetRange(0, size);
            client.AddWriteBuffer(&request, true);
        }
        sent += batch;
        if (!received || !peer.waitFrame(sent - 1, std::chrono::seconds(60))) {
            state.SkipWithError("the peer did not receive every request");
            break;
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(sent));
    state.SetBytesProcessed(static_cast<int64_t>(sent * size));
}
BENCHMARK(BM_SendRequests)->Arg(100)->Arg(1 << 20)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
