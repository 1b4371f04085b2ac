#include "room/bars/LoudSpeaker.h"

#include "core/session/UserStatus.h"
#include "platform/foundation/Utf8.h"
#include "platform/foundation/Value.h"
#include "room/road/RoomNotifications.h"

#include <algorithm>

namespace {
bool blank(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}
}  // namespace

std::shared_ptr<LoudSpeaker> LoudSpeaker::initWithFrame(const platform::ui::Rect& frame,
                                                        std::shared_ptr<std::atomic<bool>> shouldSend) {
    auto bar = std::make_shared<LoudSpeaker>(frame, std::move(shouldSend));
    bar->build("发送喇叭消息:5000币一条", platform::ui::Rect{10, 10, 220, 20});
    return bar;
}

void LoudSpeaker::faceShow() {
    if (auto d = delegate()) d->loudSpeakerFaceShow();
}

void LoudSpeaker::down() {
    if (auto d = delegate()) d->loudSpeakerDown();
}

void LoudSpeaker::sendNotificationOfTextTalkOnThread() {
    const auto status = UserStatus::getGlobalUserStatus();
    if (!status->isLogin()) return;
    const std::string text = m_textfield->text();
    if (blank(text)) return refuse("不能发送空消息...");
    if (platform::utf16Length(text) > 100) return refuse("字符个数不能大于100...");
    const std::string message = content();
    *m_shouldSend = true;
    platform::NotificationCenter::defaultCenter().post(
        notification::kSendBroadCast, std::any(),
        platform::Value::dictionary({{"BroadCastMessage", message},
                                     {"FromUserId", status->userid().value_or("")},
                                     {"FromUserName", status->username().value_or("")}}));
    clearAfterPost();
}
