// The information bar and the hang-up bar.
#include "RootTestSupport.h"

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"

using namespace platform::ui;

TEST_F(RootTest, InfoBarStaysTenSecondsAfterItsLastShow) {
    auto bar = bars().infoBar();
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(bar->center(), bar->hiddenCP());
    bars().showInfoBarWithMessageIconURLRoomID("first", std::nullopt, 80001);
    advance(6);
    // A second show while the bar is up replaces the text and starts the ten seconds again, so the
    // bar goes at 6 + 10 = 16 s and not at 10 s.
    bars().showInfoBarWithMessageIconURLRoomID("second", std::nullopt, 80002);
    EXPECT_EQ(bar->inforLabel()->text(), "second");
    advance(9.9);  // 15.9 s
    EXPECT_FALSE(bar->isHidden());
    advance(0.1);  // 16 s
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(bar->roomID(), 0);
    // The bar counts as hidden and loses its room at once, but its centre is checked only after
    // time for the slide out.
    advance(1.5);
    EXPECT_EQ(bar->center(), bar->hiddenCP());
}

TEST_F(RootTest, InfoBarGeometryFollowsItsFrame) {
    auto bar = bars().infoBar();
    // The upper edge of the tab bar, from which both positions are measured. A centre 25 points
    // above it lets a bar 50 points high rest on the tab bar.
    const double top = root->view()->bounds().size.height - SSCustomTabBarView::kHeight;
    EXPECT_EQ(bar->showCP(), Point(160, top - 25));
    EXPECT_EQ(bar->hiddenCP(), Point(160, top + 100));
    bars().showInfoBarWithMessageIconURLRoomID("hi", std::nullopt, 1);
    advance(0.5);
    EXPECT_EQ(bar->center(), bar->showCP());
}

TEST_F(RootTest, TouchingTheInfoBarEntersTheShownRoom) {
    bars().showInfoBarWithMessageIconURLRoomID("hi", std::nullopt, 80001);
    advance(0.5);
    bars().infoBar()->touchesBegan({});
    ASSERT_EQ(posted.size(), 1u);
    // The room travels as text, taken from the bar before hiding clears it.
    EXPECT_EQ(posted[0], std::make_pair(std::string("EnterInviteRoom"), std::string("80001")));
    EXPECT_TRUE(bars().infoBar()->isHidden());
    EXPECT_EQ(bars().infoBar()->center(), bars().infoBar()->hiddenCP());
    // A later hide changes nothing; the timer was cancelled by the at-once hide.
    bars().hideInfoBar();
    advance(11);
    EXPECT_EQ(posted.size(), 1u);
    EXPECT_TRUE(bars().infoBar()->isHidden());
}

TEST_F(RootTest, HangupBarNamesTheRoomAndLeadsInOrOut) {
    auto bar = bars().hangupBar();
    bars().showHangupInfoBarRoomNameRoomID(std::nullopt, "Music room", 80001);
    // The id comes first, with the name in brackets after it.
    EXPECT_EQ(bar->inforLabel()->text(), "80001(Music room)");
    EXPECT_EQ(bar->statusLabel()->text(), "挂机中...");
    UiTesting::tap(bar->outBtn());
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], std::make_pair(std::string("QuitHangupRoom"), std::string("80001")));
    EXPECT_TRUE(bar->isHidden());

    // Leaving has hidden the bar, so it is shown again to try the other way, a touch on the bar
    // itself.
    bars().showHangupInfoBarRoomNameRoomID(std::nullopt, "Music room", 80001);
    bar->touchesBegan({});
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[1], std::make_pair(std::string("EnterHangupRoom"), std::string("80001")));
    EXPECT_TRUE(bar->isHidden());
}

TEST_F(RootTest, HangupBarBeforeTheBarsAreMadeDoesNothing) {
    // Drops both bars. The show calls below must then neither fail nor create them.
    bars().reset();
    bars().showHangupInfoBarRoomNameRoomID(std::nullopt, "Music room", 80001);
    bars().showInfoBarWithMessageIconURLRoomID("hi", std::nullopt, 1);
    EXPECT_FALSE(bars().hangupBar());
    EXPECT_FALSE(bars().infoBar());
}
