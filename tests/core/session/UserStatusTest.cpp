#include "core/session/UserStatus.h"

#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>

using namespace platform;

TEST(UserStatus, DefaultsAndOneObject) {
    LogCapture first;
    auto status = UserStatus::getGlobalUserStatus();
    ASSERT_TRUE(status);
    EXPECT_EQ(first.count("globalUserStatus is null..."), 1u);
    EXPECT_FALSE(status->isLogin());
    EXPECT_FALSE(status->isGuest());
    EXPECT_FALSE(status->isVIP());
    EXPECT_FALSE(status->isTest());
    EXPECT_EQ(status->updateItemConfigXmlStatus(), UserStatus::kItemConfigCurrent);
    EXPECT_EQ(status->rechargeType(), "0");
    EXPECT_EQ(status->bkLevel(), 0);
    EXPECT_EQ(status->enterRoom(), nullptr);
    EXPECT_EQ(status->userid(), std::nullopt);
    LogCapture second;
    EXPECT_EQ(UserStatus::getGlobalUserStatus(), status);
    EXPECT_TRUE(second.lines().empty());

    status->setUserid("10086");
    status->setPassword(std::nullopt);
    EXPECT_EQ(UserStatus::getGlobalUserStatus()->userid(), "10086");
}

TEST(UserStatus, VipFromLevelElevenUp) {
    auto status = UserStatus::getGlobalUserStatus();
    const std::pair<int, bool> cases[] = {{0, false}, {10, false}, {11, true}, {12, true}, {-1, false}};
    for (const auto& [level, vip] : cases) {
        status->setIsVIPByLevel(level);
        EXPECT_EQ(status->isVIP(), vip) << level;
    }
}

TEST(UserStatus, ReloadStateTestAndSetAcrossThreads) {
    auto status = UserStatus::getGlobalUserStatus();
    // A reload wanted while one is running leaves it running.
    status->setUpdateItemConfigXmlStatus(UserStatus::kItemConfigReloading);
    EXPECT_FALSE(status->testAndSetUpdateItemConfigXmlStatus(UserStatus::kItemConfigCurrent, UserStatus::kItemConfigWanted));
    EXPECT_EQ(status->updateItemConfigXmlStatus(), UserStatus::kItemConfigReloading);

    // Two threads racing to start a reload: exactly one wins each round.
    for (int round = 0; round < 200; ++round) {
        status->setUpdateItemConfigXmlStatus(UserStatus::kItemConfigWanted);
        std::atomic<int> winners{0};
        std::latch go(1);
        auto racer = [&] {
            go.wait();
            if (status->testAndSetUpdateItemConfigXmlStatus(UserStatus::kItemConfigWanted, UserStatus::kItemConfigReloading))
                ++winners;
        };
        std::thread a(racer), b(racer);
        go.count_down();
        a.join();
        b.join();
        ASSERT_EQ(winners.load(), 1) << round;
        ASSERT_EQ(status->updateItemConfigXmlStatus(), UserStatus::kItemConfigReloading);
    }
}
