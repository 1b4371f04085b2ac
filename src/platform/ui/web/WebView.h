#pragma once
// A web view for the pages the program writes itself. It keeps the document it loaded (an
// HTML text with its base address, or the body of an address fetched through platform::http),
// lays it out and draws it with litehtml (PageDocument), runs its scripts in an embedded
// JavaScript engine with the little DOM those pages use (PageScript), asks its delegate before
// every load, reports start, finish and failure, and keeps a back and forward list. Scripts
// asked of it run in the page's engine, or through an evaluator a test provides instead;
// every script it is asked to evaluate is recorded in order.
//
// A tap on the page runs the onclick handlers of the element under it, innermost first; when
// none of them navigated, the link around it (not a "#" one) is followed as "link clicked".
//
// Links: the document's <a href> targets (taps are "link clicked") and onClick calls of
// page functions of the form `function f(p){ document.location="prefix"+p; }` (taps go
// to prefix + argument, navigation type "other"), in document order. Tapping one goes
// through should-start-load like any other load.
//
// Loads finish on the main run loop after the call that started them, as a browser's do.
//
// Remote pages (http and https addresses) go to a browser engine when one is installed
// (RemotePage: the desktop window's WebKit); it then asks should-start-load for every
// navigation, answers scripts, the title and the back and forward list. Without one they are
// fetched through platform::http and laid out here like the others, but their own scripts do
// not run (the engine has no time limit, and a remote page is not ours): scripts the program
// evaluates run against the page's little DOM (document.title and the rest).

#include "platform/foundation/ThreadCheck.h"
#include "platform/http/Http.h"
#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/web/RemotePage.h"

#include <functional>
#include <memory>
#include <optional>

namespace platform::ui {

class PageDocument;
class PageScript;
class WebView;

enum class WebViewNavigationType {
    LinkClicked = 0,
    FormSubmitted = 1,
    BackForward = 2,
    Reload = 3,
    FormResubmitted = 4,
    Other = 5
};

class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    virtual bool webViewShouldStartLoadWithRequestNavigationType(WebView& /*webView*/, const http::Request& /*request*/,
                                                                 WebViewNavigationType /*type*/) {
        return true;
    }
    virtual void webViewDidStartLoad(WebView& /*webView*/) {}
    virtual void webViewDidFinishLoad(WebView& /*webView*/) {}
    virtual void webViewDidFailLoadWithError(WebView& /*webView*/, const std::string& /*error*/) {}
};

class WebView : public View, private RemotePage::Client {
public:
    using ScriptEvaluator = std::function<std::string(WebView& webView, const std::string& script)>;
    struct Link {
        std::string target;  // the address a tap opens (resolved against the base)
        WebViewNavigationType type = WebViewNavigationType::LinkClicked;
    };

    static std::shared_ptr<WebView> make(const Rect& frame = {});
    explicit WebView(const Rect& frame = {});
    ~WebView() override;

    std::shared_ptr<WebViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<WebViewDelegate>& delegate) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_delegate = delegate;
    }
    std::shared_ptr<ScrollView> scrollView();

    void loadHTMLStringBaseURL(const std::string& html, const std::string& baseURL);
    void loadRequest(const http::Request& request);
    void reload();
    void stopLoading();
    bool isLoading() const { return m_loading; }
    bool canGoBack() const;
    bool canGoForward() const;
    void goBack();
    void goForward();

    // The address of the document shown (its base address for an HTML text).
    const std::string& currentURL() const { return m_url; }
    const std::string& documentHTML() const { return m_document; }
    // document.write: appends to the document and lays the page out again.
    void writeToDocument(const std::string& html);
    // The document as litehtml lays it out at the view's width (what the renderer draws).
    PageDocument& page();
    // The text the page shows, line by line.
    std::string shownText();

    // Scripts ---------------------------------------------------------------------------
    std::string stringByEvaluatingJavaScriptFromString(const std::string& script);
    void setScriptEvaluator(ScriptEvaluator evaluator) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_evaluator = std::move(evaluator);
    }
    const std::vector<std::string>& evaluatedScripts() const { return m_scripts; }
    // The script run as stringByEvaluatingJavaScriptFromString runs it, without waiting for a
    // remote page's answer (its engine works apart from the main loop): `completion` (may be
    // empty) gets the value when it comes, on the main thread; at once for a page laid out here.
    void evaluateJavaScript(const std::string& script, std::function<void(const std::string&)> completion = nullptr);
    void clearEvaluatedScripts() { m_scripts.clear(); }

    // The title the page's script set, or else the document's <title>.
    std::string title();
    // What the page's script posts to the program (a remote page's bridge messages, JSON).
    void setPageMessageHandler(std::function<void(const std::string& json)> handler) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_pageMessageHandler = std::move(handler);
    }
    // The engine showing the remote page, when one does (null in process).
    RemotePage* remotePage() const { return m_remote.get(); }

    // Links (of a remote page in a browser engine: its <a href> targets, asked of the page) --
    // Taps the page at `point` (the view's coordinates); false when nothing there answers.
    bool tapPageAtPoint(Point point);
    std::vector<Link> links() const;
    // The links as links() gives them, handed to `done` on the main thread: a remote page is asked without waiting
    // (its answer comes through the run loop, never after the page has gone); a page laid out here answers at once.
    void findLinks(std::function<void(std::vector<Link>)> done);
    // Taps the link `index` of links(); false when there is none.
    bool tapLinkAtIndex(size_t index);
    // Follows `link` (one of links()) as a tap on it does.
    void followLink(const Link& link) { navigateFromPage(link.target, link.type); }
    // A navigation the page itself starts (a script setting document.location, a form).
    void navigateFromPage(const std::string& address, WebViewNavigationType type = WebViewNavigationType::Other);

    bool scalesPageToFit() const { return m_scalesPageToFit; }
    void setScalesPageToFit(bool scales) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_scalesPageToFit = scales;
    }
    unsigned dataDetectorTypes() const { return m_dataDetectors; }
    void setDataDetectorTypes(unsigned types) {
        CORVINA_ASSERT_MAIN_THREAD();
        m_dataDetectors = types;
    }

    // Resolves `address` against `base` (absolute addresses and other schemes stay).
    static std::string resolveURL(const std::string& base, const std::string& address);

    void layoutSubviews() override;
    std::string className() const override { return "WebView"; }

protected:
    void describeProperties(std::string& out) const override;

private:
    struct Entry {
        bool isHTML = false;
        std::string html;
        std::string base;
        http::Request request;
    };
    bool ask(const http::Request& request, WebViewNavigationType type);
    bool startRemote(const http::Request& request, WebViewNavigationType type);
    std::vector<Link> remoteLinks() const;
    static std::vector<Link> remoteLinksFrom(const std::string& json);
    void start(const Entry& entry, WebViewNavigationType type, bool record);
    void fetch(http::Request request, int redirects);
    void finish(const std::string& url, const std::string& document, bool runPageScripts = true);
    bool remotePageShouldStart(const http::Request& request, WebViewNavigationType type) override;
    void remotePageDidStart() override;
    void remotePageDidFinish(const std::string& url) override;
    void remotePageDidFail(const std::string& error) override;
    void remotePageMessage(const std::string& json) override;
    void fail(const std::string& error);

    std::weak_ptr<WebViewDelegate> m_delegate;
    std::shared_ptr<ScrollView> m_scrollView;
    std::vector<Entry> m_history;
    long m_index = -1;
    std::string m_url;
    std::string m_document;
    std::unique_ptr<PageDocument> m_page;
    std::unique_ptr<PageScript> m_script;
    std::optional<std::string> m_scriptTitle;
    uint64_t m_pageNavigations = 0;  // navigations the page's scripts started
    // While links() runs a link's onclick handler to learn where it leads: the navigation it
    // asks for lands here instead, and what it writes or titles is dropped.
    mutable std::optional<std::string>* m_heldNavigation = nullptr;
    void startScripts(bool runPageScripts);
    // The scroll view's content size: the laid-out page's height.
    void sizeContent();
    bool m_loading = false;
    uint64_t m_generation = 0;  // a newer load makes an older one's results stale
    http::CallPtr m_call;
    std::vector<std::string> m_scripts;
    ScriptEvaluator m_evaluator;
    std::unique_ptr<RemotePage> m_remote;
    std::function<void(const std::string&)> m_pageMessageHandler;
    bool m_scalesPageToFit = false;
    unsigned m_dataDetectors = 0;
};

}  // namespace platform::ui
