/*
 * Drives a web view through its public calls and checks what its delegate was asked and told, and
 * which document it ends up holding. A delegate that logs its calls stands between the view and
 * the assertions, so most checks compare that log with an expected order. Loads finish on a later
 * turn of the run loop, so the tests run the loop before reading a finished page. HTML strings
 * serve the tests without a network, while a local peer serves pages and redirects to the others.
 * The script bridge is exercised in both directions, by direct calls and by a JSON message.
 */
#include "UiTestSupport.h"

#include "peers/base/WebPeer.h"
#include "platform/ui/web/WebViewJavascriptBridge.h"

using namespace platform;
using namespace platform::ui;

namespace {

// Logs delegate calls as short strings in the order they arrive, so a test can compare a whole
// load with one list. The answer to a load request comes from a replaceable predicate.
class Recorder : public WebViewDelegate {
public:
    std::vector<std::string> events;
    std::vector<std::pair<std::string, WebViewNavigationType>> asked;
    // Read afresh on each request, so a test may swap it between loads. The default accepts
    // everything.
    std::function<bool(const std::string&)> allow = [](const std::string&) { return true; };

    bool webViewShouldStartLoadWithRequestNavigationType(WebView&, const http::Request& r,
                                                         WebViewNavigationType t) override {
        // Stored before the decision, so refused addresses are listed here too.
        asked.emplace_back(r.url, t);
        const bool ok = allow(r.url);
        events.push_back((ok ? "allow " : "refuse ") + r.url);
        return ok;
    }
    void webViewDidStartLoad(WebView&) override { events.push_back("start"); }
    void webViewDidFinishLoad(WebView& w) override { events.push_back("finish " + w.currentURL()); }
    void webViewDidFailLoadWithError(WebView&, const std::string&) override { events.push_back("fail"); }
};

// The page of the chat panels: link functions and a write function.
const char* kPage =
    "<script language=\"javascript\"> function touchSharp(param){ document.location=\"touch:sharp:\"+param; }; "
    "function touchAt(param){ document.location=\"touch:at:\"+param; }; function touchHttp(param){ "
    "document.location=\"touch:http:\"+param; };  function Onwrite(message){ document.write(message);};</script>";

class WebViewTest : public UiTest {};

}  // namespace

TEST_F(WebViewTest, RefusedAddressesNeverLoadAndScriptsAreRecordedInOrder) {
    auto web = WebView::make(Rect(0, 0, 320, 400));
    auto rec = std::make_shared<Recorder>();
    // rfind with position 0 matches only at the start, so this refuses addresses beginning with
    // "touch:" and accepts the base address of the page.
    rec->allow = [](const std::string& url) { return url.rfind("touch:", 0) != 0; };
    web->setDelegate(rec);
    web->setScriptEvaluator([](WebView& w, const std::string& script) -> std::string {
        // The opening Onwrite(" is 9 characters and the closing ") is 2, hence 11. For
        // Onwrite("ab"), of size 13, substr(9, 2) gives ab. Only the outer ends are cut, so quotes
        // inside the markup survive.
        if (script.rfind("Onwrite(\"", 0) == 0) w.writeToDocument(script.substr(9, script.size() - 11));
        if (script == "document.body.scrollHeight") return "640";
        return "";
    });
    // The delegate is asked and told of the start before this call returns; the finish needs a
    // turn of the run loop.
    web->loadHTMLStringBaseURL(kPage, "file:///bundle/");
    EXPECT_TRUE(web->isLoading());
    EXPECT_EQ(rec->events, (std::vector<std::string>{"allow file:///bundle/", "start"}));
    RunLoop::main().runOnce();
    EXPECT_FALSE(web->isLoading());
    EXPECT_EQ(rec->events.back(), "finish file:///bundle/");

    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("Onwrite(\"<span onClick=\"touchAt('1001')\">a</span><SPAN "
                                                          "onClick=\"touchHttp('Alipay')\"><A HREF=\"#\">b</A></SPAN>"
                                                          "<a href=\"page.html\">c</a>\")"),
              "");
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.body.scrollHeight"), "640");
    EXPECT_EQ(web->evaluatedScripts().size(), 2u);
    EXPECT_EQ(web->evaluatedScripts()[1], "document.body.scrollHeight");

    const auto links = web->links();
    // Clickable spans count as links alongside the plain anchor, but the "#" anchor inside the
    // second span adds no entry. The span targets are what the page's functions would assign:
    // touchAt('1001') gives "touch:at:" + "1001". The last one is resolved against the base
    // address.
    ASSERT_EQ(links.size(), 3u);
    EXPECT_EQ(links[0].target, "touch:at:1001");
    EXPECT_EQ(links[1].target, "touch:http:Alipay");
    EXPECT_EQ(links[2].target, "file:///bundle/page.html");
    EXPECT_EQ(links[2].type, WebViewNavigationType::LinkClicked);

    // A refused link: asked, never started, the document stays.
    const std::string before = web->documentHTML();
    rec->events.clear();
    // True means that a link exists at this index, not that its load was allowed.
    ASSERT_TRUE(web->tapLinkAtIndex(0));
    // The type is Other because the address comes from a script setting document.location, unlike
    // the plain anchor's LinkClicked.
    EXPECT_EQ(rec->asked.back(), std::make_pair(std::string("touch:at:1001"), WebViewNavigationType::Other));
    EXPECT_EQ(rec->events, (std::vector<std::string>{"refuse touch:at:1001"}));
    EXPECT_FALSE(web->isLoading());
    // An extra turn gives a wrongly queued load the chance to replace the document before the
    // comparison.
    RunLoop::main().runOnce();
    EXPECT_EQ(web->documentHTML(), before);
    EXPECT_FALSE(web->canGoBack());
    // Three links have indexes 0 to 2, so 3 is the first one out of range.
    EXPECT_FALSE(web->tapLinkAtIndex(3));
}

TEST_F(WebViewTest, BackAndForwardMoveThroughTheLoadedPages) {
    auto web = WebView::make();
    auto rec = std::make_shared<Recorder>();
    web->setDelegate(rec);
    web->loadHTMLStringBaseURL("<p>one</p>", "file:///a/");
    // The first page must finish before the second load begins; a pending load would be replaced,
    // leaving no page to go back to.
    RunLoop::main().runOnce();
    web->loadHTMLStringBaseURL("<p>two</p>", "file:///b/");
    RunLoop::main().runOnce();
    ASSERT_TRUE(web->canGoBack());
    web->goBack();
    RunLoop::main().runOnce();
    EXPECT_EQ(web->documentHTML(), "<p>one</p>");
    EXPECT_EQ(rec->asked.back().second, WebViewNavigationType::BackForward);
    EXPECT_TRUE(web->canGoForward());
    web->goForward();
    RunLoop::main().runOnce();
    EXPECT_EQ(web->documentHTML(), "<p>two</p>");
    // A load made while an older one is pending wins; the older never finishes.
    web->loadHTMLStringBaseURL("<p>three</p>", "");
    web->loadHTMLStringBaseURL("<p>four</p>", "");
    // Drops the requests and starts of both loads, so the list below holds only what the run loop
    // delivers. An empty base is reported as about:blank.
    rec->events.clear();
    RunLoop::main().runOnce();
    EXPECT_EQ(rec->events, (std::vector<std::string>{"finish about:blank"}));
    EXPECT_EQ(web->documentHTML(), "<p>four</p>");
}

TEST_F(WebViewTest, ResolvesRelativeAddresses) {
    struct Case {
        const char* base;
        const char* address;
        const char* expected;
    };
    // The cases cover, in order: the base's last segment and query replaced, a path from the
    // host's root, a host without a path gaining a slash, a complete address ignoring its base, a
    // "//" address borrowing only the scheme, and an empty base leaving the address as it is.
    const Case cases[] = {
        {"http://h:1/a/b.html?x=1", "c.html", "http://h:1/a/c.html"},
        {"http://h:1/a/b.html", "/root", "http://h:1/root"},
        {"http://h:1", "c", "http://h:1/c"},
        {"http://h:1/a/", "hp://exit", "hp://exit"},
        {"https://h/a", "//o/p", "https://o/p"},
        {"", "x.html", "x.html"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WebView::resolveURL(c.base, c.address), c.expected) << c.base << " " << c.address;
}

TEST_F(WebViewTest, BridgeHandlersAnswerThePageAndUnknownNamesGoToTheDefault) {
    auto web = WebView::make();
    auto rec = std::make_shared<Recorder>();
    std::vector<std::string> defaults;
    auto bridge = WebViewJavascriptBridge::bridgeForWebView(
        web, rec, [&](const Value& data, const WebViewJavascriptBridge::ResponseCallback&) {
            defaults.push_back(data["param1"].string());
        });
    Value got;
    // The handler responds before it returns, so the answer can be checked right after the call
    // without running the loop.
    bridge->registerHandler("gameAlert", [&](const Value& data, WebViewJavascriptBridge::ResponseCallback respond) {
        got = data;
        respond(Value(std::string("ok:") + data["param1"].string()));
    });
    Value params = Value::dictionary();
    params.set("param1", Value(std::string("你好")));
    Value answer;
    EXPECT_TRUE(bridge->pageCallHandler("gameAlert", params, [&](const Value& r) { answer = r; }));
    EXPECT_EQ(got["param1"].string(), "你好");
    EXPECT_EQ(answer.string(), "ok:你好");

    // False reports that no handler has this name, even though the default handler still receives
    // the data. The single entry in defaults also shows that the gameAlert call did not reach it.
    EXPECT_FALSE(bridge->pageCallHandler("noSuchHandler", params));
    EXPECT_EQ(defaults, (std::vector<std::string>{"你好"}));

    // Calls towards the page are kept for the page side to answer.
    Value pageAnswer;
    bridge->callHandler("getOrientation", Value(), [&](const Value& r) { pageAnswer = r; });
    ASSERT_EQ(bridge->pageMessages().size(), 1u);
    EXPECT_EQ(bridge->pageMessages()[0].handlerName, "getOrientation");
    // The test plays the page here: invoking the stored callback delivers the answer to the caller
    // of callHandler.
    bridge->pageMessages()[0].responseCallback(Value(std::string("1")));
    EXPECT_EQ(pageAnswer.string(), "1");

    // The bridge passes the web view's delegate calls on.
    web->loadHTMLStringBaseURL("<p/>", "");
    RunLoop::main().runOnce();
    EXPECT_EQ(rec->events, (std::vector<std::string>{"allow about:blank", "start", "finish about:blank"}));
}

namespace {
class WebViewNetTest : public UiNetTest {};
}  // namespace

TEST_F(WebViewNetTest, LoadsAddressesAndAsksBeforeEveryRedirect) {
    peers::WebPeer peer;
    peer.route("/page.html", peers::WebReply::text("<p>hi", "text/html"));
    peer.route("/guest/login", [&](const peers::WebRequest&) {
        peers::WebReply r;
        r.status = 302;
        // The address has no host, so the view must resolve it against the peer. Its query has to
        // survive into the address the delegate is asked about.
        r.headers = {{"Location", "/guest/Logining?x=1&state=abc&y=2"}};
        return r;
    });
    peer.route("/guest/Logining", peers::WebReply::text("ok", "text/html"));

    auto web = WebView::make();
    auto rec = std::make_shared<Recorder>();
    web->setDelegate(rec);
    web->loadRequest(http::get(peer.url("page.html")));
    ASSERT_TRUE(runUntil([&] { return !web->isLoading(); }));
    EXPECT_EQ(web->documentHTML(), "<p>hi");
    EXPECT_EQ(rec->events.back(), "finish " + peer.url("page.html"));

    web->loadRequest(http::get(peer.url("guest/login")));
    ASSERT_TRUE(runUntil([&] { return !web->isLoading(); }));
    // One request for page.html, one for guest/login and one for the redirect's target, which is
    // therefore at index 2.
    ASSERT_EQ(rec->asked.size(), 3u);
    EXPECT_EQ(rec->asked[2],
              std::make_pair(peer.url("guest/Logining?x=1&state=abc&y=2"), WebViewNavigationType::Other));
    EXPECT_EQ(web->documentHTML(), "ok");

    // A refused redirect fails the load; the page before it stays.
    rec->allow = [](const std::string& url) { return url.find("Logining") == std::string::npos; };
    // The search is case-sensitive: "guest/login" does not contain "Logining", so the first
    // request passes and only the redirect is refused.
    web->loadRequest(http::get(peer.url("guest/login")));
    ASSERT_TRUE(runUntil([&] { return !web->isLoading(); }));
    EXPECT_EQ(rec->events.back(), "fail");
    EXPECT_EQ(web->documentHTML(), "ok");

    // Other schemes fail.
    web->loadRequest(http::get("hp://exit"));
    ASSERT_TRUE(runUntil([&] { return !web->isLoading(); }));
    EXPECT_EQ(rec->events.back(), "fail");
}

TEST_F(WebViewNetTest, RemotePagesWithoutAnEngineAreLaidOutHereWithoutTheirScripts) {
    ASSERT_FALSE(RemotePage::maker());  // no window: nothing shows remote pages but the view itself
    peers::WebPeer peer;
    // The script would add a paragraph, change the title and then loop forever. Running it would
    // therefore keep the load from finishing, and the unchanged text and title below confirm that
    // it was skipped.
    peer.route("/notice.html",
               peers::WebReply::text(
                   "<html><head><meta charset=\"utf-8\"><title>公告</title><script>document.write('<p>写入</p>');"
                   "document.title = '改过'; for (;;) {}</script></head><body><h1>系统公告</h1>"
                   "<p>今晚十点维护</p></body></html>",
                   "text/html; charset=utf-8"));
    auto web = WebView::make(Rect(0, 0, 320, 400));
    web->loadRequest(http::get(peer.url("notice.html")));
    ASSERT_TRUE(runUntil([&] { return !web->isLoading(); }));
    EXPECT_EQ(web->remotePage(), nullptr);
    // The heading and the paragraph each end with a newline; the title and the script add nothing
    // to the shown text.
    EXPECT_EQ(web->shownText(), "系统公告\n今晚十点维护\n");
    // The program's own scripts still read the page.
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.title"), "公告");
    EXPECT_EQ(web->title(), "公告");
    // Messages a page's script would post reach the bridge's handlers.
    Value got;
    auto bridge = WebViewJavascriptBridge::bridgeForWebView(web, nullptr, nullptr);
    bridge->registerHandler("connectSocket", [&](const Value& data, const auto& respond) {
        got = data;
        respond(Value(std::string("ok")));
    });
    // Answers every script with an empty string; the reply is checked through the view's record of
    // evaluated scripts.
    web->setScriptEvaluator([](WebView&, const std::string&) { return std::string(); });
    // handlerName picks the handler, data becomes its argument, and callbackId comes back as
    // responseId, so cb_1 in the message reappears in the reply script.
    bridge->pageMessage(
        R"({"handlerName":"connectSocket","data":{"param1":"127.0.0.1","param2":9},"callbackId":"cb_1"})");
    EXPECT_EQ(got["param2"].intValue(), 9);
    // Must stop the test here, since back() on an empty vector is undefined.
    ASSERT_FALSE(web->evaluatedScripts().empty());
    EXPECT_EQ(web->evaluatedScripts().back(),
              R"(WebViewJavascriptBridge._handleMessageFromNative({"responseId":"cb_1","responseData":"ok"});)");
    bridge->pageMessage("not json");  // logged, nothing else
}
