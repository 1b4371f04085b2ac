/*
 * Draws one voice message as a bubble and animates it while the voice plays. setVoice copies the
 * message into the view and picks the pictures and the side; taps go to the delegate, and the
 * audio player callbacks return to the bubble, which resets itself and tells the delegate. The
 * playing picture is driven by a repeating timer that the start and end methods create and drop.
 * Loading and unread state also change through notifications, which one shared registry passes on
 * to all live bubbles. Bubbles must be made by initWithFrame, as the constructor alone neither
 * attaches the child views nor registers the bubble.
 */
#include "debate/views/BriskoVoiceButton.h"

#include "core/models/BriskoChatMessage.h"
#include "debate/DebateNotifications.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/Image.h"
#include "shell/common/ColorHex.h"

#include <charconv>
#include <cmath>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

using namespace platform::ui;

namespace {

// Every live bubble hears both notifications. One observer per notification serves them all,
// so that making a bubble costs the same however many the lists already hold.
class LiveBubbles {
public:
    static LiveBubbles& shared() {
        static LiveBubbles* const live = new LiveBubbles;  // posts may still come at exit
        return *live;
    }

    // Keyed by address and held weakly, so the registry never keeps a bubble alive. Adding the
    // same bubble twice changes nothing, as emplace keeps the existing entry.
    void add(const std::shared_ptr<BriskoVoiceButton>& bubble) {
        std::lock_guard lock(m_mutex);
        m_bubbles.emplace(bubble.get(), bubble);
    }
    void remove(const BriskoVoiceButton* bubble) {
        std::lock_guard lock(m_mutex);
        m_bubbles.erase(bubble);
    }

private:
    // Runs once, on the first use of shared(). The observers capture this without a guard, which
    // holds because the object is never destroyed.
    LiveBubbles() {
        auto& center = platform::NotificationCenter::defaultCenter();
        center.addObserver(notification::kBriskoVoiceStopLoading, this, [this](const platform::Notification&) {
            deliver([](BriskoVoiceButton& b) { b.unShowLoading(); });
        });
        center.addObserver(notification::kHideSelfUnread, this, [this](const platform::Notification& n) {
            // A notification whose object is not a string is ignored. The url is copied into the
            // closure because delivery may be queued and run after the notification is gone.
            const auto* url = n.objectAs<std::string>();
            if (!url) return;
            deliver([url = *url](BriskoVoiceButton& b) { b.hideSelfUnread(url); });
        });
    }

    // Runs `fn` on every bubble on the main thread: at once there, else queued.
    template <typename Fn>
    void deliver(Fn fn) {
        // The targets are copied under the lock and called after it is released. If the pointer
        // taken in the loop turns out to be the last one, the bubble dies there and its destructor
        // calls remove, which locks the same mutex; holding it during the calls would deadlock.
        std::vector<std::weak_ptr<BriskoVoiceButton>> targets;
        {
            std::lock_guard lock(m_mutex);
            targets.reserve(m_bubbles.size());
            for (const auto& [raw, weak] : m_bubbles) targets.push_back(weak);
        }
        auto run = [targets = std::move(targets), fn] {
            for (const auto& weak : targets)
                if (auto bubble = weak.lock()) fn(*bubble);
        };
        if (platform::RunLoop::isMainThread())
            run();
        else
            platform::dispatch::async(platform::dispatch::mainQueue(), std::move(run));
    }

    std::mutex m_mutex;
    std::unordered_map<const BriskoVoiceButton*, std::weak_ptr<BriskoVoiceButton>> m_bubbles;
};

// Reads the leading whole number and drops the rest: "12" gives 12 and "7.8" gives 7. Empty text,
// text that starts with no number and a value too large for int32_t all leave 0.
int32_t seconds(const std::string& text) {
    int32_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

}  // namespace

std::shared_ptr<BriskoVoiceButton> BriskoVoiceButton::initWithFrame(const Rect& frame) {
    auto button = std::make_shared<BriskoVoiceButton>(frame);
    // observe needs shared_from_this, which works only once a shared_ptr owns the object, so it
    // can't be called from the constructor.
    button->observe();
    return button;
}

BriskoVoiceButton::BriskoVoiceButton(const Rect& frame) : View(frame) {
    m_animateImageView = ImageView::make();
    m_animateImageView->setBackgroundColor(Color::clearColor());
    m_animateImageView->setUserInteractionEnabled(false);
    m_playBtn = Button::make();
    m_playBtn->setBackgroundColor(Color::clearColor());
    m_loadingView = ActivityIndicatorView::initWithActivityIndicatorStyle(ActivityIndicatorView::Style::Gray);
    m_loadingView->setHidesWhenStopped(true);
    m_voiceTimeLabel = Label::make();
    m_voiceTimeLabel->setFont(Font::systemFontOfSize(12));
    m_voiceTimeLabel->setBackgroundColor(Color::clearColor());
    m_voiceTimeLabel->setTextAlignment(TextAlignment::Center);
    m_isSelfReadImageView = ImageView::make();
    m_isSelfReadImageView->setBackgroundColor(Color::clearColor());
    m_isSelfReadImageView->setImage(Image::imageNamed("voiceUnread@2x.png"));
    m_isReadImageView = ImageView::make();
    m_isReadImageView->setBackgroundColor(Color::clearColor());
    m_isReadImageView->setImage(Image::imageNamed("gzUnRead@2x.png"));
}

BriskoVoiceButton::~BriskoVoiceButton() {
    // Removal goes by raw address, since no shared_ptr to this object can be had any more in the
    // destructor. It must happen, or a later bubble at the same address would find the stale entry
    // and not be added.
    LiveBubbles::shared().remove(this);
    if (m_timer) m_timer->invalidate();
    // Drops an end of playing still scheduled under this object as owner.
    platform::RunLoop::main().cancelPerforms(this);
}

void BriskoVoiceButton::observe() {
    std::weak_ptr<BriskoVoiceButton> weak = std::static_pointer_cast<BriskoVoiceButton>(shared_from_this());
    m_playBtn->addTarget(
        shared_from_this(),
        [weak](const std::shared_ptr<Control>&) {
            if (auto self = weak.lock()) self->playBtnAction();
        },
        ControlEvent::TouchUpInside);
    addSubview(m_playBtn);
    addSubview(m_voiceTimeLabel);
    addSubview(m_animateImageView);
    addSubview(m_loadingView);
    addSubview(m_isSelfReadImageView);
    addSubview(m_isReadImageView);
    LiveBubbles::shared().add(std::static_pointer_cast<BriskoVoiceButton>(shared_from_this()));
}

// The width grows with the logarithm of the length, so long voices don't outgrow the row: 10 s
// gives about 171 and 60 s about 226. Lengths up to 2 s share the fixed 100, which also keeps zero
// and negative values away from log10.
double BriskoVoiceButton::widthForSeconds(double s) { return s <= 2 ? 100 : 100 + 71.02105641158123 * std::log10(s); }

// Gives the x that goes with widthForSeconds for a bubble on the right. x + width stays nearly
// constant: 274 up to 2 s, about 273 for 10 s and about 268 for 60 s.
double BriskoVoiceButton::rightAlignedXForSeconds(double s) {
    return s <= 2 ? 174 : 179 - 77.08811219403849 * std::log10(s);
}

void BriskoVoiceButton::setVoice(std::shared_ptr<BriskoChatMessage> voice) {
    m_voice = std::move(voice);
    // With a null voice the pointer is cleared, but the pictures, texts and copied fields of the
    // former message stay as they were.
    if (!m_voice) return;
    const BriskoChatMessage& m = *m_voice;
    m_fromType = m.fromType;
    m_voiceURL = m.voiceURL;
    m_recordFilePath = m.recordFilePath;
    // The number sets how long showPlayingHUD runs, while the label shows the text as received.
    // Text that is no number thus still shows, with a time of 0.
    m_voiceTime = seconds(m.recordTime);
    m_voiceTimeLabel->setText(fmt::format("{}''", m.recordTime));
    // Type 0 is the user's own voice and 2 has its own colours; any other value falls to the green
    // look. The same three-way choice sets the background, the text colour and the animation
    // pictures.
    const bool own = m_fromType == 0;
    const char* background = own ? "GreySelf.png" : m_fromType == 2 ? "Yellow.png" : "Light Green.png";
    if (auto picture = Image::imageNamed(background))
        m_playBtn->setBackgroundImageForState(picture->stretchableImageWithLeftCapWidthTopCapHeight(20, 19),
                                              ControlStates::Normal);
    m_voiceTimeLabel->setTextColor(hexChangeFloat(own ? "000000" : m_fromType == 2 ? "b37503" : "5ca128"));
    m_playVoiceImageName = own               ? "ASelfVoiceNodePlaying"
                           : m_fromType == 2 ? "AMasterVoiceNodePlaying"
                                             : "OtherVoiceNodePlaying";
    // Must come after m_playVoiceImageName is set, since showPicture builds the file name from it.
    // Number 3 is the resting picture.
    showPicture(3);
    m_isSelfReadImageView->setHidden(m.isSelfRead);
    // The side depends on m_fromType, so a bubble given another message needs a new layout even if
    // its frame is unchanged.
    setNeedsLayout();
    layoutIfNeeded();
}

void BriskoVoiceButton::layoutSubviews() {
    View::layoutSubviews();
    const double w = bounds().size.width, h = bounds().size.height;
    // Own bubbles mirror the others: picture and spinner sit at the right and the time at the
    // left. With a width of 171 the picture is at x 116 here and at 15 in the other case.
    if (m_fromType == 0) {
        m_animateImageView->setFrame({w - 55, 9, 20, 20});
        m_loadingView->setFrame({w - 75, 9, 20, 20});
        m_voiceTimeLabel->setFrame({10, 5, 30, 30});
        m_playBtn->setFrame({5, 0, w - 30, h});
        m_isSelfReadImageView->setFrame({-10, -2, 15, 15});
    } else {
        m_animateImageView->setFrame({15, 9, 20, 20});
        m_loadingView->setFrame({35, 9, 20, 20});
        m_voiceTimeLabel->setFrame({w - 60, 5, 30, 30});
        m_playBtn->setFrame({0, 0, w - 30, h});
        m_isSelfReadImageView->setFrame({w - 30, -2, 15, 15});
    }
    m_isReadImageView->setFrame({});
}

void BriskoVoiceButton::playBtnAction() {
    auto d = delegate();
    if (!d) return;
    // An exception thrown by the delegate is logged and stops here, so it doesn't travel on into
    // the button's event handling.
    try {
        d->didClickVoiceButton(*this);
    } catch (const std::exception& e) {
        platform::logf("voiceButtonv playBtnAction failed...{}", e.what());
    }
}

// The button stays disabled until unShowLoading, so a second tap can't start another load. The
// stop loading notification calls that on every live bubble, not just on the one that was loading.
void BriskoVoiceButton::showLoading() {
    m_isLoading = true;
    m_playBtn->setEnabled(false);
    m_loadingView->startAnimating();
}

void BriskoVoiceButton::unShowLoading() {
    m_isLoading = false;
    m_playBtn->setEnabled(true);
    m_loadingView->stopAnimating();
}

void BriskoVoiceButton::hideIsReadImageView() { m_isReadImageView->setHidden(true); }

void BriskoVoiceButton::hideIsSelfReadImageView() { m_isSelfReadImageView->setHidden(true); }

void BriskoVoiceButton::hideSelfUnread(const std::string& url) {
    // Several bubbles may show the same voice; each one whose url matches clears its mark.
    if (url == m_voiceURL) hideIsSelfReadImageView();
}

void BriskoVoiceButton::showPicture(int number) {
    // The number is padded to three digits: 3 with "OtherVoiceNodePlaying" gives
    // "OtherVoiceNodePlaying003".
    m_animateImageView->setImage(Image::imageNamed(fmt::format("{}{:03d}", m_playVoiceImageName, number)));
}

void BriskoVoiceButton::setTimer() {
    // Stops the timer of an earlier start, so two timers never advance the same counter at double
    // speed.
    if (m_timer) m_timer->invalidate();
    std::weak_ptr<BriskoVoiceButton> weak = std::static_pointer_cast<BriskoVoiceButton>(shared_from_this());
    m_timer = platform::Timer::scheduled(std::chrono::milliseconds(500), true, [weak](platform::Timer&) {
        if (auto self = weak.lock()) self->timerUpdate();
    });
}

void BriskoVoiceButton::timerUpdate() {
    // While paused the timer goes on firing but leaves picture and counter alone, so the animation
    // resumes where it stopped.
    if (!m_isPlaying || m_isPlayPause) return;
    int n = m_curVoicePicNum;
    // The counter is left one past the last picture shown, so after 3 it is 4 and wraps here. The
    // pictures run 0, 1, 2, 3 and repeat every 2 seconds.
    if (n > 3) n = 0;
    showPicture(n);
    m_curVoicePicNum = n + 1;
}

void BriskoVoiceButton::startPlayVoice() {
    m_isPlaying = true;
    // An end scheduled by an earlier showPlayingHUD would otherwise cut this new animation short.
    // No new end is set here, so the animation runs until playingFinish or endShowPlayingHUD.
    platform::RunLoop::main().cancelPerforms(this, "endShowPlayingHUD");
    setTimer();
}

void BriskoVoiceButton::showPlayingHUD() {
    // Must come before the scheduling below, because it cancels pending calls of the same name and
    // would remove the new one too.
    startPlayVoice();
    std::weak_ptr<BriskoVoiceButton> weak = std::static_pointer_cast<BriskoVoiceButton>(shared_from_this());
    platform::RunLoop::main().performAfter(
        std::chrono::seconds(m_voiceTime),
        [weak] {
            if (auto self = weak.lock()) self->endShowPlayingHUD();
        },
        this, "endShowPlayingHUD");
}

// Resets only the animation. Unlike playingFinish it leaves the unread mark alone and posts
// nothing.
void BriskoVoiceButton::endShowPlayingHUD() {
    if (m_timer) m_timer->invalidate();
    m_timer.reset();
    showPicture(3);
    m_isPlaying = false;
}

void BriskoVoiceButton::playingFinish() {
    m_loadingView->stopAnimating();
    // The message object is shared, so the flag outlives this view: a later setVoice with the same
    // message hides the mark from the start.
    if (m_voice) m_voice->isSelfRead = true;
    hideIsSelfReadImageView();
    if (m_timer) m_timer->invalidate();
    m_timer.reset();
    showPicture(3);
    m_isPlaying = false;
    // Comes back through the registry to hideSelfUnread, so other bubbles with the same url lose
    // their mark as well.
    platform::NotificationCenter::defaultCenter().post(notification::kHideSelfUnread, m_voiceURL);
}

void BriskoVoiceButton::audioPlayerDidFinishPlayingSuccessfully(platform::media::AudioPlayer& /*player*/,
                                                                bool /*flag*/) {
    auto keep = shared_from_this();  // the delegate may drop the bubble from its lists
    // The delegate is told before the bubble resets itself, so during this call the bubble still
    // counts as playing.
    if (auto d = delegate()) d->voiceButtonDidFinishPlayingSuccessfully(*this, true);
    playingFinish();
}

void BriskoVoiceButton::audioPlayerDecodeErrorDidOccur(platform::media::AudioPlayer& /*player*/,
                                                       const std::string& error) {
    // The delegate is called last here and may let go of the bubble; this pointer holds it until
    // the method returns.
    auto keep = shared_from_this();
    platform::logf("BriskoVoiceButton: decode error: {}", error);
    // The order is the reverse of the normal end: the bubble is already reset when the delegate
    // hears of the failure.
    playingFinish();
    if (auto d = delegate()) d->voiceButtonPlaybackDidFail(*this);
}
