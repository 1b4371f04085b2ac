#include "core/session/UserStatus.h"

#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <latch>
#include <thread>

using namespace platform;

TEST(UserStatus, Defaults) {
    const UserStatus status;
    EXPECT_FALSE(status.isLogin());
    EXPECT_FALSE(status.isGuest());
    EXPECT_FALSE(status.isVIP());
    EXPECT_FALSE(status.isTest());
    EXPECT_EQ(status.updateItemConfigXmlStatus(), UserStatus::kItemConfigCurrent);
    EXPECT_EQ(status.rechargeType(), "0");
    EXPECT_EQ(status.bkLevel(), 0);
    EXPECT_EQ(status.enterRoom(), nullptr);
    EXPECT_EQ(status.userid(), std::nullopt);
}

// The first ask of a process makes the one object and says so; later asks get it silently.
// Run in a new process: other cases of this one have asked already.
TEST(UserStatusDeathTest, TheFirstAskMakesTheOneObject) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            LogCapture first;
            auto status = UserStatus::getGlobalUserStatus();
            const bool made = status && first.count("globalUserStatus is null...") == 1 && !status->isLogin();
            LogCapture second;
            const bool same = UserStatus::getGlobalUserStatus() == status && second.lines().empty();
            status->setUserid("10086");
            const bool shared = UserStatus::getGlobalUserStatus()->userid() == "10086";
            std::fprintf(stderr, "made %d, same %d, shared %d\n", made, same, shared);
            std::exit(made && same && shared ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "made 1, same 1, shared 1");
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
    EXPECT_FALSE(
        status->testAndSetUpdateItemConfigXmlStatus(UserStatus::kItemConfigCurrent, UserStatus::kItemConfigWanted));
    EXPECT_EQ(status->updateItemConfigXmlStatus(), UserStatus::kItemConfigReloading);

    // Two threads racing to start a reload: exactly one wins each round.
    for (int round = 0; round < 200; ++round) {
        status->setUpdateItemConfigXmlStatus(UserStatus::kItemConfigWanted);
        std::atomic<int> winners{0};
        std::latch go(1);
        auto racer = [&] {
            go.wait();
            if (status->testAndSetUpdateItemConfigXmlStatus(UserStatus::kItemConfigWanted,
                                                            UserStatus::kItemConfigReloading))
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

// Sign-ins of two users, one after the other, on one thread; snapshots on another: a
// snapshot shows one whole user, never the new user id with the old name or login state.
TEST(UserStatus, ASnapshotNeverMixesTwoSignIns) {
    UserStatus status;
    struct User {
        const char* id;
        const char* name;
        bool guest;
    };
    const User users[] = {{"1001", "甲", false}, {"2002", "乙", true}};
    const auto signIn = [&](const User& u) {
        status.update([&](UserStatus::Session& s) {
            s.userid = u.id;
            s.nickname = u.name;
            s.username = u.name;
            s.isGuest = u.guest;
            s.isLogin = true;
        });
    };
    signIn(users[0]);
    std::atomic<bool> done{false};
    std::atomic<int> mixed{0};
    std::atomic<int> reads{0};
    std::latch started(1);
    std::thread reader([&] {
        started.count_down();
        while (!done.load()) {
            const UserStatus::Session s = status.snapshot();
            ++reads;
            const bool first = s.userid == users[0].id;
            const User& u = first ? users[0] : users[1];
            if (s.userid != u.id || s.nickname != u.name || s.username != u.name || s.isGuest != u.guest || !s.isLogin)
                ++mixed;
        }
    });
    started.wait();
    // At least 20,000 sign-ins, and on until the reader has run (a loaded machine may start it
    // late); the last one signs in users[1].
    for (int i = 0; i < 20000 || reads.load() < 100 || i % 2 != 0; ++i) signIn(users[i % 2]);
    done = true;
    reader.join();
    EXPECT_EQ(mixed.load(), 0);
    EXPECT_GT(reads.load(), 0);
    // The accessors read the same state.
    EXPECT_EQ(status.userid(), users[1].id);
    EXPECT_EQ(status.nickname(), users[1].name);
}

TEST(UserStatus, SignOutClearsTheUserAndTheRoomsInOneStep) {
    UserStatus status;
    status.update([](UserStatus::Session& s) {
        s.isLogin = true;
        s.isVIP = true;
        s.userid = "1001";
        s.password = "pw";
        s.username = "alice";
        s.nickname = "甲";
    });
    status.signOut();
    const UserStatus::Session s = status.snapshot();
    EXPECT_FALSE(s.isLogin);
    EXPECT_FALSE(s.isVIP);
    EXPECT_EQ(s.userid, std::nullopt);
    EXPECT_EQ(s.password, std::nullopt);
    EXPECT_EQ(s.selRoom, nullptr);
    EXPECT_EQ(s.enterRoom, nullptr);
    EXPECT_EQ(s.hangupAnchorView, nullptr);
    // Nothing else changes.
    EXPECT_EQ(s.username, "alice");
    EXPECT_EQ(s.nickname, "甲");
}
