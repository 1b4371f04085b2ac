// The in-app web page against pages of the loopback web peer: back through the history,
// close at any depth, the title from the page, the analytics count and a failed load.

#include "core/CoreTexts.h"
#include "core/web/InterWebView.h"
#include "peers/base/WebPeer.h"
#include "platform/services/ServiceScript.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/testing/UiTesting.h"
#include "platform/ui/web/WebView.h"
#include "shell/ScreenTestSupport.h"

using namespace platform::ui;

namespace {
// The page holds exactly one link, the one tapLink follows at index 0. The link is relative, so it
// resolves against the address of the page showing it. An empty title still writes the title tags,
// with nothing between them.
std::string page(const std::string& title, const std::string& link) {
    return "<html><head><title>" + title + "</title></head><body><a href=\"" + link + "\">next</a></body></html>";
}
}  // namespace

class InterWebViewTest : public ScreenTest {
protected:
    // The three pages link in a ring, a to b to c and back to a, and b has an empty title so that
    // a test can see what the screen does with one.
    InterWebViewTest() {
        web.route("/a.html", peers::WebReply::text(page("第一页", "b.html"), "text/html; charset=utf-8"));
        web.route("/b.html", peers::WebReply::text(page("", "c.html"), "text/html; charset=utf-8"));
        web.route("/c.html", peers::WebReply::text(page("第三页", "a.html"), "text/html; charset=utf-8"));
        screen = InterWebView::initWithNibNameBundle();
    }

    // Shows the page presented over a root screen and loads the first page.
    void present(bool webBack) {
        root = std::make_shared<ViewController>();
        base = showInNavigation(root);
        screen->setIsWebBack(webBack);
        screen->setIsPresent(true);
        nav = NavigationController::initWithRootViewController(screen);
        root->presentViewControllerAnimatedCompletion(nav, false);
        drain();
        // Answers only the script that asks for the title, by cutting it out of the page's HTML;
        // any other script gets an empty string. It is installed before the first load so that the
        // first page's title can be read too.
        screen->webView()->setScriptEvaluator([](WebView& view, const std::string& script) -> std::string {
            if (script != "document.title") return {};
            const std::string html = view.documentHTML();
            const auto open = html.find("<title>");
            if (open == std::string::npos) return {};
            // Seven is the length of the opening tag. In b.html that tag is found at 12, so the
            // text starts at 19; the closing tag is also at 19, and the title comes out empty.
            const auto start = open + 7;
            const auto close = html.find("</title>", start);
            return close == std::string::npos ? std::string() : html.substr(start, close - start);
        });
        load(web.baseUrl() + "a.html");
    }
    // Returns once loading has ended, whether it succeeded or failed. A failed assert here leaves
    // only this helper, not the test that called it.
    void load(const std::string& url) {
        screen->loadInterWeb(url);
        ASSERT_TRUE(runUntil([&] { return !screen->webView()->isLoading(); }));
    }
    void tapLink() {
        ASSERT_TRUE(screen->webView()->tapLinkAtIndex(0));
        ASSERT_TRUE(runUntil([&] { return !screen->webView()->isLoading(); }));
    }
    // Asked of the navigation controller although its root did the presenting; null means the page
    // has been dismissed.
    std::shared_ptr<ViewController> presented() const { return base->presentedViewController(); }
    std::string title() const { return screen->navigationItem().title(); }
    size_t opens() const {
        size_t n = 0;
        // The comparison adds 1 for a matching event and 0 for others, so unrelated analytics
        // calls do not disturb the count.
        for (const auto& call : platform::services::ServiceScript::shared().calls("analytics"))
            n += call.arguments["eventId"].string() == "Inter_webopen";
        return n;
    }

    // Declared first and so destroyed last: the peer outlives the screen that loads from it.
    peers::WebPeer web;
    std::shared_ptr<InterWebView> screen;
    std::shared_ptr<ViewController> root;
    std::shared_ptr<NavigationController> base;
    std::shared_ptr<NavigationController> nav;
};

TEST_F(InterWebViewTest, BackWalksTheHistoryAndTitleFollowsThePage) {
    present(true);
    EXPECT_EQ(screen->supportedInterfaceOrientations(), InterfaceOrientationMask::Portrait);
    EXPECT_EQ(title(), "第一页");
    EXPECT_EQ(nav->navigationBar()->titleColor(), Color::whiteColor());  // readable on the blue bar
    // The progress view must be gone once the load has ended.
    EXPECT_TRUE(UiTesting::findByTag(InterWebView::kProgressViewTag).empty());
    tapLink();
    EXPECT_EQ(title(), "第一页");  // an empty page title keeps the last one
    tapLink();
    EXPECT_EQ(title(), "第三页");
    // The history is now a, b, c, so this back and the next one move within the web view and leave
    // the screen presented.
    screen->backAction();
    ASSERT_TRUE(runUntil([&] { return !screen->webView()->isLoading(); }));
    EXPECT_EQ(screen->webView()->currentURL(), web.baseUrl() + "b.html");
    EXPECT_NE(presented(), nullptr);
    screen->backAction();
    ASSERT_TRUE(runUntil([&] { return !screen->webView()->isLoading(); }));
    EXPECT_EQ(screen->webView()->currentURL(), web.baseUrl() + "a.html");
    // The first page has nothing before it, so the same action now dismisses the screen.
    screen->backAction();
    drain();
    EXPECT_EQ(presented(), nullptr);
}

TEST_F(InterWebViewTest, CloseDismissesAtAnyDepth) {
    present(true);
    tapLink();
    EXPECT_TRUE(screen->webView()->canGoBack());
    EXPECT_NE(presented(), nullptr);
    // Unlike back, close ignores the history: b.html could still go back to a.html, yet one press
    // dismisses.
    screen->rightBtnAction();
    drain();
    EXPECT_EQ(presented(), nullptr);
}

TEST_F(InterWebViewTest, EachLoadCountsOneOpen) {
    present(false);
    const auto calls = platform::services::ServiceScript::shared().calls("analytics");
    ASSERT_EQ(opens(), 1u);
    EXPECT_EQ(calls[0].arguments["label"].string(), "IOS打开内嵌Web页面");
    // Following a link inside the page is not an open; only a load through loadInterWeb adds to
    // the count.
    tapLink();
    EXPECT_EQ(opens(), 1u);
    load(web.baseUrl() + "c.html");
    EXPECT_EQ(opens(), 2u);
}

TEST_F(InterWebViewTest, FailedLoadShowsTheToastAndTitle) {
    present(false);
    load(std::string(kNowhere) + "missing.html");
    EXPECT_EQ(title(), texts::kPageFailedTitle);
    EXPECT_FALSE(UiTesting::findByText(texts::kPageFailedToast).empty());
    EXPECT_TRUE(UiTesting::findByTag(InterWebView::kProgressViewTag).empty());
    // A failed load leaves the screen up, and the user closes it.
    EXPECT_NE(presented(), nullptr);
}
