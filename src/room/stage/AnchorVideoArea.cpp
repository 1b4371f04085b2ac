// The host video area: the paging video view with one page picture per slot, the arrows, the
// expanding bar (video, audio, favourite), the start-video button, the live badge, the
// one-time hint and the debate title strip; moving between slots by drag and arrow (private
// slots for VIP users only); the tap and the swipes on the video.
//
// Main thread only.

#include "room/stage/AnchorVideoArea.h"

#include "base/CAutoLock.h"
#include "core/models/Room.h"
#include "core/session/FileHelperAPI.h"
#include "core/session/UserStatus.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Utf8.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/composites/Carousel.h"
#include "platform/ui/composites/ExpandingButtonBar.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/gestures/SwipeGestureRecognizer.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/Screen.h"
#include "room/RoomSettingsKeys.h"
#include "room/ScreenHold.h"
#include "room/life/AnchorEntry.h"
#include "room/road/RoomEventRoad.h"
#include "room/road/RoomMediaState.h"
#include "room/road/RoomNotifications.h"
#include "room/road/RoomSession.h"
#include "room/screen/AnchorLayout.h"
#include "room/side/AnchorSide.h"
#include "room/stage/AnchorSeats.h"
#include "shell/ShellTexts.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>

namespace ui = platform::ui;

namespace {

// Builds the host video area and moves it between microphone slots in an endless ring. At rest the
// scroll view stands one page in, with m_avmainImage behind it showing the current picture. A drag
// or an arrow first has scrollViewwill lay the pictures around the current one; after the movement
// avScrollViewSetContentSet reads the side from the offset, steps m_currentPage and the shared
// g_nCurrentMicIndex, and returns the offset to rest. Globals of the microphone list are read and
// written under g_MicMutex, and clicks on the media buttons leave through m_calls.
constexpr int kPages = kMicSlotCount;
// Also the resting offset, so the layout, the side test and the scroll targets must all use this
// same value.
constexpr double kPageWidth = 320;
constexpr double kAreaHeight = 240;

// One value for the whole program, not one per video area, starting at half volume. It is atomic,
// so it can be read off the main thread.
std::atomic<double>& volume() {
    static std::atomic<double> v{0.5};
    return v;
}

std::shared_ptr<ui::Image> image(const char* name) { return ui::Image::imageNamed(name); }

// A copy taken under the lock; the shared index may have moved by the time the caller uses it.
int shownSlot() {
    CAutoLock lock(&g_MicMutex);
    return g_nCurrentMicIndex;
}

}  // namespace

AnchorVideoArea::AnchorVideoArea(const ScreenHold& screen, RoomSession& session, AnchorSide& side, AnchorLayout& layout,
                                 AnchorEntry& entry, AnchorSeats& seats)
    : m_screen(screen), m_session(session), m_side(side), m_layout(layout), m_entry(entry), m_seats(seats) {}

AnchorVideoArea::~AnchorVideoArea() {
    // A private-microphone alert still up goes with the screen.
    if (m_privateAlertView) {
        // The delegate is cleared first, so the dismissal reports no button press to a screen that
        // is going away.
        m_privateAlertView->setDelegate({});
        m_privateAlertView->dismissWithClickedButtonIndexAnimated(0, false);
    }
}

double AnchorVideoArea::musicPlayerVolume() { return volume().load(); }
void AnchorVideoArea::setMusicPlayerVolume(double v) { volume().store(std::clamp(v, 0.0, 1.0)); }

// True means the caller must stop; the toast has already told the user why.
bool AnchorVideoArea::refuseWhenElsewhere() {
    if (!m_entry.isLoginInOtherPlace()) return false;
    ui::Toast::showText(texts::kLoggedInElsewhere);
    return true;
}

bool AnchorVideoArea::vipRefused() { return !UserStatus::getGlobalUserStatus()->isVIP(); }

std::shared_ptr<ui::Button> AnchorVideoArea::areaButton(const ui::Rect& frame, const char* picture,
                                                        std::function<void()> action) {
    auto button = ui::Button::buttonWithType(ui::Button::Type::Custom);
    button->setFrame(frame);
    if (picture != nullptr) button->setImageForState(image(picture), ui::ControlStates::Normal);
    // The actions capture this part by plain pointer, so the weak screen reference is checked
    // first: a press after the screen has gone does nothing.
    button->addTarget(
        nullptr,
        [weak = m_screen.weak(), action = std::move(action)](const std::shared_ptr<ui::Control>&) {
            if (weak.lock()) action();
        },
        ui::ControlEvent::TouchUpInside);
    return button;
}

// The container is made first because the helpers add their views to it. The layout's name label
// should already be in the title view, or the level badge is created but not added anywhere.
void AnchorVideoArea::initAVPlayerView() {
    CORVINA_ASSERT_MAIN_THREAD();
    const double width = ui::Screen::mainScreen().bounds().size.width;
    m_avplayserView = ui::View::make(ui::Rect{0, 0, width, kAreaHeight});
    m_avplayserView->setBackgroundColor(ui::Color(0.20703125, 0.20703125, 0.2109375, 1));
    makePages();
    makeArrows();
    m_liveImageView = ui::ImageView::make(ui::Rect{10, 70, 53, 14});
    m_liveImageView->setImage(image("Briskolive.png"));
    m_avplayserView->addSubview(m_liveImageView);
    showHintOnce();
    makeExpandingBar();
    m_videoStartBtn = areaButton(ui::Rect{110, 90, 100, 100}, nullptr, [this] { m_calls.videoStartBtnClick(); });
    m_videoStartBtn->setBackgroundImageForState(image("VideoStartBtn.png"), ui::ControlStates::Normal);
    // Shown only while video is off. The button always exists, and AnchorStage fades it in and out
    // through its alpha.
    m_videoStartBtn->setAlpha(m_session.videoOpen ? 0 : 1);
    m_avplayserView->addSubview(m_videoStartBtn);
    makeTitleStrip();

    // The host's level beside his name in the title view.
    m_levelImageview = ui::ImageView::make(ui::Rect{0, 27, 16, 16});
    const auto& anthorName = m_layout.anthorName();
    if (anthorName && anthorName->superview()) anthorName->superview()->addSubview(m_levelImageview);
    placeLevelBadge();

    m_seats.initCarouselView(*m_avplayserView);
    // The carousel was added last and would cover these. Both arrow pictures are raised before
    // their buttons, so the buttons stay on top of them.
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{m_leftArrow, m_rightArrow, m_leftbtn,
                                                                          m_rightbtn, m_expandingBar})
        m_avplayserView->bringSubviewToFront(v);
    m_screen.view()->addSubview(m_avplayserView);
}

void AnchorVideoArea::makePages() {
    int seats[kMicSlotCount];
    {
        // The ids are copied so that the pictures are built without holding the lock.
        CAutoLock lock(&g_MicMutex);
        std::copy(std::begin(g_AnchorIDList), std::end(g_AnchorIDList), seats);
    }
    m_imgViewArray.clear();
    for (int k = 0; k < kPages; ++k) {
        auto page = ui::ImageView::make();
        // The loading picture needs both video switched on and a host in the slot, meaning an id
        // above 0; otherwise the empty picture is used.
        page->setImage(image(m_session.videoOpen && seats[k] > 0 ? "video_loading.png" : "video_Basket.png"));
        // The pages have no frame or parent yet; scrollViewwill gives them both at the first drag
        // or arrow press.
        m_imgViewArray.push_back(page);
    }
    m_currentPage = 0;

    m_avmainImage = ui::ImageView::make(ui::Rect{0, 0, kPageWidth, kAreaHeight});
    m_avmainImage->setImage(m_imgViewArray[0]->image());
    m_avplayserView->addSubview(m_avmainImage);
    // Kept behind the scroll view, so it shows through at rest and the pages cover it while they
    // move.
    m_avplayserView->sendSubviewToBack(m_avmainImage);

    m_avScrollView = ui::ScrollView::make(ui::Rect{0, 0, kPageWidth, kAreaHeight});
    m_avScrollView->setContentSize(ui::Size{kPageWidth * kPages, kAreaHeight});
    // Resting on the second page leaves room to move left even from the first slot.
    m_avScrollView->setContentOffset(ui::Point{kPageWidth, 0});
    m_avScrollView->setScrollEnabled(true);
    m_avScrollView->setPagingEnabled(true);
    m_avScrollView->setShowsHorizontalScrollIndicator(false);
    m_avScrollView->setScrollsToTop(false);
    // Held weakly by the view: while it asks, the screen (and so this part) stays.
    m_avScrollView->setDelegate(std::shared_ptr<ui::ScrollViewDelegate>(m_screen.lock(), this));
    const auto weak = m_screen.weak();
    m_avScrollView->addGestureRecognizer(ui::TapGestureRecognizer::make([this, weak](const auto&) {
        if (weak.lock()) singleTap();
    }));
    // One recognizer for each direction, each with its own copy of the flag, so the handler knows
    // which one fired.
    for (const bool up : {true, false})
        m_avScrollView->addGestureRecognizer(ui::SwipeGestureRecognizer::make(
            up ? ui::SwipeGestureRecognizer::Up : ui::SwipeGestureRecognizer::Down, [this, weak, up](const auto&) {
                if (weak.lock()) handleSwipeFrom(up);
            }));
    m_avplayserView->addSubview(m_avScrollView);
}

void AnchorVideoArea::makeArrows() {
    m_leftArrow = ui::ImageView::make(ui::Rect{-10, 170, 45, 70});
    m_leftArrow->setImage(image("left_arrow.png"));
    // A button without a picture over the arrow image in the same frame, so the image only draws
    // and the button takes the touch.
    m_leftbtn = areaButton(ui::Rect{-10, 170, 45, 70}, nullptr, [this] { leftArrowAction(); });
    m_rightArrow = ui::ImageView::make(ui::Rect{285, 170, 45, 70});
    m_rightArrow->setImage(image("right_arrow.png"));
    m_rightbtn = areaButton(ui::Rect{285, 170, 45, 70}, nullptr, [this] { rightArrowAction(); });
    for (const auto& v :
         std::initializer_list<std::shared_ptr<ui::View>>{m_leftArrow, m_leftbtn, m_rightArrow, m_rightbtn})
        m_avplayserView->addSubview(v);
}

void AnchorVideoArea::showHintOnce() {
    auto& defaults = platform::UserDefaults::standard();
    if (!defaults.objectForKey(settings::kHaveEverEnterRoom).isNull()) return;
    // Stored before the hint is built, so later visits return above even if this one is left
    // before the hint fades.
    defaults.setBoolForKey(true, settings::kHaveEverEnterRoom);
    defaults.synchronize();
    m_switchMicrophoneImageView = ui::ImageView::make(ui::Rect{200, 80, 100, 100});
    m_switchMicrophoneImageView->setImage(image("switchMicrophone.png"));
    m_avplayserView->addSubview(m_switchMicrophoneImageView);
    // Weak, so the waiting call does not keep the picture alive. The fade only makes it
    // transparent; it stays in the view.
    std::weak_ptr<ui::ImageView> hint = m_switchMicrophoneImageView;
    // Held under the screen, which cancels its delayed calls when it leaves.
    platform::RunLoop::main().performAfter(
        std::chrono::seconds(15),
        [hint] {
            if (auto shown = hint.lock()) ui::View::animateWithDurationAnimations(0.3, [shown] { shown->setAlpha(0); });
        },
        m_screen.owner(), "hideSwitchMicrophone");
}

void AnchorVideoArea::makeExpandingBar() {
    // The first pictures come from the session flags, so these should be settled before the bar is
    // built: AnchorStage::checkRoomVideoSet changes them without a redraw.
    m_videoButton = areaButton(ui::Rect{0, 0, 39, 39}, m_session.videoOpen ? "RN_VideoOpen.png" : "RN_VideoClose.png",
                               [this] { m_calls.videoButtonClick(); });
    m_audioButton = areaButton(ui::Rect{0, 0, 39, 39}, m_session.audioOpen ? "RN_AudioOpen.png" : "RN_AudioClose.png",
                               [this] { m_calls.audioButtonClick(); });
    m_collectButton = areaButton(ui::Rect{0, 0, 39, 39}, "RN_Collection.png", [this] { collectButtonClick(); });
    m_expandingBar = ui::ExpandingButtonBar::make(image("RN_Setting.png"), image("RN_Setting.png"),
                                                  image("RN_Setting_EX.png"), image("RN_Setting_EX.png"),
                                                  {m_videoButton, m_audioButton, m_collectButton}, ui::Point{298, 90});
    m_expandingBar->setSpin(true);
    // Shares ownership with the screen but points at this part, as for the scroll view's delegate.
    m_expandingBar->setDelegate(std::shared_ptr<ui::ExpandingButtonBarDelegate>(m_screen.lock(), this));
    m_avplayserView->addSubview(m_expandingBar);
}

void AnchorVideoArea::makeTitleStrip() {
    // 197 + 43 = 240, so the strip ends at the bottom edge of the area. It starts hidden, with an
    // empty title.
    m_briskoTitleBg = ui::View::make(ui::Rect{0, 197, 320, 43});
    m_briskoTitleBg->setBackgroundColor(ui::Color::colorWithPatternImage(image("BKTitleBackground.png")));
    m_briskoTitleBg->setHidden(true);
    m_briskoTitleLabel = ui::Label::make(ui::Rect{0, 18, 320, 25});
    m_briskoTitleLabel->setBackgroundColor(ui::Color::clearColor());
    m_briskoTitleLabel->setTextAlignment(ui::TextAlignment::Center);
    m_briskoTitleLabel->setTextColor(FileHelperAPI::colorWithHexString1("#c6c4c4"));
    m_briskoTitleLabel->setFont(ui::Font::systemFontOfSize(15));
    m_briskoTitleLabel->setText("");
    m_briskoTitleBg->addSubview(m_briskoTitleLabel);
    m_avplayserView->addSubview(m_briskoTitleBg);
}

// Works from the current frames and texts, so it has to be called again when either changes.
// Without a badge or a name label it does nothing.
void AnchorVideoArea::placeLevelBadge() {
    CORVINA_ASSERT_MAIN_THREAD();
    const auto& anthorName = m_layout.anthorName();
    const auto& fansLab = m_layout.fansLab();
    if (!m_levelImageview || !anthorName) return;
    // Just after the last text of the host's line (the name, or the fans count beside it): the
    // title view spans the bar, so its left end lies under the back button.
    const bool fans = fansLab && fansLab->frame().width() > 0 && !fansLab->text().empty();
    const ui::Label& last = fans ? *fansLab : *anthorName;
    const ui::Rect f = last.frame();
    // A text too long for its label is cut at the frame, so its width is capped there and the
    // badge does not drift past the label.
    const double text = std::min(f.width(), last.sizeThatFits(f.size).width);
    // The text is taken as centred in its label, so its right end is x + (width + text) / 2. With
    // x 60, width 200 and text 80 that is 200, and the 2 point gap puts the badge at 202.
    m_levelImageview->setFrame(ui::Rect{f.origin.x + (f.width() + text) / 2 + 2, 27, 16, 16});
}

// The start button, the hint and the title strip are not in this set. The pointers are empty until
// initAVPlayerView has run.
std::vector<std::shared_ptr<ui::View>> AnchorVideoArea::floatingControls() const {
    return {m_rightArrow, m_rightbtn, m_leftArrow, m_leftbtn, m_expandingBar, m_liveImageView};
}

// A page outside the array leaves the target's picture as it was.
void AnchorVideoArea::setPageImage(const std::shared_ptr<ui::ImageView>& target, int page) {
    if (target && page >= 0 && page < static_cast<int>(m_imgViewArray.size()))
        target->setImage(m_imgViewArray[page]->image());
}

// Places the pictures so that the current one is at position 1, the resting offset, with its
// neighbours on both sides. It can be repeated before each move, as pages already in the scroll
// view are only moved.
void AnchorVideoArea::scrollViewwill() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (m_currentPage > 12 || !m_avScrollView || m_imgViewArray.size() != static_cast<size_t>(kPages)) return;
    // Cleared so the resting picture does not show behind the moving pages;
    // avScrollViewSetContentSet sets it again when the move settles.
    m_avmainImage->setImage(nullptr);
    for (int k = 0; k < kPages; ++k) {
        // Position 0 gets the page before the current one and the rest follow in order, wrapping
        // round. On page 0 the positions start 12, 0, 1; on page 12 they start 11, 12, 0. The
        // literal 12 is used as the last index, so it must stay equal to kPages - 1.
        const int picture = k == 0 ? (m_currentPage == 0 ? 12 : m_currentPage - 1) : (m_currentPage + k - 1) % kPages;
        const auto& page = m_imgViewArray[picture];
        page->setFrame(ui::Rect{kPageWidth * k, 0, kPageWidth, kAreaHeight});
        if (page->superview().get() != m_avScrollView.get()) m_avScrollView->insertSubviewAtIndex(page, 0);
        m_avScrollView->sendSubviewToBack(page);
    }
}

// Settles a move for both drags and arrows. Only the side of the resting offset counts, not the
// distance: 640 is one step right and 0 one step left.
void AnchorVideoArea::avScrollViewSetContentSet() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!m_avScrollView) return;
    const double x = m_avScrollView->contentOffset().x;
    // Exactly at rest means the page did not change, so the picture is put back and the slot and
    // media are left alone.
    if (x == kPageWidth) {
        setPageImage(m_avmainImage, m_currentPage);
        platform::logf("current offset :{:f}", x);
    } else {
        const bool right = x > kPageWidth;
        platform::log(right ? "TurnRight" : "TurnLeft");
        // Steps by one and wraps: right from 12 gives 0, left from 0 gives 12.
        const auto step = [right](int n) { return right ? (n >= 12 ? 0 : n + 1) : (n <= 0 ? 12 : n - 1); };
        m_currentPage = step(m_currentPage);
        setPageImage(m_avmainImage, m_currentPage);
        {
            CAutoLock lock(&g_MicMutex);
            // The shared slot steps from its own value, not from m_currentPage, because other code
            // can set it under this lock.
            g_nCurrentMicIndex = step(g_nCurrentMicIndex);
        }
        // Called after the index has changed and the lock is released, so the media and the
        // carousel are refreshed for the new slot.
        m_calls.changAVView();
        m_seats.reloadCarouselOnMain();
    }
    // Done in both cases, so the next move again has a page on either side and is measured from
    // the same point.
    m_avScrollView->setContentOffset(ui::Point{kPageWidth, 0});
}

void AnchorVideoArea::scrollViewWillBeginDragging(ui::ScrollView&) {
    CORVINA_ASSERT_MAIN_THREAD();
    platform::log("scrollViewWillBeginDragging");
    scrollViewwill();
}

void AnchorVideoArea::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (refuseWhenElsewhere()) return;
    const int shown = shownSlot();
    const double x = scrollView.contentOffset().x;
    // Slots 0 to 2 are public. Without VIP a move right from slot 2 or beyond is refused, and so
    // is a move left from slot 0, which would wrap to slot 12. Moving left from slot 3 back to 2
    // is allowed.
    if (vipRefused() && ((shown >= 2 && x > kPageWidth) || (shown == 0 && x < kPageWidth))) {
        showPrivateAlertView();
        // Slides back to the resting page; neither m_currentPage nor the shared slot has been
        // changed at this point.
        scrollView.scrollRectToVisibleAnimated(ui::Rect{kPageWidth, 0, kPageWidth, kAreaHeight}, true);
        return;
    }
    m_screen.onMain([this] { avScrollViewSetContentSet(); });
}

// Direction is -1 for left and 1 for right; the arithmetic below relies on these values. Presses
// are ignored while the expanding bar is open.
void AnchorVideoArea::arrowAction(int direction) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (m_barOpen) return;
    if (refuseWhenElsewhere()) return;
    m_calls.floatAppear();
    // The last public slot is the edge towards the private ones on the right, the first on the left.
    if (shownSlot() == (direction < 0 ? 0 : 2) && vipRefused()) {
        showPrivateAlertView();
        return;
    }
    if (!m_avScrollView) return;
    m_screen.onMain([this] { scrollViewwill(); });
    // Left gives x = 0 and right gives x = 640, the pages on either side of the resting one at
    // 320.
    m_avScrollView->scrollRectToVisibleAnimated(ui::Rect{(1 + direction) * kPageWidth, 0, kPageWidth, kAreaHeight},
                                                true);
    if (direction < 0) platform::logf("acScrollView.contentset.x====={:f}", m_avScrollView->contentOffset().x);
    // An arrow move is settled by this delayed call. The wait has to cover the scroll animation,
    // because settling resets the offset and would cut the movement short.
    platform::RunLoop::main().performAfter(
        std::chrono::milliseconds(400),
        [this, weak = m_screen.weak()] {
            if (weak.lock()) avScrollViewSetContentSet();
        },
        m_screen.owner(), "avScrollViewSetContentSet");
    if (direction < 0) platform::log("leftArrowAction end.-----------");
}

void AnchorVideoArea::leftArrowAction() { arrowAction(-1); }

void AnchorVideoArea::rightArrowAction() { arrowAction(1); }

void AnchorVideoArea::showPrivateAlertView() {
    CORVINA_ASSERT_MAIN_THREAD();
    auto alert = ui::AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
        "", "该私麦仅对VIP以上等级用户免费开放", std::dynamic_pointer_cast<ui::AlertViewDelegate>(m_screen.lock()),
        "点击升级", {"确定"});
    alert->setTag(4002);
    // Kept so the destructor can take the alert down if the screen leaves first.
    m_privateAlertView = alert;
    // In landscape the screen is turned to portrait before the alert is shown.
    if (m_layout.isLandscape()) m_calls.rotateToPortrait();
    alert->show();
}

void AnchorVideoArea::singleTap() {
    CORVINA_ASSERT_MAIN_THREAD();
    // A tap shows the controls, or hides them while shown (the carousel in landscape).
    m_calls.toggleFloatControls();
    // The id is copied so that the lock is not held while the observers of the three notifications
    // run.
    int user = 0;
    {
        CAutoLock lock(&g_MicMutex);
        user = g_nAnchorUserid;
    }
    auto& center = platform::NotificationCenter::defaultCenter();
    // The observers get the id as decimal text, not as a number.
    const std::string id = fmt::format("{}", user);
    for (const char* name : {notification::kUpdateSelectPersonChatTool, notification::kUpdateSelectPersonGift,
                             notification::kUpdateSelectPersonColourBar})
        center.post(name, id);
}

// Moves the volume in steps of 0.05, so 0.5 becomes 0.55 or 0.45. Near the ends it goes straight
// to the limit: 0.97 becomes 1 and 0.03 becomes 0.
void AnchorVideoArea::handleSwipeFrom(bool up) {
    const double now = musicPlayerVolume();
    if (up)
        setMusicPlayerVolume(now > 0.95 ? 1.0 : now + 0.05);
    else
        setMusicPlayerVolume(now < 0.05 ? 0.0 : now - 0.05);
}

void AnchorVideoArea::collectButtonClick() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (refuseWhenElsewhere()) return;
    auto status = UserStatus::getGlobalUserStatus();
    if (status->isLogin() && !status->isGuest()) {
        // A missing user id is read as 0.
        const int64_t uid = platform::leadingInteger(status->userid().value_or("0"));
        auto room = status->enterRoom();
        const int64_t roomId = room ? room->roomId() : 0;
        platform::logf("uid======{}", uid);
        platform::logf("roomid======{}", roomId);
        // Without an entered room the ids are only logged and no request is sent.
        if (room) {
            auto& side = m_side;
            // The toast flag and the delegate are set before the request goes out, so the reply
            // finds both in place.
            side.setFavouriteToast(true);  // the user's own request: its reply shows
            room->setDelegate(side.favouriteDelegate());
            room->createFavoriteRoomSetRoomId(uid, roomId);
        }
    } else {
        ui::Toast::showText("游客不能收藏房间，请先登录");
    }
    // The bar closes after a request and after the guest message alike, but not when the account
    // is signed in elsewhere, which returned above.
    if (m_expandingBar) m_expandingBar->hideButtonsAnimated(true);
}

void AnchorVideoArea::expandingBarWillAppear(ui::ExpandingButtonBar&) {
    m_screen.onMain([this] { m_calls.floatAppear(); });
}

// Set only once the bar is fully open, and cleared only once it has gone; arrowAction reads it to
// ignore presses in between.
void AnchorVideoArea::expandingBarDidAppear(ui::ExpandingButtonBar&) { m_barOpen = true; }

void AnchorVideoArea::expandingBarDidDisappear(ui::ExpandingButtonBar&) { m_barOpen = false; }
