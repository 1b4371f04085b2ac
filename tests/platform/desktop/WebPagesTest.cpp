// Remote pages in WebKit over the desktop window (an Xvfb server of its own): the payment page
// loads from the loopback web server, its "pay" link leads through the redirect whose result
// address should-start-load catches and refuses; the game page's script calls the program
// through the bridge and is called back with "connectSocketSuccess();", and the try service's
// lobby seats a player at the game clicked through the X server; a drawn view over a
// page hides WebKit's view behind a snapshot of the page, and a page covered while it loads
// shows when the cover goes on its load's end; a new page shows its web view's placeholder, never
// WebKit's white, until WebKit has drawn it; synchronous script calls are answered within their
// bound; WebKit's view drawn on the display never waits there for its web process's drawing, and
// a page whose scripts broke animation frames shows all the same.
#include "game/HPlatformViewController.h"
#include "peers/base/RefusingPort.h"
#include "peers/base/WebPeer.h"
#include "peers/demo/DemoService.h"
#include "peers/game/GamePeer.h"
#include "peers/web/PaymentPageRoutes.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ProcessThreads.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/desktop/DesktopWindow.h"
#include "platform/ui/desktop/WebKitAllocatorThread.h"
#include "platform/ui/desktop/WebKitPage.h"
#include "platform/ui/text/Keyboard.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/Screen.h"
#include "platform/ui/web/WebView.h"
#include "support/Wait.h"

#include "XTools.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <dlfcn.h>
#include <gtk/gtk.h>
#include <jsc/jsc.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>

using namespace platform::ui;
using testsupport::runUntil;

namespace {

class Recorder : public WebViewDelegate {
public:
    std::vector<std::pair<std::string, WebViewNavigationType>> asked;
    std::vector<std::string> events;
    std::string refuse;  // addresses holding this are refused

    bool webViewShouldStartLoadWithRequestNavigationType(WebView&, const platform::http::Request& r,
                                                         WebViewNavigationType t) override {
        asked.emplace_back(r.url, t);
        return refuse.empty() || r.url.find(refuse) == std::string::npos;
    }
    void webViewDidStartLoad(WebView&) override { events.push_back("start"); }
    void webViewDidFinishLoad(WebView& w) override {
        events.push_back("finish " + w.currentURL());
        if (onFinish) onFinish();
    }
    std::function<void()> onFinish;  // what the screen does once its page has loaded
    void webViewDidFailLoadWithError(WebView&, const std::string& error) override { events.push_back("fail " + error); }
    bool finished() const { return !events.empty() && events.back().starts_with("finish"); }
    bool askedFor(std::string_view part) const {
        return std::any_of(asked.begin(), asked.end(),
                           [&](const auto& a) { return a.first.find(part) != std::string::npos; });
    }
};

class WebPagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Application::sharedApplication().reset();
        Keyboard::reset();
        root = std::make_shared<ViewController>();
        window = Window::make(Screen::mainScreen().bounds());
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        root->view()->setBackgroundColor(Color::whiteColor());
        std::string error;
        host = DesktopWindow::open("corvina web pages test", &error);
        ASSERT_TRUE(host) << error;
        ASSERT_TRUE(runUntil([&] { return host->framesShown() > 0 && host->isIdle(); }));
    }
    void TearDown() override {
        host.reset();
        window.reset();
        root.reset();
        Application::sharedApplication().reset();
        Keyboard::reset();
    }

    // A web view on the root screen below a 64-point bar, its delegate the recorder.
    std::shared_ptr<WebView> webView() {
        auto web = WebView::make(Rect(0, 64, 320, Screen::mainScreen().bounds().height() - 64));
        web->setDelegate(recorder);
        root->view()->addSubview(web);
        return web;
    }
    Rgba pixelAt(Point point) {
        const auto file = std::filesystem::temp_directory_path() / fmt::format("web-pages-{}.png", ::getpid());
        EXPECT_TRUE(host->writePng(file));
        auto image = Image::imageWithContentsOfFile(file);
        std::filesystem::remove(file);
        return image ? image->pixelAt(static_cast<int>(point.x * 2), static_cast<int>(point.y * 2)) : Rgba{};
    }

    peers::WebPeer web;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<ViewController> root;
    std::shared_ptr<Window> window;
    std::unique_ptr<DesktopWindow> host;
};

}  // namespace

TEST_F(WebPagesTest, PaymentPageLoadsAndItsResultAddressIsCaughtBeforeItLoads) {
    peers::PaymentPageRoutes pages(web);
    pages.setResult("PayResult.aspx?nStatus=1&uid=5&amount=30");
    recorder->refuse = peers::PaymentPageRoutes::kResultPath;
    auto page = webView();
    const std::string coins = web.url(peers::PaymentPageRoutes::kCoinsPath);
    page->loadRequest(platform::http::get(coins));
    ASSERT_TRUE(runUntil([&] { return recorder->finished(); }))
        << fmt::format("{}", fmt::join(recorder->events, " | "));
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"start", "finish " + coins}));
    ASSERT_NE(page->remotePage(), nullptr);
    EXPECT_EQ(host->webPages(), 1u);
    EXPECT_EQ(page->title(), "充值");
    EXPECT_EQ(page->stringByEvaluatingJavaScriptFromString("document.title"), "充值");
    EXPECT_FALSE(page->canGoBack());

    // The page's links, asked of it: the two ways to pay.
    const auto links = page->links();
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].target, web.url(peers::PaymentPageRoutes::kPayPath));
    EXPECT_EQ(links[1].target, web.url("MobilePay/pay.aspx?way=alipay"));
    // Asked without waiting, the page answers through the run loop (no loop nested in the call), the same links.
    std::optional<std::vector<WebView::Link>> found;
    page->findLinks([&](std::vector<WebView::Link> answer) { found = std::move(answer); });
    EXPECT_FALSE(found.has_value());
    ASSERT_TRUE(runUntil([&] { return found.has_value(); }));
    ASSERT_EQ(found->size(), links.size());
    for (size_t i = 0; i < links.size(); ++i) EXPECT_EQ((*found)[i].target, links[i].target);

    // The pay link, followed as a person's tap is: asked as a link, then its redirect to the
    // result, which is refused and ends the load.
    recorder->events.clear();
    page->stringByEvaluatingJavaScriptFromString("document.querySelector('a[href=\"pay.aspx\"]').click()");
    ASSERT_TRUE(runUntil([&] { return recorder->askedFor(peers::PaymentPageRoutes::kResultPath); }));
    ASSERT_TRUE(runUntil([&] { return !page->isLoading(); }));
    const auto pay = std::find_if(recorder->asked.begin(), recorder->asked.end(), [](const auto& a) {
        return a.first.find(peers::PaymentPageRoutes::kPayPath) != std::string::npos;
    });
    ASSERT_NE(pay, recorder->asked.end());
    EXPECT_EQ(pay->second, WebViewNavigationType::LinkClicked);
    EXPECT_EQ(recorder->asked.back(), std::make_pair(web.url("MobilePay/PayResult.aspx?nStatus=1&uid=5&amount=30"),
                                                     WebViewNavigationType::Other));
    EXPECT_EQ(recorder->events.back(), "fail Frame load interrupted");
    EXPECT_EQ(page->title(), "充值");  // the result page never loaded
    const auto requests = web.requests();
    EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
                            [](const auto& r) { return r.path == peers::PaymentPageRoutes::kResultPath; }),
              0);
}

// WebKit made ready ahead of the first page (its sandbox's check on a thread, its context, anchor view and the first
// page's view in turns of their own): no page is started by it, and the first page made afterwards loads in that
// context.
TEST_F(WebPagesTest, WebKitMadeReadyAheadServesTheFirstPage) {
    host->prepareWebPages();
    ASSERT_TRUE(runUntil([&] { return host->webPagesPrepared(); }));
    EXPECT_EQ(host->webPages(), 0u);
    peers::PaymentPageRoutes pages(web);
    auto page = webView();
    const std::string coins = web.url(peers::PaymentPageRoutes::kCoinsPath);
    page->loadRequest(platform::http::get(coins));
    ASSERT_TRUE(runUntil([&] { return recorder->finished(); }))
        << fmt::format("{}", fmt::join(recorder->events, " | "));
    EXPECT_EQ(host->webPages(), 1u);
    EXPECT_EQ(page->title(), "充值");
}

// A window that makes WebKit ready before it shows has it ready as it opens, before the loop turns once, and still
// shows its first frame and serves its first page.
TEST_F(WebPagesTest, WebKitMadeReadyBeforeTheWindowShows) {
    host.reset();
    std::string error;
    host = DesktopWindow::open("corvina web pages test", &error, DesktopWindow::WebPagesReady::BeforeShown);
    ASSERT_TRUE(host) << error;
    EXPECT_TRUE(host->webPagesPrepared());
    EXPECT_EQ(host->framesShown(), 0u);
    ASSERT_TRUE(runUntil([&] { return host->framesShown() > 0 && host->isIdle(); }));
    EXPECT_EQ(host->webPages(), 0u);
    peers::PaymentPageRoutes pages(web);
    auto page = webView();
    page->loadRequest(platform::http::get(web.url(peers::PaymentPageRoutes::kCoinsPath)));
    ASSERT_TRUE(runUntil([&] { return recorder->finished(); }))
        << fmt::format("{}", fmt::join(recorder->events, " | "));
    EXPECT_EQ(host->webPages(), 1u);
    EXPECT_EQ(page->title(), "充值");
}

// WebKit's allocator gives memory back from a thread of its own, which sleeps long once there is none to give. The
// window's end suspends it, which ends it: a thread asleep is woken for that, not waited for. (Its sleep is made ten
// minutes long here, so a suspension that waited for it to wake by itself would not end within the test.)
TEST_F(WebPagesTest, WebKitsAllocatorThreadEndsAtOnceFromItsSleep) {
    auto* state = reinterpret_cast<int*>(::dlsym(RTLD_DEFAULT, "pas_scavenger_current_state"));
    auto* deepSleep =
        reinterpret_cast<double*>(::dlsym(RTLD_DEFAULT, "pas_scavenger_deep_sleep_timeout_in_milliseconds"));
    if (state == nullptr || deepSleep == nullptr) GTEST_SKIP() << "WebKit's allocator has no thread of its own here";
    constexpr int kAsleep = 2;
    const double usual = *deepSleep;
    *deepSleep = 600'000;
    // Whatever happens below, the later tests get the usual sleep back.
    struct Restore {
        double* at;
        double value;
        ~Restore() { *at = value; }
    } restore{deepSleep, usual};
    host->prepareWebPages();
    ASSERT_TRUE(runUntil([&] { return host->webPagesPrepared(); }));
    // The thread starts once there is memory to give back: told there is, as WebKit's frees tell it, and told again
    // while there is no thread (one started with nothing to give back may end before it is seen asleep).
    auto* deferred =
        reinterpret_cast<bool*>(::dlsym(RTLD_DEFAULT, "pas_scavenger_eligibility_notification_has_been_deferred"));
    auto* notify = reinterpret_cast<void (*)()>(::dlsym(RTLD_DEFAULT, "pas_scavenger_notify_eligibility_if_needed"));
    ASSERT_TRUE(deferred != nullptr && notify != nullptr);
    *deferred = true;
    notify();
    const bool asleep = runUntil([&] {
        if (*state == 0) {
            *deferred = true;
            notify();
        }
        return *state == kAsleep;
    });
    *deepSleep = usual;  // the sleep begun keeps its ten minutes
    ASSERT_TRUE(asleep) << "state " << *state;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(webkitallocator::suspendThread());
    EXPECT_EQ(*state, 0);  // no thread
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::minutes(1));
    webkitallocator::resumeThread();
    EXPECT_EQ(*deepSleep, usual);
}

TEST_F(WebPagesTest, GamePageScriptCallsTheBridgeAndHearsTheConnection) {
    peers::GamePeer game;
    web.route("game/index.html",
              peers::WebReply::text(fmt::format(R"(<html><head><meta charset="utf-8"><title>游戏</title><script>
function getOrientation() {{ return '0'; }}
function connectSocketSuccess() {{ document.title = '已连接'; }}
function getDataBySocket(head, result) {{}}
window.addEventListener('load', function () {{
  WebViewJavascriptBridge.callHandler('initSocket', {{ param1: '[{{"head":[{{"content":"cmd"}}]}}]' }});
  WebViewJavascriptBridge.callHandler('connectSocket', {{ param1: '{}', param2: {} }});
}});
</script></head><body><p>游戏大厅</p></body></html>)",
                                                game.host(), game.port()),
                                    "text/html; charset=utf-8"));
    auto page = HPlatformViewController::make();
    window->setRootViewController(page);
    page->loadWeb(web.url("game/index.html"));
    ASSERT_TRUE(runUntil([&] { return page->webView()->title() == "已连接"; })) << page->webView()->title();
    EXPECT_TRUE(game.waitClients(1));
    const auto& scripts = page->webView()->evaluatedScripts();
    EXPECT_NE(std::find(scripts.begin(), scripts.end(), "connectSocketSuccess();"), scripts.end());
    EXPECT_NE(std::find(scripts.begin(), scripts.end(), "getOrientation()"), scripts.end());
    EXPECT_TRUE(page->sockDict().isDictionary() && page->sockDict().contains("initSocket"));
}

// The try service's game lobby: a game clicked (through the X server, as a person clicks) asks
// the game server for a seat, and the server's answer shows in the game's entry; another game
// clicked takes the seat, and the first says what it is again.
TEST_F(WebPagesTest, TheTryLobbySeatsThePlayerAtTheGameClicked) {
    using peers::demo::DemoService;
    DemoService service;
    peers::GamePeer game;
    game.answerWith(&DemoService::answerGameChoice);
    service.openGameCentre(game.host(), game.port());
    auto page = HPlatformViewController::make();
    window->setRootViewController(page);
    page->loadWeb(service.web().baseUrl() + DemoService::kGamePagePath);
    const auto text = [&](const std::string& id) {
        return page->webView()->stringByEvaluatingJavaScriptFromString("document.getElementById('" + id +
                                                                       "').textContent");
    };
    ASSERT_TRUE(runUntil([&] { return page->webView()->title() == "游戏大厅"; })) << page->webView()->title();
    ASSERT_TRUE(runUntil([&] { return text("note") == "已连接游戏服务器，选择一个游戏开始"; })) << text("note");
    const auto click = [&](int entry) {
        const std::string centre = page->webView()->stringByEvaluatingJavaScriptFromString(
            fmt::format("var r = document.querySelectorAll('.game')[{}].getBoundingClientRect(); "
                        "(r.left + r.width / 2) + ',' + (r.top + r.height / 2)",
                        entry));
        double x = 0, y = 0;
        if (std::sscanf(centre.c_str(), "%lf,%lf", &x, &y) != 2) {
            ADD_FAILURE() << "no entry " << entry << ": " << centre;
            return false;
        }
        const Point p = host->windowPointOf(page->webView()->convertPointToView(Point{x, y}, nullptr));
        return desktoptest::runTool({"xdotool", "mousemove", "--window", std::to_string(host->xid()),
                                     std::to_string(std::lround(p.x)), std::to_string(std::lround(p.y)), "click", "1"});
    };
    ASSERT_TRUE(click(1));
    ASSERT_TRUE(runUntil([&] { return text("game2") == "已入座，执红先行，正在等对手"; })) << text("game2");
    ASSERT_TRUE(click(0));
    ASSERT_TRUE(runUntil([&] { return text("game1") == "已入座，正在等另外两位玩家"; })) << text("game1");
    EXPECT_EQ(text("game2"), "与房间里的朋友对弈");
    // One seat asked for by each click: the command and the game's number.
    const auto le = [](int32_t v) { return peers::GamePeer::packet(v, {}, "").substr(0, 4); };
    EXPECT_EQ(game.packets(), (std::vector<std::string>{le(13) + le(DemoService::kGameChoice) + le(2) + '\0',
                                                        le(13) + le(DemoService::kGameChoice) + le(1) + '\0'}));
}

TEST_F(WebPagesTest, SynchronousScriptsAnswerWithinTheirBound) {
    web.route("page.html", peers::WebReply::text("<html><body><p>页</p></body></html>", "text/html; charset=utf-8"));
    auto page = webView();
    page->loadRequest(platform::http::get(web.url("page.html")));
    ASSERT_TRUE(runUntil([&] { return recorder->finished(); }));
    constexpr int kCalls = 50;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCalls; ++i)
        ASSERT_EQ(page->stringByEvaluatingJavaScriptFromString(fmt::format("{} + 1", i)), std::to_string(i + 1));
    const auto each = (std::chrono::steady_clock::now() - start) / kCalls;
    platform::logf("web pages test: a synchronous script call took {} µs",
                   std::chrono::duration_cast<std::chrono::microseconds>(each).count());
    EXPECT_LT(each, std::chrono::milliseconds(200));
    // Undefined, null and errors are empty; a script that never ends gives up at the bound.
    EXPECT_EQ(page->stringByEvaluatingJavaScriptFromString("undefined"), "");
    EXPECT_EQ(page->stringByEvaluatingJavaScriptFromString("null"), "");
    EXPECT_EQ(page->stringByEvaluatingJavaScriptFromString("nosuchfunction()"), "");
    EXPECT_EQ(page->stringByEvaluatingJavaScriptFromString("document.querySelector('p').textContent"), "页");
}

// JavaScriptCore in the program's process (the pages' answers and messages come in there; their scripts run in
// WebKit's web process) collects on the main thread alone: no collector thread and no helpers, which by default stayed
// ten seconds after each collection and so were still running when the window closed within them. The kernel keeps
// the last 15 bytes of WebKit's names for them, "JSC Heap Collector Thread" and "HeapHelper".
TEST_F(WebPagesTest, JavaScriptInTheProgramsProcessCollectsWithoutThreadsOfItsOwn) {
    host->prepareWebPages();
    ASSERT_TRUE(runUntil([&] { return host->webPagesPrepared(); }));
    JSCContext* context = jsc_context_new();  // a machine as the one the answers come in
    const auto evaluate = [&](const char* script) {
        JSCValue* value = jsc_context_evaluate(context, script, -1);
        gchar* text = jsc_value_to_string(value);
        std::string out = text != nullptr ? text : "";
        g_free(text);
        g_object_unref(value);
        return out;
    };
    // Values made and dropped, the main loop turning between, until collections have taken thirty of those whose end
    // is watched (each one made among a turn's values).
    evaluate("var collected = 0, watch = new FinalizationRegistry(() => ++collected);");
    const bool collected = runUntil([&] {
        return evaluate(
                   "var made = []; for (var i = 0; i < 2000; ++i) made.push({ n: i }); watch.register({}, 0);"
                   "made = null; collected >= 30") == "true";
    });
    std::vector<std::string> collectors;
    for (const auto& thread : platform::processThreads())
        if (thread.name == "HeapHelper" || thread.name == "ollector Thread") collectors.push_back(thread.name);
    g_object_unref(context);
    ASSERT_TRUE(collected);
    EXPECT_EQ(fmt::format("{}", fmt::join(collectors, ", ")), "");
}

// A page covered from its start by a screen's progress box, which the screen takes away when
// the page has loaded: the page loads all the same, and WebKit shows it once the box is gone.
TEST_F(WebPagesTest, PageUnderAProgressBoxShowsWhenItHasLoaded) {
    web.route("red.html", peers::WebReply::text("<html><body style=\"margin:0;background:#ff0000\"></body></html>",
                                                "text/html; charset=utf-8"));
    auto page = webView();
    auto cover = View::make(Rect(0, 64, 320, 200));
    cover->setBackgroundColor(Color(0, 0, 1, 1));
    root->view()->addSubview(cover);
    recorder->onFinish = [&] { cover->removeFromSuperview(); };
    page->loadRequest(platform::http::get(web.url("red.html")));
    ASSERT_TRUE(runUntil([&] { return recorder->finished(); }))
        << fmt::format("{}", fmt::join(recorder->events, " | "));
    EXPECT_TRUE(runUntil([&] { return host->webPagesShown() == 1; }));
}

// A new page: until WebKit has drawn it, its web view shows its placeholder and WebKit's view
// (white until then) is kept off the display; then WebKit shows the page, with its snapshot
// drawn beneath. What the display shows is looked at every turn: never white.
TEST_F(WebPagesTest, NewPageShowsItsPlaceholderUntilWebKitHasDrawnIt) {
    web.route("red.html", peers::WebReply::text("<html><body style=\"margin:0;background:#ff0000\"></body></html>",
                                                "text/html; charset=utf-8"));
    const Point inside(100, 150);
    const Rgba red{255, 0, 0, 255}, white{255, 255, 255, 255};
    // Under the page, a blue ground (shown by a queued call, as screens change): white on the
    // display is WebKit's.
    auto ground = View::make(Screen::mainScreen().bounds());
    ground->setBackgroundColor(Color(0, 0, 1, 1));
    platform::RunLoop::main().perform([&] { root->view()->addSubview(ground); });
    ASSERT_TRUE(runUntil([&] {
        return host->displayedPixelAt(inside) == (Rgba{0, 0, 255, 255});
    })) <<
        [&] {
            std::string o;
            for (Point p : {Point{1, 1}, Point{100, 150}, Point{300, 500}}) {
                auto c = host->displayedPixelAt(p);
                auto w = host->windowPointOf(p);
                o += fmt::format("{},{} at {},{}: {} {} {}\n", p.x, p.y, w.x, w.y, c.r, c.g, c.b);
            }
            return o;
        }();
    auto page = webView();
    page->loadRequest(platform::http::get(web.url("red.html")));
    std::vector<std::string> seen;
    Rgba last;
    ASSERT_TRUE(runUntil([&] {
        RemotePage* remote = page->remotePage();
        const bool content = remote != nullptr && remote->hasContent();
        if (!content && host->webPagesShown() != 0) seen.push_back("WebKit's view shown before the page has content");
        const Rgba shown = host->displayedPixelAt(inside);
        if (shown == white) seen.push_back("white on the display");
        if (!(shown == last)) seen.push_back(fmt::format("{},{},{}", shown.r, shown.g, shown.b));
        last = shown;
        return content && host->webPagesShown() == 1 && shown == red;
    })) << fmt::format("{}", fmt::join(seen, " | "));
    EXPECT_EQ(
        std::count_if(seen.begin(), seen.end(), [](const std::string& s) { return s.find(' ') != std::string::npos; }),
        0)
        << fmt::format("{}", fmt::join(seen, " | "));
    EXPECT_TRUE(recorder->finished());
    EXPECT_EQ(pixelAt(inside), red);  // the drawn screen has its snapshot beneath WebKit's view
}

// A page that cannot load keeps its placeholder, without the spinner: nothing is on its way.
TEST_F(WebPagesTest, APageThatFailsToLoadShowsNoSpinner) {
    peers::RefusingPort refusing;
    ASSERT_NE(refusing.port(), 0);
    auto page = webView();
    page->loadRequest(platform::http::get(fmt::format("http://127.0.0.1:{}/page.html", refusing.port())));
    ASSERT_TRUE(runUntil([&] { return !recorder->events.empty() && recorder->events.back().starts_with("fail"); }))
        << fmt::format("{}", fmt::join(recorder->events, " | "));
    // A stroke of the spinner (at the middle of the view, 11 points to the right) has the ground's colour.
    const Point middle = page->convertPointToView(page->bounds().center(), nullptr);
    const Point stroke{middle.x + 11, middle.y}, ground{middle.x - 100, middle.y};
    ASSERT_TRUE(runUntil([&] { return host->displayedPixelAt(stroke) == host->displayedPixelAt(ground); }));
    EXPECT_EQ(pixelAt(stroke), pixelAt(ground));
}

// WebKit's view, drawn in the window for the first time since it was mapped before its web
// process has sent it the page's drawing, waits for that drawing inside the window's expose. A
// page is shown only once its drawing is there: new, and back from behind a cover. Every drawing
// of WebKit's view is watched for a wait: the main thread's voluntary switches in it.
TEST_F(WebPagesTest, WebKitsViewNeverWaitsOnTheDisplayForItsDrawing) {
    web.route("red.html", peers::WebReply::text("<html><body style=\"margin:0;background:#ff0000\"></body></html>",
                                                "text/html; charset=utf-8"));
    struct DrawWatch {
        long before = 0;
        int draws = 0;
        std::vector<long> waited;  // voluntary switches in each drawing
        static long switches() {
            rusage use{};
            getrusage(RUSAGE_THREAD, &use);
            return use.ru_nvcsw;
        }
    } watch;
    using Draw = gboolean (*)(GtkWidget*, cairo_t*, gpointer);
    const Draw starts = [](GtkWidget*, cairo_t*, gpointer data) -> gboolean {
        static_cast<DrawWatch*>(data)->before = DrawWatch::switches();
        return FALSE;
    };
    const Draw ends = [](GtkWidget*, cairo_t*, gpointer data) -> gboolean {
        auto* w = static_cast<DrawWatch*>(data);
        ++w->draws;
        w->waited.push_back(DrawWatch::switches() - w->before);
        return FALSE;
    };
    auto page = webView();
    page->loadRequest(platform::http::get(web.url("red.html")));
    auto* remote = dynamic_cast<WebKitPage*>(page->remotePage());
    ASSERT_NE(remote, nullptr);
    GList* children = gtk_container_get_children(GTK_CONTAINER(remote->box()));
    ASSERT_NE(children, nullptr);
    GtkWidget* webKitView = GTK_WIDGET(children->data);
    g_list_free(children);
    g_signal_connect(webKitView, "draw", G_CALLBACK(starts), &watch);
    g_signal_connect_after(webKitView, "draw", G_CALLBACK(ends), &watch);
    // Let go of before the page and the watch, whichever way the test ends.
    struct Unwatch {
        GtkWidget* view;
        DrawWatch* watch;
        ~Unwatch() { g_signal_handlers_disconnect_by_data(view, watch); }
    } unwatch{webKitView, &watch};

    ASSERT_TRUE(runUntil([&] { return host->webPagesShown() == 1 && watch.draws > 0; }));
    const int first = watch.draws;
    auto cover = View::make(page->frame());
    cover->setBackgroundColor(Color(0, 0, 1, 1));
    platform::RunLoop::main().perform([&] { root->view()->addSubview(cover); });
    ASSERT_TRUE(runUntil([&] { return host->webPagesShown() == 0; }));
    platform::RunLoop::main().perform([&] { cover->removeFromSuperview(); });
    ASSERT_TRUE(runUntil([&] { return host->webPagesShown() == 1 && watch.draws > first; }));
    EXPECT_EQ(std::count_if(watch.waited.begin(), watch.waited.end(), [](long n) { return n > 0; }), 0)
        << fmt::format("voluntary switches in each drawing: {}", fmt::join(watch.waited, " "));
}

// A page whose scripts broke animation frames never answers that it has been drawn: it shows
// all the same, once WebKit has drawn it and the program's bound for the answer has passed.
TEST_F(WebPagesTest, APageWithoutAnimationFramesShowsAllTheSame) {
    web.route("still.html", peers::WebReply::text("<html><body style=\"margin:0;background:#ff0000\"><script>"
                                                  "window.requestAnimationFrame = () => 0;</script></body></html>",
                                                  "text/html; charset=utf-8"));
    auto page = webView();
    page->loadRequest(platform::http::get(web.url("still.html")));
    ASSERT_TRUE(runUntil([&] { return recorder->finished() && page->remotePage()->hasContent(); }));
    EXPECT_TRUE(runUntil([&] { return host->webPagesShown() == 1; }));
    EXPECT_EQ(pixelAt({160, 300}), (Rgba{255, 0, 0, 255}));
}

TEST_F(WebPagesTest, DrawnViewOverThePageShowsItsSnapshot) {
    web.route("red.html", peers::WebReply::text("<html><body style=\"margin:0;background:#ff0000\"></body></html>",
                                                "text/html; charset=utf-8"));
    auto page = webView();
    page->loadRequest(platform::http::get(web.url("red.html")));
    ASSERT_TRUE(runUntil([&] { return recorder->finished() && host->webPagesShown() == 1; }));
    const Point inside(160, 300);
    const uint64_t before = page->remotePage()->pictures();

    // A box over part of the page (shown by a queued call, as screens change): the page
    // beneath it is drawn from its snapshot.
    auto cover = View::make(Rect(40, 100, 100, 100));
    cover->setBackgroundColor(Color(0, 0, 1, 1));
    platform::RunLoop::main().perform([&] { root->view()->addSubview(cover); });
    ASSERT_TRUE(runUntil([&] {
        return page->remotePage()->pictures() > before && host->webPagesShown() == 0 &&
               pixelAt(inside) == (Rgba{255, 0, 0, 255});
    }));
    EXPECT_EQ(pixelAt({60, 120}), (Rgba{0, 0, 255, 255}));
}
