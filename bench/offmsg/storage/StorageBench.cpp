// Background delivery (style 1): arriving messages stored into the conversation and message
// tables of a real store file, spread over 10 and over 1,000 conversations, beside bare SQLite
// doing the same statements on one connection of its own. Each arrival adds a message row, and
// an arrival costs more as the file grows: both cases file the same number of messages
// (kArrivals), so that they meet the same file.
#include "core/login/OffChatSocketManager.h"
#include "core/store/PDataBase.h"
#include "peers/base/TcpPeer.h"
#include "peers/chat/OffChatPeer.h"
#include "platform/foundation/Log.h"
#include "protocol/offline/COffChatSocket.h"
#include "support/BenchMain.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>

namespace {

constexpr int64_t kUser = 10086;
// With 10 conversations each one gets 200 messages, with 1,000 each gets 2.
constexpr int kArrivals = 2000;

// Used by both benchmarks, so that store and anchor start alike: the user's conversations and
// messages are removed, then one row for each partner from 20000 upwards is inserted with nothing
// unread. The inserts share one transaction.
void fillConversations(int conversations) {
    PDataBase store;
    store.open();
    store.deleteAllOffListByUid(kUser);
    store.deleteAllMessageByUID(kUser);
    store.doBegin();
    for (int i = 0; i < conversations; ++i)
        store
            .insertChatMessageListsetUidSetFuidSetFromsexSetUnreadcountSetContentSetTimeSetRoomIDSetIconURLSetfromoNickName(
                kUser, 20000 + i, 1, 0, "hi", "2024-06-01 12:00:00", 7001, "", "partner");
    store.doCommit();
    store.close();
}

void BM_StoreArrivals(benchmark::State& state) {
    const int conversations = static_cast<int>(state.range(0));
    platform::LogCapture quiet(false);
    peers::TcpPeer peer;
    auto& manager = OffChatSocketManager::shareManager();
    // The address has to be known before connectToServer, and the connection is asked for before
    // the login.
    OffChatSocketManager::setServerAddress(peer.host(), peer.port());
    manager.setStyle(1);
    manager.connectToServer();
    manager.loginWithUID(static_cast<int32_t>(kUser));
    fillConversations(conversations);
    // One record serves all arrivals; only the sender changes in the loop.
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
        // Goes round the partners: with 10 conversations 20000 to 20009, then 20000 again. Each of
        // them already has a row from fillConversations.
        record.nFromID = 20000 + next;
        next = (next + 1) % conversations;
        // On the event queue, as an arrival is handled.
        manager.runOnEventQueue([&] { manager.displayOffMessage(record, AV_TEXT_TALK); });
        quiet.clear();
    }
    state.SetItemsProcessed(state.iterations());
    // The manager is shared and outlives this function, while `peer` and `quiet` do not. Events
    // still under way are therefore waited for before those two are destroyed.
    manager.disConnect();
    manager.waitUntilEventsHandled();
}
// The iteration count is fixed instead of being left to the library, which would choose a
// different number of messages for each case. It also becomes part of the case's name.
BENCHMARK(BM_StoreArrivals)
    ->ArgName("conversations")
    ->Arg(10)
    ->Arg(1000)
    ->Iterations(kArrivals)
    ->Unit(benchmark::kMillisecond);

// The anchor: one connection of its own on the same file (write-ahead log, synchronous =
// NORMAL), the statements prepared once: in one transaction the indexed look-up of the
// conversation, its update, the message's insert; then the unread sum.
class Bare {
public:
    Bare() {
        sqlite3_open(PDataBase::databasePath().string().c_str(), &m_db);
        sqlite3_busy_timeout(m_db, 10000);
        sqlite3_exec(m_db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;", nullptr, nullptr, nullptr);
    }
    ~Bare() {
        // Statements come first, because sqlite3_close refuses to close a connection that still
        // has some. Finalizing a null pointer does nothing, so this also holds if prepare() was
        // not called.
        for (sqlite3_stmt* s : {m_begin, m_find, m_update, m_insert, m_commit, m_unread}) sqlite3_finalize(s);
        sqlite3_close(m_db);
    }
    // Call once, before arrive() and after the tables exist, since SQLite compiles each statement
    // against the schema it finds.
    void prepare() {
        // Takes the write lock at the start, so that the count read by m_find cannot be changed by
        // another connection before m_update writes it back.
        sqlite3_prepare_v2(m_db, "begin immediate;", -1, &m_begin, nullptr);
        sqlite3_prepare_v2(m_db, "commit;", -1, &m_commit, nullptr);
        // Rows with uid -1 count for the user too. If several match, the latest is taken, and the
        // lowest id among equal times.
        sqlite3_prepare_v2(m_db,
                           "select id, unreadcount from offmessagelist where fromid = ? and (uid = ? or uid = -1) "
                           "order by message_time desc, id asc limit 1;",
                           -1, &m_find, nullptr);
        sqlite3_prepare_v2(m_db,
                           "update offmessagelist set unreadcount = ?, content = ?, message_time = ?, roomid = ? "
                           "where fromid = ? and (uid = ? or uid = -1);",
                           -1, &m_update, nullptr);
        sqlite3_prepare_v2(m_db,
                           "insert into chatmessage(uid, fromid, isself, fromsexid, tosexid, content, message_time, "
                           "roomid, iconurl, fromnickname, tonickname) values(?, ?, 0, 3, 0, ?, ?, 7001, '', 'p', '');",
                           -1, &m_insert, nullptr);
        // total() gives 0 where sum() would give null if no row matches.
        sqlite3_prepare_v2(m_db, "select total(unreadcount) from offmessagelist where (uid = ? or uid = -1);", -1,
                           &m_unread, nullptr);
    }
    // Files one message from `from`; the sum at the end is read after the commit, outside the
    // transaction. The statements keep their bindings and are reset after use, as SQLite refuses
    // to bind to one that has been stepped and not reset.
    void arrive(int64_t from) {
        const char* text = "赠送给你你好 hello";
        const char* time = "2024-06-01 12:30:00";
        run(m_begin);
        sqlite3_bind_int64(m_find, 1, from);
        sqlite3_bind_int64(m_find, 2, kUser);
        // Without a conversation row the count is 0; the update then changes nothing, but the
        // message is still inserted. A row that holds 4 unread is written back with 5.
        const int unread = sqlite3_step(m_find) == SQLITE_ROW ? sqlite3_column_int(m_find, 1) : 0;
        sqlite3_reset(m_find);
        sqlite3_bind_int(m_update, 1, unread + 1);
        // SQLITE_STATIC makes SQLite keep the pointer instead of copying. That holds here because
        // `text` and `time` point to string literals, which live as long as the program.
        sqlite3_bind_text(m_update, 2, text, -1, SQLITE_STATIC);
        sqlite3_bind_text(m_update, 3, time, -1, SQLITE_STATIC);
        sqlite3_bind_int(m_update, 4, 7001);
        sqlite3_bind_int64(m_update, 5, from);
        sqlite3_bind_int64(m_update, 6, kUser);
        run(m_update);
        sqlite3_bind_int64(m_insert, 1, kUser);
        sqlite3_bind_int64(m_insert, 2, from);
        sqlite3_bind_text(m_insert, 3, text, -1, SQLITE_STATIC);
        sqlite3_bind_text(m_insert, 4, time, -1, SQLITE_STATIC);
        run(m_insert);
        run(m_commit);
        sqlite3_bind_int64(m_unread, 1, kUser);
        sqlite3_step(m_unread);
        // The column has to be read before the reset, which ends the current row.
        benchmark::DoNotOptimize(sqlite3_column_int64(m_unread, 0));
        sqlite3_reset(m_unread);
    }

private:
    // For statements that return no rows: a single step runs them to the end, and the reset makes
    // them ready for the next arrival.
    static void run(sqlite3_stmt* s) {
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_begin = nullptr;
    sqlite3_stmt* m_find = nullptr;
    sqlite3_stmt* m_update = nullptr;
    sqlite3_stmt* m_insert = nullptr;
    sqlite3_stmt* m_commit = nullptr;
    sqlite3_stmt* m_unread = nullptr;
};

void BM_AnchorBareArrivals(benchmark::State& state) {
    const int conversations = static_cast<int>(state.range(0));
    platform::LogCapture quiet(false);
    fillConversations(conversations);
    // Opened after the filling, which creates the rows and has closed its own store by then.
    Bare bare;
    bare.prepare();
    int next = 0;
    for (auto _ : state) {
        bare.arrive(20000 + next);
        next = (next + 1) % conversations;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AnchorBareArrivals)
    ->ArgName("conversations")
    ->Arg(10)
    ->Arg(1000)
    ->Iterations(kArrivals)
    ->Unit(benchmark::kMillisecond);

// The names Google Benchmark gives the cases of `name`.
std::string caseName(const char* name, int conversations) {
    // For example BM_StoreArrivals/conversations:10/iterations:2000. The text must match the
    // registered name exactly, including the iteration part that the fixed count adds.
    return std::string(name) + "/conversations:" + std::to_string(conversations) +
           "/iterations:" + std::to_string(kArrivals);
}

// Initialised before main, so the pairs are handed over before the benchmarks run; the second pair
// is reached only if the first call returned true.
const bool kRatios = benchsupport::ratio(caseName("BM_StoreArrivals", 10), caseName("BM_AnchorBareArrivals", 10)) &&
                     benchsupport::ratio(caseName("BM_StoreArrivals", 1000), caseName("BM_AnchorBareArrivals", 1000));

}  // namespace

// No set-up function is passed, since each benchmark fills the store itself.
int main(int argc, char** argv) { return benchsupport::runInPrivateDataRoot(argc, argv); }
