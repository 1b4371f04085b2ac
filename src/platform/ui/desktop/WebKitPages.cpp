#include "platform/ui/desktop/WebKitPages.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/ProcessThreads.h"
#include "platform/foundation/TurnWatch.h"
#include "platform/ui/desktop/DisplayCatchUp.h"
#include "platform/ui/desktop/WebKitAllocatorThread.h"
#include "platform/ui/desktop/WebKitPage.h"
#include "platform/ui/text/FontconfigExit.h"
#include "platform/ui/web/WebView.h"
#include "platform/ui/web/WebViewJavascriptBridge.h"
#include "platform/ui/web/WebViewPlacement.h"

#include <JavaScriptCore/JSStringRef.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <utility>

namespace platform::ui {

namespace {

// How long the window's going waits for WebKit's threads.
constexpr std::chrono::milliseconds kEndBound{500};
// How long a step that asks the display's server things waits for its word that it caught up, at most.
constexpr guint kCatchUpBoundMs = 250;

// JavaScriptCore's first virtual machine in the process sets up what every later one shares: 8-13 ms here, where a
// later one takes 1-3. WebKit makes one for the first script's answer or page message that comes in, inside a GLib
// dispatch of its own; made here first, WebKit's costs it a later one's time. Kept for the program's life, as the
// context answers come in is (WebKitPage), and for the same reason: its machine's teardown would run from a later
// dispatch.
JSCContext* g_firstJavaScriptMachine = nullptr;

// JavaScriptCore in this process holds only what the pages hand over (their scripts' answers and their messages; the
// pages' own scripts run in WebKit's web process, whose collections keep their threads). These few values are collected
// on the main thread, in the allocation that calls for a collection (a millisecond or two for such heaps): none timed
// by JavaScriptCore's timers (those ran on a collector thread of the machine's once the main thread let go of the
// heap), none concurrent, with one marker. By default a collection here started that collector thread and seven helpers
// for the process, which end only ten seconds after their last collection: a window closed within them left them
// running at the program's exit, and the window's end waited half a second for them in vain. Set once, before the
// process's first machine, whose heap reads them as it is made. The timers' switch is JavaScriptCore's own, outside its
// headers.
void collectJavaScriptOnTheMainThread() {
    static const bool set = [] {
        auto* noTimers = reinterpret_cast<void (*)()>(::dlsym(RTLD_DEFAULT, "JSDisableGCTimer"));
        if (noTimers != nullptr) noTimers();
        const bool alone = jsc_options_set_boolean("useConcurrentGC", FALSE) != FALSE;
        const bool oneMarker = jsc_options_set_uint("numberOfGCMarkers", 1) != FALSE;
        const bool done = noTimers != nullptr && alone && oneMarker;
        if (!done)
            log("web pages: JavaScriptCore may collect here on threads of its own, which outlive a window "
                "closed within ten seconds of a collection");
        return done;
    }();
    (void)set;
}

// Whether bubblewrap can make the sandbox here (containers often lack user namespaces).
bool sandboxCanRun() {
    gchar* bwrap = g_find_program_in_path("bwrap");
    if (bwrap == nullptr) return false;
    const gchar* argv[] = {bwrap, "--unshare-all", "--ro-bind", "/", "/", "true", nullptr};
    gint status = 1;
    const gboolean ran = g_spawn_sync(
        nullptr, const_cast<gchar**>(argv), nullptr,
        static_cast<GSpawnFlags>(G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL | G_SPAWN_SEARCH_PATH),
        nullptr, nullptr, nullptr, nullptr, &status, nullptr);
    g_free(bwrap);
    return ran && g_spawn_check_wait_status(status, nullptr);
}

// Whether the sandbox can run here, once known (main thread).
std::optional<bool>& sandboxAnswer() {
    static std::optional<bool> answer;
    return answer;
}

WebKitWebContext* newContext() {
    if (!sandboxAnswer()) sandboxAnswer() = sandboxCanRun();
    const bool sandbox = *sandboxAnswer();
    if (!sandbox) {
        log("web pages: bubblewrap cannot run here: WebKit's web process runs without its sandbox");
        g_setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", FALSE);
    }
    WebKitWebContext* made = webkit_web_context_new();
    webkit_web_context_set_sandbox_enabled(made, sandbox ? TRUE : FALSE);
    webkit_web_context_set_cache_model(made, WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
    return made;
}

// One step of the preparation, named for the turn watch by what it makes. True.
template <typename Make>
bool step(const char* what, Make&& make, const std::source_location& where = std::source_location::current()) {
    const TurnWatch::Work work("web pages' preparation", where, what);
    make();
    return true;
}

WebKitSettings* newSettings() {
    WebKitSettings* made = webkit_settings_new();
    // Software compositing: the window may be on Xvfb or Mesa's software renderer.
    webkit_settings_set_hardware_acceleration_policy(made, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    webkit_settings_set_javascript_can_open_windows_automatically(made, FALSE);
    return made;
}

}  // namespace

WebKitPages::WebKitPages(GtkWidget* layer, std::function<void()> onPicture)
    : m_layer(layer), m_onPicture(std::move(onPicture)) {
    // WebKit 2.42 and later draw through DMA-BUF buffers a software X server may not take.
    g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
    // Its monitor of the system's memory runs on a thread of this process it never ends.
    g_setenv("WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR", "1", FALSE);
    RemotePage::setMaker(
        [this](const std::shared_ptr<WebView>& view, RemotePage::Client& client) { return make(view, client); });
}

WebKitPages::~WebKitPages() {
    RemotePage::setMaker(nullptr);
    end(kEndBound);
    if (m_sandboxCheck.joinable()) m_sandboxCheck.join();
}

// One step of prepare(): a callback of GLib's loop at its lowest priority (it runs when nothing else is ready), for
// pages still there.
struct WebKitPages::Step {
    std::weak_ptr<bool> alive;
    WebKitPages* pages;

    // Any thread: the weak hold is taken where the pages live.
    static void later(std::weak_ptr<bool> alive, WebKitPages* pages) {
        g_idle_add_full(G_PRIORITY_LOW, &Step::run, new Step{std::move(alive), pages},
                        [](gpointer data) { delete static_cast<Step*>(data); });
    }
    static void later(WebKitPages& pages) { later(pages.m_alive, &pages); }
    static gboolean run(gpointer data) {
        const TurnWatch::Work work("web pages' preparation", std::source_location::current());
        const auto* step = static_cast<Step*>(data);
        if (!step->alive.expired() && step->pages->prepareStep()) later(*step->pages);
        return G_SOURCE_REMOVE;
    }
};

void WebKitPages::prepare() {
    if (m_context != nullptr || m_sandboxCheck.joinable() || m_preparing) return;
    m_preparing = true;
    if (sandboxAnswer()) {
        Step::later(*this);
        return;
    }
    checkSandbox();
}

// The sandbox's check starts a process and waits for it: on a thread of its own, its answer handed over to a step of
// GLib's loop.
void WebKitPages::checkSandbox() {
    auto answer = std::make_shared<std::atomic<int>>(-1);
    m_sandboxAnswer = answer;
    m_sandboxCheck = std::thread([answer, alive = std::weak_ptr<bool>(m_alive), pages = this] {
        answer->store(sandboxCanRun() ? 1 : 0);
        Step::later(alive, pages);
    });
}

void WebKitPages::prepareNow() {
    if (m_spareMade || !m_pages.empty()) return;
    // The check runs while JavaScriptCore and WebKit's types start up; the context waits for its answer.
    if (!sandboxAnswer() && !m_sandboxCheck.joinable()) checkSandbox();
    const auto start = std::chrono::steady_clock::now();
    m_preparing = true;
    m_now = true;
    while (prepareStep()) {
    }
    m_now = false;
    logf("web pages: WebKit made ready in {:.1f} ms",
         std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
}

// WebKit is made ready in steps: JavaScriptCore's start-up (its first string asks for it), its first virtual machine,
// the web context's type (WebKit starts up with it), the web view's, the web context, the settings, its network
// process, the view the pages relate to, a first line of GTK's text laid out, and the first page's view. That last one
// is the longest: WebKit starts the pages' web process with it and waits on it (its sandbox's bus proxy started and
// ready, the launch, the display's EGL set up for it), none of which it lets be split or done elsewhere. True while a
// step is left.
bool WebKitPages::prepareStep() {
    if (!m_preparing) return false;
    if (m_sandboxCheck.joinable() && !m_now) {
        if (m_sandboxAnswer->load() < 0) return false;  // its thread hands the answer over itself
        m_sandboxCheck.join();
        if (!sandboxAnswer()) sandboxAnswer() = m_sandboxAnswer->load() == 1;
        return true;
    }
    if (!m_javaScriptReady)
        return step("JavaScriptCore", [&] {
            collectJavaScriptOnTheMainThread();
            JSStringRelease(JSStringCreateWithUTF8CString(""));
            m_javaScriptReady = true;
        });
    if (!m_contextTypeReady)
        return step("web context type", [&] {
            g_type_class_unref(g_type_class_ref(WEBKIT_TYPE_WEB_CONTEXT));
            m_contextTypeReady = true;
        });
    if (!m_typesReady)
        return step("web view type", [&] {
            g_type_class_unref(g_type_class_ref(WEBKIT_TYPE_WEB_VIEW));
            m_typesReady = true;
        });
    if (m_context == nullptr) return step("web context", [&] { makeContext(); });
    if (m_settings == nullptr) return step("settings", [&] { m_settings = newSettings(); });
    if (!m_networkStarted && m_anchor == nullptr)
        return step("network process", [&] {
            // Asked to look a name up, the context starts its network process: here, not with the anchor view.
            webkit_web_context_prefetch_dns(m_context, "localhost");
            m_networkStarted = true;
        });
    if (m_anchor == nullptr) return displayCaughtUp() && step("anchor view", [&] { makeAnchor(); });
    if (!m_textLaidOut)
        return step("text layout", [&] {
            // Every web view holds a text view of GTK's, laid out in a turn of its own once it is shown. The first
            // such layout starts Pango (its fonts looked up, a thread started for them, the shaper's tables read):
            // 9-25 ms of that turn, unless a line was laid out here first, in the views' style.
            PangoLayout* layout = gtk_widget_create_pango_layout(GTK_WIDGET(m_anchor), "Text 文字");
            int width = 0, height = 0;
            pango_layout_get_size(layout, &width, &height);
            g_object_unref(layout);
            m_textLaidOut = true;
        });
    if (!m_spareMade && m_spare == nullptr && m_pages.empty())
        return displayCaughtUp() && step("first page's view", [&] {
                   m_spare = newWebView();
                   m_spareMade = true;
               });
    if (g_firstJavaScriptMachine == nullptr)
        return step("JavaScriptCore's first machine", [] { g_firstJavaScriptMachine = jsc_context_new(); });
    step("thread list", [&] {  // a step of its own: two files read for each thread
        if (m_spare != nullptr)
            for (const auto& thread : processThreads()) m_threadsWhenReady.insert(thread.id);
    });
    m_preparing = false;
    return false;
}

bool WebKitPages::displayCaughtUp() {
    if (m_now) return true;  // the window is not shown yet: the server has none of its pictures to make
    if (m_caughtUp) {
        m_caughtUp = false;
        m_catchUp.reset();
        ++m_catchUpRound;  // the bound's timer, if left, is for a question answered
        return true;
    }
    if (m_catchUp) return false;  // asked: its word or the bound brings the next step
    const unsigned round = ++m_catchUpRound;
    const auto caughtUp = [alive = std::weak_ptr<bool>(m_alive), pages = this, round] {
        if (alive.expired() || pages->m_catchUpRound != round || pages->m_caughtUp || !pages->m_preparing) return;
        pages->m_caughtUp = true;
        Step::later(*pages);
    };
    m_catchUp = DisplayCatchUp::ask(m_layer, caughtUp);
    if (!m_catchUp) return true;  // no display server to wait for
    g_timeout_add_full(
        G_PRIORITY_LOW, kCatchUpBoundMs,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        new std::function<void()>(caughtUp), [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    return false;
}

void WebKitPages::end(std::chrono::nanoseconds bound) {
    m_preparing = false;
    m_catchUp.reset();
    m_caughtUp = false;
    ++m_catchUpRound;
    if (m_sandboxCheck.joinable()) m_sandboxCheck.join();
    adoptThreadsSinceReady();
    for (WebKitPage* page : m_pages) {
        page->setOnGone(nullptr);
        page->detach();
    }
    m_pages.clear();
    if (m_context == nullptr) return;
    if (m_spare != nullptr) gtk_widget_destroy(GTK_WIDGET(m_spare));
    g_clear_object(&m_spare);
    g_clear_object(&m_anchor);
    g_clear_object(&m_settings);
    g_clear_object(&m_context);
    m_networkStarted = false;
    m_spareMade = false;
    // WebKit's threads are named by it; the program's own (named as the program is) and the
    // toolkit's are not waited for.
    const std::string program = [] {
        for (const auto& thread : processThreads())
            if (thread.id == std::to_string(::getpid())) return thread.name;
        return std::string();
    }();
    const auto left = [&] {
        std::vector<ProcessThread> threads;
        for (auto& thread : processThreads())
            if (!m_threadsBefore.count(thread.id) && thread.name != program && !isToolkitThread(thread.name) &&
                !LibraryThreads::isLibraryThread(thread.id))
                threads.push_back(std::move(thread));
        return threads;
    };
    const auto deadline = std::chrono::steady_clock::now() + bound;
    std::vector<ProcessThread> waiting = left();
    while (!waiting.empty() && std::chrono::steady_clock::now() < deadline) {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        g_usleep(2000);
        waiting = left();
    }
    if (!waiting.empty())
        logf("web pages: WebKit's threads still running after its context went: {}", describeThreads(waiting));
    m_threadsBefore.clear();
    webkitallocator::suspendThread();
}

void WebKitPages::makeContext() {
    collectJavaScriptOnTheMainThread();
    webkitallocator::resumeThread();
    if (m_sandboxCheck.joinable()) m_sandboxCheck.join();
    if (!sandboxAnswer() && m_sandboxAnswer && m_sandboxAnswer->load() >= 0)
        sandboxAnswer() = m_sandboxAnswer->load() == 1;
    for (const auto& thread : processThreads()) m_threadsBefore.insert(thread.id);
    fontconfigexit::keepToTheEnd();  // WebKit holds fontconfig's caches to the end
    m_context = newContext();
}

void WebKitPages::makeAnchor() {
    if (m_settings == nullptr) m_settings = newSettings();
    m_anchor =
        WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", m_context, "settings", m_settings, nullptr));
    g_object_ref_sink(m_anchor);
}

WebKitWebView* WebKitPages::newWebView() {
    if (m_spare != nullptr) return std::exchange(m_spare, nullptr);
    if (m_context == nullptr) makeContext();
    if (m_anchor == nullptr) makeAnchor();
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler(content, WebKitPage::kBridgeHandler);
    WebKitUserScript* bridge =
        webkit_user_script_new(WebViewJavascriptBridge::pageScript(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, bridge);
    webkit_user_script_unref(bridge);
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", m_anchor, "settings", m_settings,
                                              "user-content-manager", content, nullptr));
    g_object_ref_sink(view);
    g_object_unref(content);
    return view;
}

// Made ahead, WebKit started its threads while it was made ready: the threads started from then until its first
// page (or its end) are the program's own, not waited for at its end.
void WebKitPages::adoptThreadsSinceReady() {
    if (m_threadsWhenReady.empty()) return;
    for (const auto& thread : processThreads())
        if (!m_threadsWhenReady.count(thread.id)) m_threadsBefore.insert(thread.id);
    m_threadsWhenReady.clear();
}

std::unique_ptr<RemotePage> WebKitPages::make(const std::shared_ptr<WebView>& view, RemotePage::Client& client) {
    adoptThreadsSinceReady();
    WebKitWebView* web = newWebView();
    GtkWidget* box = gtk_fixed_new();
    gtk_widget_set_has_window(box, TRUE);  // the box's window cuts the page to the visible part
    gtk_fixed_put(GTK_FIXED(box), GTK_WIDGET(web), 0, 0);
    g_object_unref(web);  // the box holds it
    gtk_fixed_put(GTK_FIXED(m_layer), box, 0, 0);
    gtk_widget_set_no_show_all(box, FALSE);
    auto page = std::make_unique<WebKitPage>(view, client, box, web);
    page->setOnPicture(m_onPicture);
    page->setOnTold(m_onPicture);
    std::weak_ptr<bool> alive = m_alive;
    page->setOnGone([this, alive](WebKitPage* gone) {
        if (alive.expired()) return;
        std::erase(m_pages, gone);
    });
    m_pages.push_back(page.get());
    if (m_onPicture) m_onPicture();  // the next frame places it
    return page;
}

size_t WebKitPages::shownCount() const {
    return static_cast<size_t>(
        std::count_if(m_pages.begin(), m_pages.end(), [](const WebKitPage* page) { return page->isShown(); }));
}

void WebKitPages::place(double pixelsPerPoint, Point offset) {
    const std::vector<WebKitPage*> pages = m_pages;
    for (WebKitPage* page : pages) {
        auto view = page->view();
        page->place(view ? WebViewPlacement::of(*view, view->scrollView()->contentInset().top) : WebViewPlacement{},
                    pixelsPerPoint, offset);
    }
}

}  // namespace platform::ui
