/*
 * Shows a page in a scroll view, either laid out in process by a PageDocument or handed to a
 * RemotePage. A load begun here goes through start(), which asks the delegate, stops the load
 * before it, records history and tells the delegate; finish() or fail() then ends an in-process
 * load. stopLoading() raises a generation number, and results that carry an older one are dropped.
 * The page's scripts reach back through the callbacks set in startScripts(), to write into the
 * document or to navigate. Methods that call out hold a shared pointer to the view, as the callee
 * may release it.
 */
#include "platform/ui/web/WebView.h"

#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/web/PageDocument.h"
#include "platform/ui/web/PageScript.h"

#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Regex.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/foundation/Value.h"

#include <fmt/format.h>
#include <algorithm>

namespace platform::ui {

namespace {

// The count starts at 0 with the first request, so ten redirects are followed and the eleventh
// fails the load.
constexpr int kMaxRedirects = 10;

// Stricter than schemeOf(): a name such as "a/b:c" has no scheme here, because a slash cannot be
// part of one, while schemeOf() returns whatever stands before the first colon.
bool hasScheme(const std::string& address) {
    static const auto re = Regex::compile("^[A-Za-z][A-Za-z0-9+.-]*:");
    return re->matches(address);
}

std::string schemeOf(const std::string& address) {
    const auto colon = address.find(':');
    if (colon == std::string::npos) return {};
    std::string s = address.substr(0, colon);
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool isRemote(const std::string& address) {
    const std::string scheme = schemeOf(address);
    return scheme == "http" || scheme == "https";
}

}  // namespace

std::shared_ptr<WebView> WebView::make(const Rect& frame) {
    auto view = std::make_shared<WebView>(frame);
    // Done here and not in the constructor: scrollView() needs weak_from_this(), which is empty
    // until a shared pointer owns the view.
    view->scrollView();
    return view;
}

WebView::WebView(const Rect& frame) : View(frame), m_page(std::make_unique<PageDocument>()) {
    m_page->setOnPictureArrived([this] { sizeContent(); });
    // Its first load takes a script engine: have one made meanwhile.
    PageScript::prepareAhead();
}

WebView::~WebView() {
    if (m_call) m_call->cancel();
}

// Made on first use. The tap handler holds the view weakly, because the view owns the scroll view
// that carries the recognizer, and a shared pointer there would keep the view alive for good.
std::shared_ptr<ScrollView> WebView::scrollView() {
    if (!m_scrollView) {
        m_scrollView = ScrollView::make(bounds());
        addSubview(m_scrollView);
        std::weak_ptr<View> weak = weak_from_this();
        m_scrollView->addGestureRecognizer(
            TapGestureRecognizer::make([weak](const std::shared_ptr<GestureRecognizer>& tap) {
                auto self = std::static_pointer_cast<WebView>(weak.lock());
                if (self) self->tapPageAtPoint(tap->locationInView(self.get()));
            }));
    }
    return m_scrollView;
}

void WebView::layoutSubviews() {
    if (m_scrollView) m_scrollView->setFrame(bounds());
    sizeContent();
}

// To be called after whatever can change the page's height: a load, a write, an arrived picture or
// a new frame. The layout comes first because height() reports its result. Without a width there
// is nothing to fit, and layoutSubviews() comes back here once there is one.
void WebView::sizeContent() {
    if (bounds().width() <= 0) return;
    m_page->layout(bounds().size);
    scrollView()->setContentSize({bounds().width(), m_page->height()});
}

// Lays out before handing the page over, so that heights, boxes and tap targets match the current
// bounds. It costs little when the width and the content are unchanged.
PageDocument& WebView::page() {
    m_page->layout(bounds().size);
    return *m_page;
}

std::string WebView::shownText() { return page().shownText(); }

// Keeps the document's text in step with the laid-out page, which parses only the added part.
void WebView::writeToDocument(const std::string& html) {
    m_document += html;
    m_page->append(html);
    sizeContent();
}

// Against a base whose path and query are /a/b?x, "c" gives /a/c, "/c" replaces the whole path,
// and "?y" gives /a/b?y. An address with a scheme is returned unchanged, and one that starts with
// two slashes takes only the base's scheme. Dot segments are not folded.
std::string WebView::resolveURL(const std::string& base, const std::string& address) {
    if (address.empty()) return base;
    if (hasScheme(address) || base.empty()) return address;
    const auto schemeEnd = base.find("://");
    if (address.rfind("//", 0) == 0) return base.substr(0, base.find(':') + 1) + address;
    const size_t hostStart = schemeEnd == std::string::npos ? 0 : schemeEnd + 3;
    // A base with a host but no path gives its full length here, so that the pieces below are cut
    // at its end.
    const size_t pathStart = std::min(base.find('/', hostStart), base.size());
    if (address.front() == '/') return base.substr(0, pathStart) + address;
    std::string dir = base.substr(0, std::min(base.find_first_of("?#", pathStart), base.size()));
    if (address.front() == '#' || address.front() == '?') return dir + address;
    const auto slash = dir.rfind('/');
    // A slash before the path belongs to the "://", so the base has no directory yet and the name
    // goes below the host.
    if (slash == std::string::npos || slash < pathStart) return dir + "/" + address;
    return dir.substr(0, slash + 1) + address;
}

// Without a delegate every navigation is allowed.
bool WebView::ask(const http::Request& request, WebViewNavigationType type) {
    auto d = delegate();
    return !d || d->webViewShouldStartLoadWithRequestNavigationType(*this, request, type);
}

// The entry keeps the text itself, so a reload or a move in the history shows it again without
// fetching.
void WebView::loadHTMLStringBaseURL(const std::string& html, const std::string& baseURL) {
    CORVINA_ASSERT_MAIN_THREAD();
    Entry e;
    e.isHTML = true;
    e.html = html;
    e.base = baseURL;
    start(e, WebViewNavigationType::Other, true);
}

void WebView::loadRequest(const http::Request& request) {
    CORVINA_ASSERT_MAIN_THREAD();
    Entry e;
    e.request = request;
    start(e, WebViewNavigationType::Other, true);
}

void WebView::reload() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (m_index < 0) return;
    // A copy, because start() calls the delegate, and a load begun there can change m_history
    // under a reference.
    const Entry e = m_history[static_cast<size_t>(m_index)];
    start(e, WebViewNavigationType::Reload, false);
}

// A remote page keeps its own list, so the view's history counts only while there is none.
bool WebView::canGoBack() const { return m_remote ? m_remote->canGoBack() : m_index > 0; }

bool WebView::canGoForward() const {
    return m_remote ? m_remote->canGoForward() : m_index + 1 < static_cast<long>(m_history.size());
}

void WebView::goBack() {
    if (!canGoBack()) return;
    // The engine asks about the move itself.
    if (m_remote) return m_remote->goBack();
    // The delegate is asked before the index moves, so a refusal leaves the position as it was.
    // start() does not ask again for this type.
    const Entry e = m_history[static_cast<size_t>(m_index - 1)];
    if (!ask(e.isHTML ? http::get(e.base.empty() ? "about:blank" : e.base) : e.request,
             WebViewNavigationType::BackForward))
        return;
    --m_index;
    start(e, WebViewNavigationType::BackForward, false);
}

void WebView::goForward() {
    if (!canGoForward()) return;
    if (m_remote) return m_remote->goForward();
    // The mirror of goBack(): ask first, then move, then load without recording.
    const Entry e = m_history[static_cast<size_t>(m_index + 1)];
    if (!ask(e.isHTML ? http::get(e.base.empty() ? "about:blank" : e.base) : e.request,
             WebViewNavigationType::BackForward))
        return;
    ++m_index;
    start(e, WebViewNavigationType::BackForward, false);
}

void WebView::stopLoading() {
    CORVINA_ASSERT_MAIN_THREAD();
    // Makes results already queued on the run loop, or still to come from the call, fail their
    // generation test. Cancelling the call alone would not reach the queued ones.
    ++m_generation;
    if (m_call) m_call->cancel();
    m_call.reset();
    if (m_remote && m_loading) m_remote->stop();
    m_loading = false;
}

void WebView::start(const Entry& entry, WebViewNavigationType type, bool record) {
    http::Request request = entry.isHTML ? http::get(entry.base.empty() ? "about:blank" : entry.base) : entry.request;
    // History moves were asked about by the caller.
    if (type != WebViewNavigationType::BackForward && !ask(request, type)) return;
    // Comes after the question, so a refused navigation leaves the current load running.
    stopLoading();
    if (record) {
        // A new load drops the entries ahead of the current one: with four entries and index 1,
        // two are kept, the new one is added and the index becomes 2.
        if (m_index + 1 < static_cast<long>(m_history.size())) m_history.resize(static_cast<size_t>(m_index + 1));
        m_history.push_back(entry);
        m_index = static_cast<long>(m_history.size()) - 1;
    }
    // HTML given as text is laid out here even when its base is a web address.
    const bool remote = !entry.isHTML && isRemote(request.url) && RemotePage::maker();
    // A page shown in process ends the remote one, as title(), scripts and history moves go to
    // m_remote whenever it is set.
    if (!remote) m_remote.reset();
    m_loading = true;
    auto self = shared_from_this();
    if (auto d = delegate()) d->webViewDidStartLoad(*this);
    if (!m_loading) return;  // the delegate stopped it
    if (remote && startRemote(request, type)) return;
    // Read after stopLoading() has raised it, so that this load's results carry the current
    // number.
    const uint64_t generation = m_generation;
    std::weak_ptr<View> weak = weak_from_this();
    // Puts the result off to a later turn of the main run loop, so the delegate does not hear of
    // the end from inside the call that began the load. It is dropped if the view has gone or
    // another load has begun.
    auto later = [weak, generation](std::function<void(WebView&)> fn) {
        RunLoop::main().perform([weak, generation, fn = std::move(fn)] {
            auto w = std::static_pointer_cast<WebView>(weak.lock());
            if (w && w->m_generation == generation) fn(*w);
        });
    };
    if (entry.isHTML) {
        later([url = request.url, html = entry.html](WebView& w) { w.finish(url, html); });
        return;
    }
    const std::string scheme = schemeOf(request.url);
    if (isRemote(request.url)) {
        fetch(std::move(request), 0);
    } else if (request.url == "about:blank") {
        later([](WebView& w) { w.finish("about:blank", ""); });
    } else if (scheme == "file") {
        std::string error;
        auto data = readFile(request.url.substr(std::min(request.url.size(), size_t{7})), &error);
        if (data)
            later([url = request.url, body = std::move(*data)](WebView& w) { w.finish(url, body); });
        else
            later([error](WebView& w) { w.fail(error); });
    } else {
        later([url = request.url](WebView& w) { w.fail("unsupported URL: " + url); });
    }
}

void WebView::fetch(http::Request request, int redirects) {
    // Redirects are followed by hand in onFinish, so that the delegate is asked about each of
    // them.
    request.followRedirects = false;
    const uint64_t generation = m_generation;
    std::weak_ptr<View> weak = weak_from_this();
    // Gives null once the view has gone or the load was stopped or replaced, and the callbacks
    // then do nothing.
    auto self = [weak, generation]() -> std::shared_ptr<WebView> {
        auto w = std::static_pointer_cast<WebView>(weak.lock());
        return w && w->m_generation == generation ? w : nullptr;
    };
    const std::string url = request.url;
    m_call =
        http::start(request, {
                                 .onFailure =
                                     [self](const std::string& error) {
                                         if (auto w = self()) w->fail(error);
                                     },
                                 .onFinish =
                                     [self, url, redirects](const http::Response& response, const std::string& body) {
                                         auto w = self();
                                         if (!w) return;
                                         const std::string location = response.header("Location");
                                         if (response.status >= 300 && response.status < 400 && !location.empty()) {
                                             if (redirects >= kMaxRedirects) return w->fail("too many redirects");
                                             // Location may be relative, and is resolved against
                                             // the address of this request, not of the first one.
                                             http::Request next = http::get(resolveURL(url, location));
                                             // A redirect is a navigation the page did not ask for: "other".
                                             if (!w->ask(next, WebViewNavigationType::Other))
                                                 return w->fail("Frame load interrupted");
                                             // The generation is unchanged, as this is still the
                                             // same load; no history entry is added either.
                                             return w->fetch(std::move(next), redirects + 1);
                                         }
                                         // The false keeps the fetched page's own script blocks
                                         // from running. An engine is still made, so evaluated
                                         // scripts and onclick handlers work.
                                         w->finish(response.url.empty() ? url : response.url, body, false);
                                     },
                             });
}

// The remote page is made once and kept for later remote loads. False means the maker gave none,
// and start() goes on to fetch the address itself.
bool WebView::startRemote(const http::Request& request, WebViewNavigationType type) {
    if (!m_remote) m_remote = RemotePage::maker()(std::static_pointer_cast<WebView>(shared_from_this()), *this);
    if (!m_remote) return false;  // fetched and laid out here instead
    // Scripts and taps must no longer reach the engine of the page shown before.
    m_script.reset();
    if (type == WebViewNavigationType::Reload)
        m_remote->reload();
    else
        m_remote->load(request.url);
    return true;
}

// The address and the laid-out page are set before the scripts run, because these can ask for
// location, title and scrollHeight. The delegate hears last, when the scripts' writes are in the
// page.
void WebView::finish(const std::string& url, const std::string& document, bool runPageScripts) {
    m_call.reset();
    m_loading = false;
    m_url = url;
    m_document = document;
    m_page->load(m_document, m_url);
    sizeContent();
    auto self = shared_from_this();
    startScripts(runPageScripts);
    if (auto d = delegate()) d->webViewDidFinishLoad(*this);
}

// The address and the document are left alone, so the page shown before stays.
void WebView::fail(const std::string& error) {
    m_call.reset();
    m_loading = false;
    platform::logf("WebView: load failed: {}", error);
    auto self = shared_from_this();
    if (auto d = delegate()) d->webViewDidFailLoadWithError(*this, error);
}

bool WebView::remotePageShouldStart(const http::Request& request, WebViewNavigationType type) {
    auto self = shared_from_this();
    return ask(request, type);
}

void WebView::remotePageDidStart() {
    // start() has already set the flag and told the delegate; only a load the page began itself is
    // announced here.
    if (m_loading) return;  // the load this view started
    m_loading = true;
    auto self = shared_from_this();
    if (auto d = delegate()) d->webViewDidStartLoad(*this);
}

void WebView::remotePageDidFinish(const std::string& url) {
    m_loading = false;
    m_url = url;
    // Empties the in-process page, so that its text and links are not taken for the remote page's.
    m_document.clear();
    m_page->load("", url);
    sizeContent();
    auto self = shared_from_this();
    if (auto d = delegate()) d->webViewDidFinishLoad(*this);
}

void WebView::remotePageDidFail(const std::string& error) { fail(error); }

void WebView::remotePageMessage(const std::string& json) {
    auto self = shared_from_this();
    if (m_pageMessageHandler) m_pageMessageHandler(json);
}

// While links() tries out a handler, m_heldNavigation is set: an address is then only noted, and
// writes and titles are ignored, so the trial leaves the page unchanged. The callbacks may hold a
// plain `this`, since the view owns the engine that calls them.
void WebView::startScripts(bool runPageScripts) {
    m_scriptTitle.reset();
    PageScript::Page natives;
    natives.write = [this](const std::string& html) {
        if (!m_heldNavigation) writeToDocument(html);
    };
    natives.navigate = [this](const std::string& address) {
        if (m_heldNavigation) {
            *m_heldNavigation = address;
            return;
        }
        // Lets tapPageAtPoint() see that a handler navigated, even if the delegate then refused
        // it.
        ++m_pageNavigations;
        navigateFromPage(address);
    };
    natives.location = [this] { return m_url; };
    natives.scrollHeight = [this] { return page().height(); };
    natives.title = [this] { return title(); };
    natives.setTitle = [this](const std::string& title) {
        if (!m_heldNavigation) m_scriptTitle = title;
    };
    m_script = std::make_unique<PageScript>(std::move(natives));
    // The text is read by reference while document.write appends to the same string, so script
    // blocks that a script writes are found and run in their turn.
    if (runPageScripts) m_script->runScriptsOf(m_document);
}

std::string WebView::title() {
    if (m_remote) return m_remote->title();
    // A title set by a script wins over the parsed one until the next page is finished.
    return m_scriptTitle ? *m_scriptTitle : m_page->title();
}

// The script is noted first, whoever answers it. A set evaluator comes before the remote page, and
// that before the view's own engine; with none of them the value is "".
std::string WebView::stringByEvaluatingJavaScriptFromString(const std::string& script) {
    m_scripts.push_back(script);
    auto self = shared_from_this();
    if (m_evaluator) return m_evaluator(*this, script);
    if (m_remote) return m_remote->evaluate(script);
    return m_script ? m_script->evaluate(script) : std::string();
}

// Only a remote page without an evaluator answers later; otherwise `completion` runs before this
// returns. The script is noted here only on the remote path, as the other call notes it itself.
void WebView::evaluateJavaScript(const std::string& script, std::function<void(const std::string&)> completion) {
    if (m_remote && !m_evaluator) {
        m_scripts.push_back(script);
        m_remote->evaluateLater(script, std::move(completion));
        return;
    }
    const std::string value = stringByEvaluatingJavaScriptFromString(script);
    if (completion) completion(value);
}

// Returns whether the tap reached something. Handlers run first, and if one of them navigated, the
// link under it is not followed as well.
bool WebView::tapPageAtPoint(Point point) {
    auto self = shared_from_this();
    // The point is in the view's coordinates: a tap at y 40 with the page scrolled by 300 is
    // looked up at 340.
    const PageDocument::Target target = page().targetAt({point.x, point.y + scrollView()->contentOffset().y});
    const uint64_t before = m_pageNavigations;
    for (const std::string& handler : target.onclicks)
        if (m_script) m_script->evaluate(handler);
    if (m_pageNavigations != before) return true;
    if (!target.href || target.href->empty() || target.href->front() == '#') return !target.onclicks.empty();
    if (schemeOf(*target.href) == "javascript") {
        // Skips the 11 characters of "javascript:".
        if (m_script) m_script->evaluate(target.href->substr(11));
    } else {
        navigateFromPage(*target.href, WebViewNavigationType::LinkClicked);
    }
    return true;
}

// A remote page's links, asked of the page itself: its <a href> targets, resolved (a JSON array).
constexpr const char* kRemoteLinksScript =
    "JSON.stringify(Array.prototype.filter.call(document.querySelectorAll('a[href]'), function (a) {"
    " var h = a.getAttribute('href'); return h !== '' && h.charAt(0) !== '#' && !/^javascript:/i.test(h); })"
    ".map(function (a) { return a.href; }))";

// Text that is not a JSON array gives no links, which covers the "" of a script that failed or did
// not answer in time.
std::vector<WebView::Link> WebView::remoteLinksFrom(const std::string& json) {
    std::vector<Link> out;
    const std::optional<Value> found = Value::fromJson(json);
    if (!found || !found->isArray()) return out;
    for (const Value& target : found->arrayValue())
        out.push_back({target.stringValue(), WebViewNavigationType::LinkClicked});
    return out;
}

std::vector<WebView::Link> WebView::remoteLinks() const {
    return remoteLinksFrom(m_remote->evaluate(kRemoteLinksScript));
}

// In process, `done` runs before this returns. For a remote page it runs once the page answers,
// and not at all if the page goes first; unlike links(), this does not wait.
void WebView::findLinks(std::function<void(std::vector<Link>)> done) {
    if (!m_remote) return done(links());
    m_remote->evaluateLater(kRemoteLinksScript,
                            [done = std::move(done)](const std::string& json) { done(remoteLinksFrom(json)); });
}

// The links drawn on the laid-out page, in document order: an <a>'s address, or where an
// element's onclick handler navigates (the handler run with its navigation held back). A link
// that leads nowhere a tap would go (an anchor, a script address, a handler that does not
// navigate) is none.
std::vector<WebView::Link> WebView::links() const {
    if (m_remote) return remoteLinks();
    m_page->layout(bounds().size);
    std::vector<Link> out;
    for (const PageDocument::Link& link : m_page->links()) {
        if (!link.onclick.empty()) {
            if (!m_script) continue;
            std::optional<std::string> target;
            // Points at a local, so it must be cleared right after the handler. A handler that
            // throws does not skip that, because evaluate() catches script errors. If it navigates
            // twice, the last address counts.
            m_heldNavigation = &target;
            m_script->evaluate(link.onclick);
            m_heldNavigation = nullptr;
            if (target) out.push_back({resolveURL(m_url, *target), WebViewNavigationType::Other});
            continue;
        }
        const std::string& href = link.href;
        if (href.empty() || href.front() == '#' || schemeOf(href) == "javascript") continue;
        out.push_back({resolveURL(m_url, href), WebViewNavigationType::LinkClicked});
    }
    return out;
}

// The index counts as links() does. The address found there is loaded directly, without running
// the onclick handler again.
bool WebView::tapLinkAtIndex(size_t index) {
    const auto all = links();
    if (index >= all.size()) return false;
    navigateFromPage(all[index].target, all[index].type);
    return true;
}

// Relative addresses resolve against the page shown now. An address links() has already resolved
// to one with a scheme passes through unchanged.
void WebView::navigateFromPage(const std::string& address, WebViewNavigationType type) {
    Entry e;
    e.request = http::get(resolveURL(m_url, address));
    start(e, type, true);
}

void WebView::describeProperties(std::string& out) const {
    if (!m_url.empty()) out += fmt::format(" url=\"{}\"", m_url);
    if (m_loading) out += " loading";
    if (m_remote) out += fmt::format(" remote picture={}", m_remote->pictures());
}

}  // namespace platform::ui
