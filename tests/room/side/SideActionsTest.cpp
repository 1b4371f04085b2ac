// The room screen's side actions: the recharge and VIP pages by user kind (a guest through
// the login screen, the trial account stopped by its password popup, no network stopped by
// the network alert), favourites, the report target, the world-prop animation switch and
// web pages.
#include "room/RoomTestSupport.h"
#include "room/side/SideTestSupport.h"

#include "core/models/Room.h"
#include "core/session/ServiceRoots.h"
#include "core/session/UserStatus.h"
#include "core/web/InterWebView.h"
#include "peers/web/ServiceWebPeer.h"
#include "platform/http/Http.h"
#include "platform/ui/composites/Popup.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/testing/UiTesting.h"
#include "platform/ui/views/Image.h"
#include "room/input/AnchorInput.h"
#include "room/panels/AnchorChatPanels.h"
#include "room/send/AnchorSendRoad.h"
#include "room/side/AnchorSide.h"
#include "room/side/ReportViewController.h"
#include "room/stage/AnchorVideoArea.h"
#include "shell/IBKWorldPropsView.h"
#include "shell/login/LoginViewController.h"

#include <atomic>

namespace ui = platform::ui;
using sidetest::RechargeStandIn;
using sidetest::toastTexts;

namespace {

// The payment root of the screen fixture, user 1000 "张&三" with password "secret", master 8888.
const std::string kVipUrl =
    "http://127.0.0.1:9/MobilePay/AlipayVip.aspx?useridx=1000&username=%E5%BC%A0%26%E4%B8%89"
    "&password=5EF50BDFAEBA5BE9DABDC9804099A663&masterid=8888";
// Differs from kVipUrl only in the page name, so comparing whole addresses shows which of the two
// pages was chosen. The '&' inside the username is written as %26, because a bare '&' would start
// a new query parameter.
const std::string kRechargeUrl =
    "http://127.0.0.1:9/MobilePay/Alipayway.aspx?useridx=1000&username=%E5%BC%A0%26%E4%B8%89"
    "&password=5EF50BDFAEBA5BE9DABDC9804099A663&masterid=8888";

// Signs a user in and puts the room at the root of a navigation controller. A test pushes screens
// through the room's own methods, reads the top controller, and pops back to the root to start
// again from the room.
struct SideActionsTest : roomtest::RoomScreenTest {
    SideActionsTest() {
        sidetest::registerStandIns();
        auto status = UserStatus::getGlobalUserStatus();
        status->setIsLogin(true);
        // The name holds an '&' and non-ASCII characters on purpose: the expected addresses match
        // only if the room escapes it before building the query.
        status->setUsername("张&三");
        nav = showInNavigation(anchor);
        drain();
    }
    ~SideActionsTest() override {
        nav->popToRootViewControllerAnimated(false);
        drain();
    }

    std::shared_ptr<RechargeStandIn> recharge() const {
        return std::dynamic_pointer_cast<RechargeStandIn>(nav->topViewController());
    }
    // Pops without animation, so the room is on top again before the next case of a loop pushes
    // its own screen.
    void backToRoom() {
        nav->popToRootViewControllerAnimated(false);
        drain();
    }

    std::shared_ptr<ui::NavigationController> nav;
};

}  // namespace

// The page depends on the user first and on the request second: without VIP each of the three
// requests ends at the VIP page, while a VIP user gets the address asked for, or the recharge page
// when the menu names none.
TEST_F(SideActionsTest, SignedInUsersGetThePageOfTheirKind) {
    struct Case {
        const char* name;
        bool vip;
        std::string asked;  // "" = the quick menu's recharge entry
        std::string title, url;
    };
    const std::string other = "http://pay.corvina.cn/other.aspx";
    const std::vector<Case> cases = {
        {"not VIP, recharge link", false, kRechargeUrl, "VIP", kVipUrl},
        {"not VIP, other link", false, other, "VIP", kVipUrl},
        {"not VIP, menu", false, "", "VIP", kVipUrl},
        {"VIP, VIP link", true, kVipUrl, "VIP", kVipUrl},
        {"VIP, other link", true, other, "充值", other},
        {"VIP, menu", true, "", "充值", kRechargeUrl},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each case, since the session object is shared and keeps the value of the
        // case before.
        UserStatus::getGlobalUserStatus()->setIsVIP(c.vip);
        if (c.asked.empty())
            anchor->side().pushTorechargeView();
        else
            anchor->chatPanels().recharge(c.asked);
        drain();
        auto page = recharge();
        ASSERT_TRUE(page);
        EXPECT_TRUE(page->fromRoom);
        EXPECT_EQ(page->customTitle, c.title);
        // The page loads 0.3 s after the push.
        advance(0.2);
        drain();
        // At 0.2 s the page is already on top but has loaded nothing; the next 0.1 s completes the
        // 0.3 s delay. Checking both sides catches a load that comes too early as well as one that
        // does not come.
        EXPECT_TRUE(page->loads.empty());
        advance(0.1);
        drain();
        // Comparing the whole list also proves a single load: a second call with the same address
        // would make the list longer and fail.
        EXPECT_EQ(page->loads, std::vector<std::string>{c.url});
        backToRoom();
    }
}

// What the guest asked for is remembered as a title while the login screen is up, and the page is
// chosen after the login from that title and the new VIP state. "BecomeVIP" leads to the VIP page
// in both states; "Recharge" leads to the recharge page for a VIP user and to the VIP page
// otherwise.
TEST_F(SideActionsTest, AGuestLogsInFirstAndGetsThePageASecondLater) {
    struct Case {
        const char* name;
        std::string asked;  // "" = the quick menu's recharge entry
        bool vipAfterLogin;
        std::string road, title, url;
    };
    const std::vector<Case> cases = {
        {"VIP link, made VIP", kVipUrl, true, "BecomeVIP", "VIP", kVipUrl},
        {"VIP link, not VIP", kVipUrl, false, "BecomeVIP", "VIP", kVipUrl},
        {"recharge link, made VIP", kRechargeUrl, true, "Recharge", "充值", kRechargeUrl},
        {"menu, made VIP", "", true, "Recharge", "充值", kRechargeUrl},
        {"menu, not VIP", "", false, "Recharge", "VIP", kVipUrl},
    };
    auto status = UserStatus::getGlobalUserStatus();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case ended with a logged-in user, so the guest state has to be put back
        // before the next request, or no login screen would come.
        status->setIsGuest(true);
        status->setIsVIP(false);
        if (c.asked.empty())
            anchor->side().pushTorechargeView();
        else
            anchor->chatPanels().recharge(c.asked);
        drain();
        auto login = std::dynamic_pointer_cast<LoginViewController>(nav->topViewController());
        ASSERT_TRUE(login);
        EXPECT_TRUE(login->isFromAccountView());
        EXPECT_TRUE(login->hidesBottomBarWhenPushed());
        // Checked before the login, because this title is what carries the request across it; the
        // address in the last column follows from it.
        EXPECT_EQ(anchor->side().whichBtnClickTitle(), c.road);

        // The login made a user of the service; the login screen goes and tells the room.
        status->setIsGuest(false);
        status->setIsVIP(c.vipAfterLogin);
        // Taken while the login screen is still on the stack. The success call then comes with the
        // room back on top, so the page that follows is pushed onto the room and not onto the
        // login screen.
        auto delegate = login->delegate();
        ASSERT_TRUE(delegate);
        backToRoom();
        delegate->loginSuccess();
        // The page is due one second after the success call: nothing may be there at 0.9 s, and
        // the further 0.1 s brings it. Its own 0.3 s load delay starts only at that push.
        advance(0.9);
        drain();
        EXPECT_FALSE(recharge());
        advance(0.1);
        drain();
        auto page = recharge();
        ASSERT_TRUE(page);
        EXPECT_TRUE(page->fromRoom);
        EXPECT_TRUE(page->hidesBottomBarWhenPushed());
        EXPECT_EQ(page->customTitle, c.title);
        advance(0.3);
        drain();
        EXPECT_EQ(page->loads, std::vector<std::string>{c.url});
        backToRoom();
    }
}

// The same name is placed in the session and under "7DayVip"; the fixture's other tests leave that
// default alone and get pages instead of the popup.
TEST_F(SideActionsTest, TheTrialAccountGetsThePopupOnEveryAttemptAndClosingItOpensNothing) {
    auto status = UserStatus::getGlobalUserStatus();
    status->setUsername("2000123");
    platform::UserDefaults::standard().setObjectForKey(platform::Value("2000123"), "7DayVip");
    // The four roads to the page: the menu, a link from the chat, and the two overloads that take
    // address and title, once as two arguments and once as a vector.
    const std::vector<std::function<void()>> attempts = {
        [&] { anchor->side().pushTorechargeView(); },
        [&] { anchor->chatPanels().recharge(kVipUrl); },
        [&] { anchor->side().pushTorechargeView(kVipUrl, "VIP"); },
        [&] {
            anchor->side().pushTorechargeView(std::vector<std::string>{kVipUrl, "VIP"});
        },
    };
    // Attempts 0 and 2 close the popup through its cancel block, 1 and 3 through its use-account
    // block, so both ways are shown to end in the same state and to let the next attempt open a
    // new popup.
    for (size_t i = 0; i < attempts.size(); ++i) {
        SCOPED_TRACE(i);
        attempts[i]();
        drain();
        auto popups = ui::UiTesting::findByClass("Popup");
        // Exactly one: a popup left over from the attempt before, or one opened twice, would make
        // the count 2.
        ASSERT_EQ(popups.size(), 1u);
        auto popup = std::dynamic_pointer_cast<ui::Popup>(popups[0]);
        ASSERT_TRUE(popup);
        auto change = std::dynamic_pointer_cast<sidetest::ChangePwdStandIn>(popup->content());
        ASSERT_TRUE(change);
        EXPECT_EQ(change->frame().size, ui::Size(320, 220));
        EXPECT_TRUE(anchor->side().isShowNewAccountChangePwdView());
        // The dimmed background does not close it.
        ui::UiTesting::tapAt(popup, {5, 5});
        EXPECT_EQ(ui::UiTesting::findByClass("Popup").size(), 1u);
        (i % 2 == 0 ? change->cancel : change->useAccount)();
        ASSERT_TRUE(runUntil([] { return ui::UiTesting::findByClass("Popup").empty(); }));
        // The flag has to fall together with the popup; it was true while the popup stood.
        EXPECT_FALSE(anchor->side().isShowNewAccountChangePwdView());
        // Longer than the one second wait after a login plus the 0.3 s load delay, so a page
        // scheduled by the closing block would have shown up by now.
        advance(1.5);
        drain();
        EXPECT_EQ(nav->topViewController(), anchor);
    }
}

TEST_F(SideActionsTest, WithoutNetworkTheAlertComesAndNothingOpens) {
    platform::Reachability::shared().setStatus(platform::Reachability::Status::NotReachable);
    anchor->chatPanels().recharge(kVipUrl);
    anchor->chatPanels().showWeb("http://www.corvina.cn/act.html");
    drain();
    // One alert per refused call, and both are still in the alert window, which is why the title
    // appears twice.
    EXPECT_EQ(sidetest::alertTitles(), (std::vector<std::string>{"网络连接", "网络连接"}));
    // A page that had been pushed in spite of the alert would be on top after this wait.
    advance(0.5);
    drain();
    EXPECT_EQ(nav->topViewController(), anchor);

    platform::Reachability::shared().setStatus(platform::Reachability::Status::ReachableViaWiFi);
    anchor->chatPanels().showWeb("http://127.0.0.1:9/act.html");
    drain();
    auto web = std::dynamic_pointer_cast<InterWebView>(nav->topViewController());
    EXPECT_TRUE(web);
    // Lets the web page's request end before the test does, so that no request runs on into the
    // next test.
    runUntil([] { return platform::http::runningRequests() == 0; });
}

TEST_F(SideActionsTest, AReportNeedsAChosenPerson) {
    anchor->chatPanels().showReportView();
    drain();
    EXPECT_EQ(toastTexts(), std::vector<std::string>{" 请先从右侧用户列表选择被举报人..."});
    EXPECT_EQ(nav->topViewController(), anchor);

    // The notification stands for a tap in the user list. Its id and name are what the report
    // screen shows below, and the report is opened through the input bar this time, so both
    // entries are covered.
    platform::NotificationCenter::defaultCenter().post(
        "RecordReportPerson", platform::Value::dictionary({{"USER_ID", "2002"}, {"USER_NAME", "张三"}}));
    anchor->input().reportBtnClick();
    drain();
    auto report = std::dynamic_pointer_cast<ReportViewController>(nav->topViewController());
    ASSERT_TRUE(report);
    EXPECT_EQ(report->lblUserIdContent()->text(), "2002");
    EXPECT_EQ(report->lblScreenNameContent()->text(), "张三");
}

TEST_F(SideActionsTest, TheWorldPropSwitchStopsTheAnimationUntilTheNextRoomScreen) {
    // The hook holds a reference to this local counter, so it has to be removed before the test
    // returns; the last line does that.
    std::atomic<int> played{0};
    IBKWorldPropsView::setAnimationHook([&](int) { ++played; });
    anchor->chatPanels().openOrCloseWorldPropsAnimation();
    EXPECT_EQ(toastTexts(), std::vector<std::string>{" 已关闭动画"});
    anchor->sendRoad().worldPropsAnimationShow(1);
    drain();
    EXPECT_EQ(played.load(), 0);
    anchor->chatPanels().openOrCloseWorldPropsAnimation();
    EXPECT_EQ(toastTexts().back(), " 已打开动画");
    anchor->sendRoad().worldPropsAnimationShow(1);
    drain();
    EXPECT_EQ(played.load(), 1);

    // Switches the animation off once more before a second screen is made. Otherwise the new
    // screen's "on" could not be told from a setting shared between screens.
    anchor->chatPanels().openOrCloseWorldPropsAnimation();
    auto again = AnchorView::make();
    again->view();
    EXPECT_TRUE(again->side().shouldShowWorldPropsAnimation());
    IBKWorldPropsView::setAnimationHook(nullptr);
}

// Favourites against the web service ------------------------------------------------------------

namespace {

// Points the web root at a local server whose answer to the favourites route follows one flag. A
// test sets the flag, loads a screen or presses the button, and reads the requests, the button's
// picture and the toasts.
struct FavouritesTest : roomtest::RoomScreenTest {
    peers::ServiceWebPeer peer;
    // Shared, because the route handler keeps its own copy of the pointer and reads the flag at
    // each request; a change made in mid-test therefore applies to the next answer.
    std::shared_ptr<std::atomic<bool>> favourite = std::make_shared<std::atomic<bool>>(false);

    FavouritesTest() {
        ServiceRoots::setWebRoot(peer.baseUrl());
        peer.route("/favorites/create.aspx", [favourite = favourite](const peers::WebRequest&) {
            return peers::WebReply::json(
                peers::ServiceWebPeer::success(*favourite ? R"({"result":"true"})" : R"({"result":"false"})"));
        });
        auto status = UserStatus::getGlobalUserStatus();
        status->setIsLogin(true);
        // Starts as false so that a test can see a successful answer turn it to true.
        status->setNeedUpdateFavoriteRoomList(false);
        auto room = std::make_shared<Room>();
        room->setRoomId(50001);
        status->setEnterRoom(room);
    }
    ~FavouritesTest() override {
        // Requests are finished before the screen goes, and the server is a member, so it outlives
        // both steps.
        runUntil([] { return platform::http::runningRequests() == 0; });
        screen.reset();
        drain();
    }

    std::vector<peers::WebRequest> favouriteRequests() const {
        std::vector<peers::WebRequest> out;
        // Keeps the order of arrival: index 0 is the query made at load, and the button's requests
        // follow it.
        for (auto& r : peer.requests())
            if (r.path == "/favorites/create.aspx") out.push_back(std::move(r));
        return out;
    }
    std::string collectImage() const {
        auto image = screen->videoArea().collectButton()->imageForState(ui::ControlStates::Normal);
        return image ? image->name() : std::string();
    }
    // A room screen loaded now, with the session above.
    void load() {
        // A fresh screen is needed because the query runs at load, and the web root, room and flag
        // must be in place by then. The wait ends only when the one request has also been
        // answered.
        screen = AnchorView::make();
        screen->view();
        ASSERT_TRUE(
            runUntil([&] { return favouriteRequests().size() == 1 && platform::http::runningRequests() == 0; }));
        drain();
    }

    std::shared_ptr<AnchorView> screen;
};

}  // namespace

TEST_F(FavouritesTest, TheQueryAtLoadMarksAFavouriteWithoutAToast) {
    *favourite = true;
    load();
    const auto asked = favouriteRequests();
    EXPECT_EQ(asked[0].queryValue("action"), "get");
    EXPECT_EQ(asked[0].queryValue("uid"), "1000");
    EXPECT_EQ(asked[0].queryValue("id"), "50001");
    EXPECT_EQ(collectImage(), "RN_Collectioned");
    // The favourites list is marked for renewal by a positive answer to the load query too, not
    // just by pressing the button.
    EXPECT_TRUE(UserStatus::getGlobalUserStatus()->needUpdateFavoriteRoomList());
    EXPECT_TRUE(toastTexts().empty());
}

// The flag stays false, so the server answers "false". The same answer to a press of the button
// gives a failure toast; at load it passes silently.
TEST_F(FavouritesTest, TheQueryForAnotherRoomChangesNothing) {
    load();
    EXPECT_EQ(collectImage(), "RN_Collection.png");
    EXPECT_FALSE(UserStatus::getGlobalUserStatus()->needUpdateFavoriteRoomList());
    EXPECT_TRUE(toastTexts().empty());
}

TEST_F(FavouritesTest, TheCollectButtonAddsTheRoomAndSaysSo) {
    load();
    // A refusal of the user's own request shows its text.
    screen->videoArea().collectButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    ASSERT_TRUE(runUntil([] { return !toastTexts().empty(); }));
    EXPECT_EQ(toastTexts(), std::vector<std::string>{"收藏房间失败"});

    *favourite = true;
    screen->videoArea().collectButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    // The first toast is still in the window, so the second answer is recognised by the count
    // reaching 2 and its text is read from the end.
    ASSERT_TRUE(runUntil([] { return toastTexts().size() == 2; }));
    EXPECT_EQ(toastTexts().back(), "收藏房间成功!");
    const auto asked = favouriteRequests();
    // The query at load, the refused press and the accepted press. The button's requests carry
    // their values as body parts, while the load query has them in its query string, hence the
    // different accessors.
    ASSERT_EQ(asked.size(), 3u);
    const auto* uid = asked[2].part("uid");
    const auto* id = asked[2].part("id");
    ASSERT_TRUE(uid && id);
    EXPECT_EQ(std::string(uid->content), "1000");
    EXPECT_EQ(std::string(id->content), "50001");
    EXPECT_EQ(collectImage(), "RN_Collectioned");
}
