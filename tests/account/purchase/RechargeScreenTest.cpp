// The in-app recharge screen against the scripted store and the loopback web server.
#include "PurchaseTestSupport.h"

#include "account/AccountScreens.h"
#include "account/purchase/AppleIAPViewController.h"
#include "platform/foundation/Base64.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/controllers/PopupPresenter.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/testing/UiTesting.h"
#include "platform/ui/views/Image.h"
#include "shell/ServiceContacts.h"
#include "shell/common/ViewControllerCustom.h"
#include "shell/views/PopupViewController.h"
#include "support/Toasts.h"

using namespace platform::ui;
using platform::Value;
using Verify = peers::PayRoutes::Verify;

namespace {

// Looks for one text among whatever toasts are showing, for cases where others may be present too.
bool hasToast(const std::string& text) {
    const auto all = toastTexts();
    return std::find(all.begin(), all.end(), text) != all.end();
}

}  // namespace

// Puts the recharge screen on top of a plain root controller, the hall, so that a pop has
// somewhere to go. The profile the screen loads comes from the user routes, which are added here
// because the base fixture only has the pay pages.
struct RechargeScreenTest : PurchaseTest {
    peers::UserRoutes users{peer};
    std::shared_ptr<ViewController> hall = std::make_shared<ViewController>();
    std::shared_ptr<NavigationController> navigation;
    std::shared_ptr<AppleIAPViewController> screen;

    RechargeScreenTest() { setLevel(3, 50); }
    // Call it before open(), since the screen fetches the profile while opening. The id equals the
    // signed-in user's, 10086, because the screen asks for its own user.
    void setLevel(int level, int64_t coins) {
        peers::UserRoutes::User user{"10086", 1, 4, "", "小明"};
        user.level = level;
        user.point = coins;
        user.ownscore = 7;
        users.setUser(user);
    }
    void open() {
        // Has to come first: the next step creates the screen by its class name through the
        // registry.
        AccountScreens::registerScreens();
        screen = std::dynamic_pointer_cast<AppleIAPViewController>(
            ScreenRegistry::makeViewController("AppleIAPViewController"));
        ASSERT_TRUE(screen);
        navigation = showInNavigation(hall);
        navigation->pushViewControllerAnimated(screen, false);
        drain();
        advance(0.2);  // the profile load
        // The coin label is empty until the profile reply has been shown, so its text marks the
        // end of loading. A failed ASSERT in this helper leaves only open(), not the test that
        // called it.
        ASSERT_TRUE(runUntil([&] { return screen->coinLabel()->text() != ""; }));
    }
    // The indicator is looked up by tag in the navigation controller's view, not in the screen's
    // own.
    bool indicatorShown() const { return navigation->view()->viewWithTag(custom::kProgressViewTag) != nullptr; }
    // Looked up afresh on each call, so it turns null once the popup is closed, and is also null
    // when something other than a PopupViewController is presented.
    std::shared_ptr<PopupViewController> popup() const {
        return std::dynamic_pointer_cast<PopupViewController>(PopupPresenter::popupViewController(screen));
    }
    size_t payments() const { return platform::services::ServiceScript::shared().calls("store", "addPayment").size(); }
    // Both conditions are needed: the indicator must be gone and no request may still be running
    // before a test can claim that nothing more will happen.
    bool settled() {
        return runUntil([&] { return !indicatorShown() && platform::http::runningRequests() == 0; });
    }
};

TEST(RechargeScreenNames, LevelIconsAndCheckAddress) {
    EXPECT_EQ(AppleIAPViewController::getImageNameWith(12), "lv12.png");
    // The prefix changes at 100: 99 still gives "lv99.png", 100 gives "ld100.png".
    EXPECT_EQ(AppleIAPViewController::getImageNameWith(99), "lv99.png");
    EXPECT_EQ(AppleIAPViewController::getImageNameWith(100), "ld100.png");
    ServiceRoots::setWebRoot("http://w/");
    // The user name is percent-encoded as UTF-8, so "&" and "=" inside it become %26 and %3D and
    // cannot start another parameter. The space becomes %20 and not a plus sign.
    EXPECT_EQ(AppleIAPViewController::checkURL("a&b=1 小", "68"),
              "http://w/iospay/iospaycheck.aspx?userid=a%26b%3D1%20%E5%B0%8F&amount=68");
    ServiceRoots::reset();
}

TEST_F(RechargeScreenTest, ShowsTheUser) {
    // Overrides the constructor's level 3 and 50 coins before the screen loads them.
    setLevel(11, 500);
    open();
    EXPECT_EQ(screen->title(), "充值");
    EXPECT_EQ(screen->scrollView()->contentSize().height, 520);
    EXPECT_EQ(screen->nameLabel()->text(), "ming(10086)");
    EXPECT_EQ(screen->coinLabel()->text(), "500");
    EXPECT_EQ(screen->scoreLabel()->text(), "7");
    EXPECT_EQ(screen->vipLabel()->text(), "VIP1");
    EXPECT_EQ(screen->userLevelLogo()->image()->name(), "lv11.png");
    // Opening the screen also updates the global user status: level 11 is the first that switches
    // VIP on.
    EXPECT_TRUE(UserStatus::getGlobalUserStatus()->isVIP());
    ASSERT_EQ(screen->tierButtons().size(), 6u);
    // Tags count from 1 and so equal the tier, while the vector counts from 0.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(screen->tierButtons()[static_cast<size_t>(i)]->tag(), i + 1);
    const auto sent = peer.waitPath(peers::UserRoutes::kUserInfoPath);
    ASSERT_TRUE(sent);
    // The screen loads its own user, so both parameters carry the same id.
    EXPECT_EQ(sent->query, (peers::Fields{{"uid", "10086"}, {"tid", "10086"}}));
}

// The level just below the VIP range: the label shows the ordinary name and the global flag stays
// off.
TEST_F(RechargeScreenTest, LevelTenLeavesVipAlone) {
    setLevel(10, 1);
    open();
    EXPECT_EQ(screen->vipLabel()->text(), "普通用户");
    EXPECT_FALSE(UserStatus::getGlobalUserStatus()->isVIP());
}

// Tier 4: the pre-check, the purchase of the fourth product with "68", the credit and its popup.
TEST_F(RechargeScreenTest, BuysTierFour) {
    open();
    // The account starts with 100 coins, and the popup below reports 780, so the purchase of 68
    // yuan credited 680, ten coins per yuan.
    pay.setAccount(100, "VIP1");
    scriptPayment("purchased", "RECEIPT");
    // Index 3 is the button with tag 4.
    ASSERT_TRUE(UiTesting::tap(screen->tierButtons()[3]));
    ASSERT_TRUE(runUntil([&] { return popup() != nullptr; }));
    const auto check = peer.waitPath(peers::PayRoutes::kCheckPath);
    ASSERT_TRUE(check);
    // The pre-check identifies the user by login name, while the ad tracking further down uses the
    // numeric id 10086.
    EXPECT_EQ(check->query, (peers::Fields{{"userid", kUserName}, {"amount", "68"}}));
    const auto paid = platform::services::ServiceScript::shared().calls("store", "addPayment");
    ASSERT_EQ(paid.size(), 1u);
    EXPECT_EQ(paid[0].arguments.get("productIdentifier").stringValue(), CBiOSStoreManager::productIdentifierForTier(4));
    // One purchase makes exactly one receipt post, and its amount is the tier's "68", the same
    // string the pre-check sent.
    ASSERT_EQ(verifyPosts().size(), 1u);
    EXPECT_EQ(verifyPosts()[0].formValue("amount"), "68");

    popup()->view();
    EXPECT_EQ(popup()->titleLabel()->text(), "支付成功");
    EXPECT_EQ(popup()->messageLabel()->text(), "订单号:B1 支付成功\n账户余额:780 账户类型:VIP1");
    EXPECT_FALSE(indicatorShown());
    const auto tracked = platform::services::ServiceScript::shared().calls("adTracking", "pay");
    ASSERT_EQ(tracked.size(), 1u);
    EXPECT_EQ(tracked[0].arguments.get("orderId").stringValue(), "B1");
    EXPECT_EQ(tracked[0].arguments.get("amount").longLongValue(), 68);
    EXPECT_EQ(tracked[0].arguments.get("currency").stringValue(), "CNY");
    EXPECT_EQ(tracked[0].arguments.get("account").stringValue(), "10086");

    // "继续充值" only closes it.
    popup()->leftButtonClick(popup()->leftButton());
    ASSERT_TRUE(runUntil([&] { return popup() == nullptr; }));
    EXPECT_EQ(navigation->topViewController(), screen);
}

TEST_F(RechargeScreenTest, PreCheckReplies) {
    open();
    struct Case {
        const char* body;
        std::string toast;  // empty: none
    };
    // None of these replies lets the purchase go on. A40001 and A40000 show the server's msg, an
    // unknown code stays silent although it has a msg, and a body that is not JSON shows the
    // screen's own failure text.
    const std::vector<Case> cases = {
        {R"({"code":"A40001","msg":"m"})", "m"},
        {R"({"code":"A40000","msg":"n"})", "n"},
        {R"({"code":"X","msg":"hidden"})", ""},
        {"<html>", AppleIAPViewController::kRequestFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // Clears the toasts of the previous row, because the check below compares the complete
        // list of visible texts.
        for (const auto& v : UiTesting::findByClass("Toast")) std::static_pointer_cast<Toast>(v)->dismiss();
        pay.setCheckBody(c.body);
        // The peer's count runs on across the rows, so each row waits for one more than it found.
        const size_t checks = peer.requestCount(peers::PayRoutes::kCheckPath);
        screen->rechangeButton(screen->tierButtons()[0]);
        EXPECT_TRUE(indicatorShown());
        ASSERT_TRUE(runUntil([&] { return peer.requestCount(peers::PayRoutes::kCheckPath) == checks + 1; }));
        // The count goes up as soon as the server sees the request, which is before the screen has
        // handled the reply. Reading the toasts without this wait could come too early.
        ASSERT_TRUE(settled());
        EXPECT_EQ(toastTexts(), c.toast.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.toast});
        EXPECT_EQ(payments(), 0u);
        EXPECT_EQ(popup(), nullptr);
    }

    // No network: the network alert and no request.
    platform::Reachability::shared().setStatus(platform::Reachability::Status::NotReachable);
    const size_t checks = peer.requestCount(peers::PayRoutes::kCheckPath);
    screen->rechangeButton(screen->tierButtons()[0]);
    auto alert = std::dynamic_pointer_cast<AlertView>(UiTesting::topAlert());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "网络连接");
    drain();
    // The count is compared after drain(), so a request merely queued by the tap would have had
    // its chance to go out.
    EXPECT_EQ(peer.requestCount(peers::PayRoutes::kCheckPath), checks);
}

TEST_F(RechargeScreenTest, RefusedReceipts) {
    open();
    struct Case {
        Verify verify;
        std::string message;  // empty: no popup
    };
    // A refused receipt shows the server's text as it is. An unfinished order gets a composed
    // message with the order number and the amount, 6 yuan for tier 1.
    const std::vector<Case> cases = {
        {Verify::Refuse, "x"},
        {Verify::Unfinished, "订单号:B2 支付失败\n充值金额：6元 充值类型:0"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        pay.pushVerify(c.verify);
        // Each row gets a receipt of its own, "R0" and then "R1", so the second purchase cannot be
        // taken for the first.
        scriptPayment("purchased", "R" + std::to_string(n++));
        screen->buyProductWithIndex(1);
        ASSERT_TRUE(runUntil([&] { return popup() != nullptr; }));
        popup()->view();
        EXPECT_EQ(popup()->titleLabel()->text(), "支付失败");
        EXPECT_EQ(popup()->messageLabel()->text(), c.message);
        EXPECT_EQ(popup()->rightButton()->titleForState(ControlStates::Normal), "联系客服");
        EXPECT_FALSE(indicatorShown());
        // Contacting customer service leaves the popup open, which is why the left button still
        // has to close it at the end of the row.
        popup()->rightButtonClick(popup()->rightButton());
        // The one customer-service number, as the about page shows it (this screen had its own).
        EXPECT_EQ(Application::sharedApplication().openedURLs().back(), std::string("tel://") + kCustomerServicePhone);
        // Nothing here dials: one alert says so, with the number.
        const auto told = UiTesting::findByClass("AlertView");
        // Exactly one alert, so the next row must not find this one still open; it is dismissed
        // just below.
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(std::dynamic_pointer_cast<AlertView>(told[0])->message(),
                  std::string("没有可以拨打电话的应用：") + kCustomerServicePhone);
        ASSERT_TRUE(UiTesting::tapAlertButton(0));
        EXPECT_NE(screen->remindLabel()->text().find(kCustomerServicePhone), std::string::npos);
        popup()->leftButtonClick(popup()->leftButton());
        ASSERT_TRUE(runUntil([&] { return popup() == nullptr; }));
    }
    // Tracking belongs to successful payments only: two refused receipts must leave no "pay"
    // entry.
    EXPECT_TRUE(platform::services::ServiceScript::shared().calls("adTracking", "pay").empty());

    // Another code only closes the indicator.
    custom::addProgressingViewToNavigationViewWithMessage(*screen, "支付中...");
    ASSERT_TRUE(indicatorShown());
    // Calls the screen's delegate method directly, without a purchase, to reach a code that the
    // rows above do not produce.
    screen->verifyreceiptFailed(Value::dictionary({{"code", Value("A99999")}, {"msg", Value("m")}}));
    EXPECT_FALSE(indicatorShown());
    drain();
    EXPECT_EQ(popup(), nullptr);
}

// With a receipt post still pending, every appearance offers it until an object reply.
TEST_F(RechargeScreenTest, PendingReceiptIsOffered) {
    open();
    // All three unreadable replies have to be used up before the offer is accepted later, because
    // that single post must get a readable answer.
    for (int i = 0; i < 3; ++i) pay.pushVerify(Verify::Garbage);
    scriptPayment("purchased", "PENDING");
    screen->buyProductWithIndex(2);
    ASSERT_TRUE(runUntil([&] { return hasToast(AppleIAPViewController::kCannotVerify); }));
    EXPECT_FALSE(indicatorShown());
    // A reply that could not be read settles nothing, so the purchase stays saved in the user
    // defaults.
    ASSERT_TRUE(lastIAP().isDictionary());

    // Checks the tag as well as the text, so that some other alert on top is not mistaken for the
    // offer.
    const auto offered = [&] {
        auto alert = std::dynamic_pointer_cast<AlertView>(UiTesting::topAlert());
        return alert && alert->tag() == AppleIAPViewController::kPendingAlertTag &&
               alert->message() == AppleIAPViewController::kPendingOffer;
    };
    // "取消" keeps it for next time.
    screen->viewWillDisappear(false);
    screen->viewWillAppear(false);
    screen->viewDidAppear(false);
    ASSERT_TRUE(offered());
    ASSERT_TRUE(UiTesting::tapAlertButton(0));
    drain();
    // Declining must not drop the receipt; the next appearance depends on it still being saved.
    EXPECT_TRUE(lastIAP().isDictionary());

    screen->viewWillDisappear(false);
    screen->viewWillAppear(false);
    screen->viewDidAppear(false);
    ASSERT_TRUE(offered());
    // Earlier posts for this receipt are already in the list, so only the difference counts:
    // accepting sends exactly one more.
    const size_t posts = verifyPosts().size();
    ASSERT_TRUE(UiTesting::tapAlertButton(1));
    ASSERT_TRUE(runUntil([&] { return popup() != nullptr; }));
    EXPECT_EQ(verifyPosts().size(), posts + 1);
    // The object reply clears the saved purchase, and that is what stops the offer on the next
    // appearance.
    EXPECT_FALSE(lastIAP().isDictionary());
    popup()->leftButtonClick(popup()->leftButton());
    ASSERT_TRUE(runUntil([&] { return popup() == nullptr; }));

    screen->viewWillDisappear(false);
    screen->viewWillAppear(false);
    screen->viewDidAppear(false);
    EXPECT_EQ(UiTesting::topAlert(), nullptr);
}

TEST_F(RechargeScreenTest, StoreFailuresAlert) {
    open();
    struct Case {
        std::function<void()> arrange;
        std::string message;
    };
    // The disabled payments come last because that flag stays off for the rest of the test, while
    // the scripted failure serves a single purchase.
    const std::vector<Case> cases = {
        {[] { scriptPayment("failed", ""); }, "交易请求失败或您已取消了交易，请稍后再试..."},
        {[] { platform::services::ServiceScript::shared().setFlag("store", "canMakePayments", false); },
         "用户禁止了应用内付费购买..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        c.arrange();
        screen->buyProductWithIndex(1);
        ASSERT_TRUE(runUntil([&] {
            auto alert = std::dynamic_pointer_cast<AlertView>(UiTesting::topAlert());
            return alert && alert->message() == c.message;
        }));
        EXPECT_FALSE(indicatorShown());
        // Each alert is closed before the next row, which looks at the topmost alert again.
        ASSERT_TRUE(UiTesting::tapAlertButton(0));
        drain();
    }
    // Tiers run from 1 to 6, so 7 is the first index past the end. It must not leave the progress
    // indicator hanging.
    screen->buyProductWithIndex(7);  // no such tier
    EXPECT_FALSE(indicatorShown());
}

// "返回" on a pushed screen pops it.
TEST_F(RechargeScreenTest, ReturnPopsWhenPushed) {
    open();
    scriptPayment("purchased", "R");
    screen->buyProductWithIndex(1);
    ASSERT_TRUE(runUntil([&] { return popup() != nullptr; }));
    popup()->view();
    popup()->rightButtonClick(popup()->rightButton());
    // The hall is the root under the pushed screen, so one pop is enough to reach it. The menu
    // flag was not set here, unlike in the side menu's test, where the same button changes the
    // container's centre.
    ASSERT_TRUE(runUntil([&] { return navigation->topViewController() == hall; }));
}
