// View tree, hit testing, gestures, control events and animations.
#include "UiTestSupport.h"

#include <functional>
#include <utility>

#include "platform/ui/alerts/ActionSheet.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/composites/BlurModalView.h"
#include "platform/ui/composites/Popup.h"
#include "platform/ui/controllers/PhotoBrowser.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/gestures/LongPressGestureRecognizer.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/gestures/SwipeGestureRecognizer.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/testing/UiTesting.h"
#include "platform/ui/views/Animation.h"
#include "platform/ui/views/Image.h"

using namespace platform::ui;

namespace {

using ViewTest = UiTest;

std::vector<int> tags(const View& v) {
    std::vector<int> out;
    for (const auto& s : v.subviews()) out.push_back(s->tag());
    return out;
}

TEST_F(ViewTest, SubviewOrderAndTags) {
    auto root = View::make({0, 0, 100, 100});
    auto a = View::make(), b = View::make(), c = View::make(), d = View::make();
    a->setTag(1), b->setTag(2), c->setTag(3), d->setTag(4);
    root->addSubview(a);
    root->addSubview(b);
    root->insertSubviewAtIndex(c, 0);
    root->insertSubviewAboveSubview(d, c);
    EXPECT_EQ(tags(*root), (std::vector<int>{3, 4, 1, 2}));
    root->bringSubviewToFront(c);
    root->sendSubviewToBack(b);
    EXPECT_EQ(tags(*root), (std::vector<int>{2, 4, 1, 3}));
    root->insertSubviewBelowSubview(a, d);  // a move within the same parent
    EXPECT_EQ(tags(*root), (std::vector<int>{2, 1, 4, 3}));
    auto deep = View::make();
    deep->setTag(9);
    d->addSubview(deep);
    EXPECT_EQ(root->viewWithTag(9), deep);
    a->addSubview(d);  // moved from root into a
    EXPECT_EQ(tags(*root), (std::vector<int>{2, 1, 3}));
    EXPECT_EQ(d->superview(), a);
    d->addSubview(a);  // a cycle is refused
    EXPECT_EQ(a->superview(), root);
    deep->removeFromSuperview();
    EXPECT_EQ(root->viewWithTag(9), nullptr);
}

// A subview follows its superview's size change by its autoresizing mask: the flexible parts
// share the change in proportion to their lengths; without a mask it stays.
TEST_F(ViewTest, AutoresizingSharesTheSizeChangeAmongTheFlexibleParts) {
    struct Case {
        const char* name;
        unsigned mask;
        Rect after;  // the subview at (10, 20, 100, 40) of a 200 × 100 view grown to 300 × 160
    };
    const Case cases[] = {
        {"no mask", 0, {10, 20, 100, 40}},
        {"width and height", View::FlexibleWidth | View::FlexibleHeight, {10, 20, 200, 100}},
        {"left and bottom margins", View::FlexibleLeftMargin | View::FlexibleBottomMargin, {110, 20, 100, 40}},
        {"top margin and height", View::FlexibleTopMargin | View::FlexibleHeight, {10, 40, 100, 80}},
        {"both horizontal margins", View::FlexibleLeftMargin | View::FlexibleRightMargin, {20, 20, 100, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto parent = View::make({0, 0, 200, 100});
        auto child = View::make({10, 20, 100, 40});
        child->setAutoresizingMask(c.mask);
        parent->addSubview(child);
        parent->setFrame({0, 0, 300, 160});
        EXPECT_EQ(child->frame(), c.after) << toString(child->frame());
    }
}

TEST_F(ViewTest, ConversionAndHitTestHonourBoundsAndTransform) {
    auto root = View::make({0, 0, 320, 568});
    auto panel = View::make({100, 200, 100, 100});
    root->addSubview(panel);
    auto child = View::make({10, 60, 20, 20});
    panel->addSubview(child);
    EXPECT_EQ(child->convertPointToView({0, 0}, root.get()), (Point{110, 260}));
    panel->setBounds({0, 50, 100, 100});  // content scrolled by 50
    EXPECT_EQ(child->convertPointToView({0, 0}, root.get()), (Point{110, 210}));
    EXPECT_EQ(root->hitTest({115, 215}), child);
    EXPECT_EQ(root->hitTest({115, 195}), root);  // outside the panel, though the child's space is there
    child->setHidden(true);
    EXPECT_EQ(root->hitTest({115, 215}), panel);
    child->setHidden(false);
    panel->setUserInteractionEnabled(false);
    EXPECT_EQ(root->hitTest({115, 215}), root);
    panel->setUserInteractionEnabled(true);
    panel->setBounds({0, 0, 100, 100});
    panel->setTransform(AffineTransform::makeScale(2, 2));  // about its centre (150, 250)
    EXPECT_EQ(panel->frame(), Rect(50, 150, 200, 200));
    EXPECT_EQ(child->convertPointToView({0, 0}, root.get()), (Point{70, 270}));
    EXPECT_EQ(root->hitTest({75, 275}), child);
}

TEST_F(ViewTest, ButtonEventsAcrossTheDragMargin) {
    auto root = View::make({0, 0, 320, 568});
    auto button = Button::make({100, 100, 60, 40});
    root->addSubview(button);
    std::vector<std::string> events;
    const std::pair<ControlEvents, const char*> names[] = {{ControlEvent::TouchDown, "down"},
                                                           {ControlEvent::TouchDragExit, "exit"},
                                                           {ControlEvent::TouchDragEnter, "enter"},
                                                           {ControlEvent::TouchUpInside, "up inside"},
                                                           {ControlEvent::TouchUpOutside, "up outside"}};
    for (const auto& [e, name] : names) {
        const std::string n = name;
        button->addAction([&events, n](const std::shared_ptr<Control>&) { events.push_back(n); }, e);
    }
    int id = UiTesting::touchDown(button, {30, 20});
    EXPECT_TRUE(button->isHighlighted());
    UiTesting::touchMove(button, id, {30, 100});  // within 70 points: still inside
    UiTesting::touchMove(button, id, {30, 200});  // out
    UiTesting::touchMove(button, id, {30, 30});   // back
    UiTesting::touchMove(button, id, {200, 30});  // out again
    UiTesting::touchUp(button, id, {200, 30});
    EXPECT_EQ(events, (std::vector<std::string>{"down", "exit", "enter", "exit", "up outside"}));
    EXPECT_FALSE(button->isHighlighted());

    // Per-state titles fall back to normal; a disabled button passes touches on.
    button->setTitleForState("按住说话", ControlStates::Normal);
    button->setTitleForState("松开结束", ControlStates::Highlighted);
    id = UiTesting::touchDown(button, {5, 5});
    EXPECT_EQ(button->currentTitle(), "松开结束");
    UiTesting::touchUp(button, id, {5, 5});
    EXPECT_EQ(button->currentTitle(), "按住说话");
    events.clear();
    button->setEnabled(false);
    UiTesting::tap(button);
    EXPECT_TRUE(events.empty());
}

// A view whose layout is still pending (nothing drew it since it grew) is touched as laid
// out: its subview placed by the layout takes the tap.
TEST_F(ViewTest, ATouchLandsOnTheLaidOutViews) {
    class Stretching : public View {
    public:
        using View::View;
        std::shared_ptr<View> content = View::make({0, 0, 320, 44});
        void layoutSubviews() override { content->setFrame(bounds()); }
    };
    auto window = Window::make(Screen::mainScreen().bounds());
    window->makeKeyAndVisible();
    auto cell = std::make_shared<Stretching>(Rect{0, 0, 320, 44});
    cell->addSubview(cell->content);
    window->addSubview(cell);
    auto button = Button::make({10, 60, 80, 40});  // below the content's old height
    cell->content->addSubview(button);
    int taps = 0;
    button->addAction([&](const auto&) { ++taps; }, ControlEvent::TouchUpInside);
    cell->setFrame({0, 0, 320, 105});  // the content follows at the next layout

    EXPECT_TRUE(UiTesting::tap(button));
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(UiTesting::isHittable(button));
}

// The layout walks only the branches holding a view that asked for it; whatever way a view comes to need layout, the
// next pass from the root lays it out: asked for deep in the tree, moved while still pending into a branch already laid
// out, added by another view's layout, or asked for again by a view laid out earlier in the same pass.
TEST_F(ViewTest, EveryViewThatNeedsLayoutIsLaidOutByThePassFromTheRoot) {
    struct Counting : View {
        using View::View;
        int layouts = 0;
        std::function<void()> during;
        void layoutSubviews() override {
            ++layouts;
            if (during) std::exchange(during, nullptr)();
        }
    };
    const auto make = [] { return std::make_shared<Counting>(Rect{0, 0, 10, 10}); };
    auto root = make(), left = make(), right = make(), deep = make(), leaf = make();
    root->addSubview(left);
    root->addSubview(right);
    left->addSubview(deep);
    deep->addSubview(leaf);
    root->layoutIfNeeded();
    for (const auto& v : {root, left, right, deep, leaf}) EXPECT_EQ(v->layouts, 1);

    leaf->setNeedsLayout();
    root->layoutIfNeeded();
    EXPECT_EQ(leaf->layouts, 2);
    EXPECT_EQ(deep->layouts, 1);
    EXPECT_EQ(right->layouts, 1);
    root->layoutIfNeeded();
    EXPECT_EQ(leaf->layouts, 2) << "laid out once only";

    // Moved while pending, with its branch marked, under a view already laid out.
    auto moved = make(), inner = make();
    moved->addSubview(inner);
    left->addSubview(moved);
    inner->setNeedsLayout();
    right->addSubview(moved);
    root->layoutIfNeeded();
    EXPECT_EQ(moved->layouts, 1);
    EXPECT_EQ(inner->layouts, 1);
    inner->setNeedsLayout();
    root->layoutIfNeeded();
    EXPECT_EQ(inner->layouts, 2);

    // Asked for again, in the pass, by a view laid out after it: done by the next pass.
    right->setNeedsLayout();
    right->during = [&] { leaf->setNeedsLayout(); };
    root->layoutIfNeeded();
    EXPECT_EQ(leaf->layouts, 2);
    root->layoutIfNeeded();
    EXPECT_EQ(leaf->layouts, 3);

    // A view added by a layout, in front of the one being laid out.
    auto added = make();
    deep->setNeedsLayout();
    deep->during = [&] { left->insertSubviewAtIndex(added, 0); };
    root->layoutIfNeeded();
    root->layoutIfNeeded();
    EXPECT_EQ(added->layouts, 1);
}

TEST_F(ViewTest, GesturesTapPanSwipeAndLongPress) {
    auto root = View::make({0, 0, 320, 568});
    auto pad = View::make({0, 100, 320, 300});
    root->addSubview(pad);
    auto button = Button::make({10, 10, 50, 30});
    pad->addSubview(button);
    int taps = 0, presses = 0, swipes = 0;
    std::vector<Point> pans;
    pad->addGestureRecognizer(TapGestureRecognizer::make([&](const auto&) { ++taps; }));
    auto pan = PanGestureRecognizer::make();
    pan->addAction([&](const std::shared_ptr<GestureRecognizer>& g) {
        pans.push_back(std::static_pointer_cast<PanGestureRecognizer>(g)->translationInView(pad.get()));
    });
    pad->addGestureRecognizer(pan);
    auto swipe = SwipeGestureRecognizer::make(SwipeGestureRecognizer::Up, [&](const auto&) { ++swipes; });
    auto swipeArea = View::make({0, 420, 320, 100});
    root->addSubview(swipeArea);
    swipeArea->addGestureRecognizer(swipe);
    auto press = LongPressGestureRecognizer::make([&](const std::shared_ptr<GestureRecognizer>& g) {
        if (g->state() == GestureRecognizer::State::Began) ++presses;
    });
    button->addGestureRecognizer(press);

    UiTesting::tap(pad);
    EXPECT_EQ(taps, 1);
    int buttonTaps = 0;
    button->addAction([&](const auto&) { ++buttonTaps; }, ControlEvent::TouchUpInside);
    UiTesting::tap(button);  // the control takes it, not the tap of its superview
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(buttonTaps, 1);
    // So does an editable text view, which begins editing; a read-only one leaves it to the pad.
    auto text = TextView::make({10, 150, 200, 100});
    pad->addSubview(text);
    UiTesting::tap(text);
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(text->isFirstResponder());
    text->resignFirstResponder();
    text->setEditable(false);
    UiTesting::tap(text);
    EXPECT_EQ(taps, 2);
    EXPECT_FALSE(text->isFirstResponder());
    text->removeFromSuperview();

    int id = UiTesting::touchDown(pad, {100, 50});
    UiTesting::touchMove(pad, id, {104, 50});  // not yet a pan
    UiTesting::touchMove(pad, id, {130, 60});
    UiTesting::touchMove(pad, id, {150, 90});
    UiTesting::touchUp(pad, id, {150, 90});
    EXPECT_EQ(pans, (std::vector<Point>{{30, 10}, {50, 40}, {50, 40}}));
    EXPECT_EQ(taps, 2);

    id = UiTesting::touchDown(swipeArea, {100, 90});
    UiTesting::touchMove(swipeArea, id, {105, 20});
    UiTesting::touchUp(swipeArea, id, {105, 20});
    EXPECT_EQ(swipes, 1);

    id = UiTesting::touchDown(button, {5, 5});
    advance(0.4);
    EXPECT_EQ(presses, 0);
    advance(0.2);
    EXPECT_EQ(presses, 1);
    UiTesting::touchUp(button, id, {5, 5});
    EXPECT_EQ(buttonTaps, 1);  // the long press cancelled the button's touch
}

TEST_F(ViewTest, AnimationsApplyAtOnceAndCompleteAfterTheirTime) {
    auto v = View::make({0, 0, 10, 10});
    std::vector<std::pair<bool, int64_t>> done;
    const int64_t start = platform::Clock::nowMs();
    View::animateWithDurationDelayOptionsAnimationsCompletion(
        0.3, 0.2, 0, [&] { v->setAlpha(0); },
        [&](bool finished) { done.emplace_back(finished, platform::Clock::nowMs() - start); });
    EXPECT_EQ(v->alpha(), 0);  // end state at once
    advance(0.49);
    EXPECT_TRUE(done.empty());
    advance(0.01);
    EXPECT_EQ(done, (std::vector<std::pair<bool, int64_t>>{{true, 500}}));

    // Removing the animations ends them unfinished, soon after.
    done.clear();
    View::animateWithDurationAnimationsCompletion(
        1.0,
        [&] {
            v->setCenter({50, 50});
        },
        [&](bool finished) { done.emplace_back(finished, 0); });
    v->removeAllAnimations();
    EXPECT_TRUE(done.empty());
    advance(0.001);
    EXPECT_EQ(done, (std::vector<std::pair<bool, int64_t>>{{false, 0}}));
    advance(2);
    EXPECT_EQ(done.size(), 1u);

    // A named begin/commit marquee: three repeats of 2 s, stop handler with the name.
    std::vector<std::string> stops;
    View::beginAnimationsContext("marquee");
    View::setAnimationDuration(2);
    View::setAnimationRepeatCount(3);
    View::setAnimationDidStopHandler(
        [&](const std::string& n, bool f) { stops.push_back(n + (f ? " done" : " cut")); });
    v->setFrame({-100, 0, 10, 10});
    View::commitAnimations();
    advance(5.9);
    EXPECT_TRUE(stops.empty());
    advance(0.1);
    EXPECT_EQ(stops, (std::vector<std::string>{"marquee done"}));

    // A layer shake: rotation back and forth three times, 0.1 s each way.
    struct Stop : AnimationDelegate {
        std::vector<bool> finished;
        void animationDidStopFinished(Animation&, bool f) override { finished.push_back(f); }
    };
    auto stop = std::make_shared<Stop>();
    auto shake = Animation::animationWithKeyPath("transform.rotation.z");
    shake->setFromValue(-0.15);
    shake->setToValue(0.15);
    shake->setDuration(0.1);
    shake->setAutoreverses(true);
    shake->setRepeatCount(3);
    shake->setDelegate(stop);
    v->addAnimationForKey(shake, "shake");
    advance(0.59);
    EXPECT_TRUE(stop->finished.empty());
    advance(0.01);
    EXPECT_EQ(stop->finished, (std::vector<bool>{true}));
    EXPECT_EQ(v->animationForKey("shake"), nullptr);
}

// A newer toast hides the one still showing (they would lie over each other); each still goes
// when its own time ends.
TEST_F(ViewTest, ANewToastHidesTheOneStillShowing) {
    auto first = Toast::showText("正在退出挂机房间...", 2.0);
    advance(1.0);
    auto second = Toast::showText("修改资料成功", 2.0);
    EXPECT_TRUE(first->isHidden());
    EXPECT_FALSE(second->isHidden());
    EXPECT_EQ(UiTesting::findByClass("Toast").size(), 2u);
    advance(1.0);
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_NE(second->superview(), nullptr);
    advance(1.0);
    EXPECT_TRUE(UiTesting::findByClass("Toast").empty());
}

TEST_F(ViewTest, ToastExpiresAndPopupIgnoresBackgroundTaps) {
    auto window = Window::make(Screen::mainScreen().bounds());
    window->makeKeyAndVisible();
    Toast::showText("     ⊙﹏⊙ \n请输入账号", 2.0);
    EXPECT_EQ(UiTesting::findByText("     ⊙﹏⊙ \n请输入账号").size(), 1u);
    advance(2.0);
    EXPECT_TRUE(UiTesting::findByClass("Toast").empty());

    auto content = Button::make({0, 0, 200, 100});
    int pressed = 0;
    content->addAction([&](const auto&) { ++pressed; }, ControlEvent::TouchUpInside);
    auto popup = Popup::presentView(content);
    EXPECT_EQ(content->frame(), Rect(60, 234, 200, 100));
    UiTesting::tapAt(window, {10, 10});
    EXPECT_EQ(popup->superview(), window);
    UiTesting::tap(content);
    EXPECT_EQ(pressed, 1);
    popup->dismissAnimated(true);
    EXPECT_EQ(popup->superview(), nullptr);
}

// The alert window is visible only while it holds a view: each of its users shows in it, takes
// the touches around a modal view, lets them through around a toast, and leaves it hidden and
// out of the windows when its view goes. An empty window on top would take every touch.
TEST_F(ViewTest, TheAlertWindowShowsOnlyWhileItHoldsAView) {
    struct Case {
        const char* name;
        bool modal;
        std::function<std::function<void()>()> show;  // shows the view, returns what takes it away
    };
    const std::vector<Case> cases{
        {"toast", false,
         [this] {
             Toast::showText("初始化数据失败", 2.0);
             return [this] { advance(2.0); };
         }},
        {"alert", true,
         [] {
             auto alert = AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
                 "提示", "暂无可用帐号", nullptr, "确定");
             alert->show();
             return [alert] { alert->tapButtonAtIndex(0); };
         }},
        {"action sheet", true,
         [] {
             auto sheet = ActionSheet::initWithTitleDelegateCancelButtonTitleDestructiveButtonTitleOtherButtonTitles(
                 "", nullptr, "取消", "", {"拍照"});
             sheet->showInView(nullptr);
             return [sheet] { sheet->tapButtonAtIndex(sheet->cancelButtonIndex()); };
         }},
        {"popup", true,
         [] {
             auto popup = Popup::presentView(View::make({0, 0, 100, 100}));
             return [popup] { popup->dismissAnimated(false); };
         }},
        {"photo browser", true,
         [] {
             auto browser = PhotoBrowser::make({Photo{Image::imageWithColor(Color::redColor(), {10, 10}), "", ""}});
             browser->show();
             return [browser] { browser->dismiss(); };
         }},
        {"blur modal view", true,
         [] {
             auto modal = BlurModalView::makeWithTitleMessage("提示", "内容");
             modal->show();
             return [modal] { modal->hide(); };
         }},
    };
    const auto listed = [](const std::shared_ptr<Window>& w) {
        const auto all = Application::sharedApplication().windows();
        return std::find(all.begin(), all.end(), w) != all.end();
    };
    auto alerts = Application::sharedApplication().alertWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(alerts->isVisible());
        const auto takeAway = c.show();
        ASSERT_EQ(alerts->subviews().size(), 1u);
        EXPECT_TRUE(alerts->isVisible());
        EXPECT_TRUE(listed(alerts));
        alerts->layoutIfNeeded();
        EXPECT_EQ(alerts->hitTest({2, 2}) != nullptr, c.modal);
        takeAway();
        EXPECT_TRUE(alerts->subviews().empty());
        EXPECT_FALSE(alerts->isVisible());
        EXPECT_FALSE(listed(alerts));
        EXPECT_EQ(alerts->hitTest({2, 2}), nullptr);
    }
}

// A click on an alert's or an action sheet's button answers it with that button, where the
// button is drawn; a touch lifted off the button it went down on, or on the title, answers
// nothing and leaves it shown.
TEST_F(ViewTest, AlertsAndSheetsAnswerATapOnTheButtonWhereItIsDrawn) {
    struct Answer : AlertViewDelegate, ActionSheetDelegate {
        std::vector<int> clicked;
        void alertViewClickedButtonAtIndex(AlertView&, int index) override { clicked.push_back(index); }
        void actionSheetClickedButtonAtIndex(ActionSheet&, int index) override { clicked.push_back(index); }
    };
    struct Shown {
        std::shared_ptr<View> view;
        std::vector<Rect> buttons;
        Rect title;
    };
    struct Case {
        const char* name;
        std::function<Shown(const std::shared_ptr<Answer>&)> show;
    };
    const std::vector<Case> cases{
        {"alert, one button",
         [](const std::shared_ptr<Answer>& a) {
             auto alert = AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
                 "提示", "网络不给力", a, "确定");
             alert->show();
             const auto l = alert->layout();
             return Shown{alert, l.buttons, Rect(l.panel.origin.x, l.panel.origin.y, l.panel.size.width, 20)};
         }},
        {"alert, two side by side, its box past its bounds",
         [](const std::shared_ptr<Answer>& a) {
             std::string message;
             for (int i = 0; i < 12; ++i) message += "今晚八点，新主播首秀，";
             auto alert = AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
                 "Vemora", message, a, "关闭", {"启动"});
             alert->show();
             const auto l = alert->layout();
             EXPECT_GT(l.panel.size.height, alert->bounds().size.height);
             return Shown{alert, l.buttons, Rect(l.panel.origin.x, l.panel.origin.y, l.panel.size.width, 20)};
         }},
        {"alert, three stacked",
         [](const std::shared_ptr<Answer>& a) {
             auto alert = AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
                 "分享", "", a, "取消", {"微信", "微博"});
             alert->show();
             const auto l = alert->layout();
             return Shown{alert, l.buttons, Rect(l.panel.origin.x, l.panel.origin.y, l.panel.size.width, 20)};
         }},
        {"action sheet with a title",
         [](const std::shared_ptr<Answer>& a) {
             auto sheet = ActionSheet::initWithTitleDelegateCancelButtonTitleDestructiveButtonTitleOtherButtonTitles(
                 "更换头像", a, "取消", "", {"拍照", "从相册选择"});
             sheet->showInView(nullptr);
             const auto l = sheet->layout();
             return Shown{sheet, l.buttons, l.titleRow};
         }},
    };
    const auto centre = [](const Rect& r) { return r.center(); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto buttons = c.show(std::make_shared<Answer>()).buttons.size();
        UiTesting::tapAlertButton(0);
        for (size_t i = 0; i < buttons; ++i) {
            auto answer = std::make_shared<Answer>();
            const Shown shown = c.show(answer);
            ASSERT_EQ(shown.buttons.size(), buttons);
            // Down on the button, lifted on its neighbour: nothing; on the title: nothing.
            if (buttons > 1) {
                const int id = UiTesting::touchDown(shown.view, centre(shown.buttons[i]));
                UiTesting::touchUp(shown.view, id, centre(shown.buttons[(i + 1) % buttons]));
            }
            UiTesting::tapAt(shown.view, centre(shown.title));
            EXPECT_TRUE(answer->clicked.empty());
            EXPECT_EQ(UiTesting::topAlert(), shown.view);
            // On the button: that button, and the alert goes.
            EXPECT_TRUE(UiTesting::tapAt(shown.view, centre(shown.buttons[i])));
            EXPECT_EQ(answer->clicked, std::vector<int>{static_cast<int>(i)});
            EXPECT_EQ(UiTesting::topAlert(), nullptr);
        }
    }
}

}  // namespace
