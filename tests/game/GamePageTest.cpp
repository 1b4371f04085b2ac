// The game page: the address watch, the orientation turn, the error page, the revalidation
// notification and the library's one page.
#include "GamePageTestSupport.h"

#include "game/GameNotifications.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controls/ScrollView.h"

using platform::Value;

TEST_F(GamePageTest, ModalPageIsMadeOnceAndLoadsHalfASecondLater) {
    root = std::make_shared<platform::ui::ViewController>();
    show(root);
    // The last argument picks the way of showing: 2 presents the page modally, 1 pushes it on the
    // navigation stack, and 3 makes the page without showing it.
    HPlatformLibrary::loadHPlatformPlatformURLPlarformID(root, web.url("game/index.html"), 2);
    page = HPlatformLibrary::page();
    ASSERT_TRUE(page);
    EXPECT_EQ(root->presentedViewController(), page);
    EXPECT_TRUE(platform::ui::Application::sharedApplication().isStatusBarHidden());
    EXPECT_EQ(page->view()->frame().size.width, 320);
    EXPECT_TRUE(page->voiceSwitch());
    EXPECT_TRUE(page->downloadThreadRunning());
    EXPECT_TRUE(page->webView()->scalesPageToFit());
    // Pending work runs here without the clock moving, so the zero requests show that the load
    // waits for time to pass and not just for the next turn of the loop.
    drain();
    EXPECT_EQ(web.requestCount(), 0u);
    advance(0.5);
    ASSERT_TRUE(loaded(web.url("game/index.html")));
    // Set after the page was made, so the switch has to reach an existing page and not only later
    // ones.
    HPlatformLibrary::setLogEnabled(true);
    EXPECT_TRUE(page->logEnabled());
    // Unknown handler names are ignored.
    EXPECT_FALSE(page->bridge()->pageCallHandler("noSuchHandler", Value::dictionary()));
    // Closed, the page goes, and its download thread with it.
    std::weak_ptr<HPlatformViewController> weak = page;
    // The fixture's own reference must go first; otherwise the weak pointer could never expire,
    // whatever the library releases.
    page.reset();
    HPlatformLibrary::dismissModalViewController();
    advance(1);
    ASSERT_TRUE(runUntil([&] { return weak.expired(); }));
}

TEST_F(GamePageTest, PushedPageHidesTheBottomBarAndOtherModesShowNothing) {
    root = std::make_shared<platform::ui::ViewController>();
    auto navigation = showInNavigation(root);
    HPlatformLibrary::loadHPlatformPlatformURLPlarformID(root, web.url("game/index.html"), 1);
    page = HPlatformLibrary::page();
    EXPECT_EQ(navigation->topViewController(), page);
    EXPECT_TRUE(page->hidesBottomBarWhenPushed());
    // The first page is released and dismissed before the next load, so that page() below can only
    // return the one made in mode 3.
    page.reset();
    HPlatformLibrary::dismissModalViewController();
    drain();
    HPlatformLibrary::loadHPlatformPlatformURLPlarformID(root, web.url("game/index.html"), 3);
    page = HPlatformLibrary::page();
    ASSERT_TRUE(page);
    // The page object exists and is the library's current page, but nothing has asked for its
    // view.
    EXPECT_FALSE(page->isViewLoaded());
}

TEST_F(GamePageTest, ExitLinkClosesThePageAndEndsTheDownloadThread) {
    web.route("game/exit.html", peers::WebReply::text(R"(<html><body><a href="hp://exit">退出</a></body></html>)",
                                                      "text/html; charset=utf-8"));
    // A failed ASSERT inside open returns only from open; the macro makes it end this test too,
    // before a missing page is used.
    ASSERT_NO_FATAL_FAILURE(open(web.url("game/exit.html")));
    ASSERT_TRUE(loaded(web.url("game/exit.html")));
    // The address of the link is a command to the page. Library and presenter have both let go by
    // the time the tap returns, as nothing is drained before the checks. The fixture's reference
    // keeps the object alive for the later ones.
    ASSERT_TRUE(page->webView()->tapLinkAtIndex(0));
    EXPECT_FALSE(HPlatformLibrary::page());
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_TRUE(page->stopped());
    // The thread ends by itself, not waited for by the main thread.
    EXPECT_TRUE(runUntil([&] { return !page->downloadThreadRunning(); }));
    // The exit address itself was never loaded: the web view still stands at the page that held
    // the link.
    EXPECT_EQ(page->webView()->currentURL(), web.url("game/exit.html"));
    std::weak_ptr<HPlatformViewController> weak = page;
    page.reset();
    drain();
    EXPECT_TRUE(weak.expired());
}

TEST_F(GamePageTest, TheProgramsEndEndsTheDownloadThreadOfAPageStillShown) {
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_TRUE(page->downloadThreadRunning());
    platform::NotificationCenter::defaultCenter().post(platform::ui::Application::WillTerminateNotification);
    // Checked directly, without runUntil: here the thread must be over when the post returns,
    // unlike after an exit link, where it may finish later.
    EXPECT_FALSE(page->downloadThreadRunning());
    // Termination ends the thread only; the page is not closed and stays the library's current
    // one.
    EXPECT_EQ(HPlatformLibrary::page(), page);
}

TEST_F(GamePageTest, ExitAddressReachedByRedirectIsLoaded) {
    peers::WebReply redirect;
    redirect.status = 302;
    // The same address that closes the page when tapped arrives here as the server's redirect,
    // which must not close it.
    redirect.headers = {{"Location", "hp://exit"}};
    web.route("game/redirect", redirect);
    ASSERT_NO_FATAL_FAILURE(open(web.url("game/redirect")));
    // The request count is needed beside isLoading, since a page whose delayed load has not begun
    // is idle as well.
    ASSERT_TRUE(runUntil([&] { return web.requestCount("game/redirect") == 1 && !page->webView()->isLoading(); }));
    EXPECT_EQ(HPlatformLibrary::page(), page);
    EXPECT_FALSE(page->stopped());
    EXPECT_TRUE(page->downloadThreadRunning());
}

TEST_F(GamePageTest, LoginRedirectPostsTheStateAndLoads) {
    web.route("guest/Logining", peers::WebReply::text("<html></html>", "text/html"));
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_TRUE(loaded(web.url("game/index.html")));
    std::vector<Value> posted;
    auto& center = platform::NotificationCenter::defaultCenter();
    const auto token =
        center.addObserver(notification::kHPlatformLoginFailed, this, [&](const platform::Notification& n) {
            if (auto v = n.objectAs<Value>()) posted.push_back(*v);
        });
    // More parameters follow state on purpose: the value taken is everything after "state=" up to
    // the end of the address, so "abc&y=2" and not "abc".
    const std::string address = web.url("guest/Logining?x=1&state=abc&y=2");
    // No navigation type is given, and the default is one that the page checks for the login
    // address. The post does not replace the load, which still has to finish.
    page->webView()->navigateFromPage(address);
    ASSERT_TRUE(loaded(address));
    center.removeObserver(token);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0]["code"].stringValue(), "abc&y=2");
    EXPECT_EQ(posted[0]["client_id"].stringValue(), "582716");
    EXPECT_EQ(page->state(), "abc&y=2");
    // A link to the same path is no redirect.
    page->webView()->navigateFromPage(address, platform::ui::WebViewNavigationType::LinkClicked);
    ASSERT_TRUE(runUntil([&] { return web.requestCount("guest/Logining") == 2 && !page->webView()->isLoading(); }));
    EXPECT_EQ(posted.size(), 1u);
}

TEST_F(GamePageTest, LandscapeAnswerTurnsThePageOnceAndReloads) {
    // The fixture hands this text to the page as the answer to getOrientation(): "1" asks for
    // landscape, "0" for portrait.
    orientation = "1";
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_TRUE(runUntil([&] { return count("getOrientation()") == 1; }));
    auto& app = platform::ui::Application::sharedApplication();
    // 3 is the landscape value of the status bar here, and 1 the portrait one.
    EXPECT_EQ(app.statusBarOrientation(), 3);
    EXPECT_GE(page->webView()->scrollView()->flashCount(), 1);
    const auto turned = page->webView()->transform();
    // b is the sine of the angle, and sin 270° is -1.
    EXPECT_NEAR(turned.b, -1, 1e-9);  // 270 degrees
    // A quarter turn about the centre moves the corner of a view that is not square: a 320×480
    // frame at the origin would land at -80, 80. An origin of zero therefore shows that the layout
    // was adapted to the turn.
    EXPECT_NEAR(page->webView()->frame().origin.x, 0, 1e-6);
    EXPECT_NEAR(page->webView()->frame().origin.y, 0, 1e-6);
    advance(0.2);
    // The turn reloads the page, and the reloaded page is asked again. Its answer is still
    // landscape, which must not cause a third load, or the page would reload forever.
    ASSERT_TRUE(runUntil([&] { return count("getOrientation()") == 2 && !page->webView()->isLoading(); }));
    EXPECT_EQ(web.requestCount("game/index.html"), 2u);
    // Already landscape: nothing more.
    advance(1);
    drain();
    EXPECT_EQ(count("getOrientation()"), 2u);
    EXPECT_EQ(web.requestCount("game/index.html"), 2u);
    // Portrait again.
    orientation = "0";
    // The changed answer takes effect only when the page is asked again, which the reload brings
    // about.
    page->webView()->reload();
    ASSERT_TRUE(runUntil([&] { return count("getOrientation()") == 3; }));
    EXPECT_EQ(app.statusBarOrientation(), 1);
    EXPECT_NEAR(page->webView()->transform().b, 0, 1e-9);
    // The page leaving turns the status bar back to portrait.
    app.setStatusBarOrientation(3);
    // The status bar was put in landscape by hand just before, so the portrait value found
    // afterwards must come from the dismissal and not from the earlier turn.
    HPlatformLibrary::dismissModalViewController();
    EXPECT_EQ(app.statusBarOrientation(), 1);
    EXPECT_FALSE(app.isStatusBarHidden());
}

TEST_F(GamePageTest, FailedLoadShowsTheErrorPageWhoseButtonCloses) {
    ASSERT_NO_FATAL_FAILURE(open(std::string(kNowhere) + "game/index.html"));
    ASSERT_TRUE(runUntil([&] { return !page->webView()->isLoading(); }));
    drain();
    // The load has already failed at this point, but the error page has its own half-second delay
    // and must not appear before the clock moves.
    EXPECT_EQ(page->webView()->documentHTML().find("H平台错误页"), std::string::npos);
    advance(0.5);
    ASSERT_TRUE(runUntil([&] { return page->webView()->documentHTML().find("H平台错误页") != std::string::npos; }));
    const std::string html = page->webView()->documentHTML();
    EXPECT_NE(html.find("#efefef"), std::string::npos);
    EXPECT_NE(html.find("#0799de"), std::string::npos);
    EXPECT_NE(html.find("Sorry！游戏中心丢下大家自己去玩耍了..."), std::string::npos);
    // The picture is embedded as a data address, so the error page needs no further request when
    // the network has just failed. Only its beginning is compared.
    EXPECT_NE(html.find("data:image/jpeg;base64,/9j/"), std::string::npos);
    const auto links = page->webView()->links();
    ASSERT_EQ(links.size(), 1u);
    // The button uses the same address as a game's exit link, so tapping it closes the page by the
    // same path.
    EXPECT_EQ(links[0].target, "hp://exit");
    ASSERT_TRUE(page->webView()->tapLinkAtIndex(0));
    EXPECT_FALSE(HPlatformLibrary::page());
}

TEST_F(GamePageTest, RevalidateLoadsTheCallBackAddress) {
    web.route("game/again.html", peers::WebReply::text("<html></html>", "text/html"));
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_TRUE(loaded(web.url("game/index.html")));
    auto& center = platform::NotificationCenter::defaultCenter();
    // This post carries no address and has to be ignored without harm; only the next one names a
    // page to load.
    center.post(notification::kHPlatformRevalidate, Value());
    center.post(notification::kHPlatformRevalidate,
                Value::dictionary({{"callBack", Value(web.url("game/again.html"))}}));
    // Like the first load, the one for callBack is delayed, so the clock has to move before the
    // address can arrive.
    advance(0.5);
    ASSERT_TRUE(loaded(web.url("game/again.html")));
}

TEST_F(GamePageTest, GameAlertShowsTheMessage) {
    ASSERT_NO_FATAL_FAILURE(open());
    // Only the message is passed in; the title and the button text checked below are supplied by
    // the page.
    call("gameAlert", Value::dictionary({{"param1", Value("游戏结束")}}));
    const std::string tree = platform::ui::Application::sharedApplication().alertWindow()->describe();
    EXPECT_NE(tree.find("提示"), std::string::npos) << tree;
    EXPECT_NE(tree.find("游戏结束"), std::string::npos);
    EXPECT_NE(tree.find("确定"), std::string::npos);
}
