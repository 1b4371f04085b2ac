/*
 * Keeps the loudspeaker page as one growing HTML string and reloads the web view from it after
 * each change. Notifications change the string and its count under the mutex, then queue a reload,
 * which copies the text on the main thread. When a load finishes, the page is scrolled to its
 * newest lines. Taps on the page's own links are stopped before they navigate and handed to the
 * delegate.
 */
#include "room/panels/LoudSpeakerView.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/views/Screen.h"
#include "room/panels/ChatWebPanel.h"
#include "room/road/RoomNotifications.h"
#include "shell/common/ColorHex.h"

#include <cstdlib>

namespace ui = platform::ui;

std::shared_ptr<LoudSpeakerView> LoudSpeakerView::make() { return std::make_shared<LoudSpeakerView>(); }

// loudWeb() hands out shared ownership, so the web view may outlive the panel; clearing its
// delegate keeps it from calling back into a destroyed object.
LoudSpeakerView::~LoudSpeakerView() {
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
    if (m_loudWeb) m_loudWeb->setDelegate(nullptr);
}

void LoudSpeakerView::viewDidLoad() {
    ViewController::viewDidLoad();
    const ui::Rect bounds = view()->bounds();
    m_loudWeb = ui::WebView::make(ui::Rect{0, 0, bounds.size.width, bounds.size.height});
    m_loudWeb->setBackgroundColor(hexChangeFloat("f4f5f7"));
    m_loudWeb->setOpaque(false);
    m_loudWeb->setDataDetectorTypes(0);
    auto self = std::static_pointer_cast<LoudSpeakerView>(shared_from_this());
    // The delegate pointer shares ownership with the panel but points at its WebViewDelegate base.
    // shared_from_this needs an existing shared_ptr owner, which is why this is done here and not
    // in the constructor.
    m_loudWeb->setDelegate(std::shared_ptr<ui::WebViewDelegate>(self, static_cast<ui::WebViewDelegate*>(this)));
    view()->addSubview(m_loudWeb);
    std::weak_ptr<LoudSpeakerView> weak = self;
    auto& center = platform::NotificationCenter::defaultCenter();
    // The callback takes a strong reference while it runs, so the panel cannot be destroyed
    // halfway through a line arriving on another thread.
    center.addObserver(notification::kBroadcastMessage, this, [weak](const platform::Notification& n) {
        if (auto s = weak.lock()) s->updateBroadcastMessage(n);
    });
    center.addObserver(notification::kInitBroadcastWebView, this, [weak](const platform::Notification&) {
        if (auto s = weak.lock()) s->initBroadcastWebView();
    });
    {
        std::lock_guard lock(m_mutex);
        resetPageLocked();
    }
    // The lock must be released by now: htmlStringBroadcastMessage takes the same mutex, which is
    // not recursive.
    m_loudWeb->loadHTMLStringBaseURL(htmlStringBroadcastMessage(), ChatWebPanel::baseURL());
}

void LoudSpeakerView::setPanelFrame(const ui::Rect& frame) {
    view()->setFrame(frame);
    if (m_loudWeb) m_loudWeb->setFrame(ui::Rect{0, 0, frame.size.width, frame.size.height});
}

std::string LoudSpeakerView::htmlStringBroadcastMessage() const {
    std::lock_guard lock(m_mutex);
    return m_page;
}

int LoudSpeakerView::broadcastMessageCount() const {
    std::lock_guard lock(m_mutex);
    return m_count;
}

// The caller must hold m_mutex. The script stays at the front of every new page, since the links
// in later lines call its functions.
void LoudSpeakerView::resetPageLocked() {
    m_page = m_jsCommand;
    m_count = 0;
}

void LoudSpeakerView::initBroadcastWebView() {
    {
        std::lock_guard lock(m_mutex);
        resetPageLocked();
    }
    reloadOnMain();
}

void LoudSpeakerView::updateBroadcastMessage(const platform::Notification& notification) {
    // A notification without a string is dropped uncounted, while an empty string still counts as
    // a line.
    const auto* line = notification.objectAs<std::string>();
    if (line == nullptr) return;
    {
        std::lock_guard lock(m_mutex);
        platform::logf("[htmlStringBroadcastMessage length]: {}", m_page.size());
        if (m_count >= kPageLines) resetPageLocked();
        m_page += *line;
        ++m_count;
    }
    reloadOnMain();
}

// The page is loaded with its text as it stands when the main thread gets to it.
void LoudSpeakerView::reloadOnMain() {
    std::weak_ptr<LoudSpeakerView> weak = std::static_pointer_cast<LoudSpeakerView>(shared_from_this());
    platform::RunLoop::main().perform([weak] {
        auto s = weak.lock();
        if (!s || !s->m_loudWeb) return;
        // Lines added between queueing and running are included, so several quick lines may load
        // the same full text more than once.
        s->m_loudWeb->loadHTMLStringBaseURL(s->htmlStringBroadcastMessage(), ChatWebPanel::baseURL());
    });
}

void LoudSpeakerView::webViewDidFinishLoad(ui::WebView& webView) {
    webView.stringByEvaluatingJavaScriptFromString("document.body.style.webkitTouchCallout='none'");
    const std::string height = webView.stringByEvaluatingJavaScriptFromString("document.body.scrollHeight");
    platform::logf("private webview height: {}", height);
    const double width = ui::Screen::mainScreen().bounds().size.width;
    // Shows the last 201 points: a page 1000 high is scrolled to the strip from 799 to 1000. Text
    // that is not a number reads as height 0.
    webView.scrollView()->scrollRectToVisibleAnimated(
        ui::Rect{0, static_cast<double>(std::atol(height.c_str()) - 201), width, 201}, false);
    // Only direct children of the scroll view are checked; image views nested deeper stay visible.
    for (const auto& sub : webView.scrollView()->subviews())
        if (std::dynamic_pointer_cast<ui::ImageView>(sub)) sub->setHidden(true);
}

bool LoudSpeakerView::webViewShouldStartLoadWithRequestNavigationType(ui::WebView&,
                                                                      const platform::http::Request& request,
                                                                      ui::WebViewNavigationType) {
    const std::string& address = request.url;
    constexpr std::string_view kHttp = "touch:http:";
    // A match of exactly "touch:http:" (one colon after "http") is a link of the page.
    for (size_t at = address.find("touch:http"); at != std::string::npos; at = address.find("touch:http", at + 1)) {
        // The 10 characters of "touch:http" are followed by a count of colons. "touch:http:abc"
        // gives length 11 and matches, passing "abc" on; "touch:https:" gives 10 and
        // "touch:http::abc" gives 12, so both are passed over.
        size_t end = at + 10;
        while (end < address.size() && address[end] == ':') ++end;
        if (end - at != kHttp.size()) continue;
        if (auto d = delegate())
            d->showWeb(address.size() > kHttp.size() ? address.substr(kHttp.size()) : std::string());
        // The load is refused even when the delegate has gone, so the web view never tries to open
        // the link as a page.
        return false;
    }
    return true;
}
