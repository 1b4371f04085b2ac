/*
 * Builds a complete hall inside one test process and lets a test watch what it does. The
 * constructor points process-wide settings at loopback peers and registers factories by screen
 * name; when the app asks for a screen by name, the factory stores the new object in a fixture
 * member, where the test finds it. The open method then shows the window, waits for the web
 * configuration and puts the peers' configuration in its place. Changes to settings, roots or
 * saved data belong before open, because the hall reads them while it loads. The destructor
 * detaches the fixture from the singletons that outlive it.
 */
#pragma once
// The hall as the start-up shows it: the real HallViewControl, made by name as the first tab
// of the main tab bar controller, in the centre of a side-menu container, against the
// loopback login, offline-message and web peers. Stand-ins are registered for the screens the
// hall makes by name and that live in other modules: the room screen, its online-users panel,
// the trial-account view and the room search.

#include "shell/LoginServerPeer.h"
#include "shell/ScreenTestSupport.h"

#include "core/login/OffChatSocketManager.h"
#include "core/session/DeviceIdentity.h"
#include "hall/HallSettingsKeys.h"
#include "hall/HallViewControl.h"
#include "hall/banners/HallBanners.h"
#include "hall/directory/HallDirectory.h"
#include "hall/login/HallSignIn.h"
#include "peers/base/TcpPeer.h"
#include "peers/web/AccountRoutes.h"
#include "peers/web/ConfigRoutes.h"
#include "peers/web/ServiceWebPeer.h"
#include "peers/web/UserRoutes.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/SideMenuController.h"
#include "platform/ui/testing/UiTesting.h"
#include "shell/AppDelegate.h"
#include "shell/IAnchorView.h"
#include "shell/INewAccountView.h"
#include "shell/IOnlineUsers.h"
#include "shell/bars/HangupBar.h"
#include "shell/bars/JBInfoBar.h"
#include "shell/bars/JBInfoBarManager.h"
#include "shell/common/ViewControllerCustom.h"
#include "shell/room/RoomEntry.h"
#include "shell/tabbar/RootViewController.h"
#include "shell/tabbar/SSCustomTabBarView.h"
#include "support/Toasts.h"

#include <mutex>
#include <string>
#include <vector>

namespace hallsupport {

// The room screen.
class AnchorStandIn : public platform::ui::ViewController, public IAnchorView {
public:
    void ExitHangupRoom() override {}
    std::string className() const override { return "AnchorView"; }
};

// The room's online-users panel: records its visibility calls.
class PanelStandIn : public platform::ui::ViewController, public IOnlineUsers {
public:
    // Made on the first call and kept, so that later callers get the same view and can compare or
    // move it.
    std::shared_ptr<platform::ui::View> view() override {
        if (!m_view) m_view = platform::ui::View::make({0, 0, 200, 300});
        return m_view;
    }
    // Keeps the opposite of its argument, since isHidden is what callers read. The panel counts as
    // hidden before the first call, and calls holds the order, such as "show" then "hide".
    void setVisible(bool visible) override {
        m_hidden = !visible;
        calls.push_back(visible ? "show" : "hide");
    }
    bool isHidden() const override { return m_hidden; }
    std::string className() const override { return "OnlineUsers"; }
    std::vector<std::string> calls;

private:
    bool m_hidden = true;
    std::shared_ptr<platform::ui::View> m_view;
};

// The trial-account view: keeps the account and the blocks its buttons run.
class NewAccountStandIn : public platform::ui::View, public INewAccountView {
public:
    using platform::ui::View::View;
    void setUserIdNickName(const std::string& id, const std::string& name) override {
        userId = id;
        nickName = name;
    }
    // The three blocks are stored and not run here; a test calls use, decline or close itself to
    // play the matching button.
    void setUseNewAccountBlock(Block b) override { use = std::move(b); }
    void setDontUseNewAccountcloseBlock(Block b) override { decline = std::move(b); }
    void setCloseBlock(Block b) override { close = std::move(b); }
    std::string className() const override { return "NewAccountView"; }
    std::string userId, nickName;
    Block use, decline, close;
};

using screentest::NamedScreen;

}  // namespace hallsupport

struct HallTest : ScreenTest, LoginServerPeer {
    peers::TcpPeer offline;
    // Declared before the route objects, which take a reference to it when they are built. Members
    // are destroyed in reverse order, so the routes also go before the peer.
    peers::ServiceWebPeer web;
    peers::UserRoutes users{web};
    peers::AccountRoutes accounts{web};
    peers::ConfigRoutes config{web};
    std::shared_ptr<AppDelegate> app = AppDelegate::make();
    std::shared_ptr<RootViewController> tabs;
    std::shared_ptr<platform::ui::SideMenuController> container;
    // Filled by the HallViewControl factory, so it is null until the tab bar controller has asked
    // for its first tab.
    std::shared_ptr<HallViewControl> hall;
    // Guards anchors: the AnchorView factory appends under it, and a test has to hold it while
    // reading the list.
    std::mutex madeMutex;
    std::vector<std::shared_ptr<hallsupport::AnchorStandIn>> anchors;
    std::vector<std::shared_ptr<hallsupport::PanelStandIn>> panels;
    std::shared_ptr<hallsupport::NewAccountStandIn> offer;
    // "offchat.new.message" user infos as "UnReadcount/readedCount".
    std::vector<std::string> newMessages;
    std::vector<std::string> hangupPosts;

    HallTest() {
        // The hall remembers some first-time steps per process, such as the login after the first
        // room list. Without this reset a test would depend on the ones run before it.
        HallViewControl::resetProcessFlags();
        ServiceRoots::setWebRoot(web.baseUrl());
        ServiceRoots::setSiteRoot(web.baseUrl());
        OffChatSocketManager::setServerAddress(offline.host(), offline.port());
        DeviceIdentity::setAdvertisingIdentifier("ADV-ID");
        // Starts with the gift catalogue marked as current; the tests of its reload set another
        // state themselves.
        UserStatus::getGlobalUserStatus()->setUpdateItemConfigXmlStatus(UserStatus::kItemConfigCurrent);
        platform::ui::Application::sharedApplication().setDelegate(app);
        // Every hall the registry makes replaces the previous one in this member, so a test that
        // opens the window twice sees the newer hall.
        ScreenRegistry::registerViewController("HallViewControl", [this] {
            hall = HallViewControl::make();
            return hall;
        });
        ScreenRegistry::registerViewController("AnchorView", [this] {
            auto anchor = std::make_shared<hallsupport::AnchorStandIn>();
            std::lock_guard lock(madeMutex);
            anchors.push_back(anchor);
            return anchor;
        });
        ScreenRegistry::registerViewController("OnlineUsers", [this] {
            auto panel = std::make_shared<hallsupport::PanelStandIn>();
            panels.push_back(panel);
            return panel;
        });
        ScreenRegistry::registerViewController("SearchRoom",
                                               [] { return std::make_shared<hallsupport::NamedScreen>("SearchRoom"); });
        ScreenRegistry::registerView("NewAccountView", [this](const platform::ui::Rect& frame) {
            offer = std::make_shared<hallsupport::NewAccountStandIn>(frame);
            return offer;
        });
        auto& center = platform::NotificationCenter::defaultCenter();
        // Registered with this as the owner, which the destructor uses to remove it. A post with
        // UnReadcount 3 and readedCount 1 is kept as "3/1".
        center.addObserver("offchat.new.message", this, [this](const platform::Notification& n) {
            newMessages.push_back(n.userInfo["UnReadcount"].stringValue() + "/" +
                                  n.userInfo["readedCount"].stringValue());
        });
        center.addObserver("QuitMyHangUpRoom", this,
                           [this](const platform::Notification& n) { hangupPosts.push_back(n.name); });
        // The store outlives a single test, so the rows an earlier one may have left go first.
        // Categories are not touched here; RoomDirectoryTest::clearStore removes those.
        PDataBase store;
        store.open();
        store.deleteRoom();
        store.deleteRecentVisitRoom();
        store.deleteAllOffListByUid(10088);
        // The arguments follow the order in the method's name: no members, at most 100, category
        // 1. Tests that list category 1 from the store must count this room too.
        store.insertRoomSetTitleSetIconUrlSetMemberCountSetMaxNumberSetRoomClassIdSetRoomDxIPSetRoomWtIPSetRoomPort(
            80001, "Music room", "", 0, 100, 1, "127.0.1.1", "127.0.2.2", "9000");
        store.close();
    }
    ~HallTest() override {
        // The observers capture this, so they have to be gone before the members they write to are
        // destroyed.
        platform::NotificationCenter::defaultCenter().removeObserversOf(this);
        OffChatSocketManager::shareManager().disConnect();
        DeviceIdentity::setAdvertisingIdentifier(std::nullopt);
        JBInfoBarManager::sharedManager().reset();
        // The hall makes itself a delegate when it loads; clearing both here keeps these
        // singletons from calling into a finished test's hall.
        AutoLogin::getAutoLogin()->setDelegate(nullptr);
        UserStatus::getGlobalUserStatus()->setDelegate(nullptr);
    }

    // The main window with the hall shown (its first appearance), and the login server set.
    void open() {
        tabs = RootViewController::make();
        container = platform::ui::SideMenuController::initWithRootViewController(tabs);
        app->setTabBarController(tabs);
        app->setMenuController(container);
        show(container);
        app->setWindow(window);
        auto& bars = JBInfoBarManager::sharedManager();
        bars.initInfoBarWithFrame({0, 568 - SSCustomTabBarView::kHeight, 320, 50});
        // Both bars go directly beneath the tab bar view, which therefore draws over them where
        // they overlap. The tab bar controller's view has to be in place first.
        tabs->view()->insertSubviewBelowSubview(bars.infoBar(), tabs->tabBarView());
        tabs->view()->insertSubviewBelowSubview(bars.hangupBar(), tabs->tabBarView());
        drain();
        // The web copy of the base configuration is read on the main loop and replaces the
        // local one: let it arrive before pointing the configuration at the peers.
        ASSERT_TRUE(runUntil([&] { return requested("/bkurl/baseconfig.xml"); }));
        drain();
        // The loading indicator stays until the room directory settles; the tests start clear.
        while (navigationIndicatorShown()) custom::removeProgressingView1(*hall);
        useLoginServer();
    }

    // Looks through the requests the peer has recorded, comparing the path without its query. A
    // path asked for earlier in the test still counts, so this can't tell a second request from
    // the first.
    bool requested(const std::string& path) const {
        for (const auto& r : web.requests())
            if (r.path == path) return true;
        return false;
    }

    // The configuration load installs its own base configuration: this one points at the peers.
    void useLoginServer() {
        auto base = loginServerConfig();
        // The peer's base URL ends with a slash, so paths are appended without a leading one.
        base->itemConfigUrl = web.baseUrl() + "bkurl/itemconfig.xml";
        UserStatus::getGlobalUserStatus()->setBaseConfig(base);
    }

    std::shared_ptr<platform::ui::NavigationController> hallNavigation() const { return hall->navigationController(); }

    // The hall disappears under another screen and appears again.
    void appearAgain() {
        // The controller is fetched once and used for both steps. The final drain runs what the
        // hall queued on reappearing before the test looks at it.
        auto navigation = hallNavigation();
        navigation->pushViewControllerAnimated(std::make_shared<platform::ui::ViewController>(), false);
        navigation->popViewControllerAnimated(false);
        drain();
    }

    // Each comparison adds 0 or 1, giving the number of times the hall has asked the web peer for
    // an account.
    size_t accountRequests() const {
        size_t n = 0;
        for (const auto& r : web.requests()) n += r.path == peers::AccountRoutes::kSevenDayVipPath;
        return n;
    }

    // Finds the indicator by its tag whatever its transparency, so one that is still fading out
    // counts as shown.
    bool navigationIndicatorShown() const {
        auto navigation = hall->navigationController();
        return navigation && navigation->view()->viewWithTag(custom::kProgressViewTag) != nullptr;
    }

    // Writes the guest account under the key and field names the hall reads. The date is plain
    // text; guestDate produces it in the hall's own pattern.
    static void saveGuest(const std::string& date) {
        platform::Value::Dictionary guest;
        guest.set("userName", platform::Value("10055"));
        guest.set("password", platform::Value("guestpw"));
        guest.set("date", platform::Value(date));
        platform::UserDefaults::standard().setObjectForKey(platform::Value(std::move(guest)), settings::kGuestInfo);
    }

    // Counts back from the current platform clock: 3600 gives the time one hour ago, and a
    // negative age gives a time to come.
    static std::string guestDate(int64_t ageSeconds) {
        return platform::formatDate(platform::Clock::current().wall() - std::chrono::seconds(ageSeconds),
                                    HallViewControl::kGuestDatePattern);
    }

    // Sets the signed-in state directly, with no exchange with the login server. Called before
    // open, it keeps the first room list from starting the automatic login.
    static void signIn(const std::string& id, bool guest = false) {
        auto status = UserStatus::getGlobalUserStatus();
        status->setIsLogin(true);
        status->setIsGuest(guest);
        status->setUserid(id);
        status->setUsername("user" + id);
        status->setNickname("昵称" + id);
    }
};
