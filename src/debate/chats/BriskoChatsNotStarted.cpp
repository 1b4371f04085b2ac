/*
 * Fills the view shown while a topic has not started and books a local notification for its start.
 * loadNotStartView hides the chat controls, builds the view on the first call, then rewrites its
 * texts from the room info and ends with the countdown and the reminder state. Whether a reminder
 * is booked is kept in the local database: reminderAction writes the row and refreshReminder reads
 * it back at the next load. Both the countdown and the reminder parse the same start time text
 * with one pattern.
 */
#include "debate/chats/BriskoChatsNotStarted.h"

#include "core/models/BriskoRoomInfo.h"
#include "core/session/UserStatus.h"
#include "core/store/PDataBase.h"
#include "debate/chats/BriskoChatsController.h"
#include "debate/chats/BriskoChatsInput.h"
#include "debate/chats/BriskoChatsLists.h"
#include "debate/chats/BriskoChatsSession.h"
#include "debate/chats/BriskoChatsVoiceRoad.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/LocalNotification.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/text/TextMetrics.h"
#include "platform/ui/views/Image.h"
#include "shell/common/ColorHex.h"

#include <chrono>
#include <cmath>

#include <fmt/format.h>

using namespace platform::ui;

namespace {

// A text in this pattern is 19 characters long, which is the length dateText cuts to: "2030-05-01
// 20:30:00.0" has 21 characters and loses its ".0" before parsing.
constexpr const char* kDatePattern = "yyyy-MM-dd HH:mm:ss";

// `text` cut to its first 19 characters when it is longer, as the start time is stored.
std::string_view dateText(std::string_view text) { return text.size() >= 20 ? text.substr(0, 19) : text; }

// Seconds from `now` to the start time `time1`; nullopt when it does not parse.
std::optional<double> secondsToStart(const std::string& time1, platform::WallTime now) {
    // The result is positive while the start is ahead and negative once it has passed, so callers
    // must handle both signs as well as nullopt.
    const platform::DateFormatter formatter(kDatePattern);
    const auto start = formatter.parse(dateText(time1));
    if (!start) return std::nullopt;
    return std::chrono::duration<double>(*start - now).count();
}

}  // namespace

// ---- Not-started view -------------------------------------------------------------------------

void BriskoChatsNotStarted::loadNotStartView() {
    // Can be called again for a new topic: the widgets are kept and only their contents change.
    // The tables and buttons of the other parts must exist by now, because they are hidden below
    // without a null check.
    CORVINA_ASSERT_MAIN_THREAD();
    auto root = m_screen.view();
    root->setFrame(m_screen.tFrame());
    for (const auto& v : std::initializer_list<std::shared_ptr<View>>{
             m_screen.lists().showMyButn(), m_screen.lists().closeMyButn(), m_screen.voiceRoad().speakButn(),
             m_screen.voiceRoad().directSpeakButn(), m_screen.input().photoButn(), m_screen.lists().allTableView(),
             m_screen.lists().myTableView()}) {
        v->setHidden(true);
    }
    m_screen.noteLabel()->setText("");

    // Stands in when there is no room info, so the labels are still rewritten and do not keep the
    // previous topic's texts. It is declared at function level because info may refer to it until
    // the end.
    const BriskoRoomInfo empty;
    const BriskoRoomInfo& info = m_screen.briRoomInfo() ? *m_screen.briRoomInfo() : empty;
    // Takes the time of day out of the start time: "2030-05-01 20:30:00" gives "20:30:00". The
    // size test keeps substr from throwing on a short text, which leaves the time out of the line.
    const std::string startOfDay = info.time1.size() > 11 ? info.time1.substr(11, 8) : std::string();
    const std::string hostLine = fmt::format("杠主：{}", info.name);
    const std::string startLine = fmt::format("[今日{}开杠]", startOfDay);

    // The root's frame was set above, and its size at this first call fixes the height and width
    // used for the layout. Later calls do not resize the view.
    if (!m_notStartView) buildView(root->frame().size.height, root->frame().size.width);
    m_briskoTitile->setText(info.title);
    m_avata->setImage(Image::imageNamed("icon_vip.png"));
    m_userLabel->setText(hostLine);
    m_timeLabel->setText(startLine);
    // This and refreshReminder need the widgets made by buildView: the countdown would return
    // without doing anything, and refreshReminder uses its button and label unchecked.
    updataBeginLeftTime();
    refreshReminder(info.topicId);

    m_notStartView->setHidden(false);
    m_notStartView->setBackgroundColor(hexChangeFloat("f4f5f7"));
}

// Shows either the button or the "booked" label, never both. A tag of 0 means no booking, and it
// is also what remains when the database does not open, so in that case the button is offered.
void BriskoChatsNotStarted::refreshReminder(int32_t topicId) {
    int32_t tag = 0;
    PDataBase store;
    if (store.open()) {
        tag = store.getNotiTagByUidRoomIdTopicId(brisko_chats::signedInUserId(),
                                                 static_cast<int32_t>(brisko_chats::enteredRoomId()), topicId);
        store.close();
    }
    m_reminder->setHidden(tag != 0);
    m_reminderLabel->setHidden(tag == 0);
}

// Does nothing before the first loadNotStartView, when there is no view yet.
void BriskoChatsNotStarted::hide() {
    if (m_notStartView) m_notStartView->setHidden(true);
}

// Runs once and sets only what stays the same for every topic; the title, host, start time and
// countdown texts are left to the caller. The positions are fixed for a width of 320, except the
// separator line, which takes the given width.
void BriskoChatsNotStarted::buildView(double height, double width) {
    m_notStartView = View::make({0, 0, 320, height});
    m_screen.view()->addSubview(m_notStartView);

    m_briskoTitile = Label::make({10, 0, 310, 30});
    m_briskoTitile->setFont(Font::boldSystemFontOfSize(15));
    m_briskoTitile->setTextColor(hexChangeFloat("000000"));
    m_briskoTitile->setBackgroundColor(Color::clearColor());
    m_notStartView->addSubview(m_briskoTitile);

    m_avata = ImageView::make({10, 35, 17, 17});
    m_notStartView->addSubview(m_avata);
    m_userLabel = Label::make({35, 30, 170, 25});
    m_userLabel->setFont(Font::boldSystemFontOfSize(12));
    m_userLabel->setTextColor(hexChangeFloat("818181"));
    m_userLabel->setBackgroundColor(Color::clearColor());
    m_notStartView->addSubview(m_userLabel);
    m_timeLabel = Label::make({200, 30, 115, 25});
    m_timeLabel->setFont(Font::systemFontOfSize(12));
    m_timeLabel->setTextColor(hexChangeFloat("ff6600"));
    m_timeLabel->setTextAlignment(TextAlignment::Center);
    m_timeLabel->setBackgroundColor(Color::clearColor());
    m_notStartView->addSubview(m_timeLabel);

    m_bottomImage = ImageView::make({0, 55, width, 2});
    m_bottomImage->setImage(Image::imageNamed("offmessagecellSperrateLine@2x"));
    m_notStartView->addSubview(m_bottomImage);

    // Under the "soon" picture, across the view, so that it can be read.
    m_leftTimeLabel = Label::make({0, 97, 320, 16});
    m_leftTimeLabel->setFont(Font::systemFontOfSize(10));
    m_leftTimeLabel->setTextColor(hexChangeFloat("000000"));
    m_leftTimeLabel->setTextAlignment(TextAlignment::Center);
    m_leftTimeLabel->setBackgroundColor(Color::clearColor());
    m_notStartView->addSubview(m_leftTimeLabel);

    // Centred in the 320 width, as (320 - 48) / 2 = 136. It ends at 80 + 12.5 = 92.5, just above
    // the countdown label at 97.
    m_noticeImageView = ImageView::make({136, 80, 48, 12.5});
    m_noticeImageView->setImage(Image::imageNamed("BriskoSoonBegin"));
    m_notStartView->addSubview(m_noticeImageView);

    buildReminder(height);
}

// Places the button and the "booked" label in the same frame at the bottom edge, at y 411 for a
// height of 460. They overlap fully, so one of them has to be hidden at any time.
void BriskoChatsNotStarted::buildReminder(double height) {
    m_reminder = Button::make({0, height - 49, 320, 49});
    m_reminder->setBackgroundImageForState(Image::imageNamed("BriskoRemainder@2x"), ControlStates::Normal);
    // This object holds the button and the button holds the action, so a strong pointer here would
    // keep both alive in a cycle. With the weak one, a tap after this object is gone does nothing.
    std::weak_ptr<BriskoChatsNotStarted> weak = m_screen.share(*this);
    m_reminder->addAction(
        [weak](const std::shared_ptr<Control>&) {
            if (auto self = weak.lock()) self->reminderAction();
        },
        ControlEvent::TouchUpInside);
    m_notStartView->addSubview(m_reminder);
    m_reminderLabel = Label::make({0, height - 49, 320, 49});
    m_reminderLabel->setText("已经预定");
    m_reminderLabel->setFont(Font::boldSystemFontOfSize(14));
    m_reminderLabel->setTextColor(hexChangeFloat("818181"));
    m_reminderLabel->setTextAlignment(TextAlignment::Center);
    m_reminderLabel->setBackgroundColor(Color::clearColor());
    m_notStartView->addSubview(m_reminderLabel);
}

BriskoChatsNotStarted::BriskoChatsNotStarted(BriskoChatsController& screen) : m_screen(screen) {}

BriskoChatsNotStarted::~BriskoChatsNotStarted() = default;

// Writes the text for the present moment and starts no timer, so the countdown moves on only when
// this is called again.
void BriskoChatsNotStarted::updataBeginLeftTime() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!m_leftTimeLabel) return;
    const std::string time1 = m_screen.briRoomInfo() ? m_screen.briRoomInfo()->time1 : std::string();
    const auto ahead = secondsToStart(time1, platform::Clock::current().wall());
    // A start that has passed, or that cannot be read, is no time away.
    const int64_t s = ahead && *ahead > 0 ? static_cast<int64_t>(*ahead) : 0;
    std::string text;
    // Units below the smallest one shown are dropped: 3725 s reads 1 hour 2 minutes, 3599 s reads
    // 59 minutes and 59 s reads 59 seconds. A start that is past or unreadable gives 0 and so
    // reads 0 seconds.
    if (s >= 3600)
        text = fmt::format("还剩{}小时{}分钟开始~", s / 3600, (s % 3600) / 60);
    else if (s % 3600 < 60)
        text = fmt::format("还剩{}秒开始~", s % 60);
    else
        text = fmt::format("还剩{}分钟就开始了奥~", (s % 3600) / 60);
    m_leftTimeLabel->setText(text);
}

// Books the notification and switches the button to the label. Each early return leaves the button
// visible, so the user can try again.
void BriskoChatsNotStarted::reminderAction() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!m_screen.briRoomInfo()) return;
    const BriskoRoomInfo& info = *m_screen.briRoomInfo();
    const platform::WallTime current = platform::Clock::current().wall();
    // "now" in whole seconds, as the start time is written.
    const platform::DateFormatter formatter(kDatePattern);
    const auto start = formatter.parse(dateText(info.time1));
    // Formatting and parsing the current time drops its fraction, so 20:00:00.9 counts as
    // 20:00:00, and puts both times through the same formatter before they are subtracted.
    const auto now = formatter.parse(dateText(formatter.format(current)));
    if (!start || !now) {
        platform::logf("BriskoChatsController: start time '{}' unreadable, no reminder", info.time1);
        return;
    }
    // The start in the device's clock, two seconds late.
    const double delay = std::chrono::duration<double>(*start - *now).count() + m_screen.timestamp() + 2;
    // 2 is the margin added above, so this refuses a start that is now or past after the timestamp
    // correction. With a correction of 0, a start 1800 s ahead gives 1802 and passes, while one at
    // this very second gives 2 and is refused.
    if (delay <= 2) {
        platform::logf("BriskoChatsController: start time '{}' has passed, no reminder", info.time1);
        return;
    }
    const int64_t uid = brisko_chats::signedInUserId();
    const int64_t room = brisko_chats::enteredRoomId();
    PDataBase store;
    // The last argument is the tag that refreshReminder later reads as "booked". If the database
    // does not open, the notification is still scheduled, but no row records it for the next load.
    if (store.open()) {
        store.insertLocalNotiListByUidRoomIdTopicIdSegIndexNotiTag(uid, static_cast<int32_t>(room), info.topicId, 1, 1);
        store.close();
    }

    LocalNotification notification;
    // The delay is a floating-point number of seconds, which does not convert implicitly to the
    // clock's duration, hence the cast. It is added to the unrounded current time.
    notification.fireDate =
        current + std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(delay));
    notification.timeZone = "local";
    notification.alertBody = "Brisko开始啦";
    notification.alertAction = "看看";
    notification.soundName = "default";
    notification.applicationIconBadgeNumber = 1;
    // The payload that travels with the notification. The ids go in as text; room 12 with topic 7
    // gives the briskoNotiId "12_7_3".
    notification.userInfo = platform::Value::dictionary({{"name", info.name},
                                                         {"title", info.title},
                                                         {"idx", fmt::format("{}", info.userid)},
                                                         {"briskoNotiId", fmt::format("{}_{}_3", room, info.topicId)},
                                                         {"userid", brisko_chats::signedInUserText()}});
    Application::sharedApplication().scheduleLocalNotification(notification);

    // The same switch as in refreshReminder, made directly so that the label appears without
    // reading the database again.
    m_reminderLabel->setHidden(false);
    m_reminder->setHidden(true);
}
