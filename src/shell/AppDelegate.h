#pragma once
// The application delegate: the process-wide holder of the main window, the tab bar
// controller, the side-menu container and its menu, the share screen and the sharing
// clients, the current debate topic and the rotation switch. Screens everywhere reach it
// through AppDelegate::shared() (the platform application's delegate).
//
// The program makes it, hands it the tab bar controller (with its two tabs), the first
// window and the engine's pause and resume hooks, installs it on the application and
// launches: applicationDidFinishLaunchingWithOptions asks the web root whether the program
// runs in review mode (on the HTTP worker), settles the store and referrer ids, starts
// analytics and registers for pushes; when the answer (or its failure) is back on the main
// loop, the launch goes on with the bars over the tab bar, launch counting, the sharing
// clients, the main window and the push the program was launched by (launchFinished() holds
// from the window on). The steps of its own (the window and its bars, the launch count, the
// sharing clients) are in the part it owns, AppStartup. The push, address, WeChat and
// life-cycle entries follow.
//
// Main thread, but for currentBriskoId, allowRotation and isShareSuc, which any thread may
// read and set.

#include "core/store/ClientRecordDelegate.h"
#include "platform/services/WXApi.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/app/Application.h"
#include "shell/AppStartup.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {
class SideMenuController;
class TabBarController;
class ViewController;
class Window;
}  // namespace platform::ui
namespace platform::http {
class Call;
}  // namespace platform::http
namespace platform::services {
class SinaWeibo;
class TencentWeibo;
}  // namespace platform::services

class ClientRecord;
class IRootViewController;

class AppDelegate : public platform::ui::ApplicationDelegate,
                    public platform::services::WXApiDelegate,
                    public ClientRecordDelegate,
                    public platform::ui::AlertViewDelegate,
                    public std::enable_shared_from_this<AppDelegate> {
public:
    // Orientation masks answered to the platform.
    static constexpr unsigned kOrientationMaskPortrait = 1u << 1;
    static constexpr unsigned kOrientationMaskPortraitUpsideDown = 1u << 2;
    static constexpr unsigned kOrientationMaskLandscapeRight = 1u << 3;
    static constexpr unsigned kOrientationMaskLandscapeLeft = 1u << 4;
    static constexpr unsigned kOrientationMaskAllButUpsideDown =
        kOrientationMaskPortrait | kOrientationMaskLandscapeLeft | kOrientationMaskLandscapeRight;

    static std::shared_ptr<AppDelegate> make() { return std::make_shared<AppDelegate>(); }
    AppDelegate() = default;
    ~AppDelegate() override;  // a review-mode question still open is cancelled
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;
    // The platform application's delegate when it is an AppDelegate, else nullptr.
    static std::shared_ptr<AppDelegate> shared();

    const std::shared_ptr<platform::ui::Window>& window() const { return m_window; }
    void setWindow(std::shared_ptr<platform::ui::Window> w) { m_window = std::move(w); }
    // The two-tab controller of the hall and the offline-message list.
    const std::shared_ptr<platform::ui::TabBarController>& tabBarController() const { return m_tabBarController; }
    void setTabBarController(std::shared_ptr<platform::ui::TabBarController> c) { m_tabBarController = std::move(c); }
    // The tab bar controller's own operations; nullptr (and a log line) when it has none.
    std::shared_ptr<IRootViewController> rootViewController() const;
    // The side-menu container at the root of the window.
    const std::shared_ptr<platform::ui::SideMenuController>& menuController() const { return m_menuController; }
    void setMenuController(std::shared_ptr<platform::ui::SideMenuController> c) { m_menuController = std::move(c); }
    // The side menu (a MeunViewController).
    const std::shared_ptr<platform::ui::ViewController>& leftController() const { return m_leftController; }
    void setLeftController(std::shared_ptr<platform::ui::ViewController> c) { m_leftController = std::move(c); }
    // The one share screen.
    const std::shared_ptr<platform::ui::ViewController>& appCon() const { return m_appCon; }
    void setAppCon(std::shared_ptr<platform::ui::ViewController> c) { m_appCon = std::move(c); }
    const std::shared_ptr<platform::services::SinaWeibo>& sinaweib() const { return m_sinaweib; }
    void setSinaweib(std::shared_ptr<platform::services::SinaWeibo> c) { m_sinaweib = std::move(c); }
    const std::shared_ptr<platform::services::SinaWeibo>& sinaweibo() const { return m_sinaweibo; }
    void setSinaweibo(std::shared_ptr<platform::services::SinaWeibo> c) { m_sinaweibo = std::move(c); }
    const std::shared_ptr<platform::services::TencentWeibo>& tenXWb() const { return m_tenXWb; }
    void setTenXWb(std::shared_ptr<platform::services::TencentWeibo> c) { m_tenXWb = std::move(c); }
    // The last device-record upload.
    const std::shared_ptr<ClientRecord>& clientRecord() const { return m_clientRecord; }
    void setClientRecord(std::shared_ptr<ClientRecord> r) { m_clientRecord = std::move(r); }

    // The debate topic the user is in now ("<room>_<topic>_3"), empty when none.
    std::string currentBriskoId() const;
    void setCurrentBriskoId(std::string id);
    // While set, windows may turn to every orientation but upside-down.
    bool allowRotation() const { return m_allowRotation.load(); }
    void setAllowRotation(bool allow) { m_allowRotation.store(allow); }
    unsigned applicationSupportedInterfaceOrientationsForWindow(platform::ui::Application& app,
                                                                const platform::ui::Window* window) const;
    // The last share to WeChat succeeded.
    bool isShareSuc() const { return m_isShareSuc.load(); }
    void setIsShareSuc(bool ok) { m_isShareSuc.store(ok); }

    // ---- deployment values and what the program hands over before the launch ----------
    struct RedirectAddresses {
        std::string tencentWeibo = "http://www.corvina.cn";
        std::string sinaWeibo = "http://www.corvina.cn/sina";
        std::string secondSinaWeibo = "http://www.corvina.cn/sina2";
    };
    static RedirectAddresses redirectAddresses();
    static void setRedirectAddresses(RedirectAddresses addresses);
    // The running program's path (read from the system unless set; tests set it).
    static std::string executablePath();
    static void setExecutablePath(std::optional<std::string> path);

    // The engine application's background and foreground operations.
    void setEngineHooks(std::function<void()> pause, std::function<void()> resume) {
        m_pauseEngine = std::move(pause);
        m_resumeEngine = std::move(resume);
    }
    // The engine director's pause when the application stops being active, and its resume when
    // it is active again (the program hands the director's own over).
    void setDirectorHooks(std::function<void()> pause, std::function<void()> resume) {
        m_pauseDirector = std::move(pause);
        m_resumeDirector = std::move(resume);
    }

    // ---- start-up -------------------------------------------------------------------------
    bool applicationDidFinishLaunchingWithOptions(platform::ui::Application& app,
                                                  const platform::Value& options) override;
    // The longest the review-mode question waits for its answer.
    static constexpr auto kCheckInfoTimeout = std::chrono::seconds(5);
    // Asks the web root whether the program runs in review mode; the answer (or, when the
    // question fails or the answer is not understood, the stored flag) sets the flag, then
    // `then` runs on the main loop. The exchange runs on the HTTP worker.
    void loadChcekInfo(std::function<void()> then);
    void readCheckInfoFromLocal();
    // The launch has gone through: the review flag is known and the main window made.
    bool launchFinished() const { return m_launchFinished; }
    // Runs `done` once the launch has gone through (at once when it has).
    void whenLaunched(std::function<void()> done);
    // Settles the store and referrer ids; the store id.
    std::string readReferrer();

    // ---- pushes, addresses, WeChat, life cycle ----------------------------------------------
    static std::string serializeDeviceToken(const std::vector<uint8_t>& token);
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(platform::ui::Application& app,
                                                                     const std::vector<uint8_t>& token) override;
    void applicationDidFailToRegisterForRemoteNotificationsWithError(platform::ui::Application& app,
                                                                     const std::string& error) override;
    void applicationDidReceiveRemoteNotification(platform::ui::Application& app,
                                                 const platform::Value& userInfo) override;
    void dealRemoteNotification(const platform::Value& userInfo);
    // The offline-message sign-in an alert push asks for (also at launch).
    void signInOfflineForAlertPush(const platform::Value& userInfo);
    void applicationDidReceiveLocalNotification(platform::ui::Application& app,
                                                const platform::ui::LocalNotification& notification) override;
    bool applicationHandleOpenURL(platform::ui::Application& app, const std::string& url) override;
    bool applicationOpenURLSourceApplicationAnnotation(platform::ui::Application& app, const std::string& url,
                                                       const std::string& source,
                                                       const platform::Value& annotation) override;
    void onReq(const platform::services::BaseReq& req) override;
    void onResp(const platform::services::BaseResp& resp) override;
    void applicationWillResignActive(platform::ui::Application& app) override;
    void applicationDidEnterBackground(platform::ui::Application& app) override;
    void applicationWillEnterForeground(platform::ui::Application& app) override;
    void applicationDidBecomeActive(platform::ui::Application& app) override;
    void applicationWillTerminate(platform::ui::Application& app) override;
    void showActivity();
    void initShowLogView();

    void updateClientRecordDidFailWithError(ClientRecord& loader, const std::optional<std::string>& error) override;
    void updateClientRecordDidFinishUpdateWithResult(ClientRecord& loader,
                                                     const std::optional<std::string>& result) override;
    void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index) override;

    static constexpr const char* kLaunchRemoteNotificationKey = "UIApplicationLaunchOptionsRemoteNotificationKey";

private:
    // The launch's part that reads the review flag, once it is known.
    void finishLaunching(const platform::Value& options);
    void applyCheckInfo(const std::string& body);
    void showPushAlert(const std::string& message, std::function<void()> start);

    // The start-up's own steps: the window and its bars, the launch count, the sharing clients.
    std::unique_ptr<AppStartup> m_startup = std::make_unique<AppStartup>(*this);
    std::function<void()> m_pauseEngine;
    std::function<void()> m_resumeEngine;
    std::function<void()> m_pauseDirector;
    std::function<void()> m_resumeDirector;
    // What "启动" of the shown push alert does.
    std::weak_ptr<platform::ui::AlertView> m_pushAlert;
    std::function<void()> m_pushAlertStart;

    std::shared_ptr<platform::ui::Window> m_window;
    std::shared_ptr<platform::ui::TabBarController> m_tabBarController;
    std::shared_ptr<platform::ui::SideMenuController> m_menuController;
    std::shared_ptr<platform::ui::ViewController> m_leftController;
    std::shared_ptr<platform::ui::ViewController> m_appCon;
    std::shared_ptr<platform::services::SinaWeibo> m_sinaweib;
    std::shared_ptr<platform::services::SinaWeibo> m_sinaweibo;
    std::shared_ptr<platform::services::TencentWeibo> m_tenXWb;
    std::shared_ptr<ClientRecord> m_clientRecord;
    std::shared_ptr<platform::http::Call> m_checkCall;
    bool m_launchFinished = false;
    std::vector<std::function<void()>> m_whenLaunched;
    mutable std::mutex m_mutex;
    std::string m_currentBriskoId;
    std::atomic<bool> m_allowRotation{false};
    std::atomic<bool> m_isShareSuc{false};
};
