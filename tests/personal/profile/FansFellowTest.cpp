// The follows and fans list against the loopback follow pages: titles, rows, following and
// unfollowing from a row, and opening a user's profile.
#include "ProfileTestSupport.h"
#include "platform/ui/lists/TableView.h"

#include "personal/PersonalNotifications.h"
#include "personal/profile/BCFansFellowCell.h"
#include "personal/profile/showFellowOrFansViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/alerts/ActionSheet.h"
#include "platform/ui/controls/WebImageView.h"
#include "platform/ui/views/Screen.h"

using namespace platform::ui;

// Checks three things against each other: the follows the loopback service holds, the flags in the
// list's entities and the button pictures in its rows. Each test first sets the follows or a
// canned reply, then openList() shows the list of 10086 and waits until its reply has been
// handled. After that the tests tap row buttons or call the controller directly, and wait with
// settle(), waitList() or a toast before they read the result. The fixture also counts the
// kLoadFellowNumber notifications, which tells an accepted change from a refused one.
struct FansFellowTest : ProfileTest {
    std::shared_ptr<showFellowOrFansViewController> list;
    int fellowNumbers = 0;

    FansFellowTest() {
        signIn("10086", "alice", "secret");
        // The password has to be the one signed in with above. The members differ on purpose:
        // 20001 has a screen name and a picture address without a scheme, 20002 only a login name,
        // and 20003 just a blank as login name, so each takes another path to its row's name.
        concerns.setMember({"10086", "alice", "小明", "", "secret"});
        concerns.setMember({"20001", "hong", "小红", "img.corvina.cn/u/20001.jpg", "pw"});
        concerns.setMember({"20002", "gang", "", "", "pw"});
        concerns.setMember({"20003", " ", "", "", "pw"});
        platform::NotificationCenter::defaultCenter().addObserver(
            notification::kLoadFellowNumber, this, [this](const platform::Notification&) { ++fellowNumbers; });
    }
    // The observer's block holds `this`; left registered, it would write to a destroyed fixture
    // when a later test posts the notification.
    ~FansFellowTest() override { platform::NotificationCenter::defaultCenter().removeObserversOf(this); }

    // Shows the list of 10086 and waits for its first reply.
    void openList(const std::optional<std::string>& isconcern) {
        list = std::dynamic_pointer_cast<showFellowOrFansViewController>(
            ScreenRegistry::makeViewController("showFellowOrFansViewController"));
        ASSERT_TRUE(list);
        list->setUserIdx("10086");
        // With nullopt the setter isn't called at all, which is a different case from setting an
        // empty string.
        if (isconcern) list->setIsconcern(*isconcern);
        // Counted before the list is shown, since showing it sends the request. A test that opens
        // several lists thus waits for the new request and not for an earlier one.
        const size_t before = web.requestCount(peers::ConcernRoutes::kListPath);
        navigation = platform::ui::NavigationController::initWithRootViewController(list);
        container->setRootControllerAnimated(navigation, false);
        waitList(before + 1);
    }
    // `requests` is the total since the test began, not the number still to come. The count alone
    // is not enough, as a request is counted before its reply is handled; hence the wait for
    // running requests and the drain.
    void waitList(size_t requests) {
        ASSERT_TRUE(runUntil([&] { return web.requestCount(peers::ConcernRoutes::kListPath) >= requests; }));
        ASSERT_TRUE(runUntil([] { return platform::http::runningRequests() == 0; }));
        drain();
    }
    // The layout comes first so that the row reflects the current data. Returns null when there is
    // no such row or its cell is of another class; after a change, ask again instead of keeping
    // the old cell.
    std::shared_ptr<BCFansFellowCell> cell(int row) {
        list->tableView()->layoutIfNeeded();
        return std::dynamic_pointer_cast<BCFansFellowCell>(list->tableView()->cellForRowAtIndexPath({0, row}));
    }
    // Names no request to wait for, so call it only after the action that starts one; with nothing
    // running it merely drains.
    void settle() {
        ASSERT_TRUE(runUntil([] { return platform::http::runningRequests() == 0; }));
        drain();
    }
};

TEST_F(FansFellowTest, TitleAndTypeFollowIsconcern) {
    struct Case {
        std::optional<std::string> isconcern;
        std::string title;
        int type;
    };
    // Only "1" means follows (type 0). An empty or unset value gives the fans list, type 1.
    for (const auto& c :
         std::vector<Case>{{"1", "关注", 0}, {"0", "粉丝", 1}, {"", "粉丝", 1}, {std::nullopt, "粉丝", 1}}) {
        SCOPED_TRACE(c.title + c.isconcern.value_or("(none)"));
        openList(c.isconcern);
        EXPECT_EQ(list->navigationItem().title(), c.title);
        EXPECT_EQ(list->showType(), c.type);
        // The index counts from 0, so count - 1 is the newest request: in the third round three
        // were made and index 2 is read.
        const auto sent = web.waitPath(peers::ConcernRoutes::kListPath, std::chrono::seconds(10),
                                       web.requestCount(peers::ConcernRoutes::kListPath) - 1);
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->queryValue("uidx"), "10086");
        // An unset value still goes out as an empty parameter; it is not left out.
        EXPECT_EQ(sent->queryValue("isconcern"), c.isconcern.value_or(""));
    }
}

// The list starts right under the bar, opaque (the screen below it) or translucent (the
// screen under it): no band between them.
TEST_F(FansFellowTest, TheListStartsRightUnderTheBar) {
    openList("1");
    for (const bool translucent : {false, true}) {
        SCOPED_TRACE(translucent);
        navigation->navigationBar()->setTranslucent(translucent);
        drain();
        list->view()->layoutIfNeeded();
        const auto& table = *list->tableView();
        // Both points are in the table's own coordinates: its zero point must meet the bar's lower
        // edge, and the lower edge of its bounds the bottom of the screen.
        EXPECT_EQ(table.convertPointToView({0, 0}, nullptr).y, navigation->navigationBar()->frame().maxY());
        EXPECT_EQ(table.convertPointToView({0, table.bounds().maxY()}, nullptr).y,
                  platform::ui::Screen::mainScreen().bounds().height());
    }
}

TEST_F(FansFellowTest, RowsShowNamesPicturesAndFollowStates) {
    // 10086 follows 20001 (both ways) and 20002 (one way) and 20003.
    concerns.setFollowing("10086", "20001", true);
    concerns.setFollowing("20001", "10086", true);
    concerns.setFollowing("10086", "20002", true);
    concerns.setFollowing("10086", "20003", true);
    openList("1");
    ASSERT_EQ(list->dataListArray().size(), 3u);
    EXPECT_DOUBLE_EQ(list->tableView()->rectForRowAtIndexPath({0, 0}).height(), 70);
    struct Row {
        std::string name, picture, photo;
    };
    const std::vector<Row> rows = {{"小红", "userInfoFellowBoth.png", "http://img.corvina.cn/u/20001.jpg"},
                                   {"gang", "userInfoFellowed.png", ""},
                                   {"20003", "userInfoFellowed.png", ""}};
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        auto c = cell(static_cast<int>(i));
        ASSERT_TRUE(c);
        EXPECT_EQ(c->reuseIdentifier(), "tableIdentifier");
        EXPECT_EQ(c->nameLabel()->text(), rows[i].name);
        EXPECT_EQ(imageName(c->btnShowDesc()), rows[i].picture);
        EXPECT_EQ(c->avatar()->imageURL(), rows[i].photo);
        EXPECT_EQ(c->dic()->myConcern, "1");
    }
    // The button rules of the fans list.
    BCFanFellowEntity fan{"1", "1", "", "1", "u", ""};
    EXPECT_EQ(BCFansFellowCell::buttonPicture(fan, 1), "userInfoFellowBoth.png");
    // In the fans list isConcern tells whether the fan is followed back; "0" offers the follow
    // button.
    fan.isConcern = "0";
    EXPECT_EQ(BCFansFellowCell::buttonPicture(fan, 1), "fellow.png");
    fan.myConcern = "0";
    // Type 0 is the follows list, where myConcern decides: "0" is the state after an unfollow.
    EXPECT_EQ(BCFansFellowCell::buttonPicture(fan, 0), "fellow.png");
}

TEST_F(FansFellowTest, FollowingAFanFlipsOnlyAfterTheServiceTookIt) {
    concerns.setFollowing("20001", "10086", true);
    openList("0");
    ASSERT_EQ(list->dataListArray().size(), 1u);
    auto row = cell(0);
    ASSERT_EQ(imageName(row->btnShowDesc()), "fellow.png");
    UiTesting::tap(row->btnShowDesc());
    EXPECT_EQ(list->otherId(), "20001");
    EXPECT_EQ(list->dataListArray()[0]->isConcern, "1");         // set before the request
    EXPECT_EQ(imageName(cell(0)->btnShowDesc()), "fellow.png");  // not shown yet
    settle();
    EXPECT_TRUE(concerns.isFollowing("10086", "20001"));
    // The "both" picture, because 20001 followed 10086 from the start.
    EXPECT_EQ(imageName(cell(0)->btnShowDesc()), "userInfoFellowBoth.png");
    EXPECT_EQ(fellowNumbers, 1);
}

TEST_F(FansFellowTest, UnfollowAsksFirstAndARefusalSetsTheFlagBack) {
    concerns.setFollowing("10086", "20002", true);
    openList("1");
    auto row = cell(0);
    ASSERT_EQ(imageName(row->btnShowDesc()), "userInfoFellowed.png");

    // "取消" in the sheet does nothing.
    UiTesting::tap(row->btnShowDesc());
    auto sheet = std::dynamic_pointer_cast<ActionSheet>(UiTesting::topAlert());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title(), "确定要取消关注");
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), "确定");
    sheet->tapButtonAtIndex(sheet->cancelButtonIndex());
    drain();
    // Must stand before the first real unfollow, as the count covers the whole test.
    EXPECT_EQ(web.requestCount(peers::ConcernRoutes::kConcernPath), 0u);

    // A refused unfollow: the service still has the follow, and so has the list.
    concerns.setConcernReply(R"({"code":"A40001"})");
    UiTesting::tap(row->btnShowDesc());
    sheet = std::dynamic_pointer_cast<ActionSheet>(UiTesting::topAlert());
    ASSERT_TRUE(sheet);
    sheet->tapButtonAtIndex(0);
    // Read before anything waits: the flag changes with the tap on "确定", and only the refusal sets
    // it back to "1".
    EXPECT_EQ(list->dataListArray()[0]->myConcern, "0");
    ASSERT_TRUE(waitToast(showFellowOrFansViewController::kFollowFailed));
    EXPECT_EQ(list->dataListArray()[0]->myConcern, "1");
    EXPECT_EQ(imageName(cell(0)->btnShowDesc()), "userInfoFellowed.png");
    // The first request to this path is the refused one, since the cancelled sheet sent none.
    const auto sent = web.waitPath(peers::ConcernRoutes::kConcernPath);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->queryValue("action"), "cancel");

    // Taken: the flag stays and the row shows the button of a user not followed.
    concerns.setConcernReply(std::nullopt);
    UiTesting::tap(cell(0)->btnShowDesc());
    std::dynamic_pointer_cast<ActionSheet>(UiTesting::topAlert())->tapButtonAtIndex(0);
    settle();
    EXPECT_FALSE(concerns.isFollowing("10086", "20002"));
    EXPECT_EQ(list->dataListArray()[0]->myConcern, "0");
    EXPECT_EQ(imageName(cell(0)->btnShowDesc()), "fellow.png");
    // Two unfollows were sent but only the accepted one posted the notification.
    EXPECT_EQ(fellowNumbers, 1);
}

TEST_F(FansFellowTest, SelfFollowIsRefusedWithoutSending) {
    openList("1");
    list->followUserMyIdPwd("10086", "10086", "secret");
    EXPECT_TRUE(toastShown(showFellowOrFansViewController::kNoSelfFollow));
    list->cancleFollowUserMyIdPwd("10086", "10086", "secret");
    EXPECT_TRUE(toastShown(showFellowOrFansViewController::kNoSelfUnfollow));
    // Lets work queued by the two calls run, so that the zero below means something.
    drain();
    EXPECT_EQ(web.requestCount(peers::ConcernRoutes::kConcernPath), 0u);
}

TEST_F(FansFellowTest, EveryAppearanceReloadsWithoutDuplicates) {
    concerns.setFollowing("20001", "10086", true);
    concerns.setFollowing("20002", "10086", true);
    openList("0");
    ASSERT_EQ(list->dataListArray().size(), 2u);
    list->viewWillAppear(false);
    // openList() made the first request, so the total to wait for is 2, then 3, 4 and 5 below.
    waitList(2);
    // Each reply replaces the rows; appending them would give 4.
    EXPECT_EQ(list->dataListArray().size(), 2u);

    // A reply that is no JSON toasts and keeps the list; JSON that is no array is ignored.
    concerns.setListReply("<html>busy</html>");
    list->viewWillAppear(false);
    waitList(3);
    EXPECT_TRUE(toastShown(showFellowOrFansViewController::kListFailed));
    EXPECT_EQ(list->dataListArray().size(), 2u);
    // The toast of the HTML reply could still be up and would spoil the check that the next reply
    // shows none.
    dismissToasts();
    concerns.setListReply(R"({"code":"A40001"})");
    list->viewWillAppear(false);
    waitList(4);
    EXPECT_FALSE(toastShown(showFellowOrFansViewController::kListFailed));
    EXPECT_EQ(list->dataListArray().size(), 2u);
    concerns.setListReply(R"([7,{"uidx":20009,"uid":"z"}])");
    list->viewWillAppear(false);
    waitList(5);
    // The 7 is no object and is skipped, the two old rows are gone, and the numeric uidx 20009 is
    // kept as text.
    ASSERT_EQ(list->dataListArray().size(), 1u);
    EXPECT_EQ(list->dataListArray()[0]->uidx, "20009");
}

TEST_F(FansFellowTest, RowTapOpensThatUsersProfile) {
    concerns.setFollowing("10086", "20001", true);
    openList("1");
    list->tableViewDidSelectRowAtIndexPath(*list->tableView(), {0, 0});
    auto profile = std::dynamic_pointer_cast<PersonalInfo>(navigation->topViewController());
    ASSERT_TRUE(profile);
    // Mind the names: selfId is the user whose profile is shown, otherId the one looking at it.
    EXPECT_EQ(profile->selfId(), "20001");
    EXPECT_EQ(profile->otherId(), "10086");
    EXPECT_EQ(profile->userFaceUrl(), "http://img.corvina.cn/u/20001.jpg");
    EXPECT_FALSE(profile->isSelfPersonInfo());
}
