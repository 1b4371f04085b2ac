// The room's send road: the five send notifications of the input panels, checked against the
// room state on the posting thread and sent to the room client on the main thread; the
// world-prop dialog, the receiver look-up and the overlay's animation.

#include "room/send/AnchorSendRoad.h"

#include "base/CAutoLock.h"
#include "core/config/ColourBar.h"
#include "core/config/Gift.h"
#include "core/session/UserStatus.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/views/Screen.h"
#include "platform/ui/views/View.h"
#include "protocol/room/RoomSocket.h"
#include "protocol/room/TChatFontInfo.h"
#include "room/ScreenHold.h"
#include "room/chat/AnchorChatLines.h"
#include "room/gifts/AnchorGifts.h"
#include "room/html/MessageUtil.h"
#include "room/input/AnchorInput.h"
#include "room/input/ChatToolView.h"
#include "room/life/AnchorEntry.h"
#include "room/panels/AnchorChatPanels.h"
#include "room/panels/GiftInfoView.h"
#include "room/panels/LoudSpeakerView.h"
#include "room/panels/PrivateChatView.h"
#include "room/panels/PublicChatView.h"
#include "room/road/RoomEventRoad.h"
#include "room/road/RoomMediaState.h"
#include "room/road/RoomNotifications.h"
#include "room/road/RoomSession.h"
#include "room/road/RoomTool.h"
#include "room/screen/AnchorLayout.h"
#include "room/send/FireItemRecord.h"
#include "room/side/AnchorSide.h"
#include "shell/IBKWorldPropsView.h"
#include "shell/ScreenRegistry.h"
#include "shell/ShellTexts.h"

#include <fmt/format.h>

#include <exception>

namespace ui = platform::ui;

namespace {

constexpr const char* kTargetLeft = "聊天对象离开了房间!";
constexpr const char* kFireworksNoCoins =
    "<font style=\"color:#7d899f;font-size:12px;\">发送烟花财神失败,您的币不足，请充值!</font>";
constexpr const char* kGiftNoCoins = "<font style=\"color:#7d899f;font-size:12px;\">您的币不足，请充值!</font>";
constexpr const char* kGiftTargetLeft =
    "<font style=\"color:#7d899f;font-size:12px;\">赠送失败，你的赠与对象离开了聊天室!</font>";
constexpr const char* kLoudSpeakerNoCoins = "<font style=\"color:#7d899f;font-size:12px;\">您的币不足，请充值!</font>";
// The price is compared with the balance and nothing is deducted here: a balance of 5000 passes,
// 4999 is refused.
constexpr int64_t kLoudSpeakerPrice = 5000;

// These three pieces are joined by sendChatMessageOnThread between the sender, the receiver and
// the text. The last one ends with a line break, so the message itself starts on its own line.
constexpr const char* kTo = "<FONT style=\"color:#bdc2ca;font-size:12px;\">对</FONT>";
constexpr const char* kWhisper = "<FONT style=\"color:#ff0000;font-size:12px;\">悄悄的</FONT>";
constexpr const char* kSaid = "<FONT style=\"color:#bdc2ca;font-size:12px;\">说:</FONT><br>";

// The line is moved into the notification, so a caller that needs the text for a second list must
// pass a copy first, as the chat echo does.
void postLine(const char* name, std::string line) {
    platform::NotificationCenter::defaultCenter().post(name, std::move(line));
}

// A copy of the room's user-map entry of `userId` (empty without one), with "IS_PRIVATE_MESSAGE".
platform::Value personEntry(const std::string& userId, int privateFlag) {
    platform::Value entry = UserStatus::getGlobalUserStatus()->roomUser(UserStatus::RoomUserMap::OnlineUsers, userId);
    // A user who is not in the map becomes an empty dictionary so that the mark can be set on it.
    // The result therefore always has at least one key, and callers must look for "USER_ID", not
    // for emptiness, to learn whether the user is present.
    if (!entry.isDictionary()) entry = platform::Value(platform::Value::Dictionary());
    entry.set("IS_PRIVATE_MESSAGE", std::to_string(privateFlag));
    return entry;
}

// Keeps a missing field apart from an empty one: a null value gives nullopt, while "" stays a real
// text. sendChatMessage relies on this, refusing the first and letting the second through.
std::optional<std::string> textOf(const platform::Value& info, std::string_view key) {
    const platform::Value& v = info[key];
    if (v.isNull()) return std::nullopt;
    return v.stringValue();
}

// Without a logged user id this is "", which atoi turns into 0, and sendChatMessage refuses any
// sender below 1.
std::string ownId() { return UserStatus::getGlobalUserStatus()->userid().value_or(""); }

}  // namespace

// Only references are stored, so each part passed in must outlive the road.
AnchorSendRoad::AnchorSendRoad(const ScreenHold& screen, RoomTool& tool, AnchorSide& side, AnchorChatPanels& chatPanels,
                               AnchorChatLines& chatLines, AnchorGifts& gifts, AnchorInput& input, AnchorLayout& layout,
                               AnchorEntry& entry)
    : m_screen(screen),
      m_tool(tool),
      m_side(side),
      m_chatPanels(chatPanels),
      m_chatLines(chatLines),
      m_gifts(gifts),
      m_input(input),
      m_layout(layout),
      m_entry(entry) {}

void AnchorSendRoad::observeSendNotifications() {
    CORVINA_ASSERT_MAIN_THREAD();
    // Binds a notification name to a member function. The closure copies the handler pointer and
    // the road's address, because this helper and its parameters are gone by the time a
    // notification arrives.
    const auto observe = [this](const char* name, void (AnchorSendRoad::*handler)(const platform::Notification&)) {
        m_screen.observeOnMain(name, [this, handler](const platform::Notification& n) { (this->*handler)(n); });
    };
    observe(notification::kSendPublicChatMessage, &AnchorSendRoad::receiveNotificationOfSendChatMessage);
    observe(notification::kSendTempPost, &AnchorSendRoad::receiveNotificationOfSendTempPostMessage);
    observe(notification::kSendBroadCast, &AnchorSendRoad::receiveNotificationOfSendBroadCastMessage);
    observe(notification::kSendGift, &AnchorSendRoad::receiveNotificationOfSendGift);
    observe(notification::kSendColourBar, &AnchorSendRoad::receiveNotificationOfSendColourBar);
}

// Chat ----------------------------------------------------------------------------------------

void AnchorSendRoad::receiveNotificationOfSendChatMessage(const platform::Notification& notification) {
    // All four flags are cleared, each in one step.
    const bool chat = m_chattoolShouldSend->exchange(false);
    const bool gift = m_giftShouldSend->exchange(false);
    const bool notice = m_noticeShouldSend->exchange(false);
    const bool loud = m_loudSpeakerShouldSend->exchange(false);
    // One raised flag out of the four is enough to go on, whereas the gift, notice and loudspeaker
    // handlers test only their own. A notification that finds no flag raised is dropped silently.
    if (!chat && !gift && !notice && !loud) return;
    // The flags are already spent at this point, so after this refusal a panel has to raise its
    // flag again before its next post can pass.
    if (m_entry.isLoginInOtherPlace()) {
        m_screen.onMain([] { ui::Toast::showText(texts::kLoggedInElsewhere); });
        return;
    }
    // Held by value, since the closures queued below may run after the handler has returned and
    // the notification reference is no longer valid.
    const platform::Value info = notification.userInfo;
    if ((info["IS_PRIVATE_MESSAGE"].stringValue() == "1" || info["IS_MY_WORD"].stringValue() == "1") &&
        !m_chatPanels.isPrivateChat())
        m_screen.onMain([this] { m_chatPanels.showChatTab(); });
    // A post with "DESC" carries a reason instead of a message: the reason is displayed, nothing
    // is sent, and the layout goes back by the tool in use. With the chat tool only the input bar
    // is restored, with another tool the whole view.
    if (info.contains("DESC")) {
        m_screen.onMain([this, desc = info["DESC"].stringValue()] {
            m_chatLines.displaySystemInfo(desc);
            if (m_tool.which() != RoomTool::Chat)
                m_layout.restoreViewLocation();
            else
                m_input.restoreSendMessageLocation();
        });
        return;
    }
    m_screen.onMain([this, info] { sendChatMessageOnThread(info); });
}

// Looks up both users, sends the message, then builds the user's own line from the same fields
// without waiting for an answer from the room. Exceptions are caught here so that none leaves the
// closure run on the main thread.
void AnchorSendRoad::sendChatMessageOnThread(const platform::Value& info) {
    CORVINA_ASSERT_MAIN_THREAD();
    try {
        const std::optional<std::string> content = textOf(info, "CHAT_MESSAGE_CONTENT");
        const std::string toUserId = info["TO_USER_ID"].stringValue();
        const std::optional<std::string> toUserName = textOf(info, "TO_USER_NAME");
        const int privateNumber = info["IS_PRIVATE_MESSAGE"].intValue();
        const bool isPrivate = privateNumber > 0;
        // Decides whether the echo also goes to the private list, which is wider than being sent
        // privately. With IS_PRIVATE_MESSAGE 0 and IS_MY_WORD 1, mine is true and isPrivate false:
        // the message goes out as public, yet the echo appears in both lists.
        const bool mine = isPrivate || info["IS_MY_WORD"].intValue() > 0;
        const std::string me = ownId();
        const platform::Value sender = personEntry(me, privateNumber);
        const platform::Value target = personEntry(toUserId, privateNumber);
        const std::string senderName = sender["USER_NAME"].stringValue();
        // The id "-1" needs no entry in the user map, so it skips the presence check. Any other
        // receiver must still be in the map, or the message is neither sent nor echoed.
        if (toUserId != "-1" && !target.contains("USER_ID")) {
            m_chatLines.displaySystemInfo(std::string(kTargetLeft));
            return;
        }
        sendChatMessage(content, senderName, std::atoi(me.c_str()), toUserName, info["TO_USER_ID"].intValue(),
                        isPrivate);

        // The echo: the user's own text is escaped like every other user's before markup.
        const std::string senderPart = MessageUtil::formatUser2HtmlUserIdUserName(&sender, me, std::string("您"));
        const std::string targetPart = MessageUtil::formatUser2HtmlUserIdUserName(&target, toUserId, toUserName);
        // Escaping comes before facesOf. In the other order the markup put in for the faces would
        // be escaped too and show as plain text.
        const std::string textPart = fmt::format("<font style=\"color:#333333;font-size:15px;\">{}</font>",
                                                 MessageUtil::facesOf(MessageUtil::escapeHtml(content.value_or(""))));
        // A private message reads sender, 对, receiver, 悄悄的, 说: and then the text on a new line.
        // For other messages the fourth slot is an empty string and the rest keeps its order.
        const std::string line = fmt::format(
            "<SPAN STYLE=\" line-height:20px;word-wrap:break-word\">{} {} {} {} {} {}</SPAN><BR>", senderPart, kTo,
            targetPart, info["IS_PRIVATE_MESSAGE"].stringValue() == "1" ? kWhisper : "", kSaid, textPart);
        // The line goes to the private list only for a receiver other than "-1". The public list
        // gets it in either case, so this call passes a copy that leaves the line whole for the
        // next one.
        if (mine && toUserId != "-1") postLine(notification::kPrivateMessage, line);
        postLine(notification::kPublicMessage, line);
        m_input.restoreSendMessageLocation();
    } catch (const std::exception&) {
        platform::log("send chat message error on thread...");
    }
}

int AnchorSendRoad::sendChatMessage(const std::optional<std::string>& text, const std::string& fromUserName,
                                    int fromUserId, const std::optional<std::string>& toUserName, int toUserId,
                                    bool isPrivateMessage) {
    // Refuses before the room client is touched. An empty text passes, because only a missing one
    // is nullopt.
    if (fromUserId < 1 || !text || !toUserName) return -2;
    _TChatFontInfo font;
    font.sToName = *toUserName;
    font.sFromName = fromUserName;
    font.nColor = 0;
    font.nFromUserID = static_cast<uint32_t>(fromUserId);
    // The conversion wraps for negative ids: a receiver of -1 travels as 4294967295. The sender
    // cannot wrap, as it was checked to be at least 1.
    font.nToUserID = static_cast<uint32_t>(toUserId);
    font.sFontName = "Times New Roman";
    font.nFontSize = 12;
    font.sSendTp = "0";
    font.sCharContent = *text;
    font.nSendRp = 0;
    font.nSpare3 = RoomSession::current()->chatMark.load();  // the record's mark; the request does not carry it
    return RoomSocket_SendMessage(font, isPrivateMessage ? 1 : 0, 0);
}

// A send the bar refused carries its reason ("DESC"), which shows in the public list.
bool AnchorSendRoad::showRefusal(const platform::Value& info) {
    // False lets the calling handler go on. True means the reason has been handed to the main
    // thread and the handler must stop without sending.
    if (!info.contains("DESC")) return false;
    m_screen.onMain([desc = info["DESC"].stringValue()] {
        postLine(notification::kPublicMessage, MessageUtil::formatSystemMessage2Html(fmt::format("系统提示:{}", desc)));
    });
    return true;
}

// Gifts -----------------------------------------------------------------------------------------

void AnchorSendRoad::receiveNotificationOfSendGift(const platform::Notification& notification) {
    if (!m_giftShouldSend->exchange(false)) return;
    if (m_entry.isLoginInOtherPlace()) {
        m_screen.onMain([] { ui::Toast::showText(texts::kLoggedInElsewhere); });
        return;
    }
    const platform::Value info = notification.userInfo;
    if (showRefusal(info)) return;
    // Stored after the refusal check, so a refused post leaves the previous record in place, and
    // before the send is handed over, so the record is there when sendGiftOnThread runs. This may
    // be a worker thread, hence the locked setter.
    setSenditemDic(info);
    m_screen.onMain([this, info] { sendGiftOnThread(info); });
}

// Finds the gift by its position in the user's list, then checks in a fixed order: valid position,
// world prop, enough coins, receiver present. Only a gift that passes them all reaches one of the
// four room client calls at the end.
void AnchorSendRoad::sendGiftOnThread(const platform::Value& info) {
    CORVINA_ASSERT_MAIN_THREAD();
    const auto status = UserStatus::getGlobalUserStatus();
    // The list is taken by value, so a change of the user's gifts during the send cannot shift the
    // position being used.
    const auto gifts = status->gifts();
    const int64_t position = info["GIFT_POSITION"].longLongValue();
    // The bounds are tested as signed 64-bit numbers before the cast, because -1 cast to size_t
    // would become a huge index. A slot without a gift also ends the send.
    if (position < 0 || position >= static_cast<int64_t>(gifts.size()) || !gifts[static_cast<size_t>(position)]) return;
    const Gift& gift = *gifts[static_cast<size_t>(position)];
    const std::string index = gift.index.value_or("");
    const int itemIndex = platform::Value(index).intValue();
    const std::string toUserId = info["TO_USER_ID"].stringValue();
    const int targetId = info["TO_USER_ID"].intValue();
    const int count = info["GIFT_NUM"].intValue();

    // Item 2000 is not sent from here. It opens the world-prop dialog, whose own send block does
    // the sending, so the price and receiver checks below do not apply to it.
    if (itemIndex == 2000) {
        m_layout.restoreViewLocation();
        sendWorldProps();
        return;
    }
    const int64_t value = platform::Value(gift.itemvalue.value_or("0")).longLongValue();
    int64_t price = 0;
    // A value of 100 and a count of 3 cost 300, and a balance of exactly 300 passes. An
    // overflowing product counts as too expensive, since its wrapped result could be small or
    // negative and pass the balance test.
    const bool overflow = __builtin_mul_overflow(value, static_cast<int64_t>(count), &price);
    const bool fireworks = index == "502" || index == "510";
    if (overflow || status->userCash() < price) {
        // Raised before the text is displayed, so that the mark already stands when
        // displaySystemInfo runs.
        m_chatLines.setShouldShowSystemInfoInGiftView(true);
        m_chatLines.displaySystemInfo(std::string(fireworks ? kFireworksNoCoins : kGiftNoCoins));
        m_layout.restoreViewLocation();
        return;
    }
    // The receiver is looked up at the moment of sending, as they may have left since being
    // picked. The entry also supplies the level that the two fireworks records need.
    const platform::Value target = status->roomUser(UserStatus::RoomUserMap::OnlineUsers, toUserId);
    if (!target.isDictionary()) {
        m_chatLines.setShouldShowSystemInfoInGiftView(true);
        m_chatLines.displaySystemInfo(std::string(kGiftTargetLeft));
        return;
    }
    const int me = std::atoi(ownId().c_str());
    const int receiverLevel = target["USER_POPEDOM_LEVEL"].intValue();
    if (index == "502") {
        // The room client takes the record over.
        RoomSocket_SendFireItem(new _TFireItem(makeFireItemRecord(502, me, static_cast<int>(value), receiverLevel)));
    } else if (index == "510") {
        // Unlike item 502, this record stays owned here: it lives on the stack and is passed by
        // address, so it is gone at the end of this block.
        const _TFireItem record = makeFireItemRecord(510, me, static_cast<int>(value), receiverLevel);
        RoomSocket_SendFireItemEx(&record);
    } else if (gift.luxurious.value_or("") == "1") {
        RoomSocket_ConferItemLuxurious(itemIndex, targetId, 1);
    } else {
        RoomSocket_ConferItem(itemIndex, targetId, count);
    }
    // The view goes back to rest and the chat tool becomes current again. The chat handler reads
    // that tool to choose what to restore after a refusal.
    m_layout.restoreViewLocation();
    m_tool.set(RoomTool::Chat);
}

// Colour bars -------------------------------------------------------------------------------------

void AnchorSendRoad::receiveNotificationOfSendColourBar(const platform::Notification& notification) {
    const platform::Value info = notification.userInfo;
    if (showRefusal(info)) return;
    // The send and the tab switch share one closure, so the echo line is posted before the chat
    // tab is shown.
    m_screen.onMain([this, info] {
        sendColourBarOnThread(info);
        if (!m_chatPanels.isPublicChat()) m_chatPanels.showChatTab();
    });
}

void AnchorSendRoad::sendColourBarOnThread(const platform::Value& info) {
    CORVINA_ASSERT_MAIN_THREAD();
    try {
        const auto& bars = UserStatus::getGlobalUserStatus()->colourBars();
        const int64_t position = info["COLOUR_BAR_POSITION"].longLongValue();
        // The same signed bounds and empty-slot test as for gifts. Nothing is sent or echoed for a
        // position outside the list.
        if (position < 0 || position >= static_cast<int64_t>(bars.size()) || !bars[static_cast<size_t>(position)])
            return;
        const ColourBar& bar = *bars[static_cast<size_t>(position)];
        platform::logf("colourBar index: {}, title: {}, imageName: {}, imageName2: {}", position, bar.title,
                       bar.imageName, bar.imageName2);
        const std::string toUserId = info["TO_USER_ID"].stringValue();
        // Sent before the echo is built, so an exception while formatting costs only the local
        // line, not the colour bar itself.
        RoomSocket_SendColourBar(bar.colourBarId, info["TO_USER_ID"].intValue());
        const std::string me = ownId();
        // Colour bars have no private form here, so both entries are marked "0".
        const platform::Value sender = personEntry(me, 0);
        const platform::Value target = personEntry(toUserId, 0);
        const std::string senderPart =
            MessageUtil::formatUser2HtmlUserIdUserName(&sender, me, sender["USER_NAME"].stringValue());
        const std::string targetPart =
            MessageUtil::formatUser2HtmlUserIdUserName(&target, toUserId, textOf(info, "TO_USER_NAME"));
        // The title is escaped because it is placed inside markup, while the picture's markup is
        // added as it comes. The line reads sender, 送给, receiver, title, picture.
        postLine(notification::kPublicMessage,
                 fmt::format("{} 送给 {} {}{}<BR>", senderPart, targetPart, MessageUtil::escapeHtml(bar.title),
                             MessageUtil::formatColourBar2HtmlByPositionColourBars(static_cast<int>(position), bars)));
        m_layout.restoreViewLocation();
        m_tool.set(RoomTool::Chat);
    } catch (const std::exception&) {
        platform::log("send colourbar failed...");
    }
}

// Temporary notice and loudspeaker ---------------------------------------------------------------

void AnchorSendRoad::receiveNotificationOfSendTempPostMessage(const platform::Notification& notification) {
    if (!m_noticeShouldSend->exchange(false)) return;
    if (m_entry.isLoginInOtherPlace()) {
        m_screen.onMain([] { ui::Toast::showText(texts::kLoggedInElsewhere); });
        return;
    }
    // The closure takes its own copy of the fields, as the notification is only a reference that
    // ends with the handler.
    m_screen.onMain([this, info = notification.userInfo] { sendTempPostOnThread(info); });
}

void AnchorSendRoad::sendTempPostOnThread(const platform::Value& info) {
    CORVINA_ASSERT_MAIN_THREAD();
    // The pointer from c_str() is valid only until this statement ends, so the text must not be
    // kept by address beyond the call.
    RoomSocket_SendTempPost(info["TempPostMessage"].stringValue().c_str(), 1);
    m_input.restoreSendMessageLocation();
    m_chatPanels.showChatTab();
}

void AnchorSendRoad::receiveNotificationOfSendBroadCastMessage(const platform::Notification& notification) {
    if (!m_loudSpeakerShouldSend->exchange(false)) return;
    if (m_entry.isLoginInOtherPlace()) {
        m_screen.onMain([] { ui::Toast::showText(texts::kLoggedInElsewhere); });
        return;
    }
    // Checked in the handler, before the send is passed on. With too few coins the user gets the
    // reason and the input bar goes back, and the flag must be raised again for another try.
    if (UserStatus::getGlobalUserStatus()->userCash() < kLoudSpeakerPrice) {
        m_screen.onMain([this] {
            m_chatLines.displaySystemInfo(std::string(kLoudSpeakerNoCoins));
            m_input.restoreSendMessageLocation();
        });
        return;
    }
    m_screen.onMain([this, info = notification.userInfo] { SendBroadCastOnThread(info); });
}

void AnchorSendRoad::SendBroadCastOnThread(const platform::Value& info) {
    CORVINA_ASSERT_MAIN_THREAD();
    // The time is added once and the same text serves the request and the echo, so both show the
    // same second: "hello" sent at 14:05:09 becomes "hello(14:05:09)".
    const std::string text = fmt::format("{}({})", info["BroadCastMessage"].stringValue(),
                                         platform::formatDate(platform::Clock::current().wall(), "HH:mm:ss"));
    const std::string fromUserId = info["FromUserId"].stringValue();
    const std::string fromUserName = info["FromUserName"].stringValue();
    _TChatFontInfo request;
    request.sToName = "所有人";
    request.sFromName = fromUserName;
    request.nColor = 0;
    request.nFromUserID = static_cast<uint32_t>(info["FromUserId"].intValue());
    request.nToUserID = 0;
    request.nSendType = 4;  // the small loudspeaker
    RoomSocket_SendBroadCast(request, text.c_str(), fromUserId.c_str(), 1, 0);
    // The echo is a separate shared record because the display call takes it over. Only the
    // sender's id, name and the text are filled in; the other fields keep their defaults.
    auto echo = std::make_shared<_TChatFontInfo>();
    echo->nFromUserID = request.nFromUserID;
    echo->sFromName = fromUserName;
    echo->sCharContent = text;
    AnchorChatLines::displayBroadcastMessageBroadcastType(std::move(echo), 1);
    m_input.restoreSendMessageLocation();
}

// World props -----------------------------------------------------------------------------------

void AnchorSendRoad::sendWorldProps() {
    CORVINA_ASSERT_MAIN_THREAD();
    auto view = ScreenRegistry::makeView("BKWorldPropsView", ui::Screen::mainScreen().bounds());
    // The view is made by its registered name and then asked for its interface. If it has none,
    // the method returns before any state is changed, so no dialog counts as showing.
    auto dialog = screenInterface<IBKWorldPropsView>(view, "IBKWorldPropsView");
    if (!dialog) return;
    // The dialog's blocks may run after the screen has gone. Each block that uses the road or the
    // side part first locks this weak reference and does nothing when it fails.
    const auto weak = m_screen.weak();
    dialog->setRechargeBlock([this, weak] {
        if (weak.lock()) m_side.pushTorechargeView();
    });
    dialog->setSearchUserBlock([weak](const std::string& userId, const std::string& platformCode) {
        if (weak.lock()) searchUserByUserIdPlatformId(userId, platformCode);
    });
    // Captures nothing and calls only the room client, so it needs no check of the screen. Kind 0
    // is sent as item 2001 and any other kind as 2002.
    dialog->setSendBlock([](const std::string& platformCode, const std::string& userId, const std::string& nickName,
                            const std::string& text, int kind) {
        RoomSocket_SendWorldProps(kind == 0 ? 2001 : 2002, text.c_str(), platform::Value(userId).intValue(),
                                  nickName.c_str(), platform::Value(platformCode).intValue(), 1);
    });
    // Closing clears the flag and drops the road's hold on the view. None of the blocks captures
    // the view, so they do not keep it alive themselves.
    dialog->setCloseBlock([this, weak] {
        if (weak.lock()) {
            m_isShowingSendWorldPropsView = false;
            m_worldPropsView.reset();
        }
    });
    // Set before the dialog is shown, so that a keyboard coming up with it already finds the flag
    // raised.
    m_isShowingSendWorldPropsView = true;
    m_worldPropsView = view;
    dialog->showPopView();
    int target = m_gifts.giftPeopleSelectTag();
    // A tag below 1 means no usable receiver is picked, so the first id of the anchor list is used
    // instead. The mutex is held just for that read and released before the dialog is called.
    if (target < 1) {
        CAutoLock lock(&g_MicMutex);
        target = g_AnchorIDList[0];
    }
    // If the fallback is below 1 as well, the dialog stays open without a preset receiver.
    if (target >= 1) dialog->setViewToSendUserId(std::to_string(target));
}

void AnchorSendRoad::searchUserByUserIdPlatformId(const std::string& userId, const std::string& platformId) {
    RoomSocket_SearchUserByUserId(platform::Value(userId).intValue(), platform::Value(platformId).intValue(), 1);
}

// The gift displays ask from the event thread: the screen's state is read on the main queue,
// where it is written.
void AnchorSendRoad::worldPropsAnimationShow(int kind) {
    m_screen.onMain([this, kind] {
        // The background call must have been wired by now, since calling an empty std::function
        // throws. The animation runs only in a portrait room view in the foreground, with the side
        // part allowing it.
        if (m_calls.isInBackGround() || !m_side.shouldShowWorldPropsAnimation() || !m_layout.isInRoomView() ||
            m_layout.isLandscape())
            return;
        IBKWorldPropsView::worldPropsAnimationShow(kind);
    });
}

platform::Value AnchorSendRoad::senditemDic() const {
    // The copy returned is made while the lock is held, so the caller can read it freely on its
    // own thread.
    std::lock_guard lock(m_sendItemMutex);
    return m_senditemDic;
}

void AnchorSendRoad::setSenditemDic(platform::Value dic) {
    std::lock_guard lock(m_sendItemMutex);
    // Swapping leaves the old record in the parameter, which is destroyed after the lock is
    // released. The mutex is thus held only for the exchange, not for freeing a dictionary.
    std::swap(m_senditemDic, dic);
}
