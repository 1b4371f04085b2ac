#pragma once
// The application delegate's own start-up steps (those the platform does not call): the main
// window laid out with the information and hang-up bars over the tab bar, the launch counted
// and reported, and the sharing clients made with their saved sign-ins. Owned by the delegate
// (AppDelegate), which it never outlives; it fills the delegate's properties through their
// setters.
//
// Threads: main thread only (checked on the entry points).

class AppDelegate;

class AppStartup final {
public:
    explicit AppStartup(AppDelegate& app) : m_app(app) {}
    AppStartup(const AppStartup&) = delete;
    AppStartup& operator=(const AppStartup&) = delete;

    // The window (made when the program handed none) on black, moved under the status bar
    // from system 7 on; the tab bar controller's view in it with its system tab bar hidden and
    // the bars inserted below the custom tab bar.
    void layOutMainWindow();
    // The first launch or a later one, counted and reported.
    void countLaunch();
    // The Tencent Weibo client, the share screen and the two Sina Weibo clients.
    void makeSharingClients();

private:
    AppDelegate& m_app;
};
