// Full-screen video: turning the device rotates and scales the video area, what keeps it
// from turning (face up, the right-hand panel, the world-prop dialog, the lock), review mode's
// report button, and the floating controls' fade.
#include "room/RoomTestSupport.h"

#include "core/session/UserStatus.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/composites/Carousel.h"
#include "platform/ui/composites/ExpandingButtonBar.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/testing/UiTesting.h"
#include "platform/ui/views/Screen.h"
#include "room/input/AnchorInput.h"
#include "room/life/AnchorLeave.h"
#include "room/screen/AnchorLayout.h"
#include "room/send/AnchorSendRoad.h"
#include "room/stage/AnchorFullScreen.h"
#include "room/stage/AnchorVideoArea.h"

#include <cmath>
#include <vector>

namespace ui = platform::ui;
using ui::DeviceOrientation;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Puts the room screen `anchor` into a navigation controller before each test and drains, so every
// test starts on a shown portrait room. No time is advanced here, so the 3 s countdown begun on
// entry still has its full run ahead. The device is one shared object, so the destructor turns it
// back to portrait; otherwise the next test in the process would start sideways.
struct FullScreenTest : roomtest::RoomScreenTest {
    FullScreenTest() {
        nav = showInNavigation(anchor);
        drain();
    }
    ~FullScreenTest() override { ui::Device::currentDevice().setOrientation(DeviceOrientation::Portrait); }

    // Reports a new device orientation and lets the room react, without moving the clock. A
    // rotation begun by this call is therefore still under way when it returns, which lets tests
    // look at `isInRotateAnimation()` before they call `settleAnimation`.
    void turn(DeviceOrientation orientation) {
        ui::Device::currentDevice().setOrientation(orientation);
        drain();
    }
    // Ends the rotation animation and whatever it queued.
    void settleAnimation() {
        // The step must outlast the rotation. It also uses up 0.25 s of any running 3 s hide
        // timer, which matters when a test adds up times.
        advance(0.25);
        drain();
    }
    // The transform expected for a turned video area. The scale is the same on both axes, so the
    // order of rotating and scaling makes no difference. For 90 degrees and 4/3 it gives a and d
    // of about 0, b = 4/3 and c = -4/3.
    static ui::AffineTransform turned(double degrees, double scale) {
        return ui::AffineTransform::makeRotation(degrees * kPi / 180).scale(scale, scale);
    }

    // Kept so that tests can reach the navigation bar, push other screens and see which screen is
    // on top.
    std::shared_ptr<ui::NavigationController> nav;
};

// Compares only the rotation and scale part of two transforms; the translation is not looked at,
// so tests check the position through `center()`. The tolerance is needed because the cosine of 90
// degrees computed from kPi is tiny but not exactly 0.
void expectNear(const ui::AffineTransform& a, const ui::AffineTransform& b) {
    EXPECT_NEAR(a.a, b.a, 1e-6);
    EXPECT_NEAR(a.b, b.b, 1e-6);
    EXPECT_NEAR(a.c, b.c, 1e-6);
    EXPECT_NEAR(a.d, b.d, 1e-6);
}

}  // namespace

TEST_F(FullScreenTest, LandscapeTurnsScalesAndCentresTheVideoArea) {
    // `h` is half the screen's height, where the video's centre must land: 568 / 2 = 284 and 480 /
    // 2 = 240. `lockX` lies 60 points to either side of the midline at 160, so 100 for one
    // landscape and 220 for the other. `shown` is the number `nowOrientation()` must report;
    // portrait reports 1.
    struct Case {
        ui::Size screen;
        DeviceOrientation orientation;
        double degrees, h, lockX;
        int shown;
    };
    const std::vector<Case> cases = {
        {{320, 568}, DeviceOrientation::LandscapeLeft, 90, 284, 100, 3},
        {{320, 568}, DeviceOrientation::LandscapeRight, 270, 284, 220, 4},
        {{320, 480}, DeviceOrientation::LandscapeLeft, 90, 240, 100, 3},
    };
    for (const auto& c : cases) {
        // The sum tells the rows apart in a failure message: 374, 554 and 330.
        SCOPED_TRACE(c.degrees + c.h);
        // The size has to be in place before the turn, since the expected landscape centre follows
        // from it.
        ui::Screen::mainScreen().setSize(c.screen);
        turn(c.orientation);
        auto video = anchor->avplayserView();
        EXPECT_TRUE(anchor->layout().isLandscape());
        EXPECT_EQ(anchor->fullScreen().nowOrientation(), c.shown);
        EXPECT_EQ(video->center(), ui::Point(160, c.h));
        expectNear(video->transform(), turned(c.degrees, 4.0 / 3));
        // For a rotation with uniform scale, a² + b² is the scale squared whatever the angle, here
        // (4/3)² = 16/9. This checks the size apart from the direction of the turn.
        EXPECT_NEAR(video->transform().a * video->transform().a + video->transform().b * video->transform().b, 16.0 / 9,
                    1e-5);
        EXPECT_EQ(anchor->fullScreen().lockButtonBg()->center(), ui::Point(c.lockX, c.h));
        // The black view belongs to the room's view only while in landscape; after the turn back
        // it must have no superview.
        EXPECT_EQ(anchor->fullScreen().blackView()->superview(), anchor->view());
        EXPECT_EQ(anchor->fullScreen().blackView()->alpha(), 1);
        EXPECT_EQ(anchor->carousel()->type(), ui::CarouselType::CoverFlow2);
        EXPECT_EQ(anchor->carousel()->frame(), ui::Rect(55, 120, 210, 120));
        // Has to be checked before the clock moves, because `settleAnimation` ends the rotation.
        EXPECT_TRUE(anchor->layout().isInRotateAnimation());
        settleAnimation();
        EXPECT_FALSE(anchor->layout().isInRotateAnimation());

        // Going back to portrait undoes each landscape change and gives the next row the same
        // starting point, so its turn is a real change of orientation.
        turn(DeviceOrientation::Portrait);
        settleAnimation();
        EXPECT_FALSE(anchor->layout().isLandscape());
        EXPECT_EQ(anchor->fullScreen().nowOrientation(), 1);
        EXPECT_EQ(video->center(), ui::Point(160, 120));
        expectNear(video->transform(), ui::AffineTransform::identity());
        EXPECT_EQ(anchor->fullScreen().lockButtonBg()->center(), ui::Point(160, 350));
        EXPECT_FALSE(anchor->fullScreen().blackView()->superview());
        EXPECT_EQ(anchor->carousel()->type(), ui::CarouselType::Linear);
        EXPECT_EQ(anchor->carousel()->frame(), ui::Rect(55, 180, 280, 50));
    }
}

TEST_F(FullScreenTest, UpsideDownOnlyRestartsTheLockButtonsTimer) {
    // Copied before the turn, because the room replaces its timer and the comparison below needs
    // the old one.
    const auto before = anchor->fullScreen().lockBtnTimer();
    turn(DeviceOrientation::PortraitUpsideDown);
    // Stops the test here on a null timer, since `isValid()` is called through it below.
    ASSERT_TRUE(anchor->fullScreen().lockBtnTimer());
    EXPECT_NE(anchor->fullScreen().lockBtnTimer(), before);
    EXPECT_TRUE(anchor->fullScreen().lockBtnTimer()->isValid());
    EXPECT_FALSE(anchor->layout().isLandscape());
    EXPECT_FALSE(anchor->layout().isInRotateAnimation());
    expectNear(anchor->avplayserView()->transform(), ui::AffineTransform::identity());
    // Three seconds later the lock button and carousel fade out.
    advance(3.0);
    drain();
    // A timer that has fired is also let go, so null means that no countdown is running.
    EXPECT_FALSE(anchor->fullScreen().lockBtnTimer());
}

TEST_F(FullScreenTest, LyingFlatAndBackDoesNotTurnAgain) {
    turn(DeviceOrientation::LandscapeLeft);
    // The first rotation must be over, or the later check that no animation is running could not
    // tell an old one from a new one.
    settleAnimation();
    const auto timer = anchor->fullScreen().lockBtnTimer();
    turn(DeviceOrientation::FaceUp);
    turn(DeviceOrientation::LandscapeLeft);
    EXPECT_EQ(anchor->fullScreen().lockBtnTimer(), timer);  // no rotation started
    EXPECT_FALSE(anchor->layout().isInRotateAnimation());
    // The next change turns as usual.
    turn(DeviceOrientation::Portrait);
    EXPECT_FALSE(anchor->layout().isLandscape());
}

TEST_F(FullScreenTest, NothingTurnsWhileThePanelOrTheWorldPropDialogIsOpen) {
    // The room learns about the right-hand panel through this notification alone; the test opens
    // no real panel. The "state" entry carries "open" or "close".
    platform::NotificationCenter::defaultCenter().post("NotiChangeIsRightViewState", std::any(),
                                                       platform::Value::dictionary({{"state", "open"}}));
    turn(DeviceOrientation::LandscapeLeft);
    EXPECT_FALSE(anchor->layout().isLandscape());
    platform::NotificationCenter::defaultCenter().post("NotiChangeIsRightViewState", std::any(),
                                                       platform::Value::dictionary({{"state", "close"}}));
    anchor->sendRoad().setIsShowingSendWorldPropsView(true);
    // Uses the other landscape so that the device really changes again. That the room is still in
    // portrait afterwards also shows that closing the panel did not make up for the turn missed
    // while it was open.
    turn(DeviceOrientation::LandscapeRight);
    EXPECT_FALSE(anchor->layout().isLandscape());
    anchor->sendRoad().setIsShowingSendWorldPropsView(false);
    turn(DeviceOrientation::LandscapeLeft);
    EXPECT_TRUE(anchor->layout().isLandscape());
}

TEST_F(FullScreenTest, ALockHeldInLandscapeAndReleasedInPortraitTurnsBack) {
    turn(DeviceOrientation::LandscapeLeft);
    settleAnimation();
    // The same button locks and unlocks; its picture shows the state reached, not the one a tap
    // would bring.
    anchor->fullScreen().lockButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_TRUE(anchor->fullScreen().isLocked());
    EXPECT_EQ(anchor->fullScreen().lockButton()->imageForState(ui::ControlStates::Normal)->name(), "lock_normal.png");
    turn(DeviceOrientation::Portrait);
    settleAnimation();
    EXPECT_TRUE(anchor->layout().isLandscape());  // held
    // While locked, the room stores the new orientation instead of applying it. The value 1 is the
    // number `nowOrientation()` gives for portrait.
    EXPECT_EQ(anchor->fullScreen().lockOrientation(), 1);
    EXPECT_EQ(anchor->fullScreen().lockButtonBg()->alpha(), 0.7);

    // Unlocking applies the stored orientation by itself. The device is already upright, so no
    // further orientation change arrives to start this turn.
    anchor->fullScreen().lockButton()->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_FALSE(anchor->fullScreen().isLocked());
    EXPECT_EQ(anchor->fullScreen().lockButton()->imageForState(ui::ControlStates::Normal)->name(), "unlock_normal.png");
    settleAnimation();
    EXPECT_FALSE(anchor->layout().isLandscape());
    expectNear(anchor->avplayserView()->transform(), ui::AffineTransform::identity());
}

// The button stands on the video area, where a tap reaches it, also after a turn and back, and
// covers none of the area's own buttons (the settings column open).
TEST_F(FullScreenTest, InReviewModeTheReportButtonHidesInLandscape) {
    // The fixture has already shown the room by now, so the test sets the review flag late and
    // unhides the button itself.
    UserStatus::getGlobalUserStatus()->setIsCheck(true);
    const auto& report = anchor->input().reportBtn();
    report->setHidden(false);
    EXPECT_TRUE(ui::UiTesting::isHittable(report)) << "covered by the video area";
    auto& area = anchor->videoArea();
    // Opened without animation so that the column has its final frame when the overlaps are
    // measured.
    area.expandingBar()->showButtonsAnimated(false);
    // The button and the area's controls can sit in different superviews, so all frames are
    // converted to the room view's coordinates before they are compared.
    const ui::Rect reportFrame = report->convertRectToView(report->bounds(), anchor->view().get());
    const std::vector<std::shared_ptr<ui::View>> buttons = {
        area.leftbtn(),     area.rightbtn(),      area.videoStartBtn(), area.videoButton(),
        area.audioButton(), area.collectButton(), area.expandingBar()};
    for (const auto& button : buttons)
        EXPECT_FALSE(reportFrame.intersects(button->convertRectToView(button->bounds(), anchor->view().get())))
            << button->className() << " under the report button";
    turn(DeviceOrientation::LandscapeRight);
    // The button hides as soon as the turn starts and comes back as soon as the turn back starts.
    // Whether a tap reaches it is checked only once the video area has finished moving.
    EXPECT_TRUE(report->isHidden());
    settleAnimation();
    turn(DeviceOrientation::Portrait);
    EXPECT_FALSE(report->isHidden());
    settleAnimation();
    EXPECT_TRUE(ui::UiTesting::isHittable(report)) << "covered by the video area";
}

TEST_F(FullScreenTest, TheFloatingControlsHideThreeSecondsAfterTheLastAppearance) {
    auto bar = nav->navigationBar();
    auto& app = ui::Application::sharedApplication();
    anchor->fullScreen().floatAppear();
    EXPECT_TRUE(anchor->fullScreen().isShowFloatView());
    EXPECT_EQ(bar->alpha(), 0.7);
    EXPECT_EQ(anchor->carousel()->alpha(), 1);
    EXPECT_FALSE(app.isStatusBarHidden());
    advance(2.0);
    drain();
    // A second call must restart the countdown, not leave the first one running. At 2.0 + 2.5 =
    // 4.5 s the first would have run out long ago, but only 2.5 s have passed since this call, so
    // the controls still show. Another 0.6 s makes 3.1 s and they are gone.
    anchor->fullScreen().floatAppear();
    advance(2.5);
    drain();
    EXPECT_TRUE(anchor->fullScreen().isShowFloatView());
    EXPECT_EQ(bar->alpha(), 0.7);
    advance(0.6);
    drain();
    EXPECT_FALSE(anchor->fullScreen().isShowFloatView());
    EXPECT_EQ(bar->alpha(), 0);
    EXPECT_EQ(anchor->carousel()->alpha(), 0);
    EXPECT_TRUE(app.isStatusBarHidden());
}

// Entering shows the floating controls and hides them, the navigation bar and the status bar
// by themselves 3 s later; leaving the screen gives the navigation bar back.
TEST_F(FullScreenTest, TheControlsShownOnEntryHideByThemselves) {
    auto bar = nav->navigationBar();
    auto& app = ui::Application::sharedApplication();
    EXPECT_TRUE(anchor->fullScreen().isShowFloatView());
    EXPECT_EQ(bar->alpha(), 0.7);
    EXPECT_FALSE(app.isStatusBarHidden());
    EXPECT_TRUE(bar->isTranslucent());
    advance(3.0);
    drain();
    EXPECT_FALSE(anchor->fullScreen().isShowFloatView());
    EXPECT_EQ(bar->alpha(), 0);
    EXPECT_EQ(anchor->carousel()->alpha(), 0);
    EXPECT_TRUE(app.isStatusBarHidden());
    // The navigation bar is shared by all screens of the stack, so the room must undo its
    // transparency and fade when another screen covers it. The checks follow without a drain, so
    // this has to happen during the push.
    nav->pushViewControllerAnimated(std::make_shared<ui::ViewController>(), false);
    EXPECT_FALSE(bar->isTranslucent());
    EXPECT_EQ(bar->alpha(), 1);
    EXPECT_FALSE(app.isStatusBarHidden());
}

// A hung-up room is off display: turning the device leaves its portrait layout alone, and
// taken up again it turns once more.
TEST_F(FullScreenTest, AHungUpRoomDoesNotTurn) {
    // Puts a plain screen below the room, so that hanging up has somewhere to return to.
    nav->setViewControllersAnimated({std::make_shared<ui::ViewController>(), anchor}, false);
    drain();
    ASSERT_EQ(nav->topViewController(), anchor);
    // Remembered while the room is still on display, to compare with after the device has turned
    // without it.
    const ui::Rect portrait = anchor->avplayserView()->frame();
    anchor->leave().HangUp();
    drain();
    ASSERT_NE(nav->topViewController(), anchor);
    turn(DeviceOrientation::LandscapeLeft);
    settleAnimation();
    EXPECT_FALSE(anchor->layout().isLandscape());
    EXPECT_FALSE(anchor->layout().isInRotateAnimation());
    EXPECT_EQ(anchor->avplayserView()->frame(), portrait);
    expectNear(anchor->avplayserView()->transform(), ui::AffineTransform::identity());
    // The device goes upright before the same room object is pushed again, so that the next
    // landscape is a fresh change the room can react to.
    turn(DeviceOrientation::Portrait);
    nav->pushViewControllerAnimated(anchor, false);
    drain();
    turn(DeviceOrientation::LandscapeLeft);
    EXPECT_TRUE(anchor->layout().isLandscape());
    settleAnimation();
}

// In portrait the bars fade out over 0.3 s once their 3 s are up, and a tap through the
// window where a person sees the video — also where the faded navigation bar lies — brings them
// back (and a tap on the video hides them again).
TEST_F(FullScreenTest, TheBarsFadeOutAndATapWhereTheyWereBringsThemBack) {
    auto bar = nav->navigationBar();
    auto& app = ui::Application::sharedApplication();
    advance(3.0);
    drain();
    ASSERT_FALSE(anchor->fullScreen().isShowFloatView());
    // `alpha()` holds the final value at once, while `presentation()` gives what is on the display
    // during the animation. The fade runs from 0.7 to 0, and easing in and out is symmetric, so
    // half the time gives half the value: 0.35.
    EXPECT_EQ(bar->alpha(), 0);
    EXPECT_NEAR(bar->presentation().alpha, 0.7, 1e-6);  // the fade starts
    advance(0.15);
    EXPECT_NEAR(bar->presentation().alpha, 0.35, 1e-6);  // half way (ease in and out)
    // Brings the total to 0.35 s, past the end of the 0.3 s fade.
    advance(0.2);
    drain();
    EXPECT_EQ(bar->presentation().alpha, 0);
    // Taps a person makes, a moment apart.
    const auto tap = [&](ui::Point p) {
        EXPECT_TRUE(ui::UiTesting::tapAt(nav->view(), p));
        drain();
        advance(0.5);
        drain();
    };
    // Where the faded bar lies, then in the video's middle; the shown bar itself takes a tap.
    for (const ui::Point p : {ui::Point{160, 40}, ui::Point{160, 150}}) {
        tap(p);
        EXPECT_TRUE(anchor->fullScreen().isShowFloatView()) << ui::toString(p);
        EXPECT_EQ(bar->alpha(), 0.7);
        EXPECT_FALSE(app.isStatusBarHidden());
        tap({160, 150});
        EXPECT_FALSE(anchor->fullScreen().isShowFloatView()) << ui::toString(p);
    }
}

TEST_F(FullScreenTest, ATapOnTheVideoShowsOrHidesTheControls) {
    ASSERT_TRUE(anchor->fullScreen().isShowFloatView());  // shown on entry
    // Calls the tap's handler directly, without a hit test, to check the switching alone. It
    // alternates: shown on entry, then hidden, shown and hidden again.
    anchor->videoArea().singleTap();
    EXPECT_FALSE(anchor->fullScreen().isShowFloatView());
    anchor->videoArea().singleTap();
    EXPECT_TRUE(anchor->fullScreen().isShowFloatView());
    anchor->videoArea().singleTap();
    EXPECT_FALSE(anchor->fullScreen().isShowFloatView());
    // In landscape the tap shows the carousel for three seconds.
    turn(DeviceOrientation::LandscapeLeft);
    settleAnimation();
    // The controls were hidden before the turn, so this tap has to show them.
    anchor->videoArea().singleTap();
    EXPECT_TRUE(anchor->fullScreen().isShowFloatView());
    EXPECT_EQ(anchor->carousel()->alpha(), 1);
    advance(3.0);
    drain();
    EXPECT_FALSE(anchor->fullScreen().isShowFloatView());
    EXPECT_EQ(anchor->carousel()->alpha(), 0);
}
