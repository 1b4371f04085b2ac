// The local store on a real file in a private data root: a batch of 500 rooms with and
// without a transaction, the registration lookup over a large table, one create-open-close
// cycle, and one settings write beside the same insert on a bare connection.
#include "core/store/PDataBase.h"
#include "platform/foundation/Log.h"
#include "support/BenchMain.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// Every statement logs a line; the figures are for the store, not the console.
struct Quiet {
    Quiet() : capture(false) {}
    platform::LogCapture capture;
};

void writeRooms(PDataBase& db, int count, int round) {
    for (int i = 0; i < count; ++i) {
        const std::string title = "room " + std::to_string(i) + "/" + std::to_string(round);
        db.insertRoomSetTitleSetIconUrlSetMemberCountSetMaxNumberSetRoomClassIdSetRoomDxIPSetRoomWtIPSetRoomPort(
            100000 + i, title, "http://pic/room.png", i % 300, 500, i % 12, "10.0.0.1", "10.0.0.2", "8000");
    }
}

void BM_Write500Rooms(benchmark::State& state) {
    const bool transaction = state.range(0) != 0;
    Quiet quiet;
    PDataBase db;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        quiet.capture.clear();
        state.ResumeTiming();
        db.open();
        if (transaction) db.doBegin();
        writeRooms(db, 500, ++round);
        if (transaction) db.doCommit();
        db.close();
    }
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_Write500Rooms)->ArgName("transaction")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// 10,000 registration rows of 100 users (one row per login), then the lookup of one user.
void fillRegister(PDataBase& db) {
    db.open();
    db.doBegin();
    for (int i = 0; i < 10000; ++i) db.insertOffMsgRegisterIsRegisterIsSetting(i % 100, i % 2, 0);
    db.doCommit();
    db.close();
}

void BM_RegisterLookupAfter10000Rows(benchmark::State& state) {
    Quiet quiet;
    PDataBase db;
    fillRegister(db);
    db.open();
    int64_t uid = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(db.getIsRegisterByUid(uid));
        uid = (uid + 7) % 100;
    }
    db.close();
}
BENCHMARK(BM_RegisterLookupAfter10000Rows)->Unit(benchmark::kMicrosecond);

// For comparison: the lookup done by stepping through every matching row of a table
// without the index, keeping the last value.
void BM_RegisterLookupByScanAfter10000Rows(benchmark::State& state) {
    Quiet quiet;
    { PDataBase init; }
    sqlite3* db = nullptr;
    sqlite3_open(PDataBase::databasePath().string().c_str(), &db);
    sqlite3_exec(
        db,
        "CREATE TABLE IF NOT EXISTS plain_register (id integer primary key autoincrement, uid integer not null, "
        "isregister integer not null, issetting integer not null); DELETE FROM plain_register; BEGIN;",
        nullptr, nullptr, nullptr);
    for (int i = 0; i < 10000; ++i) {
        const std::string sql = "INSERT INTO plain_register (uid, isregister, issetting) VALUES (" +
                                std::to_string(i % 100) + ", " + std::to_string(i % 2) + ", 0);";
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    }
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    int64_t uid = 0;
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "select isregister from plain_register where uid = ? ;", -1, &stmt, nullptr);
        sqlite3_bind_int64(stmt, 1, uid);
        int value = 1;
        while (sqlite3_step(stmt) == SQLITE_ROW) value = sqlite3_column_int(stmt, 0);
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(value);
        uid = (uid + 7) % 100;
    }
    sqlite3_close(db);
}
BENCHMARK(BM_RegisterLookupByScanAfter10000Rows)->Unit(benchmark::kMicrosecond);

// What every user of the store pays: create (tables ensured), open, one read, close.
void BM_CreateOpenClose(benchmark::State& state) {
    Quiet quiet;
    for (auto _ : state) {
        PDataBase db;
        db.open();
        benchmark::DoNotOptimize(db.getIsRegisterByUid(1));
        db.close();
        state.PauseTiming();
        quiet.capture.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CreateOpenClose)->Unit(benchmark::kMicrosecond);

// One settings write as the settings screen makes it: a store object made, opened, one
// insert, closed.
void BM_SettingsWrite(benchmark::State& state) {
    Quiet quiet;
    bool on = false;
    int writes = 0;
    for (auto _ : state) {
        PDataBase store;
        store.open();
        store.insertSetAttributeSetShakeSetSoundSetReceiveMsgSetRoomVideoSetRoomVoice(0, on, true, true, on, true);
        store.close();
        on = !on;
        // Pausing the clocks would cost more than the write's own lines: the capture is emptied
        // now and then instead, inside the timing.
        if (++writes % 256 == 0) quiet.capture.clear();
    }
}
BENCHMARK(BM_SettingsWrite)->Unit(benchmark::kMicrosecond);

// The anchor: the same insert, prepared once on a bare connection of the same file with the
// same durability (write-ahead log, synchronous = NORMAL).
void BM_AnchorBareSettingsWrite(benchmark::State& state) {
    Quiet quiet;
    { PDataBase init; }
    sqlite3* db = nullptr;
    sqlite3_open(PDataBase::databasePath().string().c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "insert or replace into set_attribute (id, uid, msg_shake, msg_sound, receive_msg, room_video, "
                       "room_voice) values (?, ?, ?, ?, ?, ?, ?);",
                       -1, &insert, nullptr);
    bool on = false;
    for (auto _ : state) {
        sqlite3_bind_int64(insert, 1, 0);
        sqlite3_bind_int64(insert, 2, 0);
        sqlite3_bind_int(insert, 3, on);
        sqlite3_bind_int(insert, 4, 1);
        sqlite3_bind_int(insert, 5, 1);
        sqlite3_bind_int(insert, 6, on);
        sqlite3_bind_int(insert, 7, 1);
        sqlite3_step(insert);
        sqlite3_reset(insert);
        on = !on;
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
}
BENCHMARK(BM_AnchorBareSettingsWrite)->Unit(benchmark::kMicrosecond);

const bool kRatios = benchsupport::ratio("BM_SettingsWrite", "BM_AnchorBareSettingsWrite");

}  // namespace

int main(int argc, char** argv) { return benchsupport::runInPrivateDataRoot(argc, argv); }
