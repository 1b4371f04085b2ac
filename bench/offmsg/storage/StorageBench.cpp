// Background delivery (style 1): arriving messages stored into the conversation and message
// tables of a real store file, spread over 10 and over 1,000 conversations.
#include "core/login/OffChatSocketManager.h"
#include "core/store/PDataBase.h"
#include "peers/base/TcpPeer.h"
#include "peers/chat/OffChatPeer.h"
#include "platform/foundation/Log.h"
#include "protocol/offline/COffChatSocket.h"
#include "support/BenchMain.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int64_t kUser = 10086;

void BM_StoreArrivals(benchmark::State& state) {
    const int conversations = static_cast<int>(state.range(0));
    platform::LogCapture quiet(false);
    peers::TcpPeer peer;
    auto& manager = OffChatSocketManager::shareManager();
    OffChatSocketManager::setServerAddress(peer.host(), peer.port());
    manager.setStyle(1);
    manager.connectToServer();
    manager.loginWithUID(static_cast<int32_t>(kUser));
    {
        PDataBase store;
        store.open();
        store.deleteAllOffListByUid(kUser);
        store.deleteAllMessageByUID(kUser);
        store.doBegin();
        for (int i = 0; i < conversations; ++i)
            store.insertChatMessageListsetUidSetFuidSetFromsexSetUnreadcountSetContentSetTimeSetRoomIDSetIconURLSetfromoNickName(
                kUser, 20000 + i, 1, 0, "hi", "2024-06-01 12:00:00", 7001, "", "partner");
        store.doCommit();
        store.close();
    }
    _TOffChatMessage record;
    record.nFromSex = 1;
    record.sTime = "2024-06-01 12:30:00";
    record.sMsg = "你好 hello";
    record.nMsgType = record.nType = 2;
    record.nToID = static_cast<int>(kUser);
    record.sFromName = "partner";
    record.nRoomIdx = 7001;
    record.sRoomName = "hall-9";
    int next = 0;
    for (auto _ : state) {
        record.nFromID = 20000 + next;
        next = (next + 1) % conversations;
        manager.displayOffMessage(record, AV_TEXT_TALK);
        quiet.clear();
    }
    state.SetItemsProcessed(state.iterations());
    manager.disConnect();
    manager.waitUntilEventsHandled();
}
BENCHMARK(BM_StoreArrivals)->ArgName("conversations")->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return benchsupport::runInPrivateDataRoot(argc, argv);
}
