// The loopback service answers the activity addresses the client opens (the hall's activity
// button, a day's first sign-in) with a page of its own, naming the account it was opened for.
#include "peers/demo/DemoService.h"
#include "platform/http/Http.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace peers;

TEST(ActivityPageTest, TheActivityAddressesAnswerWithTheActivityPage) {
    demo::DemoService service;
    struct Case {
        std::string path;
        std::string query;
        std::string shown;  // what the page says of the account
    };
    const std::vector<Case> cases{
        {demo::DemoService::kActivityPagePath, "?uidx=10086&uid=demo&pwd=0f&udid=abc", "帐号 demo，欢迎参加"},
        {demo::DemoService::kDailyActivityPagePath, "?uidx=10086&uid=demo&pwd=0f&udid=abc", "帐号 demo，欢迎参加"},
        {demo::DemoService::kActivityPagePath, "?uid=%3Cb%3E", "帐号 &lt;b&gt;，欢迎参加"},
        {demo::DemoService::kActivityPagePath, "", "登录后参加活动"},
    };
    for (const Case& c : cases) {
        const auto result = platform::http::send(platform::http::get(service.web().baseUrl() + c.path + c.query));
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(result.response.status, 200) << c.path << c.query;
        EXPECT_EQ(result.response.header("Content-Type"), "text/html; charset=utf-8") << c.path;
        EXPECT_NE(result.body.find("<title>活动中心</title>"), std::string::npos) << c.path;
        EXPECT_NE(result.body.find("每日签到"), std::string::npos) << c.path;
        EXPECT_NE(result.body.find(c.shown), std::string::npos) << c.path << c.query << "\n" << result.body;
    }
}
