#pragma once
// The application object: its delegate's life cycle, windows, notifications, addresses
// opened in and out, badge, status bar, idle timer and network-activity indicator.
//
// The host (or a test) drives the life cycle: launchWithOptions, resignActive,
// enterBackground, enterForeground, becomeActive, terminate. Each calls the delegate and
// posts the matching notification ("UIApplicationDidEnterBackgroundNotification", …).
// Addresses the program opens are recorded, not followed.

#include "platform/foundation/Value.h"
#include "platform/ui/app/LocalNotification.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

class Application;
class Window;

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual bool applicationDidFinishLaunchingWithOptions(Application& /*app*/, const Value& /*options*/) {
        return true;
    }
    virtual void applicationWillResignActive(Application& /*app*/) {}
    virtual void applicationDidBecomeActive(Application& /*app*/) {}
    virtual void applicationDidEnterBackground(Application& /*app*/) {}
    virtual void applicationWillEnterForeground(Application& /*app*/) {}
    virtual void applicationWillTerminate(Application& /*app*/) {}
    virtual void applicationDidRegisterForRemoteNotificationsWithDeviceToken(Application& /*app*/,
                                                                             const std::vector<uint8_t>& /*token*/) {}
    virtual void applicationDidFailToRegisterForRemoteNotificationsWithError(Application& /*app*/,
                                                                             const std::string& /*error*/) {}
    virtual void applicationDidReceiveRemoteNotification(Application& /*app*/, const Value& /*userInfo*/) {}
    virtual void applicationDidReceiveLocalNotification(Application& /*app*/, const LocalNotification& /*n*/) {}
    virtual bool applicationHandleOpenURL(Application& /*app*/, const std::string& /*url*/) { return false; }
    virtual bool applicationOpenURLSourceApplicationAnnotation(Application& app, const std::string& url,
                                                               const std::string& /*source*/,
                                                               const Value& /*annotation*/) {
        return applicationHandleOpenURL(app, url);
    }
};

class Application {
public:
    enum class State { Active = 0, Inactive = 1, Background = 2 };

    static constexpr const char* DidFinishLaunchingNotification = "UIApplicationDidFinishLaunchingNotification";
    static constexpr const char* WillResignActiveNotification = "UIApplicationWillResignActiveNotification";
    static constexpr const char* DidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
    static constexpr const char* DidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
    static constexpr const char* WillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";
    static constexpr const char* WillTerminateNotification = "UIApplicationWillTerminateNotification";

    static Application& sharedApplication();

    // The application keeps its delegate for its whole life, as the phone's loop does.
    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::shared_ptr<ApplicationDelegate>& delegate() const { return m_delegate; }

    // Life cycle ------------------------------------------------------------------------
    State applicationState() const { return m_state; }
    bool launchWithOptions(const Value& options = Value());
    void becomeActive();
    void resignActive();
    void enterBackground();
    void enterForeground();
    void terminate();

    // Windows ---------------------------------------------------------------------------
    std::shared_ptr<Window> keyWindow() const { return m_keyWindow.lock(); }
    // Visible windows, lowest level first (equal levels in the order shown).
    std::vector<std::shared_ptr<Window>> windows() const;
    // The window of alerts, toasts and action sheets (level 2000), made on first use; it is
    // visible while it holds a view.
    std::shared_ptr<Window> alertWindow();

    // Notifications ---------------------------------------------------------------------
    void registerForRemoteNotificationTypes(unsigned types);
    unsigned enabledRemoteNotificationTypes() const { return m_remoteTypes; }
    // The push service's answers and deliveries (fed by the host or a test).
    void didRegisterForRemoteNotifications(const std::vector<uint8_t>& token);
    void didFailToRegisterForRemoteNotifications(const std::string& error);
    void receiveRemoteNotification(const Value& userInfo);
    void receiveLocalNotification(const LocalNotification& notification);
    void scheduleLocalNotification(const LocalNotification& notification);
    // Delivered to the delegate at once while active.
    void presentLocalNotificationNow(const LocalNotification& notification);
    const std::vector<LocalNotification>& scheduledLocalNotifications() const { return m_scheduled; }
    void cancelAllLocalNotifications() { m_scheduled.clear(); }

    // Addresses -------------------------------------------------------------------------
    // Records the address (an empty one is not). The phone hands it to the application that
    // opens it (the browser, the dialler, the store) and answers whether one did; nothing here
    // opens addresses: false, as the phone answers where no application takes it, and the caller
    // says so.
    bool openURL(const std::string& url);
    bool canOpenURL(const std::string& /*url*/) const { return false; }
    const std::vector<std::string>& openedURLs() const { return m_openedURLs; }
    // An address opened into this program from another.
    bool openURLFromSourceApplication(const std::string& url, const std::string& source = {},
                                      const Value& annotation = Value());

    // Chrome ----------------------------------------------------------------------------
    int applicationIconBadgeNumber() const { return m_badge; }
    void setApplicationIconBadgeNumber(int badge) { m_badge = badge < 0 ? 0 : badge; }
    bool isStatusBarHidden() const { return m_statusBarHidden; }
    void setStatusBarHidden(bool hidden, bool /*animated*/ = false) { m_statusBarHidden = hidden; }
    int statusBarStyle() const { return m_statusBarStyle; }  // 0 default, 1 light content
    void setStatusBarStyle(int style, bool /*animated*/ = false) { m_statusBarStyle = style; }
    int statusBarOrientation() const { return m_statusBarOrientation; }  // device orientation codes
    void setStatusBarOrientation(int orientation, bool /*animated*/ = false) { m_statusBarOrientation = orientation; }
    bool isIdleTimerDisabled() const { return m_idleTimerDisabled; }
    void setIdleTimerDisabled(bool disabled) { m_idleTimerDisabled = disabled; }
    bool isNetworkActivityIndicatorVisible() const { return m_networkActivity; }
    void setNetworkActivityIndicatorVisible(bool visible) { m_networkActivity = visible; }

    // Back to the state of a fresh process (tests): no delegate, no windows.
    void reset();

private:
    friend class Window;
    void addWindow(const std::shared_ptr<Window>& window);
    void removeWindow(const std::shared_ptr<Window>& window);
    void setKeyWindow(const std::shared_ptr<Window>& window) { m_keyWindow = window; }

    std::shared_ptr<ApplicationDelegate> m_delegate;
    State m_state = State::Inactive;
    bool m_launched = false;
    std::vector<std::shared_ptr<Window>> m_windows;
    std::weak_ptr<Window> m_keyWindow;
    std::shared_ptr<Window> m_alertWindow;
    unsigned m_remoteTypes = 0;
    std::vector<LocalNotification> m_scheduled;
    std::vector<std::string> m_openedURLs;
    int m_badge = 0;
    bool m_statusBarHidden = false;
    int m_statusBarStyle = 0;
    int m_statusBarOrientation = 1;
    bool m_idleTimerDisabled = false;
    bool m_networkActivity = false;
};

}  // namespace platform::ui
