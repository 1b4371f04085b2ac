// A room of 5,000 users: the online refresh (records built from the room client's records and
// set as a new map), one user entering and leaving, one chat line's two look-ups, and the
// shown list rebuilt and sorted as a tap on the online count does.

#include "core/session/UserStatus.h"
#include "protocol/room/CUserInfo.h"
#include "room/users/RoomUserLists.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

using Map = UserStatus::RoomUserMap;
// Measures the session's user maps at the size of a full room. A fixed set of client records is
// converted and stored as the online map by refreshOnline, which is timed on its own and also
// prepares the other three benchmarks. Those then add and remove one user, look users up by id, or
// turn the map into a sorted list.
constexpr int kUsers = 5000;

const std::vector<CUserInfo>& roomUsers() {
    static const std::vector<CUserInfo> users = [] {
        // The fixed seed gives the same users on every run. The draws share one sequence, so
        // adding or reordering one changes all the values after it.
        std::mt19937 random(11);
        std::vector<CUserInfo> out(kUsers);
        for (int i = 0; i < kUsers; ++i) {
            CUserInfo& u = out[static_cast<size_t>(i)];
            u.m_sID = std::to_string(100000 + i);
            u.m_sName = "用户" + std::to_string(i);
            u.m_sSex = "男";
            u.m_nLevel = static_cast<int>(random() % 40);
            // About one user in twenty gets manager level 110; the others get 0.
            u.m_nManagerLevel = random() % 20 == 0 ? 110 : 0;
            u.m_bGuest = random() % 3 == 0;
            u.m_nVP = static_cast<int>(random() % 4);
        }
        return out;
    }();
    return users;
}

void refreshOnline() {
    platform::Value::Dictionary users;
    for (const CUserInfo& u : roomUsers()) users.set(u.m_sID, roomusers::onlineRecord(u));
    // The finished dictionary is moved in with one call, replacing the whole map instead of
    // updating it user by user.
    UserStatus::getGlobalUserStatus()->setRoomUserMap(Map::OnlineUsers, platform::Value(std::move(users)));
}

void BM_OnlineRefresh(benchmark::State& state) {
    for (auto _ : state) refreshOnline();
    state.SetItemsProcessed(state.iterations() * kUsers);
}
BENCHMARK(BM_OnlineRefresh)->Unit(benchmark::kMillisecond);

void BM_EnterAndLeave(benchmark::State& state) {
    refreshOnline();
    auto status = UserStatus::getGlobalUserStatus();
    CUserInfo newcomer = roomUsers()[0];
    // Outside the generated range of 100000 to 104999, so entering adds a new key and leaving
    // brings the map back to 5,000 entries for the next round.
    newcomer.m_sID = "999999";
    for (auto _ : state) {
        status->setRoomUser(Map::OnlineUsers, newcomer.m_sID, roomusers::enterRecord(newcomer));
        status->removeRoomUser(Map::Admins, newcomer.m_sID);
        status->removeRoomUser(Map::MacUsers, newcomer.m_sID);
        status->removeRoomUser(Map::OnlineUsers, newcomer.m_sID);
    }
}
BENCHMARK(BM_EnterAndLeave);

void BM_ChatLineLookUps(benchmark::State& state) {
    refreshOnline();
    auto status = UserStatus::getGlobalUserStatus();
    for (auto _ : state) {
        benchmark::DoNotOptimize(status->roomUser(Map::OnlineUsers, "102500"));
        benchmark::DoNotOptimize(status->roomUser(Map::OnlineUsers, "104999"));
    }
}
BENCHMARK(BM_ChatLineLookUps);

void BM_ShownListRebuiltAndSorted(benchmark::State& state) {
    refreshOnline();
    auto status = UserStatus::getGlobalUserStatus();
    // 100010 and 100020 are ids of generated users, while -1 matches none of them.
    const roomusers::PublicSeats seats{100010, -1, 100020};
    for (auto _ : state) {
        platform::Value map = status->dicOnlineUsersMap();
        platform::Value::Array records;
        records.reserve(map.size());
        // Records are moved out of the local map, which must not be read afterwards. The keys are
        // dropped, so the sort sees only what the records themselves hold.
        for (auto& entry : *map.mutableDictionary()) records.push_back(std::move(entry.second));
        status->setOnlineUsersList(platform::Value(roomusers::sortPersons(std::move(records), seats)));
    }
    state.SetItemsProcessed(state.iterations() * kUsers);
}
BENCHMARK(BM_ShownListRebuiltAndSorted)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
