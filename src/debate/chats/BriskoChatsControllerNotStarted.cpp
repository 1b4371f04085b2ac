// The debate screen before its topic starts: the not-started view with the countdown and the
// start reminder; and the photo entry (the photo button and its menu).

#include "core/models/BriskoRoomInfo.h"
#include "core/session/UserStatus.h"
#include "core/store/PDataBase.h"
#include "debate/chats/BriskoChatsController.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Log.h"
#include "platform/ui/alerts/ActionSheet.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/LocalNotification.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/text/TextMetrics.h"
#include "shell/BriskoChatsControllerDelegate.h"
#include "shell/common/ColorHex.h"

#include <chrono>
#include <cmath>

#include <fmt/format.h>

using namespace platform::ui;

namespace {

// Shows a room whose topic has not begun, lets the user book a local notification for its start,
// and runs the photo menu. loadNotStartView builds the view once, refills its texts on later
// calls, and lets the stored reminder row decide between the reminder button and the booked label.
// reminderAction writes that row, schedules the notification and makes the same swap. The
// countdown and the reminder both read the start from time1 through this one pattern. On the photo
// side, buttonAction and actionSheetClickedButtonAtIndex share m_isSendIng, which keeps a second
// menu from opening while a pick is under way.
constexpr const char* kDatePattern = "yyyy-MM-dd HH:mm:ss";

// `text` cut to its first 19 characters when it is longer, as the start time is stored.
std::string_view dateText(std::string_view text) { return text.size() >= 20 ? text.substr(0, 19) : text; }

// Seconds from `now` to the start time `time1`; nullopt when it does not parse.
std::optional<double> secondsToStart(const std::string& time1, platform::WallTime now) {
    const platform::DateFormatter formatter(kDatePattern);
    const auto start = formatter.parse(dateText(time1));
    if (!start) return std::nullopt;
    // A start already past comes back negative, so a caller has to handle that case apart from
    // nullopt.
    return std::chrono::duration<double>(*start - now).count();
}

}  // namespace

// ---- Not-started view -------------------------------------------------------------------------

void BriskoChatsController::loadNotStartView() {
    auto root = view();
    root->setFrame(m_tFrame);
    // Hidden on every call, not just the first, because the controls and both tables may have been
    // shown since the last one.
    for (const auto& v : std::initializer_list<std::shared_ptr<View>>{m_showMyButn, m_closeMyButn, m_speakButn, m_directSpeakButn,
                                                                       m_photoButn, m_allTableView, m_myTableView}) {
        v->setHidden(true);
    }
    m_noteLabel->setText("");

    // Stands in when no room info is set, so the lines below need no null check. It must outlive
    // `info`, which may refer to it.
    const BriskoRoomInfo empty;
    const BriskoRoomInfo& info = m_briRoomInfo ? *m_briRoomInfo : empty;
    // Takes the time of day out of the full date: "2030-05-01 20:30:00" gives "20:30:00". The size
    // check matters because substr throws when its start lies beyond the end of the text; a short
    // or empty time1 gives an empty time instead.
    const std::string startOfDay = info.time1.size() > 11 ? info.time1.substr(11, 8) : std::string();
    const std::string hostLine = fmt::format("杠主：{}", info.name);
    const std::string startLine = fmt::format("[今日{}开杠]", startOfDay);

    // The subviews are made on the first call only. Positions that depend on the height, such as
    // the reminder at the bottom, keep the height the root view had then; texts that depend on the
    // room are set after this block, so they follow a changed room.
    if (!m_notStartView) {
        const double height = root->frame().size.height;
        m_notStartView = View::make({0, 0, 320, height});
        root->addSubview(m_notStartView);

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

        m_bottomImage = ImageView::make({0, 55, root->frame().size.width, 2});
        m_bottomImage->setImage(Image::imageNamed("offmessagecellSperrateLine@2x"));
        m_notStartView->addSubview(m_bottomImage);

        // Under the "soon" picture, across the view, so that it can be read.
        m_leftTimeLabel = Label::make({0, 97, 320, 16});
        m_leftTimeLabel->setFont(Font::systemFontOfSize(10));
        m_leftTimeLabel->setTextColor(hexChangeFloat("000000"));
        m_leftTimeLabel->setTextAlignment(TextAlignment::Center);
        m_leftTimeLabel->setBackgroundColor(Color::clearColor());
        m_notStartView->addSubview(m_leftTimeLabel);

        m_noticeImageView = ImageView::make({136, 80, 48, 12.5});
        m_noticeImageView->setImage(Image::imageNamed("BriskoSoonBegin"));
        m_notStartView->addSubview(m_noticeImageView);

        m_reminder = Button::make({0, height - 49, 320, 49});
        m_reminder->setBackgroundImageForState(Image::imageNamed("BriskoRemainder@2x"), ControlStates::Normal);
        // The controller owns the button and the button owns this action, so a strong pointer here
        // would keep both alive forever.
        std::weak_ptr<BriskoChatsController> weak = weakSelf();
        m_reminder->addAction(
            [weak](const std::shared_ptr<Control>&) {
                if (auto self = weak.lock()) self->reminderAction();
            },
            ControlEvent::TouchUpInside);
        m_notStartView->addSubview(m_reminder);
        // Lies exactly over the reminder button, in the same frame, so just one of the two may be
        // visible at a time.
        m_reminderLabel = Label::make({0, height - 49, 320, 49});
        m_reminderLabel->setText("已经预定");
        m_reminderLabel->setFont(Font::boldSystemFontOfSize(14));
        m_reminderLabel->setTextColor(hexChangeFloat("818181"));
        m_reminderLabel->setTextAlignment(TextAlignment::Center);
        m_reminderLabel->setBackgroundColor(Color::clearColor());
        m_notStartView->addSubview(m_reminderLabel);
    }
    m_briskoTitile->setText(info.title);
    m_avata->setImage(Image::imageNamed("icon_vip.png"));
    m_userLabel->setText(hostLine);
    m_timeLabel->setText(startLine);
    // Needs m_leftTimeLabel, so it has to come after the block that builds the view.
    updataBeginLeftTime();

    // Stays 0 when the store does not open, which leaves the reminder button on offer.
    int32_t tag = 0;
    PDataBase store;
    if (store.open()) {
        tag = store.getNotiTagByUidRoomIdTopicId(signedInUserId(), static_cast<int32_t>(enteredRoomId()), info.topicId);
        store.close();
    }
    // The two conditions are opposites, so exactly one of button and label shows: a nonzero tag
    // means a reminder is already booked.
    m_reminder->setHidden(tag != 0);
    m_reminderLabel->setHidden(tag == 0);

    m_notStartView->setHidden(false);
    m_notStartView->setBackgroundColor(hexChangeFloat("f4f5f7"));
}

// Rewrites the countdown from the clock on each call and keeps no state of its own, so it can be
// called at any rate and cannot drift.
void BriskoChatsController::updataBeginLeftTime() {
    // The label exists only once loadNotStartView has built the view; a call before that does
    // nothing.
    if (!m_leftTimeLabel) return;
    const std::string time1 = m_briRoomInfo ? m_briRoomInfo->time1 : std::string();
    const auto ahead = secondsToStart(time1, platform::Clock::current().wall());
    // A start that has passed, or that cannot be read, is no time away.
    const int64_t s = ahead && *ahead > 0 ? static_cast<int64_t>(*ahead) : 0;
    std::string text;
    // Remainders are dropped, not rounded: 3725 s shows 1 hour 2 minutes, 754 s shows 12 minutes,
    // 45 s shows 45 seconds. A start that is due or unreadable gives s = 0 and shows 0 seconds.
    if (s >= 3600) text = fmt::format("还剩{}小时{}分钟开始~", s / 3600, (s % 3600) / 60);
    else if (s % 3600 < 60) text = fmt::format("还剩{}秒开始~", s % 60);
    else text = fmt::format("还剩{}分钟就开始了奥~", (s % 3600) / 60);
    m_leftTimeLabel->setText(text);
}

// Books the reminder. Each early return comes before the store and the notification are touched,
// so a refused booking leaves no row behind and the button stays visible.
void BriskoChatsController::reminderAction() {
    if (!m_briRoomInfo) return;
    const BriskoRoomInfo& info = *m_briRoomInfo;
    const platform::WallTime current = platform::Clock::current().wall();
    // "now" in whole seconds, as the start time is written.
    const platform::DateFormatter formatter(kDatePattern);
    const auto start = formatter.parse(dateText(info.time1));
    // Formatting and parsing the current time again drops its fraction of a second and sends it
    // through the same formatter as the start, so the difference compares like with like.
    const auto now = formatter.parse(dateText(formatter.format(current)));
    if (!start || !now) {
        platform::logf("BriskoChatsController: start time '{}' unreadable, no reminder", info.time1);
        return;
    }
    // The start in the device's clock, two seconds late.
    const double delay = std::chrono::duration<double>(*start - *now).count() + timestamp() + 2;
    // The two seconds added above are the limit here: a start 600 s ahead with timestamp() at 3
    // gives 605 and is booked, while a corrected difference of zero gives exactly 2 and is
    // refused.
    if (delay <= 2) {
        platform::logf("BriskoChatsController: start time '{}' has passed, no reminder", info.time1);
        return;
    }
    const int64_t uid = signedInUserId();
    const int64_t room = enteredRoomId();
    PDataBase store;
    if (store.open()) {
        // Uses the same user, room and topic that loadNotStartView looks up, so the booked label
        // returns the next time the view is loaded.
        store.insertLocalNotiListByUidRoomIdTopicIdSegIndexNotiTag(uid, static_cast<int32_t>(room), info.topicId, 1, 1);
        store.close();
    }

    LocalNotification notification;
    // Counted from the unrounded current time. The cast is needed because a duration in double
    // seconds does not convert implicitly to the clock's integer ticks.
    notification.fireDate =
        current + std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(delay));
    notification.timeZone = "local";
    notification.alertBody = "Brisko开始啦";
    notification.alertAction = "看看";
    notification.soundName = "default";
    notification.applicationIconBadgeNumber = 1;
    // Here `idx` is the host's id and `userid` the signed-in user's. The notification id joins
    // room and topic: room 12 with topic 34 gives "12_34_3".
    notification.userInfo = platform::Value::dictionary({{"name", info.name},
                                                         {"title", info.title},
                                                         {"idx", fmt::format("{}", info.userid)},
                                                         {"briskoNotiId", fmt::format("{}_{}_3", room, info.topicId)},
                                                         {"userid", signedInUserText()}});
    Application::sharedApplication().scheduleLocalNotification(notification);

    m_reminderLabel->setHidden(false);
    m_reminder->setHidden(true);
}

// ---- Photo entry --------------------------------------------------------------------------------

void BriskoChatsController::buttonAction() {
    // The pending at-name and its uid are dropped before the sending check, so a tap clears them
    // even when no menu opens.
    m_currentAtName.clear();
    m_currentAtUid.clear();
    if (m_isSendIng) return;
    // Photos are offered only once the room has a post. Until then the host is told that the first
    // one must be a voice message, and everyone else to wait for the host.
    if (!m_wholeChatArray.empty()) {
        // Kept in a member so that actionSheetClickedButtonAtIndex can tell this sheet from
        // others.
        m_photoSheet = ActionSheet::initWithTitleDelegateCancelButtonTitleDestructiveButtonTitleOtherButtonTitles(
            "", weakSelf().lock(), "取消", "", {"打开相册", "拍照"});
        m_photoSheet->showInView(view());
        return;
    }
    const int64_t host = m_briRoomInfo ? m_briRoomInfo->userid : 0;
    Toast::showText(host == signedInUserId() ? "第一条必须是语音消息！" : "等待杠主发言！");
    m_isSendIng = false;
}

void BriskoChatsController::actionSheetClickedButtonAtIndex(ActionSheet& sheet, int index) {
    if (&sheet != m_photoSheet.get()) return;
    // Set before the delegate is called, so buttonAction already refuses taps during that call. It
    // stays set after an album or camera pick; cancelling, or having no delegate, clears it at
    // once.
    m_isSendIng = true;
    auto d = delegate();
    if (index == 0 && d) {
        // Type 1 is the album and type 2 the camera, in the order of the sheet's titles.
        d->BriskoChatsSelectPhotoFromType(*this, 1);
    } else if (index == 1 && d) {
        d->BriskoChatsSelectPhotoFromType(*this, 2);
    } else {
        m_isSendIng = false;
    }
}
