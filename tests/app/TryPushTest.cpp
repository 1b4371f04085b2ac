// The pushes `corvina --try`'s service sends lead where they say: each is an activity push for the
// signed-in user, whose 启动 opens the service's own activity page (the debate's prize, the
// evening's events, the daily sign-in), never an address of the outside that nothing here opens.
#include "app/TryRun.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(TryPush, EveryPushOpensTheServicesActivityPage) {
    std::set<std::string> texts;
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const platform::Value push = tryPush(i, "10086");
        EXPECT_EQ(push["type"].stringValue(), "2");
        EXPECT_EQ(push["useridx"].stringValue(), "10086");
        EXPECT_FALSE(push.contains("url"));
        ASSERT_TRUE(push["aps"]["alert"].isString());
        texts.insert(push["aps"]["alert"].string());
    }
    // In turn: the debate's among them.
    EXPECT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts.count("演示房间的辩论开始了，快来投票"), 1u);
}
