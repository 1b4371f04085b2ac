#pragma once
// The screen tests' fixture: every test starts from a fresh application, keyboard, screen and
// device, a signed-out session without rooms or saved accounts, empty user defaults, an empty
// screen registry, the outside services scripted (and recording), the network reachable, the
// web roots pointed at a closed loopback port, and a manual clock.
//
//   #include "shell/ScreenTestSupport.h"
//   struct MyScreenTest : ScreenTest {};
//   TEST_F(MyScreenTest, ...) {
//       auto nav = showInNavigation(MyScreen::make());
//       ASSERT_TRUE(runUntil([&] { return ...; }));
//   }

#include "core/login/AutoLogin.h"
#include "core/login/EventCount.h"
#include "core/session/ServiceRoots.h"
#include "core/session/UserStatus.h"
#include "core/store/PDataBase.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/http/Http.h"
#include "platform/http/Reachability.h"
#include "platform/services/ServiceScript.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/text/Keyboard.h"
#include "platform/ui/views/Screen.h"
#include "shell/ScreenRegistry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace screentest {

// A screen made by name that a test only needs to find by that name.
class NamedScreen : public platform::ui::ViewController {
public:
    explicit NamedScreen(std::string name) : m_name(std::move(name)) {}
    std::string className() const override { return m_name; }

private:
    std::string m_name;
};

}  // namespace screentest

class ScreenTest : public ::testing::Test {
protected:
    // Where the web roots point unless a test sets its peer: nothing listens there.
    static constexpr const char* kNowhere = "http://127.0.0.1:9/";

    ScreenTest() { reset(); }
    ~ScreenTest() override {
        platform::RunLoop::main().runOnce();
        // A request the last turn started (the peers are gone by now, so it fails at once) ends
        // here: none reaches into the next case, and none is left holding its caller at exit.
        platform::RunLoop::main().runUntil([] { return platform::http::runningRequests() == 0; },
                                           std::chrono::seconds(5));
        window.reset();
        reset();
        platform::Reachability::shared().clearStatus();
    }

    static void reset() {
        platform::ui::Application::sharedApplication().reset();
        platform::ui::Keyboard::reset();
        platform::ui::Screen::mainScreen().reset();
        platform::ui::Device::currentDevice().reset();
        platform::ui::NavigationBar::setDefaultBackgroundImage(nullptr);

        auto status = UserStatus::getGlobalUserStatus();
        status->setIsLogin(false);
        status->setIsGuest(false);
        status->setIsVIP(false);
        status->setIsTest(false);
        status->setIsCheck(false);
        status->setUserid(std::nullopt);
        status->setUsername(std::nullopt);
        status->setPassword(std::nullopt);
        status->setNickname(std::nullopt);
        status->setFaceImageUrl(std::nullopt);
        status->setSelRoom(nullptr);
        status->setEnterRoom(nullptr);
        status->setHangupAnchorView(nullptr);
        status->setBaseConfig(nullptr);
        status->setDicRefroomInfo(platform::Value());  // a sign-in's referrer room
        AutoLogin::getAutoLogin()->setDelegate(nullptr);

        PDataBase store;
        store.open();
        for (const auto& saved : store.getLoginHistory()) store.deleteLoginByUID(saved.uid);
        store.close();

        auto& defaults = platform::UserDefaults::standard();
        for (const auto& key : defaults.dictionaryRepresentation().dictionaryValue().keys())
            defaults.removeObjectForKey(key);

        ScreenRegistry::reset();
        auto& script = platform::services::ServiceScript::shared();
        script.reset();
        script.setEnabled(true);
        platform::Reachability::shared().setStatus(platform::Reachability::Status::ReachableViaWiFi);

        ServiceRoots::reset();
        ServiceRoots::setWebRoot(kNowhere);
        ServiceRoots::setConfigHost(kNowhere);
        ServiceRoots::setPictureHost(kNowhere);
        ServiceRoots::setSiteRoot(kNowhere);
        ServiceRoots::setOAuthHost(kNowhere);
        ServiceRoots::setPaymentRoot(kNowhere);
        ServiceRoots::setAvatarRoot(kNowhere);
        EventCount::setAdAttributionHost(kNowhere);
    }

    void advance(double seconds) {
        platform::RunLoop::main().advance(
            std::chrono::duration_cast<platform::Nanos>(std::chrono::duration<double>(seconds)));
    }

    // Runs the main loop until `predicate` holds. The manual clock does not move by itself,
    // so the wait is bounded in real time: a watchdog stops the loop after `bound`.
    static bool runUntil(const std::function<bool()>& predicate,
                         std::chrono::milliseconds bound = std::chrono::seconds(20)) {
        std::mutex mutex;
        std::condition_variable cv;
        bool done = false;
        bool fired = false;
        std::thread watchdog([&] {
            std::unique_lock lock(mutex);
            if (!cv.wait_for(lock, bound, [&] { return done; })) {
                fired = true;
                platform::RunLoop::main().stop();
            }
        });
        const bool held = platform::RunLoop::main().runUntil(predicate, std::chrono::hours(24 * 365));
        {
            std::lock_guard lock(mutex);
            done = true;
        }
        cv.notify_all();
        watchdog.join();
        return held || (!fired && predicate());
    }

    // Runs whatever is ready on the main loop now.
    static void drain() {
        while (platform::RunLoop::main().runOnce()) {
        }
    }

    // `root` inside a navigation controller that is the root of a visible key window.
    std::shared_ptr<platform::ui::NavigationController> showInNavigation(
        const std::shared_ptr<platform::ui::ViewController>& root) {
        auto navigation = platform::ui::NavigationController::initWithRootViewController(root);
        show(navigation);
        return navigation;
    }

    // `controller` as the root of a visible key window.
    void show(const std::shared_ptr<platform::ui::ViewController>& controller) {
        window = platform::ui::Window::make(platform::ui::Screen::mainScreen().bounds());
        window->setRootViewController(controller);
        window->makeKeyAndVisible();
    }

    platform::ScopedManualClock clock;
    std::shared_ptr<platform::ui::Window> window;
};
