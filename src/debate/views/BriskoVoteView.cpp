/*
 * Puts up a vote popup, runs a once-a-second countdown behind it and turns a tap on a side button
 * into a notification. make() builds the subviews first; startWithFinalTimeTimestamp() then works
 * out the seconds left and starts the timer and the two application observers. countDown() lowers
 * m_residueTime and sets m_timeOut, which supportBlueOrRed() reads to choose between a vote and an
 * alert. The topic has to be set after the start, because the start clears it. closeVote() ends
 * the timer and the observers and takes the view off its parent.
 */
#include "debate/views/BriskoVoteView.h"

#include "debate/DebateSettingsKeys.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/Image.h"
#include "shell/ShellNotifications.h"
#include "shell/ShellTexts.h"
#include "shell/common/ColorHex.h"

#include <chrono>
#include <cmath>

#include <fmt/format.h>

using namespace platform::ui;

namespace {

// Seconds that countDown() clamps to; at this value the label text is "60:00".
constexpr int32_t kCap = 3600;

}  // namespace

// build() hands weak_from_this() to the button actions, and that is empty until a shared_ptr owns
// the view, so it runs here after make_shared and not in the constructor.
std::shared_ptr<BriskoVoteView> BriskoVoteView::make(const Rect& frame) {
    auto popup = std::make_shared<BriskoVoteView>(frame);
    popup->build();
    return popup;
}

std::shared_ptr<BriskoVoteView> BriskoVoteView::initWithFrameFinalTimeTimestamp(const Rect& frame,
                                                                                const std::string& finalTime,
                                                                                double timestamp) {
    auto popup = make(frame);
    popup->startWithFinalTimeTimestamp(finalTime, timestamp);
    return popup;
}

BriskoVoteView::~BriskoVoteView() {
    if (m_timer) m_timer->invalidate();
    if (m_observing) platform::NotificationCenter::defaultCenter().removeObserversOf(this);
}

void BriskoVoteView::startWithFinalTimeTimestamp(const std::string& finalTime, double timestamp) {
    const auto end = platform::DateFormatter("yyyy-MM-dd HH:mm:ss").parse(finalTime);
    if (!end) platform::logf("BriskoVoteView: end time '{}' unreadable", finalTime);
    // An unreadable end time is logged and replaced by a default WallTime, so the start carries on
    // with that value.
    const platform::WallTime endTime = end.value_or(platform::WallTime{});
    // The timestamp is added to the difference as seconds. The fraction is then cut toward zero
    // and 2 added: with a timestamp of 0, 60.7 s left gives 62, an end 2.5 s ago gives 0 and still
    // accepts a vote, and an end 3 s ago gives -1 and is timed out at once.
    const double left = std::chrono::duration<double>(endTime - platform::Clock::current().wall()).count() + timestamp;
    m_residueTime = static_cast<int32_t>(std::trunc(left)) + 2;
    m_timeOut = m_residueTime < 0;
    m_topicID = 0;

    // A second start replaces the running timer; with the old one still ticking, countDown() would
    // run twice a second. The view owns the timer, so the callback holds it weakly to avoid a
    // cycle.
    if (m_timer) m_timer->invalidate();
    std::weak_ptr<View> weak = weak_from_this();
    m_timer = platform::Timer::scheduled(std::chrono::seconds(1), true, [weak](platform::Timer&) {
        if (auto self = std::static_pointer_cast<BriskoVoteView>(weak.lock())) self->countDown();
    });
    // The flag keeps a repeated start from registering the observers twice, which would make
    // becomefirst() subtract the time away twice.
    if (!m_observing) {
        auto& center = platform::NotificationCenter::defaultCenter();
        center.addObserver(Application::DidEnterBackgroundNotification, this, [weak](const platform::Notification&) {
            if (auto self = std::static_pointer_cast<BriskoVoteView>(weak.lock())) self->saveTime();
        });
        center.addObserver(Application::WillEnterForegroundNotification, this, [weak](const platform::Notification&) {
            if (auto self = std::static_pointer_cast<BriskoVoteView>(weak.lock())) self->becomefirst();
        });
        m_observing = true;
    }
}

void BriskoVoteView::build() {
    const Rect bounds = this->bounds();
    // The dimming is a sibling under the panel, not its parent, so its alpha of 0.3 leaves the
    // panel opaque.
    auto dim = View::make(bounds);
    dim->setBackgroundColor(Color::blackColor());
    dim->setAlpha(0.3);
    addSubview(dim);

    const double panelTop = bounds.height() / 2 + 1.87;
    auto panel = ImageView::make({(bounds.width() - 320) / 2, panelTop, 320, 166.27});
    panel->setImage(Image::imageNamed("dh_bg"));
    panel->setUserInteractionEnabled(true);
    addSubview(panel);

    addCloseButton(*panel);
    addTexts(*panel);
    // Both buttons are 130 wide, so blue covers x 30 to 160 and red 160 to 290: they touch, with
    // 30 left on either side of the 320 panel.
    m_blue = addSideButton(*panel, "supportBlueImage@2x", 30, 1);
    m_red = addSideButton(*panel, "supportRedImage@2x", 160, 2);
}

void BriskoVoteView::addCloseButton(View& panel) {
    std::weak_ptr<View> weak = weak_from_this();
    m_close = Button::make({320 - 40, 0, 40, 40});
    m_close->setImageForState(Image::imageNamed("voteclose"), ControlStates::Normal);
    m_close->addAction(
        [weak](const std::shared_ptr<Control>&) {
            if (auto self = std::static_pointer_cast<BriskoVoteView>(weak.lock())) self->closeVote();
        },
        ControlEvent::TouchUpInside);
    m_close->beWayBack();
    panel.addSubview(m_close);
}

// The invitation to vote, and the time label over the buttons.
void BriskoVoteView::addTexts(View& panel) {
    auto text = Label::make({35, 40, 250, 40});
    text->setFont(Font::systemFontOfSize(14));
    text->setTextColor(hexChangeFloat("333333"));
    text->setNumberOfLines(0);
    text->setText("本期Brisko专题即将结束，请选择您最终支持的一方，赢取5倍投注奖励。");
    text->setBackgroundColor(Color::clearColor());
    panel.addSubview(text);

    // The popup shows no countdown: the label only follows the time.
    m_timeLab = Label::make({35, 80, 250, 30});
    m_timeLab->setFont(Font::systemFontOfSize(24));
    m_timeLab->setTextColor(hexChangeFloat("ff6600"));
    m_timeLab->setTextAlignment(TextAlignment::Center);
    m_timeLab->setHidden(true);
    panel.addSubview(m_timeLab);
}

// A side's vote button, reporting `tag`.
std::shared_ptr<Button> BriskoVoteView::addSideButton(View& panel, const char* picture, double x, int tag) {
    std::weak_ptr<View> weak = weak_from_this();
    auto b = Button::make({x, 115, 130, 31});
    b->setBackgroundImageForState(Image::imageNamed(picture), ControlStates::Normal);
    b->setTag(tag);
    b->addAction(
        [weak, tag](const std::shared_ptr<Control>&) {
            if (auto self = std::static_pointer_cast<BriskoVoteView>(weak.lock())) self->supportBlueOrRed(tag);
        },
        ControlEvent::TouchUpInside);
    panel.addSubview(b);
    return b;
}

void BriskoVoteView::stop() {
    if (m_timer) {
        m_timer->invalidate();
        m_timer.reset();
    }
}

// The count shows 0 for one tick before it runs out: 1 becomes 0 with the text "00:00", and the
// next tick reaches -1, sets m_timeOut, puts the count back to 0 and stops the timer. A start that
// was already negative ends the same way on its first tick.
void BriskoVoteView::countDown() {
    --m_residueTime;
    if (m_residueTime < 0) {
        m_timeOut = true;
        m_residueTime = 0;
        stop();
        return;
    }
    // The clamped value is stored back, so a count of 5000 becomes 3600 on the first tick and goes
    // down from there.
    if (m_residueTime > kCap) m_residueTime = kCap;
    m_timeLab->setText(fmt::format("{:02d}:{:02d}", m_residueTime / 60, m_residueTime % 60));
}

// Stores the moment of leaving for becomefirst(), and synchronizes at once because the process may
// not survive in the background.
void BriskoVoteView::saveTime() {
    auto& defaults = platform::UserDefaults::standard();
    defaults.setObjectForKey(platform::Value(platform::Clock::current().wall()), settings::kDate);
    defaults.synchronize();
}

void BriskoVoteView::becomefirst() {
    const auto saved = platform::UserDefaults::standard().dateForKey(settings::kDate);
    if (!saved) return;
    // Saved time minus now is negative, so adding it shortens the count: 90 s away adds -90. A
    // result below zero is not handled here; the next countDown() turns it into the time-out.
    const auto away =
        std::chrono::duration_cast<std::chrono::seconds>(*saved - platform::Clock::current().wall()).count();
    m_residueTime += static_cast<int32_t>(away);
}

void BriskoVoteView::supportBlueOrRed(int tag) {
    // After the time-out the popup stays up behind the alert and closes when the alert is
    // answered.
    if (m_timeOut) {
        m_timeOutAlert = AlertView::initWithTitleMessageDelegateCancelButtonTitleOtherButtonTitles(
            texts::kKindReminder, "投票已经结束，您不能再进行投票",
            std::dynamic_pointer_cast<BriskoVoteView>(shared_from_this()), "知道了");
        m_timeOutAlert->show();
        return;
    }
    // The side is the dictionary key and the topic its value, both as text: tag 2 with topic 57
    // posts {"2": "57"}. A tag other than 1 counts as red.
    const std::string side = tag == 1 ? "1" : "2";
    // Observers of the post, or closeVote() taking the view off its parent, may drop the last
    // outside reference, so this one keeps the view alive to the end of the method.
    auto keep = shared_from_this();
    platform::NotificationCenter::defaultCenter().post(
        notification::kBriskoChatsFinalVote,
        std::any(platform::Value::dictionary({{side, fmt::format("{}", m_topicID)}})));
    closeVote();
    Toast::showText("恭喜你投票成功！");
}

void BriskoVoteView::alertViewClickedButtonAtIndex(AlertView& alert, int /*index*/) {
    // Compares addresses, so an answer to some other alert does not close the popup. The index is
    // ignored because the alert has a single button.
    if (&alert == m_timeOutAlert.get()) closeVote();
}

void BriskoVoteView::closeVote() {
    stop();
    // Clearing the flag lets a later start register the observers again.
    if (m_observing) {
        platform::NotificationCenter::defaultCenter().removeObserversOf(this);
        m_observing = false;
    }
    removeFromSuperview();
}
