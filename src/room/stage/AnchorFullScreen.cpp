// Full-screen video: the floating controls over the host's video fade in on a touch and out
// 3 s later; turning the device sideways rotates the video area by 90 or 270 degrees, scales
// it by 4/3 over a black backdrop and shows the carousel in its larger layout, with a lock
// button that keeps the orientation shown.
//
// Main thread only.

#include "room/stage/AnchorFullScreen.h"

#include "core/session/UserStatus.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/composites/Carousel.h"
#include "platform/ui/composites/ExpandingButtonBar.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/Screen.h"
#include "room/ScreenHold.h"
#include "room/input/AnchorInput.h"
#include "room/road/RoomTool.h"
#include "room/screen/AnchorLayout.h"
#include "room/send/AnchorSendRoad.h"
#include "room/stage/AnchorSeats.h"
#include "room/stage/AnchorVideoArea.h"

#include <chrono>
#include <optional>

namespace ui = platform::ui;

namespace {

// Runs from the latest floatAppear, not from the first: each call there drops the pending hide
// before it schedules a new one.
constexpr auto kFloatHideDelay = std::chrono::seconds(3);
constexpr auto kLockButtonTime = std::chrono::seconds(3);
// Key of the delayed hide. Scheduling and both cancels must use this same key with the same owner,
// or a cancel would miss the pending call.
constexpr const char* kFloatWillHidden = "floatWillHidden";
// A quarter turn makes the 240-point side of the 320 x 240 video area run across the screen: 240 *
// 4/3 = 320, the full width of a 320-point screen, while the long side becomes about 427.
constexpr float kLandscapeScale = 1.3333334f;
constexpr double kPi = 3.14159265358979323846;

std::shared_ptr<ui::Image> image(const char* name) { return ui::Image::imageNamed(name); }

// The lists are captured by value, so the views live until the block has run. Null entries are
// allowed, since callers append the carousel without checking it.
void fadeControls(const std::vector<std::shared_ptr<ui::View>>& controls, const std::shared_ptr<ui::NavigationBar>& bar,
                  double controlAlpha, double barAlpha) {
    ui::View::animateWithDurationAnimations(0.3, [controls, bar, controlAlpha, barAlpha] {
        if (bar) bar->setAlpha(barAlpha);
        for (const auto& v : controls)
            if (v) v->setAlpha(controlAlpha);
    });
}

// Where a rotation puts the video area and the lock button, and what it shows.
struct Turn {
    // Centres are in the coordinates of the screen's upright view, which itself does not turn.
    ui::Point videoCentre, lockCentre;
    double scale = 1, backdrop = 0;
    bool landscape = false;
    // The code later kept in m_nowOrientation: 1 for 0 degrees, 3 for 90, 4 for 270.
    int orientation = 1;
};

// The turn to an angle of 0, 90 or 270 degrees (none for another angle).
std::optional<Turn> turnFor(float angle) {
    // The mode size is in pixels: 1136 pixels are 568 points at two pixels a point, so the middle
    // is 284. Every other size is taken as 480 points high, with its middle at 240.
    const bool tall = ui::Screen::mainScreen().currentModeSize() == ui::Size{640, 1136};
    const double h = tall ? 284 : 240;
    if (angle == 90 || angle == 270) {
        // The button sits 60 points to one side of the centre column x = 160, and on the opposite
        // side for the opposite turn. The two turns differ by 180 degrees, so for the viewer it
        // stays on the same side of the picture.
        const ui::Point lock = angle == 90 ? ui::Point{100, h} : ui::Point{220, h};
        return Turn{ui::Point{160, h}, lock, kLandscapeScale, 1, true, angle == 90 ? 3 : 4};
    }
    if (angle == 0) return Turn{ui::Point{160, 120}, ui::Point{160, 350}, 1, 0, false, 1};
    // 180 degrees ends here, so an upside-down device leaves the layout as it was.
    return std::nullopt;
}

// The video area (and the lock button) turn and scale to `turn` in a fifth of a second while the
// screen lays itself out again; the backdrop goes after a turn back upright.
void animateTurn(const Turn& turn, float angle, std::shared_ptr<ui::View> video, std::shared_ptr<ui::View> lock,
                 std::shared_ptr<ui::View> black, std::weak_ptr<ui::ViewController> weak, AnchorLayout& layout,
                 AnchorFullScreen& full) {
    const double radians = angle * kPi / 180;
    const ui::Size screen = ui::Screen::mainScreen().bounds().size;
    ui::View::animateWithDurationDelayOptionsAnimationsCompletion(
        0.2, 0, 0,
        [weak, &layout, video, lock, black, turn, radians, screen] {
            video->setCenter(turn.videoCentre);
            // The transform is built from scratch and not added to the current one, so going
            // straight from 90 to 270 degrees gives exactly 270, and angle 0 with scale 1 restores
            // the plain view.
            video->setTransform(ui::AffineTransform::makeRotation(radians).scale(turn.scale, turn.scale));
            if (lock) {
                lock->setCenter(turn.lockCentre);
                lock->setTransform(ui::AffineTransform::makeRotation(radians));
                // Each turn shows the button, an upright one too; the timer restarted in
                // rotation_av fades it out again.
                lock->setAlpha(0.7);
            }
            if (black) black->setAlpha(turn.backdrop);
            // The views are held by the block itself, but the layout is only a reference, so it is
            // used only if the screen still exists.
            if (weak.lock()) layout.layOutForRotation(screen.width, screen.height);
        },
        [weak, &layout, &full, angle](bool) {
            // Both references below are usable only while the screen lives, so this test must come
            // first.
            if (!weak.lock()) return;
            layout.setIsInRotateAnimation(false);
            const auto& black = full.blackView();
            // Taking the backdrop out of the view tree also tells the next screenDidAppear that it
            // may make a new one.
            if (angle == 0 && black) black->removeFromSuperview();
        });
}

}  // namespace

AnchorFullScreen::AnchorFullScreen(const ScreenHold& screen, RoomTool& tool, AnchorInput& input, AnchorLayout& layout,
                                   AnchorSendRoad& sendRoad, AnchorSeats& seats, AnchorVideoArea& videoArea)
    : m_screen(screen),
      m_tool(tool),
      m_input(input),
      m_layout(layout),
      m_sendRoad(sendRoad),
      m_seats(seats),
      m_videoArea(videoArea) {}

AnchorFullScreen::~AnchorFullScreen() {
    // The timer's block holds a plain this, so it must not fire once this object is gone.
    if (m_lockBtnTimer) m_lockBtnTimer->invalidate();
}

// May run at every appearance: each part is guarded, so a repeat adds no second observer, no
// second lock button and no second backdrop under a video still in full screen.
void AnchorFullScreen::screenDidAppear() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!m_orientationNotifications) {
        // Asked once per screen, given back when the screen goes (on the main thread).
        auto& device = ui::Device::currentDevice();
        device.beginGeneratingDeviceOrientationNotifications();
        // The pointer owns nothing but the duty to end the notifications: its deleter makes the
        // call that balances the begin above, on reset or on destruction. Being non-null, it also
        // marks the observer as registered.
        m_orientationNotifications = std::shared_ptr<void>(static_cast<void*>(&device), [](void* d) {
            static_cast<ui::Device*>(d)->endGeneratingDeviceOrientationNotifications();
        });
        platform::NotificationCenter::defaultCenter().addObserver(
            ui::Device::OrientationDidChangeNotification, m_screen.owner(),
            [this, weak = m_screen.weak()](const platform::Notification&) {
                if (weak.lock()) orientationChanged(static_cast<int>(ui::Device::currentDevice().orientation()));
            });
    }
    // A backdrop still laid under the full-screen video stays in use.
    if (!m_blackView || !m_blackView->superview()) {
        m_blackView = ui::View::make(ui::Screen::mainScreen().bounds());
        m_blackView->setBackgroundColor(ui::Color::blackColor());
        // Stays invisible until a sideways turn inserts it below the video and animateTurn raises
        // its alpha to 1.
        m_blackView->setAlpha(0);
    }
    if (!m_lockButtonBg) makeLockButton();
}

void AnchorFullScreen::stopOrientationNotifications() {
    CORVINA_ASSERT_MAIN_THREAD();
    // A screen off display (hung up) turns no more: screenDidAppear asks again.
    platform::NotificationCenter::defaultCenter().removeObserversOf(m_screen.owner(),
                                                                    ui::Device::OrientationDidChangeNotification);
    // Must be cleared along with the observer: if it stayed set, the next screenDidAppear would
    // skip registering and turns would go unnoticed.
    m_orientationNotifications.reset();
}

void AnchorFullScreen::makeLockButton() {
    m_lockButtonBg = ui::View::make(ui::Rect{0, 0, 60, 60});
    m_lockButtonBg->setBackgroundColor(ui::Color::blackColor());
    m_lockButtonBg->setCornerRadius(3);
    m_lockButtonBg->setMasksToBounds(true);
    m_lockButtonBg->setAlpha(0);
    // The same point as the upright lockCentre in turnFor, so the first upright turn does not move
    // the button.
    m_lockButtonBg->setCenter(ui::Point{160, 350});
    m_lockButton = ui::Button::buttonWithType(ui::Button::Type::Custom);
    m_lockButton->setFrame(ui::Rect{13.5, 13, 37, 33});
    setLockPictures(false);
    m_lockButton->addTarget(
        nullptr,
        [this, weak = m_screen.weak()](const std::shared_ptr<ui::Control>&) {
            if (weak.lock()) lockAction();
        },
        ui::ControlEvent::TouchUpInside);
    m_lockButtonBg->addSubview(m_lockButton);
    m_screen.view()->addSubview(m_lockButtonBg);
}

// Both states change together, so a press shows the picture that belongs to the current lock
// state.
void AnchorFullScreen::setLockPictures(bool locked) {
    if (!m_lockButton) return;
    m_lockButton->setImageForState(image(locked ? "lock_normal.png" : "unlock_normal.png"), ui::ControlStates::Normal);
    m_lockButton->setImageForState(image(locked ? "lock_press.png" : "unlock_press.png"),
                                   ui::ControlStates::Highlighted);
}

// Floating controls -------------------------------------------------------------------------

void AnchorFullScreen::floatAppear() {
    CORVINA_ASSERT_MAIN_THREAD();
    // rotation_av therefore has to clear the landscape flag before it asks for the controls after
    // a turn back upright.
    if (m_layout.isLandscape() || !m_layout.isInRoomView()) return;
    // One flag serves both modes: the floating controls set and clear it here and in floatHidden,
    // the landscape carousel in lockBtnShow and lockBtnHidden.
    m_isShowFloatView = true;
    ui::Application::sharedApplication().setStatusBarHidden(false, true);
    auto navigation = m_screen.controller().navigationController();
    auto controls = m_videoArea.floatingControls();
    controls.push_back(m_seats.carousel());
    fadeControls(controls, navigation ? navigation->navigationBar() : nullptr, 1, 0.7);
    auto& loop = platform::RunLoop::main();
    // Held under the screen, which cancels them when it goes off display.
    loop.cancelPerforms(m_screen.owner(), kFloatWillHidden);
    // With the earlier call cancelled, at most one hide is pending: a touch at 0 s and another at
    // 2 s hide the controls at 5 s.
    loop.performAfter(
        kFloatHideDelay,
        [this, weak = m_screen.weak()] {
            if (weak.lock()) floatWillHidden();
        },
        m_screen.owner(), kFloatWillHidden);
}

void AnchorFullScreen::floatWillHidden() {
    m_screen.onMain([this] { floatHidden(); });
}

void AnchorFullScreen::floatHidden() {
    CORVINA_ASSERT_MAIN_THREAD();
    // On this early return nothing changes: the flag, the alphas and any pending hide stay as they
    // are.
    if (!m_layout.isInRoomView() || m_layout.isInRightView()) return;
    m_isShowFloatView = false;
    ui::Application::sharedApplication().setStatusBarHidden(true, true);
    auto navigation = m_screen.controller().navigationController();
    auto controls = m_videoArea.floatingControls();
    controls.push_back(m_seats.carousel());
    fadeControls(controls, navigation ? navigation->navigationBar() : nullptr, 0, 0);
    if (const auto& bar = m_videoArea.expandingBar()) bar->hideButtonsAnimated(true);
    // A hide made before the delay is over, as by a sideways turn, would otherwise be followed by
    // a second one.
    platform::RunLoop::main().cancelPerforms(m_screen.owner(), kFloatWillHidden);
}

void AnchorFullScreen::restartLockButtonTimer() {
    // Dropping the reference would not be a sure stop; the old timer is invalidated so that it
    // cannot hide the button early.
    if (m_lockBtnTimer) m_lockBtnTimer->invalidate();
    m_lockBtnTimer =
        platform::Timer::scheduled(kLockButtonTime, false, [this, weak = m_screen.weak()](platform::Timer&) {
            if (weak.lock()) lockBtnHidden();
        });
}

// Fades in the carousel only. The lock button's alpha is raised by turns, in animateTurn or
// keepLockedAngle.
void AnchorFullScreen::lockBtnShow() {
    CORVINA_ASSERT_MAIN_THREAD();
    m_isShowFloatView = true;
    restartLockButtonTimer();
    auto carousel = m_seats.carousel();
    ui::View::animateWithDurationAnimations(0.3, [carousel] {
        if (carousel) carousel->setAlpha(1);
    });
}

void AnchorFullScreen::lockBtnHidden() {
    CORVINA_ASSERT_MAIN_THREAD();
    m_isShowFloatView = false;
    auto carousel = m_seats.carousel();
    auto lock = m_lockButtonBg;
    ui::View::animateWithDurationAnimations(0.3, [carousel, lock] {
        if (carousel) carousel->setAlpha(0);
        if (lock) lock->setAlpha(0);
    });
    // Needed when the hide is called directly, before the 3 s have passed.
    stopLockButtonTimer();
}

void AnchorFullScreen::stopLockButtonTimer() {
    if (m_lockBtnTimer) m_lockBtnTimer->invalidate();
    m_lockBtnTimer.reset();
}

// Orientation -------------------------------------------------------------------------------

void AnchorFullScreen::orientationChanged(int orientation) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (m_layout.isInRightView() || m_sendRoad.isShowingSendWorldPropsView()) return;
    // Lifting the device from flat back to the orientation already shown needs no turn. Shown 3,
    // then face up, then 3 again: the last event is swallowed here. Shown 3, face up, then 1 goes
    // on to the switch.
    if (m_lastOrientationIsFaceUp && orientation == m_nowOrientation) {
        m_lastOrientationIsFaceUp = false;
        return;
    }
    switch (static_cast<ui::DeviceOrientation>(orientation)) {
        case ui::DeviceOrientation::Portrait: rotation_av(0); break;
        case ui::DeviceOrientation::PortraitUpsideDown: rotation_av(180); break;
        case ui::DeviceOrientation::LandscapeLeft: rotation_av(90); break;
        case ui::DeviceOrientation::LandscapeRight: rotation_av(270); break;
        case ui::DeviceOrientation::FaceUp: m_lastOrientationIsFaceUp = true; break;
        default: break;
    }
}

// Picks the layout from the landscape flag, so rotation_av calls it only after setting that flag.
void AnchorFullScreen::layOutCarousel() {
    const auto& carousel = m_seats.carousel();
    if (!carousel) return;
    if (m_layout.isLandscape()) {
        carousel->setType(ui::CarouselType::CoverFlow2);
        carousel->setFrame(ui::Rect{55, 120, 210, 120});
    } else {
        carousel->setType(ui::CarouselType::Linear);
        carousel->setFrame(ui::Rect{55, 180, 280, 50});
    }
    // The reload is left to the main run loop, and the block's own copy of the pointer keeps the
    // carousel alive until then.
    platform::RunLoop::main().perform([carousel] { carousel->reloadData(); });
}

void AnchorFullScreen::keepLockedAngle(float angle) {
    auto lock = m_lockButtonBg;
    ui::View::animateWithDurationAnimations(0.3, [lock] {
        if (lock) lock->setAlpha(0.7);
    });
    // An angle of 180 matches no branch and keeps the code remembered before.
    if (angle == 0)
        m_lockOrientation = 1;
    else if (angle == 90)
        m_lockOrientation = 3;
    else if (angle == 270)
        m_lockOrientation = 4;
}

void AnchorFullScreen::rotation_av(float angle) {
    CORVINA_ASSERT_MAIN_THREAD();
    // Comes before the lock test, so the button shown by a locked turn also gets its 3 s.
    restartLockButtonTimer();
    if (m_isLocked) {
        keepLockedAngle(angle);
        return;
    }
    const auto video = m_videoArea.avplayserView();
    if (!video) return;
    // Raised before the backdrop goes in just below it, so that the backdrop covers the rest of
    // the screen; the report and lock buttons are raised again afterwards, or the video would
    // cover them.
    m_screen.view()->bringSubviewToFront(video);
    const std::optional<Turn> turn = turnFor(angle);
    if (!turn) return;
    // Set before the calls below, because floatAppear and layOutCarousel both read it.
    m_layout.setIsLandscape(turn->landscape);
    m_nowOrientation = turn->orientation;
    if (turn->landscape) {
        m_screen.onMain([this] { floatHidden(); });
        if (m_blackView) m_screen.view()->insertSubviewBelowSubview(m_blackView, video);
    } else {
        m_screen.onMain([this] { floatAppear(); });
    }
    const auto& report = m_input.reportBtn();
    if (UserStatus::getGlobalUserStatus()->isCheck() && report) report->setHidden(turn->landscape);
    if (report) m_screen.view()->bringSubviewToFront(report);  // over the video area, raised above
    if (m_lockButtonBg) m_screen.view()->bringSubviewToFront(m_lockButtonBg);
    layOutCarousel();

    m_layout.resignInputFieldsForRotation();
    m_tool.set(RoomTool::Chat);
    // Stays set until animateTurn's completion clears it.
    m_layout.setIsInRotateAnimation(true);

    animateTurn(*turn, angle, video, m_lockButtonBg, m_blackView, m_screen.weak(), m_layout, *this);
}

void AnchorFullScreen::lockAction() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!m_isLocked) {
        m_isLocked = true;
        // Starting from the orientation shown means that unlocking without having turned the
        // device changes nothing.
        m_lockOrientation = m_nowOrientation;
        setLockPictures(true);
        return;
    }
    // Cleared before any rotation_av call below, which would otherwise take the locked path and
    // only remember the angle.
    m_isLocked = false;
    setLockPictures(false);
    if (m_lockOrientation == m_nowOrientation) return;
    // Catches up with the last turn made while locked: locked at 1 and then turned to 3, the
    // screen stays upright until the unlock, which runs rotation_av(90).
    switch (m_lockOrientation) {
        case 1: rotation_av(0); break;
        case 2: rotation_av(180); break;
        case 3: rotation_av(90); break;
        case 4: rotation_av(270); break;
        default: break;
    }
}
