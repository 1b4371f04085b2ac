// The side menu in the main window: its header in each sign-in state, its seven rows, the
// recharge rules and the header button.
#include "MenuTestSupport.h"
#include "platform/ui/lists/TableView.h"

#include "core/util/Additions.h"
#include "peers/web/ServiceWebPeer.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/composites/Popup.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/WebImageView.h"
#include "platform/ui/views/Image.h"
#include "shell/ShellNotifications.h"
#include "shell/ShellTexts.h"
#include "shell/login/LoginViewController.h"

using namespace platform::ui;

namespace {

// The bar tint that the row, recharge and login tests expect on the navigation bars the menu
// builds. Each byte is divided by 255 because the colour takes its parts as fractions from 0 to 1.
const Color kStandardTint(0x3d / 255.0, 0x82 / 255.0, 0xc9 / 255.0, 1);

struct MenuTest : MainWindowTest {
    // The controller's index and the tab bar view's highlighted item are set separately, so both
    // are checked. A hall with the right screen but the wrong tab highlighted would fail here.
    void expectHallInCentre() {
        EXPECT_EQ(centre(), tabs);
        EXPECT_EQ(tabs->selectedIndex(), 0u);
        EXPECT_EQ(tabs->tabBarView()->currentSelectedIndex(), 0);
    }
};

}  // namespace

TEST_F(MenuTest, ListsSevenRowsInThreeGroups) {
    container->showLeftController(false);
    menu->tableView()->layoutIfNeeded();
    auto& table = *menu->tableView();
    // An assertion, because the loop below runs to three and indexes the expected lists by
    // section.
    ASSERT_EQ(table.numberOfSections(), 3);
    const std::vector<std::vector<std::string>> titles = {
        {"直播大厅", "我的收藏", "最近访问"}, {"充值"}, {"系统设置", "用户反馈", "关于我们"}};
    const std::vector<std::string> headers = {"用户", "购买", "其它"};
    for (int s = 0; s < 3; ++s) {
        // The row count has to match before the inner loop starts. With a longer section
        // titles[s][r] would read past the end of the expected list.
        ASSERT_EQ(table.numberOfRowsInSection(s), static_cast<int>(titles[s].size()));
        EXPECT_FALSE(UiTesting::findByText(menu->tableViewViewForHeaderInSection(table, s), headers[s]).empty());
        for (int r = 0; r < table.numberOfRowsInSection(s); ++r) {
            auto cell = table.cellForRowAtIndexPath({s, r});
            ASSERT_TRUE(cell) << s << "," << r;
            // The title is found by its tag inside the content view. The cast gives null for a
            // missing view and also for a view that is not a label, so the assertion below covers
            // both.
            auto label =
                std::dynamic_pointer_cast<Label>(cell->contentView()->viewWithTag(MeunViewController::kTitleLabelTag));
            ASSERT_TRUE(label);
            EXPECT_EQ(label->text(), titles[s][r]);
            EXPECT_EQ(cell->reuseIdentifier(), "cell");
            EXPECT_EQ(table.rectForRowAtIndexPath({s, r}).size.height, 40);
        }
    }
    // The 64 points are the 20 of the status bar plus the 44 of the header, which leaves 504 for
    // the list and puts its lower edge at 568.
    EXPECT_EQ(menu->tableView()->frame(), Rect(0, 64, 320, 568 - 64));
}

// The menu fills the screen, and from system version 7 the status bar lies over its top with no
// background of its own: the header and the list start below the bar, the list reaching the
// bottom. Before version 7 they start at the top.
TEST_F(MenuTest, HeaderAndListStartBelowTheStatusBarFromVersionSeven) {
    // The version belongs to the shared device and would leak into later tests. Putting it back in
    // a destructor also works when an ASSERT leaves the test early.
    struct KeepVersion {
        std::string version = Device::currentDevice().systemVersion();
        ~KeepVersion() { Device::currentDevice().setSystemVersion(version); }
    } keep;
    // Only the first element has to spell out std::pair, since the type of the whole list is
    // deduced from it.
    for (const auto& [system, top] : {std::pair{"6.1", 0.0}, {"7.0", 20.0}, {"8.4", 20.0}}) {
        SCOPED_TRACE(system);
        Device::currentDevice().setSystemVersion(system);
        // The fixture's menu was built before the version was changed, so each round lays out a
        // new one.
        auto fresh = MeunViewController::make();
        ASSERT_EQ(fresh->view()->frame(), Rect(0, 0, 320, 568));  // the screen's bounds
        // The height stays 504 while the origin moves: from 7.0 on the list runs from 64 to 568,
        // and under 6.1 from 44 to 548.
        EXPECT_EQ(fresh->tableView()->frame(), Rect(0, 44 + top, 320, 568 - 64));
        const auto header = fresh->userNameLabel()->superview();
        ASSERT_TRUE(header);
        EXPECT_EQ(header->frame(), Rect(0, top, 320, 44));
    }
}

TEST_F(MenuTest, HeaderFollowsTheSession) {
    // One session state and the header it must give. `face` is the photo address put into the
    // session and `faceUrl` the one the image view must end up with; the two differ for a guest.
    struct Case {
        const char* what;
        bool signedIn, guest;
        std::string face;
        std::string name, id, button, faceUrl;
    };
    // A guest is shown with name and ID like a member, but keeps the sign-in button and the
    // placeholder even though the session holds a photo address. The signed-out ID is a single
    // space, not an empty string.
    const std::vector<Case> cases = {
        {"signed out", false, false, "", "个人中心", " ", "登录", ""},
        {"member", true, false, "http://img.corvina.cn/u/10086.jpg", "昵称10086", "ID: 10086", "管理",
         "http://img.corvina.cn/u/10086.jpg"},
        {"member without photo", true, false, "", "昵称10086", "ID: 10086", "管理", ""},
        {"guest", true, true, "http://img.corvina.cn/u/g.jpg", "昵称10086", "ID: 10086", "登录", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the signed-out header. Otherwise a name or photo left by the case
        // before, such as the member's photo before "member without photo", could hide a missing
        // update.
        UserStatus::getGlobalUserStatus()->setIsLogin(false);
        menu->viewWillAppear(false);  // back to the placeholder
        if (c.signedIn) signIn("10086", "alice", false, c.guest);
        // signIn() leaves the photo address alone, so it is set here for each case, signed in or
        // not. An empty table entry becomes nullopt, meaning no address at all.
        UserStatus::getGlobalUserStatus()->setFaceImageUrl(c.face.empty() ? std::nullopt : std::optional(c.face));
        menu->viewWillAppear(false);
        EXPECT_EQ(menu->userNameLabel()->text(), c.name);
        EXPECT_EQ(menu->userIdLabel()->text(), c.id);
        EXPECT_EQ(menu->editBtn()->titleForState(ControlStates::Normal), c.button);
        EXPECT_EQ(menu->userFaceImageView()->imageURL(), c.faceUrl);
        EXPECT_EQ(menu->userFaceImageView()->placeholderImage()->name(), "main_head_profile.png");
    }
}

TEST_F(MenuTest, EachRowPutsItsScreenInTheCentre) {
    // Without a signed-in account the recharge row would only show a toast and put no screen in
    // the centre.
    signIn("10086", "alice", true);
    struct Case {
        int section, row;
        std::string screen;
        // An empty list means that the calls are not compared, not that none are expected: the
        // recharge screen does get calls, and RechargeFollowsTheAccount checks them.
        std::vector<std::string> calls;  // right after the choice
    };
    // The hall row and the feedback row are left out because neither puts a recording screen in
    // the centre. Recent visits get updateView at once, while favourites get it later, so it is
    // absent from their list.
    const std::vector<Case> cases = {
        {0, 1, "MyFavoriteView", {"setIsFromMenuView:1"}},
        {0, 2, "RecentVisitView", {"setIsFromMenuView:1", "updateView"}},
        {1, 0, "RechargeView", {}},
        {2, 0, "SetView", {"setIsFromMenuView:1"}},
        {2, 2, "AboutMe", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        choose(c.section, c.row);
        auto screen = centreScreen();
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->className(), c.screen);
        if (!c.calls.empty()) {
            EXPECT_EQ(screen->calls, c.calls);
        }
        // The static cast holds because centreScreen() gives a screen only when the centre is a
        // NavigationController.
        auto navigation = std::static_pointer_cast<NavigationController>(centre());
        EXPECT_EQ(navigation->navigationBar()->barTintColor(), kStandardTint);
        EXPECT_FALSE(container->presentedViewController());
    }
    // Row 2 of group 0: the "返回大厅" button runs the screen's own action.
    choose(0, 2);
    // Choosing the row again has made a new screen, so its buttons and calls are read from this
    // one and not from the loop's.
    auto recent = centreScreen();
    auto item = recent->navigationItem().rightBarButtonItems();
    ASSERT_FALSE(item.empty());
    auto button = std::dynamic_pointer_cast<Button>(item.back()->customView());
    ASSERT_TRUE(button);
    EXPECT_EQ(button->titleForState(ControlStates::Normal), "返回大厅");
    UiTesting::tap(button);
    // Only the last call is compared, as the screen has already recorded the calls made when it
    // was opened.
    EXPECT_EQ(recent->calls.back(), "rightBtnAction");
}

// A screen the menu puts in the centre without a left button of its own (the settings, the
// about page: no back button there) gets the menu's button, which brings the menu back; a screen
// with its own left button keeps it.
TEST_F(MenuTest, ACentreScreenWithoutALeftButtonGetsTheMenuButton) {
    signIn("10086", "alice", true);
    for (const auto& [section, row] : {std::pair{2, 0}, std::pair{2, 2}, std::pair{0, 1}}) {
        SCOPED_TRACE(testing::Message() << section << ", " << row);
        choose(section, row);
        auto screen = centreScreen();
        ASSERT_TRUE(screen);
        // The choice must have closed the menu. If it were still open, the check after the
        // button's touch would pass without the button doing anything.
        ASSERT_FALSE(container->isLeftShown());
        std::shared_ptr<Button> button;
        // Items whose custom view is not a Button are passed over by the cast. If there are
        // several buttons, the last one is kept.
        for (const auto& item : screen->navigationItem().leftBarButtonItems())
            if (auto b = std::dynamic_pointer_cast<Button>(item->customView())) button = b;
        ASSERT_TRUE(button);
        ASSERT_TRUE(button->imageForState(ControlStates::Normal));
        EXPECT_EQ(button->imageForState(ControlStates::Normal)->name(), "nav_menu_icon.png");
        button->sendActionsForControlEvents(ControlEvent::TouchUpInside);
        EXPECT_TRUE(container->isLeftShown());
        // Closes the menu without animation, so the next row starts from the same state.
        container->showRootController(false);
    }
}

TEST_F(MenuTest, FavouritesUpdateAFractionOfASecondLater) {
    choose(0, 1);
    auto favorites = centreScreen();
    ASSERT_TRUE(favorites);
    // The two steps bracket the delay: at 0.29 s the update must not have come, and at 0.29 + 0.02
    // = 0.31 s it must have come exactly once.
    advance(0.29);
    EXPECT_EQ(favorites->calls, std::vector<std::string>{"setIsFromMenuView:1"});
    advance(0.02);
    EXPECT_EQ(favorites->calls, (std::vector<std::string>{"setIsFromMenuView:1", "updateView"}));
}

TEST_F(MenuTest, FeedbackIsPresentedWithTheAppKey) {
    // Feedback is presented over the window and not placed in the centre, so the centre is
    // remembered here and must be the same object at the end.
    auto before = centre();
    choose(2, 1);
    auto navigation = std::dynamic_pointer_cast<NavigationController>(container->presentedViewController());
    ASSERT_TRUE(navigation);
    auto feedback = std::dynamic_pointer_cast<RecordingScreen>(navigation->viewControllers().front());
    ASSERT_TRUE(feedback);
    EXPECT_EQ(feedback->className(), "FeedbackThreadViewController");
    // The whole list is compared, so the key must be handed over once and be the only recorded
    // call.
    EXPECT_EQ(feedback->calls, std::vector<std::string>{"setAppkey:7a19a6ef22faf332a85d9923"});
    EXPECT_EQ(navigation->navigationBar()->barStyle(), 1);
    EXPECT_FALSE(navigation->navigationBar()->isTranslucent());
    EXPECT_EQ(centre(), before);
}

TEST_F(MenuTest, HallRowAndBackToHallShowTabZero) {
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way == 0 ? "hall row" : "backToHall");
        // Puts the about page in the centre first, so that finding the tab controller there later
        // is a real change.
        choose(2, 2);
        // Moves the controller and the tab bar view off tab zero, each by its own call, because
        // expectHallInCentre() checks both.
        tabs->setSelectedIndex(1);
        tabs->tabBarView()->updateSelectedItem(1);
        ASSERT_NE(centre(), tabs);
        // Starts from a style other than the expected 1, so that backToHall() is seen to set it.
        // The hall row is not checked for this.
        Application::sharedApplication().setStatusBarStyle(0);
        if (way == 0) {
            choose(0, 0);
        } else {
            menu->backToHall();
            EXPECT_EQ(Application::sharedApplication().statusBarStyle(), 1);
        }
        expectHallInCentre();
    }
}

TEST_F(MenuTest, RechargeFollowsTheAccount) {
    const std::string root = "http://pay.test/";
    // A fixed payment root makes the whole address predictable, so it can be compared as one
    // string below.
    ServiceRoots::setPaymentRoot(root);
    // One account and what the recharge row does for it: either a toast and nothing else, or a
    // payment page with its title.
    struct Case {
        const char* what;
        bool signedIn, guest, vip;
        std::string id, name;
        std::string toast;  // non-empty: only this toast
        std::string page, title;
    };
    // A guest is stopped with the same toast as somebody signed out. A VIP and an ordinary member
    // get different pages and titles, and the member's name has characters that need escaping in
    // an address.
    const std::vector<Case> cases = {
        {"nobody", false, false, false, "", "", texts::kNotYetSignedIn, "", ""},
        {"guest", true, true, false, "900001", "guest", texts::kNotYetSignedIn, "", ""},
        {"vip", true, false, true, "10086", "alice", "", "MobilePay/Alipayway.aspx", "充值"},
        {"member", true, false, false, "10087", "a&b c", "", "MobilePay/AlipayVip.aspx", "VIP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UserStatus::getGlobalUserStatus()->setIsLogin(false);
        if (c.signedIn) signIn(c.id, c.name, c.vip, c.guest);
        // Taken just before the choice, so a stopped case can show that no screen was made and the
        // centre was not replaced.
        const size_t madeBefore = made.size();
        auto centreBefore = centre();
        choose(1, 0);
        if (!c.toast.empty()) {
            EXPECT_EQ(toastTexts().back(), c.toast);
            EXPECT_EQ(made.size(), madeBefore);
            EXPECT_EQ(centre(), centreBefore);
            continue;
        }
        auto screen = centreScreen();
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->className(), "RechargeView");
        // A bare "&" would end the username parameter early and a space may not stand in an
        // address, so "a&b c" has to arrive as "a%26b%20c".
        const std::string escapedName = c.name == "a&b c" ? "a%26b%20c" : c.name;
        // The password goes in as the MD5 of the session's password, which signIn() sets to "pw"
        // plus the id. For the member the query is useridx=10087, username=a%26b%20c, the MD5 of
        // "pw10087" and masterid=0.
        const std::string url = root + c.page + "?useridx=" + c.id + "&username=" + escapedName +
                                "&password=" + Additions::md5("pw" + c.id) + "&masterid=0";
        // The order counts as well: the title is set before the page is loaded.
        EXPECT_EQ(screen->calls, (std::vector<std::string>{"setIsFromMenuView:1", "setCustomTitle:" + c.title,
                                                           "loadRechargeWeb:" + url}));
        auto navigation = std::static_pointer_cast<NavigationController>(centre());
        EXPECT_FALSE(navigation->navigationBar()->isTranslucent());
        EXPECT_EQ(navigation->navigationBar()->barTintColor(), kStandardTint);
        // The same address is loaded a second time 0.3 s after the first. The times come from the
        // manual clock, so the gap can be compared exactly.
        advance(0.3);
        ASSERT_EQ(screen->loads.size(), 2u);
        EXPECT_EQ(screen->calls.back(), "loadRechargeWeb:" + url);
        EXPECT_EQ(screen->loads[1] - screen->loads[0], std::chrono::milliseconds(300));
    }
}

TEST_F(MenuTest, TrialAccountFirstSeesThePasswordChange) {
    signIn("20001234", "20001234", true);
    auto& defaults = platform::UserDefaults::standard();
    // The account counts as a trial account here because its own id is stored under this key.
    defaults.setObjectForKey(platform::Value("20001234"), "7DayVip");
    // Both ways out of the password view are tried, and each must close the popup.
    for (int block = 0; block < 2; ++block) {
        SCOPED_TRACE(block == 0 ? "use account" : "cancel");
        const size_t madeBefore = made.size();
        choose(1, 0);
        ASSERT_TRUE(changePwd);
        EXPECT_EQ(changePwd->frame().size, Size(320, 220));
        auto popups = UiTesting::findByClass("Popup");
        ASSERT_EQ(popups.size(), 1u);
        // No payment screen may be made while the password view is up.
        EXPECT_EQ(made.size(), madeBefore);
        // A touch on the dimmed background does not close it.
        UiTesting::tapAt(popups[0], {5, 5});
        EXPECT_EQ(UiTesting::findByClass("Popup").size(), 1u);
        (block == 0 ? changePwd->useAccount : changePwd->cancel)();
        // The popup may need some turns of the loop to go away, so its absence is waited for.
        ASSERT_TRUE(runUntil([] { return UiTesting::findByClass("Popup").empty(); }));
        // Clears the fixture's pointer, so that the next round's assertion, and the final check
        // that no view was made, do not see the old one.
        changePwd.reset();
    }
    // Once the password has been changed the payment page opens.
    defaults.setBoolForKey(true, "haveChanged7DayVipPwd");
    choose(1, 0);
    EXPECT_FALSE(changePwd);
    ASSERT_TRUE(centreScreen());
    EXPECT_EQ(centreScreen()->className(), "RechargeView");
}

TEST_F(MenuTest, ManageOpensThePersonalPage) {
    signIn("10086", "alice");
    UserStatus::getGlobalUserStatus()->setFaceImageUrl("http://img.corvina.cn/u/10086.jpg");
    // The button's title is refreshed when the menu appears, so the session is set up before this
    // call.
    menu->viewWillAppear(false);
    ASSERT_EQ(menu->editBtn()->titleForState(ControlStates::Normal), "管理");
    UiTesting::tap(menu->editBtn());
    auto screen = centreScreen();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->className(), "PersonalInfo");
    // The own id is passed both as self and as other, since users open their own page here.
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"setIsFromMenuView:1", "setSelfId:10086", "setOtherId:10086",
                                                       "setUserFaceUrl:http://img.corvina.cn/u/10086.jpg"}));
    // The header tap opens the same page; for a guest it does nothing.
    UiTesting::tap(menu->userInfoBtn());
    // A second tap makes a new screen and does not reuse the one already in the centre.
    EXPECT_NE(centreScreen(), screen);
    EXPECT_EQ(centreScreen()->className(), "PersonalInfo");
    const size_t madeBefore = made.size();
    // The guest tap and the signed-out tap share the one count below: neither may make a screen.
    UserStatus::getGlobalUserStatus()->setIsGuest(true);
    UiTesting::tap(menu->userInfoBtn());
    UserStatus::getGlobalUserStatus()->setIsLogin(false);
    UiTesting::tap(menu->userInfoBtn());
    EXPECT_EQ(made.size(), madeBefore);
}

TEST_F(MenuTest, LoginLeavesTheHungUpRoomFirst) {
    std::vector<std::string> events;
    platform::NotificationCenter::defaultCenter().addObserver(
        notification::kQuitMyHangUpRoom, this, [&](const platform::Notification&) {
            events.push_back(container->presentedViewController() ? "quit after login" : "quit");
        });
    for (bool hungUp : {false, true}) {
        SCOPED_TRACE(hungUp ? "hung up" : "no room");
        events.clear();
        // The kept room screen in the session is what decides: with it one notification is
        // expected, without it none.
        UserStatus::getGlobalUserStatus()->setHangupAnchorView(hungUp ? std::make_shared<ViewController>() : nullptr);
        menu->viewWillAppear(false);
        ASSERT_EQ(menu->editBtn()->titleForState(ControlStates::Normal), "登录");
        UiTesting::tap(menu->editBtn());
        auto navigation = std::dynamic_pointer_cast<NavigationController>(container->presentedViewController());
        ASSERT_TRUE(navigation);
        auto login = std::dynamic_pointer_cast<LoginViewController>(navigation->viewControllers().front());
        ASSERT_TRUE(login);
        EXPECT_TRUE(login->isPresentModalViewController());
        EXPECT_EQ(navigation->navigationBar()->barTintColor(), kStandardTint);
        EXPECT_EQ(events, hungUp ? std::vector<std::string>{"quit"} : std::vector<std::string>{});
        // The sign-in screen has to be gone before the next round. If it were still presented, the
        // observer would record "quit after login" even when the order was right.
        container->dismissViewControllerAnimatedCompletion(false);
        drain();
    }
    // The observer refers to the local `events`, so it must be removed before the test returns.
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
}

TEST_F(MenuTest, FaceImageComesFromTheUsersPhotoPage) {
    peers::ServiceWebPeer web;
    ServiceRoots::setWebRoot(web.baseUrl());
    signIn("10086", "alice");
    struct Case {
        std::string reply;
        std::string url;  // empty: the placeholder
    };
    // The photo counts only when the reply has the success code and hasPhoto is "1"; an address
    // sent along with "0" is ignored. The address comes without a scheme, which the menu adds.
    const std::vector<Case> cases = {
        {R"({"code":"A00006","msg":"","hasPhoto":"1","photo":"img.corvina.cn/u/1.jpg"})",
         "http://img.corvina.cn/u/1.jpg"},
        {R"({"code":"A00006","msg":"","hasPhoto":"0","photo":"img.corvina.cn/u/1.jpg"})", ""},
        {R"({"code":"A40000","msg":"no"})", ""},
        {"not json", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        web.route("/user/getUserPhotoBuyidx.aspx", peers::WebReply::json(c.reply));
        const size_t before = web.requests().size();
        // An old photo is set first so that the wait below can see a change in every case,
        // including those that end with an empty address.
        menu->userFaceImageView()->setImageWithURLPlaceholderImage("http://img.corvina.cn/u/old.jpg", nullptr);
        menu->getFaceImage();
        ASSERT_TRUE(
            runUntil([&] { return menu->userFaceImageView()->imageURL() != "http://img.corvina.cn/u/old.jpg"; }));
        EXPECT_EQ(menu->userFaceImageView()->imageURL(), c.url);
        // There must be a new request in this round, or back() would look at the one from the case
        // before.
        ASSERT_GT(web.requests().size(), before);
        EXPECT_EQ(web.requests().back().queryValue("uidx"), "10086");
    }
}

TEST_F(MenuTest, TheApplicationDelegateIsReachedThroughTheApplication) {
    ASSERT_EQ(AppDelegate::shared(), app);
    EXPECT_EQ(app->rootViewController(), std::dynamic_pointer_cast<IRootViewController>(tabs));
    auto& application = Application::sharedApplication();
    EXPECT_EQ(app->applicationSupportedInterfaceOrientationsForWindow(application, window.get()),
              AppDelegate::kOrientationMaskPortrait);
    // The flag alone switches the answer: portrait only while it is off, all but upside down once
    // it is on.
    app->setAllowRotation(true);
    EXPECT_EQ(app->applicationSupportedInterfaceOrientationsForWindow(application, window.get()),
              AppDelegate::kOrientationMaskAllButUpsideDown);
    app->setCurrentBriskoId("18_305_3");
    EXPECT_EQ(app->currentBriskoId(), "18_305_3");
    // The fixture still holds the delegate here, so a null result shows that shared() looks it up
    // in the application on each call.
    application.setDelegate(nullptr);
    EXPECT_FALSE(AppDelegate::shared());
}
