#pragma once
// The remote pages of the desktop window: while it lives, web views hand their http and https
// addresses to WebKitGTK pages (WebKitPage) made here, in one web context shared by all of them
// (made with the first page, given back with the window)
// (its views related to one another, so that they share a web process where WebKit allows it),
// each in a box on a layer over the drawn screen. Every frame the window asks for, place()
// puts each page at its web view's frame, cut to what the ancestors leave visible, or hides it
// behind its snapshot while a drawn view covers it.
//
// WebKit starts threads in this process for its processes' connections and its data store; they
// end a moment after the web context goes. end() gives the pages and the context back and waits
// for those threads and ends its allocator's, so that none is left when the program ends (the window's host does it in
// the program's end, and when it goes). WebKit's monitor of the system's memory, a thread it
// never ends, is not started: the web processes keep their own.
//
// WebKit's sandbox needs bubblewrap and user namespaces: it is used only when bubblewrap can
// run here. Without a GPU (Xvfb, Mesa's software renderer) WebKit composites in software.
// Main thread only.

#include "platform/ui/views/Geometry.h"
#include "platform/ui/web/RemotePage.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitSettings WebKitSettings;

namespace platform::ui {

class DisplayCatchUp;
class WebKitPage;
class WebView;

class WebKitPages {
public:
    // Pages go on `layer` (a GtkFixed over the drawn screen); `onPicture` is called when a
    // page has a new snapshot for the screen to draw, and when a page has told its web view
    // something the screen may have changed in answer to (its load finished: a progress box
    // over it goes).
    WebKitPages(GtkWidget* layer, std::function<void()> onPicture);
    ~WebKitPages();
    WebKitPages(const WebKitPages&) = delete;
    WebKitPages& operator=(const WebKitPages&) = delete;

    // Puts every page where its web view is (screen points to the layer's pixels by
    // `pixelsPerPoint` and `offset`).
    void place(double pixelsPerPoint, Point offset);
    size_t count() const { return m_pages.size(); }
    // The pages shown go (their web views show nothing remote until they load again), the web
    // context is given back, and GLib's main context turns until the threads WebKit started
    // since it made the context have ended, for at most `bound` (a thread left then is logged).
    // A page made afterwards starts WebKit again.
    void end(std::chrono::nanoseconds bound);
    // The pages WebKit shows on the display now.
    size_t shownCount() const;
    // Makes WebKit ready ahead of the first page, so that neither a page's making nor its first showing waits for it:
    // the sandbox's check runs on a thread of its own, then JavaScriptCore's start-up, the web context's type (WebKit
    // starts up with it), the web view's, the web context, the settings, its network process, the view the pages relate
    // to and the first page's view (with the pages' web process) are made in callbacks of GLib's loop at its lowest
    // priority, one each. The two views ask the display's server things and wait for its answers: each is made once
    // the server is known to have caught up with what the window sent it (DisplayCatchUp), not while it is still
    // busy with the window's first pictures. No page is started by it.
    void prepare();
    // Makes WebKit ready at once, as prepare() does in steps: for a window not yet shown, before the loop turns for
    // it. WebKit makes the first page's web process in one call that waits for its sandbox's bus proxy to start up
    // (40-60 ms), which no step of the loop may take.
    void prepareNow();
    // Whether prepare() or prepareNow() has made WebKit ready.
    bool isPrepared() const { return m_anchor != nullptr && !m_preparing; }

private:
    struct Step;
    void checkSandbox();
    bool prepareStep();
    // Whether the display's server has caught up since the last step that asked it things; if not, it is asked to
    // tell, and its word (or, at the latest, a bound of a quarter of a second) brings the next step.
    bool displayCaughtUp();
    std::unique_ptr<RemotePage> make(const std::shared_ptr<WebView>& view, RemotePage::Client& client);
    // A view for a page (the one made ahead, if there is one), held by the caller.
    WebKitWebView* newWebView();
    void makeContext();
    void makeAnchor();
    void adoptThreadsSinceReady();

    GtkWidget* m_layer;
    std::function<void()> m_onPicture;
    std::vector<WebKitPage*> m_pages;
    // Made with the first page: the web context every page shares, their settings, and the
    // view the others are related to (never shown).
    WebKitWebContext* m_context = nullptr;
    WebKitSettings* m_settings = nullptr;
    WebKitWebView* m_anchor = nullptr;
    WebKitWebView* m_spare = nullptr;  // made ahead by prepare() for the first page
    // The threads running before WebKit's context was made (by id).
    std::set<std::string> m_threadsBefore;
    // The threads running once prepare() had made WebKit ready, until its first page (by id).
    std::set<std::string> m_threadsWhenReady;
    // The sandbox's check for prepare(), and its answer (-1 until known).
    std::thread m_sandboxCheck;
    std::shared_ptr<std::atomic<int>> m_sandboxAnswer;
    bool m_preparing = false;         // prepare()'s steps go on (end() stops them)
    bool m_now = false;               // prepareNow() takes the steps, nothing waited for between them
    bool m_javaScriptReady = false;   // JavaScriptCore has started up
    bool m_contextTypeReady = false;  // the web context's type is made (and WebKit started up with it)
    bool m_typesReady = false;        // the web view's too
    bool m_networkStarted = false;    // the context was asked to start its network process
    bool m_spareMade = false;         // the first page's view was made ahead
    bool m_textLaidOut = false;       // GTK's text layout has laid its first line out
    // The display server's word that it caught up, asked for and not yet come (its round, to tell a late bound from
    // the next question's), and whether it came since the last step that needed it.
    std::unique_ptr<DisplayCatchUp> m_catchUp;
    unsigned m_catchUpRound = 0;
    bool m_caughtUp = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace platform::ui
