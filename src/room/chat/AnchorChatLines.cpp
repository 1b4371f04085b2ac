// Chat, loudspeaker and system lines of the room, the user's coins, the room's flags and the
// report of a sent gift.

#include "room/chat/AnchorChatLines.h"

#include "base/CAutoLock.h"
#include "base/CMutex.h"
#include "core/config/Gift.h"
#include "core/config/SensitiveCharacterXmlParser.h"
#include "core/login/EventCount.h"
#include "core/session/UserStatus.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/services/MobClick.h"
#include "protocol/room/CRoomInfo.h"
#include "protocol/room/RoomSocket.h"
#include "protocol/room/TChatFontInfo.h"
#include "room/ScreenHold.h"
#include "room/html/MessageUtil.h"
#include "room/panels/AnchorChatPanels.h"
#include "room/road/RoomEventRoad.h"
#include "room/road/RoomNotifications.h"
#include "room/road/RoomSession.h"

#include <fmt/format.h>

#include <array>
#include <exception>
#include <string_view>

std::atomic<int> g_nPrivateSenderMark{0};
std::atomic<bool> g_bRobotTalkStarted{false};

AnchorChatLines::AnchorChatLines(const ScreenHold& screen, AnchorChatPanels& chatPanels)
    : m_screen(screen), m_chatPanels(chatPanels) {}

namespace {

constexpr const char* kInvisible = "神秘人";
constexpr const char* kTo = "<FONT style=\"color:#bdc2ca;font-size:12px;\">对</FONT>";
constexpr const char* kPublicSaid = "<font style=\"color:#bdc2ca;font-size:12px;\">说:</font><br>";
constexpr const char* kWhisperSaid = "<FONT style=\"color:#bdc2ca;font-size:12px;\">说:</font><br>";
constexpr const char* kWhisper = "<FONT style=\"color:#FF0000;font-size:12px;\">悄悄的</FONT>";
constexpr const char* kInvisibleRed = "<FONT style=\"color:#FF0000;font-size:12px;\">隐身</FONT>";
constexpr const char* kInvisibleGrey = "<FONT style=\"color:#A5A5A5;font-size:12px;\">隐身</FONT>";
constexpr std::array<std::string_view, 4> kAdvertising = {"+妹", "+ 妹", "来+", "+ Q"};

void postLine(std::string_view name, const std::string& line) {
    platform::NotificationCenter::defaultCenter().post(name, line);
}

// A user number of a chat line as the room's texts name it: the server's numbers are signed, so
// everyone (the receiver of a line to the room) is "-1".
std::string idText(uint32_t id) { return std::to_string(static_cast<int32_t>(id)); }

// The sender's or receiver's entry of the room's user list with "IS_PRIVATE_MESSAGE".
platform::Value personRecord(const std::string& userId, int privateFlag) {
    platform::Value record = UserStatus::getGlobalUserStatus()->roomUser(UserStatus::RoomUserMap::OnlineUsers, userId);
    if (!record.isDictionary()) record = platform::Value(platform::Value::Dictionary());
    record.set("IS_PRIVATE_MESSAGE", std::to_string(privateFlag));
    return record;
}

bool isAdvertising(const std::string& content) {
    for (std::string_view pattern : kAdvertising)
        if (content.find(pattern) != std::string::npos) return true;
    return false;
}

}  // namespace

void AnchorChatLines::displayChatMessageMessageType(const _TChatFontInfo& font, int messageType) {
    CORVINA_ASSERT_ON_QUEUE(g_RoomEventQueue);
    const auto status = UserStatus::getGlobalUserStatus();
    const std::string fromId = idText(font.nFromUserID);
    const std::string toId = idText(font.nToUserID);
    const bool invisible = font.sFa == kInvisible;
    const std::string shownName = invisible ? std::string(kInvisible) : font.sFromName;

    if (isAdvertising(font.sCharContent)) {
        platform::log("过滤了广告信息+妹");
        return;
    }
    // Other users' text is escaped before any markup is added to it.
    std::string text = MessageUtil::formatChatMessage2Recharge(MessageUtil::escapeHtml(font.sCharContent));
    if (font.nRp == 1) status->setB_Replay(true);

    const int privateFlag = font.nMsgType;
    const platform::Value sender = personRecord(fromId, privateFlag);
    const platform::Value receiver = personRecord(toId, privateFlag);
    const int senderLevel = sender["USER_POPEDOM_LEVEL"].intValue();

    const auto words = status->sensitiveMatcher();
    const auto filtered =
        SensitiveCharacterXmlParser::SensitiveCharacterFilterArrayFromUserPopedomLevel(text, words.get(), senderLevel);
    if (!filtered) return;
    text = *filtered;

    const std::string senderLink = MessageUtil::formatUser2HtmlUserIdUserName(&sender, fromId, shownName);
    const std::string textPiece =
        fmt::format("<font style=\"color:#333333;font-size:15px;\">{}</font>", MessageUtil::facesOf(text));

    if (messageType == 0) {
        platform::log("--------------------------显示公聊信息");
        if (!m_bShowPubChat()) return;
        const std::string receiverLink = MessageUtil::formatUser2HtmlUserIdUserName(&receiver, toId, font.sToName);
        postLine(notification::kPublicMessage,
                 fmt::format("{} {} {} {} {}<BR>", senderLink, kTo, receiverLink, kPublicSaid, textPiece));
        return;
    }
    if (messageType == 1) showPrivateLine(font, senderLink, sender, receiver, textPiece);
}

// A line to this user: whispered or not, from a hidden sender or a robot (whose first line starts
// the talk with it); it counts as new while the private panel is hidden.
void AnchorChatLines::showPrivateLine(const _TChatFontInfo& font, const std::string& senderLink,
                                      const platform::Value& sender, const platform::Value& receiver,
                                      std::string textPiece) {
    platform::log("--------------------------显示私聊信息");
    const std::string fromId = idText(font.nFromUserID);
    const std::string toId = idText(font.nToUserID);
    const bool invisible = font.sFa == kInvisible;
    const int privateFlag = font.nMsgType;
    const int senderLevel = sender["USER_POPEDOM_LEVEL"].intValue();
    const int senderManagerLevel = sender["USER_MANAGER_LEVEL"].intValue();
    const bool robot = font.sRr == "realRobot";
    if (robot) {
        platform::logf("realRobot={}", font.sRr);
        textPiece = MessageUtil::formatRebotMessage2Html(textPiece);
    }
    const bool whisper = privateFlag == 1;
    const char* whisperPiece = whisper ? kWhisper : "";
    const char* said = whisper ? kWhisperSaid : kPublicSaid;
    const char* invisiblePiece = invisible ? (whisper ? kInvisibleRed : kInvisibleGrey) : "";
    if (senderLevel <= 10) g_nPrivateSenderMark = !robot && (invisible || senderManagerLevel > 39) ? 1 : 0;
    // The receiver is this user: the receiver's shown name becomes "您" (only the shown name;
    // the markup and the link argument stay as they are).
    const std::string receiverPiece = MessageUtil::formatUser2HtmlUserIdUserName(&receiver, toId, std::string("您"));
    const std::string line = fmt::format("{} {} {} {} {} {} {}<BR>", senderLink, invisiblePiece, whisperPiece, kTo,
                                         receiverPiece, said, textPiece);
    if (!m_chatPanels.isPrivatePanelShown()) {
        if (robot && !g_bRobotTalkStarted.exchange(true)) {
            m_screen.onMain([this, fromId] { m_calls.talkWithRobot(fromId); });
        } else {
            m_screen.onMain([this] { m_chatPanels.setNewPrivateMessageCount(); });
        }
    }
    postLine(notification::kPrivateMessage, line);
    postLine(notification::kPublicMessage, line);
}

void AnchorChatLines::displaySystemInfo(const std::optional<std::string>& text) {
    if (!text) return;
    const std::string html = MessageUtil::formatSystemMessage2Html(fmt::format(
        "<IMG SRC='systemPrompt.png' HEIGHT='24px' style=\"vertical-align:middle;line-height:20px;\"/><font "
        "style=\"color:#7d899f;font-size:12px;\"> {}</font>",
        *text));
    if (m_chatPanels.inWhichView() == 1 && m_showSystemInfoInGiftView.exchange(false))
        postLine(notification::kGiftInfoMessage, html);
    if (m_chatPanels.isPrivateChat()) postLine(notification::kPrivateMessage, html);
    postLine(notification::kPublicMessage, html);
}

void AnchorChatLines::displayDebugInfo(const std::string&) {}

void AnchorChatLines::displayBroadcastMessageBroadcastType(std::shared_ptr<_TChatFontInfo> font, int broadcastType) {
    if (!font) return;
    const std::string fromId = std::to_string(font->nFromUserID);
    const std::string fromName = font->sFromName;
    const std::string content = font->sCharContent;
    font.reset();
    platform::logf("喇叭信息: fromUserName: {}, fromUserId: {},content: {}", fromName, fromId, content);

    // A user's loudspeaker text is escaped but for its links; the firework notice (kind 11)
    // is HTML the room client made, with the names in it escaped.
    const std::string text =
        MessageUtil::replayHttpLink(broadcastType == 11 ? content : MessageUtil::escapeHtmlOutsideAnchors(content));
    const platform::Value sender =
        UserStatus::getGlobalUserStatus()->roomUser(UserStatus::RoomUserMap::OnlineUsers, fromId);
    const std::string userLink = MessageUtil::formatUser2HtmlUserIdUserName(&sender, fromId, fromName);
    const std::string kindPiece = MessageUtil::formatBroadcast2HtmlByBroadcastType(broadcastType);
    const std::string textPiece = fmt::format(
        "<font style=\"color:#7d899f;font-size:12px;line-height:20px;\">{}</font>", MessageUtil::facesOf(text));
    const std::string line = broadcastType == 11
                                 ? fmt::format("{}{}<BR>", kindPiece, textPiece)
                                 : fmt::format("{}{}{} {}<BR>", kindPiece, userLink,
                                               "<font style=\"color:#7d899f;font-size:12px;\">:</font>", textPiece);
    postLine(notification::kBroadcastMessage, line);
    postLine(notification::kPublicMessage, line);
}

void AnchorChatLines::updateLoginUserInfo() {
    CORVINA_ASSERT_MAIN_THREAD();
    CUserInfo* mine = RoomSocket_GetMyUserInfo();
    if (mine == nullptr) return;
    CUserInfo me;
    {
        CAutoLock lock(&RoomRecordLock());
        me = *mine;
    }
    platform::logf("----------------- updateLoginUserInfo, m_sID: {}---------------", me.m_sID);
    platform::logf("m_sName: {}", me.m_sName);
    platform::logf("m_sSex: {}", me.m_sSex);
    platform::logf("m_nLevel: {}", me.m_nLevel);
    platform::logf("m_nUserCash: {}", me.m_nUserCash);
    platform::logf("m_nScore: {}", me.m_nScore);
    const auto status = UserStatus::getGlobalUserStatus();
    status->setUserCash(static_cast<int64_t>(me.m_nUserCash));
    status->setUserScore(static_cast<int64_t>(me.m_nScore));
    platform::NotificationCenter::defaultCenter().post(
        notification::kUpdateUserCash,
        platform::Value::array({platform::Value(status->userCash()), platform::Value(status->userScore())}));
}

void AnchorChatLines::updateUserRoomInfo() {
    CORVINA_ASSERT_MAIN_THREAD();
    CRoomInfo* room = RoomSocket_GetRoomInfo();
    RoomSession::current()->roomInfo = room;
    if (room == nullptr) return;
    int blockSysInfo = 0, visitorPrivate = 0;
    {
        CAutoLock lock(&RoomRecordLock());
        blockSysInfo = room->m_bBlockSysInfo;
        visitorPrivate = room->m_nVisitorPrivate;
    }
    const auto status = UserStatus::getGlobalUserStatus();
    status->setM_bBlockSysInfo(blockSysInfo);
    status->setM_nVisitorPrivate(visitorPrivate);
}

void AnchorChatLines::giftEventStatisticsEventType(const platform::Value& dic, int eventType) {
    if (dic.isNull()) return;
    try {
        const auto status = UserStatus::getGlobalUserStatus();
        const int position = dic["GIFT_POSITION"].intValue();
        const auto gifts = status->gifts();
        if (position < 0 || static_cast<size_t>(position) >= gifts.size() || !gifts[position]) return;
        const Gift& gift = *gifts[position];
        const char* eventId = eventType == 0   ? "ConferItem"
                              : eventType == 1 ? "ConferItemLuxurious"
                                               : "ConferItemUnknown";
        const std::string count = std::to_string(dic["GIFT_NUM"].intValue());
        platform::services::MobClick::eventAttributes(
            eventId, platform::Value::dictionary({{"giftName", platform::Value(gift.itemname.value_or(""))},
                                                  {"giftCount", platform::Value(count)}}));
        // The statistics report is a request of the main run loop.
        platform::RunLoop::main().perform(
            [userId = status->userid().value_or(""), toUserId = dic["TO_USER_ID"].stringValue(),
             index = gift.index.value_or(""),
             count] { EventCount::conferItemWithUserIdxToUserIdxItemIdxNum(userId, toUserId, index, count); });
        platform::logf("giftEventStatistics {}...", count);
    } catch (const std::exception&) {
        platform::log("giftEventStatistics error...");
    }
}
