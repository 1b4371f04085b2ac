#pragma once
// A remote page of a web view shown by WebKitGTK in the desktop window (made by WebKitPages,
// which owns the shared web context and places the page every frame). The WebKit view sits in
// a box of its own over the drawn screen at the web view's frame, the box cut to what the web
// view's ancestors and the screen leave visible; the page is zoomed so that a CSS pixel is a
// point. While a drawn view covers it, the box is hidden and the renderer draws a snapshot of
// the page taken when the cover came.
//
// WebKit's view is white until its web process has drawn the page: a new page is kept off the
// display (its box mapped outside the window, at its size, so that WebKit lays it out and draws
// it all the same) until its first load has finished and a snapshot of it, taken then, is there
// for the renderer to draw beneath it; the drawn screen, with the web view's placeholder, shows
// until then (a load that fails keeps it).
//
// WebKit's view drawn in the window for the first time since it was mapped, before its web
// process has sent it the page's drawing, asks for that drawing and waits for it inside the
// window's expose. So a page mapped (new, or back from behind a cover) stays outside until the
// page has also been through two animation frames since: the drawing of the first one has come
// in before the page's answer does, in the order the web process sent them. A page that does
// not answer within kPaintBound (its scripts broke animation frames) shows all the same.
//
// Every navigation the page would start (links, forms, scripts, redirects, history moves)
// goes to should-start-load (WebKit's navigation policy decisions); loads this page was told
// to start were allowed already. evaluate() answers synchronously by serving GLib in a nested
// loop for at most kScriptTimeout ("" when the page does not answer in time): the program's own
// calls use evaluateLater(), which never waits. Messages the page's script posts to the
// "corvinaBridge" handler reach the client. Main thread only.

#include "platform/ui/web/RemotePage.h"
#include "platform/ui/web/WebViewPlacement.h"

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _cairo_surface cairo_surface_t;

namespace platform::ui {

class WebKitPages;

class WebKitPage final : public RemotePage {
public:
    static constexpr std::chrono::milliseconds kScriptTimeout{1000};
    static constexpr std::chrono::milliseconds kPaintBound{1000};
    static constexpr const char* kBridgeHandler = "corvinaBridge";

    // `box` holds `webView`; both are owned by the page from here on.
    WebKitPage(std::weak_ptr<WebView> view, Client& client, GtkWidget* box, WebKitWebView* webView);
    ~WebKitPage() override;
    WebKitPage(const WebKitPage&) = delete;
    WebKitPage& operator=(const WebKitPage&) = delete;

    void load(const std::string& address) override;
    void reload() override;
    void stop() override;
    bool canGoBack() const override;
    bool canGoForward() const override;
    void goBack() override;
    void goForward() override;
    std::string evaluate(const std::string& script) override;
    void evaluateLater(const std::string& script, std::function<void(const std::string&)> done) override;
    std::string title() override;
    bool draw(cairo_t* cr, const Rect& box) override;
    uint64_t pictures() const override { return m_pictures; }
    bool hasContent() const override { return m_content; }
    bool drawingContent() const override { return !m_content && m_finished > 0; }

    // The host's side --------------------------------------------------------------------
    std::shared_ptr<WebView> view() const { return m_view.lock(); }
    GtkWidget* box() const { return m_box; }
    // Whether WebKit's view of the page is on the display (not hidden behind a snapshot, nor
    // kept off it until the page has content).
    bool isShown() const { return m_shown; }
    // Shows the page where `placement` says (screen points to window pixels by
    // `pixelsPerPoint` and `offset`), or hides it behind its snapshot.
    void place(const WebViewPlacement& placement, double pixelsPerPoint, Point offset);
    // The window is going: the widgets go with it and the page answers nothing from here on.
    void detach();
    // What to call when the page has a new snapshot to draw.
    void setOnPicture(std::function<void()> onPicture) { m_onPicture = std::move(onPicture); }
    // What to call after the page told its web view something (a load started, finished or
    // failed, a navigation to decide, a message): the screen may have changed in answer, from
    // within GLib's dispatch, where the run loop does not see it.
    void setOnTold(std::function<void()> onTold) { m_onTold = std::move(onTold); }
    // What to call when the page goes.
    void setOnGone(std::function<void(WebKitPage*)> onGone) { m_onGone = std::move(onGone); }

private:
    friend struct WebKitPageSignals;
    // A snapshot of the page for a cover over it (`forCover`) or for its first content.
    void takeSnapshot(bool forCover);
    // Asks the page to answer after two animation frames (see the top), and hears the answer to
    // the asking numbered `asked`.
    void askPainted();
    void paintedAnswered(uint64_t asked);
    void snapshotTaken(cairo_surface_t* surface, bool forCover, uint64_t finishedBefore);
    // Its load finished: the page has content once a snapshot taken from now on is there.
    void loadFinished();
    bool decide(const std::string& address, WebViewNavigationType type, bool redirect);

    std::weak_ptr<WebView> m_view;
    Client& m_client;
    GtkWidget* m_box;
    WebKitWebView* m_webView;
    std::string m_allowed;  // the address of the load this page was told to start
    bool m_failed = false;
    bool m_shown = false;   // on the display
    bool m_mapped = false;  // the box is shown, on the display or outside the window
    bool m_snapshotPending = false;
    bool m_coverSnapshot = false;  // a snapshot was taken since the page was last uncovered
    // The page's first content: loads finished, and whether a snapshot taken after one came.
    uint64_t m_finished = 0;
    bool m_content = false;
    // Whether WebKit's view has the page's drawing since the box was last mapped; the number of
    // the last asking (a later mapping or load makes earlier answers stale), and whether it is
    // unanswered.
    bool m_painted = false;
    uint64_t m_paintAsked = 0;
    bool m_paintPending = false;
    std::chrono::steady_clock::time_point m_made = std::chrono::steady_clock::now();
    std::array<int, 8> m_geometry{};  // the box's place and size, the page's within it (pixels)
    cairo_surface_t* m_snapshot = nullptr;
    uint64_t m_pictures = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::function<void()> m_onPicture;
    std::function<void()> m_onTold;
    std::function<void(WebKitPage*)> m_onGone;
};

}  // namespace platform::ui
