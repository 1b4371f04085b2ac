// The about page's version check against the loopback web peer: the numeric comparison, the
// remembered current version, unusable replies, the update offer and a refused connection.

#include "core/session/ServiceRoots.h"
#include "core/web/PRequest.h"
#include "peers/web/ServiceWebPeer.h"
#include "personal/AboutMe.h"
#include "personal/PersonalScreens.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Value.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/testing/UiTesting.h"
#include "shell/ScreenTestSupport.h"
#include "shell/ServiceContacts.h"
#include "shell/common/ViewControllerCustom.h"

#include <cstdlib>

using namespace platform::ui;
using peers::ServiceWebPeer;

// Fixture for the about page. Each test gets its own loopback peer and a screen made by name from
// the registry, already shown in a navigation controller, so a test only has to set the peer's
// answer and call check().
class AboutMeTest : public ScreenTest {
protected:
    AboutMeTest() {
        // A bundle of our own whose running version is 1.10.
        const auto bundle = platform::paths::temporary() / "about-bundle";
        // The constructor uses EXPECT because googletest's ASSERT macros return from the function,
        // which a constructor does not allow. After a failure here the test body still runs.
        EXPECT_TRUE(platform::paths::ensureFolder(bundle));
        EXPECT_TRUE(platform::writeFileAtomically(
            bundle / "Info.plist",
            platform::Value::dictionary({{"CFBundleShortVersionString", "1.10"}, {"CFBundleDisplayName", "Corvina"}})
                .toPlist()));
        ::setenv("CORVINA_BUNDLE", bundle.c_str(), 1);
        // The web root must point at the peer before a check starts, or the request would go
        // elsewhere. The peer is a member, so it already exists when this body runs.
        ServiceRoots::setWebRoot(web.baseUrl());
        PersonalScreens::registerScreens();
        // The cast gives null when the name is not registered or makes another type, which the
        // first test asserts against.
        about = std::dynamic_pointer_cast<AboutMe>(ScreenRegistry::makeViewController("AboutMe"));
        navigation = showInNavigation(about);
    }
    // The environment belongs to the whole process, so the variable is removed to keep later tests
    // from reading this bundle.
    ~AboutMeTest() override { ::unsetenv("CORVINA_BUNDLE"); }

    size_t versionRequests() const { return web.requestCount(ServiceWebPeer::kAppVersionPath); }
    static std::shared_ptr<AlertView> alert() { return std::dynamic_pointer_cast<AlertView>(UiTesting::topAlert()); }
    // Starts a check and waits for its alert.
    std::shared_ptr<AlertView> check() {
        // The wait ends on whatever alert is on top, so an earlier one must be dismissed and
        // drained first, or check() would return the old alert at once. It returns null when no
        // alert comes in time.
        UiTesting::tap(about->checkButton());
        if (!runUntil([] { return alert() != nullptr; })) return nullptr;
        return alert();
    }

    // Declared before the screens, so it is destroyed after them and outlives whatever still uses
    // it.
    ServiceWebPeer web;
    std::shared_ptr<AboutMe> about;
    std::shared_ptr<NavigationController> navigation;
};

TEST_F(AboutMeTest, ShowsNameVersionAndButtons) {
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->navigationItem().title(), "关于我们");
    EXPECT_EQ(about->appNameText()->text(), "Corvina iphone版");
    EXPECT_EQ(about->versionText()->text(), "V1.10");
    EXPECT_EQ(about->curVer(), "1.10");
    UiTesting::tap(about->callservie());
    ASSERT_FALSE(Application::sharedApplication().openedURLs().empty());
    EXPECT_EQ(Application::sharedApplication().openedURLs().back(), std::string("tel://") + kCustomerServicePhone);
    // Nothing here dials: the person is told so, with the number.
    ASSERT_EQ(UiTesting::findByClass("AlertView").size(), 1u);
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->message(), std::string("没有可以拨打电话的应用：") + kCustomerServicePhone);
}

TEST_F(AboutMeTest, CurrentVersionIsRememberedAndAskedOnce) {
    // The running version is 1.10. Compared as numbers, 9 is below 10 and nothing newer exists;
    // compared as text, "1.9" would sort after "1.10" and wrongly offer an update.
    web.setAppVersion("V1.9");
    auto shown = check();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->message(), "已经是最新版本了");
    EXPECT_EQ(about->lastVer(), std::optional<std::string>("1.9"));
    EXPECT_EQ(versionRequests(), 1u);
    EXPECT_TRUE(UiTesting::findByTag(custom::kProgressViewTag).empty());
    shown->tapButtonAtIndex(0);
    drain();

    shown = check();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->message(), "已经是最新版本了");
    // The count stays at one because the second check is answered from lastVer, without a
    // connection.
    EXPECT_EQ(versionRequests(), 1u);
    EXPECT_EQ(about->prRequest()->isConnected(), false);
}

TEST_F(AboutMeTest, UnusableRepliesAreFailures) {
    const std::vector<std::string> bodies = {
        ServiceWebPeer::success("\"1.9\""),                      // no leading letter
        ServiceWebPeer::envelope("A00001", "失败", "\"V2.0\""),  // not a success
        ServiceWebPeer::success(""),                             // no data
        "<html/>",                                               // not JSON
        "[1,2]",                                                 // not an object
    };
    // The rounds share one screen. A reply wrongly accepted as current would be remembered, and
    // later rounds would no longer ask the peer.
    for (const auto& body : bodies) {
        SCOPED_TRACE(body);
        web.route(ServiceWebPeer::kAppVersionPath, peers::WebReply::text(body, "application/json"));
        auto shown = check();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->title(), "检查更新");
        EXPECT_EQ(shown->message(), "获取版本信息失败，请稍后再试！");
        EXPECT_FALSE(about->lastVer().has_value());
        shown->tapButtonAtIndex(0);
        drain();
    }
}

TEST_F(AboutMeTest, NewerVersionOffersTheUpdateAddress) {
    // Both values end up in the update address: "01", then 777, an underscore and 31 give
    // "01777_31" after the base address.
    platform::UserDefaults::standard().setObjectForKey(platform::Value("777"), "StoreID");
    platform::UserDefaults::standard().setObjectForKey(platform::Value("31"), "ReferrerID");
    web.setAppVersion("V2.0");
    auto shown = check();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->tag(), AboutMe::kUpdateAlertTag);
    EXPECT_EQ(shown->message(), "有新的版本V2.0，是否要立即升级？");
    EXPECT_EQ(shown->buttonTitleAtIndex(0), "下次再说");
    EXPECT_EQ(shown->buttonTitleAtIndex(1), "立即升级");
    // A newer version is not remembered, which is why the check at the end of this test sends a
    // second request.
    EXPECT_FALSE(about->lastVer().has_value());
    shown->tapButtonAtIndex(1);
    ASSERT_FALSE(Application::sharedApplication().openedURLs().empty());
    EXPECT_EQ(Application::sharedApplication().openedURLs().back(), web.baseUrl() + "01777_31");
    drain();
    // Nothing here opens it: one alert says so, with the address.
    ASSERT_EQ(UiTesting::findByClass("AlertView").size(), 1u);
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->message(), "没有可以打开这个地址的浏览器：" + web.baseUrl() + "01777_31");
    alert()->tapButtonAtIndex(0);
    drain();

    // While an update exists every check asks again.
    shown = check();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(versionRequests(), 2u);
}

TEST_F(AboutMeTest, RefusedConnectionShowsTheFailureAlert) {
    // The screen was made while the root still pointed at the peer, so this works only because the
    // root is read when the check starts.
    ServiceRoots::setWebRoot(kNowhere);
    auto shown = check();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->title(), "检查更新");
    EXPECT_EQ(shown->message(), "获取版本信息失败，请稍后再试！");
}
