/*
 * Forces statuses on the shared reachability object and records what it posts, to show that a
 * repeated status stays silent and that clearing the forced one brings back the host's own.
 */
#include "platform/http/Reachability.h"

#include "platform/foundation/NotificationCenter.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Reachability, SetStatusPostsOnlyRealChanges) {
    auto& reach = Reachability::shared();
    std::vector<int64_t> posted;
    auto& nc = NotificationCenter::defaultCenter();
    auto token = nc.addObserver(Reachability::kChangedNotification, nullptr, [&](const Notification& n) {
        EXPECT_EQ(n.sender, &reach);
        posted.push_back(n.userInfo["status"].intValue());
    });
    reach.setStatus(Reachability::Status::NotReachable);
    posted.clear();  // whatever the host had
    reach.setStatus(Reachability::Status::NotReachable);
    EXPECT_FALSE(reach.connected());
    reach.setStatus(Reachability::Status::ReachableViaWWAN);
    EXPECT_TRUE(reach.connected());
    EXPECT_FALSE(reach.isWiFi());
    reach.setStatus(Reachability::Status::ReachableViaWiFi);
    EXPECT_TRUE(reach.isWiFi());
    reach.clearStatus();
    EXPECT_EQ(reach.status(), Reachability::hostStatus());
    nc.removeObserver(token);
    ASSERT_GE(posted.size(), 2u);
    EXPECT_EQ(posted[0], 2);
    EXPECT_EQ(posted[1], 1);
    // After WiFi, going back to the host's status is a change only if the host is not on WiFi, so
    // the number of posts depends on the machine.
    EXPECT_LE(posted.size(), 3u);
}
