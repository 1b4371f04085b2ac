// The debate hall in review mode: the strip alone in a short first row, no search button, the
// ad banner, the usage-rules agreement on appearing and the list kept to the review room.
#include "DebateHallSupport.h"
#include "platform/ui/lists/TableView.h"

#include "platform/services/AdBannerView.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/views/Screen.h"

using namespace platform::ui;

TEST_F(DebateHallTest, ReviewModeShowsTheStripAloneTheBannerAndAsksForTheAgreement) {
    UserStatus::getGlobalUserStatus()->setIsCheck(true);
    debates.setTopics({topic(20001, Brisko::kStateLive), topic(BKRoomListPage::kReviewRoomId, Brisko::kStateLive)});
    open();
    ASSERT_EQ(hall->lists().roomArray().size(), 1u);
    EXPECT_EQ(hall->lists().roomArray().front()->roomId(), BKRoomListPage::kReviewRoomId);
    EXPECT_FALSE(hall->navigationItem().rightBarButtonItem());
    EXPECT_TRUE(hall->hidesBottomBarWhenPushed());

    auto table = hall->lists().tableView();
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).size.height, BriskoViewController::kReviewFirstRowHeight);
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 1}).size.height, BriskoViewController::kRowHeight);
    ASSERT_TRUE(runUntil([&] { return hall->lists().bkSwitchView() != nullptr; }));
    table->reloadData();
    auto row = table->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(row);
    ASSERT_EQ(row->contentView()->subviews().size(), 1u);
    EXPECT_EQ(row->contentView()->subviews().front(), hall->lists().bkSwitchView());
    EXPECT_EQ(hall->lists().bkSwitchView()->frame().origin.y, 0);

    ASSERT_TRUE(hall->bannerView());
    // Placed when the view loads, from the whole screen's height (as the hall places its own).
    EXPECT_EQ(hall->bannerView()->frame().origin.y, Screen::mainScreen().bounds().size.height - 114);

    ASSERT_TRUE(runUntil([&] {
        auto alert = std::dynamic_pointer_cast<AlertView>(UiTesting::topAlert());
        return alert && alert->tag() == 210;
    }));
}
