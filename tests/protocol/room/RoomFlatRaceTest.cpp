#include "RoomTestSupport.h"

#include "peers/base/TcpPeer.h"
#include "peers/chat/RoomPeer.h"
#include "protocol/room/RoomSocket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

using namespace roomtest;
namespace pr = peers::room;

namespace {

// Init, connect and Uninit on one thread while others keep using the flat functions and the
// server keeps the receive thread busy: a call never meets a freed client, and the race leaves
// no client behind (run under ThreadSanitizer and AddressSanitizer).
TEST(RoomFlat, InitAndUninitRaceWithCallsFromOtherThreads) {
    peers::TcpPeer peer;
    peer.onConnect([](peers::TcpPeer& p, int client) {
        p.send(pr::ping(), client);
        p.send(pr::audioStates(2002, 1), client);
    });
    Recorder::instance().clear();
    std::atomic<bool> done{false};
    std::vector<std::thread> users;
    users.emplace_back([&] {
        while (!done.load()) {
            RoomSocket_SetCallback(&Recorder::Callback);
            RoomSocket_SetUserInfo("1000", "pw");
            RoomSocket_SetRoomInfo(peer.host(), peer.port(), 50001, "");
            RoomSocket_SendHangupMsg(1);
        }
    });
    users.emplace_back([&] {
        while (!done.load()) {
            std::map<std::string, CUserInfo*> users;
            RoomSocket_GetUserList(users);
            int seats[3] = {};
            RoomSocket_GetAnchorList(seats);
            RoomSocket_FindUser(2002);
            RoomSocket_DoGetBagInfo();
        }
    });
    for (int i = 0; i < 100; ++i) {
        RoomSocket_Init();
        if (i % 4 == 0) RoomSocket_ConnectServer(peer.host(), peer.port());
        if (i % 2 == 0) RoomSocket_Uninit();
    }
    RoomSocket_Uninit();
    done = true;
    for (auto& t : users) t.join();
    EXPECT_EQ(RoomSocket_GetRoomInfo(), nullptr);
    EXPECT_EQ(RoomSocket_ConnectServer(peer.host(), peer.port()), -1);
    Recorder::instance().clear();
}

}  // namespace
