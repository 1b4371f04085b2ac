// Full-screen video: the floating controls over the host's video fade in on a touch and out
// 3 s later; turning the device sideways rotates the video area by 90 or 270 degrees, scales
// it by 4/3 over a black backdrop and shows the carousel in its larger layout, with a lock
// button that keeps the orientation shown.
//
// Main thread only.

#include "room/AnchorView.h"
#include "room/GiftView.h"
#include "room/LoudSpeaker.h"
#include "room/NoticeView.h"

#include "core/session/UserStatus.h"
#include "platform/foundation/Log.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/app/Screen.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/views/Carousel.h"
#include "platform/ui/views/ExpandingButtonBar.h"
#include "room/ChatToolView.h"
#include "room/chat/AnchorChatPanels.h"
#include "room/chat/AnchorInput.h"
#include "room/gifts/AnchorGifts.h"
#include "room/send/AnchorSendRoad.h"
#include "room/users/AnchorBars.h"

#include <chrono>
#include <cmath>

namespace ui = platform::ui;

namespace {

// This delay runs from the latest floatAppear, since that method cancels the pending hide before
// it schedules a new one.
constexpr auto kFloatHideDelay = std::chrono::seconds(3);
constexpr auto kLockButtonTime = std::chrono::seconds(3);
// This text is the key under which the delayed hide is scheduled and cancelled. viewWillDisappear
// cancels with the same text written out, so a change here has to be made there too, or the
// pending hide survives the screen's disappearing.
constexpr const char* kFloatWillHidden = "floatWillHidden";
// 4/3: a side of 240 points becomes 320 in the sideways picture.
constexpr float kLandscapeScale = 1.3333334f;
constexpr double kPi = 3.14159265358979323846;

std::shared_ptr<ui::Image> image(const char* name) { return ui::Image::imageNamed(name); }

}  // namespace

// Runs at each appearance, so the three parts test what already exists. The orientation
// subscription and the lock button are kept once made, while the backdrop is made anew if it has
// no superview.
void AnchorView::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    restoreStartLocation();
    if (!m_orientationNotifications) {
        // Asked once per screen, given back when the screen goes (on the main thread).
        ui::Device::currentDevice().beginGeneratingDeviceOrientationNotifications();
        auto& device = ui::Device::currentDevice();
        // The shared_ptr serves as a token: it does not own the device, and its deleter ends the
        // notifications instead of deleting anything. Dropping the last share therefore balances
        // the begin call above.
        m_orientationNotifications = std::shared_ptr<void>(static_cast<void*>(&device), [](void* d) {
            static_cast<ui::Device*>(d)->endGeneratingDeviceOrientationNotifications();
        });
        std::weak_ptr<AnchorView> weak = self();
        // The notification's own content is not used; the orientation is read from the device when
        // the handler runs. The weak pointer keeps the subscription from holding the screen alive.
        platform::NotificationCenter::defaultCenter().addObserver(
            ui::Device::OrientationDidChangeNotification, this, [weak](const platform::Notification&) {
                if (auto s = weak.lock())
                    s->orientationChanged(static_cast<int>(ui::Device::currentDevice().orientation()));
            });
    }
    // A backdrop still laid under the full-screen video stays in use.
    if (!m_blackView || !m_blackView->superview()) {
        // Made transparent and not yet added to the screen. rotation_av puts it under the video
        // for a sideways turn and takes it out again after the turn back to upright.
        m_blackView = ui::View::make(ui::Screen::mainScreen().bounds());
        m_blackView->setBackgroundColor(ui::Color::blackColor());
        m_blackView->setAlpha(0);
    }
    if (!m_lockButtonBg) {
        m_lockButtonBg = ui::View::make(ui::Rect{0, 0, 60, 60});
        m_lockButtonBg->setBackgroundColor(ui::Color::blackColor());
        m_lockButtonBg->setCornerRadius(3);
        m_lockButtonBg->setMasksToBounds(true);
        // Invisible until rotation_av raises it to 0.7; lockBtnHidden fades it back to 0.
        m_lockButtonBg->setAlpha(0);
        m_lockButtonBg->setCenter(ui::Point{160, 350});
        m_lockButton = ui::Button::buttonWithType(ui::Button::Type::Custom);
        m_lockButton->setFrame(ui::Rect{13.5, 13, 37, 33});
        // Has to follow the creation of m_lockButton, because setLockPictures returns without
        // effect while the button is null.
        setLockPictures(false);
        std::weak_ptr<AnchorView> weak = self();
        m_lockButton->addTarget(
            nullptr,
            [weak](const std::shared_ptr<ui::Control>&) {
                if (auto s = weak.lock()) s->lockAction();
            },
            ui::ControlEvent::TouchUpInside);
        m_lockButtonBg->addSubview(m_lockButton);
        view()->addSubview(m_lockButtonBg);
    }
}

// The picture shows the current state, not what a tap would do: the closed lock stands for a
// locked orientation.
void AnchorView::setLockPictures(bool locked) {
    if (!m_lockButton) return;
    m_lockButton->setImageForState(image(locked ? "lock_normal.png" : "unlock_normal.png"), ui::ControlStates::Normal);
    m_lockButton->setImageForState(image(locked ? "lock_press.png" : "unlock_press.png"),
                                   ui::ControlStates::Highlighted);
}

// Floating controls -------------------------------------------------------------------------

namespace {

// The block holds its own shares of the views and the bar, so they outlive the caller's list. Null
// entries are skipped, which lets callers pass controls that were not built. The bar has its own
// alpha because it is shown at 0.7 while the controls are shown at 1.
void fadeControls(const std::vector<std::shared_ptr<ui::View>>& controls, const std::shared_ptr<ui::NavigationBar>& bar,
                  double controlAlpha, double barAlpha) {
    ui::View::animateWithDurationAnimations(0.3, [controls, bar, controlAlpha, barAlpha] {
        if (bar) bar->setAlpha(barAlpha);
        for (const auto& v : controls)
            if (v) v->setAlpha(controlAlpha);
    });
}

}  // namespace

// Does nothing in landscape, where the lock button and its timer take over, so rotation_av must
// clear m_isLandscape before it asks for this.
void AnchorView::floatAppear() {
    if (m_isLandscape || !isInRoomView()) return;
    m_isShowFloatView = true;
    ui::Application::sharedApplication().setStatusBarHidden(false, true);
    auto navigation = navigationController();
    fadeControls({m_rightArrow, m_rightbtn, m_leftArrow, m_leftbtn, m_expandingBar, m_liveImageView, m_carousel},
                 navigation ? navigation->navigationBar() : nullptr, 1, 0.7);
    auto& loop = platform::RunLoop::main();
    // Cancelling first restarts the countdown: a second call 2 s after the first moves the hide
    // from 3 s to 5 s. Without it the older call would still hide the controls at 3 s.
    loop.cancelPerforms(this, kFloatWillHidden);
    std::weak_ptr<AnchorView> weak = self();
    loop.performAfter(
        kFloatHideDelay,
        [weak] {
            if (auto s = weak.lock()) s->floatWillHidden();
        },
        this, kFloatWillHidden);
}

void AnchorView::floatWillHidden() {
    onMain([](AnchorView& s) { s.floatHidden(); });
}

// Unlike floatAppear this has no landscape test, since rotation_av calls it just after setting
// m_isLandscape. While the right view is open it returns early and leaves both the controls and
// the flag as they are.
void AnchorView::floatHidden() {
    if (!isInRoomView() || m_isInRightView) return;
    m_isShowFloatView = false;
    ui::Application::sharedApplication().setStatusBarHidden(true, true);
    auto navigation = navigationController();
    fadeControls({m_rightArrow, m_rightbtn, m_leftArrow, m_leftbtn, m_expandingBar, m_carousel, m_liveImageView},
                 navigation ? navigation->navigationBar() : nullptr, 0, 0);
    if (m_expandingBar) m_expandingBar->hideButtonsAnimated(true);
    // A direct call, as from rotation_av, can come before the countdown ends; the delayed call is
    // dropped so that it does not hide a second time.
    platform::RunLoop::main().cancelPerforms(this, kFloatWillHidden);
}

void AnchorView::lockBtnShow() {
    m_isShowFloatView = true;
    // The old timer is stopped before its pointer is replaced, otherwise it would still fire and
    // hide the carousel before the new 3 s are over.
    if (m_lockBtnTimer) m_lockBtnTimer->invalidate();
    std::weak_ptr<AnchorView> weak = self();
    m_lockBtnTimer = platform::Timer::scheduled(kLockButtonTime, false, [weak](platform::Timer&) {
        if (auto s = weak.lock()) s->lockBtnHidden();
    });
    auto carousel = m_carousel;
    ui::View::animateWithDurationAnimations(0.3, [carousel] {
        if (carousel) carousel->setAlpha(1);
    });
}

// Reached when the timer runs out, 3 s after the last rotation_av or lockBtnShow. It fades the
// carousel and the lock together, then drops the timer so that no spent one stays behind.
void AnchorView::lockBtnHidden() {
    m_isShowFloatView = false;
    auto carousel = m_carousel;
    auto lock = m_lockButtonBg;
    ui::View::animateWithDurationAnimations(0.3, [carousel, lock] {
        if (carousel) carousel->setAlpha(0);
        if (lock) lock->setAlpha(0);
    });
    if (m_lockBtnTimer) m_lockBtnTimer->invalidate();
    m_lockBtnTimer.reset();
}

// Orientation -------------------------------------------------------------------------------

void AnchorView::orientationChanged(int orientation) {
    // A turn that arrives while either of these is showing is dropped, not stored; the video turns
    // at the next orientation change after that.
    if (m_isInRightView || m_sendRoad->isShowingSendWorldPropsView()) return;
    // Laying the device flat and lifting it the same way must not replay the rotation. With
    // m_nowOrientation 1, FaceUp sets the flag, and the following 1 matches, clears the flag and
    // returns. This relies on the enum's numbers agreeing with the 1, 3 and 4 that rotation_av
    // stores.
    if (m_lastOrientationIsFaceUp && orientation == m_nowOrientation) {
        m_lastOrientationIsFaceUp = false;
        return;
    }
    switch (static_cast<ui::DeviceOrientation>(orientation)) {
        case ui::DeviceOrientation::Portrait:
            rotation_av(0);
            break;
        case ui::DeviceOrientation::PortraitUpsideDown:
            rotation_av(180);
            break;
        case ui::DeviceOrientation::LandscapeLeft:
            rotation_av(90);
            break;
        case ui::DeviceOrientation::LandscapeRight:
            rotation_av(270);
            break;
        case ui::DeviceOrientation::FaceUp:
            // Lying flat says nothing about which way is up, so the picture stays as it is and
            // just the flag is noted.
            m_lastOrientationIsFaceUp = true;
            break;
        default:
            break;
    }
}

// Called for device turns and by lockAction on unlocking. Locked, it records the orientation and
// shows the lock button; unlocked, it picks the target places first, updates the state, and then
// animates everything in one block. The hide timer restarts on both paths.
void AnchorView::rotation_av(float angle) {
    if (m_lockBtnTimer) m_lockBtnTimer->invalidate();
    std::weak_ptr<AnchorView> weak = self();
    m_lockBtnTimer = platform::Timer::scheduled(kLockButtonTime, false, [weak](platform::Timer&) {
        if (auto s = weak.lock()) s->lockBtnHidden();
    });

    if (m_isLocked) {
        auto lock = m_lockButtonBg;
        ui::View::animateWithDurationAnimations(0.3, [lock] {
            if (lock) lock->setAlpha(0.7);
        });
        // Remembers where the device went so that unlocking can catch up. Locked at 3 and then
        // held upright, this stores 1, and lockAction later finds 1 against 3 and calls
        // rotation_av(0).
        if (angle == 0)
            m_lockOrientation = 1;
        else if (angle == 90)
            m_lockOrientation = 3;
        else if (angle == 270)
            m_lockOrientation = 4;
        return;
    }
    if (!m_avplayserView) return;
    view()->bringSubviewToFront(m_avplayserView);

    // The mode size is in pixels. 640 by 1136 is a screen 568 points high, whose middle is 284;
    // otherwise 480 points are assumed, with the middle at 240.
    const bool tall = ui::Screen::mainScreen().currentModeSize() == ui::Size{640, 1136};
    const double h = tall ? 284 : 240;
    const bool review = UserStatus::getGlobalUserStatus()->isCheck();
    ui::Point videoCentre, lockCentre;
    double scale = 1, backdrop = 0;
    if (angle == 90 || angle == 270) {
        videoCentre = ui::Point{160, h};
        scale = kLandscapeScale;
        // 100 and 220 both lie 60 points from the middle at 160. As the two turns are half a
        // circle apart, the button keeps the same place relative to the picture in both.
        lockCentre = angle == 90 ? ui::Point{100, h} : ui::Point{220, h};
        m_isLandscape = true;
        m_nowOrientation = angle == 90 ? 3 : 4;
        onMain([](AnchorView& s) { s.floatHidden(); });
        // The video was brought to the front above, so placing the backdrop right under it covers
        // the other views. It must be in the hierarchy before its fade starts.
        if (m_blackView) view()->insertSubviewBelowSubview(m_blackView, m_avplayserView);
        if (review && m_input->reportBtn()) m_input->reportBtn()->setHidden(true);
        backdrop = 1;
    } else if (angle == 0) {
        // Cleared before floatAppear is asked for, which returns at once while this is true.
        m_isLandscape = false;
        m_nowOrientation = 1;
        onMain([](AnchorView& s) { s.floatAppear(); });
        if (review && m_input->reportBtn()) m_input->reportBtn()->setHidden(false);
        videoCentre = ui::Point{160, 120};
        lockCentre = ui::Point{160, 350};
    } else {
        // An upside-down turn ends here: orientation state, layout and panels stay as they were.
        return;
    }

    // Has to come after the video is brought to the front, or the video would cover the button.
    if (m_lockButtonBg) view()->bringSubviewToFront(m_lockButtonBg);
    if (m_carousel) {
        if (m_isLandscape) {
            m_carousel->setType(ui::CarouselType::CoverFlow2);
            m_carousel->setFrame(ui::Rect{55, 120, 210, 120});
        } else {
            m_carousel->setType(ui::CarouselType::Linear);
            m_carousel->setFrame(ui::Rect{55, 180, 280, 50});
        }
        auto carousel = m_carousel;
        // The reload is posted to the main loop, after the new type and frame are set, and holds
        // its own share of the carousel.
        platform::RunLoop::main().perform([carousel] { carousel->reloadData(); });
    }

    m_bars->resignInputFields();
    m_whichTool = 0;
    m_isInRotateAnimation = true;

    const double radians = angle * kPi / 180;
    const ui::Size screen = ui::Screen::mainScreen().bounds().size;
    auto video = m_avplayserView;
    auto lock = m_lockButtonBg;
    auto black = m_blackView;
    ui::View::animateWithDurationDelayOptionsAnimationsCompletion(
        0.2, 0, 0,
        [this, video, lock, black, videoCentre, lockCentre, radians, scale, backdrop, screen] {
            video->setCenter(videoCentre);
            // The transform is built from scratch, so turns do not add up: 90 after 270 gives 90.
            // Angle 0 with scale 1 gives the identity and restores the upright picture.
            video->setTransform(ui::AffineTransform::makeRotation(radians).scale(scale, scale));
            if (lock) {
                lock->setCenter(lockCentre);
                // Rotated with the picture but not scaled, so the button stays 60 points wide.
                lock->setTransform(ui::AffineTransform::makeRotation(radians));
                lock->setAlpha(0.7);
            }
            if (black) black->setAlpha(backdrop);
            closeInputPanelsForRotation(screen.width, screen.height);
            m_chatPanels->moveMiddle(239.5, 268, screen.height - 268, false);
        },
        [weak, angle](bool) {
            auto s = weak.lock();
            if (!s) return;
            s->m_isInRotateAnimation = false;
            // The backdrop leaves the screen after its fade has finished, not before. Without a
            // superview it is replaced at the next viewDidAppear.
            if (angle == 0 && s->m_blackView) s->m_blackView->removeFromSuperview();
        });
}

// Called inside the rotation's animation block with the unrotated screen size. A top edge equal to
// the screen height, 568 for instance, puts a panel just out of sight.
void AnchorView::closeInputPanelsForRotation(double width, double height) {
    // Closed places below the screen: the three bars 0, H, W, 78, the emoticon panel 0, H, W,
    // 140 and the gift picker 0, H, W, 398.
    m_input->placeChatTool(height);
    m_bars->placeNoticeView(height);
    m_bars->placeLoudSpeakerTool(height);
    m_input->placeFace(height);
    if (const auto& picker = m_gifts->giftView()) picker->setFrame(ui::Rect{0, height, width, GiftView::kHeight});
}

void AnchorView::lockAction() {
    if (m_isLocked) {
        // Must be cleared before rotation_av is called below, which would otherwise take its
        // locked branch and turn nothing.
        m_isLocked = false;
        setLockPictures(false);
        if (m_lockOrientation != m_nowOrientation) {
            switch (m_lockOrientation) {
                case 1:
                    rotation_av(0);
                    break;
                case 2:
                    rotation_av(180);
                    break;
                case 3:
                    rotation_av(90);
                    break;
                case 4:
                    rotation_av(270);
                    break;
                default:
                    break;
            }
        }
    } else {
        m_isLocked = true;
        // Starting from the shown orientation means that unlocking without having turned the
        // device finds both equal and leaves the video alone.
        m_lockOrientation = m_nowOrientation;
        setLockPictures(true);
    }
}
