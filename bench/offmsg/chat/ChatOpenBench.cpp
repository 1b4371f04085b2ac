// Opening a conversation of 5,000 and of 10,000 stored messages: the history read on the
// worker queue and laid out on the main loop, until the table shows the last row; beside
// the anchor, bare SQLite reading the same rows into the same message records.
#include "core/session/UserStatus.h"
#include "core/store/PDataBase.h"
#include "offmsg/chat/OffChatViewController.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "support/BenchMain.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <malloc.h>
#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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
        store
            .insertChatMessageSetFromoIdSetIsSelfSetFromSexSetTosexSetContentSetTimeSetRoomIDSetIconURLSetFromNickNameSetToNickName(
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

// The anchor: a connection of its own on the same file, the history's select prepared and
// stepped, each row copied into a message record.
std::vector<BriskoChatMessage> bareRead(int64_t partner) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(PDataBase::databasePath().string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db,
                       "select id,isself,fromsexid,content,message_time ,roomid,tosexid,iconurl from chatmessage "
                       "where fromid = ? and (uid = ? or uid = -1) order by id ;",
                       -1, &s, nullptr);
    sqlite3_bind_int64(s, 1, partner);
    sqlite3_bind_int64(s, 2, kUser);
    auto text = [s](int column) {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
        return bytes != nullptr ? std::string(bytes, static_cast<size_t>(sqlite3_column_bytes(s, column)))
                                : std::string();
    };
    std::vector<BriskoChatMessage> rows;
    while (sqlite3_step(s) == SQLITE_ROW) {
        BriskoChatMessage& m = rows.emplace_back();
        m.Id = sqlite3_column_int(s, 0);
        m.isSelf = sqlite3_column_int(s, 1);
        m.fromsex = sqlite3_column_int(s, 2);
        m.messageContent = text(3);
        m.date = text(4);
        m.roomidx = sqlite3_column_int64(s, 5);
        m.tosex = sqlite3_column_int(s, 6);
        m.imageUrl = text(7);
        m.fromId = static_cast<int32_t>(partner);
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return rows;
}

void BM_AnchorBareRead(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const int64_t partner = 20000 + count;
    platform::LogCapture quiet(false);
    fill(partner, count);
    for (auto _ : state) {
        auto rows = bareRead(partner);
        if (rows.size() != static_cast<size_t>(count)) state.SkipWithError("rows missing");
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_AnchorBareRead)->ArgName("messages")->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

const bool kRatios = benchsupport::ratio("BM_OpenConversation/messages:5000", "BM_AnchorBareRead/messages:5000") &&
                     benchsupport::ratio("BM_OpenConversation/messages:10000", "BM_AnchorBareRead/messages:10000");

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
