// The invitation pop-up of the new-user task and the first-launch guide, headless with the
// manual clock.
#include "shell/ScreenTestSupport.h"

#include "core/session/FileHelperAPI.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/testing/UiTesting.h"
#include "platform/ui/views/Image.h"
#include "shell/guide/UserGuidePopView.h"
#include "shell/guide/WZGuideViewController.h"

#include <string>
#include <vector>

using namespace platform::ui;

namespace {

using Calls = std::vector<std::string>;

// Both delegate roles write into one list, so a test can compare the whole order of callbacks, and
// an extra or missing call fails the comparison.
struct Answers : UserGuidePopViewDelegate, WZGuideViewControllerDelegate {
    Calls calls;
    void goFinishBtnClick() override { calls.push_back("go"); }
    void popViewCancelBtnClick() override { calls.push_back("cancel"); }
    void guideViewWillHidden() override { calls.push_back("willHidden"); }
    void guideViewDidHidden() override { calls.push_back("didHidden"); }
};

// The constructor puts up an empty root controller before a test body runs, so `window` is ready
// to take the pop-up or the guide.
struct GuidePopupsTest : ScreenTest {
    std::shared_ptr<Answers> answers = std::make_shared<Answers>();
    GuidePopupsTest() { show(std::make_shared<ViewController>()); }

    // The delegate is set and the view is in the window before the growth starts. The caller gets
    // a strong pointer and must drop it if it wants to see the pop-up released.
    std::shared_ptr<UserGuidePopView> popup() {
        auto view = UserGuidePopView::initWithFrame(Screen::mainScreen().bounds());
        view->setDelegate(answers);
        window->addSubview(view);
        view->showPopView();
        return view;
    }
};

}  // namespace

TEST_F(GuidePopupsTest, InvitationLayout) {
    auto view = popup();
    // The picture is centred on a 320-point screen: 20 + 280 leaves 20 on the right.
    EXPECT_EQ(view->imageView()->frame(), Rect(20, 90, 280, 299));
    EXPECT_EQ(view->imageView()->image()->name(), "userGuideStep.png");
    const struct {
        const char* text;
        Rect frame;
    } labels[] = {{"+80", {200, 115, 60, 30}}, {"3级", {200, 140, 60, 30}}, {"X       1", {177, 188, 60, 30}}};
    for (const auto& l : labels) {
        // The search starts at the picture, so the texts must sit inside it, and a label's frame
        // is in its parent's coordinates.
        const auto found = UiTesting::findByText(view->imageView(), l.text);
        ASSERT_EQ(found.size(), 1u) << l.text;
        auto label = std::dynamic_pointer_cast<Label>(found[0]);
        ASSERT_TRUE(label);
        EXPECT_EQ(label->frame(), l.frame);
        EXPECT_EQ(label->textColor(), FileHelperAPI::colorWithHexString1("#ff6600"));
    }
    // The buttons meet without a gap: 10 + 130 = 140, where the second one starts.
    EXPECT_EQ(view->cancelButton()->frame(), Rect(10, 240, 130, 36));
    EXPECT_EQ(view->finishButton()->frame(), Rect(140, 240, 130, 36));
    // The clock has not moved since `popup()`, so this is still the opening animation.
    auto grow = view->imageView()->animationForKey(UserGuidePopView::kAnimationKey);
    ASSERT_TRUE(grow);
    EXPECT_EQ(grow->keyPath(), "transform.scale");
    EXPECT_EQ(std::get<double>(grow->fromValue()), 0.0);
    EXPECT_EQ(std::get<double>(grow->toValue()), 1.0);
    EXPECT_EQ(grow->duration(), 0.4);
    // A first control point above 1 makes the growth overshoot: halfway along the curve the value
    // is 0.375 * 1.7 + 0.375 * 0.85 + 0.125, about 1.08, before it settles at 1.
    EXPECT_EQ(grow->timingControlPoints(), (Animation::ControlPoints{0.5, 1.7, 0.6, 0.85}));
}

TEST_F(GuidePopupsTest, EitherButtonShrinksThePopupAwayAndThenAnswers) {
    const struct {
        bool finish;
        const char* answer;
    } cases[] = {{true, "go"}, {false, "cancel"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        answers->calls.clear();
        // A weak pointer lets the test watch the pop-up without keeping it alive; the inner block
        // drops the strong one.
        std::weak_ptr<UserGuidePopView> weak;
        {
            auto view = popup();
            weak = view;
            // Lets the growth end, so the animation found after the tap is the shrinking one.
            advance(0.4);
            ASSERT_TRUE(UiTesting::tap(c.finish ? view->finishButton() : view->cancelButton()));
            // A second tap while it shrinks gives no second answer.
            UiTesting::tap(c.finish ? view->cancelButton() : view->finishButton());
            auto shrink = view->imageView()->animationForKey(UserGuidePopView::kAnimationKey);
            ASSERT_TRUE(shrink);
            EXPECT_EQ(std::get<double>(shrink->fromValue()), 1.0);
            EXPECT_EQ(std::get<double>(shrink->toValue()), 0.0);
            // The negative last value makes the picture swell first: halfway along the curve the
            // progress is about -0.08, a scale of 1.08.
            EXPECT_EQ(shrink->timingControlPoints(), (Animation::ControlPoints{0.4, 0.15, 0.5, -0.7}));
        }
        // The steps bracket the order of events: at 0.375 s the pop-up is still attached, at 0.385
        // s it is detached but silent, and at 0.405 s it has answered.
        advance(0.375);
        ASSERT_TRUE(weak.lock());
        EXPECT_TRUE(weak.lock()->superview());
        advance(0.01);
        // The pop-up must outlive its removal, since the answer is still to come.
        EXPECT_FALSE(weak.lock()->superview());
        EXPECT_TRUE(answers->calls.empty());
        advance(0.02);  // the shrinking ends at 0.4 s
        EXPECT_EQ(answers->calls, Calls{c.answer});
        drain();
        EXPECT_FALSE(weak.lock());
    }
}

TEST_F(GuidePopupsTest, FirstLaunchGuideBuildsItsPagesForTheScreen) {
    const struct {
        double scale;
        const char* suffix;
    } cases[] = {{2, "_568h.png"}, {1, ".png"}};
    for (const auto& c : cases) {
        // The scale is set before the guide is made, because the guide picks its pictures while it
        // builds the pages: page 0 uses userGuide1_568h.png at scale 2 and userGuide1.png at scale
        // 1.
        Screen::mainScreen().setScale(c.scale);
        auto guide = std::make_shared<WZGuideViewController>();
        auto scroll = guide->pageScroll();
        EXPECT_TRUE(scroll->isScrollEnabled());
        EXPECT_EQ(scroll->contentSize(), Size(960, 568));
        ASSERT_EQ(scroll->subviews().size(), 3u);
        for (int i = 0; i < 3; ++i) {
            const auto& page = scroll->subviews()[static_cast<size_t>(i)];
            EXPECT_EQ(page->frame(), Rect(320.0 * i, 0, 320, 568));
            ASSERT_TRUE(page->backgroundColor() && page->backgroundColor()->patternImage());
            EXPECT_EQ(page->backgroundColor()->patternImage()->name(), "userGuide" + std::to_string(i + 1) + c.suffix);
        }
        EXPECT_EQ(guide->enterButton()->superview(), scroll->subviews()[2]);
        // The button covers the whole last page, so a tap anywhere on it enters.
        EXPECT_EQ(guide->enterButton()->frame(), Rect(0, 0, 320, 568));
        // The page dots belong to the guide's own view and not to the scroll view, so they stay
        // put while pages move.
        EXPECT_EQ(guide->pageControl()->superview(), guide->view());
        EXPECT_EQ(guide->pageControl()->center(), Point(160, 556));
    }
}

TEST_F(GuidePopupsTest, FirstLaunchGuideLeavesOnATapOfTheLastPage) {
    auto guide = WZGuideViewController::sharedGuide();
    EXPECT_EQ(guide, WZGuideViewController::sharedGuide());
    guide->setDelegate(answers);
    // Moves off page one first, so the zero offset after `show()` proves a reset.
    guide->pageScroll()->setContentOffset({320, 0});
    WZGuideViewController::show();
    EXPECT_EQ(guide->pageScroll()->contentOffset().x, 0);
    EXPECT_EQ(guide->view()->superview(), window);
    advance(0.4);
    guide->pageScroll()->setContentOffset({640, 0});
    // The test reports the end of the scroll itself; 640 / 320 gives page 2.
    guide->scrollViewDidEndDecelerating(*guide->pageScroll());
    EXPECT_EQ(guide->pageControl()->currentPage(), 2);
    ASSERT_TRUE(UiTesting::tap(guide->enterButton()));
    // The first notice comes with the tap, the second only when the 0.4 s slide is over.
    EXPECT_EQ(answers->calls, Calls{"willHidden"});
    advance(0.4);
    EXPECT_EQ(answers->calls, (Calls{"willHidden", "didHidden"}));
    EXPECT_FALSE(guide->view()->superview());
}

TEST_F(GuidePopupsTest, FirstLaunchGuideLeavesOnADragOfMoreThanEightyPointsPastTheEnd) {
    auto guide = WZGuideViewController::sharedGuide();
    guide->setDelegate(answers);
    WZGuideViewController::show();
    advance(0.4);
    // The last page rests at 640, so 720 is exactly 80 past it and must not leave yet; 721 is the
    // first whole point that does.
    guide->pageScroll()->setContentOffset({720, 0});
    EXPECT_EQ(guide->currentPage(), 2);
    EXPECT_TRUE(answers->calls.empty());
    guide->pageScroll()->setContentOffset({721, 0});
    EXPECT_EQ(answers->calls, Calls{"willHidden"});
    guide->pageScroll()->setContentOffset({730, 0});  // sliding: only the notice
    EXPECT_EQ(answers->calls, (Calls{"willHidden", "willHidden"}));
    advance(0.4);
    EXPECT_FALSE(guide->view()->superview());
    // Another instance moves the shared one's view.
    auto other = std::make_shared<WZGuideViewController>();
    other->showGuide();
    EXPECT_EQ(guide->view()->superview(), window);
    advance(0.4);
    // The static call hides the shared guide, although `other` was the one asked to show.
    WZGuideViewController::hide();
    advance(0.4);
    EXPECT_FALSE(guide->view()->superview());
}
