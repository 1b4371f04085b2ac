// The web payment screen against the loopback web server's payment pages (whose "pay" link
// redirects to the result address the test sets) and the login server.
#include "account/register/RegisterTestSupport.h"

#include "account/displays/ShowAccountViewController.h"
#include "account/password/RechargChangePswViewController.h"
#include "account/payment/RechargeView.h"
#include "core/web/ServiceKeys.h"
#include "peers/web/PaymentPageRoutes.h"
#include "platform/foundation/Base64.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/controllers/PopupPresenter.h"
#include "platform/ui/testing/UiTesting.h"
#include "platform/ui/web/PageDocument.h"
#include "shell/tabbar/RootViewController.h"
#include "shell/views/PopupViewController.h"

using namespace platform::ui;

// Gives each test a signed-in user and the payment pages on the loopback server. A typical test
// opens the page with open(), follows its link with pay() and then checks the popup that the
// result address led to.
class RechargeViewTest : public RegisterTest {
protected:
    // The payment root must point to the loopback server before a screen builds its page address.
    // The user name, id and password set here come back in the page text and in the query checks
    // further down.
    RechargeViewTest() {
        ServiceRoots::setPaymentRoot(web.baseUrl());
        auto status = UserStatus::getGlobalUserStatus();
        status->setIsLogin(true);
        status->setUserid("500");
        status->setUsername("alice");
        status->setPassword("secret1");
    }

    // The screen pushed as its callers push it, its page loaded.
    std::shared_ptr<RechargeView> open(const std::string& title = "充值", bool fromRoom = false) {
        auto screen = RechargeView::initWithNibNameBundle();
        // Set before the address is built below, because pageURL() takes the room host into
        // account according to this flag.
        screen->setIsFromRoom(fromRoom);
        navigation->pushViewControllerAnimated(screen, false);
        screen->setCustomTitle(title);
        // The title decides which page is loaded: "VIP" takes the VIP page, anything else the
        // coins page.
        screen->loadRechargeWeb(screen->pageURL(title == "VIP" ? ServiceKeys::kVipPage : ServiceKeys::kCoinsPage));
        waitPage(*screen);
        return screen;
    }
    // Waiting for the load to end is not enough, as a web view that has not started is not loading
    // either. A link on the page shows that the content has arrived, and pay() needs that link.
    void waitPage(RechargeView& screen) {
        EXPECT_TRUE(runUntil([&] {
            // Asked for again on every pass, because paying again replaces the screen's web view.
            auto page = screen.rechargeWeb();
            return !page->isLoading() && !page->links().empty();
        }));
    }
    // Pays on the page: its link leads through the redirect to `result`; the popup shown.
    std::shared_ptr<PopupViewController> pay(RechargeView& screen, const std::string& result) {
        // Must come before the tap: the server answers the link with a redirect to whatever result
        // is set at that moment.
        pages.setResult(result);
        screen.rechargeWeb()->tapLinkAtIndex(0);
        std::shared_ptr<PopupViewController> popup;
        // Stops at the popup or when the page has finished loading. The return value is ignored on
        // purpose, since some results give no popup and the caller decides whether that is right.
        runUntil([&] {
            popup = std::dynamic_pointer_cast<PopupViewController>(PopupPresenter::popupViewController(
                std::static_pointer_cast<ViewController>(screen.shared_from_this())));
            return popup != nullptr || !screen.rechargeWeb()->isLoading();
        });
        drain();
        // Looked up again after the drain, because the popup can appear just after the page
        // stopped loading. The result is null when there is none.
        return std::dynamic_pointer_cast<PopupViewController>(
            PopupPresenter::popupViewController(std::static_pointer_cast<ViewController>(screen.shared_from_this())));
    }
    // The order is title, message, left button, right button; the tables below list their expected
    // texts the same way, so index 3 is the right button.
    static std::vector<std::string> texts(const PopupViewController& popup) {
        return {popup.titleLabel()->text(), popup.messageLabel()->text(),
                popup.leftButton()->titleForState(ControlStates::Normal),
                popup.rightButton()->titleForState(ControlStates::Normal)};
    }
    // Returns copies in the order received, covering the whole test. Tests that compare loads take
    // the size before and after, or look at the last entry.
    std::vector<peers::WebRequest> pageRequests(const char* path) const {
        std::vector<peers::WebRequest> out;
        for (const auto& r : web.requests())
            if (r.path == path) out.push_back(r);
        return out;
    }

    peers::PaymentPageRoutes pages{web};
};

TEST_F(RechargeViewTest, AlipaySuccessWithANewAccountLogsItInAndAsksForItsPassword) {
    // The tab's badge shows alice's unread offline messages.
    auto tabs = RootViewController::make();
    tabs->view();
    platform::NotificationCenter::defaultCenter().post(
        "offchat.new.message", nullptr,
        platform::Value::dictionary({{"UnReadcount", platform::Value("5")}, {"readedCount", platform::Value("0")}}));
    // Makes sure the badge is showing first; otherwise finding it hidden at the end would prove
    // nothing.
    ASSERT_FALSE(tabs->notReadLabel()->isHidden());
    auto screen = open();
    const std::string message = platform::base64Encode("支付成功，欢迎加入");
    // nStatus comes first because the pairs before it are not read. The new account's id and
    // password travel in the same address, and the login below has to use them.
    auto popup = pay(*screen, "AlipayResult.aspx?nStatus=1&newuid=8&newpwd=p&message=" + message);
    ASSERT_TRUE(popup);
    EXPECT_EQ(texts(*popup), (std::vector<std::string>{"支付成功", "支付成功，欢迎加入", "继续充值", "马上登录"}));
    EXPECT_FALSE(UserStatus::getGlobalUserStatus()->isVIP());  // a coins page

    // The login server's answer is arranged before the button that starts the login is clicked.
    accept("8");
    screen->rightButtonClick(popup->rightButton());
    EXPECT_EQ(PopupPresenter::popupViewController(screen), nullptr);
    const auto request = loginServer.waitCommand(peers::login::kRequest);
    ASSERT_TRUE(request);
    peers::login::LoginRequest fields;
    ASSERT_TRUE(peers::login::readLoginRequest(*request, fields));
    // The login must carry the id and password from the result address, not those of alice, who is
    // still the signed-in user when the button is clicked.
    EXPECT_EQ(fields.user, "8");
    EXPECT_EQ(fields.password, "p");
    // After the login the user lands on the screen for changing the password that the payment page
    // assigned.
    ASSERT_TRUE(runUntil([&] {
        return std::dynamic_pointer_cast<RechargChangePswViewController>(navigation->topViewController()) != nullptr;
    }));
    // The new account has none.
    EXPECT_TRUE(tabs->notReadLabel()->isHidden());
}

TEST_F(RechargeViewTest, RefusedLoginWithTheNewAccountToastsAndPops) {
    auto screen = open();
    auto popup = pay(*screen, "AlipayResult.aspx?nStatus=1&newuid=8&newpwd=p&message=5pSv5LuY");
    ASSERT_TRUE(popup);
    // As with an accepted login, the refusal has to be in place before the click.
    refuse(1);
    screen->rightButtonClick(popup->rightButton());
    EXPECT_TRUE(toastShows("您的帐号或密码有误，请重试"));
    // The payment screen was pushed directly on the root, so a single pop brings the root back to
    // the top.
    EXPECT_TRUE(runUntil([&] { return navigation->topViewController() == root; }));
}

// Takes a result address to the four texts of its popup. The amount in the message comes from the
// address: amount=30 gives "成功充值30元", and when it stands before nStatus the number is missing from
// the text.
TEST_F(RechargeViewTest, PlainResultsShowTheirPopups) {
    struct Case {
        std::string result;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"PayResult.aspx?nStatus=0&uid=5&amount=30", {"支付失败", "充值失败", "重新充值", "返回大厅"}},
        {"PayResult.aspx?nStatus=1&uid=5&amount=30&SuccTime=20240501",
         {"支付成功", "成功充值30元", "查看账户", "返回大厅"}},
        // Pairs before "nStatus" are not read.
        {"PayResult.aspx?amount=30&nStatus=1", {"支付成功", "成功充值元", "查看账户", "返回大厅"}},
        // A message that is not Base64 of UTF-8 shows nothing.
        {"AlipayResult.aspx?nStatus=0&message=%%%", {"支付失败", "", "重新支付", "联系客服"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        auto screen = open();
        auto popup = pay(*screen, c.result);
        ASSERT_TRUE(popup);
        EXPECT_EQ(texts(*popup), c.texts);
        // True for the last row alone, the failed Alipay result, whose right button offers
        // customer service instead of the way back to the hall.
        if (c.texts[3] == "联系客服") {
            // Nothing here dials: the person is told so, with the number.
            screen->rightButtonClick(popup->rightButton());
            const auto told = UiTesting::findByClass("AlertView");
            // Must hold before told[0] is read, and also shows that one click raised one alert.
            ASSERT_EQ(told.size(), 1u);
            EXPECT_EQ(std::dynamic_pointer_cast<AlertView>(told[0])->message(),
                      std::string("没有可以拨打电话的应用：") + RechargeView::kServicePhone);
            ASSERT_TRUE(UiTesting::tapAlertButton(0));
        }
        // Takes the screen off again, so that the next row opens its own on the root with a fresh
        // web view.
        navigation->popToRootViewControllerAnimated(false);
    }
    // A known key without a value gives no popup.
    auto screen = open();
    // Here "amount" has no equals sign, unlike the earlier row where it is absent after nStatus.
    // That row still shows a popup; this one must not, although nStatus says success.
    EXPECT_FALSE(pay(*screen, "PayResult.aspx?nStatus=1&amount"));
}

TEST_F(RechargeViewTest, PayAgainLoadsThePageInANewWebView) {
    auto screen = open();
    auto popup = pay(*screen, "PayResult.aspx?nStatus=0&uid=5&amount=30");
    ASSERT_TRUE(popup);
    // Holding the old web view keeps it alive, so the comparison below is between two live objects
    // and its superview can still be asked for.
    const auto before = screen->rechargeWeb();
    // Taken before the click, so that the check can demand exactly one more load of the coins
    // page.
    const size_t loads = pageRequests(peers::PaymentPageRoutes::kCoinsPath).size();
    screen->leftButtonClick(popup->leftButton());  // "重新充值"
    EXPECT_NE(screen->rechargeWeb(), before);
    EXPECT_FALSE(before->superview());
    // Waits on the new web view, since waitPage() asks the screen for its current one.
    waitPage(*screen);
    EXPECT_EQ(pageRequests(peers::PaymentPageRoutes::kCoinsPath).size(), loads + 1);
    EXPECT_FALSE(screen->rechargeWeb()->canGoBack());  // the old page's history is gone
}

// The same successful result is used on both pages, so the page kind is the one thing that can
// make the flag differ.
TEST_F(RechargeViewTest, VipFlagOnlyForASuccessOnTheVipPage) {
    for (const char* title : {"充值", "VIP"}) {
        SCOPED_TRACE(title);
        // The flag lives in the global session, so it is cleared before each page; a value left
        // over would hide a missing or a wrong update.
        UserStatus::getGlobalUserStatus()->setIsVIP(false);
        auto screen = open(title);
        EXPECT_EQ(screen->rechargeOrVIP(), title);
        ASSERT_TRUE(pay(*screen, "PayResult.aspx?nStatus=1&uid=5&amount=30"));
        EXPECT_EQ(UserStatus::getGlobalUserStatus()->isVIP(), std::string(title) == "VIP");
        navigation->popToRootViewControllerAnimated(false);
    }
}

// Hands the web view's delegate method a success address directly, on a host other than the
// payment root's. The VIP page is used because a success accepted there would show in the VIP flag
// as well.
TEST_F(RechargeViewTest, ResultFromAnotherHostDoesNothing) {
    auto screen = open("VIP");
    auto page = screen->rechargeWeb();
    // True means that the page may load: a foreign host is not blocked, its address is merely not
    // read as a payment result.
    EXPECT_TRUE(screen->webViewShouldStartLoadWithRequestNavigationType(
        *page, platform::http::get("http://127.0.0.2:1/MobilePay/AlipayResult.aspx?nStatus=1&newuid=8&newpwd=p"),
        WebViewNavigationType::Other));
    drain();
    EXPECT_EQ(PopupPresenter::popupViewController(screen), nullptr);
    EXPECT_FALSE(UserStatus::getGlobalUserStatus()->isVIP());
    EXPECT_EQ(screen->myNewUserID(), "");
}

TEST_F(RechargeViewTest, PageAddressCarriesTheRoomHostOnlyFromARoomAndEscapesValues) {
    auto status = UserStatus::getGlobalUserStatus();
    status->setInRoomMasterId("7788");
    // The name contains both characters that separate query values. Unescaped, it would end at the
    // "&" and the server would read just "a".
    status->setUsername("a&b=c");
    for (bool fromRoom : {true, false}) {
        SCOPED_TRACE(fromRoom);
        auto screen = open("充值", fromRoom);
        // open() loaded the coins page, so this also checks that the right button switches the
        // page kind and that the new address keeps the room setting.
        screen->rightBarButtonAction();  // to the VIP page
        EXPECT_EQ(screen->rechargeOrVIP(), "VIP");
        waitPage(*screen);
        const auto requests = pageRequests(peers::PaymentPageRoutes::kVipPath);
        ASSERT_FALSE(requests.empty());
        // Requests from the first pass are still in the list during the second, so the last one
        // belongs to the current screen.
        const auto& last = requests.back();
        // The host id 7788 stays in the session for both passes. Outside a room the address must
        // carry "0" all the same, so it is the screen's flag that decides.
        EXPECT_EQ(last.queryValue("masterid"), fromRoom ? "7788" : "0");
        EXPECT_EQ(last.queryValue("username"), "a&b=c");
        EXPECT_EQ(last.queryValue("useridx"), "500");
        EXPECT_EQ(last.queryValue("password"), platform::md5UpperHex("secret1"));
        EXPECT_FALSE(last.queryValue("c"));
        // Each page opened is counted, labelled with the user name.
        const auto events = platform::services::ServiceScript::shared().calls("analytics", "event");
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back().arguments["eventId"].stringValue(), "recharge_webopen");
        EXPECT_EQ(events.back().arguments["label"].stringValue(), "a&b=c");
        navigation->popToRootViewControllerAnimated(false);
    }
}

// Paying leaves the result page on top of the payment page in the web view's history, so back has
// a page to return to before it would leave the screen.
TEST_F(RechargeViewTest, ViewAccountPushesTheAccountScreenAndBackWalksTheHistoryFirst) {
    auto screen = open();
    ASSERT_TRUE(pay(*screen, "PayResult.aspx?nStatus=1&uid=5&amount=30") != nullptr);
    ASSERT_TRUE(screen->rechargeWeb()->canGoBack());
    screen->backAction();  // one page back in the web view, the screen stays
    EXPECT_EQ(navigation->topViewController(), screen);
    // Going back in the web view does not take the popup down, so its buttons must still work.
    auto popup = std::dynamic_pointer_cast<PopupViewController>(PopupPresenter::popupViewController(screen));
    ASSERT_TRUE(popup);
    screen->leftButtonClick(popup->leftButton());  // "查看账户"
    EXPECT_TRUE(std::dynamic_pointer_cast<ShowAccountViewController>(navigation->topViewController()));
}

TEST_F(RechargeViewTest, PageTitleSwitchesThePageKindAndFailuresSayIt) {
    auto screen = RechargeView::initWithNibNameBundle();
    navigation->pushViewControllerAnimated(screen, false);
    screen->setCustomTitle("充值");
    // Answers the question for the document title with "VIP" and any other script with an empty
    // text. It is set before the load, so the answer is ready when the page finishes.
    screen->rechargeWeb()->setScriptEvaluator([](WebView&, const std::string& script) {
        return script == "document.title" ? std::string("VIP") : std::string();
    });
    screen->loadRechargeWeb(screen->pageURL(ServiceKeys::kVipPage));
    waitPage(*screen);
    // The screen was titled "充值" above, so the VIP kind and title can only have come from the
    // page's own title.
    EXPECT_EQ(screen->rechargeOrVIP(), "VIP");
    EXPECT_EQ(screen->title(), "VIP");
    EXPECT_EQ(indicator(*screen), nullptr);
    // A page that does not load.
    screen->loadRechargeWeb("http://127.0.0.1:9/MobilePay/Alipayway.aspx");
    EXPECT_TRUE(toastShows("加载页面失败，请稍候再试。"));
    EXPECT_EQ(screen->title(), "加载页面失败");
    EXPECT_EQ(indicator(*screen), nullptr);
}

TEST_F(RechargeViewTest, FromTheMenuTheLeftButtonIsTheMenuUntilThePageHasHistory) {
    auto screen = RechargeView::initWithNibNameBundle();
    screen->setIsFromMenuView(true);
    navigation->pushViewControllerAnimated(screen, false);
    // Opened from the menu, the screen has no left button until a page has loaded.
    EXPECT_EQ(screen->navigationItem().leftBarButtonItem(), nullptr);
    screen->setCustomTitle("VIP");
    screen->loadRechargeWeb(screen->pageURL(ServiceKeys::kVipPage));
    waitPage(*screen);
    auto menuButton = std::dynamic_pointer_cast<Button>(screen->navigationItem().leftBarButtonItem()->customView());
    ASSERT_TRUE(menuButton);
    EXPECT_EQ(menuButton->imageForState(ControlStates::Normal)->name(), "nav_menu_icon.png");
    EXPECT_EQ(menuButton->frame().size, Size(44, 44));
    // Following the pay link gives the web view a history, which is what turns the menu button
    // into a back button.
    ASSERT_TRUE(pay(*screen, "PayResult.aspx?nStatus=1&uid=5&amount=30"));
    // pay() can return as soon as the popup is up, while the page is still loading; the button is
    // read once the load has ended.
    ASSERT_TRUE(runUntil([&] { return !screen->rechargeWeb()->isLoading(); }));
    // Read from the navigation item again, because the button is replaced by a different one and
    // not given a new picture.
    auto back = std::dynamic_pointer_cast<Button>(screen->navigationItem().leftBarButtonItem()->customView());
    ASSERT_TRUE(back);
    EXPECT_NE(back, menuButton);
    EXPECT_EQ(back->backgroundImageForState(ControlStates::Normal)->name(), "back.png");
}

TEST_F(RechargeViewTest, ThePageShowsTheAccountTheAmountsAndThePayLink) {
    // One row for each page kind: the title that selects the page, the heading and a price line
    // that must appear in its text.
    for (const auto& [title, heading, amount] :
         {std::tuple{"充值", "充值中心", "30元 = 3000币"}, std::tuple{"VIP", "开通VIP", "一年 300元"}}) {
        SCOPED_TRACE(title);
        auto screen = open(title);
        const std::string shown = screen->rechargeWeb()->shownText();
        for (const char* part : {heading, "账号：alice（500）", amount, "支付宝", "支付"})
            EXPECT_NE(shown.find(part), std::string::npos) << part << " in " << shown;
        EXPECT_GT(screen->rechargeWeb()->page().height(), 300);
        // Pictures are written only if this variable names a directory. The files are
        // recharge-coins.png and recharge-vip.png, and an ordinary run leaves nothing behind.
        if (const char* shots = std::getenv("CORVINA_SHOTS"))
            UiTesting::writePng(
                std::filesystem::path(shots) /
                    (std::string("recharge-") + (title == std::string("VIP") ? "vip" : "coins") + ".png"),
                navigation->view());
        navigation->popToRootViewControllerAnimated(false);
    }
}

// The side menu loads the page a second time a moment after the first (MeunViewController):
// the page loaded, no loading indicator stays over it.
TEST_F(RechargeViewTest, APageLoadedAgainWhileLoadingLeavesNoIndicatorOnceLoaded) {
    auto screen = RechargeView::initWithNibNameBundle();
    screen->setIsFromMenuView(true);
    navigation->pushViewControllerAnimated(screen, false);
    screen->setCustomTitle("充值");
    const std::string url = screen->pageURL(ServiceKeys::kCoinsPage);
    screen->loadRechargeWeb(url);
    // Follows at once, with no wait between, so the second load starts while the first is still
    // under way.
    screen->loadRechargeWeb(url);
    waitPage(*screen);
    // Lets work queued at the end of the load run first, so that an indicator on its way out is
    // not counted.
    drain();
    // Searches by class and counts what it finds, so a second indicator left by the repeated load
    // is noticed even if the first was removed.
    const auto huds = UiTesting::findByClass("ProgressHUD");
    EXPECT_TRUE(huds.empty()) << huds.size() << " loading indicators over the loaded page";
}
