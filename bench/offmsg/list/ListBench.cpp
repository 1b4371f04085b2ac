// The conversation list with 1,000 conversations: loading the rows with their previews, and
// one arriving message that moves the oldest row to the top.
#include "core/session/UserStatus.h"
#include "core/store/PDataBase.h"
#include "offmsg/list/OffMsgViewController.h"
#include "platform/foundation/Log.h"
#include "support/BenchMain.h"

#include <benchmark/benchmark.h>

#include <fmt/format.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int64_t kUser = 10086;
constexpr int kRows = 1000;

// Stores the rows under kUser in one transaction, which spares a commit for each of the 1,000
// inserts.
void fill() {
    PDataBase store;
    store.open();
    store.insertOffMsgRegisterIsRegisterIsSetting(kUser, 1, 1);
    store.doBegin();
    // Unread counts cycle through 0, 1 and 2. The time is `i` seconds after midnight, so row 0 is
    // the oldest and row 999, at 00:16:39, the newest; the zero padding makes text order equal
    // time order.
    for (int i = 0; i < kRows; ++i) {
        store
            .insertChatMessageListsetUidSetFuidSetFromsexSetUnreadcountSetContentSetTimeSetRoomIDSetIconURLSetfromoNickName(
                kUser, 30000 + i, 1, i % 3, "今天晚上一起去看直播吗[/微笑] see you",
                fmt::format("2024-06-01 {:02}:{:02}:{:02}", i / 3600 % 24, i / 60 % 60, i % 60), 7001, "", "nick");
    }
    store.doCommit();
}

void BM_LoadList(benchmark::State& state) {
    platform::LogCapture quiet(false);
    auto screen = OffMsgViewController::make();
    screen->view();
    for (auto _ : state) {
        screen->readOffMessages();
        // The exact count also catches a reload that adds to the old rows instead of replacing
        // them.
        if (screen->allVoiceBtnArray().size() != static_cast<size_t>(kRows)) state.SkipWithError("rows missing");
        state.PauseTiming();
        // Empties the captured log off the clock, so that it does not grow with the iterations.
        quiet.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_LoadList)->Unit(benchmark::kMillisecond);

void BM_ArrivingMessage(benchmark::State& state) {
    platform::LogCapture quiet(false);
    auto screen = OffMsgViewController::make();
    screen->view();
    screen->readOffMessages();
    for (auto _ : state) {
        BriskoChatMessage message;
        // The sender is looked up afresh in each iteration: once a row has moved to the top,
        // another one is last.
        message.fromId = static_cast<int32_t>(screen->listArray().back()->fromUid);
        message.msgType = 2;
        message.messageContent = "好啊，八点见[/微笑]";
        // Later than any time written by fill().
        message.date = "2024-06-02 08:00:00";
        screen->reloadUIWithMessageStatus(message, true);
        state.PauseTiming();
        quiet.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ArrivingMessage)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return benchsupport::runInPrivateDataRoot(argc, argv, [](const auto&) {
        auto status = UserStatus::getGlobalUserStatus();
        // Must be the user under whose number fill() stores the rows.
        status->setUserid(std::to_string(kUser));
        status->setIsLogin(true);
        fill();
    });
}
