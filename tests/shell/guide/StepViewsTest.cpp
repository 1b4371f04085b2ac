// The three pages of the new-user task on their own, with a recording delegate and the
// manual clock.
#include "shell/ScreenTestSupport.h"

#include "platform/ui/controls/Label.h"
#include "platform/ui/testing/UiTesting.h"
#include "shell/guide/StepOneView.h"
#include "shell/guide/StepThreeView.h"
#include "shell/guide/StepTwoView.h"

#include <string>
#include <vector>

using namespace platform::ui;

namespace {

// Records the pages' callbacks as strings in one list. A single object stands in for the delegate
// of each of the three pages, so the list shows which callbacks ran and in what order. The tests
// attach it to a page, drive the page with touches and clock steps, and compare the entire list,
// so an unexpected extra callback fails a test just as a missing one does.
struct PageLog : StepOneViewDelegate, StepTwoViewDelegate, StepThreeViewDelegate {
    std::vector<std::string> calls;
    void stepOneFinish() override { calls.push_back("stepOneFinish"); }
    void stepTwoFinish() override { calls.push_back("stepTwoFinish"); }
    void stepThreeFinish() override { calls.push_back("stepThreeFinish"); }
    void backBtnClick() override { calls.push_back("back"); }
    // The index becomes part of the entry, so a request for the wrong voice shows up in the
    // comparison.
    void playVoiceWithIndex(int index) override { calls.push_back("voice" + std::to_string(index)); }
};

struct StepViewsTest : ScreenTest {
    // Owned by the fixture for the whole test. Tests that build several pages share it, so entries
    // add up from one page to the next.
    std::shared_ptr<PageLog> log = std::make_shared<PageLog>();

    std::shared_ptr<StepThreeView> pageThree() {
        auto page = StepThreeView::initWithFrame(Screen::mainScreen().bounds());
        // PageLog has three delegate bases. The upcast picks the one this page takes and still
        // shares ownership with log.
        page->setDelegate(std::static_pointer_cast<StepThreeViewDelegate>(log));
        return page;
    }
    // A page keeps returning its button pointers after taking the buttons off the screen, so
    // removal is checked through the missing superview, not through a null pointer.
    static bool inTree(const std::shared_ptr<View>& view) { return view->superview() != nullptr; }
};

}  // namespace

// The press itself shows "2" and each second takes one off, so the done text comes at 2.0 s and
// the delegate hears of it at 4.0 s.
TEST_F(StepViewsTest, PageThreeCountsDownFromThePressAndFinishesTwoSecondsAfterTheHold) {
    auto page = pageThree();
    EXPECT_EQ(page->remindLabel()->text(), StepThreeView::kRemindText);
    // The touch id is kept so that the same finger can be lifted later, after the button has left
    // the tree.
    const int id = UiTesting::touchDown(page->touchBtn1(), {25, 25});
    EXPECT_EQ(page->remindLabel()->text(), "2");
    advance(1.0);
    EXPECT_EQ(page->remindLabel()->text(), "1");
    advance(1.0);
    EXPECT_EQ(page->remindLabel()->text(), StepThreeView::kDoneText);
    EXPECT_FALSE(page->voiceImageView2()->isHidden());
    EXPECT_FALSE(inTree(page->touchBtn1()));
    EXPECT_FALSE(inTree(page->dotBtn()));
    EXPECT_FALSE(inTree(page->handBtn()));
    EXPECT_FALSE(page->isHinting());
    EXPECT_FALSE(page->isCountingDown());
    // Lifting the finger now changes nothing.
    UiTesting::touchUp(page->touchBtn1(), id, {25, 25});
    EXPECT_EQ(page->remindLabel()->text(), StepThreeView::kDoneText);
    // The two steps straddle the deadline: nothing is reported 1.5 s after the done text, and the
    // report is there at 2.0 s.
    advance(1.5);
    EXPECT_TRUE(log->calls.empty());
    advance(0.5);
    EXPECT_EQ(log->calls, std::vector<std::string>{"stepThreeFinish"});
}

// The events are sent straight to the button, so each one is tried alone. Coming back in by a drag
// also counts as breaking the hold.
TEST_F(StepViewsTest, PageThreeWarnsOnEveryEarlyReleaseOrDragAndRestartsOnTheNextPress) {
    const struct {
        const char* what;
        ControlEvents event;
    } cases[] = {{"release inside", ControlEvent::TouchUpInside},
                 {"release outside", ControlEvent::TouchUpOutside},
                 {"drag exit", ControlEvent::TouchDragExit},
                 {"drag enter", ControlEvent::TouchDragEnter}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto page = pageThree();
        page->touchBtn1()->sendActionsForControlEvents(ControlEvent::TouchDown);
        advance(1.0);
        EXPECT_EQ(page->remindLabel()->text(), "1");
        page->touchBtn1()->sendActionsForControlEvents(c.event);
        EXPECT_EQ(page->remindLabel()->text(), StepThreeView::kTooShortText);
        EXPECT_EQ(page->count(), 0);
        EXPECT_FALSE(page->isCountingDown());
        // Five seconds exceed the 2 + 2 of a complete hold, so a countdown that was still running
        // would have changed the text or reported a finish.
        advance(5.0);
        EXPECT_EQ(page->remindLabel()->text(), StepThreeView::kTooShortText);
        EXPECT_TRUE(page->isHinting());
        // A new press starts from 2 again and does not resume the interrupted count.
        page->touchBtn1()->sendActionsForControlEvents(ControlEvent::TouchDown);
        EXPECT_EQ(page->remindLabel()->text(), "2");
        advance(1.0);
        EXPECT_EQ(page->remindLabel()->text(), "1");
        // The count stands at 1 here, and the next case advances the same clock, so this page must
        // be stopped before it can write to the shared list.
        page->stopTimers();
        EXPECT_TRUE(log->calls.empty());
    }
}

// Unlike the loop above, this goes through touch delivery, so it also proves that a lifted finger
// reaches the warning.
TEST_F(StepViewsTest, PageThreeReleasedByARealTouchWarns) {
    auto page = pageThree();
    const int id = UiTesting::touchDown(page->touchBtn1(), {25, 25});
    advance(1.0);
    UiTesting::touchUp(page->touchBtn1(), id, {25, 25});
    EXPECT_EQ(page->remindLabel()->text(), StepThreeView::kTooShortText);
    EXPECT_FALSE(page->isCountingDown());
}

// The hold ends at 2 s and the finish would be due at 4 s. Back is tapped at 3 s, and the long
// wait afterwards shows that the finish was dropped, not just delayed.
TEST_F(StepViewsTest, BackDuringTheWaitCancelsTheFinish) {
    auto page = pageThree();
    page->onSpeakDown();
    advance(2.0);
    ASSERT_EQ(page->remindLabel()->text(), StepThreeView::kDoneText);
    advance(1.0);
    EXPECT_TRUE(UiTesting::tap(page->backButton()));
    advance(5.0);
    EXPECT_EQ(log->calls, std::vector<std::string>{"back"});
}

// Both conditions are needed: 568 points at scale 2 puts the label at y = 403, while the same
// height at scale 1 gives 463 and the short screen gives 375.
TEST_F(StepViewsTest, RemindLabelSitsHigherOnTheTallScreen) {
    const struct {
        Size screen;
        double scale;
        double fromBottom;
    } cases[] = {{{320, 568}, 2, 165}, {{320, 480}, 2, 105}, {{320, 568}, 1, 105}};
    for (const auto& c : cases) {
        // The screen has to be changed first, because pageThree() takes its bounds when it builds
        // the page.
        Screen::mainScreen().setSize(c.screen);
        Screen::mainScreen().setScale(c.scale);
        auto page = pageThree();
        EXPECT_EQ(page->remindLabel()->frame(), Rect(60, c.screen.height - c.fromBottom, 200, 40));
        EXPECT_EQ(page->touchBtn1()->frame(), Rect(257.5, c.screen.height - 57.5, 50, 50));
        EXPECT_EQ(page->dotBtn()->frame(), page->touchBtn1()->frame());
    }
}

TEST_F(StepViewsTest, PageOneTapStopsTheHintAndAsksForVoiceOne) {
    auto page = StepOneView::initWithFrame(Screen::mainScreen().bounds());
    page->setDelegate(std::static_pointer_cast<StepOneViewDelegate>(log));
    EXPECT_EQ(page->hintTicks(), 1);  // fired at creation
    EXPECT_EQ(page->dotBtn()->alpha(), 0);
    EXPECT_EQ(page->handBtn()->frame(), Rect(180, 400, 50, 60));
    // The first pulse began at creation with the dot transparent. After 0.4 s the dot is opaque
    // and the hand has moved 20 points left and up.
    advance(0.4);
    EXPECT_EQ(page->dotBtn()->alpha(), 1);
    EXPECT_EQ(page->handBtn()->frame(), Rect(160, 380, 50, 60));
    EXPECT_TRUE(UiTesting::tap(page->touchBtn()));
    EXPECT_EQ(log->calls, std::vector<std::string>{"voice1"});
    EXPECT_FALSE(page->isHinting());
    EXPECT_FALSE(inTree(page->touchBtn()));
    EXPECT_FALSE(inTree(page->dotBtn()));
    EXPECT_FALSE(inTree(page->handBtn()));
    // The tick count is frozen here; an unchanged count five seconds later shows that the
    // repeating hint has really ended.
    const int ticks = page->hintTicks();
    advance(5.0);
    EXPECT_EQ(page->hintTicks(), ticks);
}

TEST_F(StepViewsTest, PageTwoMovesTheHintAfterTheFirstTapAndFinishesOnTheSecondSpot) {
    auto page = StepTwoView::initWithFrame(Screen::mainScreen().bounds());
    page->setDelegate(std::static_pointer_cast<StepTwoViewDelegate>(log));
    EXPECT_EQ(page->touchBtn1()->frame(), Rect(220, 340, 50, 50));
    // A pulse takes 0.4 s, so the first spot's return movement is still pending when the tap moves
    // the hint to the second spot.
    advance(0.2);  // in the middle of a pulse
    EXPECT_TRUE(UiTesting::tap(page->touchBtn1()));
    // The first tap only moves the page on to its second spot; the delegate hears nothing until
    // that spot is tapped too.
    EXPECT_TRUE(log->calls.empty());
    EXPECT_EQ(page->voiceImageView()->frame(), Rect(0, 290, 320, 150));
    EXPECT_EQ(page->voiceImageView()->image()->name(), "userGuideVoice2.png");
    EXPECT_FALSE(inTree(page->touchBtn1()));
    ASSERT_TRUE(page->atBtn());
    EXPECT_EQ(page->atBtn()->frame(), Rect(34, 394, 50, 50));
    EXPECT_EQ(page->dotBtn()->frame(), Rect(34, 394, 50, 50));
    EXPECT_EQ(page->handBtn()->frame(), Rect(84, 454, 50, 60));  // the new hint pulsed at once
    // The hand starts at the spot's origin plus (50, 60), here (84, 454), and settles 20 points
    // nearer on both axes at (64, 434).
    advance(0.4);
    EXPECT_EQ(page->handBtn()->frame(), Rect(64, 434, 50, 60));
    advance(0.4);
    EXPECT_EQ(page->handBtn()->frame(), Rect(64, 434, 50, 60));  // the old pulse's return is not replayed
    EXPECT_TRUE(page->isHinting());
    EXPECT_TRUE(UiTesting::tap(page->atBtn()));
    EXPECT_EQ(log->calls, std::vector<std::string>{"stepTwoFinish"});
    EXPECT_FALSE(page->isHinting());
    EXPECT_FALSE(inTree(page->dotBtn()));
}

TEST_F(StepViewsTest, EveryPageSendsBack) {
    std::vector<std::shared_ptr<GuideStepView>> pages;
    auto one = StepOneView::initWithFrame(Screen::mainScreen().bounds());
    one->setDelegate(std::static_pointer_cast<StepOneViewDelegate>(log));
    auto two = StepTwoView::initWithFrame(Screen::mainScreen().bounds());
    two->setDelegate(std::static_pointer_cast<StepTwoViewDelegate>(log));
    // The common base lets one loop cover three page types. The list shares ownership, so the page
    // made inline lives until the loop ends.
    for (const std::shared_ptr<GuideStepView>& page :
         {std::shared_ptr<GuideStepView>(one), std::shared_ptr<GuideStepView>(two),
          std::shared_ptr<GuideStepView>(pageThree())}) {
        EXPECT_EQ(page->backButton()->frame(), Rect(0, 0, 44, 44));
        EXPECT_TRUE(UiTesting::tap(page->backButton()));
    }
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(log->calls, (std::vector<std::string>{"back", "back", "back"}));
}
