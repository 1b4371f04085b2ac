// The share panel against the recording Sina Weibo, Tencent Weibo and WeChat clients, with
// the picture served by the loopback web peer: platform choice, the debounced send, what each
// platform is sent, the repeat guard, the length limit and the authorisation records.

#include "core/session/ServiceRoots.h"
#include "core/util/Additions.h"
#include "peers/web/ServiceWebPeer.h"
#include "personal/PersonalScreens.h"
#include "personal/share/AppearViewController.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/http/Reachability.h"
#include "platform/services/ServiceScript.h"
#include "platform/services/SinaWeibo.h"
#include "platform/services/TencentWeibo.h"
#include "platform/services/WXApi.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/testing/UiTesting.h"
#include "platform/ui/text/Utf16.h"
#include "shell/AppDelegate.h"
#include "shell/ScreenTestSupport.h"

#include <fmt/format.h>

#include <string>
#include <vector>

using namespace platform::ui;
using platform::Value;
using platform::services::ServiceScript;

namespace {

// The relative path serves twice: it is the key under which a scripted reply is pushed, and with
// SinaWeiboRequest::kApiRoot in front it is the full address that a recorded request must carry.
constexpr const char* kUpload = "statuses/upload_url_text.json";
constexpr const char* kUpdate = "statuses/update.json";
constexpr const char* kLink = "http://m.corvina.cn/topic/77";

// Takes the place of the authorisation list, so that the unbind test can recognise the presented
// screen by its class name alone.
class StandIn : public ViewController {
public:
    std::string className() const override { return "AuthorViewController"; }
};

}  // namespace

// The constructor builds a panel wired to the recording clients. Tests then drive it through
// button taps and judge it by the calls recorded in the script, the alerts and the user defaults.
// Work that is merely queued finishes in drain, the send pause needs advance, and whatever waits
// for a picture from the loopback peer needs runUntil.
class AppearViewControllerTest : public ScreenTest {
protected:
    AppearViewControllerTest() {
        Application::sharedApplication().setDelegate(app);
        platform::services::WXApi::reset();
        // The two pictures differ in size so that the length of what was sent tells which one was
        // used: 600 bytes is the default picture, 900 the topic's own.
        web.setImage("corvina_share.jpg", std::string(600, 'j'));
        web.setImage("topic.jpg", std::string(900, 't'));
        // Points the default picture at the loopback peer. The Tencent test depends on this to
        // receive its 600 bytes.
        ServiceRoots::setPictureHost(web.baseUrl());
        app->setTenXWb(std::make_shared<platform::services::TencentWeibo>("572093846", "secret", "http://r"));
        ScreenRegistry::registerViewController("AuthorViewController", [] { return std::make_shared<StandIn>(); });
        PersonalScreens::registerScreens();
        // The panel is looked up by name, so the registration above has to come first.
        panel =
            std::dynamic_pointer_cast<AppearViewController>(ScreenRegistry::makeViewController("AppearViewController"));
        app->setAppCon(panel);
        // The client takes its delegate at construction as a weak pointer. The panel must
        // therefore exist before the client and be kept alive by someone else, here at least by
        // the panel member.
        app->setSinaweib(std::make_shared<platform::services::SinaWeibo>("2917350648", "secret", "http://r",
                                                                         std::weak_ptr<AppearViewController>(panel)));
        // The room's window with the panel on top, as "popShareGui" leaves it.
        show(std::make_shared<ViewController>());
        window->addSubview(panel->view());
        drain();
    }
    // WXApi is reached through static functions, so a registration made by one test could carry
    // over into the next. Resetting before and after keeps the tests independent of their order.
    ~AppearViewControllerTest() override { platform::services::WXApi::reset(); }

    static ServiceScript& script() { return ServiceScript::shared(); }
    // Mostly used for "cancelSina" and "cancelTen". With "NO" in "cancelSina", choosing Sina
    // starts no login; with "YES" or no value at all it does.
    static void setDefault(const char* key, const char* value) {
        platform::UserDefaults::standard().setObjectForKey(Value(value), key);
    }
    // Passing false leaves a token and user in place but dates the expiry 24 hours back, which is
    // an expired account rather than a missing one. The expiry is counted from the same clock
    // abstraction the platform code uses.
    void authoriseSina(bool valid = true) {
        auto sina = app->sinaweib();
        sina->setAccessToken("token");
        sina->setUserID("42");
        sina->setExpirationDate(platform::Clock::current().wall() + std::chrono::hours(valid ? 24 : -24));
    }
    // Tags count from 1 and the array from 0, so tag 3 taps btnArray()[2]. The unbind button, tag
    // 5, is not in the array of four and is picked separately.
    void tapPlatform(int tag) {
        UiTesting::tap(tag == AppearViewController::kUnbindTag ? panel->unLockBtn()
                                                               : panel->btnArray()[static_cast<size_t>(tag - 1)]);
        drain();
    }
    // Taps send and lets the half-second pause pass.
    void send() {
        UiTesting::tap(panel->sendBtn());
        // Tapping alone sends nothing, because the panel waits for a pause after the last tap.
        // Without this step a test would look at the results too early.
        advance(AppearViewController::kSendDelay);
        drain();
    }
    // The message of the alert on top, which is then closed; empty when none.
    static std::string takeAlert() {
        auto alert = std::dynamic_pointer_cast<AlertView>(UiTesting::topAlert());
        if (!alert) return {};
        std::string message = alert->message();
        // The message is read before the alert is closed. Draining afterwards lets the dismissal
        // finish, so the next call reports a newer alert or an empty string and not this one
        // again.
        alert->tapButtonAtIndex(0);
        drain();
        return message;
    }
    // WeChat installed and registered; its answer to the next send.
    static void scriptWeChat(bool accepted = true) {
        // A test that skips this helper gets the "not installed" alert and no sendReq call. Call
        // it before the send, since the answer has to be waiting when the request is made.
        platform::services::WXApi::registerApp("wxcorvina");
        script().setFlag("wechat", "installed", true);
        script().push("wechat", "sendReq", Value::dictionary({{"accepted", Value(accepted)}}));
    }
    static std::vector<platform::services::ServiceCall> sinaRequests() { return script().calls("sina", "request"); }
    // Shows the selection as one comparable list: the chosen platform has a border of 3 and the
    // others 0, so {0, 3, 0, 0} means that the second is chosen.
    std::vector<int> borders() const {
        std::vector<int> out;
        for (const auto& b : panel->btnArray()) out.push_back(static_cast<int>(b->borderWidth()));
        return out;
    }

    // These members are initialised before the constructor body runs, so the body can use app and
    // web at once. The panel stays null until the body fills it.
    std::shared_ptr<AppDelegate> app = AppDelegate::make();
    peers::ServiceWebPeer web;
    std::shared_ptr<AppearViewController> panel;
};

TEST_F(AppearViewControllerTest, LayoutAndTheSinaClientsDelegate) {
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(app->sinaweib()->delegate(), panel);
    EXPECT_EQ(panel->contentView()->frame(), Rect(10, 44, 300, 250));
    // The limit is 140 and the default text is 60 UTF-16 units long, which leaves 80. This opening
    // label has no colon, unlike the one written after an edit, such as "剩余:0个字".
    EXPECT_EQ(panel->byteCount()->text(), "剩余80个字");
    EXPECT_EQ(Utf16::length(panel->shareView()->text()), 60u);
    EXPECT_EQ(panel->shareView()->borderWidth(), 1);
    ASSERT_EQ(panel->btnArray().size(), 4u);
    // tapPlatform relies on this match between a button's tag and its place in the array.
    for (int tag = 1; tag <= 4; ++tag) EXPECT_EQ(panel->btnArray()[static_cast<size_t>(tag - 1)]->tag(), tag);
    EXPECT_EQ(panel->unLockBtn()->tag(), 5);

    // The text is changed first so that the return to the default text on closing can be observed.
    panel->shareView()->setText("别的");
    UiTesting::tap(panel->closeButton());
    drain();
    EXPECT_EQ(panel->view()->superview(), nullptr);
    EXPECT_EQ(panel->shareView()->text(), AppearViewController::kDefaultText);
}

TEST_F(AppearViewControllerTest, BurstOfTapsSendsOnceHalfASecondAfterTheLast) {
    authoriseSina();
    setDefault("cancelSina", "NO");
    tapPlatform(1);
    // With "cancelSina" at "NO", choosing the platform must not ask for a login.
    EXPECT_FALSE(script().wasCalled("sina", "logIn"));
    // The taps fall at 0, 0.1, 0.2, 0.3 and 0.4 seconds, and the loop ends at 0.5. A pause counted
    // from the first tap would already have run out by then.
    for (int i = 0; i < 5; ++i) {
        UiTesting::tap(panel->sendBtn());
        advance(0.1);
    }
    // This brings the time to 0.89, which is 0.49 after the last tap, so nothing may have been
    // sent. The next step reaches 0.51 after it, and the single request goes out.
    advance(0.39);
    EXPECT_TRUE(sinaRequests().empty());
    advance(0.02);
    drain();
    ASSERT_EQ(sinaRequests().size(), 1u);
    EXPECT_EQ(sinaRequests()[0].arguments["method"].string(), "POST");
}

TEST_F(AppearViewControllerTest, SecondTapDeselectsButKeepsThePlatformType) {
    setDefault("cancelSina", "NO");
    tapPlatform(1);
    EXPECT_EQ(borders(), (std::vector<int>{3, 0, 0, 0}));
    tapPlatform(1);
    EXPECT_EQ(borders(), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_FALSE(panel->hasSelected());
    // Deselecting clears the border and hasSelected but not the type, so platType alone does not
    // tell whether a platform is chosen.
    EXPECT_EQ(panel->platType(), 1);
    // One tap on a platform gives tag 1, as the next test checks; the second tap on the same
    // platform makes it 2.
    EXPECT_EQ(panel->bType().tag, 2);
    send();
    // Without a selection the send ends at this prompt, and only then does platType fall back to
    // 0.
    EXPECT_EQ(takeAlert(), "请选择您所要分享到的平台!");
    EXPECT_EQ(panel->platType(), 0);
    EXPECT_TRUE(sinaRequests().empty());
}

TEST_F(AppearViewControllerTest, ChoosingAnotherPlatformMovesTheBorder) {
    setDefault("cancelTen", "NO");
    tapPlatform(2);
    EXPECT_EQ(borders(), (std::vector<int>{0, 3, 0, 0}));
    tapPlatform(3);
    EXPECT_EQ(borders(), (std::vector<int>{0, 0, 3, 0}));
    EXPECT_EQ(panel->platType(), 3);
    // Tags 3 and 4 both go to WeChat and differ in the scene: 0 is a chat, 1 the timeline.
    EXPECT_EQ(panel->scene(), 0);
    EXPECT_EQ(panel->bType().type, 3);
    EXPECT_EQ(panel->bType().tag, 1);
    tapPlatform(4);
    EXPECT_EQ(panel->scene(), 1);
}

TEST_F(AppearViewControllerTest, PageLinkGoesIntoWeiboTextAndIsTheWeChatPage) {
    authoriseSina();
    setDefault("cancelSina", "NO");
    // With a page link set, the topic's picture is used. Sina receives the link appended to the
    // text, while WeChat receives text and link in separate fields.
    panel->setAppearUrl(kLink);
    panel->setImagUrl(web.baseUrl() + "images/topic.jpg");
    panel->shareView()->setText("快来看");
    tapPlatform(1);
    send();
    ASSERT_EQ(sinaRequests().size(), 1u);
    const Value params = sinaRequests()[0].arguments["params"];
    EXPECT_EQ(params["status"].string(), std::string("快来看") + kLink);
    EXPECT_EQ(params["url"].string(), web.baseUrl() + "images/topic.jpg");
    // No reply was scripted for this upload, so the panel reports a failure. The alert is taken
    // here so that it cannot be mistaken for a WeChat answer at the end.
    EXPECT_EQ(takeAlert(), "发送微博成图片失败！");

    scriptWeChat();
    tapPlatform(3);
    send();
    // The thumbnail is fetched from the loopback peer before sendReq is made, so the end of the
    // pause is not enough and the test waits for the call itself.
    ASSERT_TRUE(runUntil([] { return script().wasCalled("wechat", "sendReq"); }));
    const Value req = script().calls("wechat", "sendReq")[0].arguments;
    EXPECT_EQ(req["description"].string(), "快来看");
    EXPECT_EQ(req["webpageUrl"].string(), kLink);
    // The title starts with the bundle's display name, or with the product name where the bundle
    // has none.
    EXPECT_EQ(req["title"].string(),
              Additions::localizedString("CFBundleDisplayName").value_or(AppearViewController::kProductName) + "分享:");
    // 900 bytes identifies topic.jpg; the default picture would give 600.
    EXPECT_EQ(req["thumbLength"].intValue(), 900);
    EXPECT_EQ(req["scene"].intValue(), 0);
    EXPECT_FALSE(req["bText"].boolValue());
    drain();
    // An accepted WeChat request raises no alert.
    EXPECT_EQ(takeAlert(), "");
}

TEST_F(AppearViewControllerTest, WithoutPageLinkTheDefaultPictureIsSent) {
    authoriseSina();
    setDefault("cancelSina", "NO");
    // A picture is set but no page link, and without the link this picture is ignored in favour of
    // the default one. The status is then the bare default text with nothing appended.
    panel->setImagUrl(web.baseUrl() + "images/topic.jpg");
    tapPlatform(1);
    send();
    ASSERT_EQ(sinaRequests().size(), 1u);
    EXPECT_EQ(sinaRequests()[0].arguments["url"].string(),
              std::string(platform::services::SinaWeiboRequest::kApiRoot) + kUpload);
    EXPECT_EQ(sinaRequests()[0].arguments["params"]["url"].string(), AppearViewController::defaultPictureUrl());
    EXPECT_EQ(sinaRequests()[0].arguments["params"]["status"].string(), AppearViewController::kDefaultText);
}

TEST_F(AppearViewControllerTest, RepeatRefusedAfterSuccessButSentAgainAfterFailure) {
    authoriseSina();
    setDefault("cancelSina", "NO");
    tapPlatform(1);
    // A reply with an id counts as success, which sets isShareSuc and makes the panel remember the
    // text.
    script().push("sina", kUpload, Value::dictionary({{"id", Value(1)}}));
    send();
    EXPECT_EQ(takeAlert(), "发送新浪微博成功！");
    EXPECT_TRUE(app->isShareSuc());
    send();
    EXPECT_EQ(takeAlert(), "对不起，您输入的内容重复!");
    // The refused repeat never reached the client, so the count stays at 1.
    EXPECT_EQ(sinaRequests().size(), 1u);

    // The text has to change here, or the guard would refuse it before the failing reply could be
    // used.
    panel->shareView()->setText("另一段话");
    script().push("sina", kUpload, Value::dictionary({{"error", Value("busy")}}));
    send();
    EXPECT_EQ(takeAlert(), "发送微博成图片失败！");
    EXPECT_FALSE(app->isShareSuc());
    send();
    // The same text goes out again because its first attempt failed: one success, one failure and
    // one retry make 3. Had the guard remembered failed texts, the count would be 2.
    EXPECT_EQ(sinaRequests().size(), 3u);
}

TEST_F(AppearViewControllerTest, LengthLimitAlertsOncePerOverflow) {
    auto text = panel->shareView();
    // At 139 the text is one short of the limit, so "b" fits and "c" is the first character
    // refused.
    text->setText(std::string(139, 'a'));
    EXPECT_TRUE(text->insertText("b"));
    EXPECT_EQ(panel->byteCount()->text(), "剩余:0个字");
    EXPECT_FALSE(text->insertText("c"));
    EXPECT_EQ(takeAlert(), "对不起,您输入的字数已达到上限!");
    // Still at the limit, a further refusal stays silent. The alert is armed again only after the
    // text has dropped below 140, as the deletion below does.
    EXPECT_FALSE(text->insertText("中"));
    EXPECT_EQ(takeAlert(), "");
    EXPECT_TRUE(text->deleteBackward());
    EXPECT_EQ(panel->byteCount()->text(), "剩余:1个字");
    // A Chinese character counts as one UTF-16 unit, not as its three UTF-8 bytes, so 139 plus 1
    // is exactly 140 and is accepted.
    EXPECT_TRUE(text->insertText("中"));
    EXPECT_FALSE(text->insertText("d"));
    EXPECT_EQ(takeAlert(), "对不起,您输入的字数已达到上限!");
    EXPECT_EQ(Utf16::length(text->text()), 140u);
}

TEST_F(AppearViewControllerTest, ExpiredSinaTokenLogsInOnlyWhenSending) {
    authoriseSina(false);
    setDefault("cancelSina", "NO");
    tapPlatform(1);
    // Choosing the platform does not look at the expiry; the login comes with the send.
    EXPECT_FALSE(script().wasCalled("sina", "logIn"));
    send();
    // One send leads to both one login and one upload request.
    EXPECT_EQ(script().calls("sina", "logIn").size(), 1u);
    ASSERT_EQ(sinaRequests().size(), 1u);
    EXPECT_EQ(sinaRequests()[0].arguments["url"].string(),
              std::string(platform::services::SinaWeiboRequest::kApiRoot) + kUpload);
}

TEST_F(AppearViewControllerTest, SinaChoiceStartsLoginWhenCancelledOrNeverAsked) {
    struct Case {
        const char* cancelSina;  // nullptr: absent
        bool expectLogin;
    };
    for (const Case& c : {Case{"YES", true}, Case{nullptr, true}, Case{"NO", false}}) {
        SCOPED_TRACE(c.cancelSina ? c.cancelSina : "absent");
        // Login calls from the preceding case would otherwise satisfy wasCalled in this one.
        script().clearCalls();
        auto& defaults = platform::UserDefaults::standard();
        if (c.cancelSina)
            setDefault("cancelSina", c.cancelSina);
        else
            defaults.removeObjectForKey("cancelSina");
        if (panel->hasSelected()) tapPlatform(1);  // start from nothing selected
        tapPlatform(1);
        EXPECT_EQ(script().wasCalled("sina", "logIn"), c.expectLogin);
        // Deselects, so that the first tap of the next case is a choice again and not a
        // deselection.
        tapPlatform(1);
    }
}

TEST_F(AppearViewControllerTest, UnbindOpensTheAuthorisationListAndKeepsTheSelection) {
    setDefault("cancelTen", "NO");
    tapPlatform(2);
    // The unbind button opens a screen and is no platform choice, so type, selection and border
    // must stay as they were.
    tapPlatform(AppearViewController::kUnbindTag);
    ASSERT_NE(panel->presentedViewController(), nullptr);
    EXPECT_EQ(panel->presentedViewController()->className(), "AuthorViewController");
    EXPECT_TRUE(panel->hasSelected());
    EXPECT_EQ(panel->platType(), 2);
    EXPECT_EQ(borders(), (std::vector<int>{0, 3, 0, 0}));
}

TEST_F(AppearViewControllerTest, WeChatMissingAndNoNetwork) {
    // WeChat can be chosen while it is not installed; the check comes with the send.
    tapPlatform(3);
    send();
    EXPECT_EQ(takeAlert(), "您尚未安装微信!");
    EXPECT_FALSE(script().wasCalled("wechat", "sendReq"));

    platform::Reachability::shared().setStatus(platform::Reachability::Status::NotReachable);
    tapPlatform(4);
    EXPECT_EQ(takeAlert(), "您当前的网络不可用！");
    // The tap without a network is refused before it changes anything, so the earlier choice of 3
    // remains. The send that follows has a selection and still stops at the network alert.
    EXPECT_EQ(panel->platType(), 3);
    send();
    EXPECT_EQ(takeAlert(), "您当前的网络不可用！");
}

TEST_F(AppearViewControllerTest, WeChatRefusalIsReported) {
    scriptWeChat(false);
    tapPlatform(4);
    send();
    // The answer comes only after the picture has been fetched, so the test waits for the alert.
    ASSERT_TRUE(runUntil([] { return UiTesting::topAlert() != nullptr; }));
    EXPECT_EQ(takeAlert(), "发送请求失败！");
    EXPECT_EQ(script().calls("wechat", "sendReq")[0].arguments["scene"].intValue(), 1);
}

TEST_F(AppearViewControllerTest, TencentSendsThePictureOrTextAlone) {
    auto tencent = app->tenXWb();
    // The expiry is in seconds since the epoch, here one hour ahead of the current clock.
    tencent->setAccessToken("tq");
    tencent->setExpireTime(std::chrono::duration<double>(platform::Clock::current().wall().time_since_epoch()).count() +
                           3600);
    setDefault("cancelTen", "NO");
    tapPlatform(2);
    // The service's answer is JSON text under "raw", and its "msg" decides the outcome: "ok" is a
    // success, while "err" further down is a failure.
    script().push("tencentWeibo", "t/add_pic", Value::dictionary({{"raw", Value(R"({"msg":"ok"})")}}));
    send();
    ASSERT_TRUE(runUntil([] { return UiTesting::topAlert() != nullptr; }));
    EXPECT_EQ(takeAlert(), "发表腾讯微博成功!");
    EXPECT_TRUE(app->isShareSuc());
    auto requests = script().calls("tencentWeibo", "request");
    ASSERT_EQ(requests.size(), 1u);
    // No page link was set, so the picture sent is the default one of 600 bytes.
    EXPECT_EQ(requests[0].arguments["params"]["pic"].bytesValue().size(), 600u);

    // A picture that cannot be had is left out.
    panel->shareView()->setText("没有图");
    // The link is set along with the picture because without one the default picture replaces
    // imagUrl, as the Sina test shows. The peer was given no missing.jpg, so the fetch fails and
    // the post goes to "t/add" with the text and link only.
    panel->setAppearUrl(kLink);
    panel->setImagUrl(web.baseUrl() + "images/missing.jpg");
    script().push("tencentWeibo", "t/add", Value::dictionary({{"raw", Value(R"({"msg":"err"})")}}));
    send();
    ASSERT_TRUE(runUntil([] { return UiTesting::topAlert() != nullptr; }));
    EXPECT_EQ(takeAlert(), "发表腾讯微博失败!");
    requests = script().calls("tencentWeibo", "request");
    // The script keeps earlier calls, so the text post is the second entry.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].arguments["api"].string(), "t/add");
    EXPECT_EQ(requests[1].arguments["params"]["content"].string(), std::string("没有图") + kLink);
}

TEST_F(AppearViewControllerTest, AuthorisationCallbacksRecordTheState) {
    auto& defaults = platform::UserDefaults::standard();
    script().push("sina", "logIn",
                  Value::dictionary({{"accessToken", Value("at")},
                                     {"userID", Value("9")},
                                     {"expiresIn", Value(3600)},
                                     {"refreshToken", Value("rt")}}));
    // "YES" makes the tap below start the login that takes the scripted reply.
    setDefault("cancelSina", "YES");
    tapPlatform(1);
    drain();
    // A completed login turns "YES" into "NO" and stores the account for later use.
    EXPECT_EQ(defaults.objectForKey("cancelSina").stringValue(), "NO");
    const Value saved = defaults.objectForKey("sinaWeiboAuthData");
    EXPECT_EQ(saved["AccTokenKey"].stringValue(), "at");
    EXPECT_EQ(saved["UserKey"].stringValue(), "9");
    EXPECT_EQ(saved["refreshToken"].stringValue(), "rt");
    EXPECT_TRUE(saved["ExpirationKey"].isDate());

    // A cancelled login is recorded as "YES" and leaves the saved Tencent record without entries.
    script().push("tencentWeibo", "login", Value::dictionary({{"cancel", Value(true)}}));
    tapPlatform(2);
    drain();
    EXPECT_EQ(defaults.objectForKey("cancelTen").stringValue(), "YES");
    EXPECT_TRUE(defaults.objectForKey("TWeiboAuthData").dictionaryValue().keys().empty());

    script().push("tencentWeibo", "login",
                  Value::dictionary({{"accessToken", Value("tq")}, {"openId", Value("o1")}, {"expiresIn", Value(60)}}));
    // The cancelled login left the platform selected, so it takes two taps to choose it again and
    // start another login.
    tapPlatform(2);  // deselects
    tapPlatform(2);
    drain();
    EXPECT_EQ(defaults.objectForKey("cancelTen").stringValue(), "NO");
    const Value tencent = defaults.objectForKey("TWeiboAuthData");
    EXPECT_EQ(tencent["TUserKey"].stringValue(), "o1");
    // The expiry is saved as text with six decimals. It is compared with the client's own value,
    // so the test does not have to work out the time.
    EXPECT_EQ(tencent["TExpirationKey"].stringValue(), fmt::format("{:f}", app->tenXWb()->expireTime()));

    // A log-out from the authorisation list puts the bound account's token back.
    const auto expiry = platform::Clock::current().wall() + std::chrono::hours(1);
    // This record's key starts with a capital S and is a different one from "sinaWeiboAuthData"
    // above. Its inner names differ too: "AccessTokenKey" here, "AccTokenKey" there.
    defaults.setObjectForKey(
        Value::dictionary(
            {{"AccessTokenKey", Value("bound")}, {"ExpirationDateKey", Value(expiry)}, {"UserIDKey", Value("77")}}),
        "SinaWeiboAuthData");
    app->sinaweib()->logOut();
    drain();
    EXPECT_EQ(app->sinaweib()->accessToken(), "bound");
    EXPECT_EQ(app->sinaweib()->userID(), "77");
    // Although a token is back in place, the log-out counts as cancelled, so the next choice of
    // Sina asks for a login.
    EXPECT_EQ(defaults.objectForKey("cancelSina").stringValue(), "YES");
}

TEST_F(AppearViewControllerTest, LogInBeforeTheFirstShowingIsRecorded) {
    // The panel made at launch hears the Sina client before its view was ever loaded.
    auto fresh = AppearViewController::make();
    // The fixture's client still reports to the old panel, so a second client is made with the
    // fresh panel as its delegate.
    app->setAppCon(fresh);
    app->setSinaweib(std::make_shared<platform::services::SinaWeibo>("2917350648", "secret", "http://r",
                                                                     std::weak_ptr<AppearViewController>(fresh)));
    script().push(
        "sina", "logIn",
        Value::dictionary({{"accessToken", Value("early")}, {"userID", Value("5")}, {"expiresIn", Value(60)}}));
    // Called on the client directly, since tapping a button would need the view that must stay
    // unloaded here.
    app->sinaweib()->logIn();
    drain();
    // Recording the login must not load the view as a side effect. Anything that touches
    // fresh->view() before this line would spoil the check.
    EXPECT_FALSE(fresh->isViewLoaded());
    auto& defaults = platform::UserDefaults::standard();
    EXPECT_EQ(defaults.objectForKey("sinaWeiboAuthData")["AccTokenKey"].stringValue(), "early");
    EXPECT_EQ(defaults.objectForKey("cancelSina").stringValue(), "NO");
}
