// The channel: connect, login and heartbeat, the talk stamp, the observed connection state,
// loss and reconnect by the registration and the network, review mode, and connect and
// disconnect from several threads at once.
#include "core/CoreNotifications.h"
#include "offmsg/manager/ManagerFixture.h"

#include "base/CAutoLock.h"
#include "base/CMutex.h"

#include "peers/base/DroppingServer.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/ProgramEnd.h"
#include "protocol/base/CChatSocketBase.h"

#include <cstdio>
#include <thread>

using namespace offmsgtest;
namespace off = peers::offchat;
using std::chrono::seconds;

namespace {

using ChannelTest = ManagerTest;

TEST_F(ChannelTest, LoginThenOneHeartbeatEveryTwentySecondsEvenAfterTwoLogins) {
    connectAndLogin();
    EXPECT_EQ(stateLog(), (std::vector<std::optional<std::string>>{"connecting", "connected"}));
    manager.loginWithUID(static_cast<int32_t>(kUser));
    ASSERT_TRUE(offline.waitCommand(off::kLogin, peers::kDefaultWait, 1));
    drainMain();
    advance(seconds(19));
    EXPECT_EQ(countAfterMarker(off::kKeepAlive, 0), 0u);
    advance(seconds(1));
    EXPECT_EQ(countAfterMarker(off::kKeepAlive, 1), 1u);
    advance(seconds(20));
    EXPECT_EQ(countAfterMarker(off::kKeepAlive, 2), 2u);
}

TEST_F(ChannelTest, TalkStampStartsAtSixAndCountsSecondsWithoutVip) {
    connectAndLogin();
    EXPECT_EQ(manager.talkStamp(), 6);
    advance(seconds(1));
    EXPECT_EQ(manager.talkStamp(), 7);
}

TEST_F(ChannelTest, VipGetsNoTalkStampTimer) {
    status->setIsVIP(true);
    connectAndLogin();
    advance(seconds(3));
    EXPECT_EQ(manager.talkStamp(), 6);
}

struct ReconnectCase {
    const char* name;
    int registration;          // when the connection drops
    bool switchOffAfterFirst;  // registration 0 after the first failed tick
    bool network;
    int attemptsIn30Seconds;
};

class ReconnectTest : public ManagerTest, public ::testing::WithParamInterface<ReconnectCase> {};

TEST_P(ReconnectTest, LossArmsTheReconnectTimerByRegistrationAndNetwork) {
    const auto& c = GetParam();
    connectAndLogin();
    setRegistration(c.registration);
    platform::Reachability::shared().setStatus(c.network ? platform::Reachability::Status::ReachableViaWiFi
                                                         : platform::Reachability::Status::NotReachable);
    const uint16_t refusing = refusingPort();
    OffChatSocketManager::setServerAddress("127.0.0.1", refusing);
    platform::LogCapture log;
    offline.close();
    ASSERT_TRUE(testsupport::runUntil([&] { return lastStateIs("connectedlost"); }));
    settle();
    EXPECT_FALSE(manager.isConnected());
    for (int tick = 0; tick < 3; ++tick) {
        advance(seconds(10));
        if (c.switchOffAfterFirst && tick == 0) setRegistration(0);
    }
    EXPECT_EQ(static_cast<int>(log.count("OffChatSocketManager connectToServer failed")), c.attemptsIn30Seconds);

    // Pointed at a live peer, a running timer connects and signs the user in again.
    peers::TcpPeer live;
    OffChatSocketManager::setServerAddress(live.host(), live.port());
    advance(seconds(10));
    const bool armed = c.registration == 1 && !c.switchOffAfterFirst;
    EXPECT_EQ(manager.isConnected(), armed);
    if (armed) {
        EXPECT_TRUE(live.waitCommand(off::kLogin));
        EXPECT_EQ(manager.sockState(), std::optional<std::string>("connected"));
    } else {
        EXPECT_EQ(live.clientCount(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ReconnectTest,
                         ::testing::Values(ReconnectCase{"registered", 1, false, true, 3},
                                           ReconnectCase{"notRegistered", 0, false, true, 0},
                                           ReconnectCase{"switchedOff", 1, true, true, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

struct HostCase {
    const char* name;
    const char* host;  // the offline peer's port with it
    const char* state;
};

class ServerNameTest : public ManagerTest, public ::testing::WithParamInterface<HostCase> {};

// The server named by host name: looked up on the worker that connects, within the connect's
// ten seconds; a name that does not resolve takes the lost-connection road (the reconnect
// timer is armed).
TEST_P(ServerNameTest, ConnectFromAWorkerReachesTheStateWithinTheBound) {
    const auto& c = GetParam();
    OffChatSocketManager::setServerAddress(c.host, offline.port());
    platform::LogCapture log;
    const auto start = std::chrono::steady_clock::now();
    auto returned = std::make_shared<std::atomic<bool>>(false);
    platform::dispatch::async(platform::dispatch::globalQueue(), [this, returned] {
        manager.connectToServer();
        *returned = true;
        platform::RunLoop::main().wakeUp();
    });
    ASSERT_TRUE(testsupport::runUntil([&] { return returned->load(); }));
    EXPECT_LT(std::chrono::steady_clock::now() - start, seconds(CChatSocketBase::kConnectTimeoutSeconds + 2));
    EXPECT_TRUE(lastStateIs(c.state));
    settle();
    const bool connected = std::string(c.state) == "connected";
    EXPECT_EQ(manager.isConnected(), connected);
    if (connected) {
        manager.loginWithUID(static_cast<int32_t>(kUser));
        EXPECT_TRUE(offline.waitCommand(off::kLogin));
        return;
    }
    EXPECT_EQ(offline.clientCount(), 0u);
    EXPECT_EQ(log.count("OffChatSocketManager connectToServer failed"), 1u);
    advance(seconds(10));  // the reconnect timer tries again
    EXPECT_EQ(log.count("OffChatSocketManager connectToServer failed"), 2u);
}

INSTANTIATE_TEST_SUITE_P(Names, ServerNameTest,
                         ::testing::Values(HostCase{"localhost", "localhost", "connected"},
                                           HostCase{"unresolvable", "offmsg.corvina.invalid", "connectedlost"},
                                           HostCase{"empty", "", "connectedlost"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChannelTest, WithoutNetworkATickMakesNoAttempt) {
    connectAndLogin();
    platform::Reachability::shared().setStatus(platform::Reachability::Status::NotReachable);
    OffChatSocketManager::setServerAddress("127.0.0.1", refusingPort());
    offline.close();
    ASSERT_TRUE(testsupport::runUntil([&] { return lastStateIs("connectedlost"); }));
    settle();
    platform::LogCapture log;
    advance(seconds(10));
    advance(seconds(10));
    EXPECT_EQ(log.count("connectToServer"), 0u);
    // The network back, the next tick connects.
    peers::TcpPeer live;
    OffChatSocketManager::setServerAddress(live.host(), live.port());
    platform::Reachability::shared().setStatus(platform::Reachability::Status::ReachableViaWiFi);
    advance(seconds(10));
    EXPECT_TRUE(manager.isConnected());
    EXPECT_TRUE(live.waitCommand(off::kLogin));
}

TEST_F(ChannelTest, AnEventInReviewModeLeavesTheManagerDisconnected) {
    connectAndLogin();
    std::atomic<bool> seen{false};
    int owner = 0;
    platform::NotificationCenter::defaultCenter().addObserver(notification::kOffChatSocketMessage, &owner,
                                                              [&](const platform::Notification&) {
                                                                  seen = true;
                                                                  platform::RunLoop::main().wakeUp();
                                                              });
    status->setIsCheck(true);
    offline.send(off::statusAnswer("<AB_1xxxx>"));
    ASSERT_TRUE(testsupport::runUntil([&] { return seen.load(); }));
    manager.waitUntilEventsHandled();
    platform::NotificationCenter::defaultCenter().removeObserversOf(&owner);
    EXPECT_FALSE(manager.isConnected());
    // The connection left open in review mode closes with the next disconnect.
    manager.disConnect();
    EXPECT_TRUE(offline.waitClosed(0));
}

TEST_F(ChannelTest, ConnectAndDisconnectFromFourThreadsLeaveOneConnectionAtMost) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this, t] {
            for (int i = 0; i < 6; ++i) {
                if ((i + t) % 2 == 0)
                    manager.connectToServer();
                else
                    manager.disConnect();
            }
        });
    for (auto& thread : threads) thread.join();
    settle();
    const size_t clients = offline.clientCount();
    ASSERT_GT(clients, 0u);
    // The peer numbers connections in accept order, which need not be the order in which the
    // threads' connects finished: the live one is the one the status query comes from.
    int live = -1;
    if (manager.isConnected()) {
        manager.sendStatusMessage("<alive>");
        const auto status = offline.waitCommand(off::kStatus);
        ASSERT_TRUE(status);
        live = status->client;
        EXPECT_TRUE(offline.isOpen(live));
    }
    for (int i = 0; i < static_cast<int>(clients); ++i) {
        if (i != live) {
            EXPECT_TRUE(offline.waitClosed(i)) << "connection " << i;
        }
    }
}

// The program's end while a step connects to a server that never answers (its SYNs dropped):
// the connect is abandoned, so the end does not wait out the connect's ten seconds. The end's
// own timer judges it: no end of a stage, and no queue, outlasts the second the program has
// to wind down in. Run in a new process: after the end nothing connects any more.
TEST(ChannelDeathTest, TheProgramsEndAbandonsAConnectNoServerAnswers) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            peers::DroppingServer dropping;
            OffChatSocketManager::setServerAddress(dropping.host(), dropping.port());
            OffChatSocketManager& manager = OffChatSocketManager::shareManager();
            platform::LogCapture log;
            manager.inOrder([](OffChatSocketManager& m) { m.connectToServer(); });
            manager.inOrder([](OffChatSocketManager& m) { m.connectToServer(); });  // not started: dropped
            const bool underWay =
                dropping.port() != 0 && log.waitFor("OffChatSocket_ConnectServer", testsupport::kWaitBound);
            platform::ProgramEnd::run(std::chrono::seconds(1));
            const bool abandoned = log.count("CChatSocketBase::ConnectServer abandoned") == 1 &&
                                   log.count("OffChatSocket_ConnectServer") == 1;
            const bool inTime = !log.contains("ProgramEnd: end") && !log.contains("still running at the end");
            const bool lost =
                !manager.isConnected() && manager.sockState() == std::optional<std::string>("connectedlost");
            std::fprintf(stderr, "under way %d, abandoned %d, in time %d, lost %d\n", underWay, abandoned, inTime,
                         lost);
            std::exit(underWay && abandoned && inTime && lost ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "under way 1, abandoned 1, in time 1, lost 1");
}

}  // namespace
