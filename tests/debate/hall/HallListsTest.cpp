// The debate hall's tabs and topic lists against the web peer's debate routes: rows and pages,
// the order of states, replies of another tab, refusals with the no-live picture, failures,
// reloads on appearing, loading more and the pull to refresh.
#include "DebateHallSupport.h"
#include "platform/ui/lists/RefreshFooterView.h"
#include "platform/ui/lists/RefreshTableHeaderView.h"
#include "platform/ui/lists/TableView.h"

#include "platform/ui/controls/ImageView.h"

using namespace platform::ui;

namespace {

// The body is not checked here, so the tests can also pass text that is no JSON to play a broken
// reply.
peers::WebReply json(const std::string& body) { return peers::WebReply::json(peers::Bytes(body.begin(), body.end())); }

}  // namespace

TEST_F(DebateHallTest, FortyFiveTopicsGiveTwentyThreeRowsTheLastWithItsLeftTileOnly) {
    // With 50 topics to a page at the peer, all 45 arrive in one reply. The hall still counts them
    // as three of its own pages of 20.
    debates.setPageSize(50);
    debates.setTopics(liveTopics(45));
    open();
    ASSERT_EQ(hall->lists().roomArray().size(), 45u);
    // Two topics share a row, so 45 need 23 rows. Row 0 holds the ad pager and the tab strip,
    // which makes 24.
    EXPECT_EQ(hall->lists().tableView()->numberOfRowsInSection(0), 24);
    EXPECT_EQ(hall->lists().currentPage(), 3);
    EXPECT_EQ(hall->lists().currentRadioTypeID(), "2");
    EXPECT_EQ(lastListQuery("tpage"), "1");
    EXPECT_EQ(lastListQuery("radioTypeID"), "2");

    // Row r starts at topic 2 * (r - 1). Row 23 starts at 44, the last topic, so its right side
    // stays empty; the right tile of row 22 is topic 2 * 21 + 1 = 43.
    auto left = tile(23, BriskoViewController::kLeftTileTag);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->brisko()->roomId, "20044");
    EXPECT_FALSE(tile(23, BriskoViewController::kRightTileTag));
    auto right = tile(22, BriskoViewController::kRightTileTag);
    ASSERT_TRUE(right);
    EXPECT_EQ(right->brisko()->roomId, "20043");
    EXPECT_EQ(right->frame().origin.x, 164.5);
    EXPECT_EQ(right->button()->titleForState(ControlStates::Normal), "1002");
    EXPECT_EQ(right->button()->titleColorForState(ControlStates::Normal), Color::clearColor())
        << "the tag is written over the topic's cover";
}

TEST_F(DebateHallTest, StatesShowLiveThenNotBegunThenOverAndOthersAreDropped) {
    // The arguments are the room id and the state. State 3 belongs to none of the shown groups, so
    // topic 5 is dropped.
    debates.setTopics({topic(1, 2), topic(2, -1), topic(3, 5), topic(4, 2), topic(5, 3)});
    open();
    EXPECT_EQ(shownStates(), (std::vector<int32_t>{2, 2, 5, -1}));
    std::vector<int64_t> rooms;
    for (const auto& room : hall->lists().roomArray()) rooms.push_back(room->roomId());
    // Topics of the same state keep the service's order: 1 stays before 4.
    EXPECT_EQ(rooms, (std::vector<int64_t>{1, 4, 3, 2}));
    // Copies with the topic's fields.
    const auto& first = hall->lists().roomArray().front();
    EXPECT_EQ(first->bkTitle(), "辩题1");
    EXPECT_EQ(first->bkMasterId(), 901);
    EXPECT_EQ(first->dxIp(), "1.1.1.1");
}

TEST_F(DebateHallTest, AReplyForAnotherTabChangesNothing) {
    debates.setTopics(liveTopics(3));
    // With a single tab of type 4 the hall asks for type 4, while the reply prepared below names
    // type 3.
    debates.setTabs({{"热门", "4"}});
    open();
    ASSERT_EQ(hall->lists().roomArray().size(), 3u);
    web.route(kListPath,
              json(peers::ServiceWebPeer::success(R"({"results":[)" + peers::DebateRoutes::topicJson(topic(77, 2)) +
                                                  R"(],"totalNumber":1,"totalPage":1,"radioTypeID":"3"})")));
    appearAgain();
    // The list must have been asked for a second time before the checks, or the unchanged rows
    // would prove nothing.
    waitList(2);
    EXPECT_EQ(lastListQuery("radioTypeID"), "4");
    ASSERT_EQ(hall->lists().roomArray().size(), 3u);
    EXPECT_EQ(hall->lists().roomArray().front()->roomId(), 20000);
    EXPECT_EQ(hall->lists().currentPage(), 1);
}

TEST_F(DebateHallTest, ARefusedListEmptiesTheListAndOnTabTwoShowsTheNoLivePicture) {
    debates.setTopics(liveTopics(3));
    open();
    ASSERT_EQ(hall->lists().roomArray().size(), 3u);
    EXPECT_TRUE(hall->lists().noLiveBkImageview()->isHidden());
    // This is a well-formed refusal with its own code. It empties the list, unlike an unreadable
    // reply, which leaves the shown topics in place.
    web.route(kListPath, json(peers::ServiceWebPeer::envelope("A40004", "没有直播")));
    appearAgain();
    waitList(2);
    EXPECT_TRUE(hall->lists().roomArray().empty());
    // The row with the pager and the strip remains, so the user can still change tabs on an empty
    // list.
    EXPECT_EQ(hall->lists().tableView()->numberOfRowsInSection(0), 1);
    EXPECT_FALSE(hall->lists().noLiveBkImageview()->isHidden());
    EXPECT_EQ(hall->lists().noLiveBkImageview()->frame(), (Rect{65, 200, 190, 120}));

    // Another tab hides it at once; its refusal empties the list without showing it.
    ASSERT_TRUE(runUntil([&] { return hall->lists().bkSwitchView() != nullptr; }));
    EXPECT_TRUE(UiTesting::tap(hall->lists().bkSwitchView()->buttons().at(1)));
    EXPECT_EQ(hall->lists().currentRadioTypeID(), "4");
    EXPECT_TRUE(hall->lists().noLiveBkImageview()->isHidden());
    waitList(3);
    EXPECT_TRUE(hall->lists().noLiveBkImageview()->isHidden());
    EXPECT_TRUE(hall->lists().roomArray().empty());

    // An index past the tabs is ignored.
    hall->lists().switchButtonClick(2);
    drain();
    // There are two tabs, so index 2 is the first one past the end. It neither sends a request nor
    // changes the chosen type.
    EXPECT_EQ(listRequests(), 3u);
    EXPECT_EQ(hall->lists().currentRadioTypeID(), "4");
}

TEST_F(DebateHallTest, AFailedListToastsOnlyBeforeTheFirstAcceptedOne) {
    debates.setTopics(liveTopics(3));
    web.route(kListPath, json("not json"));
    open();
    EXPECT_EQ(toastTexts(), std::vector<std::string>{BriskoViewController::kLoadFailed});
    EXPECT_TRUE(hall->lists().shouldRemindNetIsWrong());

    // A second set of routes on the same web peer replaces the broken list route. It starts with
    // its own settings, so page size, topics and tabs are given again.
    peers::DebateRoutes again(web);
    again.setPageSize(BriskoViewController::kPageSize);
    again.setTopics(liveTopics(3));
    again.setTabs({{"直播", "2"}});
    drain();
    // The toast of the first failure is taken away, so that an empty toast list further down means
    // that no new one came.
    UiTesting::findByClass("Toast").front()->removeFromSuperview();
    appearAgain();
    waitList(2);
    ASSERT_EQ(hall->lists().roomArray().size(), 3u);
    // The first accepted list switches the reminder off. From then on a failure shows nothing and
    // the topics on screen stay.
    EXPECT_FALSE(hall->lists().shouldRemindNetIsWrong());

    web.route(kListPath, json("not json"));
    appearAgain();
    waitList(3);
    EXPECT_TRUE(toastTexts().empty());
    EXPECT_EQ(hall->lists().roomArray().size(), 3u);
}

TEST_F(DebateHallTest, AnEmptyAcceptedListAndTheNextAppearanceAskForOnePage) {
    open();
    EXPECT_TRUE(hall->lists().roomArray().empty());
    EXPECT_EQ(hall->lists().currentPage(), 0);
    appearAgain();
    waitList(2);
    // The current page is 0 after an empty list, yet the request still asks for one page and not
    // for none.
    EXPECT_EQ(lastListQuery("tpage"), "1");
}

// Two request forms are told apart here. Opening and appearing send tpage, the number of pages
// wanted in one reply that replaces the list; loading more sends page, a single page that is added
// to the end.
TEST_F(DebateHallTest, AppearingFetchesEveryShownPageInOneRequestAndLoadMoreStopsAtTheLastPage) {
    debates.setTopics(liveTopics(45));
    open();
    ASSERT_EQ(hall->lists().roomArray().size(), 20u);
    EXPECT_EQ(hall->lists().totalPage(), 3);

    auto footer = hall->lists().refreshFooterView();
    footer->beginRefreshing();
    waitList(2);
    EXPECT_EQ(lastListQuery("page"), "2");
    EXPECT_EQ(hall->lists().roomArray().size(), 40u);
    EXPECT_EQ(hall->lists().currentPage(), 2);
    EXPECT_FALSE(footer->isRefreshing());

    appearAgain();
    waitList(3);
    // Two pages are on screen, so appearing again asks for both at once and the user keeps all 40
    // topics.
    EXPECT_EQ(lastListQuery("tpage"), "2");
    EXPECT_EQ(lastListQuery("page"), "-");
    EXPECT_EQ(hall->lists().roomArray().size(), 40u);

    footer->beginRefreshing();
    waitList(4);
    // The reload left the current page at 2, so loading more goes on with page 3, which brings the
    // last 5 topics.
    EXPECT_EQ(lastListQuery("page"), "3");
    EXPECT_EQ(hall->lists().roomArray().size(), 45u);
    EXPECT_EQ(hall->lists().currentPage(), 3);

    // At the last page nothing is asked; the footer ends half a second later.
    footer->beginRefreshing();
    drain();
    EXPECT_EQ(listRequests(), 4u);
    // 0.4 and 0.1 seconds bracket the half second from both sides.
    advance(0.4);
    EXPECT_TRUE(footer->isRefreshing());
    advance(0.1);
    EXPECT_FALSE(footer->isRefreshing());
}

TEST_F(DebateHallTest, WithoutATabListThereAreNoTopics) {
    debates.setTopics(liveTopics(3));
    web.route(peers::DebateRoutes::kTabListPath, json(peers::ServiceWebPeer::envelope("A40001", "no")));
    // No list request will follow, so the test does not wait for one as the plain open() does.
    open(false);
    ASSERT_TRUE(runUntil([&] { return web.requestCount(peers::DebateRoutes::kTabListPath) == 1; }));
    // The loading text goes once the refused tab list has been handled. Checking for zero list
    // requests before that could pass merely by being early.
    ASSERT_TRUE(runUntil([&] { return UiTesting::findByText("加载中").empty(); }));
    appearAgain();
    drain();
    EXPECT_EQ(listRequests(), 0u);
    EXPECT_FALSE(hall->lists().bkSwitchView());
    EXPECT_EQ(hall->lists().tableView()->numberOfRowsInSection(0), 1);
}

TEST_F(DebateHallTest, PullToRefreshAsksPageOneWithTheAdsAndNothingWithoutNetwork) {
    debates.setTopics(liveTopics(45));
    open();
    // Opening the hall has already asked for the ads, so the pull must raise this count.
    const size_t ads = web.requestCount(peers::DebateRoutes::kAdPath);
    // The header's delegate method is called directly in place of a dragging gesture.
    hall->lists().refreshTableHeaderDidTriggerRefresh(*hall->lists().refreshHeaderView());
    advance(0.5);
    waitList(2);
    EXPECT_EQ(lastListQuery("page"), "1");
    EXPECT_TRUE(runUntil([&] { return web.requestCount(peers::DebateRoutes::kAdPath) > ads; }));

    platform::Reachability::shared().setStatus(platform::Reachability::Status::NotReachable);
    hall->lists().refreshTableHeaderDidTriggerRefresh(*hall->lists().refreshHeaderView());
    advance(0.5);
    drain();
    EXPECT_EQ(listRequests(), 2u);
    // The header must come back to rest even though no reply will ever end the refresh.
    EXPECT_EQ(hall->lists().refreshHeaderView()->state(), RefreshTableHeaderView::State::Normal);
}
