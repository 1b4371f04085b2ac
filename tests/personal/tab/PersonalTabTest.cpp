// The personal tab inside the main tab bar controller, with the favourites from the loopback
// web peer, the account from its profile page, and a stand-in for the payment screen.
#include "shell/ScreenTestSupport.h"

#include "core/session/FileHelperAPI.h"
#include "core/web/ServiceKeys.h"
#include "peers/web/ProfileRoutes.h"
#include "peers/web/RoomListRoutes.h"
#include "peers/web/ServiceWebPeer.h"
#include "personal/favorites/MyFavoriteView.h"
#include "personal/favorites/RecentVisitView.h"
#include "personal/tab/MyAccountView.h"
#include "personal/tab/PerInformationControl.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/testing/UiTesting.h"

#include <fmt/format.h>
#include "core/util/Additions.h"
#include "shell/AppDelegate.h"
#include "shell/IRechargeView.h"
#include "shell/ShellTexts.h"
#include "shell/common/ViewControllerCustom.h"
#include "shell/login/LoginViewController.h"
#include "shell/tabbar/RootViewController.h"
#include "shell/tabbar/SSCustomTabBarView.h"

using namespace platform::ui;

namespace {

// The number also stands literally in the expected label and payment addresses, so a change here
// has to be made there too.
constexpr int64_t kUser = 10086;

// Records the title and address handed over through IRechargeView, so a test can check which
// payment page was asked for without loading it. It is a view controller as well, because it gets
// pushed on the navigation stack.
class RechargeStandIn : public ViewController, public IRechargeView {
public:
    void setIsFromMenuView(bool) override {}
    void setIsFromRoom(bool) override {}
    void setCustomTitle(const std::string& t) override { title = t; }
    void loadRechargeWeb(const std::string& u) override { url = u; }
    std::string className() const override { return "RechargeView"; }
    std::string title, url;
};

// The two route objects are built on web, so web has to be declared before them. Each test signs
// in a user, shows the tab inside the tab bar controller, and then calls the tab's actions
// directly.
struct PersonalTabTest : ScreenTest {
    peers::ServiceWebPeer web;
    peers::RoomListRoutes rooms{web};
    peers::ProfileRoutes profiles{web};
    std::shared_ptr<AppDelegate> app = AppDelegate::make();
    std::shared_ptr<PerInformationControl> tab = PerInformationControl::make();
    std::shared_ptr<RootViewController> root;
    std::shared_ptr<NavigationController> navigation;
    std::vector<std::shared_ptr<RechargeStandIn>> recharges;

    PersonalTabTest() {
        ServiceRoots::setWebRoot(web.baseUrl());
        ServiceRoots::setPaymentRoot("http://pay.corvina.cn/");
        Application::sharedApplication().setDelegate(app);
        // The lambda reads the tab member when it is called. A test can therefore put a new tab in
        // place and have the next showTab pick it up.
        ScreenRegistry::registerViewController("HallViewControl", [this] { return tab; });
        // Each payment screen made is kept, so tests can count them and look at the latest.
        ScreenRegistry::registerViewController("RechargeView", [this] {
            auto screen = std::make_shared<RechargeStandIn>();
            recharges.push_back(screen);
            return screen;
        });
        signIn(11);
    }

    // Sets the session and the peer's profile together, with the same password on both sides. The
    // VIP flag is not set here; after an account load it follows from the level.
    void signIn(int level, bool guest = false) {
        auto status = UserStatus::getGlobalUserStatus();
        status->setIsLogin(true);
        status->setIsGuest(guest);
        status->setUserid(std::to_string(kUser));
        status->setUsername("alice");
        status->setPassword("pw");
        // The reply's field names do not match the labels: "point" ends up as gold and "ownscore"
        // as points.
        profiles.setProfile(
            kUser, "pw",
            fmt::format(R"({{"id":{},"login_name":"alice","level":{},"point":500,"ownscore":70}})", kUser, level));
    }

    void showTab() {
        root = RootViewController::make();
        app->setTabBarController(root);
        show(root);
        app->setWindow(window);
        // The personal tab is the first controller of the tab bar, wrapped in the navigation
        // controller that the tests push to and pop from.
        navigation = std::dynamic_pointer_cast<NavigationController>(root->viewControllers().front());
        drain();
    }

    // Hides the tab behind another screen and shows it again.
    void reappear(const std::function<void()>& meanwhile = nullptr) {
        // Covering the tab with a plain screen and removing it again gives the tab a real second
        // appearance. The callback runs while the tab is hidden, so its changes are noticed only
        // on return.
        navigation->pushViewControllerAnimated(std::make_shared<ViewController>(), false);
        drain();
        if (meanwhile) meanwhile();
        navigation->popViewControllerAnimated(false);
        drain();
    }

    // The last subview is the one in front, so this follows the order of the views and not the
    // number of views present. It is null when the tab shows nothing.
    std::shared_ptr<View> shownChild() const {
        auto subviews = tab->view()->subviews();
        return subviews.empty() ? nullptr : subviews.back();
    }

    // Index 2 belongs to the third segment. The result is null as long as no account view is
    // cached there.
    std::shared_ptr<MyAccountView> account() const {
        return std::dynamic_pointer_cast<MyAccountView>(tab->cachedController(2));
    }

    // Counts since the peer was created, so tests compare it with a value taken beforehand.
    size_t accountLoads() const { return web.requestCount(peers::ProfileRoutes::kLoadPath); }

    // The request count alone is not enough, because it rises before the reply has been handled.
    // The progress view has to be gone as well.
    bool accountLoaded(size_t loads) {
        return runUntil([&] {
            auto a = account();
            return accountLoads() >= loads && a && !a->view()->viewWithTag(custom::kProgressViewTag);
        });
    }
};

}  // namespace

TEST_F(PersonalTabTest, TheFirstAppearanceShowsTheFavourites) {
    showTab();
    ASSERT_TRUE(tab->btn1() && tab->btn2() && tab->btn3());
    // Button tags count from 0, and the views they show carry 10 plus that number: 10 favourites,
    // 11 recent visits, 12 account.
    EXPECT_EQ(tab->btn3()->tag(), 2);
    EXPECT_EQ(tab->navigationItem().titleView()->subviews().size(), 3u);
    auto child = shownChild();
    ASSERT_TRUE(child);
    EXPECT_EQ(child->tag(), 10);
    // The list lies below the navigation bar and fills the tab screen.
    EXPECT_EQ(child->convertPointToView({0, 0}, nullptr).y, 64);
    EXPECT_EQ(child->frame(), tab->view()->bounds());
    EXPECT_TRUE(std::dynamic_pointer_cast<MyFavoriteView>(tab->cachedController(0)));
    EXPECT_EQ(tab->btn1()->titleColorForState(ControlStates::Normal), FileHelperAPI::colorWithHexString1("#e7feff"));
    EXPECT_EQ(tab->btn2()->titleColorForState(ControlStates::Normal), FileHelperAPI::colorWithHexString1("#00476a"));
    EXPECT_FALSE(root->tabBarView()->isHidden());
    ASSERT_TRUE(web.waitPath(peers::RoomListRoutes::kFavoriteListPath));

    // The recent visits, then back: the favourites' view is brought to the front again.
    tab->segmentAction(tab->btn2());
    EXPECT_EQ(shownChild()->tag(), 11);
    tab->segmentAction(tab->btn1());
    EXPECT_EQ(shownChild()->tag(), 10);
    // Going back reused the first view; building it anew would have made three.
    EXPECT_EQ(tab->view()->subviews().size(), 2u);
}

TEST_F(PersonalTabTest, TheAccountLoadsOnceAndAgainAfterAPaymentButton) {
    struct Case {
        int level;
        const char* levelName;
        const char* vipTitle;
        bool vip;
    };
    // The two levels lie on either side of the VIP border: 11 is a VIP, 10 is not. The level name,
    // the button title and the payment page all follow from that.
    for (const Case c : {Case{11, "VIP1", "升级VIP", true}, Case{10, "普通用户", "开通VIP", false}}) {
        SCOPED_TRACE(c.level);
        signIn(c.level);
        // A new tab has no cached account view, so the second case loads its own user instead of
        // showing the first one's.
        tab = PerInformationControl::make();
        showTab();
        // The peer is shared by both cases, so loads are counted from here: one for the first
        // showing, still one after switching away and back, two after the payment.
        const size_t before = accountLoads();
        tab->segmentAction(tab->btn3());
        ASSERT_TRUE(accountLoaded(before + 1));
        auto a = account();
        EXPECT_EQ(a->view()->tag(), 12);
        EXPECT_EQ(a->nameContentLable()->text(), "alice");
        EXPECT_EQ(a->numberContentLabel()->text(), "10086");
        EXPECT_EQ(a->levelContentLable()->text(), c.levelName);
        EXPECT_EQ(a->pointContentLabel()->text(), "70");
        EXPECT_EQ(a->goldContentLabel()->text(), "500");
        EXPECT_EQ(a->becomeVipBtn()->titleForState(ControlStates::Normal), c.vipTitle);
        EXPECT_EQ(UserStatus::getGlobalUserStatus()->isVIP(), c.vip);

        // Shown again: no new load.
        tab->segmentAction(tab->btn1());
        tab->segmentAction(tab->btn3());
        drain();
        EXPECT_EQ(accountLoads(), before + 1);

        // A payment button: the page for the user's state, and a load at the next showing.
        a->btn_Recharge();
        ASSERT_FALSE(recharges.empty());
        auto page = recharges.back();
        EXPECT_EQ(navigation->topViewController(), page);
        EXPECT_TRUE(page->hidesBottomBarWhenPushed());
        // A VIP is taken to the top-up page, anyone else to the page for buying VIP.
        EXPECT_EQ(page->title, c.vip ? "充值" : "VIP");
        // The address carries the MD5 of the password, not the password itself.
        EXPECT_EQ(page->url, fmt::format("http://pay.corvina.cn/MobilePay/{}?useridx=10086&username=alice&password={}"
                                         "&masterid=0",
                                         c.vip ? "Alipayway.aspx" : "AlipayVip.aspx", Additions::md5("pw")));
        // The button clears the remembered user, and the showing after the pop loads the account
        // again.
        EXPECT_EQ(a->currentUserId(), 0);
        navigation->popViewControllerAnimated(false);
        drain();
        ASSERT_TRUE(accountLoaded(before + 2));
    }
}

TEST_F(PersonalTabTest, AGuestPaysAfterTheLogin) {
    signIn(0, true);
    showTab();
    tab->segmentAction(tab->btn3());
    account()->btn_Recharge();
    auto login = std::dynamic_pointer_cast<LoginViewController>(navigation->topViewController());
    ASSERT_TRUE(login);
    EXPECT_TRUE(login->isFromAccountView());
    EXPECT_EQ(login->delegate(), tab);
    // The login interrupts the payment, so the tab keeps the pressed button's title to carry on
    // with after the login.
    EXPECT_EQ(tab->whichBtnClickTitle(), MyAccountView::kRechargeButton);
    EXPECT_TRUE(recharges.empty());

    // A VIP signs in; the login screen tells its delegate.
    signIn(11);
    // No account load has happened that would derive the flag from the level, so it is set by
    // hand. The top-up page expected below depends on it.
    UserStatus::getGlobalUserStatus()->setIsVIP(true);
    login->delegate()->loginSuccess();
    // The payment page opens with a delay after the login: not yet at 0.6 seconds, but by 0.8.
    advance(0.6);
    EXPECT_TRUE(recharges.empty());
    advance(0.2);
    ASSERT_EQ(recharges.size(), 1u);
    EXPECT_EQ(recharges[0]->title, "充值");
    EXPECT_NE(recharges[0]->url.find("MobilePay/Alipayway.aspx?useridx=10086&username=alice"), std::string::npos);
}

TEST_F(PersonalTabTest, TheHallsCollectionScreenAsksForTheRecentVisits) {
    // The request is a flag in the user status, so it has to be set before the tab appears. The
    // first appearance uses it up, which the last check confirms.
    UserStatus::getGlobalUserStatus()->setIsGotoLastVistView(true);
    showTab();
    EXPECT_EQ(shownChild()->tag(), 11);
    EXPECT_EQ(tab->currentViewIndex(), 1);
    EXPECT_FALSE(UserStatus::getGlobalUserStatus()->isGotoLastVistView());
}

TEST_F(PersonalTabTest, SignedOutWhileHiddenShowsTheLoginPromptOnly) {
    showTab();
    // The user is signed in at the first showing and signed out only while the tab is hidden, so
    // the prompt comes from the reappearance.
    reappear([] { UserStatus::getGlobalUserStatus()->setIsLogin(false); });
    auto alert = std::dynamic_pointer_cast<AlertView>(UiTesting::topAlert());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->tag(), PerInformationControl::kLoginAlertTag);
    EXPECT_EQ(alert->message(), "您未登录！");
    // The views already built are taken away, so nothing of the former user stays visible behind
    // the prompt.
    EXPECT_TRUE(tab->view()->subviews().empty());
    // Button 1 is the one that leads to the login screen.
    ASSERT_TRUE(UiTesting::tapAlertButton(1));
    EXPECT_TRUE(std::dynamic_pointer_cast<LoginViewController>(navigation->topViewController()));
    EXPECT_TRUE(root->tabBarView()->isHidden());
}

TEST_F(PersonalTabTest, AccountLoadFailures) {
    showTab();
    struct Case {
        const char* reply;  // none: no network
        const char* toast;
    };
    // The service's own message is shown as it came, a reply that is not JSON gives a fixed text,
    // and no network gives an alert. The offline case stands last because the loop does not
    // restore the network.
    for (const Case c : {Case{R"({"code":"A40000","msg":"用户名或密码错误"})", "用户名或密码错误"},
                         Case{"<html>busy</html>", texts::kAccountInfoFailed}, Case{nullptr, nullptr}}) {
        SCOPED_TRACE(c.toast ? c.toast : "offline");
        // A toast left from the preceding case could otherwise match by accident.
        for (const auto& t : UiTesting::findByClass("Toast")) t->removeFromSuperview();
        if (c.reply) {
            profiles.setLoadReply(std::string(c.reply));
        } else {
            platform::Reachability::shared().setStatus(platform::Reachability::Status::NotReachable);
        }
        const size_t before = accountLoads();
        tab->segmentAction(tab->btn3());
        // Asks for a load explicitly, since showing a cached account view again does not always
        // start one.
        account()->btn_updateInfor();
        if (!c.reply) {
            EXPECT_TRUE(UiTesting::topAlert());
            // Offline the attempt ends at the alert, with no progress view left behind and no
            // request to wait for.
            EXPECT_FALSE(account()->view()->viewWithTag(custom::kProgressViewTag));
            continue;
        }
        ASSERT_TRUE(accountLoaded(before + 1));
        // The favourites list of the first segment may still toast its own answer meanwhile.
        EXPECT_TRUE(runUntil([&] {
            // Every toast on screen is compared, because the wanted one need not be the first.
            for (const auto& t : UiTesting::findByClass("Toast"))
                if (std::static_pointer_cast<Toast>(t)->text() == c.toast) return true;
            return false;
        }));
        EXPECT_EQ(account()->nameContentLable()->text(), "");
    }
}

TEST_F(PersonalTabTest, PaymentAddressesEscapeTheirValues) {
    // An unescaped "&" would start a new parameter in the address and "=" would split it, so they
    // become %26 and %3D. The Chinese characters are escaped byte by byte as UTF-8: 用 gives
    // %E7%94%A8. Plain letters stay as they are.
    UserStatus::getGlobalUserStatus()->setUsername("QQ用户&x=1");
    EXPECT_EQ(
        MyAccountView::paymentAddress(ServiceKeys::kVipPage),
        fmt::format("http://pay.corvina.cn/MobilePay/AlipayVip.aspx?useridx=10086&username=QQ%E7%94%A8%E6%88%B7%26x%3D1"
                    "&password={}&masterid=0",
                    Additions::md5("pw")));
}
