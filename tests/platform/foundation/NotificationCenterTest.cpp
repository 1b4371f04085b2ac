/*
 * Checks which observers a post reaches, in what order, and what happens when observers come and
 * go during a post or on another thread. Delivery happens inside post, so results are compared as
 * soon as it returns. Where order matters, callbacks append to one string, and a single comparison
 * then shows both who ran and when. The threaded test uses the shared default center and has to
 * take its observer out again; the others build their own.
 */
#include "platform/foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using platform::Notification;
using platform::NotificationCenter;
using platform::Value;

TEST(NotificationCenter, DeliversInRegistrationOrderOnlyToItsNameAndSender) {
    NotificationCenter nc;
    std::string calls;
    auto room = std::make_shared<std::string>("room");
    auto other = std::make_shared<std::string>("other");
    int owner = 0;
    nc.addObserver("Changed", &owner, [&](const Notification&) { calls += "a"; });
    nc.addObserver("Changed", room, &owner, [&](const Notification&) { calls += "r"; });  // room only
    nc.addObserver("Other", &owner, [&](const Notification&) { calls += "x"; });
    nc.addObserver("Changed", &owner, [&](const Notification&) { calls += "b"; });

    struct Case {
        std::shared_ptr<std::string> object;
        const char* expected;
    };
    // With room as sender all three "Changed" observers run in registration order, giving "arb".
    // Another sender, or none at all, skips the filtered "r" and leaves "ab".
    for (const Case& c : {Case{room, "arb"}, Case{other, "ab"}, Case{nullptr, "ab"}}) {
        calls.clear();
        nc.post("Changed", c.object);
        EXPECT_EQ(calls, c.expected);
    }
    calls.clear();
    nc.post("Nobody");
    EXPECT_EQ(calls, "");
}

TEST(NotificationCenter, CarriesObjectAndUserInfo) {
    NotificationCenter nc;
    std::string seenText;
    int seenCode = -1;
    nc.addObserver("PostMessage", nullptr, [&](const Notification& n) {
        if (const auto* text = n.objectAs<std::string>()) seenText = *text;
        // Asking for a type other than the stored one gives null, not a reinterpreted pointer.
        EXPECT_EQ(n.objectAs<int>(), nullptr);
        seenCode = static_cast<int>(n.userInfo.intValue());
    });
    nc.post("PostMessage", std::string("你好"), Value(int64_t{42}));
    EXPECT_EQ(seenText, "你好");
    EXPECT_EQ(seenCode, 42);
}

TEST(NotificationCenter, RemovalDuringDelivery) {
    NotificationCenter nc;
    std::string calls;
    // Captured by reference, because the callbacks need tokens that exist only once addObserver
    // has returned.
    NotificationCenter::Token self = 0, third = 0;
    self = nc.addObserver("N", nullptr, [&](const Notification&) {
        calls += "1";
        nc.removeObserver(self);  // removes itself
    });
    nc.addObserver("N", nullptr, [&](const Notification&) {
        calls += "2";
        nc.removeObserver(third);                                                  // removes one not yet called
        nc.addObserver("N", nullptr, [&](const Notification&) { calls += "L"; });  // not in this post
    });
    third = nc.addObserver("N", nullptr, [&](const Notification&) { calls += "3"; });
    nc.post("N");
    EXPECT_EQ(calls, "12");
    calls.clear();
    // The second callback removes the third again, which does nothing, and adds another "L". Only
    // the "L" added during the first post runs, hence "2L".
    nc.post("N");
    EXPECT_EQ(calls, "2L");
}

TEST(NotificationCenter, RemovalByOwnerAndByOwnerAndName) {
    NotificationCenter nc;
    std::string calls;
    int screen = 0, other = 0;
    for (const char* name : {"A", "B"}) {
        // The name is captured by value because the loop variable is gone when the callback runs.
        nc.addObserver(name, &screen, [&, name](const Notification&) { calls += std::string("s") + name; });
        nc.addObserver(name, &other, [&, name](const Notification&) { calls += std::string("o") + name; });
    }
    auto postBoth = [&] {
        calls.clear();
        nc.post("A");
        nc.post("B");
        return calls;
    };
    EXPECT_EQ(postBoth(), "sAoAsBoB");
    nc.removeObserversOf(&screen, "A");
    EXPECT_EQ(postBoth(), "oAsBoB");
    nc.removeObserversOf(&other);
    EXPECT_EQ(postBoth(), "sB");
    EXPECT_EQ(nc.observerCount(), 1u);
}

TEST(NotificationCenter, PostsFromSeveralThreadsWhileObserversChange) {
    NotificationCenter& nc = NotificationCenter::defaultCenter();
    // Atomic because callbacks run on the posting threads, several at once.
    std::atomic<int> delivered{0};
    int owner = 0;
    nc.addObserver("Tick", &owner, [&](const Notification&) { ++delivered; });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i) nc.post("Tick", int64_t{i});
        });
    }
    threads.emplace_back([&] {
        int churn = 0;
        for (int i = 0; i < 200; ++i) {
            auto token = nc.addObserver("Tick", &churn, [](const Notification&) {});
            nc.removeObserver(token);
        }
    });
    for (auto& t : threads) t.join();
    // Adding and removing other observers must neither lose nor repeat a delivery: 4 threads of
    // 500 posts make 2000.
    EXPECT_EQ(delivered, 4 * 500);
    // The default center outlives this test, and the callback refers to a local counter.
    nc.removeObserversOf(&owner);
}
