// The debate screen's expanding menu: sharing (rates, page and description), the mention
// tool bar and the user list with its search and both slide variants, the checks of the
// three items, the level alert and the score animation.

#include "InputFixture.h"
#include "debate/chats/BriskoChatsInput.h"
#include "debate/chats/BriskoChatsLists.h"
#include "debate/chats/BriskoChatsVoiceRoad.h"
#include "debate/chats/BriskoChatsVotes.h"
#include "platform/ui/composites/ExpandingButtonBar.h"

#include "core/session/ServiceRoots.h"
#include "debate/chats/BriskoGrayViewController.h"
#include "debate/views/BriskoToolBarView.h"
#include "debate/views/BriskoUsersListView.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/PercentEscape.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controllers/SideMenuController.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/desktop/DesktopBackAction.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/Screen.h"
#include "shell/IAppearViewController.h"
#include "shell/ShellNotifications.h"

using namespace platform::ui;

namespace {

// The share screen as the personal module provides it, reduced to its addresses.
class ShareScreenStandIn : public ViewController, public IAppearViewController {
public:
    const std::string& imagUrl() const override { return m_imag; }
    void setImagUrl(const std::string& url) override { m_imag = url; }
    const std::string& appearUrl() const override { return m_appear; }
    void setAppearUrl(const std::string& url) override { m_appear = url; }
    int platType() const override { return m_plat; }
    void setPlatType(int type) override { m_plat = type; }
    // Nothing to take down, as the tests never present this screen.
    void dismissGui() override {}

private:
    std::string m_imag, m_appear;
    int m_plat = 0;
};

}  // namespace

// Starts the topic and records the two notifications the menu sends: the state of the right-hand
// view and the request to show the share screen.
struct InputMenusTest : InputTest {
    // The states in the order they came, normally "open" followed by "close".
    std::vector<std::string> rightState;
    int popShare = 0;
    InputMenusTest() {
        // Ends in a slash because the page's path is put straight after it.
        ServiceRoots::setShareHost("http://share.test/");
        auto& center = platform::NotificationCenter::defaultCenter();
        center.addObserver(notification::kRightViewState, this, [this](const platform::Notification& n) {
            rightState.push_back(n.userInfo["state"].stringValue());
        });
        center.addObserver(notification::kPopShareGui, this, [this](const platform::Notification&) { ++popShare; });
        // Comes last, so that the observers are in place before the screen begins to run.
        screen->briskoDidStart();
    }

    // The description carried by a share page address.
    static platform::Value described(const std::string& url, const std::string& page) {
        EXPECT_EQ(url.rfind("http://share.test/" + page, 0), 0u) << url;
        // Skips the five characters of "json=" to get at the parameter's value.
        const auto escaped = url.substr(url.find("json=") + 5);
        // These three Base64 characters have a meaning of their own in a query, a plus being read
        // as a space, so they must have been escaped.
        EXPECT_EQ(escaped.find_first_of("+/="), std::string::npos);
        const auto base64 = platform::percentUnescape(escaped);
        EXPECT_TRUE(base64);
        const auto json = platform::base64Decode(base64.value_or(""));
        EXPECT_TRUE(json);
        return platform::Value::fromJson(json.value_or("")).value_or(platform::Value());
    }
};

// Shares are percentages with one decimal, as text: 2 against 1 is 66.666 and becomes "66.7"
// beside "33.3". Without any votes both sides are "0.0", so the sum of zero must not be divided
// by.
TEST_F(InputMenusTest, ShareRates) {
    const struct {
        int blue, red;
        const char* blueRate;
        const char* redRate;
    } cases[] = {{3, 1, "75.0", "25.0"},
                 {2, 1, "66.7", "33.3"},
                 {0, 0, "0.0", "0.0"},
                 {1, 7, "12.5", "87.5"},
                 {0, 4, "0.0", "100.0"}};
    for (const auto& c : cases) {
        const auto [blue, red] = BriskoChatsInput::shareRates(c.blue, c.red);
        EXPECT_EQ(blue, c.blueRate) << c.blue << "/" << c.red;
        EXPECT_EQ(red, c.redRate) << c.blue << "/" << c.red;
    }
}

// The page depends on the platform type the share screen holds at the moment of sharing: 3 and 4
// lead to one page and 1 to the other, while the description stays the same.
TEST_F(InputMenusTest, TopicShareFillsTheShareScreenByPlatform) {
    auto share = std::make_shared<ShareScreenStandIn>();
    app->setAppCon(share);
    info->voteBlue = 3;
    info->voteRed = 1;
    // The topic's owner is user 77, so this post supplies the owner's face and voice. The post of
    // 500 must leave no trace in a topic share.
    addPost(post("77", 0));
    addPost(post("500", 1));
    const struct {
        int plat;
        const char* page;
    } cases[] = {{3, "shares/Share_Weixin.aspx?json="},
                 {4, "shares/Share_Weixin.aspx?json="},
                 {1, "shares/Share_Weibo.aspx?json="}};
    int posted = 0;
    for (const auto& c : cases) {
        share->setPlatType(c.plat);
        screen->input().menuShareAction();
        // Each share posts exactly one notification, so the two counters must move together.
        EXPECT_EQ(popShare, ++posted);
        EXPECT_EQ(screen->input().shareTpye(), 1);
        const auto d = described(share->appearUrl(), c.page);
        EXPECT_EQ(d["title"].stringValue(), "猫好还是狗好");
        EXPECT_EQ(d["sides"][0]["name"].stringValue(), "蓝方");
        EXPECT_EQ(d["sides"][0]["title"].stringValue(), "猫");
        // 3 blue votes of 4.
        EXPECT_EQ(d["sides"][0]["rate"].stringValue(), "75.0");
        EXPECT_EQ(d["sides"][1]["name"].stringValue(), "红方");
        EXPECT_EQ(d["sides"][1]["rate"].stringValue(), "25.0");
        EXPECT_EQ(d["owner"]["name"].stringValue(), "老杠");
        EXPECT_EQ(d["owner"]["faceUrl"].stringValue(), "http://faces/77.png");
        EXPECT_EQ(d["owner"]["voiceUrl"].stringValue(), "http://voices/0.mp3");
        EXPECT_EQ(d["owner"]["voiceLength"].stringValue(), "12");
        // The list of shares belongs to a shared voice post and is missing when the topic itself
        // is shared.
        EXPECT_FALSE(d.contains("shares"));
    }
    EXPECT_EQ(share->imagUrl(), screen->input().shareUrl());
}

TEST_F(InputMenusTest, VoicePostShareAddsTheSharerAndThePost) {
    auto share = std::make_shared<ShareScreenStandIn>();
    app->setAppCon(share);
    UserStatus::getGlobalUserStatus()->setNickname("我");
    UserStatus::getGlobalUserStatus()->setFaceImageUrl("http://faces/me.png");
    addPost(post("77", 0));
    auto voice = post("500", 1);
    // Differs from the 12 seconds post() gives the owner's message, so a mix-up of the two lengths
    // would be seen.
    voice->recordTime = "33";
    addPost(voice);

    // No row chosen: nothing is built.
    screen->lists().cellSelectAction(2, "500", "name500");
    EXPECT_EQ(toasts("只能分享语音消息"), 1u);
    EXPECT_EQ(popShare, 0);
    // The same refusal by the other way in: with the share type set to 2, the handler is called
    // directly and must neither post nor build an address.
    screen->input().setShareTpye(2);
    screen->input().customShareMenuClickHandler();
    EXPECT_EQ(toasts("只能分享语音消息"), 2u);
    EXPECT_EQ(popShare, 0);
    EXPECT_EQ(share->appearUrl(), "");

    // Row 1 is the post of 500, the second one added. The selection has to come first, since the
    // share takes its post from the selected row.
    screen->lists().tableViewDidSelectRowAtIndexPath(*screen->lists().allTableView(),
                                                     IndexPath::indexPathForRowInSection(1, 0));
    ASSERT_EQ(screen->lists().allSelIndexPath(), 1);
    screen->lists().cellSelectAction(2, "500", "name500");
    EXPECT_EQ(popShare, 1);
    const auto d = described(share->appearUrl(), "shares/Share_Weibo.aspx?json=");
    // The first entry is the user who shares, the second the writer of the chosen post. The
    // topic's owner stays in its own place beside them.
    ASSERT_EQ(d["shares"].size(), 2u);
    EXPECT_EQ(d["shares"][0]["name"].stringValue(), "我");
    EXPECT_EQ(d["shares"][0]["faceUrl"].stringValue(), "http://faces/me.png");
    EXPECT_EQ(d["shares"][1]["name"].stringValue(), "name500");
    EXPECT_EQ(d["shares"][1]["faceUrl"].stringValue(), "http://faces/500.png");
    EXPECT_EQ(d["shares"][1]["voiceUrl"].stringValue(), "http://voices/1.mp3");
    EXPECT_EQ(d["shares"][1]["voiceLength"].stringValue(), "33");
    EXPECT_EQ(d["owner"]["voiceUrl"].stringValue(), "http://voices/0.mp3");
}

// Posts are a condition for sharing and a share screen is not: with no post there is a toast and
// no notification.
TEST_F(InputMenusTest, ShareWithoutPostsOrShareScreen) {
    screen->input().menuShareAction();
    EXPECT_EQ(toasts("暂时不能分享"), 1u);
    EXPECT_EQ(popShare, 0);
    addPost(post("77", 0));
    screen->input().menuShareAction();  // no share screen: posted all the same
    EXPECT_EQ(popShare, 1);
}

TEST_F(InputMenusTest, EndOfTopicShareQuestionSharesOnItsSecondButton) {
    auto share = std::make_shared<ShareScreenStandIn>();
    app->setAppCon(share);
    addPost(post("77", 0));
    screen->briskoWillEnd();
    ASSERT_TRUE(screen->input().shareAlert());
    // Button indices start at 0, so this is the second button, the one that shares.
    screen->input().shareAlert()->tapButtonAtIndex(1);
    EXPECT_EQ(popShare, 1);
    EXPECT_NE(share->appearUrl(), "");
}

TEST_F(InputMenusTest, LoggedInElsewhereItemsOnlyToast) {
    addPost(post("77", 0));
    screen->setIsLoginInOtherPlace(true);
    // Opened without animation, so that the bar is expanded at once and its items can be used.
    screen->input().rneBar()->showButtonsAnimated(false);
    EXPECT_FALSE(screen->input().menuMaskBtn()->isHidden());
    for (const auto& item : screen->input().rneBar()->buttons())
        item->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    EXPECT_EQ(toasts(" 您的帐号在另一地点重复登录，请退出房间后重新进入房间"), 3u);
    // Equal to the number of warnings above, so the three items showed no other toast.
    EXPECT_EQ(toastCount(), 3u);
    EXPECT_EQ(popShare, 0);
    EXPECT_FALSE(screen->input().photoSheet());
    EXPECT_FALSE(screen->input().bkToolbarView());
    EXPECT_FALSE(topAlert());
    EXPECT_TRUE(screen->input().rneBar()->isExpanded());  // the menu stays open
    // A tap beside the menu lands on the mask, which closes the menu and hides itself.
    screen->input().menuMaskBtn()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    EXPECT_FALSE(screen->input().rneBar()->isExpanded());
    EXPECT_TRUE(screen->input().menuMaskBtn()->isHidden());
}

TEST_F(InputMenusTest, MenuShowsWhileRunningAndOpensUpwards) {
    ASSERT_TRUE(screen->input().rneBar());
    EXPECT_FALSE(screen->input().rneBar()->isHidden());
    EXPECT_EQ(screen->input().rneBar()->center().x, 282);
    // Worked out from the bottom of the 400 high frame given in makeScreen(): 330.
    EXPECT_EQ(screen->input().rneBar()->center().y, 400 - 70);
    screen->input().rneBar()->button()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    ASSERT_TRUE(screen->input().rneBar()->isExpanded());
    for (const auto& item : screen->input().rneBar()->buttons()) {
        EXPECT_EQ(item->bounds().size, (Size{36, 36}));
        // The items are placed in the bar's own coordinates, where a negative y lies above its top
        // edge.
        EXPECT_LT(item->center().y, 0);  // above the menu button
    }
    screen->briskoDidFinish();
    EXPECT_TRUE(screen->input().rneBar()->isHidden());
}

// An id has to begin with the text: "12" finds 1234 and 12ab but not 312. Names are compared
// without regard to case, so "AB" finds abc, while 12ab is not found as its id only ends that way.
// An empty text brings back the full list in its order, and "12345" matches nothing.
TEST_F(InputMenusTest, UserSearchTable) {
    std::vector<BriskoChatsUser> users;
    for (const auto& [idx, name] : std::vector<std::pair<std::string, std::string>>{
             {"1234", "甲"}, {"12ab", "乙"}, {"312", "丙"}, {"999", "abc"}, {"1", "x"}}) {
        BriskoChatsUser u;
        u.userIdx = idx;
        u.userName = name;
        users.push_back(u);
    }
    const struct {
        const char* text;
        std::vector<std::string> found;
    } cases[] = {{"12", {"1234", "12ab"}}, {"AB", {"999"}}, {"", {"1234", "12ab", "312", "999", "1"}}, {"12345", {}}};
    for (const auto& c : cases) {
        auto list = BriskoUsersListView::initWithUsersArrayComplete(users, nullptr);
        list->searchField()->setText(c.text);
        // Called directly in place of the return key; setting the text alone is not relied on to
        // start the search.
        list->textFieldShouldReturn(*list->searchField());
        std::vector<std::string> found;
        for (const auto& u : list->userArr()) found.push_back(u.userIdx);
        EXPECT_EQ(found, c.found) << c.text;
        // The table must follow the filtered list, or a tapped row would stand for another user.
        EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), static_cast<int>(c.found.size()));
    }
}

TEST_F(InputMenusTest, MentionLevelAlertLeadsToTheGuide) {
    // One below the required level 3, which is enough to be refused.
    UserStatus::getGlobalUserStatus()->setBkLevel(2);
    screen->input().menuAtAction();
    auto alert = topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->tag(), 2);
    EXPECT_EQ(alert->message(), "等级不足，需要Brisko等级3，建议完成新手引导任务，获得发言资格");
    alert->tapButtonAtIndex(0);
    EXPECT_EQ(owner->guides, 1);
    // The refusal comes before the tool bar is made, so none may exist.
    EXPECT_FALSE(screen->input().bkToolbarView());

    // A refused press of the speak button shows the same alert.
    screen->voiceRoad().directSpeakButn()->sendActionsForControlEvents(ControlEvent::TouchDown);
    // Fetched again, because the first alert was answered above and the refused press opens its
    // own.
    alert = topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "等级不足，需要Brisko等级3，建议完成新手引导任务，获得发言资格");
    EXPECT_FALSE(screen->voiceRoad().isPlaying());
}

TEST_F(InputMenusTest, EndingTopicRefusesPhotosAndMentions) {
    screen->briskoWillEnd();
    // The share question that came with the end is closed first, with button 0 rather than the
    // sharing button 1, and without animation so that it is gone at once.
    if (auto a = screen->input().shareAlert()) a->dismissWithClickedButtonIndexAnimated(0, false);
    screen->input().menuAtAction();
    screen->input().menuImageAction();
    // One toast from each of the two actions.
    EXPECT_EQ(toasts("Brisko已经结束了！"), 2u);
    EXPECT_FALSE(screen->input().bkToolbarView());
    EXPECT_FALSE(screen->input().photoSheet());
}

// Adds the containers that the user list pushes aside: a side menu with a tab bar controller as
// its root. The three posts come from different users, which gives the list three rows.
struct MentionSlideTest : InputMenusTest {
    std::shared_ptr<SideMenuController> side;
    std::shared_ptr<TabBarController> tabs;
    MentionSlideTest() {
        tabs = std::make_shared<TabBarController>();
        side = SideMenuController::initWithRootViewController(tabs);
        app->setMenuController(side);
        app->setTabBarController(tabs);
        // Asks for the view so that it is loaded and its frame and subviews can be measured.
        side->view();
        addPost(post("77", 0));
        addPost(post("1234", 1));
        addPost(post("5678", 2));
    }

    // Selects the user's row as a tap would. It looks the row up in `userArr`, whose order the
    // table shows, and fails the test if the user is not listed.
    void pick(const std::string& userIdx) {
        // The local pointer keeps the list alive while the selection makes the screen let go of
        // it.
        auto list = screen->input().usersListView();
        ASSERT_TRUE(list);
        for (size_t i = 0; i < list->userArr().size(); ++i) {
            if (list->userArr()[i].userIdx != userIdx) continue;
            list->tableViewDidSelectRowAtIndexPath(*list->tableView(),
                                                   IndexPath::indexPathForRowInSection(static_cast<int>(i), 0));
            return;
        }
        FAIL() << "no row " << userIdx;
    }
};

TEST_F(MentionSlideTest, MenuFirstSlidesTheSideMenuContainerUnderTheGreyOverlay) {
    screen->input().menuAtAction();
    auto bar = screen->input().bkToolbarView();
    ASSERT_TRUE(bar);
    // Sits on the bottom edge: 400 - 89 = 311.
    EXPECT_EQ(bar->frame(), (Rect{0, 400 - 89, 320, 89}));
    // The speak button moves into the tool bar. At 250 wide it is centred, (320 - 250) / 2 = 35,
    // and 40 + 49 = 89 puts it on the bar's lower edge.
    EXPECT_EQ(screen->voiceRoad().speakButn()->superview(), bar);
    EXPECT_EQ(screen->voiceRoad().speakButn()->frame(), (Rect{35, 40, 250, 49}));
    EXPECT_EQ(bar->selBtn()->titleForState(ControlStates::Normal), "选择用户");

    // Taken before the list opens, so that the one view more later on can only be the overlay.
    const size_t containerViews = side->view()->subviews().size();
    bar->selBtn()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    auto list = screen->input().usersListView();
    ASSERT_TRUE(list);
    EXPECT_EQ(rightState, std::vector<std::string>{"open"});
    EXPECT_EQ(list->totalArr().size(), 3u);  // every poster
    // Checked before the clock moves: the frames already hold the end values. The container goes
    // 250 to the left and the list begins at 320 - 250 = 70, exactly where the gap starts.
    EXPECT_EQ(side->view()->frame().origin.x, -250);
    EXPECT_EQ(list->frame().origin.x, 70);
    advance(0.3);
    drain();
    EXPECT_EQ(side->view()->subviews().size(), containerViews + 1);  // the grey overlay

    pick("5678");
    EXPECT_EQ(rightState, (std::vector<std::string>{"open", "close"}));
    EXPECT_EQ(screen->input().currentAtUid(), "5678");
    EXPECT_EQ(screen->input().currentAtName(), "name5678");
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(bar->selBtn()->titleForState(ControlStates::Normal), "name5678");
    EXPECT_EQ(side->view()->frame().origin.x, 0);
    // The choice takes effect at once, but the list and the overlay are removed only when the
    // closing animation has ended.
    advance(0.3);
    drain();
    EXPECT_FALSE(list->superview());
    EXPECT_FALSE(screen->input().usersListView());
    EXPECT_EQ(side->view()->subviews().size(), containerViews);

    // Closed and opened again from the menu: the last name stays.
    bar->closeBtn()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    EXPECT_TRUE(bar->isHidden());
    // Closing hides the bar and keeps the chosen user, so the same bar object can come back with
    // the name still on it.
    EXPECT_EQ(screen->input().currentAtUid(), "5678");
    screen->input().menuAtAction();
    EXPECT_EQ(screen->input().bkToolbarView(), bar);
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(bar->selBtn()->titleForState(ControlStates::Normal), "name5678");
}

// The choose button's picture is its background, drawn for the button's place: an icon
// stretched over the whole button smears behind the name.
TEST_F(MentionSlideTest, TheChooseButtonsBackgroundIsDrawnForItsPlace) {
    screen->input().menuAtAction();
    auto bar = screen->input().bkToolbarView();
    ASSERT_TRUE(bar);
    const auto picture = bar->selBtn()->backgroundImageForState(ControlStates::Normal);
    ASSERT_TRUE(picture);
    // Equal sizes mean that the picture is shown without being stretched.
    EXPECT_EQ(picture->size(), bar->selBtn()->frame().size);
}

// A reply knows its user already, so the bar opens with that name and no list is needed. Opening
// the list from here moves the tab bar controller's view, not the side menu container.
TEST_F(MentionSlideTest, ReplyFirstSlidesTheTabBarControllerWithoutOverlay) {
    screen->lists().tableViewDidSelectRowAtIndexPath(*screen->lists().allTableView(),
                                                     IndexPath::indexPathForRowInSection(1, 0));
    screen->lists().cellSelectAction(1, "1234", "name1234");
    auto bar = screen->input().bkToolbarView();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->selBtn()->titleForState(ControlStates::Normal), "name1234");
    EXPECT_EQ(screen->input().currentAtUid(), "1234");

    bar->selBtn()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    auto list = screen->input().usersListView();
    ASSERT_TRUE(list);
    EXPECT_EQ(tabs->view()->frame().origin.x, -250);
    advance(0.5);
    drain();
    list->backButton()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    EXPECT_EQ(rightState, (std::vector<std::string>{"open", "close"}));
    EXPECT_EQ(tabs->view()->frame().origin.x, 0);
    // Just beyond the right edge of the 320 wide screen; the list is taken out of the view tree
    // only after the animation.
    EXPECT_EQ(list->frame().origin.x, 320);
    advance(0.5);
    drain();
    EXPECT_FALSE(list->superview());
    EXPECT_EQ(screen->input().currentAtUid(), "1234");  // backing out keeps the choice
}

// The desktop's Escape while the list is open or still slides in: the list goes back, as its
// back button does, and the debate stays (before, Escape during the slide left the debate).
TEST_F(MentionSlideTest, EscapeClosesTheListEvenWhileItSlidesIn) {
    // The back action is aimed at what is on display, so this test needs a real window with the
    // side menu in it.
    auto window = Window::make(Screen::mainScreen().bounds());
    app->setWindow(window);
    window->setRootViewController(side);
    window->makeKeyAndVisible();
    // Covers the moment of opening, the middle of the slide and the slide after it has ended.
    for (const double slid : {0.0, 0.1, 0.3}) {
        // Each pass needs a screen without a tool bar or list from the pass before. The fixture's
        // posts went to the first screen, so one is added again.
        screen = makeScreen();
        screen->briskoDidStart();
        addPost(post("1234", 1));
        screen->input().menuAtAction();
        ASSERT_TRUE(screen->input().bkToolbarView());
        screen->input().bkToolbarView()->selBtn()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
        const auto list = screen->input().usersListView();
        ASSERT_TRUE(list);
        advance(slid);
        drain();
        EXPECT_TRUE(DesktopBackAction::perform()) << slid;
        EXPECT_FALSE(screen->input().usersListView()) << slid;
        // The states of all passes pile up in one list, so only the last one tells about this
        // pass.
        EXPECT_EQ(rightState.back(), "close");
        EXPECT_EQ(side->view()->frame().origin.x, 0) << slid;
        advance(0.3);
        drain();
        EXPECT_FALSE(list->superview()) << slid;
    }
    // Shown for this test alone, so it is hidden again at the end.
    window->setHidden(true);
}

// The room leaving display while the list is open, or while it still slides in: what the list
// slid aside is back at once, the list is gone from the window, and no grey overlay is laid
// over the home view afterwards.
TEST_F(MentionSlideTest, TheRoomLeavingPutsBackWhatTheListSlidAside) {
    const struct {
        bool menuFirst;  // from the menu (the side-menu container, grey overlay), else a reply
        double slid;     // seconds between the list's opening and the room leaving
    } cases[] = {{true, 0}, {true, 0.3}, {false, 0}, {false, 0.5}};
    for (const auto& c : cases) {
        screen = makeScreen();  // a screen keeps the variant of its first tool bar
        screen->briskoDidStart();
        addPost(post("1234", 1));
        if (c.menuFirst) {
            screen->input().menuAtAction();
        } else {
            // Row 0 here, as the new screen holds just the one post.
            screen->lists().tableViewDidSelectRowAtIndexPath(*screen->lists().allTableView(),
                                                             IndexPath::indexPathForRowInSection(0, 0));
            screen->lists().cellSelectAction(1, "1234", "name1234");
        }
        ASSERT_TRUE(screen->input().bkToolbarView());
        // The view that has to return depends on the variant; the rest of the pass is the same for
        // both.
        const auto moved = c.menuFirst ? side->view() : tabs->view();
        // Taken before the list opens, as the number to which the subviews must come back.
        const size_t movedViews = moved->subviews().size();
        screen->input().bkToolbarView()->selBtn()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
        const auto list = screen->input().usersListView();
        ASSERT_TRUE(list);
        EXPECT_EQ(moved->frame().origin.x, -250);
        advance(c.slid);
        drain();

        screen->roomWillDisappear();
        // The clock has not moved since the room left, so the view must be back without any
        // animation.
        EXPECT_EQ(moved->frame().origin.x, 0) << c.menuFirst << " " << c.slid;
        EXPECT_FALSE(list->superview());
        EXPECT_FALSE(screen->input().usersListView());
        EXPECT_EQ(rightState.back(), "close");
        // Lets any animation that was still running come to its end. Its completion must not add
        // the overlay, which the subview count checks.
        advance(1);
        drain();
        EXPECT_EQ(moved->frame().origin.x, 0);
        EXPECT_EQ(moved->subviews().size(), movedViews) << c.menuFirst << " " << c.slid;
        screen->roomWillDisappear();  // nothing open: nothing to do
        EXPECT_EQ(rightState.back(), "close");
    }
}

TEST_F(InputMenusTest, ScoreAppearsAndIsGoneAfterItsAnimation) {
    screen->votes().showAddScoreImgvWithScore("5");
    // Looks for the score by its picture's name among the direct subviews of the screen; null once
    // it has been taken out.
    auto find = [&]() -> std::shared_ptr<ImageView> {
        for (const auto& sub : screen->view()->subviews())
            if (auto v = std::dynamic_pointer_cast<ImageView>(sub); v && v->image() && v->image()->name() == "5_score")
                return v;
        return nullptr;
    };
    auto score = find();
    ASSERT_TRUE(score);
    // Centred in the 320 wide screen: (320 - 100) / 2 = 110.
    EXPECT_EQ(score->frame(), (Rect{110, 105, 100, 30}));
    // The score must still be there after 1.7 seconds and be gone after 1.8, which pins the length
    // of the animation between the two.
    advance(1.7);
    drain();
    EXPECT_TRUE(find());
    advance(0.1);
    drain();
    EXPECT_FALSE(find());
}
