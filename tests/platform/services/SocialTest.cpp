/*
 * Drives the clients for Sina Weibo, Tencent Weibo, QQ, WeChat, banners, feedback and analytics
 * against answers queued in the shared ServiceScript. A test pushes an answer, calls the client,
 * then waits for the delegate to hear of it. One delegate turns each callback into a short line of
 * text, so comparing the whole list checks content and order together. The script, WXApi and the
 * feedback client are shared by all tests, so the fixture resets them before and after each one.
 */
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/AdBannerView.h"
#include "platform/services/AdTracking.h"
#include "platform/services/FeedbackClient.h"
#include "platform/services/MobClick.h"
#include "platform/services/ServiceScript.h"
#include "platform/services/SinaWeibo.h"
#include "platform/services/TencentOAuth.h"
#include "platform/services/TencentWeibo.h"
#include "platform/services/WXApi.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace platform;
using namespace platform::services;
using namespace std::chrono_literals;

namespace {

// Every delegate of the outside clients, writing what it heard as lines.
struct Heard : SinaWeiboDelegate,
               SinaWeiboRequestDelegate,
               TencentWeiboDelegate,
               TencentSessionDelegate,
               WXApiDelegate,
               AdBannerViewDelegate,
               FeedbackClientDelegate {
    std::vector<std::string> lines;
    void sinaweiboDidLogIn(SinaWeibo& w) override { lines.push_back("sina in " + w.userID()); }
    void sinaweiboDidLogOut(SinaWeibo&) override { lines.push_back("sina out"); }
    void sinaweiboLogInDidCancel(SinaWeibo&) override { lines.push_back("sina cancel"); }
    void sinaweiboLogInDidFailWithError(SinaWeibo&, const std::string& e) override {
        lines.push_back("sina fail " + e);
    }
    void requestDidFinishLoadingWithResult(SinaWeiboRequest& r, const Value& v) override {
        lines.push_back("sina done " + r.path() + " " + v["screen_name"].stringValue());
    }
    void requestDidFailWithError(SinaWeiboRequest& r, const std::string&) override {
        lines.push_back("sina failed " + r.path());
    }
    void tencentWeiboDidAuthorize(TencentWeibo& w) override { lines.push_back("tw in " + w.openId()); }
    void tencentWeiboAuthorizeDidCancel(TencentWeibo&) override { lines.push_back("tw cancel"); }
    // The error text is dropped here, so tests see only that sign-in failed; the Sina line above
    // keeps its text.
    void tencentWeiboAuthorizeDidFailWithError(TencentWeibo&, const std::string&) override {
        lines.push_back("tw fail");
    }
    void tencentWeiboRequestDidReceiveRawData(TencentWeibo&, const std::string& d) override {
        lines.push_back("tw raw " + d);
    }
    void tencentWeiboRequestDidFailWithError(TencentWeibo&, const std::string&) override {
        lines.push_back("tw failed");
    }
    void tencentDidLogin() override { lines.push_back("qq in"); }
    // One callback covers both outcomes, and the flag alone tells a cancelled sign-in from a
    // failed one.
    void tencentDidNotLogin(bool cancelled) override { lines.push_back(cancelled ? "qq cancel" : "qq fail"); }
    void getUserInfoResponse(const APIResponse& r) override {
        lines.push_back("qq info " + std::to_string(r.retCode) + " " + r.jsonResponse["nickname"].stringValue());
    }
    void onReq(const BaseReq& r) override { lines.push_back("wx req " + r.message.title); }
    void onResp(const BaseResp& r) override { lines.push_back("wx resp " + std::to_string(r.errCode)); }
    void adViewDidReceiveAd(AdBannerView&) override { lines.push_back("ad"); }
    void adViewDidFailToReceiveAdWithError(AdBannerView&, const std::string&) override { lines.push_back("no ad"); }
    void postFinishedWithError(const std::string& e) override { lines.push_back("posted " + e); }
    void getFinishedWithError(const std::string& e) override { lines.push_back("got " + e); }
};

class SocialTest : public ::testing::Test {
protected:
    void SetUp() override {
        ServiceScript::shared().reset();
        // Must follow the reset, which leaves the script disabled; a disabled script hands out no
        // answers and records no calls.
        ServiceScript::shared().setEnabled(true);
        WXApi::reset();
        FeedbackClient::sharedInstance().reset();
    }
    void TearDown() override {
        ServiceScript::shared().reset();
        WXApi::reset();
        FeedbackClient::sharedInstance().reset();
    }
    // Waits until at least `n` lines have come since the test began. The count is cumulative, so a
    // later wait must include the lines of earlier steps.
    bool waitLines(size_t n) {
        return testsupport::runUntil([&] { return heard->lines.size() >= n; });
    }
    std::shared_ptr<Heard> heard = std::make_shared<Heard>();
    ServiceScript& script = ServiceScript::shared();
};

}  // namespace

TEST_F(SocialTest, SinaWeiboLogsInWithExpiryRequestsByPathAndLogsOut) {
    // Holds the time still so that the expiry below depends only on advance.
    ScopedManualClock clock;
    auto sina = std::make_shared<SinaWeibo>("2917350648", "secret", "http://r", heard);
    EXPECT_FALSE(sina->isAuthValid());
    script.push(
        "sina", "logIn",
        Value::dictionary({{"accessToken", "T"}, {"userID", "42"}, {"expiresIn", 3600}, {"refreshToken", "R"}}));
    // Request answers are queued under the request's path, while the log files them under
    // "request".
    script.push("sina", "users/show.json", Value::dictionary({{"screen_name", "微博"}}));
    sina->logIn();
    ASSERT_TRUE(waitLines(1));
    EXPECT_TRUE(sina->isAuthValid());
    EXPECT_EQ(sina->refreshToken(), "R");
    auto request = sina->requestWithURL("users/show.json", Value::dictionary({{"uid", "42"}}), "GET", heard);
    EXPECT_EQ(request->url(), "https://api.weibo.com/2/users/show.json");
    // No answer is queued for this path, so the request must fail, giving "sina failed
    // statuses/update.json".
    sina->requestWithURL("statuses/update.json", Value::dictionary({{"status", "x"}}), "POST", heard);
    // The sign-in line plus one for each of the two requests.
    ASSERT_TRUE(waitLines(3));
    // One second past the 3600 given as expiresIn. Expiry ends isAuthValid but not isLoggedIn,
    // which lasts until logOut.
    clock->advance(3601s);
    EXPECT_FALSE(sina->isAuthValid());  // expired, still logged in
    EXPECT_TRUE(sina->isLoggedIn());
    sina->logOut();
    ASSERT_TRUE(waitLines(4));
    EXPECT_EQ(heard->lines, (std::vector<std::string>{"sina in 42", "sina done users/show.json 微博",
                                                      "sina failed statuses/update.json", "sina out"}));
    // The accepted scheme is "sinaweibosso." followed by the app key given to the constructor;
    // another app's scheme is refused.
    EXPECT_TRUE(sina->handleOpenURL("sinaweibosso.2917350648://response"));
    EXPECT_FALSE(sina->handleOpenURL("wx3c://x"));
    // Index 1 is the second request, the status update; index 0 is the GET for the user.
    EXPECT_EQ(script.calls("sina", "request").at(1).arguments["method"].stringValue(), "POST");
}

TEST_F(SocialTest, WithoutAScriptEveryClientAnswersNotAvailable) {
    // Undoes the fixture's setEnabled, so the clients run with no answers at all.
    script.reset();  // as in the program
    auto sina = std::make_shared<SinaWeibo>("k", "s", "r", heard);
    auto tw = std::make_shared<TencentWeibo>("572093846", "s", "r");
    auto qq = std::make_shared<TencentOAuth>("100000001", heard);
    sina->logIn();
    tw->loginWithDelegate(heard);
    // True means only that the attempt was started; the refusal comes later through the delegate
    // as "qq fail".
    EXPECT_TRUE(qq->authorize({"get_user_info", "get_simple_userinfo"}, false));
    EXPECT_FALSE(qq->getUserInfo());  // no sign-in: refused at once
    EXPECT_FALSE(WXApi::isWXAppInstalled());
    EXPECT_TRUE(WXApi::registerApp("wx3c7e02ad5b94f16e"));
    // Refused through the return value, with no callback, although the registration just before
    // succeeded.
    EXPECT_FALSE(WXApi::sendReq(SendMessageToWXReq{}));
    auto banner = AdBannerView::make({0, 355});
    banner->setDelegate(heard);
    banner->loadRequest();
    FeedbackClient::sharedInstance().setAppkey("k", heard);
    FeedbackClient::sharedInstance().post(Value::dictionary({{"content", "hi"}}));
    MobClick::eventLabel("first_enter", "90509_0");
    // One line each from Sina, Tencent Weibo, QQ, the banner and feedback. The QQ user information
    // and WeChat calls answer by return value and add none.
    ASSERT_TRUE(waitLines(5));
    EXPECT_EQ(heard->lines, (std::vector<std::string>{"sina fail Sina Weibo is not available", "tw fail", "qq fail",
                                                      "no ad", "posted Feedback is not available"}));
    EXPECT_TRUE(script.calls().empty());  // the program keeps no log
    // A post that failed is not kept in the thread.
    EXPECT_TRUE(FeedbackClient::sharedInstance().topicAndReplies().arrayValue().empty());
}

TEST_F(SocialTest, TencentWeiboAuthorisesRequestsRawAndCancels) {
    auto tw = std::make_shared<TencentWeibo>("572093846", "s", "r");
    script.push("tencentWeibo", "login",
                Value::dictionary({{"accessToken", "A"}, {"openId", "O"}, {"expiresIn", 100}}));
    // The raw entry is a string and reaches the delegate unchanged, not parsed as JSON.
    script.push("tencentWeibo", "t/add", Value::dictionary({{"raw", R"({"msg":"ok"})"}}));
    tw->loginWithDelegate(heard);
    ASSERT_TRUE(waitLines(1));
    EXPECT_TRUE(tw->isAuthValid());
    tw->requestWithParams(Value::dictionary({{"format", "json"}, {"content", "c"}}), "t/add", "POST", heard);
    ASSERT_TRUE(waitLines(2));
    // Clears the authorisation on the spot: the expiry time is 0 as soon as the call returns, and
    // the list below holds no extra line for it.
    tw->cancelAuth();
    EXPECT_FALSE(tw->isAuthValid());
    EXPECT_EQ(tw->expireTime(), 0);
    EXPECT_EQ(heard->lines, (std::vector<std::string>{"tw in O", R"(tw raw {"msg":"ok"})"}));
    // The scheme here is "wb" followed by the app key.
    EXPECT_TRUE(tw->handleOpenURL("wb572093846://x"));
}

TEST_F(SocialTest, QqSignInThenUserInformation) {
    auto qq = std::make_shared<TencentOAuth>("100000001", heard);
    script.push("qq", "authorize", Value::dictionary({{"accessToken", "A"}, {"openId", "O"}, {"expiresIn", 100}}));
    // `ret` arrives as the response's retCode, the 0 in "qq info 0".
    script.push("qq", "getUserInfo", Value::dictionary({{"ret", 0}, {"nickname", "小明"}, {"gender", "男"}}));
    qq->authorize({"get_user_info", "get_simple_userinfo"}, false);
    ASSERT_TRUE(waitLines(1));
    EXPECT_EQ(qq->openId(), "O");
    // Accepted now because the sign-in has been answered; without one the same call returns false.
    EXPECT_TRUE(qq->getUserInfo());
    ASSERT_TRUE(waitLines(2));
    EXPECT_EQ(heard->lines.back(), "qq info 0 小明");
    // Both permissions are logged as an array, not joined into one string.
    EXPECT_EQ(script.calls("qq", "authorize")[0].arguments["permissions"].arrayValue().size(), 2u);
}

TEST_F(SocialTest, WeChatSendsWhenInstalledAndItsReplyComesThroughTheReturnAddress) {
    // The registered id doubles as the scheme of the return addresses handled below.
    WXApi::registerApp("wx3c7e02ad5b94f16e");
    SendMessageToWXReq req;
    req.message.title = "分享:";
    req.message.webpageUrl = "http://share";
    req.scene = SendMessageToWXReq::WXSceneTimeline;
    EXPECT_FALSE(WXApi::sendReq(req));  // not installed
    script.setFlag("wechat", "installed", true);
    // `accepted` becomes the return value of sendReq, while errCode is held back and reaches
    // onResp only when the return address is opened.
    script.push("wechat", "sendReq", Value::dictionary({{"accepted", true}, {"errCode", -2}}));
    EXPECT_TRUE(WXApi::sendReq(req));
    // A foreign scheme is refused and leaves the waiting reply in place, since the next call still
    // delivers -2.
    EXPECT_FALSE(WXApi::handleOpenURL("other://x", heard));
    EXPECT_TRUE(WXApi::handleOpenURL("wx3c7e02ad5b94f16e://platformId=wechat", heard));
    // Stands for a message WeChat opens the program with. The reply has already been delivered, so
    // this opening goes to onReq instead of onResp.
    script.push("wechat", "request", Value::dictionary({{"kind", "showMessage"}, {"title", "t"}}));
    EXPECT_TRUE(WXApi::handleOpenURL("wx3c7e02ad5b94f16e://x", heard));
    EXPECT_EQ(heard->lines, (std::vector<std::string>{"wx resp -2", "wx req t"}));
    // back() picks the latest send, and the timeline scene is logged as the number 1.
    EXPECT_EQ(script.calls("wechat", "sendReq").back().arguments["scene"].intValue(), 1);
}

TEST_F(SocialTest, AnalyticsAdTrackingBannerAndFeedbackRecordAndAnswer) {
    MobClick::startWithAppkeyReportPolicyChannelId("7a19a6ef22faf332a85d9923", 0, "90509");
    MobClick::eventAttributes("ConferItem", Value::dictionary({{"giftName", "花"}, {"giftCount", "1"}}));
    AdTracking::onPay("42", "B1", 6, "CNY");
    // The start and the event make two; the payment is logged under "adTracking" and does not
    // count here.
    ASSERT_EQ(script.calls("analytics").size(), 2u);
    EXPECT_EQ(script.calls("analytics", "event")[0].arguments["attributes"]["giftName"].stringValue(), "花");
    EXPECT_EQ(script.calls("adTracking", "pay")[0].arguments["currency"].stringValue(), "CNY");

    // An empty dictionary is still an answer and means success; having no answer queued is what
    // makes a banner fail.
    script.push("adBanner", "loadRequest", Value::dictionary());
    auto banner = AdBannerView::make({0, 355});
    EXPECT_EQ(banner->frame().size.width, 320);
    banner->setDelegate(heard);
    banner->loadRequest();
    auto& feedback = FeedbackClient::sharedInstance();
    feedback.setAppkey("7a19a6ef22faf332a85d9923", heard);
    // Success reaches the delegate as an empty error text, hence "posted " and "got " with nothing
    // after the space.
    script.push("feedback", "post", Value::dictionary());
    script.push("feedback", "get", Value::array({Value::dictionary({{"type", "dev_reply"}, {"content", "谢谢"}})}));
    feedback.post(Value::dictionary({{"content", "建议"}}));
    feedback.get();
    ASSERT_TRUE(waitLines(3));
    EXPECT_EQ(heard->lines, (std::vector<std::string>{"ad", "posted ", "got "}));
    EXPECT_TRUE(banner->hasAd());
    const auto& thread = feedback.topicAndReplies().arrayValue();
    // The program's own post comes first and the fetched reply after it: 1 + 1 = 2 entries.
    ASSERT_EQ(thread.size(), 2u);
    EXPECT_EQ(thread[0]["content"].stringValue(), "建议");
    EXPECT_EQ(thread[1]["type"].stringValue(), "dev_reply");
}
