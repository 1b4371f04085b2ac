#include "platform/ui/desktop/WebKitPage.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/TurnWatch.h"
#include "platform/ui/web/WebView.h"

#include <cairo.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <array>
#include <cmath>

namespace platform::ui {

namespace {

// How far outside the window a page without content yet is kept (pixels).
constexpr int kOutside = 64;

WebViewNavigationType typeOf(WebKitNavigationType type) {
    switch (type) {
        case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED: return WebViewNavigationType::LinkClicked;
        case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED: return WebViewNavigationType::FormSubmitted;
        case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD: return WebViewNavigationType::BackForward;
        case WEBKIT_NAVIGATION_TYPE_RELOAD: return WebViewNavigationType::Reload;
        case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED: return WebViewNavigationType::FormResubmitted;
        case WEBKIT_NAVIGATION_TYPE_OTHER: break;
    }
    return WebViewNavigationType::Other;
}

// A script's value as the program reads it: "" for undefined and null.
std::string stringOf(JSCValue* value) {
    if (value == nullptr || jsc_value_is_undefined(value) || jsc_value_is_null(value)) return {};
    gchar* text = jsc_value_to_string(value);
    std::string out = text != nullptr ? text : "";
    g_free(text);
    return out;
}

// What one script call waits for; the page's answer may come after the wait gave up.
struct ScriptCall {
    bool done = false;
    std::string value;
};

}  // namespace

// WebKit's signals and callbacks, handed to the page.
struct WebKitPageSignals {
    static WebKitPage& page(gpointer data) { return *static_cast<WebKitPage*>(data); }
    // Told the web view something: its screen may have answered by changing.
    static void told(WebKitPage& self) {
        if (self.m_onTold) self.m_onTold();
    }

    static gboolean decidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer data) {
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
        const TurnWatch::Work work("WebKit signal", std::source_location::current());

        auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
        WebKitURIRequest* request = webkit_navigation_action_get_request(action);
        const char* uri = webkit_uri_request_get_uri(request);
        WebKitPage& self = page(data);
        auto view = self.view();  // the page lives while its calls run
        const bool allowed =
            self.decide(uri != nullptr ? uri : "", typeOf(webkit_navigation_action_get_navigation_type(action)),
                        webkit_navigation_action_is_redirect(action) != FALSE);
        told(self);
        if (allowed && type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
            webkit_policy_decision_use(decision);
        else
            webkit_policy_decision_ignore(decision);  // new windows stay in this page's view
        return TRUE;
    }

    static void loadChanged(WebKitWebView* web, WebKitLoadEvent event, gpointer data) {
        const TurnWatch::Work work("WebKit signal", std::source_location::current());
        WebKitPage& self = page(data);
        auto view = self.view();  // the client lives while its calls run
        if (!view) return;
        if (event == WEBKIT_LOAD_STARTED) {
            self.m_failed = false;
            self.m_client.remotePageDidStart();
        } else if (event == WEBKIT_LOAD_FINISHED && !self.m_failed) {
            self.loadFinished();
            const char* uri = webkit_web_view_get_uri(web);
            self.m_client.remotePageDidFinish(uri != nullptr ? uri : "");
        }
        told(self);
    }

    static gboolean loadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
        const TurnWatch::Work work("WebKit signal", std::source_location::current());
        WebKitPage& self = page(data);
        // A load replaced by another one, or stopped: not a failure of the page.
        if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) return TRUE;
        self.m_failed = true;
        auto view = self.view();
        if (!view) return TRUE;
        const bool refused =
            g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE);
        if (!refused) logf("WebKitPage: {} did not load: {}", uri != nullptr ? uri : "", error->message);
        self.m_client.remotePageDidFail(refused ? "Frame load interrupted" : error->message);
        told(self);
        return TRUE;  // no error page of WebKit's own
    }

    static void scriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
        const TurnWatch::Work work("WebKit signal", std::source_location::current());
        WebKitPage& self = page(data);
        auto view = self.view();
        if (!view) return;
        self.m_client.remotePageMessage(stringOf(webkit_javascript_result_get_js_value(result)));
        told(self);
    }

    // The JavaScriptCore context that answers come in stays for the program's life, like the one
    // web context the pages share. Released, it tears down its VM from a later GLib dispatch, and
    // that teardown calls shared-pointer code which resolves to the program's own copy, which a
    // sanitized build checks against types it cannot see into and stops on.
    static void keepContext(JSCValue* value) {
        static JSCContext* kept = nullptr;
        if (kept == nullptr) kept = JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)));
    }

    static void scriptDone(GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::shared_ptr<ScriptCall>> call(static_cast<std::shared_ptr<ScriptCall>*>(data));
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (value != nullptr) {
            (*call)->value = stringOf(value);
            keepContext(value);
            g_object_unref(value);
        } else {
            logf("WebKitPage: a script failed: {}", error != nullptr ? error->message : "");
        }
        if (error != nullptr) g_error_free(error);
        (*call)->done = true;
    }

    // The answer to evaluateLater(), for a page still there.
    struct LaterCall {
        std::weak_ptr<bool> alive;
        std::function<void(const std::string&)> done;
    };
    static void scriptAnswered(GObject* source, GAsyncResult* result, gpointer data) {
        const TurnWatch::Work work("WebKit script answer", std::source_location::current());
        std::unique_ptr<LaterCall> call(static_cast<LaterCall*>(data));
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
        std::string text;
        if (value != nullptr) {
            text = stringOf(value);
            keepContext(value);
            g_object_unref(value);
        } else {
            logf("WebKitPage: a script failed: {}", error != nullptr ? error->message : "");
        }
        if (error != nullptr) g_error_free(error);
        g_object_unref(source);
        if (!call->alive.expired() && call->done) call->done(text);
    }

    // The answer to askPainted(), for a page still there.
    struct PaintCheck {
        WebKitPage* page;
        std::weak_ptr<bool> alive;
        uint64_t asked;
    };
    static void paintAnswered(GObject* source, GAsyncResult* result, gpointer data) {
        const TurnWatch::Work work("WebKit signal", std::source_location::current());
        std::unique_ptr<PaintCheck> check(static_cast<PaintCheck*>(data));
        GError* error = nullptr;
        JSCValue* value =
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (value != nullptr) {
            keepContext(value);
            g_object_unref(value);
        }
        // A page that went, or cannot answer, is shown all the same: its first drawing may wait.
        if (error != nullptr) g_error_free(error);
        g_object_unref(source);
        if (!check->alive.expired()) check->page->paintedAnswered(check->asked);
    }
    static gboolean paintBoundPassed(gpointer data) {
        const auto* check = static_cast<const PaintCheck*>(data);
        if (!check->alive.expired()) check->page->paintedAnswered(check->asked);
        return G_SOURCE_REMOVE;
    }

    // What a snapshot was asked for.
    struct SnapshotCall {
        WebKitPage* page;
        std::weak_ptr<bool> alive;
        bool forCover;
        uint64_t finishedBefore;  // the page's finished loads when it was asked for
    };
    static void snapshotDone(GObject* source, GAsyncResult* result, gpointer data) {
        const TurnWatch::Work work("WebKit signal", std::source_location::current());
        std::unique_ptr<SnapshotCall> call(static_cast<SnapshotCall*>(data));
        GError* error = nullptr;
        cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (error != nullptr) {
            logf("WebKitPage: no snapshot of the page: {}", error->message);
            g_error_free(error);
        }
        if (call->alive.expired()) {
            if (surface != nullptr) cairo_surface_destroy(surface);
            return;
        }
        call->page->snapshotTaken(surface, call->forCover, call->finishedBefore);
    }
};

WebKitPage::WebKitPage(std::weak_ptr<WebView> view, Client& client, GtkWidget* box, WebKitWebView* webView)
    : m_view(std::move(view)), m_client(client), m_box(box), m_webView(webView) {
    using S = WebKitPageSignals;
    g_signal_connect(m_webView, "decide-policy", G_CALLBACK(S::decidePolicy), this);
    g_signal_connect(m_webView, "load-changed", G_CALLBACK(S::loadChanged), this);
    g_signal_connect(m_webView, "load-failed", G_CALLBACK(S::loadFailed), this);
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(m_webView);
    const std::string signal = std::string("script-message-received::") + kBridgeHandler;
    g_signal_connect(content, signal.c_str(), G_CALLBACK(S::scriptMessage), this);
}

WebKitPage::~WebKitPage() {
    if (m_onGone) m_onGone(this);
    detach();
    if (m_snapshot != nullptr) cairo_surface_destroy(m_snapshot);
}

void WebKitPage::detach() {
    if (m_webView == nullptr) return;
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(m_webView), this);
    g_signal_handlers_disconnect_by_data(m_webView, this);
    webkit_web_view_stop_loading(m_webView);
    gtk_widget_destroy(m_box);  // and the web view in it
    m_webView = nullptr;
    m_box = nullptr;
    *m_alive = false;
    m_alive = std::make_shared<bool>(true);
}

bool WebKitPage::decide(const std::string& address, WebViewNavigationType type, bool redirect) {
    auto view = this->view();
    if (!view) return false;
    // The load this page was told to start was allowed by the web view already.
    if (!redirect && !m_allowed.empty() && (address == m_allowed || address == m_allowed + "/")) {
        m_allowed.clear();
        return true;
    }
    return m_client.remotePageShouldStart(http::get(address), redirect ? WebViewNavigationType::Other : type);
}

void WebKitPage::load(const std::string& address) {
    if (m_webView == nullptr) return;
    m_allowed = address;
    webkit_web_view_load_uri(m_webView, address.c_str());
}

void WebKitPage::reload() {
    if (m_webView != nullptr) webkit_web_view_reload(m_webView);
}

void WebKitPage::stop() {
    if (m_webView != nullptr) webkit_web_view_stop_loading(m_webView);
}

bool WebKitPage::canGoBack() const { return m_webView != nullptr && webkit_web_view_can_go_back(m_webView); }
bool WebKitPage::canGoForward() const { return m_webView != nullptr && webkit_web_view_can_go_forward(m_webView); }

void WebKitPage::goBack() {
    if (m_webView != nullptr) webkit_web_view_go_back(m_webView);
}

void WebKitPage::goForward() {
    if (m_webView != nullptr) webkit_web_view_go_forward(m_webView);
}

std::string WebKitPage::title() {
    const char* title = m_webView != nullptr ? webkit_web_view_get_title(m_webView) : nullptr;
    // The view hears of a new title a moment after the page set it: the page knows it first.
    if (title == nullptr || *title == 0) return evaluate("document.title");
    return title;
}

std::string WebKitPage::evaluate(const std::string& script) {
    if (m_webView == nullptr) return {};
    const TurnWatch::Work work("WebKit script", std::source_location::current());
    auto call = std::make_shared<ScriptCall>();
    // Held by the web view until the page answers, however late.
    g_object_ref(m_webView);
    WebKitWebView* web = m_webView;
    webkit_web_view_evaluate_javascript(web, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, &WebKitPageSignals::scriptDone, new std::shared_ptr<ScriptCall>(call));
    bool late = false;
    GSource* timer = g_timeout_source_new(static_cast<guint>(kScriptTimeout.count()));
    g_source_set_callback(
        timer,
        [](gpointer flag) -> gboolean {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &late, nullptr);
    GMainContext* context = g_main_context_default();
    g_source_attach(timer, context);
    while (!call->done && !late) g_main_context_iteration(context, TRUE);
    g_source_destroy(timer);
    g_source_unref(timer);
    g_object_unref(web);
    if (!call->done) logf("WebKitPage: no answer to a script within {} ms", kScriptTimeout.count());
    return call->done ? call->value : std::string();
}

void WebKitPage::evaluateLater(const std::string& script, std::function<void(const std::string&)> done) {
    if (m_webView == nullptr) return;
    // Held by the web view until the page answers, however late.
    g_object_ref(m_webView);
    webkit_web_view_evaluate_javascript(m_webView, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, &WebKitPageSignals::scriptAnswered,
                                        new WebKitPageSignals::LaterCall{m_alive, std::move(done)});
}

void WebKitPage::place(const WebViewPlacement& placement, double pixelsPerPoint, Point offset) {
    if (m_webView == nullptr) return;
    if (!placement.covered) m_coverSnapshot = false;
    // Covered: the page stays until a snapshot of it is there to draw in its place.
    const bool waitForSnapshot = placement.shown && placement.covered && m_shown && !m_coverSnapshot;
    if (waitForSnapshot && !m_snapshotPending) takeSnapshot(true);
    // Without content yet, or before WebKit's view has the page's drawing, the page is laid out
    // and drawn outside the window.
    const bool outside = placement.shown && (!m_content || !m_painted);
    if (!placement.shown || (placement.covered && !waitForSnapshot && m_content)) {
        if (m_mapped) {
            gtk_widget_hide(m_box);
            m_painted = m_paintPending = false;
            ++m_paintAsked;  // an answer on its way tells of the page as it was
        }
        m_mapped = m_shown = false;
        return;
    }
    const auto px = [&](double v) { return static_cast<int>(std::lround(v * pixelsPerPoint)); };
    const Rect& visible = placement.visible;
    std::array<int, 8> geometry{static_cast<int>(std::lround(offset.x)) + px(visible.x()),
                                static_cast<int>(std::lround(offset.y)) + px(visible.y()),
                                px(visible.width()),
                                px(visible.height()),
                                px(placement.frame.x() - visible.x()),
                                px(placement.frame.y() - visible.y()),
                                px(placement.frame.width()),
                                px(placement.frame.height())};
    if (outside) geometry[0] = -geometry[2] - kOutside;
    if (geometry != m_geometry) {
        m_geometry = geometry;
        gtk_fixed_move(GTK_FIXED(gtk_widget_get_parent(m_box)), m_box, geometry[0], geometry[1]);
        gtk_widget_set_size_request(m_box, geometry[2], geometry[3]);
        gtk_fixed_move(GTK_FIXED(m_box), GTK_WIDGET(m_webView), geometry[4], geometry[5]);
        gtk_widget_set_size_request(GTK_WIDGET(m_webView), geometry[6], geometry[7]);
    }
    // A CSS pixel is a point.
    if (webkit_web_view_get_zoom_level(m_webView) != pixelsPerPoint)
        webkit_web_view_set_zoom_level(m_webView, pixelsPerPoint);
    if (!m_mapped) gtk_widget_show_all(m_box);
    m_mapped = true;
    m_shown = !outside;
    if (!m_painted && !m_paintPending && m_finished > 0) askPainted();
}

void WebKitPage::askPainted() {
    static constexpr const char* kTwoFrames =
        "return new Promise(done => requestAnimationFrame(() => requestAnimationFrame(() => done(true))));";
    using S = WebKitPageSignals;
    m_paintPending = true;
    const S::PaintCheck check{this, m_alive, ++m_paintAsked};
    g_object_ref(m_webView);  // held until the page answers, however late
    webkit_web_view_call_async_javascript_function(m_webView, kTwoFrames, -1, nullptr, nullptr, nullptr, nullptr,
                                                   &S::paintAnswered, new S::PaintCheck(check));
    g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(kPaintBound.count()), &S::paintBoundPassed,
                       new S::PaintCheck(check), [](gpointer data) { delete static_cast<S::PaintCheck*>(data); });
}

void WebKitPage::paintedAnswered(uint64_t asked) {
    if (asked != m_paintAsked || m_painted) return;  // stale, or answered already (the bound after the page)
    m_paintPending = false;
    m_painted = true;
    if (m_content && m_onPicture) m_onPicture();  // the next frame shows it
}

void WebKitPage::takeSnapshot(bool forCover) {
    m_snapshotPending = true;
    webkit_web_view_get_snapshot(m_webView, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
                                 &WebKitPageSignals::snapshotDone,
                                 new WebKitPageSignals::SnapshotCall{this, m_alive, forCover, m_finished});
}

void WebKitPage::loadFinished() {
    ++m_finished;
    // Asked before this load's end, the page may have gone with the load: asked again once placed.
    if (!m_painted) {
        m_paintPending = false;
        ++m_paintAsked;
    }
    if (!m_content && !m_snapshotPending && m_webView != nullptr) takeSnapshot(false);
}

void WebKitPage::snapshotTaken(cairo_surface_t* surface, bool forCover, uint64_t finishedBefore) {
    m_snapshotPending = false;
    if (forCover) m_coverSnapshot = true;  // or none to be had: the page hides all the same
    // Asked for after a load had finished, the snapshot shows the page as WebKit has drawn it
    // (none to be had: the page shows all the same); asked for before, another is.
    const bool content = !m_content && finishedBefore > 0;
    if (content) {
        m_content = true;
        logf("web pages: a page shown, drawn {} ms after it was made",
             std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_made).count());
    }
    if (surface != nullptr) {
        if (m_snapshot != nullptr) cairo_surface_destroy(m_snapshot);
        m_snapshot = surface;
        ++m_pictures;
    }
    if (!m_content && m_finished > 0 && m_webView != nullptr) takeSnapshot(false);
    if ((surface != nullptr || content) && m_onPicture) m_onPicture();
}

bool WebKitPage::draw(cairo_t* cr, const Rect& box) {
    if (m_snapshot == nullptr) return false;
    const int width = cairo_image_surface_get_width(m_snapshot);
    const int height = cairo_image_surface_get_height(m_snapshot);
    if (width <= 0 || height <= 0) return false;
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, box.width(), box.height());
    cairo_clip(cr);
    // The snapshot is of the page's visible part at the window's pixels: its width is the box's.
    const double scale = box.width() / width;
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, m_snapshot, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    return true;
}

}  // namespace platform::ui
