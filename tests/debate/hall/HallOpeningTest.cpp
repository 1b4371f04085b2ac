// Opening topics from the debate hall: the past-debate screen for a topic that is over, the
// room entry for a live one (signed in or not, a new panel every time, the hung-up room's
// screen again), the ad pager and the search button.
#include "DebateHallSupport.h"
#include "debate/views/BriskoAdView.h"
#include "platform/ui/lists/TableView.h"

#include "platform/ui/controls/BarButtonItem.h"
#include "shell/ShellNotifications.h"

using namespace platform::ui;

namespace {

// The ad pager in the first row of the hall's list, scrolled into sight.
std::shared_ptr<BriskoAdView> pagerOf(TableView& list) {
    // The table gives a cell only for a row in sight, so the scrolling has to come before the cell
    // is asked for.
    list.scrollToRowAtIndexPathAtScrollPositionAnimated({0, 0}, TableViewScrollPosition::Top, false);
    auto row = list.cellForRowAtIndexPath({0, 0});
    if (!row) return nullptr;
    // The row also holds the tab strip, so the pager is found by its type and not by its position.
    for (const auto& child : row->contentView()->subviews())
        if (auto pager = std::dynamic_pointer_cast<BriskoAdView>(child)) return pager;
    return nullptr;
}

}  // namespace

TEST_F(DebateHallTest, AnOverTopicOpensThePastDebateScreenEvenSignedOut) {
    debates.setTopics({topic(30001, Brisko::kStateOver)});
    open();
    // Row 0 belongs to the pager and the strip, so the first topic is the left tile of row 1.
    auto left = tile(1, BriskoViewController::kLeftTileTag);
    ASSERT_TRUE(left);
    UiTesting::tap(left->button());
    drain();
    ASSERT_EQ(histories.size(), 1u);
    EXPECT_EQ(navigation->topViewController(), histories.front());
    ASSERT_TRUE(histories.front()->topic);
    EXPECT_EQ(histories.front()->topic->roomId, "30001");
    EXPECT_FALSE(histories.front()->topic->isLive);
    // The bottom bar would otherwise stay over the pushed screen.
    EXPECT_TRUE(histories.front()->hidesBottomBarWhenPushed());
    EXPECT_EQ(anchorCount(), 0u);
}

TEST_F(DebateHallTest, ALiveTopicSignedOutToastsAndKeepsTheSelection) {
    debates.setTopics({topic(30002, Brisko::kStateLive)});
    open();
    // An empty room serves as a marker. Finding the same pointer afterwards shows that the refusal
    // comes before the selection is touched.
    auto before = std::make_shared<Room>();
    UserStatus::getGlobalUserStatus()->setSelRoom(before);
    tapTile(1, BriskoViewController::kLeftTileTag);
    drain();
    EXPECT_EQ(toastTexts(), std::vector<std::string>{"需要先登录才能进入房间"});
    EXPECT_EQ(UserStatus::getGlobalUserStatus()->selRoom(), before);
    EXPECT_EQ(anchorCount(), 0u);
    // No user panel is made either, so the login check also comes before the room entry prepares
    // anything.
    EXPECT_TRUE(panels.empty());
}

TEST_F(DebateHallTest, ALiveTopicSignedInEntersWithANewPanelEveryTime) {
    debates.setTopics({topic(30003, Brisko::kStateLive)});
    signIn();
    open();
    // The second round shows that neither the panel nor the room screen of the first entry is used
    // again.
    for (size_t n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        tapTile(1, BriskoViewController::kLeftTileTag);
        // Both conditions are awaited because a screen can be recorded as made before it is on top
        // of the navigation stack.
        ASSERT_TRUE(runUntil([&] { return anchorCount() == n && navigation->topViewController() == anchors.back(); }));
        EXPECT_EQ(panels.size(), n);
        // The hall must point to the newest panel and not to the one from the entry before.
        EXPECT_EQ(hall->onUsers(), panels.back());
        EXPECT_EQ(panels.back()->view()->tag(), RoomEntry::kPanelTag);
        EXPECT_EQ(UserStatus::getGlobalUserStatus()->enterRoom()->roomId(), 30003);
        // Left as the room screen leaves: the selection goes with it. The hall, appearing
        // again, reloads its list; the next tap is on the reloaded topic.
        UserStatus::getGlobalUserStatus()->setSelRoom(nullptr);
        // Taken before the pop, because appearing again is what sends the next list request.
        const size_t requests = listRequests();
        navigation->popViewControllerAnimated(false);
        // Without this wait the second tap could land on a tile that the reload is about to
        // replace.
        waitList(requests + 1);
    }
}

TEST_F(DebateHallTest, TheHungUpRoomsTopicShowsTheKeptScreenAgain) {
    debates.setTopics({topic(30004, Brisko::kStateLive)});
    signIn();
    open();
    auto kept = std::make_shared<debatehall::AnchorStandIn>();
    auto entered = std::make_shared<Room>();
    // The entered room has the topic's id, 30004. This match makes the tap return to the kept
    // screen and not start a new entry.
    entered->setRoomId(30004);
    auto status = UserStatus::getGlobalUserStatus();
    status->setHangupAnchorView(kept);
    status->setEnterRoom(entered);
    tapTile(1, BriskoViewController::kLeftTileTag);
    ASSERT_TRUE(runUntil([&] { return navigation->topViewController() == kept; }));
    EXPECT_EQ(anchorCount(), 0u);
    // The kept screen was shown again without having been told to leave.
    EXPECT_TRUE(kept->exits.empty());
}

TEST_F(DebateHallTest, AnAdTapOpensItsTopic) {
    peers::DebateRoutes::AdEntry ad;
    // The ad's topic is over, so tapping it needs no login and ends in the past-debate screen, the
    // same way as a tile does.
    ad.topic = topic(30005, Brisko::kStateOver);
    ad.message = "广告";
    debates.setAds({ad});
    open();
    ASSERT_TRUE(runUntil([&] { return hall->lists().adArray().size() == 1; }));
    auto pager = pagerOf(*hall->lists().tableView());
    ASSERT_TRUE(pager);
    EXPECT_EQ(pager->frame(), (Rect{0, 0, 320, 124}));
    ASSERT_TRUE(hall->lists().bkSwitchView());
    // The strip begins at 124, exactly where the pager with its height of 124 ends.
    EXPECT_EQ(hall->lists().bkSwitchView()->frame(), (Rect{0, 124, 320, 30}));
    EXPECT_EQ(hall->lists().bkSwitchView()->width(), 110);
    std::shared_ptr<View> adButton;
    // The pager's scroll view can hold other views too, so both the type and tag 0, the index of
    // the single ad, are required.
    for (const auto& child : pager->scrollView()->subviews())
        if (std::dynamic_pointer_cast<Button>(child) && child->tag() == 0) adButton = child;
    ASSERT_TRUE(adButton);
    // Below the navigation bar, above the caption.
    EXPECT_TRUE(UiTesting::tapAt(adButton, {160, 90}));
    drain();
    ASSERT_EQ(histories.size(), 1u);
    EXPECT_EQ(histories.front()->topic->roomId, "30005");
}

// Without ads the pager keeps its place and shows the ad picture's stand-in; the list ends with
// the hall's view, so that its last row can be scrolled fully into sight.
TEST_F(DebateHallTest, WithoutAdsThePagerShowsItsStandInAndTheLastRowScrollsIntoSight) {
    debates.setPageSize(50);
    debates.setTopics(liveTopics(45));
    open();
    // The ads are also empty before any reply. Waiting for the request and emptying the queue
    // makes the check speak about the answer.
    ASSERT_TRUE(runUntil([&] { return web.requestCount(peers::DebateRoutes::kAdPath) >= 1; }));
    drain();
    EXPECT_TRUE(hall->lists().adArray().empty());
    auto pager = pagerOf(*hall->lists().tableView());
    ASSERT_TRUE(pager);
    std::vector<std::string> pictures;
    // Only image views that have a picture are listed, with name and frame together, so one
    // comparison covers the count, the picture and its place.
    for (const auto& child : pager->scrollView()->subviews())
        if (auto picture = std::dynamic_pointer_cast<ImageView>(child); picture && picture->image())
            pictures.push_back(picture->image()->name() + " " + toString(picture->frame()));
    EXPECT_EQ(pictures, (std::vector<std::string>{"BriskoAdDefault.png {{0, 0}, {320, 124}}"}));

    EXPECT_EQ(hall->lists().tableView()->frame(), hall->view()->bounds());
    // 45 topics give 24 rows, so the last index is 23.
    const int last = hall->lists().tableView()->numberOfRowsInSection(0) - 1;
    hall->lists().tableView()->scrollToRowAtIndexPathAtScrollPositionAnimated({0, last},
                                                                              TableViewScrollPosition::Bottom, false);
    auto row = hall->lists().tableView()->cellForRowAtIndexPath({0, last});
    ASSERT_TRUE(row);
    // Converting to a null view gives window coordinates for both rectangles, which makes the
    // hall's view and a row inside the scrolled table comparable.
    const Rect shown = hall->view()->convertRectToView(hall->view()->bounds(), nullptr);
    const Rect rowShown = row->convertRectToView(row->bounds(), nullptr);
    EXPECT_LE(rowShown.maxY(), shown.maxY()) << toString(rowShown) << " in " << toString(shown);
    EXPECT_GE(rowShown.minY(), shown.minY()) << toString(rowShown) << " in " << toString(shown);
}

TEST_F(DebateHallTest, TheSearchButtonPushesTheSearchContainer) {
    open();
    auto item = hall->navigationItem().rightBarButtonItem();
    ASSERT_TRUE(item);
    ASSERT_TRUE(item->customView());
    // The tap has to go to the button inside the bar item, since the item only carries it as its
    // custom view.
    auto button = std::dynamic_pointer_cast<Button>(item->customView());
    ASSERT_TRUE(button);
    UiTesting::tap(button);
    drain();
    auto top = navigation->topViewController();
    ASSERT_TRUE(top);
    // The screen is known here by its class name alone, so renaming the class breaks this check.
    EXPECT_EQ(top->className(), "FNMyCollectionViewController");
    EXPECT_TRUE(top->hidesBottomBarWhenPushed());
}

TEST_F(DebateHallTest, TheHangUpBarIsAnnouncedOnAppearingAndAnsweredOnlyWhileVisible) {
    signIn();
    open();
    std::vector<std::string> announced;
    // The observer is registered after the hall has opened, so only later appearances are
    // recorded. It is filed under this test object, which is the key for its removal at the end.
    platform::NotificationCenter::defaultCenter().addObserver(
        notification::kHangupRoomMsg, this, [&](const platform::Notification& n) {
            auto info = n.objectAs<platform::Value>();
            // A question mark stands for a notification whose object is not a value map, so a
            // wrong payload fails the comparison in place of being skipped.
            announced.push_back(info ? (*info)["ROOM_ID"].stringValue() : "?");
        });
    auto kept = std::make_shared<debatehall::AnchorStandIn>();
    auto entered = std::make_shared<Room>();
    entered->setRoomId(30020);
    auto status = UserStatus::getGlobalUserStatus();
    status->setHangupAnchorView(kept);
    status->setEnterRoom(entered);

    // Under another screen the bar's taps are not answered here.
    auto other = std::make_shared<platform::ui::ViewController>();
    navigation->pushViewControllerAnimated(other, false);
    drain();
    platform::NotificationCenter::defaultCenter().post("EnterHangupRoom", std::string("30020"));
    drain();
    EXPECT_EQ(navigation->topViewController(), other);

    navigation->popViewControllerAnimated(false);
    drain();
    // One entry means that the hall announced the room on coming back and not when the other
    // screen covered it.
    EXPECT_EQ(announced, std::vector<std::string>{"30020"});
    // The same post as before is now answered, so visibility is the only thing that differs
    // between the two.
    platform::NotificationCenter::defaultCenter().post("EnterHangupRoom", std::string("30020"));
    ASSERT_TRUE(runUntil([&] { return navigation->topViewController() == kept; }));
    // The observer refers to a local vector of this test, so it must be gone before the function
    // returns.
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
}
