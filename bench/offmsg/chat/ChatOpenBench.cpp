// Opening a conversation of 5,000 and of 10,000 stored messages: the history read on the
// worker queue and every bubble laid out on the main loop, until the table shows the last row.
#include "core/session/UserStatus.h"
#include "core/store/PDataBase.h"
#include "offmsg/chat/OffChatViewController.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "support/BenchMain.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <malloc.h>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int64_t kUser = 10086;

void fill(int64_t partner, int count) {
    PDataBase store;
    store.open();
    store.deleteAllMessageByUIDBuddyUId(kUser, partner);
    store.doBegin();
    for (int i = 0; i < count; ++i) {
        const bool own = i % 2 == 0;
        const std::string text = own ? "今天晚上一起去看直播吗[/微笑]" : "好啊，八点见 see you";
        store.insertChatMessageSetFromoIdSetIsSelfSetFromSexSetTosexSetContentSetTimeSetRoomIDSetIconURLSetFromNickNameSetToNickName(
            kUser, partner, own ? 1 : 0, own ? 4 : 2, 2, text, "2024-06-01 12:00:00", 7001, "", "a", "b");
    }
    store.doCommit();
    store.close();
}

void BM_OpenConversation(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const int64_t partner = 20000 + count;
    platform::LogCapture quiet(false);
    fill(partner, count);
    for (auto _ : state) {
        auto buddy = std::make_shared<OffMsgListItem>();
        buddy->fromUid = partner;
        buddy->roomid = 7001;
        buddy->state = 1;
        auto screen = OffChatViewController::initWithNibNameBundle();
        screen->setBuddy(buddy);
        screen->view();  // loads: the history is read and laid out
        platform::RunLoop::main().runUntil([&] { return screen->historyLoaded(); }, std::chrono::minutes(5));
        if (screen->wholeChatArray().size() != static_cast<size_t>(count)) state.SkipWithError("history incomplete");
        state.PauseTiming();
        screen.reset();
        quiet.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_OpenConversation)->ArgName("messages")->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The memory of the screen released between iterations stays with the process, so that
    // each iteration measures opening the conversation rather than the allocator taking the
    // previous screen's memory back from the system.
    ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
    ::mallopt(M_MMAP_THRESHOLD, 1 << 30);
    return benchsupport::runInPrivateDataRoot(
        argc, argv, [](const auto&) { UserStatus::getGlobalUserStatus()->setUserid(std::to_string(kUser)); });
}
