// Animations in flight under the manual clock: what the screen shows of a view (its
// presentation: position, bounds, transform, alpha) at the clock's time, while the model holds
// the end state and the completion comes after the duration; timing curves, delays, repeats
// and reversing; layer animations over the model; the renderer drawing the shown state, and
// touches going by the model; the side menu's slide.
#include "UiTestSupport.h"

#include "platform/ui/app/Window.h"
#include "platform/ui/controllers/SideMenuController.h"
#include "platform/ui/render/ViewRenderer.h"
#include "platform/ui/views/Animation.h"
#include "platform/ui/views/Animator.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/Screen.h"
#include "platform/ui/views/View.h"

#include <cmath>
#include <string>
#include <vector>

using namespace platform::ui;

namespace {

using MotionTest = UiTest;

constexpr double kPi = 3.14159265358979323846;
constexpr unsigned kEaseIn = 1u << Animator::kCurveShift;
constexpr unsigned kEaseOut = 2u << Animator::kCurveShift;
constexpr unsigned kLinear = 3u << Animator::kCurveShift;

double angleOf(const AffineTransform& t) { return std::atan2(t.b, t.a); }
double scaleOf(const AffineTransform& t) { return std::hypot(t.a, t.b); }

TEST_F(MotionTest, ABlockAnimationShowsItsStateAtTheClocksTimeWhileTheModelHoldsTheEnd) {
    auto v = View::make({0, 0, 10, 10});
    int completions = 0;
    View::animateWithDurationDelayOptionsAnimationsCompletion(
        1.0, 0, kLinear,
        [&] {
            v->setCenter({105, 5});
            v->setAlpha(0);
            v->setTransform(AffineTransform::makeRotation(kPi / 2));
            v->setBounds({0, 0, 30, 10});
        },
        [&](bool finished) { completions += finished ? 1 : 100; });
    struct Sample {
        double at;  // seconds since the start
        double x, alpha, angle, width;
    };
    const platform::Nanos start = platform::Clock::now();
    for (const Sample& s : std::vector<Sample>{{0, 5, 1, 0, 10},
                                               {0.25, 30, 0.75, kPi / 8, 15},
                                               {0.5, 55, 0.5, kPi / 4, 20},
                                               {0.9, 95, 0.1, kPi * 0.45, 28},
                                               {1.0, 105, 0, kPi / 2, 30}}) {
        platform::RunLoop::main().advance(start + platform::Nanos(std::llround(s.at * 1e9)) - platform::Clock::now());
        const MotionState shown = v->presentation();
        EXPECT_NEAR(shown.center.x, s.x, 1e-6) << s.at;
        EXPECT_NEAR(shown.alpha, s.alpha, 1e-6) << s.at;
        EXPECT_NEAR(angleOf(shown.transform), s.angle, 1e-6) << s.at;
        EXPECT_NEAR(scaleOf(shown.transform), 1, 1e-6) << s.at;  // a turn does not shrink on the way
        EXPECT_NEAR(shown.bounds.width(), s.width, 1e-6) << s.at;
        // The model is the end state all along.
        EXPECT_EQ(v->center(), (Point{105, 5}));
        EXPECT_EQ(v->alpha(), 0);
        EXPECT_EQ(completions, s.at < 1.0 ? 0 : 1) << s.at;
    }
    EXPECT_FALSE(v->isAnimating());
    EXPECT_EQ(v->presentation().center, v->center());
}

TEST_F(MotionTest, CurvesDelaysRepeatsAndReversing) {
    struct Case {
        std::string name;
        double duration, delay;
        unsigned options;
        double repeats;  // begin/commit repeat count (0: the block call)
        double at;
        double low, high;  // the shown x lies within
    };
    const std::vector<Case> cases{
        {"ease in and out by default, slow at first", 1, 0, 0, 0, 0.25, 0, 20},
        {"ease in and out, half way at half time", 1, 0, 0, 0, 0.5, 49.99, 50.01},
        {"ease in and out, fast in the middle", 1, 0, 0, 0, 0.75, 80, 100},
        {"ease in lags", 1, 0, kEaseIn, 0, 0.5, 0, 40},
        {"ease out leads", 1, 0, kEaseOut, 0, 0.5, 60, 100},
        {"held at the start during the delay", 1, 0.5, kLinear, 0, 0.4, 0, 0},
        {"after the delay", 1, 0.5, kLinear, 0, 0.75, 24.99, 25.01},
        {"reversing: on the way back", 1, 0, kLinear | Animator::kOptionAutoreverse, 0, 1.25, 74.99, 75.01},
        {"repeating for ever: in its third pass", 1, 0, kLinear | Animator::kOptionRepeat, 0, 2.5, 49.99, 50.01},
        {"begin/commit repeated twice: in the second pass", 2, 0, kLinear, 2, 2.5, 24.99, 25.01},
    };
    for (const Case& c : cases) {
        auto v = View::make({0, 0, 10, 10});
        const auto to = [&] { v->setFrame({100, 0, 10, 10}); };
        if (c.repeats > 0) {
            View::beginAnimationsContext("case");
            View::setAnimationDuration(c.duration);
            View::setAnimationCurve(3);
            View::setAnimationRepeatCount(c.repeats);
            to();
            View::commitAnimations();
        } else {
            View::animateWithDurationDelayOptionsAnimationsCompletion(c.duration, c.delay, c.options, to, nullptr);
        }
        advance(c.at);
        const double x = v->presentation().center.x - 5;
        EXPECT_GE(x, c.low) << c.name;
        EXPECT_LE(x, c.high) << c.name;
        v->removeAllAnimations();
        EXPECT_EQ(v->presentation().center.x, 105) << c.name;  // removed: the model shows at once
        advance(0.001);
    }
}

TEST_F(MotionTest, AChangeInFlightStartsFromWhatIsShownAndAPlainSetEndsTheMove) {
    auto v = View::make({0, 0, 10, 10});
    View::animateWithDurationDelayOptionsAnimationsCompletion(
        1.0, 0, kLinear,
        [&] {
            v->setCenter({105, 5});
        },
        nullptr);
    advance(0.5);
    ASSERT_NEAR(v->presentation().center.x, 55, 1e-6);
    // A second animation takes over from where the view is shown.
    View::animateWithDurationDelayOptionsAnimationsCompletion(
        1.0, 0, kLinear,
        [&] {
            v->setCenter({5, 5});
        },
        nullptr);
    EXPECT_NEAR(v->presentation().center.x, 55, 1e-6);
    advance(0.5);
    EXPECT_NEAR(v->presentation().center.x, 30, 1e-6);
    // An alpha set in a block leaves the running move alone.
    View::animateWithDurationAnimations(1.0, [&] { v->setAlpha(0.5); });
    EXPECT_NEAR(v->presentation().center.x, 30, 1e-6);
    // The same value set again outside an animation changes nothing; another value shows at once.
    v->setCenter({5, 5});
    EXPECT_NEAR(v->presentation().center.x, 30, 1e-6);
    v->setCenter({205, 5});
    EXPECT_EQ(v->presentation().center.x, 205);
    EXPECT_GT(v->presentation().alpha, 0.5);  // the fade goes on
    advance(2);
    EXPECT_FALSE(v->isAnimating());
}

TEST_F(MotionTest, LayerAnimationsShowOverTheModelWhileTheyRun) {
    auto v = View::make({0, 0, 10, 10});
    auto grow = Animation::animationWithKeyPath("transform.scale");
    grow->setFromValue(0.0);
    grow->setToValue(1.0);
    grow->setDuration(1);
    grow->setBeginTime(0.5);
    v->addAnimationForKey(grow, "grow");
    auto blink = Animation::animationWithKeyPath("opacity");
    blink->setValues({1.0, 0.0, 1.0});
    blink->setDuration(2);
    v->addAnimationForKey(blink, "blink");
    auto slide = Animation::animationWithKeyPath("position");
    slide->setToValue(Point{105, 5});  // from the model's position
    slide->setDuration(2);
    v->addAnimationForKey(slide, "slide");
    EXPECT_TRUE(v->isAnimating());

    advance(0.25);  // the growth has not begun: the model's scale
    EXPECT_NEAR(scaleOf(v->presentation().transform), 1, 1e-6);
    EXPECT_NEAR(v->presentation().alpha, 0.75, 1e-6);
    advance(0.75);  // 1 s
    EXPECT_NEAR(scaleOf(v->presentation().transform), 0.5, 1e-6);
    EXPECT_NEAR(v->presentation().alpha, 0, 1e-6);
    EXPECT_NEAR(v->presentation().center.x, 55, 1e-6);
    EXPECT_EQ(v->transform(), AffineTransform::identity());  // the model is untouched
    EXPECT_EQ(v->alpha(), 1);
    v->removeAnimationForKey("slide");
    EXPECT_EQ(v->presentation().center.x, 5);
    advance(1.0);  // all ended: the model shows
    EXPECT_FALSE(v->isAnimating());
    EXPECT_EQ(v->presentation().transform, AffineTransform::identity());
    EXPECT_EQ(v->presentation().alpha, 1);
}

TEST_F(MotionTest, TheRendererDrawsTheShownState) {
    auto tree = View::make({0, 0, 100, 20});
    tree->setBackgroundColor(Color::whiteColor());
    auto box = View::make({0, 5, 10, 10});
    box->setBackgroundColor(Color::redColor());
    tree->addSubview(box);
    auto fading = View::make({90, 0, 10, 20});
    fading->setBackgroundColor(Color::blackColor());
    tree->addSubview(fading);
    View::animateWithDurationDelayOptionsAnimationsCompletion(
        1.0, 0, kLinear,
        [&] {
            box->setFrame({80, 5, 10, 10});
            fading->setAlpha(0);
        },
        nullptr);
    advance(0.5);
    const auto picture = ViewRenderer::renderView(*tree, 1);
    const auto red = [&](int x) { return picture->pixelAt(x, 10) == (Rgba{255, 0, 0, 255}); };
    EXPECT_FALSE(red(5));                        // the start
    EXPECT_TRUE(red(45));                        // half way: 40 to 50
    EXPECT_FALSE(red(85));                       // the end
    const Rgba half = picture->pixelAt(95, 10);  // half faded out, still drawn
    EXPECT_GT(half.r, 100);
    EXPECT_LT(half.r, 155);
    // Touches go by the model, as on the phone: where the box is going, not where it is drawn.
    EXPECT_EQ(tree->hitTest({85, 10}), box);
    EXPECT_EQ(tree->hitTest({45, 10}), tree);
}

// A view moving to where it comes to rest is told until it gets there (a picture taken before
// would show it part way): a block that ends, on a view in a window, from the end of its delay
// to its end; not one that repeats for ever, nor one on a view in no window.
TEST_F(MotionTest, AMoveToAnEndIsToldUntilItsEnd) {
    auto window = Window::make(Screen::mainScreen().bounds());
    window->makeKeyAndVisible();
    auto spinner = View::make({0, 0, 10, 10});
    auto marker = View::make({0, 0, 10, 10});
    window->addSubview(spinner);
    window->addSubview(marker);
    auto away = View::make({0, 0, 10, 10});
    auto& animator = Animator::shared();
    EXPECT_FALSE(animator.isMovingToAnEnd());
    View::animateWithDurationDelayOptionsAnimationsCompletion(
        0.5, 0, kLinear | Animator::kOptionRepeat,
        [&] {
            spinner->setCenter({50, 5});
        },
        nullptr);
    View::animateWithDurationAnimations(0.3, [&] { away->setCenter({50, 5}); });
    EXPECT_FALSE(animator.isMovingToAnEnd());

    View::animateWithDurationDelayOptionsAnimationsCompletion(
        0.3, 0.2, kLinear,
        [&] {
            marker->setCenter({50, 5});
        },
        nullptr);
    EXPECT_FALSE(animator.isMovingToAnEnd());
    double now = 0;
    for (const auto& [at, moving] : {std::pair{0.1, false}, std::pair{0.3, true}, std::pair{0.6, false}}) {
        advance(at - now);
        now = at;
        EXPECT_EQ(animator.isMovingToAnEnd(), moving) << at;  // in its delay, on its way, at rest
    }
    spinner->removeAllAnimations();
}

// The side menu's container slides its centre aside and back; the menu stays under the centre
// until the centre covers it again.
TEST_F(MotionTest, TheSideMenuSlidesTheCentreAsideAndBack) {
    auto centre = std::make_shared<ViewController>();
    auto menu = std::make_shared<ViewController>();
    auto side = SideMenuController::initWithRootViewController(centre);
    side->setLeftViewController(menu);
    auto window = Window::make(Screen::mainScreen().bounds());
    window->setRootViewController(side);
    window->makeKeyAndVisible();
    const double width = SideMenuController::kLeftRevealWidth;
    const double half = SideMenuController::kSlideSeconds / 2;

    side->showLeftController(true);
    EXPECT_EQ(centre->view()->frame().x(), width);  // the model at once
    EXPECT_EQ(centre->view()->presentation().center.x, 160);
    advance(half);
    EXPECT_NEAR(centre->view()->presentation().center.x, 160 + width / 2, 1e-6);
    advance(half);
    EXPECT_EQ(centre->view()->presentation().center.x, 160 + width);

    side->showRootController(true);
    EXPECT_EQ(centre->view()->frame().x(), 0);
    advance(half);
    EXPECT_NEAR(centre->view()->presentation().center.x, 160 + width / 2, 1e-6);
    EXPECT_EQ(menu->view()->superview(), side->view());  // still under the sliding centre
    advance(half);
    EXPECT_EQ(menu->view()->superview(), nullptr);
    EXPECT_EQ(centre->view()->presentation().center.x, 160);
}

}  // namespace
