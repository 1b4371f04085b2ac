#include "room/bars/NoticeView.h"

#include "core/session/UserStatus.h"
#include "platform/foundation/Utf8.h"
#include "platform/foundation/Value.h"
#include "platform/ui/controls/Label.h"
#include "room/road/RoomNotifications.h"

#include <algorithm>
#include <chrono>

namespace ui = platform::ui;

namespace {
bool blank(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}
}  // namespace

std::shared_ptr<NoticeView> NoticeView::initWithFrame(const ui::Rect& frame,
                                                      std::shared_ptr<std::atomic<bool>> shouldSend) {
    auto bar = std::make_shared<NoticeView>(frame, std::move(shouldSend));
    bar->build("发送临时公告:", ui::Rect{10, 10, 110, 20});
    bar->buildNotice();
    return bar;
}

NoticeView::~NoticeView() {
    if (m_timer) m_timer->invalidate();
}

void NoticeView::buildNotice() {
    m_lowLevelLabel = ui::Label::make(ui::Rect{115, 10, 170, 20});
    m_lowLevelLabel->setText("你的等级没有发送临时公告权限");
    m_lowLevelLabel->setTextColor(ui::Color::redColor());
    m_lowLevelLabel->setBackgroundColor(ui::Color::clearColor());
    m_lowLevelLabel->setFont(ui::Font::systemFontOfSize(12));
    m_lowLevelLabel->setHidden(true);
    addSubview(m_lowLevelLabel);
}

void NoticeView::faceShow() {
    if (auto d = delegate()) d->noticeViewFaceShow();
}

void NoticeView::down() {
    if (auto d = delegate()) d->noticeViewDown();
}

void NoticeView::hiddenLowLevelLabel() {
    m_lowLevelLabel->setHidden(true);
    // Ended, not released: this may run inside the timer's own callback.
    if (m_timer) m_timer->invalidate();
}

void NoticeView::sendNotificationOfTempPostOnThread() {
    const auto status = UserStatus::getGlobalUserStatus();
    if (!status->isLogin()) return;
    const std::string text = m_textfield->text();
    if (blank(text)) return refuse("不能发送空消息...");
    if (platform::utf16Length(text) > 400) return refuse("字符个数不能大于400...");
    const std::string message = content();
    const platform::Value own = status->roomUser(UserStatus::RoomUserMap::OnlineUsers, status->userid().value_or(""));
    if (own["USER_MANAGER_LEVEL"].intValue() >= 50) {
        *m_shouldSend = true;
        platform::NotificationCenter::defaultCenter().post(notification::kSendTempPost, std::any(),
                                                           platform::Value::dictionary({{"TempPostMessage", message}}));
        clearAfterPost();
        return;
    }
    if (auto d = delegate()) d->noticeViewKeyBoardDown();
    m_lowLevelLabel->setHidden(false);
    if (m_timer) m_timer->invalidate();
    std::weak_ptr<NoticeView> weak = std::static_pointer_cast<NoticeView>(shared_from_this());
    m_timer = platform::Timer::scheduled(std::chrono::seconds(3), false, [weak](platform::Timer& timer) {
        auto s = weak.lock();
        if (s && s->m_timer.get() == &timer) s->hiddenLowLevelLabel();
    });
}
