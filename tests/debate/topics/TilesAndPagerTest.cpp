// Topic tiles and the ad pager on the manual clock: badges by state, the play count, the
// five-second advance, the new-task button and a pager that stops when removed or released.
#include "core/models/Room.h"
#include "core/session/UserStatus.h"
#include "debate/models/Brisko.h"
#include "debate/models/BriskoAd.h"
#include "debate/views/BKActivityTableViewCell.h"
#include "debate/views/BriskoAdView.h"
#include "debate/views/BriskoCell.h"
#include "debate/views/BriskoCellView.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controls/PageControl.h"
#include "platform/ui/testing/UiTesting.h"
#include "platform/ui/views/Image.h"
#include "shell/ShellSettingsKeys.h"

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

// Exercises the topic tile, the activity cell and the ad pager through one fixture that pins down
// time and session state. The constructor resets the shared application, logs a user in at level 1
// and clears the finished-task flag; the destructor takes the login and level back. Time moves
// through advance(), which drives the main run loop under the manual clock held as a member. A
// test builds topics or ads with the static helpers, hands them to a view, fires control events by
// hand and reads back labels, page numbers or what the two recording delegates heard.
class TilesAndPager : public ::testing::Test {
protected:
    TilesAndPager() {
        Application::sharedApplication().reset();
        auto status = UserStatus::getGlobalUserStatus();
        status->setIsLogin(true);
        status->setBkLevel(1);
        // NewTaskButtonByLevelAndFlag writes this flag to the shared defaults, so it is removed
        // before a test starts. Logged in, level 1 and no flag is a combination in which the pager
        // is expected to build its task button.
        platform::UserDefaults::standard().removeObjectForKey(settings::kHaveFinishedNewTask);
    }
    ~TilesAndPager() override {
        // One pass lets callbacks that are already due run before the session and application are
        // reset under them.
        platform::RunLoop::main().runOnce();
        UserStatus::getGlobalUserStatus()->setIsLogin(false);
        UserStatus::getGlobalUserStatus()->setBkLevel(0);
        Application::sharedApplication().reset();
    }
    void advance(double seconds) {
        platform::RunLoop::main().advance(
            std::chrono::duration_cast<platform::Nanos>(std::chrono::duration<double>(seconds)));
    }
    // Status and play count reach the tile by way of a Room and itemWithRoom. The default id 10026
    // is read back later both as label text and as the button's tag.
    static std::shared_ptr<Brisko> topic(int32_t status, int64_t playNum, int64_t roomId = 10026) {
        auto room = std::make_shared<Room>();
        room->setRoomId(roomId);
        room->setBkStatus(status);
        room->setPlayNum(playNum);
        room->setBkTitle("辩题");
        return Brisko::itemWithRoom(room);
    }
    // Messages are numbered from 0, so ads(3) gives 广告0, 广告1 and 广告2 and a reported tap can be
    // matched to its index. An ad and its bkItem share one Room.
    static std::vector<std::shared_ptr<BriskoAd>> ads(size_t n) {
        std::vector<std::shared_ptr<BriskoAd>> out;
        for (size_t i = 0; i < n; ++i) {
            auto ad = std::make_shared<BriskoAd>();
            ad->message = "广告" + std::to_string(i);
            ad->room = std::make_shared<Room>();
            ad->bkItem = Brisko::itemWithRoom(ad->room);
            out.push_back(ad);
        }
        return out;
    }
    // The order is live, soon-begin, play count, and the negation turns hidden into shown: {true,
    // false, false} means that of the three just the live badge is visible.
    static std::vector<bool> badges(const BriskoCellView& tile) {
        return {!tile.liveImage()->isHidden(), !tile.soonBeginImage()->isHidden(), !tile.playNumBg()->isHidden()};
    }
    // As a member it is built before the constructor body and destroyed after the destructor body,
    // so the run loop pass at teardown still happens under the manual clock.
    platform::ScopedManualClock clock;
};

// Both callbacks go into one ordered list, so comparing the whole list also shows that nothing
// extra was reported.
struct PagerHeard : BriskoAdViewDelegate {
    std::vector<std::string> events;
    void briskoAdViewDidSelectItem(BriskoAdView&, const std::shared_ptr<BriskoAd>& item) override {
        events.push_back("select:" + item->message);
    }
    void goToNewTaskView() override { events.push_back("task"); }
};

struct TileHeard : BriskoCellViewDelegate {
    std::vector<std::shared_ptr<Brisko>> pushed;
    void pushToRoom(const std::shared_ptr<Brisko>& t) override { pushed.push_back(t); }
};

TEST_F(TilesAndPager, TileBadgesAndPlayCount) {
    auto tile = BriskoCellView::initWithFrame(Rect{0, 0, 160, 170});
    EXPECT_EQ(tile->titleLabel()->text(), "Brisko标题");
    EXPECT_EQ(badges(*tile), (std::vector<bool>{true, true, true})) << "a fresh tile shows all three";

    tile->setBrisko(topic(3, 5));
    EXPECT_EQ(badges(*tile), (std::vector<bool>{true, true, true})) << "state 3 leaves the badges";
    tile->setBrisko(topic(Brisko::kStateLive, 999));
    EXPECT_EQ(badges(*tile), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(tile->playNumLabel()->text(), "999");
    EXPECT_EQ(tile->numLabel()->text(), "10026");
    EXPECT_EQ(tile->titleLabel()->text(), "辩题");
    EXPECT_EQ(tile->button()->tag(), 10026);
    // State 3 again, but after a live topic: the badges stay as that topic left them, so the
    // outcome depends on what the tile showed before. The count moves from 999, shown as it is, to
    // 1000, which is already cut to 999+.
    tile->setBrisko(topic(3, 1000));
    EXPECT_EQ(badges(*tile), (std::vector<bool>{true, false, false})) << "a reused tile keeps its badges";
    EXPECT_EQ(tile->playNumLabel()->text(), "999+");
    tile->setBrisko(topic(Brisko::kStateNotBegun, 0));
    EXPECT_EQ(badges(*tile), (std::vector<bool>{false, true, false}));
    tile->setBrisko(topic(Brisko::kStateOver, 0));
    EXPECT_EQ(badges(*tile), (std::vector<bool>{false, false, true}));

    // The press tints the cover; the tap asks for the topic.
    auto heard = std::make_shared<TileHeard>();
    tile->setDelegate(heard);
    tile->button()->sendActionsForControlEvents(ControlEvent::TouchDown);
    // ASSERT and not EXPECT, because the next line dereferences the colour.
    ASSERT_TRUE(tile->button()->backgroundColor());
    EXPECT_DOUBLE_EQ(tile->button()->backgroundColor()->alpha(), 0.2);
    tile->button()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    EXPECT_DOUBLE_EQ(tile->button()->backgroundColor()->alpha(), 0.0);
    ASSERT_EQ(heard->pushed.size(), 1u);
    EXPECT_EQ(heard->pushed[0], tile->brisko());

    auto cell = BriskoCell::initWithStyleReuseIdentifier(TableViewCellStyle::Default, "brisko");
    EXPECT_DOUBLE_EQ(cell->rightView()->frame().origin.x, 160);
    EXPECT_DOUBLE_EQ(cell->leftView()->frame().size.height, 170);
}

TEST_F(TilesAndPager, ActivityCellBadge) {
    auto cell = BKActivityTableViewCell::initWithStyleReuseIdentifier(TableViewCellStyle::Default, "a");
    const std::vector<std::pair<std::string, std::string>> table = {
        {"0", "BriskoSoonBegin.png"}, {"1", "Briskolive.png"}, {"7", "Briskolive.png"}, {"2", "Briskolive.png"}};
    // One cell takes the rows in turn, so the step from "0" to "1" also shows that an image
    // already set is replaced. "7" lands on the live image too, which makes that image the
    // fallback.
    for (const auto& [status, image] : table) {
        cell->setActivityWithInfo(platform::Value::dictionary({{"pic", ""}, {"status", status}}));
        ASSERT_TRUE(cell->stateImageView()->image());
        EXPECT_EQ(cell->stateImageView()->image()->name(), image) << status;
    }
}

TEST_F(TilesAndPager, PagesAdvanceEveryFiveSeconds) {
    auto heard = std::make_shared<PagerHeard>();
    auto pager = BriskoAdView::initWithFrameDelegateAdItems(Rect{0, 0, 320, 120}, heard, ads(3));
    EXPECT_EQ(pager->pageControl()->numberOfPages(), 3);
    std::vector<int> pages;
    for (int i = 0; i < 4; ++i) {
        advance(5.0);
        pages.push_back(pager->pageControl()->currentPage());
    }
    // Three pages start at 0, so four intervals read 1, 2, then wrap to 0 and go on to 1.
    EXPECT_EQ(pages, (std::vector<int>{1, 2, 0, 1}));

    auto single = BriskoAdView::initWithFrameAdItems(Rect{0, 0, 320, 120}, {"http://127.0.0.1:1/a.png"});
    advance(5.0);
    advance(5.0);
    EXPECT_EQ(single->pageControl()->currentPage(), 0);
    // The session here would allow the button (logged in, level 1, no flag), so its absence comes
    // from the factory used and not from the user's state.
    EXPECT_EQ(single->myNewTaskBtn(), nullptr) << "the past-debate pager has no task button";

    // A tap on a page names its item.
    auto button = std::static_pointer_cast<Control>(pager->scrollView()->subviews()[4]);
    // Subview 4 is a position in the scroll view's child list, not a page number, and the cast
    // above is unchecked. The tag confirms that it is the button of page 1, so a changed child
    // order stops the test here.
    ASSERT_EQ(button->tag(), 1);
    button->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    EXPECT_EQ(heard->events, std::vector<std::string>{"select:广告1"});
}

TEST_F(TilesAndPager, NewTaskButtonByLevelAndFlag) {
    struct Case {
        bool login;
        int level;
        bool finished;
        bool shown;
    };
    // The first four rows vary the level alone: 1 and 2 show the button, 0 and 3 lie just outside.
    // The last two rows change one condition of the level 1 case, login off or flag set, and the
    // button goes.
    for (const Case& c : {Case{true, 1, false, true}, Case{true, 2, false, true}, Case{true, 0, false, false},
                          Case{true, 3, false, false}, Case{false, 1, false, false}, Case{true, 1, true, false}}) {
        // Session and flag are set before the pager is made, because the button's existence is
        // read straight after construction.
        UserStatus::getGlobalUserStatus()->setIsLogin(c.login);
        UserStatus::getGlobalUserStatus()->setBkLevel(c.level);
        platform::UserDefaults::standard().setBoolForKey(c.finished, settings::kHaveFinishedNewTask);
        auto pager = BriskoAdView::initWithFrameDelegateAdItems(Rect{0, 0, 320, 120}, nullptr, ads(1));
        EXPECT_EQ(pager->myNewTaskBtn() != nullptr, c.shown) << c.login << " " << c.level << " " << c.finished;
        if (pager->myNewTaskBtn()) {
            EXPECT_DOUBLE_EQ(pager->myNewTaskBtn()->frame().origin.x, 260);
            EXPECT_DOUBLE_EQ(pager->touchBtn()->frame().origin.y, 25);
        }
        pager->removeFromSuperview();
    }
}

TEST_F(TilesAndPager, NewTaskTapWhenLoggedOutAndIn) {
    auto heard = std::make_shared<PagerHeard>();
    auto pager = BriskoAdView::initWithFrameDelegateAdItems(Rect{0, 0, 320, 120}, heard, ads(2));
    ASSERT_TRUE(pager->myNewTaskBtn());

    // The button was built while logged in; flipping the session afterwards shows that login is
    // checked again at the tap.
    UserStatus::getGlobalUserStatus()->setIsLogin(false);
    pager->touchBtn()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    auto toasts = UiTesting::findByClass("Toast");
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(std::static_pointer_cast<Toast>(toasts[0])->text(), " 请先登录...");
    EXPECT_TRUE(pager->myNewTaskBtn()) << "the button stays";

    UserStatus::getGlobalUserStatus()->setIsLogin(true);
    pager->touchBtn()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    // The removal is checked after a short delay, well below the five-second page interval, so no
    // page turn mixes in.
    advance(0.2);
    EXPECT_EQ(pager->myNewTaskBtn(), nullptr);
    EXPECT_EQ(pager->touchBtn(), nullptr);
    // The single entry also proves that the logged-out tap did not reach the delegate.
    EXPECT_EQ(heard->events, std::vector<std::string>{"task"});
}

TEST_F(TilesAndPager, RemovedOrReleasedPagerStops) {
    auto host = View::make(Rect{0, 0, 320, 480});
    auto pager = BriskoAdView::initWithFrameDelegateAdItems(Rect{0, 0, 320, 120}, nullptr, ads(3));
    host->addSubview(pager);
    ASSERT_TRUE(pager->isRunning());
    pager->removeFromSuperview();
    EXPECT_FALSE(pager->isRunning());
    // Ten seconds span two page intervals, so a surviving timer would have moved the control to 1
    // and then 2.
    advance(10.0);
    EXPECT_EQ(pager->pageControl()->currentPage(), 0);

    // Released while its timer and delayed call are pending: nothing keeps it, nothing fires.
    std::weak_ptr<BriskoAdView> weak;
    {
        auto released = BriskoAdView::initWithFrameDelegateAdItems(Rect{0, 0, 320, 120}, nullptr, ads(3));
        ASSERT_TRUE(released->myNewTaskBtn());
        weak = released;
    }
    EXPECT_TRUE(weak.expired());
    // Two more intervals pass after the release; a callback holding a bare pointer to the pager
    // would use freed memory here.
    advance(12.0);
}

}  // namespace
