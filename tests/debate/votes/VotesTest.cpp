// The support bar and panel on the debate screen, votes with the test owner, the final-vote
// popup against the manual clock, the prizes and the debate level.

#include "debate/chats/BriskoChatsInput.h"
#include "debate/chats/BriskoChatsVotes.h"
#include "debate/input/InputFixture.h"
#include "platform/ui/composites/ExpandingButtonBar.h"

#include "core/store/PDataBase.h"
#include "debate/views/BriskoSupportBtnView.h"
#include "debate/views/BriskoSupportView.h"
#include "debate/views/BriskoVoteView.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/http/Reachability.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/views/Image.h"
#include "shell/IBriskoVoteView.h"
#include "shell/ShellNotifications.h"

#include <cstdlib>
#include <filesystem>

using namespace platform::ui;

namespace {

// Posts with an empty object; the values travel in the user info, where the bar, panel and screen
// read them.
void notify(const char* name, platform::Value info) {
    platform::NotificationCenter::defaultCenter().post(name, std::any(), std::move(info));
}

// Builds the end time as text from the current clock, so it follows the manual clock in the tests.
// The format keeps whole seconds only, and a negative argument gives a time already past.
std::string inSeconds(double seconds) {
    const auto at = platform::Clock::current().wall() + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                                            std::chrono::duration<double>(seconds));
    return platform::formatDate(at, "yyyy-MM-dd HH:mm:ss");
}

// Reads the stored default, which the tests expect to be true while the support panel is open and
// false once it is closed.
bool followDefault() { return platform::UserDefaults::standard().boolForKey("FollowDefault"); }

}  // namespace

// ---- The bar alone --------------------------------------------------------------------------------

struct SupportBarTest : InputTest {
    int touches = 0;
    // Sampled inside the select handler, so it tells whether both count labels were already
    // showing when the handler ran, not just after the tap had finished.
    bool countsVisibleAtTouch = false;
    std::shared_ptr<BriskoSupportBtnView> bar =
        BriskoSupportBtnView::initWithFrameSelectHandler({0, 0, 320, 26}, [this](const auto&) {
            ++touches;
            countsVisibleAtTouch = !bar->leftCoutLabel()->isHidden() && !bar->rightCoutLabel()->isHidden();
        });
    SupportBarTest() { bar->setVFrame({0, 0, 320, 26}); }
};

// The blue segment takes 320 * blue / (blue + red) points: 30 against 10 gives 240, and 1 against
// 3 gives 80. With no votes at all there is nothing to divide by, and the bar splits in the middle
// at 160.
TEST_F(SupportBarTest, SegmentsFollowTheVoteShare) {
    const struct {
        int blue, red;
        double split;
    } cases[] = {{30, 10, 240}, {0, 0, 160}, {1, 3, 80}, {5, 0, 320}};
    for (const auto& c : cases) {
        bar->updateVoteBlueVoteRed(c.blue, c.red);
        EXPECT_EQ(bar->leftIV()->frame(), (Rect{0, 0, c.split, 26})) << c.blue << "/" << c.red;
        EXPECT_EQ(bar->rightIV()->frame(), (Rect{c.split, 0, 320 - c.split, 26})) << c.blue << "/" << c.red;
    }
    // The labels still hold the last row of the table, 5 against 0.
    EXPECT_EQ(bar->leftCoutLabel()->text(), "5");
    EXPECT_EQ(bar->rightCoutLabel()->text(), "0");
}

TEST_F(SupportBarTest, NotificationShowsItsTextsAndSizesTheLabels) {
    // The counts arrive as strings here and must still work as numbers for the split: 7 of 19
    // votes gives the blue side about 118 of the 320 points.
    notify("brisko.updateVoteCount", platform::Value::dictionary({{"nRed", "12"}, {"nBlue", "7"}}));
    EXPECT_EQ(bar->leftCoutLabel()->text(), "7");
    EXPECT_EQ(bar->rightCoutLabel()->text(), "12");
    EXPECT_DOUBLE_EQ(bar->leftIV()->frame().size.width, 7.0 * 320 / 19);
    // The labels mirror each other: the left one starts 25 points in and the right one ends at
    // 295, 25 short of the edge. Each is as wide as its text, so "12" takes more room than "7".
    EXPECT_EQ(bar->leftCoutLabel()->frame().origin, (Point{25, 6}));
    EXPECT_DOUBLE_EQ(bar->rightCoutLabel()->frame().maxX(), 295);
    EXPECT_GT(bar->rightCoutLabel()->frame().size.width, bar->leftCoutLabel()->frame().size.width);
    // The debate screen keeps the counts in its record.
    EXPECT_EQ(info->voteRed, 12);
    EXPECT_EQ(info->voteBlue, 7);
    // The debate screen has a bar of its own that hears the same notification, apart from the one
    // built by this fixture.
    EXPECT_EQ(screen->votes().supportBtnView()->rightCoutLabel()->text(), "12");
}

TEST_F(SupportBarTest, HostLogoAndPrompt) {
    // Counts of very different length make the two labels differ in width, so the logo positions
    // below have to follow the labels rather than fixed points.
    bar->updateVoteBlueVoteRed(3, 1000);
    bar->showGzLogo(2);
    // The logo is 24 wide and starts 25 left of the red label, leaving a gap of 1. For side 1 it
    // sits the same 1 point to the right of the blue label.
    EXPECT_EQ(bar->gzVoteLogo()->frame(), (Rect{bar->rightCoutLabel()->frame().minX() - 25, 0.5, 24, 24}));
    bar->showGzLogo(1);
    EXPECT_EQ(bar->gzVoteLogo()->frame().origin.x, bar->leftCoutLabel()->frame().maxX() + 1);
    bar->hideUI();
    EXPECT_EQ(bar->btn()->titleForState(ControlStates::Normal), "点击选择支持的观点");
    EXPECT_TRUE(bar->leftIV()->isHidden());
    EXPECT_TRUE(bar->rightCoutLabel()->isHidden());
    EXPECT_FALSE(bar->gzVoteLogo()->isHidden());  // the logo stays
    EXPECT_NE(bar->gzVoteLogo()->frame(), Rect{});
    // Side 0 takes the logo away by giving it an empty frame, so tests look at the frame and not
    // at the hidden flag.
    bar->showGzLogo(0);
    EXPECT_EQ(bar->gzVoteLogo()->frame(), Rect{});

    // hideUI() left the prompt up and the counts hidden. A tap must clear the prompt and bring the
    // counts back before the handler is called.
    bar->btn()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    EXPECT_EQ(touches, 1);
    EXPECT_TRUE(countsVisibleAtTouch);
    EXPECT_EQ(bar->btn()->titleForState(ControlStates::Normal), "");
}

// ---- The panel alone --------------------------------------------------------------------------------

// Without a debate screen, whose own panel hears the same notifications.
struct SupportPanelTest : ScreenTest {
    // Borrows the counter from InputTest without deriving from it, since that fixture would bring
    // in the debate screen.
    static size_t toasts(const std::string& text) { return InputTest::toasts(text); }
};

TEST_F(SupportPanelTest, ShowsHeldPropsTitlesAndUnderlinedLink) {
    std::vector<int> tags;
    auto panel =
        BriskoSupportView::initWithFrameSupportHandler({0, 26, 320, 374}, [&](int tag) { tags.push_back(tag); });
    // A negative number of held props is shown and kept as 0. The next notification carries "8" as
    // a string, which is read as a number.
    notify("brisko.coinbagInfo", platform::Value::dictionary({{"bagNum", -3}}));
    EXPECT_EQ(panel->propLabel()->text(), "您拥有用于投票的幸运亲亲道具:0个");
    EXPECT_EQ(panel->propCount(), 0);
    notify("brisko.coinbagInfo", platform::Value::dictionary({{"bagNum", "8"}}));
    EXPECT_EQ(panel->propLabel()->text(), "您拥有用于投票的幸运亲亲道具:8个");
    EXPECT_EQ(panel->propCount(), 8);
    // A failed purchase still updates the held count, because the reply brings the current total
    // in pCount. The total replaces the old one and is not added to it: 8 becomes 4, then 14.
    notify("brisko.coinbag", platform::Value::dictionary({{"pVoteResult", -1}, {"pCount", 4}, {"nNum", 1}}));
    EXPECT_EQ(panel->propCount(), 4);
    EXPECT_EQ(toasts("购买失败,币不足"), 1u);
    notify("brisko.coinbag", platform::Value::dictionary({{"pVoteResult", 1}, {"pCount", 14}}));
    EXPECT_EQ(toasts("购买成功"), 1u);
    EXPECT_EQ(panel->propCount(), 14);

    // A side without a title keeps its prefix with nothing after it.
    panel->updateSupportInfoRedTitleBlueTitle(std::nullopt, "猫");
    EXPECT_EQ(panel->leftTitleLabel()->text(), "蓝方：猫");
    EXPECT_EQ(panel->rightTitleLabel()->text(), "红方：");

    // Each side: its title, its vote button, then its avatar and user label; the props line
    // below all of them. Nothing overlaps.
    for (const auto& avatar : {panel->leftAvatar(), panel->rightAvatar()}) {
        ASSERT_TRUE(avatar);
        ASSERT_TRUE(avatar->image());
        EXPECT_EQ(avatar->image()->name(), "Icon");
        EXPECT_EQ(avatar->frame().size, (Size{45, 45}));
    }
    for (const auto& label : {panel->leftUserLabel(), panel->rightUserLabel()}) {
        ASSERT_TRUE(label);
        EXPECT_DOUBLE_EQ(label->font().pointSize(), 14);
        EXPECT_EQ(label->text(), "");
    }
    const std::vector<std::shared_ptr<View>> parts = {
        panel->leftTitleLabel(),  panel->leftBtn(),   panel->leftAvatar(),  panel->leftUserLabel(),
        panel->rightTitleLabel(), panel->rightbtn(),  panel->rightAvatar(), panel->rightUserLabel(),
        panel->propLabel(),       panel->linkButton()};
    // Starting j after i compares each pair once and never a part with itself. The frames can be
    // compared directly because all parts share the panel as superview, which the first check
    // makes sure of.
    for (size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(parts[i]->superview(), panel) << i;
        for (size_t j = i + 1; j < parts.size(); ++j)
            EXPECT_FALSE(parts[i]->frame().intersects(parts[j]->frame())) << i << " and " << j;
    }
    EXPECT_LT(panel->leftBtn()->frame().maxY(), panel->leftAvatar()->frame().minY());
    EXPECT_LT(panel->leftAvatar()->frame().maxY(), panel->propLabel()->frame().minY());
    // Writes the panel out as a picture to look at; no check here reads it back.
    UiTesting::writePng(std::filesystem::path(std::getenv("CORVINA_HOME")) / "support-panel.png", panel);

    const auto& link = panel->linkButton();
    // The line must match the measured text and not the wider button. Its middle lies 1 point
    // above the button's bottom edge.
    const double textWidth = TextMetrics::sizeWithFont("如何获取？", link->titleLabel()->font()).width;
    EXPECT_DOUBLE_EQ(link->underline()->frame().size.width, textWidth);
    EXPECT_LT(textWidth, link->frame().size.width);
    EXPECT_DOUBLE_EQ(link->underline()->frame().size.height, 1);
    EXPECT_DOUBLE_EQ(link->underline()->frame().midY(), link->bounds().height() - 1);
}

// ---- On the screen ------------------------------------------------------------------------------------

struct VotesTest : InputTest {
    // The votes are set before the record is handed to the screen, so the bar starts from 3
    // against 1. Starting the debate may already have called the owner, so its request count and
    // handler list are cleared last and the tests see only their own calls.
    VotesTest() {
        info->voteBlue = 3;
        info->voteRed = 1;
        screen->setBriRoomInfo(info);
        screen->briskoDidStart();
        owner->bagRequests = 0;
        owner->handlers.clear();
    }
    // Goes through the notification the panel listens to, so the panel's own count is what the
    // vote buttons later check.
    void holdProps(int count) { notify("brisko.coinbagInfo", platform::Value::dictionary({{"bagNum", count}})); }
    void tapBar() { screen->votes().supportBtnView()->btn()->sendActionsForControlEvents(ControlEvent::TouchUpInside); }
    // Opens the store for this one read and closes it again, so the result is what was really
    // written and not something the screen holds in memory.
    int32_t storedVoteFlag() {
        PDataBase store;
        EXPECT_TRUE(store.open());
        const int32_t flag = store.getIsVoteRoomIDSetUidSetTopicid(kRoom, 1000, kTopic);
        store.close();
        return flag;
    }
};

TEST_F(VotesTest, BarOpensThePanelAndTheFoldButtonClosesIt) {
    ASSERT_TRUE(screen->votes().supportBtnView());
    EXPECT_FALSE(screen->votes().supportBtnView()->isHidden());
    EXPECT_TRUE(screen->votes().supportView()->isHidden());
    // The tap does several things at once: it stores the vote flag and the follow default, asks
    // the owner for the bag, shows the panel and hides the input bar. All of these are checked
    // before the clock moves.
    tapBar();
    EXPECT_EQ(storedVoteFlag(), 1);
    EXPECT_TRUE(followDefault());
    EXPECT_EQ(owner->bagRequests, 1);
    EXPECT_FALSE(screen->votes().supportView()->isHidden());
    EXPECT_TRUE(screen->input().rneBar()->isHidden());
    EXPECT_EQ(screen->votes().supportView()->frame(), (Rect{0, 26, 320, 374}));
    EXPECT_EQ(screen->votes().supportView()->leftTitleLabel()->text(), "蓝方：猫");
    // The shown flag is read only after 0.3 seconds of manual clock, which gives the slide time to
    // finish.
    advance(0.3);
    drain();
    EXPECT_TRUE(screen->votes().isShowSupportView());
    EXPECT_EQ(screen->votes().supportBtnView()->leftCoutLabel()->text(), "3");

    screen->votes().supportView()->upDirecView()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    // The default changes as soon as the fold button is tapped, while the panel's hidden state is
    // checked after the slide.
    EXPECT_FALSE(followDefault());
    advance(0.3);
    drain();
    EXPECT_FALSE(screen->votes().isShowSupportView());
    EXPECT_TRUE(screen->votes().supportView()->isHidden());
    EXPECT_FALSE(screen->input().rneBar()->isHidden());
}

// The panel rests with its centre at 26 + 187 = 213. Moving it by -63 ends at 150 and closes it;
// moving it by -62 ends at 151 and it springs back to 213.
TEST_F(VotesTest, DragEndingAtCentre150ClosesAndAt151StaysOpen) {
    const struct {
        double centre;
        bool open;
    } cases[] = {{150, false}, {151, true}};
    for (const auto& c : cases) {
        // The panel is opened for the first row and again after that row has closed it, so both
        // drags start from the same rest position.
        if (!screen->votes().isShowSupportView()) {
            screen->votes().showSupportView();
            advance(0.3);
            drain();
        }
        ASSERT_TRUE(screen->votes().isShowSupportView());
        auto panel = screen->votes().supportView();
        const double start = panel->center().y;  // 26 + 374 / 2
        const double move = c.centre - start;
        UiTesting::drag(panel, {160, 200}, {160, 200 + move}, 4, 0.2);
        // A closed panel has its centre at -187, which puts its bottom edge at 0, entirely above
        // the screen's top.
        EXPECT_DOUBLE_EQ(panel->center().y, c.open ? 26 + 187 : -(374) + 187) << c.centre;
        EXPECT_EQ(screen->votes().isShowSupportView(), c.open) << c.centre;
        EXPECT_EQ(followDefault(), c.open) << c.centre;
        EXPECT_EQ(screen->input().rneBar()->isHidden(), c.open) << c.centre;
    }
}

TEST_F(VotesTest, PanelVoteButtonsAndTheirRefusals) {
    tapBar();
    auto panel = screen->votes().supportView();
    // No props have been reported yet, so the vote stops at the props check and never reaches the
    // owner.
    panel->leftBtn()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    EXPECT_EQ(toasts("＂亲亲＂不足，请参与发言！"), 1u);
    panel->linkButton()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    EXPECT_EQ(owner->propScreens, 1);
    holdProps(5);
    // Props are now held, so only the missing network can refuse this vote. The status is shared
    // by the whole process and is put back before the votes that should go out.
    platform::Reachability::shared().setStatus(platform::Reachability::Status::NotReachable);
    panel->rightbtn()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    EXPECT_EQ(toasts("无网络连接,请检查网络..."), 1u);
    EXPECT_TRUE(owner->votes.empty());
    platform::Reachability::shared().setStatus(platform::Reachability::Status::ReachableViaWiFi);

    // Opening the panel already asked for the bag, so the count starts again here to isolate the
    // request made by an accepted vote.
    owner->bagRequests = 0;
    panel->leftBtn()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    EXPECT_EQ(owner->bagRequests, 1);
    // A refusal from the owner leaves the bag count at 1, yet the vote is listed, because the
    // owner had been asked. The last number in each entry is the side: 1 for the left button, 2
    // for the right.
    owner->voteAnswer = -1;
    panel->rightbtn()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    EXPECT_EQ(owner->bagRequests, 1);
    EXPECT_EQ(owner->votes, (std::vector<std::string>{"305 77 1", "305 77 2"}));
    EXPECT_EQ(owner->follows, std::vector<int64_t>{77});  // once
    EXPECT_TRUE(screen->votes().isGZFans());
}

TEST_F(VotesTest, HostNeverFollowsHimself) {
    // 77 is the id the previous test saw being followed, so here the voter and the host are the
    // same user. The vote still goes out; only the follow is left out.
    UserStatus::getGlobalUserStatus()->setUserid("77");
    holdProps(5);
    screen->votes().supportHandler(0);
    EXPECT_EQ(owner->votes.size(), 1u);
    EXPECT_TRUE(owner->follows.empty());
}

TEST_F(VotesTest, BarRefusals) {
    screen->setIsLoginInOtherPlace(true);
    tapBar();
    EXPECT_EQ(toasts(" 您的帐号在另一地点重复登录，请退出房间后重新进入房间"), 1u);
    // The total shows that the repeated login alone was reported and no later check added a toast
    // of its own.
    EXPECT_EQ(toastCount(), 1u);
    EXPECT_TRUE(screen->votes().supportView()->isHidden());
    screen->setIsLoginInOtherPlace(false);

    // A side already chosen in the record stops the tap before the panel opens.
    info->nMyVote = 2;
    tapBar();
    EXPECT_EQ(toasts("你已经投票,等待最终投票结果"), 1u);
    EXPECT_TRUE(screen->votes().supportView()->isHidden());

    // The vote from the step above is still in the record, and the end of the debate is reported
    // all the same.
    screen->briskoWillEnd();
    tapBar();
    EXPECT_EQ(toasts("Brisko已经结束了！"), 1u);
    // None of the three refused taps wrote the flag, which an accepted tap sets to 1.
    EXPECT_EQ(storedVoteFlag(), 0);
}

TEST_F(VotesTest, FinalVoteOpensClosesThePanelAndAsksForThePopup) {
    tapBar();
    advance(0.3);
    drain();
    ASSERT_TRUE(screen->votes().isShowSupportView());
    // The panel is open at this point, so the notification has to start the final round and also
    // close the panel.
    notify("brisko.startFinalVOte", platform::Value());
    EXPECT_TRUE(screen->votes().isFinalVote());
    EXPECT_EQ(screen->votes().supportBtnView()->btn()->titleForState(ControlStates::Normal),
              "红蓝方胜利最终投票已经开始");
    // The first round's counts, shown since the panel opened, leave the title alone on the bar.
    EXPECT_FALSE(screen->votes().isShowVoteCounts());
    EXPECT_TRUE(screen->votes().supportBtnView()->leftCoutLabel()->isHidden());
    EXPECT_TRUE(screen->votes().supportBtnView()->rightCoutLabel()->isHidden());
    advance(0.3);
    drain();
    EXPECT_FALSE(screen->votes().isShowSupportView());

    // In the final round a tap asks the owner for the popup instead of opening the panel, and the
    // counts stay hidden until a bet is placed.
    tapBar();
    EXPECT_EQ(owner->handlers, std::vector<std::string>{"3 305"});
    EXPECT_TRUE(screen->votes().supportBtnView()->leftCoutLabel()->isHidden());

    // The bet: both flags, and the counts show.
    auto popup =
        std::dynamic_pointer_cast<BriskoVoteView>(ScreenRegistry::makeView("BriskoVoteView", {0, 0, 320, 400}));
    ASSERT_TRUE(popup);
    std::vector<platform::Value> bets;
    // The popup reports a bet through this notification, with the bet as the notification's
    // object. An object of another type yields null and would be skipped.
    platform::NotificationCenter::defaultCenter().addObserver(notification::kBriskoChatsFinalVote, this,
                                                              [&](const platform::Notification& n) {
                                                                  if (const auto* v = n.objectAs<platform::Value>())
                                                                      bets.push_back(*v);
                                                              });
    screen->view()->addSubview(popup);
    // An end time 60 seconds ahead keeps the popup from counting as timed out, so the bet is
    // accepted.
    popup->startWithFinalTimeTimestamp(inSeconds(60), 0);
    popup->setTopicID(kTopic);
    popup->blueButton()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    ASSERT_EQ(bets.size(), 1u);
    // The key is the side, 1 for blue, and the value is a string, not a number.
    EXPECT_EQ(bets[0], platform::Value::dictionary({{"1", "305"}}));
    EXPECT_FALSE(popup->superview());
    EXPECT_EQ(toasts("恭喜你投票成功！"), 1u);
    // Placing the bet does not end the final round: isFinalVote() stays true and isDoFinalVote()
    // joins it. Further taps on the bar then only say to wait for the result.
    EXPECT_TRUE(screen->votes().isFinalVote());
    EXPECT_TRUE(screen->votes().isDoFinalVote());
    EXPECT_FALSE(screen->votes().supportBtnView()->leftCoutLabel()->isHidden());
    tapBar();
    EXPECT_EQ(toasts("等待最终投票结果"), 1u);

    // The final result clears the title from the bar and gives the host's logo a real frame, as
    // gzVote names a side.
    notify("brisko.updateendVoteCount",
           platform::Value::dictionary({{"voteBlues", 1}, {"voteReds", 2}, {"winSide", 2}, {"gzVote", 2}}));
    EXPECT_EQ(info->winSide, 2);
    EXPECT_EQ(screen->votes().supportBtnView()->btn()->titleForState(ControlStates::Normal), "");
    EXPECT_NE(screen->votes().supportBtnView()->gzVoteLogo()->frame(), Rect{});
}

TEST_F(InputTest, PopupTimeLeftCapAndBackground) {
    // The time left is the distance to the end plus the timestamp argument plus 2: 30 - 10 + 2 =
    // 22. The longer popup below gives 7200 + 0 + 2 = 7202.
    auto popup = BriskoVoteView::initWithFrameFinalTimeTimestamp({0, 0, 320, 400}, inSeconds(30), -10);
    EXPECT_EQ(popup->residueTime(), 22);
    EXPECT_FALSE(popup->timeOut());
    EXPECT_TRUE(popup->timeLab()->isHidden());

    auto longer = BriskoVoteView::initWithFrameFinalTimeTimestamp({0, 0, 320, 400}, inSeconds(7200), 0);
    EXPECT_EQ(longer->residueTime(), 7202);
    // The limit of 3600 is applied by the tick and not at the start, so 7202 drops straight to
    // 3600 while the short popup simply goes from 22 to 21.
    advance(1);
    EXPECT_EQ(longer->residueTime(), 3600);
    EXPECT_EQ(popup->residueTime(), 21);

    auto& app = Application::sharedApplication();
    platform::NotificationCenter::defaultCenter().post(Application::DidEnterBackgroundNotification);
    // Only the wall clock is moved, so no tick runs. On return the popup subtracts the 40 seconds
    // it was away, and the value may go below zero: 21 - 40 = -19.
    clock->setWall(clock->wall() + std::chrono::seconds(40));  // away: the timer did not run
    platform::NotificationCenter::defaultCenter().post(Application::WillEnterForegroundNotification);
    EXPECT_EQ(popup->residueTime(), 21 - 40);
    (void)app;
    // The next tick finds the negative value, sets it to 0 and marks the popup as timed out.
    advance(1);
    EXPECT_TRUE(popup->timeOut());
    EXPECT_EQ(popup->residueTime(), 0);

    // Closed: no longer observing.
    longer->closeVote();
    const int32_t before = longer->residueTime();
    platform::NotificationCenter::defaultCenter().post(Application::DidEnterBackgroundNotification);
    clock->setWall(clock->wall() + std::chrono::seconds(40));
    platform::NotificationCenter::defaultCenter().post(Application::WillEnterForegroundNotification);
    // Two more seconds show that the timer has stopped as well, since a running one would have
    // lowered the value.
    advance(2);
    EXPECT_EQ(longer->residueTime(), before);
}

TEST_F(InputTest, PopupPastEndRefusesTheBet) {
    // The end lies a minute back, so the popup is timed out as soon as it is made, without waiting
    // for a tick.
    auto popup = BriskoVoteView::initWithFrameFinalTimeTimestamp({0, 0, 320, 400}, inSeconds(-60), 0);
    screen->view()->addSubview(popup);
    EXPECT_TRUE(popup->timeOut());
    int bets = 0;
    platform::NotificationCenter::defaultCenter().addObserver(notification::kBriskoChatsFinalVote, this,
                                                              [&](const platform::Notification&) { ++bets; });
    popup->redButton()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    auto alert = topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "温馨提示");
    EXPECT_EQ(alert->message(), "投票已经结束，您不能再进行投票");
    EXPECT_EQ(bets, 0);
    // The refused bet leaves the popup in place under the alert; it goes only when the alert's
    // button is tapped.
    EXPECT_TRUE(popup->superview());
    alert->tapButtonAtIndex(0);
    EXPECT_FALSE(popup->superview());
}

// ---- Prizes and level --------------------------------------------------------------------------------

TEST_F(VotesTest, LuckyPrizeMarqueeAtOnceAndGiftsLater) {
    // The same user has posts 6 and 7, so the prize has to match the floor as well as the user.
    // The winning post starts with one gift to show that the prize is added: 1 + 2 = 3.
    auto winner = post("1001", 7);
    winner->giftCount = 1;
    addPost(post("1001", 6));
    addPost(winner);
    std::vector<std::string> marquee;
    platform::NotificationCenter::defaultCenter().addObserver(
        "Brisko.PropMarquee", this,
        [&](const platform::Notification& n) { marquee.push_back(n.userInfo["content"].stringValue()); });
    notify("brisko.updateLuckyPrize", platform::Value::dictionary({{"nNum", 7}, {"nAdddNum", 2}, {"userID", 1001}}));
    EXPECT_EQ(marquee, std::vector<std::string>{"恭喜1001抢到第7杠，获得奖励：幸运亲亲X2"});
    // The gifts are added 1.5 seconds after the notification: nothing has changed at 1.4, and the
    // last 0.1 completes the delay.
    advance(1.4);
    EXPECT_EQ(winner->giftCount, 1);
    advance(0.1);
    EXPECT_EQ(winner->giftCount, 3);
    // Floor 6 was added first, so it is entry 0, and it must get nothing.
    EXPECT_EQ(screen->wholeChatArray()[0]->giftCount, 0);
}

TEST_F(VotesTest, EndVotePrizeMessageBySide) {
    const struct {
        int winSide;
        const char* message;
    } cases[] = {
        {2,
         "由于您在Brisko活动“猫好还是狗好”中支持的红方观点:狗 "
         "赢得了大多数杠友的支持，恭喜您获得奖励道具幸运亲亲3个，已发送至包裹."},
        {1,
         "由于您在Brisko活动“猫好还是狗好”中支持的蓝方观点:猫 "
         "赢得了大多数杠友的支持，恭喜您获得奖励道具幸运亲亲3个，已发送至包裹."},
        {0, "恭喜您在Brisko活动“猫好还是狗好”中，获得奖励道具幸运亲亲3个，已发送至包裹."},
    };
    // The winning side picks the wording: 2 names the red view, 1 the blue one, and 0 leaves the
    // view out altogether.
    for (const auto& c : cases) {
        info->winSide = c.winSide;
        screen->updateEndVotePrizes(platform::Value::dictionary({{"nAdddNum", 3}}));
        // The alert comes one second after the call, so it is absent at 0.9 and present after the
        // next 0.1.
        advance(0.9);
        EXPECT_FALSE(topAlert()) << c.winSide;
        advance(0.1);
        auto alert = topAlert();
        ASSERT_TRUE(alert) << c.winSide;
        EXPECT_EQ(alert->message(), c.message);
        EXPECT_EQ(alert->buttonTitleAtIndex(0), "确定");
        // Closing the alert here lets the next row find none at 0.9 seconds.
        alert->tapButtonAtIndex(0);
    }
}

TEST_F(VotesTest, DisappearingCancelsTheDelayedPrizes) {
    auto winner = post("1001", 7);
    addPost(winner);
    screen->updateEndVotePrizes(platform::Value::dictionary({{"nAdddNum", 3}}));
    notify("brisko.updateLuckyPrize", platform::Value::dictionary({{"nNum", 7}, {"nAdddNum", 2}, {"userID", "1001"}}));
    screen->viewWillDisappear(false);
    // Two seconds is past both delays, 1 for the alert and 1.5 for the gifts, so neither was
    // merely late.
    advance(2);
    EXPECT_FALSE(topAlert());
    EXPECT_EQ(winner->giftCount, 0);
}

TEST_F(VotesTest, LevelIsStoredAndAddedScoreShown) {
    // Looks through the screen's direct subviews for the first image whose name ends in "_score"
    // and tells whether it is the one for 5 points. Another score image, or none, gives false.
    auto scoreShown = [&] {
        for (const auto& sub : screen->view()->subviews())
            if (auto v = std::dynamic_pointer_cast<ImageView>(sub);
                v && v->image() && v->image()->name().ends_with("_score"))
                return v->image()->name() == "5_score";
        return false;
    };
    // With no points added the level values are still stored, but no score image appears.
    notify("brisko.level", platform::Value::dictionary({{"nLevel", 4}, {"nAdddNum", 0}, {"nNow", 30}, {"nFull", 100}}));
    auto status = UserStatus::getGlobalUserStatus();
    EXPECT_EQ(status->bkLevel(), 4);
    EXPECT_EQ(status->bkAddNum(), 0);
    EXPECT_EQ(status->bkNow(), 30);
    EXPECT_EQ(status->bkFull(), 100);
    EXPECT_FALSE(scoreShown());
    // The same keys now carry strings, which must be read as numbers, and the 5 added points
    // choose the image "5_score".
    notify("brisko.level",
           platform::Value::dictionary({{"nLevel", "5"}, {"nAdddNum", "5"}, {"nNow", "35"}, {"nFull", "100"}}));
    EXPECT_EQ(status->bkLevel(), 5);
    EXPECT_TRUE(scoreShown());
}
