/*
 * Runs the application's state machine and keeps its list of visible windows. A life-cycle call
 * checks the current state, stores the new one, tells the delegate and then posts the
 * notification, so observers hear of a change after the delegate has. Going to the background and
 * coming back both pass through Inactive. Windows enter and leave the list through
 * Window::setVisible, while the alert window is also held separately so that it outlives its
 * hidden spells.
 */
#include "platform/ui/app/Application.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/text/Keyboard.h"
#include "platform/ui/views/Screen.h"

#include <algorithm>

namespace platform::ui {

namespace {
void postApp(const char* name) { NotificationCenter::defaultCenter().post(name, &Application::sharedApplication()); }
}  // namespace

Application& Application::sharedApplication() {
    static Application app;
    return app;
}

// Works once until reset: a second call returns false without reaching the delegate. The
// delegate's answer is passed back to the caller but does not stop the activation.
bool Application::launchWithOptions(const Value& options) {
    if (m_launched) {
        platform::log("Application: already launched");
        return false;
    }
    m_launched = true;
    m_state = State::Inactive;
    bool ok = true;
    // The local copy keeps the delegate alive through the call even if it installs another one
    // meanwhile.
    if (auto d = m_delegate) ok = d->applicationDidFinishLaunchingWithOptions(*this, options);
    postApp(DidFinishLaunchingNotification);
    becomeActive();
    return ok;
}

void Application::becomeActive() {
    if (m_state == State::Active) return;
    // Set before the delegate is called, so it reads the new state and a nested becomeActive
    // returns at once.
    m_state = State::Active;
    if (auto d = m_delegate) d->applicationDidBecomeActive(*this);
    postApp(DidBecomeActiveNotification);
}

void Application::resignActive() {
    if (m_state != State::Active) return;
    m_state = State::Inactive;
    if (auto d = m_delegate) d->applicationWillResignActive(*this);
    postApp(WillResignActiveNotification);
}

void Application::enterBackground() {
    if (m_state == State::Background) return;
    // From Active this gives the resign-active call and notification first; from Inactive it does
    // nothing.
    resignActive();
    m_state = State::Background;
    // windows() returns a copy, so touch handlers that show or hide a window do not disturb this
    // loop.
    for (const auto& w : windows()) w->cancelAllTouches();
    if (auto d = m_delegate) d->applicationDidEnterBackground(*this);
    postApp(DidEnterBackgroundNotification);
}

void Application::enterForeground() {
    if (m_state != State::Background) return;
    // Leaving Background lands on Inactive, so the delegate sees that state in its foreground
    // call; becomeActive then completes the way to Active.
    m_state = State::Inactive;
    if (auto d = m_delegate) d->applicationWillEnterForeground(*this);
    postApp(WillEnterForegroundNotification);
    becomeActive();
}

void Application::terminate() {
    if (auto d = m_delegate) d->applicationWillTerminate(*this);
    postApp(WillTerminateNotification);
}

std::vector<std::shared_ptr<Window>> Application::windows() const {
    auto out = m_windows;
    // Sorts the copy, so m_windows keeps the order of showing and a changed level counts from the
    // next call. Levels 2000, 0, 1000 come out as 0, 1000, 2000.
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return a->windowLevel() < b->windowLevel(); });
    return out;
}

std::shared_ptr<Window> Application::alertWindow() {
    // The member keeps the window while it is hidden, when removeWindow has dropped it from the
    // list.
    if (!m_alertWindow) {
        m_alertWindow = Window::make(Screen::mainScreen().bounds());
        m_alertWindow->setWindowLevel(Window::LevelAlert);
        m_alertWindow->setBackgroundColor(std::nullopt);
        m_alertWindow->setVisibleWhileHoldingViews(true);
    }
    return m_alertWindow;
}

void Application::addWindow(const std::shared_ptr<Window>& window) {
    if (std::find(m_windows.begin(), m_windows.end(), window) == m_windows.end()) m_windows.push_back(window);
}

void Application::removeWindow(const std::shared_ptr<Window>& window) {
    std::erase(m_windows, window);
    // Only the departing window gives up key status; no other window is made key in its place.
    if (m_keyWindow.lock() == window) m_keyWindow.reset();
}

void Application::registerForRemoteNotificationTypes(unsigned types) { m_remoteTypes = types; }

void Application::didRegisterForRemoteNotifications(const std::vector<uint8_t>& token) {
    if (auto d = m_delegate) d->applicationDidRegisterForRemoteNotificationsWithDeviceToken(*this, token);
}

void Application::didFailToRegisterForRemoteNotifications(const std::string& error) {
    if (auto d = m_delegate) d->applicationDidFailToRegisterForRemoteNotificationsWithError(*this, error);
}

void Application::receiveRemoteNotification(const Value& userInfo) {
    if (auto d = m_delegate) d->applicationDidReceiveRemoteNotification(*this, userInfo);
}

void Application::receiveLocalNotification(const LocalNotification& notification) {
    if (auto d = m_delegate) d->applicationDidReceiveLocalNotification(*this, notification);
}

void Application::scheduleLocalNotification(const LocalNotification& notification) {
    m_scheduled.push_back(notification);
}

void Application::presentLocalNotificationNow(const LocalNotification& notification) {
    if (m_state == State::Active) receiveLocalNotification(notification);
}

bool Application::openURL(const std::string& url) {
    if (!url.empty()) m_openedURLs.push_back(url);
    return false;
}

bool Application::openURLFromSourceApplication(const std::string& url, const std::string& source,
                                               const Value& annotation) {
    // A delegate that does not override this call gets the address through
    // applicationHandleOpenURL instead.
    if (auto d = m_delegate) return d->applicationOpenURLSourceApplicationAnnotation(*this, url, source, annotation);
    return false;
}

void Application::reset() {
    // Windows are let go without appearance calls: their screens may be gone already.
    Keyboard::reset();
    *this = Application();
}

}  // namespace platform::ui
