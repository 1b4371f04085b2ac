// The start-up: review mode, store and referrer ids, launch counting, sharing sign-ins and
// the main window.
#include "shell/app/AppTestSupport.h"

#include "platform/services/TencentWeibo.h"
#include "platform/ui/controllers/TabBar.h"

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using platform::Value;
using namespace std::chrono_literals;

namespace {

// Starts the application under prepared settings, server replies and executable paths, then checks
// what the launch leaves behind. Everything a launch reads has to be in place before it starts, so
// the tests set up first and launch afterwards, and the tables call freshStart before each case.
// Most tests use launch and look at the finished state. Those about the review question use
// startLaunch, which returns while the question is still open, and turn the main loop until the
// launch reports that it has finished.
constexpr const char* kCheckPath = "bkurl/baseconfig.aspx";

// Unlike the fixture of the event tests, this one does not launch in its constructor, because each
// test first prepares what the launch is to find.
struct LaunchTest : AppDelegateTest {};

// Only the texts "0" and "1" count as an answer. Anything else, such as the number 1, the text
// "2", an array, broken JSON or no reply, falls back to the stored flag, and with nothing stored
// review mode is on.
TEST_F(LaunchTest, ReviewModeComesFromTheServerOrTheStoredFlag) {
    struct Case {
        const char* name;
        const char* body;    // nullptr: the web root is unreachable
        const char* stored;  // nullptr: nothing stored
        bool isCheck;
        const char* storedAfter;  // nullptr: nothing stored
    };
    const Case cases[] = {
        {"text 0 clears review mode", R"({"ischeck":"0"})", "1", false, "0"},
        {"text 1 sets review mode", R"({"ischeck":"1"})", "0", true, "1"},
        {"a number falls back to a stored 0", R"({"ischeck":1})", "0", false, "0"},
        {"another text falls back, nothing stored", R"({"ischeck":"2"})", nullptr, true, nullptr},
        {"a JSON array falls back", R"(["0"])", "0", false, "0"},
        {"not JSON falls back to a stored 1", "<html>", "1", true, "1"},
        {"no key falls back", R"({"check":"0"})", "0", false, "0"},
        {"unreachable, nothing stored", nullptr, nullptr, true, nullptr},
        {"unreachable, a stored 0 survives", nullptr, "0", false, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshStart(c.body != nullptr);
        auto& defaults = platform::UserDefaults::standard();
        if (c.stored) defaults.setObjectForKey(Value(c.stored), "checkInfo");
        if (c.body) web.route(kCheckPath, peers::WebReply::json(c.body));
        // Starts from the opposite of the expected value, so the launch has to set the flag for
        // the case to pass.
        UserStatus::getGlobalUserStatus()->setIsCheck(!c.isCheck);
        EXPECT_TRUE(launch());
        EXPECT_EQ(UserStatus::getGlobalUserStatus()->isCheck(), c.isCheck);
        // A valid answer is written to the store, while a fallback writes nothing: a stored 0
        // stays 0 and a missing entry stays missing.
        const Value after = defaults.objectForKey("checkInfo");
        if (c.storedAfter)
            EXPECT_EQ(after.stringValue(), c.storedAfter);
        else
            EXPECT_TRUE(after.isNull());
        if (c.body) {
            // The count minus one is the index of the latest request, so the check looks at this
            // launch's question even if earlier ones are still recorded. No waiting time is
            // needed, as the answer has already been used.
            const auto request =
                web.waitPath(std::string("/") + kCheckPath, 0s, web.requestCount(std::string("/") + kCheckPath) - 1);
            ASSERT_TRUE(request);
            EXPECT_EQ(request->queryValue("p").value_or(""), "IsCheck10");
        }
    }
}

// The review question runs on the HTTP worker: the launch returns while the peer still holds
// its answer, the main loop goes on meanwhile, and the launch goes through with the answer.
TEST_F(LaunchTest, TheReviewQuestionDoesNotHoldTheMainThread) {
    // The stored 0 contradicts the 1 the peer will give, so the final value tells which of the two
    // was used.
    platform::UserDefaults::standard().setObjectForKey(Value("0"), "checkInfo");
    // Holds the peer's answer back until the test releases it, and records that the question has
    // arrived. The route's handler keeps a shared pointer to it, so it outlives an early return
    // from the test.
    struct Gate {
        std::promise<void> open;
        // Initialised from the promise above it, so it must stay declared after "open".
        std::shared_future<void> opened = open.get_future().share();
        std::atomic<bool> asked{false};
        ~Gate() { release(); }
        void release() {
            // The exchange lets only the first release set the promise. A second set_value would
            // throw, and release runs at least twice here: once from the test and once from the
            // destructor.
            if (!released.exchange(true)) open.set_value();
        }
        std::atomic<bool> released{false};
    };
    auto gate = std::make_shared<Gate>();
    web.route(kCheckPath, [gate](const peers::WebRequest&) {
        gate->asked = true;
        // Bounded, because the handler itself keeps the gate alive: if the test stops early, the
        // destructor cannot release it while the route exists, and this limit ends the wait.
        gate->opened.wait_for(60s);
        return peers::WebReply::json(R"({"ischeck":"1"})");
    });
    EXPECT_TRUE(startLaunch());
    EXPECT_FALSE(app->launchFinished());
    bool ran = false;
    // A task on the main loop shows that the loop still turns. Together with "asked" it proves
    // that the main thread works on while the question is pending.
    platform::RunLoop::main().perform([&ran] { ran = true; });
    ASSERT_TRUE(runUntil([&] { return ran && gate->asked.load(); }));
    // The peer holds its answer: nothing has read the flag, the main window waits.
    EXPECT_FALSE(app->launchFinished());
    // Still the window from before the main one, so no part of the main interface has been built
    // ahead of the answer.
    EXPECT_EQ(app->window(), firstWindow);
    EXPECT_FALSE(app->menuController());

    gate->release();
    ASSERT_TRUE(runUntil([&] { return app->launchFinished(); }));
    EXPECT_TRUE(UserStatus::getGlobalUserStatus()->isCheck());
    EXPECT_EQ(defaultText("checkInfo"), "1");
    EXPECT_NE(app->window(), firstWindow);
    EXPECT_TRUE(app->menuController());
}

// A server that never answers: the launch goes on with the stored flag once the question's
// time-out ends it.
TEST_F(LaunchTest, ASlowServerLetsTheLaunchGoOnWithTheStoredFlag) {
    platform::UserDefaults::standard().setObjectForKey(Value("0"), "checkInfo");
    peers::WebReply slow = peers::WebReply::json(R"({"ischeck":"1"})");
    // The late reply says 1, while the stored flag is 0 and the flag in memory starts as true.
    // Ending with false therefore shows that the stored value was applied and the late reply was
    // not.
    slow.delay = 60s;
    web.route(kCheckPath, slow);
    UserStatus::getGlobalUserStatus()->setIsCheck(true);
    EXPECT_TRUE(startLaunch());
    EXPECT_FALSE(app->launchFinished());
    ASSERT_TRUE(runUntil([&] { return app->launchFinished(); }));
    EXPECT_FALSE(UserStatus::getGlobalUserStatus()->isCheck());
    EXPECT_EQ(defaultText("checkInfo"), "0");
    EXPECT_NE(app->window(), firstWindow);
}

// A refused question fails on the HTTP worker, not on the main thread; the stored flag holds.
TEST_F(LaunchTest, ARefusedQuestionFailsOffTheMainThread) {
    freshStart(false);
    platform::UserDefaults::standard().setObjectForKey(Value("0"), "checkInfo");
    std::mutex mutex;
    // Filled on the thread that reports the failure and read by the test, so each access holds the
    // mutex.
    std::vector<std::thread::id> failedOn;
    platform::http::setUnreachableObserver([&](const std::string& url, const std::string&) {
        std::lock_guard lock(mutex);
        // The launch sends other requests too; only a failure of the review question counts here.
        if (url.find(kCheckPath) != std::string::npos) failedOn.push_back(std::this_thread::get_id());
    });
    UserStatus::getGlobalUserStatus()->setIsCheck(true);
    EXPECT_TRUE(startLaunch());
    // Read before the loop turns and kept in a variable. The checks wait until the observer is
    // gone, because it refers to local variables and a failing assertion would leave the function
    // with it still installed.
    const bool finishedAtOnce = app->launchFinished();
    const bool finished = runUntil([&] { return app->launchFinished(); });
    platform::http::setUnreachableObserver(nullptr);
    EXPECT_FALSE(finishedAtOnce);
    ASSERT_TRUE(finished);
    EXPECT_FALSE(UserStatus::getGlobalUserStatus()->isCheck());
    std::lock_guard lock(mutex);
    ASSERT_EQ(failedOn.size(), 1u);
    // The test body runs on the main thread, so its own id is the one the failure must not carry.
    EXPECT_NE(failedOn[0], std::this_thread::get_id());
}

// The two ids come from the application folder's name: "App_123_456.app" gives 123 and 456. A path
// without that pattern gives 90509 and 0. Stored ids are kept only as a pair; with just "123"
// stored, "B_7_8.app" replaces it and yields 7 and 8.
TEST_F(LaunchTest, StoreAndReferrerIds) {
    struct Case {
        const char* name;
        const char* path;
        const char* storedStore;
        const char* storedReferrer;
        const char* store;
        const char* referrer;
    };
    const Case cases[] = {
        {"from the application folder", "/var/apps/X/App_123_456.app/corvina", nullptr, nullptr, "123", "456"},
        {"no match keeps the defaults", "/opt/corvina/bin/corvina", nullptr, nullptr, "90509", "0"},
        {"one stored key recomputes both", "/a/B_7_8.app/corvina", "123", nullptr, "7", "8"},
        {"the other stored key alone too", "/a/B_7_8.app/corvina", nullptr, "456", "7", "8"},
        {"both stored are kept", "/a/B_7_8.app/corvina", "11", "22", "11", "22"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshStart();
        auto& defaults = platform::UserDefaults::standard();
        if (c.storedStore) defaults.setObjectForKey(Value(c.storedStore), "StoreID");
        if (c.storedReferrer) defaults.setObjectForKey(Value(c.storedReferrer), "ReferrerID");
        // Set before the launch, which works the ids out from this path.
        AppDelegate::setExecutablePath(c.path);
        launch();
        EXPECT_EQ(defaultText("StoreID"), c.store);
        EXPECT_EQ(defaultText("ReferrerID"), c.referrer);
        // The event's label joins both ids with an underscore, "123_456" in the first case, and
        // may be sent only once per launch.
        EXPECT_EQ(events("store_recommendId"), std::vector<std::string>{std::string(c.store) + "_" + c.referrer});
        const auto starts = platform::services::ServiceScript::shared().calls("analytics", "start");
        ASSERT_EQ(starts.size(), 1u);
        // Searches the serialised arguments for the store id, so the check does not depend on
        // which argument carries it.
        EXPECT_EQ(starts[0].arguments.toJson().find(c.store) != std::string::npos, true);
    }
}

// Launches twice over the same stored defaults. "everLaunched" is set by the first launch,
// "firstLaunch" is true for that launch only, and the event "first_enter" must not be repeated,
// whereas the id event is sent both times.
TEST_F(LaunchTest, TheFirstLaunchIsCountedOnce) {
    AppDelegate::setExecutablePath("/a/App_3_4.app/corvina");
    launch();
    auto& defaults = platform::UserDefaults::standard();
    EXPECT_TRUE(defaults.boolForKey("everLaunched"));
    EXPECT_TRUE(defaults.boolForKey("firstLaunch"));
    EXPECT_EQ(events("first_enter"), std::vector<std::string>{"3_4"});
    // The report is sent in the background, so its arrival is awaited. This also makes sure that
    // it comes in before the second launch sends its own, which the order checked below depends
    // on.
    ASSERT_TRUE(runUntil([&] { return web.requestCount("/mobile_info_return.aspx") >= 1; }));

    relaunch();
    EXPECT_FALSE(defaults.boolForKey("firstLaunch"));
    EXPECT_EQ(events("first_enter").size(), 1u);
    EXPECT_EQ(events("store_recommendId"), (std::vector<std::string>{"3_4", "3_4"}));
    ASSERT_TRUE(runUntil([&] { return web.requestCount("/mobile_info_return.aspx") >= 2; }));
    std::vector<std::string> types;
    for (const auto& request : web.requests())
        if (request.path == "/mobile_info_return.aspx") types.push_back(request.queryValue("type").value_or(""));
    // The reports tell the launches apart by "type": 1 for the first and 2 for the later one.
    EXPECT_EQ(types, (std::vector<std::string>{"1", "2"}));
}

// Checks how the launch sets up the analytics, advertising, notification and sharing clients.
// Crash reporting has to be switched off by an explicit call; leaving the call out would fail the
// count.
TEST_F(LaunchTest, TheOutsideClientsAreStarted) {
    launch();
    auto& script = platform::services::ServiceScript::shared();
    const auto crash = script.calls("analytics", "setCrashReportEnabled");
    ASSERT_EQ(crash.size(), 1u);
    EXPECT_FALSE(crash[0].arguments["enabled"].boolValue());
    const auto tracking = script.calls("adTracking", "start");
    ASSERT_EQ(tracking.size(), 1u);
    EXPECT_NE(tracking[0].arguments.toJson().find("app store"), std::string::npos);
    auto& application = platform::ui::Application::sharedApplication();
    EXPECT_EQ(application.enabledRemoteNotificationTypes(), 7u);
    EXPECT_EQ(application.statusBarStyle(), 1);
    EXPECT_FALSE(application.isStatusBarHidden());
    EXPECT_FALSE(app->isShareSuc());
    EXPECT_EQ(app->appCon(), share);
    ASSERT_TRUE(app->sinaweib());
    // Sharing replies go to the same object that the delegate returns from appCon.
    EXPECT_EQ(app->sinaweib()->delegate(), share);
    // The two Sina clients have different keys, and incoming addresses carry these keys in their
    // schemes, so swapping them would send replies to the wrong client.
    EXPECT_EQ(app->sinaweib()->appKey(), "2917350648");
    EXPECT_EQ(app->sinaweibo()->appKey(), "6082941873");
    EXPECT_EQ(app->tenXWb()->appKey(), "572093846");
}

// Stores one record for each of the three Weibo clients and launches. The two complete ones are
// restored; the one without an expiry must leave its client signed out.
TEST_F(LaunchTest, SavedSignInsAreRestoredOnlyWhenComplete) {
    auto& defaults = platform::UserDefaults::standard();
    // One day ahead on the platform's clock, so the saved sign-in has not run out when the launch
    // reads it.
    const Value::Date expiry = platform::Clock::current().wall() + std::chrono::hours(24);
    defaults.setObjectForKey(
        Value::dictionary(
            {{"TAccokenKey", Value("tq")}, {"TExpirationKey", Value(1.5e9)}, {"TUserKey", Value("open-1")}}),
        "TWeiboAuthData");
    // This record and the next differ in the case of the first letter of their names, and their
    // inner keys differ as well. Each belongs to another Sina client, so neither the names nor the
    // keys may be unified.
    defaults.setObjectForKey(Value::dictionary({{"AccTokenKey", Value("s1")}, {"UserKey", Value("u1")}}),
                             "sinaWeiboAuthData");  // no expiry
    defaults.setObjectForKey(
        Value::dictionary(
            {{"AccessTokenKey", Value("s2")}, {"ExpirationDateKey", Value(expiry)}, {"UserIDKey", Value("u2")}}),
        "SinaWeiboAuthData");
    launch();
    EXPECT_EQ(app->tenXWb()->accessToken(), "tq");
    EXPECT_EQ(app->tenXWb()->openId(), "open-1");
    EXPECT_DOUBLE_EQ(app->tenXWb()->expireTime(), 1.5e9);
    EXPECT_FALSE(app->sinaweib()->isLoggedIn());
    EXPECT_TRUE(app->sinaweibo()->isLoggedIn());
    EXPECT_EQ(app->sinaweibo()->expirationDate(), expiry);
}

// Checks the frames of both windows and how the controllers and bars are nested. On 7.0 the first
// window starts 20 points down and is 20 points shorter; on 6.1 it fills the screen. The main
// window has the full height on both.
TEST_F(LaunchTest, TheMainWindow) {
    struct Case {
        const char* version;
        double firstWindowY;
    };
    for (const Case c : {Case{"7.0", 20}, Case{"6.1", 0}}) {
        SCOPED_TRACE(c.version);
        freshStart();
        // Set before the launch, since the windows are laid out for the version found then.
        platform::ui::Device::currentDevice().setSystemVersion(c.version);
        launch();
        const auto screen = platform::ui::Screen::mainScreen().bounds();
        EXPECT_EQ(firstWindow->frame().origin.y, c.firstWindowY);
        EXPECT_EQ(firstWindow->frame().size.height, screen.size.height - c.firstWindowY);

        auto window = app->window();
        ASSERT_TRUE(window);
        EXPECT_NE(window, firstWindow);
        EXPECT_EQ(platform::ui::Application::sharedApplication().keyWindow(), window);
        EXPECT_EQ(window->windowLevel(), 1.0);
        EXPECT_EQ(window->frame().size.height, screen.size.height);
        auto container = app->menuController();
        ASSERT_TRUE(container);
        EXPECT_EQ(window->rootViewController(), container);
        EXPECT_EQ(container->rootViewController(), tabs);
        EXPECT_EQ(container->leftViewController(), app->leftController());
        EXPECT_EQ(app->leftController()->className(), "MeunViewController");

        // The platform's bar hidden, the two bars just below the custom bar.
        EXPECT_TRUE(tabs->tabBar()->isHidden());
        auto& bars = JBInfoBarManager::sharedManager();
        ASSERT_TRUE(bars.infoBar());
        ASSERT_TRUE(bars.hangupBar());
        const auto barFrame = tabs->tabBar()->frame();
        // Made with the frame at the hidden bar's y, 50 high: each waits (hidden) with its
        // centre two heights below that y.
        for (const std::shared_ptr<platform::ui::View>& bar : {std::shared_ptr<platform::ui::View>(bars.infoBar()),
                                                               std::shared_ptr<platform::ui::View>(bars.hangupBar())}) {
            EXPECT_EQ(bar->frame().size.width, barFrame.size.width);
            EXPECT_EQ(bar->frame().size.height, 50);
            EXPECT_EQ(bar->center().y, barFrame.origin.y + 100);
        }
        const auto& subviews = tabs->view()->subviews();
        // Gives a view's position among its siblings, or the number of siblings if it is not
        // there. That is why the custom bar's position is checked against the size first.
        auto at = [&](const std::shared_ptr<platform::ui::View>& v) {
            return std::find(subviews.begin(), subviews.end(), v) - subviews.begin();
        };
        const auto custom = at(tabs->tabBarView());
        ASSERT_LT(static_cast<size_t>(custom), subviews.size());
        // Later siblings are drawn on top, so both bars lie behind the custom bar, with the
        // hang-up bar above the info bar. Another order would let a waiting bar cover the buttons.
        EXPECT_EQ(at(bars.infoBar()), custom - 2);
        EXPECT_EQ(at(bars.hangupBar()), custom - 1);
    }
}

// A push that starts the application must end in the same alert as one that arrives while it runs.
TEST_F(LaunchTest, ALaunchByAPushHandlesIt) {
    // Signed in before the launch, because a type 3 push is shown only to the user it names.
    signIn("77");
    const Value push = Value::dictionary({{"type", Value("3")},
                                          {"useridx", Value("77")},
                                          {"url", Value("http://x.example/page")},
                                          {"aps", Value::dictionary({{"alert", Value("新活动")}})}});
    // The push travels in the launch options under the remote-notification key, not through the
    // call used for a running application.
    EXPECT_TRUE(launch(Value::dictionary({{AppDelegate::kLaunchRemoteNotificationKey, push}})));
    const auto shown = alerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->title(), "Vemora");
    EXPECT_EQ(shown[0]->message(), "新活动");
}

}  // namespace
