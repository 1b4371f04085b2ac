// The host video area and the microphone slots: the paging video view with one page picture
// per slot, the arrows, the carousel of the thirteen slots with each host's picture, the
// expanding bar (video, audio, favourite), the start-video button, the live badge, the
// one-time hint and the debate title strip; moving between slots by drag, arrow and
// carousel (private slots for VIP users only); the tap and the swipes on the video.
//
// Main thread only.

#include "room/AnchorView.h"

#include "base/CAutoLock.h"
#include "core/models/Room.h"
#include "core/session/FileHelperAPI.h"
#include "core/session/UserStatus.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Utf8.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/composites/Carousel.h"
#include "platform/ui/composites/ExpandingButtonBar.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/controls/WebImageView.h"
#include "platform/ui/gestures/SwipeGestureRecognizer.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/views/Image.h"
#include "platform/ui/views/Screen.h"
#include "protocol/room/CRoomInfo.h"
#include "protocol/room/CUserInfo.h"
#include "protocol/room/RoomSocket.h"
#include "room/RoomEventRoad.h"
#include "room/RoomMediaState.h"
#include "room/RoomNotifications.h"
#include "room/side/AnchorSide.h"
#include "room/stage/AnchorStage.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <random>

namespace ui = platform::ui;

namespace {

constexpr const char* kElsewhereToast = " 您的帐号在另一地点重复登录，请退出房间后重新进入房间";
// One page per slot, 13 in all, so the literal 12 used below is the last page and the last slot.
constexpr int kPages = kMicSlotCount;
constexpr double kPageWidth = 320;
constexpr double kAreaHeight = 240;
// Tags by which carouselViewForItemAtIndex finds the parts of a recycled item view again; each
// must be unique within the item.
constexpr int kPictureTag = 1;
constexpr int kShineTag = 2;
constexpr int kSlotLabelTag = 3;
constexpr int kNameLabelTag = 4;

// One volume for the whole process, starting at 0.5. Being a local static, it is built at first
// use and outlives any single room screen.
std::atomic<double>& volume() {
    static std::atomic<double> v{0.5};
    return v;
}

std::shared_ptr<ui::Image> image(const char* name) { return ui::Image::imageNamed(name); }

// With a null picture the button stays transparent; the arrows use that to lay a touch area over a
// separate image.
std::shared_ptr<ui::Button> imageButton(const ui::Rect& frame, const char* picture) {
    auto button = ui::Button::buttonWithType(ui::Button::Type::Custom);
    button->setFrame(frame);
    if (picture != nullptr) button->setImageForState(image(picture), ui::ControlStates::Normal);
    return button;
}

}  // namespace

// The video area's delegate answers, handed to the room screen (held by it; holds it weakly).
class AnchorVideoAreaAdapter final : public ui::ScrollViewDelegate,
                                     public ui::CarouselDataSource,
                                     public ui::CarouselDelegate,
                                     public ui::ExpandingButtonBarDelegate {
public:
    explicit AnchorVideoAreaAdapter(std::weak_ptr<AnchorView> owner) : m_owner(std::move(owner)) {}

    void scrollViewWillBeginDragging(ui::ScrollView& view) override {
        if (auto s = m_owner.lock()) s->scrollViewWillBeginDragging(view);
    }
    void scrollViewDidEndDecelerating(ui::ScrollView& view) override {
        if (auto s = m_owner.lock()) s->scrollViewDidEndDecelerating(view);
    }

    int numberOfItemsInCarousel(ui::Carousel&) override { return kMicSlotCount; }
    // Answers depend on the orientation at the time of the call, so the carousel has to be
    // reloaded after a rotation to pick them up.
    int numberOfVisibleItemsInCarousel(ui::Carousel&) override { return landscape() ? 3 : 4; }
    int numberOfPlaceholdersInCarousel(ui::Carousel&) override { return landscape() ? 3 : 4; }
    std::shared_ptr<ui::View> carouselViewForItemAtIndexReusingView(ui::Carousel&, int index,
                                                                    std::shared_ptr<ui::View> view) override {
        if (auto s = m_owner.lock()) return s->carouselViewForItemAtIndex(index, std::move(view));
        return view;
    }
    std::shared_ptr<ui::View> carouselPlaceholderViewAtIndexReusingView(ui::Carousel&, int,
                                                                        std::shared_ptr<ui::View> view) override {
        // Built like an item view, without a slot of its own.
        if (auto s = m_owner.lock()) return s->carouselViewForItemAtIndex(-1, std::move(view));
        return view;
    }
    // Five points wider than the item views, which are 150 or 60 wide, and so leaves a gap between
    // neighbours.
    double carouselItemWidth(ui::Carousel&) override { return landscape() ? 155 : 65; }
    bool carouselShouldWrap(ui::Carousel&, bool) override { return true; }
    double carouselItemAlphaForOffset(ui::Carousel&, double offset) override {
        // Fades with the distance from the centre on either side: offset 0 gives 1, offset 0.25 or
        // -0.25 gives 0.75, and a distance of 1 or more gives 0.
        return 1.0 - std::clamp(std::fabs(offset), 0.0, 1.0);
    }
    // Scrolling the carousel asks for the controls again, through the call that fits the
    // orientation.
    void carouselDidScroll(ui::Carousel&) override {
        if (auto s = m_owner.lock())
            s->onMain([](AnchorView& v) {
                if (v.isLandscape())
                    v.lockBtnShow();
                else
                    v.floatAppear();
            });
    }
    void carouselDidSelectItemAtIndex(ui::Carousel&, int index) override {
        if (auto s = m_owner.lock()) s->carouselDidSelectItemAtIndex(index);
    }

    void expandingBarWillAppear(ui::ExpandingButtonBar&) override {
        if (auto s = m_owner.lock()) s->onMain([](AnchorView& v) { v.floatAppear(); });
    }
    void expandingBarDidAppear(ui::ExpandingButtonBar&) override {
        // While this is set, both arrow actions return at once, so a tap meant for the open bar
        // cannot change the slot.
        if (auto s = m_owner.lock()) s->m_barOpen = true;
    }
    void expandingBarDidDisappear(ui::ExpandingButtonBar&) override {
        if (auto s = m_owner.lock()) s->m_barOpen = false;
    }

private:
    // Counts as portrait once the screen is gone, so the carousel still gets usable sizes.
    bool landscape() const {
        auto s = m_owner.lock();
        return s && s->isLandscape();
    }
    std::weak_ptr<AnchorView> m_owner;
};

double AnchorView::musicPlayerVolume() { return volume().load(); }
// Clamped here, so no caller can store a volume outside 0 to 1.
void AnchorView::setMusicPlayerVolume(double v) { volume().store(std::clamp(v, 0.0, 1.0)); }

// Returns true when the caller must stop, and has then already told the user why.
bool AnchorView::refuseWhenElsewhere() {
    if (!isLoginInOtherPlace()) return false;
    ui::Toast::showText(kElsewhereToast);
    return true;
}

// Unlike refuseWhenElsewhere it shows nothing; callers add showPrivateAlertView themselves, some
// after a further test on the slot.
bool AnchorView::vipRefused() { return !UserStatus::getGlobalUserStatus()->isVIP(); }

// Builds the area from back to front: the still picture, the paging view, arrows, badge, bar,
// start button and title strip. The carousel is made near the end because it brings the arrows and
// the bar in front of itself.
void AnchorView::initAVPlayerView() {
    // Made first, since the paging view, the expanding bar and the carousel all take it as their
    // delegate.
    m_videoAreaAdapter = std::make_shared<AnchorVideoAreaAdapter>(self());
    const double width = ui::Screen::mainScreen().bounds().size.width;
    m_avplayserView = ui::View::make(ui::Rect{0, 0, width, kAreaHeight});
    m_avplayserView->setBackgroundColor(ui::Color(0.20703125, 0.20703125, 0.2109375, 1));

    int seats[kMicSlotCount];
    {
        // The table is copied under the lock, so the page pictures below are chosen from one
        // consistent state.
        CAutoLock lock(&g_MicMutex);
        std::copy(std::begin(g_AnchorIDList), std::end(g_AnchorIDList), seats);
    }
    m_imgViewArray.clear();
    for (int k = 0; k < kPages; ++k) {
        auto page = ui::ImageView::make();
        // The loading picture promises a video, so it needs both the switch on and a host in the
        // slot; otherwise the page shows the other picture.
        page->setImage(image(g_bVideoOpen && seats[k] > 0 ? "video_loading.png" : "video_Basket.png"));
        m_imgViewArray.push_back(page);
    }
    m_currentPage = 0;

    m_avmainImage = ui::ImageView::make(ui::Rect{0, 0, kPageWidth, kAreaHeight});
    // This image lies behind the paging view and shows the current page whenever the pages
    // themselves are not laid out over it.
    m_avmainImage->setImage(m_imgViewArray[0]->image());
    m_avplayserView->addSubview(m_avmainImage);
    m_avplayserView->sendSubviewToBack(m_avmainImage);

    m_avScrollView = ui::ScrollView::make(ui::Rect{0, 0, kPageWidth, kAreaHeight});
    m_avScrollView->setContentSize(ui::Size{kPageWidth * kPages, kAreaHeight});
    // The resting position is the second page, not the first: offset 0 is the previous slot, 320
    // the current one and 640 the next. avScrollViewSetContentSet returns here after each move.
    m_avScrollView->setContentOffset(ui::Point{kPageWidth, 0});
    m_avScrollView->setScrollEnabled(true);
    m_avScrollView->setPagingEnabled(true);
    m_avScrollView->setShowsHorizontalScrollIndicator(false);
    m_avScrollView->setScrollsToTop(false);
    m_avScrollView->setDelegate(m_videoAreaAdapter);
    // The gesture and button handlers below take this weak reference; a strong one would tie the
    // screen to views that it owns itself.
    std::weak_ptr<AnchorView> weak = self();
    m_avScrollView->addGestureRecognizer(ui::TapGestureRecognizer::make([weak](const auto&) {
        if (auto s = weak.lock()) s->singleTap();
    }));
    m_avScrollView->addGestureRecognizer(
        ui::SwipeGestureRecognizer::make(ui::SwipeGestureRecognizer::Up, [weak](const auto&) {
            if (auto s = weak.lock()) s->handleSwipeFrom(true);
        }));
    m_avScrollView->addGestureRecognizer(
        ui::SwipeGestureRecognizer::make(ui::SwipeGestureRecognizer::Down, [weak](const auto&) {
            if (auto s = weak.lock()) s->handleSwipeFrom(false);
        }));
    m_avplayserView->addSubview(m_avScrollView);

    m_leftArrow = ui::ImageView::make(ui::Rect{-10, 170, 45, 70});
    m_leftArrow->setImage(image("left_arrow.png"));
    // Same frame as the arrow image and added after it, so it lies on top and takes the touch.
    m_leftbtn = imageButton(ui::Rect{-10, 170, 45, 70}, nullptr);
    m_leftbtn->addTarget(
        nullptr,
        [weak](const std::shared_ptr<ui::Control>&) {
            if (auto s = weak.lock()) s->leftArrowAction();
        },
        ui::ControlEvent::TouchUpInside);
    m_rightArrow = ui::ImageView::make(ui::Rect{285, 170, 45, 70});
    m_rightArrow->setImage(image("right_arrow.png"));
    m_rightbtn = imageButton(ui::Rect{285, 170, 45, 70}, nullptr);
    m_rightbtn->addTarget(
        nullptr,
        [weak](const std::shared_ptr<ui::Control>&) {
            if (auto s = weak.lock()) s->rightArrowAction();
        },
        ui::ControlEvent::TouchUpInside);
    for (const auto& v :
         std::initializer_list<std::shared_ptr<ui::View>>{m_leftArrow, m_leftbtn, m_rightArrow, m_rightbtn})
        m_avplayserView->addSubview(v);

    m_liveImageView = ui::ImageView::make(ui::Rect{10, 70, 53, 14});
    m_liveImageView->setImage(image("Briskolive.png"));
    m_avplayserView->addSubview(m_liveImageView);

    auto& defaults = platform::UserDefaults::standard();
    // A missing key means that no room has been entered before. It is written before the hint
    // appears, so the next room screen does not show the hint again.
    if (defaults.objectForKey("HaveEverEnterRoom").isNull()) {
        defaults.setBoolForKey(true, "HaveEverEnterRoom");
        defaults.synchronize();
        m_switchMicrophoneImageView = ui::ImageView::make(ui::Rect{200, 80, 100, 100});
        m_switchMicrophoneImageView->setImage(image("switchMicrophone.png"));
        m_avplayserView->addSubview(m_switchMicrophoneImageView);
        // Fades the hint out after 15 seconds. The screen may have closed by then, so both the
        // screen and the hint are tested first.
        platform::RunLoop::main().performAfter(
            std::chrono::seconds(15),
            [weak] {
                auto s = weak.lock();
                if (!s || !s->m_switchMicrophoneImageView) return;
                auto hint = s->m_switchMicrophoneImageView;
                ui::View::animateWithDurationAnimations(0.3, [hint] { hint->setAlpha(0); });
            },
            this, "hideSwitchMicrophone");
    }

    m_videoButton = imageButton(ui::Rect{0, 0, 39, 39}, g_bVideoOpen ? "RN_VideoOpen.png" : "RN_VideoClose.png");
    m_videoButton->addTarget(
        nullptr,
        [weak](const std::shared_ptr<ui::Control>&) {
            if (auto s = weak.lock()) s->stage().videoButtonClick();
        },
        ui::ControlEvent::TouchUpInside);
    m_audioButton = imageButton(ui::Rect{0, 0, 39, 39}, g_bAudioOpen ? "RN_AudioOpen.png" : "RN_AudioClose.png");
    m_audioButton->addTarget(
        nullptr,
        [weak](const std::shared_ptr<ui::Control>&) {
            if (auto s = weak.lock()) s->stage().audioButtonClick();
        },
        ui::ControlEvent::TouchUpInside);
    m_collectButton = imageButton(ui::Rect{0, 0, 39, 39}, "RN_Collection.png");
    m_collectButton->addTarget(
        nullptr,
        [weak](const std::shared_ptr<ui::Control>&) {
            if (auto s = weak.lock()) s->collectButtonClick();
        },
        ui::ControlEvent::TouchUpInside);
    // The bar takes the three buttons just made, so they have to exist before it.
    m_expandingBar = ui::ExpandingButtonBar::make(image("RN_Setting.png"), image("RN_Setting.png"),
                                                  image("RN_Setting_EX.png"), image("RN_Setting_EX.png"),
                                                  {m_videoButton, m_audioButton, m_collectButton}, ui::Point{298, 90});
    m_expandingBar->setSpin(true);
    m_expandingBar->setDelegate(m_videoAreaAdapter);
    m_avplayserView->addSubview(m_expandingBar);

    m_videoStartBtn = imageButton(ui::Rect{110, 90, 100, 100}, nullptr);
    m_videoStartBtn->setBackgroundImageForState(image("VideoStartBtn.png"), ui::ControlStates::Normal);
    m_videoStartBtn->addTarget(
        nullptr,
        [weak](const std::shared_ptr<ui::Control>&) {
            if (auto s = weak.lock()) s->stage().videoStartBtnClick();
        },
        ui::ControlEvent::TouchUpInside);
    // Visibility is kept in the alpha value, the same one that closeRoomVideo and openRoomVideo
    // animate; hiding the button another way would not fit with them.
    m_videoStartBtn->setAlpha(g_bVideoOpen ? 0 : 1);
    m_avplayserView->addSubview(m_videoStartBtn);

    // Sits on the lower edge of the area (197 + 43 = 240) and stays hidden until a title is to be
    // shown.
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

    // The host's level beside his name in the title view.
    m_levelImageview = ui::ImageView::make(ui::Rect{0, 27, 16, 16});
    // The badge joins the view that holds the name, so that view must exist already; otherwise the
    // badge is created but not added anywhere.
    if (m_anthorName && m_anthorName->superview()) m_anthorName->superview()->addSubview(m_levelImageview);
    placeLevelBadge();

    initCarouselView();
    view()->addSubview(m_avplayserView);
}

// Puts the badge two points behind the visible text, not behind the label's frame, which can be
// much wider. Has to be called again when the name or the fans count changes.
void AnchorView::placeLevelBadge() {
    if (!m_levelImageview || !m_anthorName) return;
    // Just after the last text of the host's line (the name, or the fans count beside it): the
    // title view spans the bar, so its left end lies under the back button.
    const bool fans = m_fansLab && m_fansLab->frame().width() > 0 && !m_fansLab->text().empty();
    const ui::Label& last = fans ? *m_fansLab : *m_anthorName;
    const ui::Rect f = last.frame();
    // Limited to the frame's width, because longer text is cut off there and the badge should
    // follow the visible end.
    const double text = std::min(f.width(), last.sizeThatFits(f.size).width);
    // The sum assumes centred text. For a label at x 100, 120 wide, with 60 points of text, the
    // text ends at 100 + (120 + 60) / 2 = 190 and the badge starts at 192.
    m_levelImageview->setFrame(ui::Rect{f.origin.x + (f.width() + text) / 2 + 2, 27, 16, 16});
}

void AnchorView::initCarouselView() {
    {
        CAutoLock lock(&g_MicMutex);
        // Empties the ten private slots, 3 to 12, and leaves the public seats 0 to 2 alone. Hosts
        // on private microphones are entered afterwards by dealPrivatePhone.
        for (int i = 3; i < kMicSlotCount; ++i) g_AnchorIDList[i] = 0;
    }
    m_carousel = ui::Carousel::make(ui::Rect{55, 180, 280, 50});
    m_carousel->setType(ui::CarouselType::Custom);
    m_carousel->setDataSource(m_videoAreaAdapter);
    m_carousel->setDelegate(m_videoAreaAdapter);
    m_avplayserView->addSubview(m_carousel);
    // The data source has to be set by now, since the reload asks it for the items.
    m_carousel->reloadData();
    // The carousel was added last and would cover these controls where they overlap.
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{m_leftArrow, m_rightArrow, m_leftbtn,
                                                                          m_rightbtn, m_expandingBar})
        m_avplayserView->bringSubviewToFront(v);
}

// Ignores a missing view or a page outside the list, so callers can pass their page number without
// a test.
void AnchorView::setPageImage(const std::shared_ptr<ui::ImageView>& target, int page) {
    if (target && page >= 0 && page < static_cast<int>(m_imgViewArray.size()))
        target->setImage(m_imgViewArray[page]->image());
}

// Lays the thirteen pictures out as a ring that starts one before the current page, so a drag can
// go either way, past the last slot as well. Called before a drag, before an arrow's scroll and
// after a private slot changes.
void AnchorView::scrollViewwill() {
    // The picture list must be complete, because the loop indexes all 13 entries.
    if (m_currentPage > 12 || !m_avScrollView || m_imgViewArray.size() != static_cast<size_t>(kPages)) return;
    // Cleared so that the still picture does not show behind the moving pages;
    // avScrollViewSetContentSet sets it again.
    m_avmainImage->setImage(nullptr);
    for (int k = 0; k < kPages; ++k) {
        // The first place holds the previous page, the second the current one, and so on round the
        // ring. With page 0 the order is 12, 0, 1 up to 11; with page 5 it is 4, 5, 6 up to 12,
        // then 0 to 3. Each picture is used exactly once, so none is moved twice.
        const int picture = k == 0 ? (m_currentPage == 0 ? 12 : m_currentPage - 1) : (m_currentPage + k - 1) % kPages;
        const auto& page = m_imgViewArray[picture];
        page->setFrame(ui::Rect{kPageWidth * k, 0, kPageWidth, kAreaHeight});
        // Pictures already in the paging view are only moved; inserting happens the first time.
        if (page->superview().get() != m_avScrollView.get()) m_avScrollView->insertSubviewAtIndex(page, 0);
        m_avScrollView->sendSubviewToBack(page);
    }
}

// Settles a finished scroll: the offset tells the direction, the page and the shown slot move one
// step, and the view returns to its resting place. Because it ends at 320, a second call for the
// same move finds no offset and does not step again.
void AnchorView::avScrollViewSetContentSet() {
    if (!m_avScrollView) return;
    const double x = m_avScrollView->contentOffset().x;
    if (x > kPageWidth) {
        platform::log("TurnRight");
        // Wraps at the end, so the step right from 12 leads to 0; the shown slot below wraps in
        // the same way.
        m_currentPage = m_currentPage >= 12 ? 0 : m_currentPage + 1;
        setPageImage(m_avmainImage, m_currentPage);
        {
            CAutoLock lock(&g_MicMutex);
            g_nCurrentMicIndex = g_nCurrentMicIndex >= 12 ? 0 : g_nCurrentMicIndex + 1;
        }
        // Called with the lock released and the new index in place.
        changAVView();
        reloadCarouselOnMain();
    } else if (x == kPageWidth) {
        // The page did not change, but scrollViewwill cleared the still picture, so it has to be
        // put back.
        setPageImage(m_avmainImage, m_currentPage);
        platform::logf("current offset :{:f}", x);
    } else {
        platform::log("TurnLeft");
        // Wraps the other way: the step left from 0 leads to 12, which is a private slot.
        m_currentPage = m_currentPage <= 0 ? 12 : m_currentPage - 1;
        setPageImage(m_avmainImage, m_currentPage);
        {
            CAutoLock lock(&g_MicMutex);
            g_nCurrentMicIndex = g_nCurrentMicIndex <= 0 ? 12 : g_nCurrentMicIndex - 1;
        }
        changAVView();
        reloadCarouselOnMain();
    }
    // Back to the middle, so the next drag has a page on either side. The still picture was set
    // before this and already shows the new page.
    m_avScrollView->setContentOffset(ui::Point{kPageWidth, 0});
}

void AnchorView::scrollViewWillBeginDragging(ui::ScrollView&) {
    platform::log("scrollViewWillBeginDragging");
    scrollViewwill();
}

// Decides whether a drag may count. The arrows make their own check before scrolling, while here
// the scroll has already happened and a refused one must be undone.
void AnchorView::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
    if (refuseWhenElsewhere()) return;
    int shown = 0;
    {
        CAutoLock lock(&g_MicMutex);
        shown = g_nCurrentMicIndex;
    }
    const double x = scrollView.contentOffset().x;
    // Without VIP the user may move among slots 0 to 2. Going right from 2 would reach slot 3, and
    // going left from 0 would wrap to slot 12, both private. Moving left from a higher slot is
    // allowed.
    if (vipRefused() && ((shown >= 2 && x > kPageWidth) || (shown == 0 && x < kPageWidth))) {
        showPrivateAlertView();
        // Scrolls back to the resting page; page and slot index were not touched, so nothing else
        // needs undoing.
        scrollView.scrollRectToVisibleAnimated(ui::Rect{kPageWidth, 0, kPageWidth, kAreaHeight}, true);
        return;
    }
    // Queued rather than called here, so the offset is reset after this delegate call has
    // returned.
    onMain([](AnchorView& s) { s.avScrollViewSetContentSet(); });
}

// Does by button what a drag to the right page edge does by hand: lay out the ring, scroll one
// page, then settle the move.
void AnchorView::leftArrowAction() {
    if (m_barOpen) return;
    if (refuseWhenElsewhere()) return;
    floatAppear();
    int shown = 0;
    {
        CAutoLock lock(&g_MicMutex);
        shown = g_nCurrentMicIndex;
    }
    // From slot 0 the step left wraps to private slot 12, so it is refused before anything
    // scrolls.
    if (shown == 0 && vipRefused()) {
        showPrivateAlertView();
        return;
    }
    if (!m_avScrollView) return;
    onMain([](AnchorView& s) { s.scrollViewwill(); });
    // Offset 0 is the place where scrollViewwill puts the previous page.
    m_avScrollView->scrollRectToVisibleAnimated(ui::Rect{0, 0, kPageWidth, kAreaHeight}, true);
    platform::logf("acScrollView.contentset.x====={:f}", m_avScrollView->contentOffset().x);
    std::weak_ptr<AnchorView> weak = self();
    // The arrow settles its own scroll after 400 ms. The wait gives the animation time to run; at
    // an offset of exactly 320 the call would take it as no move.
    platform::RunLoop::main().performAfter(
        std::chrono::milliseconds(400),
        [weak] {
            if (auto s = weak.lock()) s->avScrollViewSetContentSet();
        },
        this, "avScrollViewSetContentSet");
    platform::log("leftArrowAction end.-----------");
}

// Mirror of leftArrowAction, with the next page at offset 640 as its target.
void AnchorView::rightArrowAction() {
    if (m_barOpen) return;
    if (refuseWhenElsewhere()) return;
    floatAppear();
    int shown = 0;
    {
        CAutoLock lock(&g_MicMutex);
        shown = g_nCurrentMicIndex;
    }
    // Slot 2 is the last public one, so the next step right would enter the private slots.
    if (shown == 2 && vipRefused()) {
        showPrivateAlertView();
        return;
    }
    if (!m_avScrollView) return;
    onMain([](AnchorView& s) { s.scrollViewwill(); });
    m_avScrollView->scrollRectToVisibleAnimated(ui::Rect{2 * kPageWidth, 0, kPageWidth, kAreaHeight}, true);
    std::weak_ptr<AnchorView> weak = self();
    platform::RunLoop::main().performAfter(
        std::chrono::milliseconds(400),
        [weak] {
            if (auto s = weak.lock()) s->avScrollViewSetContentSet();
        },
        this, "avScrollViewSetContentSet");
}

void AnchorView::showPrivateAlertView() {
    // The upgrade choice is the cancel button here and the plain confirmation is the other one, so
    // the delegate's button indexes mean something different than in the video alert with tag
    // 4001.
    auto alert = ui::AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
        "", "该私麦仅对VIP以上等级用户免费开放", self(), "点击升级", {"确定"});
    alert->setTag(4002);
    m_privateAlertView = alert;
    if (m_isLandscape) rotation_av(0);
    alert->show();
}

// Builds a new item view or refills a recycled one. A recycled view may come from any other slot,
// so texts, picture, colour and highlight have to be set on each path that shows a slot.
std::shared_ptr<ui::View> AnchorView::carouselViewForItemAtIndex(int index, std::shared_ptr<ui::View> view) {
    if (index > 12) return view;
    const bool landscape = isLandscape();
    const double w = landscape ? 150 : 60, h = landscape ? 100 : 45;
    // Larger than the item so that the glow stands out around it: 74 by 59 centred on 60 by 45
    // leaves 7 points on each side.
    const ui::Size shine = landscape ? ui::Size{180, 130} : ui::Size{74, 59};
    std::shared_ptr<ui::WebImageView> picture;
    std::shared_ptr<ui::ImageView> highlight;
    std::shared_ptr<ui::Label> slotLabel, nameLabel;
    if (!view) {
        view = ui::View::make(ui::Rect{0, 0, w, h});
        picture = ui::WebImageView::make(ui::Rect{2, 2, w - 4, h - 4});
        picture->setTag(kPictureTag);
        view->addSubview(picture);
        highlight = ui::ImageView::make(ui::Rect{0, 0, shine.width, shine.height});
        highlight->setImage(image("shine.png"));
        highlight->setTag(kShineTag);
        highlight->setHidden(true);
        view->addSubview(highlight);
        // Makes a centred label as wide as the item and adds it at once; the caller then only
        // moves its centre.
        const auto label = [&](int tag) {
            auto l = ui::Label::make(ui::Rect{0, 0, w, h});
            l->setBackgroundColor(ui::Color::clearColor());
            l->setTextAlignment(ui::TextAlignment::Center);
            l->setFont(ui::Font::systemFontOfSize(10));
            l->setTextColor(ui::Color::whiteColor());
            l->setTag(tag);
            view->addSubview(l);
            return l;
        };
        slotLabel = label(kSlotLabelTag);
        slotLabel->setTextShadowColor(FileHelperAPI::colorWithHexString1("#333333"));
        slotLabel->setTextShadowOffset(ui::Size{1, 1});
        slotLabel->setCenter(ui::Point{w / 2, h - 10});
        nameLabel = label(kNameLabelTag);
        nameLabel->setCenter(ui::Point{w / 2, h - 20});
    } else {
        // A recycled view may have been built in the other orientation, so its size is set again.
        view->setFrame(ui::Rect{0, 0, w, h});
        picture = std::dynamic_pointer_cast<ui::WebImageView>(view->viewWithTag(kPictureTag));
        highlight = std::dynamic_pointer_cast<ui::ImageView>(view->viewWithTag(kShineTag));
        slotLabel = std::dynamic_pointer_cast<ui::Label>(view->viewWithTag(kSlotLabelTag));
        nameLabel = std::dynamic_pointer_cast<ui::Label>(view->viewWithTag(kNameLabelTag));
        if (highlight) highlight->setFrame(ui::Rect{0, 0, shine.width, shine.height});
    }
    if (highlight) highlight->setCenter(ui::Point{w / 2, h / 2});
    // A view handed in without the four tagged parts cannot be filled and goes back as it is.
    if (!picture || !highlight || !slotLabel || !nameLabel) return view;
    const auto placeholder = image("private_logo.png");
    if (index < 0) {  // a placeholder
        // A recycled view may still carry a slot's name and highlight, so the placeholder clears
        // them.
        slotLabel->setText("");
        nameLabel->setText("");
        picture->setImageWithURLPlaceholderImage("", placeholder);
        highlight->setHidden(true);
        return view;
    }
    // Slots are shown counting from 1 within their group: index 0 is the first public microphone,
    // index 3 the first private one and index 12 the tenth. The private number equals the nPos
    // that dealPrivatePhone receives.
    if (index <= 2) {
        slotLabel->setText(fmt::format("公麦{}", index + 1));
        view->setBackgroundColor(FileHelperAPI::colorWithHexString1("#866e1a"));
    } else {
        slotLabel->setText(fmt::format("私麦{}", index - 2));
        view->setBackgroundColor(FileHelperAPI::colorWithHexString1("#737373"));
    }
    int user = 0, shown = 0;
    {
        // User and shown slot are read together under the lock, and the slower room lookup runs
        // after it is released.
        CAutoLock lock(&g_MicMutex);
        user = g_AnchorIDList[index];
        shown = g_nCurrentMicIndex;
    }
    CUserInfo host;
    CRoomInfo* room = user > 0 ? RoomSocket_GetRoomInfo() : nullptr;
    // The host is copied out of the room, so the code below works on its own record. A host the
    // room does not know is shown like an empty slot.
    if (room != nullptr && room->CopyUser(std::to_string(user), host)) {
        nameLabel->setText(host.m_sName);
        nameLabel->setHidden(true);
        const std::string key = std::to_string(user);
        // While the token stays the same, so does the address, and a reload can use the cached
        // picture. getShowImage changes the token when a fresh screenshot is wanted.
        std::string query = pictureToken(key);
        if (query.empty()) {
            static std::mt19937 engine{std::random_device{}()};
            const uint32_t number = static_cast<uint32_t>(engine()) & 0x7fffffffu;
            const std::string token =
                fmt::format("{}{}", number, platform::formatDate(platform::Clock::current().wall(), "mm"));
            {
                // pictureToken has already released this mutex, so it can be taken again here.
                std::lock_guard lock(m_randomDicMutex);
                if (!m_randomDic.isDictionary()) m_randomDic = platform::Value(platform::Value::Dictionary{});
                m_randomDic.mutableDictionary()->set(key, platform::Value(token));
            }
            platform::UserDefaults::standard().setObjectForKey(platform::Value(token), key);
            query = std::to_string(number);
        }
        picture->setImageWithURLPlaceholderImage(showImageAddress(key, query), placeholder);
    } else {
        nameLabel->setText("暂无");
        // Shown again explicitly, because the branch for a seated host hides this label.
        nameLabel->setHidden(false);
        picture->setImageWithURLPlaceholderImage("", placeholder);
    }
    highlight->setHidden(index != shown);
    return view;
}

// Jumps straight to a slot, where drags and arrows go one step at a time. Unlike them, it does not
// enter a slot without a host.
void AnchorView::carouselDidSelectItemAtIndex(int index) {
    platform::logf("index = {} selected", index);
    if (refuseWhenElsewhere()) return;
    if (index > 2 && vipRefused()) {
        showPrivateAlertView();
        return;
    }
    if (isLandscape())
        lockBtnShow();
    else
        floatAppear();
    {
        CAutoLock lock(&g_MicMutex);
        // Tested under the same lock that guards the change, so the host cannot leave the slot
        // between the test and the switch.
        if (index < 0 || index > 12 || index == g_nCurrentMicIndex || g_AnchorIDList[index] < 1) return;
        g_nCurrentMicIndex = index;
    }
    changAVView();
    reloadCarouselOnMain();
}

void AnchorView::singleTap() {
    // A tap shows the controls, or hides them while shown (the carousel in landscape).
    if (m_isLandscape)
        m_isShowFloatView ? lockBtnHidden() : lockBtnShow();
    else
        m_isShowFloatView ? floatHidden() : floatAppear();
    int user = 0;
    {
        CAutoLock lock(&g_MicMutex);
        // The lock is released before the notifications are posted, so observers do not run while
        // it is held.
        user = g_nAnchorUserid;
    }
    auto& center = platform::NotificationCenter::defaultCenter();
    // The three notifications carry the host's id as text.
    const std::string id = fmt::format("{}", user);
    for (const char* name : {notification::kUpdateSelectPersonChatTool, notification::kUpdateSelectPersonGift,
                             notification::kUpdateSelectPersonColourBar})
        center.post(name, id);
}

void AnchorView::handleSwipeFrom(bool up) {
    const double now = musicPlayerVolume();
    if (up)
        setMusicPlayerVolume(now > 0.95 ? 1.0 : now + 0.05);
    else
        setMusicPlayerVolume(now < 0.05 ? 0.0 : now - 0.05);
}

void AnchorView::collectButtonClick() {
    if (refuseWhenElsewhere()) return;
    auto status = UserStatus::getGlobalUserStatus();
    // A guest can be logged in too, so both tests are needed to find a user with an account of his
    // own.
    if (status->isLogin() && !status->isGuest()) {
        // A missing user id is read as 0.
        const int64_t uid = platform::leadingInteger(status->userid().value_or("0"));
        auto room = status->enterRoom();
        const int64_t roomId = room ? room->roomId() : 0;
        platform::logf("uid======{}", uid);
        platform::logf("roomid======{}", roomId);
        if (room) {
            m_side->setFavouriteToast(true);  // the user's own request: its reply shows
            // The delegate is set before the request goes out, so the reply finds its receiver.
            room->setDelegate(m_side->favouriteDelegate());
            room->createFavoriteRoomSetRoomId(uid, roomId);
        }
    } else {
        ui::Toast::showText("游客不能收藏房间，请先登录");
    }
    // Closes the bar after a request and after the guest message alike.
    if (m_expandingBar) m_expandingBar->hideButtonsAnimated(true);
}
