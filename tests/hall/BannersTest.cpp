// The hall's entries besides its rooms, against the web peer: the recharge type, the banner
// strip and its closing, the ad banner of review mode, the shaking activity button, the
// activity page and the game entry with the trial-account check.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "HallTestSupport.h"
#include "core/CoreSettingsKeys.h"
#include "core/CoreTexts.h"
#include "platform/ui/lists/TableView.h"

#include "core/login/EventCount.h"
#include "core/web/InterWebView.h"
#include "hall/HallSettingsKeys.h"
#include "peers/web/HallRoutes.h"
#include "platform/foundation/PercentEscape.h"
#include "platform/services/AdBannerView.h"
#include "platform/ui/composites/Carousel.h"
#include "platform/ui/composites/Popup.h"
#include "platform/ui/views/Animation.h"
#include "platform/ui/views/Screen.h"
#include "platform/ui/web/WebView.h"
#include "shell/IHPlatformLibrary.h"
#include "shell/INewAccountChangePwdView.h"
#include "shell/ShellTexts.h"
#include "shell/views/BriskoSwitchView.h"
#include "support/ReferenceDes.h"

#include <openssl/md5.h>

#include <cstdio>

using namespace platform::ui;
using platform::Value;

namespace {

// Runs each byte through the caller's format into a three-character buffer: two digits and the
// terminator. A format has to yield exactly two digits for the result to be splittable again: byte
// 0x0a gives "0a" with "%02x" but a lone "a" with "%x". No bytes give an empty string.
std::string hexOf(const unsigned char* bytes, size_t size, const char* format) {
    std::string out;
    char digits[3];
    for (size_t i = 0; i < size; ++i) {
        std::snprintf(digits, sizeof(digits), format, bytes[i]);
        out += digits;
    }
    return out;
}

// Hashes the text byte for byte, spaces included, into 32 lower-case hex digits. The case counts,
// because the result is compared as a string and is also part of the text that gets enciphered for
// the game.
std::string md5Lower(const std::string& text) {
    unsigned char digest[MD5_DIGEST_LENGTH];
    MD5(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    return hexOf(digest, sizeof(digest), "%02x");
}

// Is the view the popup shows and the interface that receives its two actions at once. It only
// keeps the blocks, so a test presses a button by calling use() or cancel() after the hall has set
// them.
class ChangePasswordStandIn : public View, public INewAccountChangePwdView {
public:
    using View::View;
    void setUseAccountBlock(Block b) override { use = std::move(b); }
    void setCancelBlock(Block b) override { cancel = std::move(b); }
    std::string className() const override { return "NewAccountChangePwdView"; }
    Block use, cancel;
};

// Records the calls that would open the game. The three vectors grow together, so one index
// describes the same call in each of them, and empty vectors mean that the game was never opened.
class GamesStandIn : public IHPlatformLibrary {
public:
    void loadHPlatformPlatformURLPlarformID(const std::shared_ptr<ViewController>& caller, const std::string& url,
                                            int mode) override {
        callers.push_back(caller);
        urls.push_back(url);
        modes.push_back(mode);
    }
    void dismissModalViewController() override {}
    void setLogEnabled(bool enabled) override { logOn = enabled; }
    std::vector<std::shared_ptr<ViewController>> callers;
    std::vector<std::string> urls;
    std::vector<int> modes;
    bool logOn = false;
};

struct BannersTest : HallTest {
    // No room directory: the categories and rooms fall back to the store, so no first list
    // logs anybody in and nothing covers the hall.
    peers::HallRoutes services{web};
    std::shared_ptr<ChangePasswordStandIn> changeView;
    std::shared_ptr<GamesStandIn> games = std::make_shared<GamesStandIn>();

    BannersTest() {
        ServiceRoots::setGameHost(web.baseUrl() + "game/");
        // The factory keeps the view it hands out, so changeView stays null until a popup asks the
        // registry for this name, and afterwards points to the latest one made.
        ScreenRegistry::registerView("NewAccountChangePwdView", [this](const Rect& frame) {
            changeView = std::make_shared<ChangePasswordStandIn>(frame);
            return changeView;
        });
        IHPlatformLibrary::install(games);
    }
    ~BannersTest() override {
        IHPlatformLibrary::install(nullptr);
        ServiceRoots::reset();
        UserStatus::getGlobalUserStatus()->setIsCheck(false);
    }

    // Compares the whole path and adds each match as 1, so a path that was never requested gives
    // 0. Tests use that to prove that nothing was sent.
    size_t requestsTo(const std::string& path) const {
        size_t n = 0;
        for (const auto& r : web.requests()) n += r.path == path;
        return n;
    }

    // The list is held in a local first, so that both iterators come from the same container.
    bool toasted(const std::string& text) const {
        const auto texts = toastTexts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    std::shared_ptr<ViewController> topScreen() const { return hallNavigation()->topViewController(); }

    // Signed in as the trial account with its password.
    static void signInAsTrial() {
        // signIn supplies a user name of its own, such as "user10086" for "10086", so the name is
        // replaced after it. The stored trial value then equals the account in use.
        signIn("2000123");
        auto status = UserStatus::getGlobalUserStatus();
        status->setUsername("2000123");
        status->setPassword("Pass word1");
        platform::UserDefaults::standard().setObjectForKey(Value("2000123"), settings::kSevenDayVip);
    }
};

TEST_F(BannersTest, RechargeTypeIsTakenFromTheAnswerOrTheStoredValue) {
    open();
    // The hall's own first load (and the configuration's) end before the cases start theirs.
    ASSERT_TRUE(runUntil([] { return platform::http::runningRequests() == 0; }));
    // One row holds the peer's answer, the stored value before the load, the type expected in the
    // user status and the stored value afterwards. An empty optional means that the key is absent,
    // which differs from a stored "0".
    struct Case {
        std::string name;
        std::function<void(peers::HallRoutes&)> answer;
        std::optional<std::string> stored;
        std::string type;
        std::optional<std::string> storedAfter;
    };
    // Only "0" and "1" are accepted and stored. With "2" and a stored "1" the type becomes "1";
    // with an unreadable answer and nothing stored it becomes "0", and that fallback is not
    // written. The failed answer carries a readable "0", yet "1" is expected, so the body of a 500
    // must be ignored.
    const std::vector<Case> cases = {
        {"ischeck 0", [](peers::HallRoutes& r) { r.setRechargeType("0"); }, "1", "0", "0"},
        {"ischeck 1", [](peers::HallRoutes& r) { r.setRechargeType("1"); }, std::nullopt, "1", "1"},
        {"ischeck 2, stored 1", [](peers::HallRoutes& r) { r.setRechargeType("2"); }, "1", "1", "1"},
        {"not JSON, nothing stored", [](peers::HallRoutes& r) { r.setRechargeTypeRaw("<html>"); }, std::nullopt, "0",
         std::nullopt},
        {"server error, stored 1", [](peers::HallRoutes& r) { r.setRechargeTypeRaw(R"({"ischeck":"0"})", 500); }, "1",
         "1", "1"},
    };
    auto status = UserStatus::getGlobalUserStatus();
    auto& defaults = platform::UserDefaults::standard();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.answer(services);
        // Both branches are needed: the defaults outlive a round of the loop, and a value left by
        // the previous case would act as this one's stored value.
        if (c.stored)
            defaults.setObjectForKey(Value(*c.stored), settings::kRechargeType);
        else
            defaults.removeObjectForKey(settings::kRechargeType);
        // No case expects "?", so the wait below ends only when the load has written a type.
        // Without it the third case would pass at once on the "1" left by the second.
        status->setRechargeType("?");
        hall->banners().loadRechargeType();
        ASSERT_TRUE(runUntil([&] { return status->rechargeType() != "?"; }));
        EXPECT_EQ(status->rechargeType(), c.type);
        const Value stored = defaults.objectForKey(settings::kRechargeType);
        if (c.storedAfter)
            EXPECT_EQ(stored.stringValue(), *c.storedAfter);
        else
            EXPECT_TRUE(stored.isNull());
    }
}

TEST_F(BannersTest, ABannerPictureMovesStripAndTableDownAndClosingRestoresThem) {
    // The answer has to be in place before open(), because the hall asks for its banner while it
    // loads.
    services.setBanner(web.baseUrl() + "banner.png");
    open();
    ASSERT_TRUE(runUntil([&] { return hall->banners().bannerCarousel() != nullptr; }));
    auto strip = hall->directory().switchView();
    ASSERT_NE(strip, nullptr);
    const Rect stripHome{0, 0, 320, 32};
    // The table ends where the hall's view ends, at the tab bar.
    const Rect tableHome{0, 32, 320, hall->view()->bounds().height() - 32};
    EXPECT_EQ(hall->banners().adInfoDic().value()["pic"].stringValue(), web.baseUrl() + "banner.png");
    EXPECT_EQ(hall->banners().bannerCarousel()->frame(), (Rect{0, 0, 320, 60}));
    EXPECT_EQ(hall->banners().bannerCarousel()->numberOfItems(), 1);
    // The button ends at the right edge, 276 + 44 = 320, and is centred in the 60-point banner: 8
    // + 44 + 8.
    EXPECT_EQ(hall->banners().bannerCloseButton()->frame(), (Rect{276, 8, 44, 44}));
    EXPECT_EQ(strip->frame(), (Rect{0, 60, 320, 32}));
    // The banner pushes the strip from 0 to 60 and the table from 32 to 92. The table gives up the
    // same 60 points of height, so its lower edge stays where it was.
    EXPECT_EQ(hall->directory().table()->frame(), (Rect{0, 92, 320, tableHome.size.height - 60}));

    // The stand-in navigation lays its screens under the bar, which covers the top 64
    // points: the button's own touch-up action stands for the tap.
    hall->banners().bannerCloseButton()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    EXPECT_EQ(hall->banners().bannerCarousel(), nullptr);
    // A cleared pointer does not show that the view has left the screen, so the view tree is
    // searched as well.
    EXPECT_TRUE(UiTesting::findByClass("Carousel").empty());
    EXPECT_EQ(strip->frame(), stripHome);
    EXPECT_EQ(hall->directory().table()->frame(), tableHome);
}

TEST_F(BannersTest, ABannerAnswerWithoutAPictureIsKeptButShowsNothing) {
    services.setBanner(std::nullopt);
    open();
    // The stored answer is the sign that the response arrived. Draining afterwards gives a wrongly
    // built carousel the chance to appear before its absence is checked.
    ASSERT_TRUE(runUntil([&] { return hall->banners().adInfoDic().has_value(); }));
    drain();
    EXPECT_EQ(hall->banners().adInfoDic().value()["title"].stringValue(), "活动");
    EXPECT_EQ(hall->banners().bannerCarousel(), nullptr);
    EXPECT_EQ(hall->directory().switchView()->frame(), (Rect{0, 0, 320, 32}));
}

TEST_F(BannersTest, ReviewModeShowsOnlyTheAdBanner) {
    // A picture is on offer on purpose: the missing carousel below then follows from review mode
    // and not from an empty answer. The flag must also be set before open(), which builds the
    // entries.
    services.setBanner(web.baseUrl() + "banner.png");
    UserStatus::getGlobalUserStatus()->setIsCheck(true);
    open();
    ASSERT_TRUE(runUntil([&] { return hall->directory().switchView() != nullptr; }));
    drain();
    auto banner = hall->banners().bannerView();
    ASSERT_NE(banner, nullptr);
    // The ad's 50 points and two further heights are taken off the screen height, the 64 being the
    // bar at the top. On a screen 568 points high the banner would start at 568 - 50 - 64 - 49 =
    // 405.
    EXPECT_EQ(banner->frame(), (Rect{0, Screen::mainScreen().bounds().height() - 50 - 64 - 49, 320, 50}));
    EXPECT_EQ(banner->adUnitID(), HallViewControl::kAdUnitId);
    EXPECT_EQ(banner->rootViewController(), hall);
    EXPECT_EQ(hall->banners().activityBtn(), nullptr);
    EXPECT_EQ(hall->banners().bannerCarousel(), nullptr);
    // Zero requests show that the banner is not even asked for in review mode, rather than fetched
    // and hidden.
    EXPECT_EQ(requestsTo(peers::HallRoutes::kBannerPath), 0u);
}

TEST_F(BannersTest, TheActivityPictureShakesAtOnceAndEveryThreeSeconds) {
    open();
    auto picture = hall->banners().activityImageView();
    ASSERT_NE(picture, nullptr);
    // 190 points above the bottom of the hall's view, which ends at the tab bar: the picture
    // stands clear of the bar.
    EXPECT_EQ(picture->frame(), (Rect{-10, hall->view()->bounds().height() - 190, 88, 88}));
    // Makes sure that the two heights differ, so the frame check above can tell an offset from the
    // view's bottom from one taken from the screen's.
    EXPECT_LT(hall->view()->bounds().height(), Screen::mainScreen().bounds().height());
    EXPECT_EQ(hall->banners().activityBtn()->frame(), picture->frame());
    auto shake = picture->animationForKey("imageView");
    ASSERT_NE(shake, nullptr);
    EXPECT_EQ(shake->keyPath(), "transform.rotation.z");
    // Each swing takes 0.1 seconds and runs back again, so three repeats last 0.6 seconds and are
    // over well before the next shake.
    EXPECT_EQ(shake->duration(), 0.1);
    EXPECT_EQ(shake->repeatCount(), 3);
    EXPECT_TRUE(shake->autoreverses());
    // The first shake is taken away by hand, so an animation found later must be a new one. It is
    // still missing after 2.9 seconds and present at 2.9 + 0.1 = 3.0.
    picture->removeAnimationForKey("imageView");
    advance(2.9);
    EXPECT_EQ(picture->animationForKey("imageView"), nullptr);
    advance(0.1);
    EXPECT_NE(picture->animationForKey("imageView"), nullptr);
}

TEST_F(BannersTest, SignedOutTheActivityButtonAsksToSignInAndAGuestCannotOpenTheGame) {
    services.setBanner(web.baseUrl() + "banner.png");
    open();
    ASSERT_TRUE(UiTesting::tap(hall->banners().activityBtn()));
    EXPECT_TRUE(toasted(texts::kSignInFirstToast));
    EXPECT_EQ(topScreen(), hall);

    // This sign-in is enough to load the banner but not to play: selecting the banner gives a
    // toast, and the game library is never called.
    signIn("10055", true);
    ASSERT_TRUE(runUntil([&] { return hall->banners().bannerCarousel() != nullptr; }));
    // The page's selection (the strip lies under the stand-in's navigation bar).
    auto carousel = hall->banners().bannerCarousel();
    ASSERT_NE(carousel->delegate(), nullptr);
    carousel->delegate()->carouselDidSelectItemAtIndex(*carousel, 0);
    EXPECT_TRUE(toasted(texts::kNotYetSignedIn));
    EXPECT_TRUE(games->urls.empty());
}

TEST_F(BannersTest, TheTrialAccountChangesItsPasswordFirstAndThenOpensThePages) {
    open();
    signInAsTrial();
    ASSERT_TRUE(UiTesting::tap(hall->banners().activityBtn()));
    ASSERT_NE(hall->banners().changePasswordPopup(), nullptr);
    // The registry's factory fills changeView, so a value here shows that the popup took its
    // content from the registered view.
    ASSERT_NE(changeView, nullptr);
    EXPECT_EQ(changeView->bounds().size, (Size{320, 220}));
    EXPECT_LT(changeView->center().y, hall->view()->window()->bounds().size.height / 2);
    EXPECT_EQ(topScreen(), hall);
    changeView->cancel();
    EXPECT_EQ(hall->banners().changePasswordPopup(), nullptr);
    // The game entry passes through the same check as the activity button, so the popup has to
    // come back after the cancel, with no game opened behind it.
    hall->banners().HPlatformClickAction();
    ASSERT_NE(hall->banners().changePasswordPopup(), nullptr);
    EXPECT_TRUE(games->urls.empty());
    changeView->use();
    EXPECT_EQ(hall->banners().changePasswordPopup(), nullptr);

    // Account and password stay as they were; this stored flag alone lifts the check, and the next
    // tap goes straight to the web page.
    platform::UserDefaults::standard().setBoolForKey(true, settings::kHaveChanged7DayVipPwd);
    ASSERT_TRUE(UiTesting::tap(hall->banners().activityBtn()));
    EXPECT_EQ(hall->banners().changePasswordPopup(), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<InterWebView>(topScreen()), nullptr);
}

TEST_F(BannersTest, TheActivityPageCarriesTheLowerCaseDigestAndLoadsAfterThePush) {
    open();
    signIn("10086");
    UserStatus::getGlobalUserStatus()->setPassword("Secret 1");
    ASSERT_TRUE(UiTesting::tap(hall->banners().activityBtn()));
    auto page = std::dynamic_pointer_cast<InterWebView>(topScreen());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isWebBack());
    EXPECT_TRUE(page->hidesBottomBarWhenPushed());
    // The page must wait 0.3 seconds after the push. At 0.29 nothing may have been sent, and
    // draining lets a request made too early reach the peer and be counted; the remaining 0.01
    // then triggers the load.
    advance(0.29);
    drain();
    EXPECT_EQ(requestsTo("/v2/Room/talkevents.aspx"), 0u);
    advance(0.01);
    auto request = web.waitPath("/v2/Room/talkevents.aspx");
    ASSERT_TRUE(request);
    // The number travels as uidx and the user name as uid, so swapping the two would fail here.
    // The password leaves only as its digest.
    EXPECT_EQ(request->queryValue("uidx"), "10086");
    EXPECT_EQ(request->queryValue("uid"), "user10086");
    EXPECT_EQ(request->queryValue("pwd"), md5Lower("Secret 1"));
    EXPECT_EQ(request->queryValue("udid"), EventCount::getDeviceUdid());
}

TEST_F(BannersTest, TheGameOpensWithTheEncipheredVerificationInModeTwo) {
    open();
    signIn("10086");
    UserStatus::getGlobalUserStatus()->setPassword("Secret 1");
    hall->banners().HPlatformClickAction();
    // Stops the test when no call was recorded, since the lines below read the first element of
    // each vector.
    ASSERT_EQ(games->urls.size(), 1u);
    // The expected value is worked out by the separate reference cipher. Its input is the user
    // name, a bar and the digest: 10 + 32 = 42 characters here.
    const std::string verify = testsupport::referenceDesHex("w3#hk!p7", "user10086|" + md5Lower("Secret 1"));
    EXPECT_EQ(games->urls[0], web.baseUrl() + "game/guest/login?platform=3&openid=10086&verify=" + verify);
    EXPECT_EQ(games->modes[0], 2);
    // The game is presented from the container around the hall, not from the hall's own
    // controller.
    EXPECT_EQ(games->callers[0], container);
    EXPECT_TRUE(games->logOn);
}

}  // namespace
