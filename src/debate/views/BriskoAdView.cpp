/*
 * Lays pictures side by side in a paging scroll view and moves through them with a delayed call
 * that schedules its own successor. One factory fills m_ads, the other m_urls; each then builds
 * the pages and starts the switching, and pageCount() and addPage use whichever list is filled. A
 * page's index is also its button's tag, which leads a tap back to the ad. Everything that repeats
 * ends in stop(), reached when the view loses its superview or is destroyed.
 */
#include "debate/views/BriskoAdView.h"

#include "core/session/UserStatus.h"
#include "debate/models/BriskoAd.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/PageControl.h"
#include "platform/ui/controls/WebImageView.h"
#include "platform/ui/views/Image.h"
#include "shell/ShellSettingsKeys.h"

#include <chrono>
#include <cmath>

using namespace platform::ui;

namespace {

// Together with the pager's own pointer this names the delayed call, so that switchFocusAdItems
// and stop() can cancel it.
constexpr const char* kSwitchCall = "switchFocusAdItems";
constexpr const char* kDefaultPicture = "BriskoAdDefault.png";
constexpr double kCaptionHeight = 25;
constexpr double kDotPitch = 16;
constexpr double kPageControlHeight = 20;

}  // namespace

BriskoAdView::BriskoAdView(const Rect& frame) : View(frame) {}

// The delayed call is registered under this object's address, so it is cancelled before that
// address goes out of use.
BriskoAdView::~BriskoAdView() { stop(); }

std::shared_ptr<BriskoAdView> BriskoAdView::initWithFrameDelegateAdItems(
    const Rect& frame, const std::shared_ptr<BriskoAdViewDelegate>& delegate,
    std::vector<std::shared_ptr<BriskoAd>> items) {
    // The pager must be owned by a shared_ptr before buildPages runs, because the pages, timer and
    // delayed call use shared_from_this(). The list is filled first too, since it decides the page
    // count.
    auto pager = std::make_shared<BriskoAdView>(frame);
    pager->m_ads = std::move(items);
    pager->buildPages(true);
    // The indicator gets 16 points a page and ends 10 points from the right edge: four ads in a
    // 320-point frame give a width of 64 at x 246. Its bottom lies 5 points below the frame.
    const double pagesWidth = kDotPitch * static_cast<double>(pager->pageCount());
    pager->m_pageControl->setFrame(
        Rect{frame.width() - 10 - pagesWidth, frame.height() + 5 - kPageControlHeight, pagesWidth, kPageControlHeight});
    // Follows buildPages so that the new-task button is placed above the pages.
    pager->addNewTaskButtonIfNeeded();
    pager->scheduleSwitch();
    pager->m_delegate = delegate;
    return pager;
}

std::shared_ptr<BriskoAdView> BriskoAdView::initWithFrameAdItems(const Rect& frame,
                                                                 std::vector<std::string> pictureUrls) {
    auto pager = std::make_shared<BriskoAdView>(frame);
    pager->m_urls = std::move(pictureUrls);
    // No captions here: m_ads stays empty, so there is no message to read, and adBtnAction ignores
    // taps because no index is in range.
    pager->buildPages(false);
    pager->m_pageControl->setFrame(Rect{(frame.width() - 100) / 2, frame.height() - 44, 100, 44});
    pager->scheduleSwitch();
    return pager;
}

void BriskoAdView::buildPages(bool captions) {
    const double w = bounds().size.width;
    const double h = bounds().size.height;
    const size_t pages = pageCount();

    m_scrollView = ScrollView::make(Rect{0, 0, w, h});
    m_scrollView->setPagingEnabled(true);
    m_scrollView->setShowsHorizontalScrollIndicator(false);
    m_scrollView->setShowsVerticalScrollIndicator(false);
    m_scrollView->setBackgroundColor(Color::fromHexString("f4f5f7"));
    // One view width per page, so three pages of 320 points make 960. moveToTargetPosition relies
    // on this width to know when to wrap.
    m_scrollView->setContentSize(Size{w * static_cast<double>(pages), h});
    m_scrollView->setDelegate(std::static_pointer_cast<BriskoAdView>(shared_from_this()));
    addSubview(m_scrollView);

    for (size_t i = 0; i < pages; ++i) addPage(i, captions);

    // No ad (none arrived yet, or the reply had none): the pager keeps its place in the list and
    // shows the ad picture's stand-in rather than an empty band.
    if (pages == 0) {
        auto standIn = ImageView::make(Rect{0, 0, w, h});
        standIn->setImage(Image::imageNamed(kDefaultPicture));
        m_scrollView->addSubview(standIn);
    }

    m_pageControl = PageControl::make();
    m_pageControl->setNumberOfPages(static_cast<int>(pages));
    m_pageControl->setCurrentPage(0);
    addSubview(m_pageControl);
}

// Page `i`: its picture, a clear button over it, and the ad's message along its foot.
void BriskoAdView::addPage(size_t i, bool caption) {
    const double w = bounds().size.width;
    const double h = bounds().size.height;
    // Weak, because the button belongs to a subview of this pager; a strong pointer in its action
    // would keep the pager alive through its own children.
    std::weak_ptr<BriskoAdView> weak = std::static_pointer_cast<BriskoAdView>(shared_from_this());
    const Rect page{w * static_cast<double>(i), 0, w, h};
    auto picture = WebImageView::make(page);
    picture->setImageWithURLPlaceholderImage(m_ads.empty() ? m_urls[i] : m_ads[i]->imageUrlStr,
                                             Image::imageNamed(kDefaultPicture));
    m_scrollView->addSubview(picture);

    auto button = Button::make(page);
    button->setBackgroundColor(Color::clearColor());
    // The tag is the index adBtnAction uses to look up m_ads.
    button->setTag(static_cast<int>(i));
    button->addAction(
        [weak](const std::shared_ptr<Control>& sender) {
            if (auto self = weak.lock()) self->adBtnAction(sender);
        },
        ControlEvent::TouchUpInside);
    m_scrollView->addSubview(button);

    if (!caption) return;
    auto label = Label::make(Rect{page.origin.x, h - kCaptionHeight, w, kCaptionHeight});
    label->setFont(Font::systemFontOfSize(12));
    label->setTextColor(*Color::fromHexString("f3f0ee"));
    label->setBackgroundColor(Color::colorWithRedGreenBlueAlpha(0, 0, 0, 0.35));
    // The leading spaces inset the text from the label's left edge.
    label->setText("   " + m_ads[i]->message);
    m_scrollView->addSubview(label);
}

void BriskoAdView::addNewTaskButtonIfNeeded() {
    auto status = UserStatus::getGlobalUserStatus();
    const int level = status->bkLevel();
    // The button appears when the task is not marked finished, the user is signed in and the level
    // is neither 0 nor above 2: levels 1 and 2 qualify, level 3 does not.
    if (platform::UserDefaults::standard().boolForKey(settings::kHaveFinishedNewTask) || !status->isLogin() ||
        level == 0 || level > 2) {
        return;
    }
    const double w = bounds().size.width;
    const double h = bounds().size.height;
    std::weak_ptr<BriskoAdView> weak = std::static_pointer_cast<BriskoAdView>(shared_from_this());

    m_myNewTaskBtn = Button::make(Rect{w - 60, h - 100, 48, 48});
    m_myNewTaskBtn->setImageForState(Image::imageNamed("newTask.png"), ControlStates::Normal);
    addSubview(m_myNewTaskBtn);
    // The picture button has no action; this clear one on top takes the tap. It stays still while
    // the picture bounces, and its span from h - 95 to h - 40 takes in the picture's lowest
    // position, h - 90 to h - 42.
    m_touchBtn = Button::make(Rect{w - 63, h - 95, 55, 55});
    m_touchBtn->setBackgroundColor(Color::clearColor());
    m_touchBtn->addAction(
        [weak](const std::shared_ptr<Control>&) {
            if (auto self = weak.lock()) self->newTaskBtnAction();
        },
        ControlEvent::TouchUpInside);
    addSubview(m_touchBtn);

    m_shakeTimer =
        platform::Timer::scheduled(platform::secondsToNanos(kShakeSeconds), true, [weak](platform::Timer& timer) {
            if (auto self = weak.lock()) {
                self->shakeNewTaskBtn();
            } else {
                // The pager is gone, so the repeating timer ends itself.
                timer.invalidate();
            }
        });
    // Gives the first bounce at once instead of after the first interval.
    m_shakeTimer->fire();
}

void BriskoAdView::scheduleSwitch() {
    std::weak_ptr<BriskoAdView> weak = std::static_pointer_cast<BriskoAdView>(shared_from_this());
    // Stays true from one switch to the next, since each switch schedules another; stop() is what
    // clears it.
    m_switchPending = true;
    platform::RunLoop::main().performAfter(
        platform::secondsToNanos(kSwitchSeconds),
        [weak] {
            if (auto self = weak.lock()) self->switchFocusAdItems();
        },
        this, kSwitchCall);
}

void BriskoAdView::switchFocusAdItems() {
    // This method is public and may run while a call is still pending. Without the cancel, the old
    // call and the new one would both go on rescheduling themselves and the pages would turn too
    // often.
    platform::RunLoop::main().cancelPerforms(this, kSwitchCall);
    moveToTargetPosition(m_scrollView->contentOffset().x + bounds().size.width);
    scheduleSwitch();
}

void BriskoAdView::moveToTargetPosition(double x) {
    if (x >= m_scrollView->contentSize().width) x = 0;
    m_scrollView->setContentOffsetAnimated(Point{x, 0}, true);
    updateCurrentPage();
}

void BriskoAdView::updateCurrentPage() {
    const double w = bounds().size.width;
    // A view without width has no page to compute, and the division below needs a non-zero
    // divisor.
    if (w <= 0) return;
    // Truncation keeps the page whose left edge was last passed: at 320 points a page, offset 639
    // still gives page 1.
    m_pageControl->setCurrentPage(static_cast<int>(std::trunc(m_scrollView->contentOffset().x / w)));
}

void BriskoAdView::scrollViewDidEndDecelerating(ScrollView& /*scrollView*/) { updateCurrentPage(); }

void BriskoAdView::adBtnAction(const std::shared_ptr<Control>& button) {
    auto delegate = m_delegate.lock();
    // A null sender becomes -1 and fails the range check below, along with tags that have no ad
    // behind them.
    const int index = button ? button->tag() : -1;
    if (!delegate || index < 0 || static_cast<size_t>(index) >= m_ads.size()) return;
    delegate->briskoAdViewDidSelectItem(*this, m_ads[static_cast<size_t>(index)]);
}

void BriskoAdView::shakeNewTaskBtn() {
    if (!m_myNewTaskBtn) return;
    const double h = bounds().size.height;
    // Held weakly because newTaskBtnAction may release the button while a bounce is under way; the
    // remaining moves then do nothing.
    std::weak_ptr<Button> weak = m_myNewTaskBtn;
    auto moveTo = [weak](double top) {
        if (auto button = weak.lock()) {
            Rect frame = button->frame();
            frame.origin.y = top;
            button->setFrame(frame);
        }
    };
    // Down 10 points and back up, half a second each way. The full second fits in the 1.1-second
    // timer interval, so one bounce ends before the next begins.
    View::animateWithDurationAnimationsCompletion(
        0.5, [moveTo, h] { moveTo(h - 90); },
        [moveTo, h](bool) { View::animateWithDurationAnimations(0.5, [moveTo, h] { moveTo(h - 100); }); });
}

void BriskoAdView::newTaskBtnAction() {
    // Asked again at the tap, because the sign-in state was last read when the button was built
    // and may have changed since.
    if (!UserStatus::getGlobalUserStatus()->isLogin()) {
        Toast::showText(kLoginFirstText);
        return;
    }
    if (!m_myNewTaskBtn) return;
    std::weak_ptr<BriskoAdView> weak = std::static_pointer_cast<BriskoAdView>(shared_from_this());
    // This copy keeps the button alive for the animation block even if the member is reset
    // meanwhile.
    auto button = m_myNewTaskBtn;
    View::animateWithDurationAnimationsCompletion(
        0.15,
        [button] {
            button->setTransform(AffineTransform::makeScale(1.8, 1.8));
            button->setAlpha(0);
        },
        [weak](bool) {
            auto self = weak.lock();
            if (!self) return;
            // The bounce timer stops and both buttons go before the delegate is told, so
            // goToNewTaskView runs with the pager already tidied. The page switching is not
            // touched.
            if (self->m_shakeTimer) self->m_shakeTimer->invalidate();
            if (self->m_myNewTaskBtn) self->m_myNewTaskBtn->removeFromSuperview();
            if (self->m_touchBtn) self->m_touchBtn->removeFromSuperview();
            self->m_myNewTaskBtn.reset();
            self->m_touchBtn.reset();
            if (auto delegate = self->m_delegate.lock()) delegate->goToNewTaskView();
        });
}

bool BriskoAdView::isRunning() const { return m_switchPending || (m_shakeTimer && m_shakeTimer->isValid()); }

void BriskoAdView::willMoveToSuperview(View* newSuperview) {
    // Only removal stops the pager; a move to another superview leaves it running.
    if (newSuperview == nullptr) stop();
}

void BriskoAdView::stop() {
    // Cancels the pending switch, which also breaks the chain, as the next one would have been
    // scheduled from it. The timer object is kept but invalid, which is why isRunning() asks
    // isValid() and not just for a pointer.
    platform::RunLoop::main().cancelPerforms(this, kSwitchCall);
    m_switchPending = false;
    if (m_shakeTimer) m_shakeTimer->invalidate();
}
