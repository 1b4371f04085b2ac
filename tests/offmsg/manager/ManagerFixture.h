#pragma once
// The offline-message manager against a loopback offline peer, with the manual clock, China
// Standard Time as the time zone, a signed-in user 10086 and a reachable network.

#include "core/login/OffChatSocketManager.h"
#include "core/session/UserStatus.h"
#include "core/store/PDataBase.h"
#include "peers/base/TcpPeer.h"
#include "peers/chat/OffChatPeer.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/http/Reachability.h"
#include "support/ScopedTimeZone.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace offmsgtest {

inline constexpr int64_t kUser = 10086;

using testsupport::ScopedTimeZone;

// Runs what the main loop has ready (performs queued by other threads) until nothing is left.
inline void drainMain() {
    while (platform::RunLoop::main().runOnce()) {
    }
}

struct ManagerTest : ::testing::Test {
    OffChatSocketManager& manager = OffChatSocketManager::shareManager();
    std::shared_ptr<UserStatus> status = UserStatus::getGlobalUserStatus();
    platform::ScopedManualClock clock;
    ScopedTimeZone zone{"CST-8"};
    peers::TcpPeer offline;
    std::vector<std::optional<std::string>> states;  // sockState changes (main thread reads after a wait)
    std::mutex statesMutex;
    uint64_t observer = 0;

    void SetUp() override {
        OffChatSocketManager::setServerAddress(offline.host(), offline.port());
        status->setIsLogin(true);
        status->setIsGuest(false);
        status->setUserid(std::to_string(kUser));
        status->setIsVIP(false);
        status->setIsCheck(false);
        platform::Reachability::shared().setStatus(platform::Reachability::Status::ReachableViaWiFi);
        setRegistration(1);
        manager.setStyle(1);
        manager.setCurrentUID(0);
        observer = manager.addSockStateObserver([this](const auto&, const auto& now) {
            {
                std::lock_guard lock(statesMutex);
                states.push_back(now);
            }
            platform::RunLoop::main().wakeUp();
        });
    }

    void TearDown() override {
        manager.removeSockStateObserver(observer);
        manager.disConnect();
        manager.waitUntilEventsHandled();
        drainMain();
        manager.stopTimers();
        platform::Reachability::shared().clearStatus();
        status->setIsCheck(false);
    }

    void setRegistration(int value) {
        PDataBase store;
        store.open();
        store.insertOffMsgRegisterIsRegisterIsSetting(kUser, value, 0);
        store.close();
    }

    std::vector<std::optional<std::string>> stateLog() {
        std::lock_guard lock(statesMutex);
        return states;
    }
    bool lastStateIs(const char* state) {
        std::lock_guard lock(statesMutex);
        return !states.empty() && states.back() == std::optional<std::string>(state);
    }

    // Connects and signs kUser in; the peer has seen the login.
    void connectAndLogin() {
        manager.connectToServer();
        ASSERT_TRUE(manager.isConnected());
        manager.loginWithUID(static_cast<int32_t>(kUser));
        ASSERT_TRUE(offline.waitCommand(peers::offchat::kLogin));
        drainMain();
    }

    // Waits until the peer's frames include `command` sent after everything before it: a
    // status query as a marker, so that the count of earlier frames is final.
    size_t countAfterMarker(uint32_t command, size_t markerIndex) {
        manager.sendStatusMessage("<marker>");
        EXPECT_TRUE(offline.waitCommand(peers::offchat::kStatus, peers::kDefaultWait, markerIndex));
        return offline.commandCount(command);
    }

    // Advances the clock, lets queued events run, and runs what they asked of the main loop.
    void advance(std::chrono::seconds by) {
        platform::RunLoop::main().advance(by);
        settle();
    }
    void settle() {
        for (int i = 0; i < 4; ++i) {
            manager.waitUntilEventsHandled();
            drainMain();
        }
    }
};

// A port where nothing listens.
inline uint16_t refusingPort() {
    auto peer = std::make_unique<peers::TcpPeer>();
    const uint16_t port = peer->port();
    peer.reset();
    return port;
}

}  // namespace offmsgtest
