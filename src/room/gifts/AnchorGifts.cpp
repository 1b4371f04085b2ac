// Gift, prop and notice displays of the room (on the event thread), the three marquees over
// the video area (queued on the two marquee queues, shown on the main thread) and the gift
// picker's place in the room screen.

#include "room/gifts/AnchorGifts.h"

#include "core/config/BaseConfig.h"
#include "core/config/Gift.h"
#include "core/session/FileHelperAPI.h"
#include "core/session/UserStatus.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/foundation/Utf8.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/Screen.h"
#include "protocol/room/CGiftItem.h"
#include "protocol/room/RoomRecords.h"
#include "room/ScreenHold.h"
#include "room/chat/AnchorChatLines.h"
#include "room/gifts/GiftView.h"
#include "room/gifts/MarqueeHold.h"
#include "room/gifts/PMarquee.h"
#include "room/html/MessageUtil.h"
#include "room/input/AnchorInput.h"
#include "room/panels/AnchorChatPanels.h"
#include "room/road/RoomEventRoad.h"
#include "room/road/RoomNotifications.h"
#include "room/road/RoomTool.h"
#include "room/side/AnchorSide.h"
#include "shell/ShellNotifications.h"
#include "shell/ShellTexts.h"

#include <fmt/format.h>

#include <array>
#include <cstring>
#include <exception>
#include <functional>

namespace ui = platform::ui;

namespace {

// Shown instead of a name when the sender's id is 0, which both gift displays treat as an
// anonymous sender.
constexpr const char* kInvisible = "神秘人";
// Marks the marquee views so that showMarquee can find an earlier one among the other subviews of
// the video area.
constexpr int kMarqueeTag = 888;
// Marquee rows start at y 0 for world props and y 200 for gifts and prizes, so at this height the
// two rows never overlap.
constexpr double kMarqueeHeight = 30;

// Chat lines travel as the notification's object (the second argument), while marquees post an
// empty object and carry a dictionary as user info (the third). Observers have to read the
// matching one.
void postLine(const char* name, std::string line) {
    platform::NotificationCenter::defaultCenter().post(name, std::move(line));
}

double screenWidth() { return ui::Screen::mainScreen().bounds().size.width; }
double screenHeight() { return ui::Screen::mainScreen().bounds().size.height; }

// Gives an empty root both when no base configuration is loaded and when the configuration has no
// picture address, so callers need no null check.
std::string pictureRoot() {
    const auto config = UserStatus::getGlobalUserStatus()->baseConfig();
    return config ? config->itemPicRootUrl.value_or("") : std::string();
}

// The catalogue is keyed by the decimal text of the index, so gift 15 is looked up as "15".
// Callers treat a null result as a gift the catalogue does not know yet.
std::shared_ptr<Gift> catalogueGift(const platform::Value& giftsMap, int index) {
    return giftsMap.get(std::to_string(index)).object<Gift>();
}

// Names in a luxurious gift record come straight from the message, so both an empty name and bytes
// that are not valid UTF-8 are refused. The caller then shows the user's id instead.
bool validName(const std::string& name) { return !name.empty() && platform::isValidUtf8(name); }

// False while no user id is known, so nothing is taken for the user's own in that state.
bool isMe(const std::string& id) {
    const auto me = UserStatus::getGlobalUserStatus()->userid();
    return me && *me == id;
}

MarqueeText marqueeText(std::string content, const char* colour, double size) {
    return MarqueeText{std::move(content), FileHelperAPI::colorWithHexString1(colour),
                       ui::Font::fontWithNameSize("Arial", size)};
}

// The content of a gift marquee: the picture (20 × 20; an empty dictionary without one) and
// the five texts.
std::pair<std::optional<MarqueeImage>, std::vector<MarqueeText>> giftMarqueeContent(const platform::Value& info) {
    // The returned optional holds a value even without a picture; it is then a default
    // MarqueeImage. Prize and world-prop marquees pass std::nullopt instead.
    MarqueeImage image;
    if (auto picture = info.get("GIFT_IMAGE").object<ui::Image>()) image = MarqueeImage{std::move(picture), 20, 20};
    std::vector<MarqueeText> texts{marqueeText(info["FROM_USER_NAME"].stringValue(), "#f13737", 15),
                                   marqueeText("送给", "#c9c6c5", 15),
                                   marqueeText(info["TO_USER_NAME"].stringValue(), "#f13737", 15),
                                   marqueeText(info["GIFT_COUNT"].stringValue(), "#c9c6c5", 15),
                                   marqueeText(info["GIFT_NAME"].stringValue(), "#f13737", 15)};
    return {image, std::move(texts)};
}

// Serves both the prize marquees and the world-prop ones: their user info carries a single
// finished sentence under "content", drawn as one red text.
std::vector<MarqueeText> prizeMarqueeContent(const platform::Value& info) {
    return {MarqueeText{info["content"].stringValue(), ui::Color::redColor(), ui::Font::fontWithNameSize("Arial", 18)}};
}

// Forwards the picker's requests to the parts while the room screen lives.
class GiftViewRelay : public GiftViewDelegate {
public:
    // The three parts are plain references that this object does not keep alive. That is why every
    // forwarded call first checks that the screen still exists and otherwise does nothing.
    GiftViewRelay(std::weak_ptr<ui::ViewController> screen, AnchorInput& input, AnchorGifts& gifts, AnchorSide& side)
        : m_screen(std::move(screen)), m_input(input), m_gifts(gifts), m_side(side) {}
    void creatPeopleViewFromGiftView() override {
        if (m_screen.lock()) m_input.creatPeopleViewFromGiftView();
    }
    void giftDownFromGiftView() override {
        if (m_screen.lock()) m_gifts.giftDownFromGiftView();
    }
    void pushTorechargeView() override {
        if (m_screen.lock()) m_side.pushTorechargeView();
    }

private:
    std::weak_ptr<ui::ViewController> m_screen;
    AnchorInput& m_input;
    AnchorGifts& m_gifts;
    AnchorSide& m_side;
};

}  // namespace

// The hold is shared rather than owned outright because each queued marquee operation keeps its
// own reference and may still be waiting in it when this owner goes.
AnchorGifts::MarqueeHoldOwner::MarqueeHoldOwner() : hold(std::make_shared<MarqueeHold>()) {}
// Cancels on destruction, so a worker sitting in holdUntil is let go instead of waiting out the
// rest of its marquee.
AnchorGifts::MarqueeHoldOwner::~MarqueeHoldOwner() { hold->cancel(); }

ui::Color AnchorGifts::colorWithHexString(std::string_view text) { return FileHelperAPI::colorWithHexString1(text); }

// Any code without a case gets the default name, code 1 among them. A caller that must tell code 1
// from an unknown code has to check the code itself, as showWorldProp does before it posts a
// marquee.
std::string AnchorGifts::platformName(int code) {
    switch (code) {
        case 2: return "Lumara";
        case 3: return "Tessiva";
        case 9: return "Orvelle";
        case 11: return "Kestrin";
        default: return "Vemora";
    }
}

AnchorGifts::AnchorGifts(const ScreenHold& screen, RoomTool& tool, AnchorSide& side, AnchorChatPanels& chatPanels,
                         AnchorChatLines& chatLines, AnchorInput& input)
    : m_screen(screen), m_tool(tool), m_side(side), m_chatPanels(chatPanels), m_chatLines(chatLines), m_input(input) {}

AnchorGifts::~AnchorGifts() {
    // The picker outlives no screen: it stops asking this one.
    if (m_giftView) m_giftView->setDelegate({});
}

// The waiting operations are dropped first and the hold is cut last. In the other order the freed
// worker could pick up the next marquee before its queue was emptied. Both queues are null until
// startMarquees has run, hence the checks.
void AnchorGifts::cancelMarquees() {
    if (m_pmOperationQueue) m_pmOperationQueue->cancelAllOperations();
    if (m_worldPropsPMOperationQueue) m_worldPropsPMOperationQueue->cancelAllOperations();
    m_marqueeHold.hold->cancel();
}

// Called wherever a gift index is not in the catalogue. The display that found the gap is dropped,
// not repeated once the catalogue has been loaded again.
void AnchorGifts::markItemConfigForReload() {
    UserStatus::getGlobalUserStatus()->testAndSetUpdateItemConfigXmlStatus(2, 1);
}

// Displays ------------------------------------------------------------------------------------

namespace {

// The chat tab comes forward when the user sent the gift and the public list is not showing.
void senderTabSwitch(const ScreenHold& screen, AnchorChatPanels& panels, const std::string& fromId) {
    if (!isMe(fromId) || panels.isPublicChat()) return;
    screen.onMain([&panels] { panels.showChatTab(); });
}

// The running total of gift `index` from the sender to `toId`, kept in the sender's record when it
// keeps counts.
int64_t addToSentCount(UserStatus& status, platform::Value& sender, const std::string& fromId, const std::string& toId,
                       int index, int count) {
    // Without a dictionary of counts nothing is stored, and the total shown is just the number
    // sent this time.
    if (!sender.isDictionary() || !sender.get("GIFT_SEND_COUNT").isDictionary()) return count;
    platform::Value counts = sender.get("GIFT_SEND_COUNT");
    // Counts are kept per gift and receiver: gift 15 sent to user 200 has the key "15_200". If "5"
    // is stored there and 3 more arrive, the total is 8, and "8" is written back as text.
    const std::string key = fmt::format("{}_{}", index, toId);
    const int64_t total = counts.get(key).longLongValue() + count;
    counts.set(key, std::to_string(total));
    // The counts were taken out into a value of their own, so they are put back into the sender's
    // record and the record is then stored in the online users. Leaving out either step would lose
    // the new total.
    sender.set("GIFT_SEND_COUNT", std::move(counts));
    status.setRoomUser(UserStatus::RoomUserMap::OnlineUsers, fromId, sender);
    return total;
}

// The order matches the four win counters that displayLuckWinMessage reads from its record;
// postPrizeMarquees pairs the two by position.
constexpr std::array<const char*, 4> kLuckTiers{"10倍", "50倍", "100倍", "500倍"};

// One prize marquee for each tier won, worded by `text(tier, times)`.
void postPrizeMarquees(const std::array<int64_t, 4>& wins,
                       const std::function<std::string(const char* tier, int64_t times)>& text) {
    auto& center = platform::NotificationCenter::defaultCenter();
    // Wins of {2, 0, 1, 0} post two marquees, one for the first tier with 2 times and one for the
    // third with 1. Tiers at zero are skipped.
    for (size_t i = 0; i < wins.size(); ++i)
        if (wins[i] >= 1)
            center.post(notification::kBriskoPropMarquee, std::any(),
                        platform::Value::dictionary({{"content", text(kLuckTiers[i], wins[i])}}));
}

// Gives the public and the private luck notices the same look: the system prompt picture, then the
// sentence in small grey type, then a line break.
std::string luckLine(const std::string& text) {
    return fmt::format(
        "<IMG SRC='systemPrompt.png' HEIGHT='24px' style=\"vertical-align:middle;\"/>"
        "<font style=\"color:#7d899f;font-size:12px;\"> {}</font><BR>",
        text);
}

}  // namespace

// Who gave a luxurious gift to whom, as shown.
struct AnchorGifts::GiftParties {
    std::string fromId;
    std::string toId;
    // The shown names are plain text for the marquees, which draw strings. The Html names hold the
    // same text escaped, for the chat lines. Mixing them up would show escape codes in a marquee
    // or let a name act as markup in a line.
    std::string shownSender;
    std::string shownReceiver;
    std::string senderHtml;
    std::string receiverHtml;
    bool shown = false;  // the public chat shows
    bool mine = false;   // this user sent or received it
};

// Writes the line for an ordinary gift. Unlike the luxurious display, it takes the names from the
// online users: a receiver who is not listed, or a sender who is neither listed nor anonymous,
// means no line at all.
void AnchorGifts::displayGiftMessage(std::shared_ptr<CGiftItem> record) {
    CORVINA_ASSERT_ON_QUEUE(g_RoomEventQueue);
    if (!record) return;
    const std::string fromId = std::to_string(record->nFromUserID);
    const std::string toId = std::to_string(record->nToUserID);
    const int index = record->nItemIndex;
    const int count = record->nSendNum;
    // Runs before the users and the gift are looked up, so the chat tab comes forward for the
    // sender even when no line follows.
    senderTabSwitch(m_screen, m_chatPanels, fromId);
    // What is needed has been copied out above, so the record is released here; the pointer is
    // null from now on.
    record.reset();

    const auto status = UserStatus::getGlobalUserStatus();
    using Map = UserStatus::RoomUserMap;
    // Not const, unlike the receiver: addToSentCount writes the new counts into this value, and
    // the same value is then used to format the sender's name.
    platform::Value sender = status->roomUser(Map::OnlineUsers, fromId);
    const platform::Value receiver = status->roomUser(Map::OnlineUsers, toId);
    if (!receiver.isDictionary()) return;
    const bool anonymous = fromId == "0";
    if (!anonymous && !sender.isDictionary()) return;
    const std::string shownSender = anonymous ? std::string(kInvisible) : sender["USER_NAME"].stringValue();
    const std::string shownReceiver = receiver["USER_NAME"].stringValue();

    const auto giftsMap = status->sharedDicGiftsMap();
    const auto gift = catalogueGift(*giftsMap, index);
    if (!gift) {
        markItemConfigForReload();
        return;
    }
    // The total is brought up to date before the check for the public chat below, so the count
    // goes on growing while that chat is hidden. An anonymous sender has no record to count in, so
    // the total equals this gift's count.
    const int64_t total = anonymous ? count : addToSentCount(*status, sender, fromId, toId, index, count);

    const std::string unit = gift->unitname.value_or("");
    // The line ends with the number sent now and the running total, each followed by the unit: 3
    // sent after an earlier 5 reads as 3, then 共 and 8.
    const std::string line = fmt::format(
        "{} <font style=\"color:#bdc2ca;font-size:12px;\"> 送给 </font>{} <font "
        "style=\"color:#333333;font-size:12px;\">{}</font>{}"
        "<font style=\"color:#333333;font-size:12px;\">{}{}, 共</font><font "
        "style=\"color:#f13737;font-size:12px;\">{}</font>"
        "<font style=\"color:#333333;font-size:12px;\">{}</font><BR>",
        MessageUtil::formatUser2HtmlUserIdUserName(anonymous ? nullptr : &sender, fromId, shownSender),
        MessageUtil::formatUser2HtmlUserIdUserName(&receiver, toId, shownReceiver), gift->itemname.value_or(""),
        MessageUtil::formatGift2HtmlByGiftIndexGiftsMapGiftRootUrl(index, *giftsMap, pictureRoot()), count, unit, total,
        unit);
    if (!m_chatLines.m_bShowPubChat()) return;
    postLine(notification::kGiftInfoMessage, line);
    // The gift list gets the line of every gift shown; the public chat gets it only when this user
    // gave or received the gift.
    if (isMe(fromId) || isMe(toId)) postLine(notification::kPublicMessage, line);
}

// Copies the record, settles how both parties are shown, then hands over to one of two displays:
// indexes 2001 and 2002 are world props, and any other index is looked up in the gift catalogue.
void AnchorGifts::displayGiftMessageOfLuxurious(std::shared_ptr<CGiftItem> record) {
    CORVINA_ASSERT_ON_QUEUE(g_RoomEventQueue);
    if (!record) return;
    platform::logf(
        "WM_ADD_ITEMMESSAGE_LUXURIOUS: index {}, count {}, from {} ({}), to {} ({}), platforms {} {}, time {}",
        record->nItemIndex, record->nSendNum, record->nFromUserID, record->sFromUserName, record->nToUserID,
        record->sToUserName, record->nFromPlatformID, record->nToPlatformID, record->sSendTime);
    const std::string fromId = std::to_string(record->nFromUserID);
    const std::string toId = std::to_string(record->nToUserID);
    const std::string fromName = record->sFromUserName;
    const std::string toName = record->sToUserName;
    const int index = record->nItemIndex;
    const int count = record->nSendNum;
    const int fromPlatform = record->nFromPlatformID;
    const int toPlatform = record->nToPlatformID;
    const std::string advice = record->sAdvice;
    const std::string sendTime = record->sSendTime;
    record.reset();
    senderTabSwitch(m_screen, m_chatPanels, fromId);

    GiftParties parties;
    parties.fromId = fromId;
    parties.toId = toId;
    // Id 0 wins over any name in the record, so an anonymous sender stays unnamed. Otherwise the
    // name is used if it is valid, and the id if not. Neither party has to be among the online
    // users.
    parties.shownSender = fromId == "0" ? std::string(kInvisible) : (validName(fromName) ? fromName : fromId);
    parties.shownReceiver = validName(toName) ? toName : toId;
    // Other users' names and words are escaped before they go into a line.
    parties.senderHtml = MessageUtil::escapeHtml(parties.shownSender);
    parties.receiverHtml = MessageUtil::escapeHtml(parties.shownReceiver);
    // Read once here, so one gift is treated the same way through the whole display. It governs
    // the chat lines only; the marquees and the world-prop animation do not depend on it.
    parties.shown = m_chatLines.m_bShowPubChat();
    parties.mine = isMe(fromId) || isMe(toId);
    if (index != 2001 && index != 2002)
        showLuxuriousGift(parties, index, count);
    else
        showWorldProp(parties, index == 2002, fromPlatform, toPlatform, advice, sendTime);
}

// A catalogue gift: a marquee with its picture, and a line in the gift list (and the public one
// when this user sent or received it).
void AnchorGifts::showLuxuriousGift(const GiftParties& parties, int index, int count) {
    // The names bind to the fields of GiftParties by position. Reordering the struct without
    // changing this list, and the one in showWorldProp, would silently swap values of the same
    // type.
    const auto& [fromId, toId, shownSender, shownReceiver, senderHtml, receiverHtml, shown, mine] = parties;
    const std::string root = pictureRoot();
    const auto giftsMap = UserStatus::getGlobalUserStatus()->sharedDicGiftsMap();
    const auto gift = catalogueGift(*giftsMap, index);
    if (!gift) {
        markItemConfigForReload();
        return;
    }
    // Number and unit are joined once and serve both the marquee and the chat line.
    const std::string countText = fmt::format("{}{}", count, gift->unitname.value_or(""));
    platform::Value info = platform::Value::dictionary({{"FROM_USER_ID", fromId},
                                                        {"FROM_USER_NAME", shownSender},
                                                        {"TO_USER_ID", toId},
                                                        {"TO_USER_NAME", shownReceiver},
                                                        {"GIFT_COUNT", countText},
                                                        {"GIFT_NAME", gift->itemname.value_or("")}});
    // Posted before the check for the public chat, so the marquee runs even when no line is
    // written. The catalogue pointer is shared, not moved, because the line below still reads from
    // it.
    postGiftMarquee(std::move(info), index, giftsMap, root);
    const std::string line = fmt::format(
        "<SPAN><font style=\"color:#808080;font-size:12px;\">{}</font><font "
        "style=\"color:#bdc2ca;font-size:12px;\"> 送给 </font></SPAN>"
        "<font style=\"color:#808080;font-size:12px;\">{}</font> <font style=\"color:#333333; font-size:12px; "
        "\">{}</font>{}"
        "<font style=\"color:#333333;font-size:12px;\">{}</font><BR>",
        senderHtml, receiverHtml, gift->itemname.value_or(""),
        MessageUtil::formatGift2HtmlByGiftIndexGiftsMapGiftRootUrl(index, *giftsMap, root), countText);
    if (!shown) return;
    postLine(notification::kGiftInfoMessage, line);
    if (mine) postLine(notification::kPublicMessage, line);
}

// A world prop (a missile or a spaceship): a world marquee between known platforms, a line with
// the sender's words, and its animation.
void AnchorGifts::showWorldProp(const GiftParties& parties, bool missile, int fromPlatform, int toPlatform,
                                const std::string& advice, const std::string& sendTime) {
    const auto& [fromId, toId, shownSender, shownReceiver, senderHtml, receiverHtml, shown, mine] = parties;
    const int index = missile ? 2002 : 2001;
    const std::string root = pictureRoot();
    const char* propName = missile ? texts::kMissile : texts::kSpacecraft;
    const char* counter = missile ? "枚" : "艘";
    const std::string fromPlatformName = platformName(fromPlatform);
    const std::string toPlatformName = platformName(toPlatform);
    // platformName gives a default name for codes it does not know, so the codes are checked here.
    // With an unknown code on either side there is no marquee, but the chat line is still written,
    // using that default name.
    const auto known = [](int code) { return code == 1 || code == 2 || code == 3 || code == 9 || code == 11; };
    if (known(fromPlatform) && known(toPlatform)) {
        platform::NotificationCenter::defaultCenter().post(
            notification::kWorldPropsMarquee, std::any(),
            platform::Value::dictionary(
                {{"content", fmt::format("[{}]{}({})送给[{}]{}({})一{}{}", fromPlatformName, shownSender, fromId,
                                         toPlatformName, shownReceiver, toId, counter, propName)}}));
    }
    const std::string picture = MessageUtil::formatWorldProps2HtmlByGiftIndexGiftRootUrl(index, root);
    const std::string head = fmt::format(
        "<SPAN><font style=\"color:#808080;font-size:12px;\">[{}]{}({})</font><font "
        "style=\"color:#bdc2ca;font-size:12px;\"> 送给 </font></SPAN>"
        "<font style=\"color:#808080;font-size:12px;\">[{}]{}({})</font> <font style=\"color:#333333; font-size:12px; "
        "\">一{}{}</font>{}</font>"
        "<span onClick=\"touchHttp('openOrCloseWorldPropsAnimation')\"><font "
        "style=\"color:#197fef;font-size:12px;\"><u>打开/关闭动画</u></font></span>",
        fromPlatformName, senderHtml, fromId, toPlatformName, receiverHtml, toId, counter, propName, picture);
    const std::string timeHtml = MessageUtil::escapeHtml(sendTime);
    std::string line;
    // The sender's words may be missing or a single space. The time then follows on the same row;
    // otherwise words and time share a second row.
    if (advice.empty() || advice == " ")
        line = fmt::format("{}<font style=\"color:#ff0000; font-size:12px; \"> {}</font><BR>", head, timeHtml);
    else
        line = fmt::format("{}<BR><font style=\"color:#ff0000; font-size:12px; \">赠言：{} {}</font><BR>", head,
                           MessageUtil::escapeHtml(advice), timeHtml);
    if (shown) {
        postLine(notification::kGiftInfoMessage, line);
        if (mine) postLine(notification::kPublicMessage, line);
    }
    // Outside the check above, so the animation is asked for even when the public chat is hidden.
    // The argument is 1 for index 2002 and 0 for index 2001. The call is made on the event thread.
    m_calls.worldPropsAnimationShow(missile ? 1 : 0);
}

namespace {

// The gift pictures the event thread does not wait for: one download at a time, in arrival
// order (a second gift of a kind finds the first one's picture in the cache). Lives for the run.
platform::OperationQueue& pictureQueue() {
    // The queue is allocated once and never deleted, so no destructor runs for it at exit while a
    // download may still be under way.
    static auto* queue = new platform::OperationQueue(1);
    return *queue;
}

// Without a picture the key is left out, and the marquee shows its texts alone. This runs on the
// event thread for a picture at hand and on the picture queue after a download.
void postMarquee(platform::Value info, FileHelperAPI::Image picture) {
    if (picture) info.set("GIFT_IMAGE", platform::Value::object(std::move(picture)));
    platform::NotificationCenter::defaultCenter().post(notification::kGiftMarquee, std::any(), std::move(info));
}

}  // namespace

// A picture in the bundle or the cache goes with the marquee at once. Otherwise the marquee
// follows the download (without a picture when it fails), unless the room was left meanwhile;
// the event thread never waits for the network.
void AnchorGifts::postGiftMarquee(platform::Value info, int index, std::shared_ptr<const platform::Value> giftsMap,
                                  const std::string& root) {
    // The final false keeps this lookup to pictures already at hand. The call inside the queued
    // operation leaves it out and may download.
    if (auto cached = MessageUtil::getGiftImageByGiftIndexGiftsMapGiftRootUrl(index, *giftsMap, root, false)) {
        postMarquee(std::move(info), std::move(cached));
        return;
    }
    // The operation owns all it reads: the texts, the root and a share of the catalogue, so the
    // catalogue it was given stays valid however long the download takes. The members behind
    // `this` are touched only after the screen has been locked.
    pictureQueue().addOperation(
        [this, weak = m_screen.weak(), info = std::move(info), index, giftsMap = std::move(giftsMap), root]() mutable {
            auto picture = MessageUtil::getGiftImageByGiftIndexGiftsMapGiftRootUrl(index, *giftsMap, root);
            // Locked after the download, not before, so a slow network does not keep a closed
            // screen alive. From here the strong pointer holds the screen while m_calls is used.
            auto screen = weak.lock();
            if (!screen) return;
            if (!m_calls.isExitRoom()) postMarquee(std::move(info), std::move(picture));
            // The screen is let go on the main thread.
            platform::RunLoop::main().perform([screen = std::move(screen)] {});
        });
}

void AnchorGifts::displayTempPostMessage(std::shared_ptr<_TAVTempPost> record) {
    CORVINA_ASSERT_ON_QUEUE(g_RoomEventQueue);
    if (!record) return;
    // A notice counts as a new private message while the private panel is not showing. The count
    // is changed on the main thread, as it belongs to the panels.
    if (!m_chatPanels.isPrivatePanelShown()) m_screen.onMain([this] { m_chatPanels.setNewPrivateMessageCount(); });
    // The text is a fixed buffer that may be filled to its last byte with no terminator, so the
    // length is limited to the size of the buffer.
    const std::string text(record->szcon, strnlen(record->szcon, sizeof(record->szcon)));
    const std::string posterId = std::to_string(record->nValue);
    record.reset();
    const auto status = UserStatus::getGlobalUserStatus();
    const platform::Value poster = status->roomUser(UserStatus::RoomUserMap::OnlineUsers, posterId);
    const auto faces = status->sharedDicFacesMap();
    const auto noImage = status->sharedDicNoImageFacesMap();
    // Escaping comes first and the face codes are turned into pictures afterwards. The other way
    // round would escape the picture markup as well and show it as text.
    const std::string body =
        MessageUtil::formatFace2HtmlFacesMapNoImageFacesMap(MessageUtil::escapeHtml(text), faces.get(), noImage.get());
    const bool listed = poster.isDictionary();
    // A poster who is no longer among the online users is still named: the formatter then gets no
    // record and no name, only the id.
    const std::string who = MessageUtil::formatUser2HtmlUserIdUserName(
        listed ? &poster : nullptr, posterId,
        listed && poster.contains("USER_NAME") ? std::optional<std::string>(poster["USER_NAME"].stringValue())
                                               : std::nullopt);
    postLine(notification::kPublicMessage,
             fmt::format("<IMG SRC='announcement.png' HEIGHT='24px' style=\"vertical-align:middle;\"/>"
                         "<font style=\"color:#7d899f;font-size:12px;\">{} -- [</font>{}"
                         "<font style=\"color:#7d899f;font-size:12px;\">]发布</font><BR>",
                         body, who));
}

// Words a lucky win in one of two ways: about another user, in the public chat only, or about this
// user, in both the private and the public chat. Prize marquees go out in both cases, and a sender
// who is not in the room is ignored.
void AnchorGifts::displayLuckWinMessage(std::shared_ptr<_TAVOddsRes> record) {
    CORVINA_ASSERT_ON_QUEUE(g_RoomEventQueue);
    if (!record) return;
    const int index = record->nValues1[3];
    const std::string senderId = std::to_string(record->nValues1[4]);
    const int64_t prize = record->nValues1[6];
    const std::array<int64_t, 4> wins{record->nValues1[7], record->nValues1[8], record->nValues1[9],
                                      record->nValues1[10]};
    record.reset();

    const auto status = UserStatus::getGlobalUserStatus();
    if (!status->hasRoomUser(UserStatus::RoomUserMap::OnlineUsers, senderId)) return;
    // Counts wins across all tiers, not coins: wins of {2, 0, 1, 0} give 3.
    int64_t totalWins = 0;
    for (int64_t n : wins) totalWins += n;
    const auto giftsMap = status->sharedDicGiftsMap();
    const auto gift = catalogueGift(*giftsMap, index);
    const int64_t price = gift ? platform::Value(gift->itemvalue.value_or("0")).longLongValue() : 0;
    const std::string itemName = gift ? gift->itemname.value_or("") : std::string();

    const auto me = status->userid();
    if (me && !me->empty() && *me != senderId) {
        if (!gift) {
            markItemConfigForReload();
            return;
        }
        // The lambda may capture by reference because postPrizeMarquees calls it before returning
        // and does not keep it.
        postPrizeMarquees(wins, [&](const char* tier, int64_t times) {
            return fmt::format("用户{}送出的{}带来了好运，获赠{}奖金{}次!", senderId, itemName, tier, times);
        });
        postLine(notification::kPublicMessage,
                 luckLine(fmt::format("恭喜用户{}送出{}共中奖{}次,所得到奖金共{}币!送出幸运礼品，礼金翻倍来~！",
                                      senderId, itemName, totalWins, totalWins * price)));
        return;
    }
    // Reached when the user is the sender, or when no user id is known; the latter ends at the
    // next check, without marquees or lines.
    if (!m_chatPanels.isPrivatePanelShown()) m_screen.onMain([this] { m_chatPanels.setNewPrivateMessageCount(); });
    if (!me || me->empty()) return;
    if (!gift) {
        markItemConfigForReload();
        return;
    }
    postPrizeMarquees(wins, [&](const char* tier, int64_t times) {
        return fmt::format("您送出的{}带来了好运，获赠{}奖金{}次!", itemName, tier, times);
    });
    // This wording takes the coins from the record's own prize field, where the wording for other
    // users works the sum out from the catalogue price.
    const std::string line = luckLine(
        fmt::format("您送出{}共中奖{},您所得到奖金共{}币!送出幸运礼品，礼金翻倍来~！", itemName, totalWins, prize));
    postLine(notification::kPrivateMessage, line);
    postLine(notification::kPublicMessage, line);
}

// Marquees -------------------------------------------------------------------------------------

void AnchorGifts::startMarquees() {
    CORVINA_ASSERT_MAIN_THREAD();
    // A width of one makes the queue play its marquees one after another. Gifts and prizes share
    // this queue because they share the same row on the screen.
    m_pmOperationQueue = std::make_unique<platform::OperationQueue>(1);
    m_worldPropsPMOperationQueue = std::make_unique<platform::OperationQueue>(1);
    // Marquee notifications are posted from the event thread and the picture queue; observing them
    // on the main thread lets the handlers measure text there before queueing.
    const auto observe = [this](const char* name, void (AnchorGifts::*handler)(const platform::Notification&)) {
        m_screen.observeOnMain(name, [this, handler](const platform::Notification& n) { (this->*handler)(n); });
    };
    observe(notification::kGiftMarquee, &AnchorGifts::showGiftMarquee);
    observe(notification::kBriskoPropMarquee, &AnchorGifts::showBriskoPMarquee);
    observe(notification::kWorldPropsMarquee, &AnchorGifts::showWorldPropsPMarquee);
}

// Splits a marquee between two threads: the queue's worker keeps the time, and the main thread
// does the showing. The worker stays in the operation for the whole running time, and that is what
// spaces the marquees out: with 12 seconds given, the next one starts about 12 seconds later.
void AnchorGifts::queueMarquee(platform::OperationQueue* queue, int seconds, std::function<void(AnchorGifts&)> show) {
    if (queue == nullptr) return;
    // Copied into the operation so that the worker can go on waiting in it even after this object
    // has been destroyed.
    std::shared_ptr<MarqueeHold> hold = m_marqueeHold.hold;
    // The operation holds the screen weakly: a screen that goes cuts the hold short.
    queue->addOperation([this, hold, weak = m_screen.weak(), seconds, show = std::move(show)] {
        // An operation that starts after the cancellation ends at once, without showing anything
        // or taking up the queue.
        if (hold->isCancelled()) return;
        // Taken before the main thread is asked to show the marquee, so a busy main thread
        // shortens that marquee's time instead of delaying those behind it.
        const platform::Nanos deadline = platform::Clock::now() + std::chrono::seconds(seconds);
        platform::RunLoop::main().perform([this, weak, show] {
            if (weak.lock()) show(*this);
        });
        hold->holdUntil(deadline);
    });
}

void AnchorGifts::showGiftMarquee(const platform::Notification& notification) {
    const platform::Value& info = notification.userInfo;
    // The picture is not among the required keys, since a marquee may come without one. If any of
    // these texts is missing, nothing is queued.
    for (const char* key : {"FROM_USER_NAME", "TO_USER_NAME", "GIFT_COUNT", "GIFT_NAME"})
        if (!info.contains(key)) return;
    platform::logf("showGiftMarquee: fromUserName: {}, toUserName: {}, giftName: {}, giftCount: {}",
                   info["FROM_USER_NAME"].stringValue(), info["TO_USER_NAME"].stringValue(),
                   info["GIFT_NAME"].stringValue(), info["GIFT_COUNT"].intValue());
    const auto [image, texts] = giftMarqueeContent(info);
    // Despite the name, the result is used as the number of seconds to hold the queue. The content
    // is built here only for measuring and again from the same notification when shown, so the
    // time fits what appears.
    const int seconds = PMarquee::calculateShowWidthByImageShowTextsList(image, texts);
    queueMarquee(m_pmOperationQueue.get(), seconds,
                 [notification](AnchorGifts& s) { s.showGiftMarqueeOnMainThread(notification); });
}

void AnchorGifts::showBriskoPMarquee(const platform::Notification& notification) {
    if (!notification.userInfo.contains("content")) return;
    const int seconds =
        PMarquee::calculateShowWidthByImageShowTextsList(std::nullopt, prizeMarqueeContent(notification.userInfo));
    // Goes on the same queue as the gift marquees, so a prize waits for the gift before it and the
    // other way round.
    queueMarquee(m_pmOperationQueue.get(), seconds,
                 [notification](AnchorGifts& s) { s.showBriskoPMarqueeOnMainThread(notification); });
}

void AnchorGifts::showWorldPropsPMarquee(const platform::Notification& notification) {
    if (!notification.userInfo.contains("content")) return;
    const int seconds =
        PMarquee::calculateShowWidthByImageShowTextsList(std::nullopt, prizeMarqueeContent(notification.userInfo));
    // The only kind on this queue; its marquees therefore follow one another on the top row
    // regardless of gifts and prizes.
    queueMarquee(m_worldPropsPMOperationQueue.get(), seconds,
                 [notification](AnchorGifts& s) { s.showWorldPropsPMarqueeOnMainThread(notification); });
}

// Marquees run over the video area (the whole view before it is made).
std::shared_ptr<ui::View> AnchorGifts::marqueeArea() {
    // Asked anew for each marquee, so one shown after the video area has been made goes there. The
    // result may be null, and showMarquee checks for that.
    if (auto area = m_calls.videoArea()) return area;
    return m_screen.view();
}

namespace {

// Builds, lays out and starts a marquee at `y`; with `replace` one marquee already shown goes.
void showMarquee(AnchorGifts& gifts, double y, bool replace, std::optional<MarqueeImage> image,
                 std::vector<MarqueeText> texts) {
    auto marquee = PMarquee::initWithFrame(ui::Rect{0, y, screenWidth(), kMarqueeHeight});
    marquee->setTag(kMarqueeTag);
    marquee->setShowLap(2);
    marquee->setDicShowImage(std::move(image));
    marquee->setShowTextsList(std::move(texts));
    // Comes after the picture and the texts have been set, since the layout is worked out from
    // them.
    marquee->calculateShowFrame();
    auto area = gifts.marqueeArea();
    if (!area) return;
    if (replace) {
        // One earlier gift or prize marquee goes; a world-prop marquee on the top row stays.
        for (const auto& shown : area->subviews()) {
            // The row tells the kinds apart, because all marquees carry the same tag. A frame has
            // to keep exactly the y it was created with to be found here.
            if (shown->tag() == kMarqueeTag && shown->frame().origin.y == y) {
                shown->removeFromSuperview();
                // Stops after one removal, so the loop does not walk on through the subviews once
                // one has been taken out.
                break;
            }
        }
    }
    area->addSubview(marquee);
}

}  // namespace

// Runs from the main run loop, so an exception thrown while the marquee is built is caught and
// logged here instead of leaving the run loop's callback. The other two show methods do the same.
void AnchorGifts::showGiftMarqueeOnMainThread(const platform::Notification& notification) {
    CORVINA_ASSERT_MAIN_THREAD();
    try {
        auto [image, texts] = giftMarqueeContent(notification.userInfo);
        showMarquee(*this, 200, true, std::move(image), std::move(texts));
    } catch (const std::exception&) {
        platform::log("showGiftMarqueeOnMainThread error...");
    }
}

void AnchorGifts::showBriskoPMarqueeOnMainThread(const platform::Notification& notification) {
    CORVINA_ASSERT_MAIN_THREAD();
    try {
        platform::log("showBriskoPMarqueeOnMainThread");
        platform::logf("[uInfo objectForKey:content {}", notification.userInfo["content"].stringValue());
        showMarquee(*this, 200, true, std::nullopt, prizeMarqueeContent(notification.userInfo));
    } catch (const std::exception&) {
        platform::log("showBriskoPMarqueeOnMainThread error...");
    }
}

void AnchorGifts::showWorldPropsPMarqueeOnMainThread(const platform::Notification& notification) {
    CORVINA_ASSERT_MAIN_THREAD();
    try {
        // World props use the top row and do not replace an earlier marquee there.
        showMarquee(*this, 0, false, std::nullopt, prizeMarqueeContent(notification.userInfo));
    } catch (const std::exception&) {
        platform::log("showWorldPropsPMarqueeOnMainThread error...");
    }
}

// The gift picker --------------------------------------------------------------------------------

void AnchorGifts::createGiftView(std::shared_ptr<std::atomic<bool>> shouldSend) {
    CORVINA_ASSERT_MAIN_THREAD();
    // The picker is made once and reused. A later call changes nothing, and its shouldSend flag is
    // ignored.
    if (m_giftView) return;
    // Starts just below the bottom edge, out of sight. On a screen 800 high with a picker of 300
    // it is created at y 800, and raiseGiftView brings it to y 500.
    m_giftView = GiftView::make(ui::Rect{0, screenHeight(), screenWidth(), GiftView::kHeight}, std::move(shouldSend));
    // The member keeps the relay alive however the picker holds the pointer it is given.
    m_giftViewRelay = std::make_shared<GiftViewRelay>(m_screen.weak(), m_input, *this, m_side);
    m_giftView->setDelegate(m_giftViewRelay);
    // The handler uses `this` only after finding the screen alive, the same rule as in the relay.
    m_giftView->setPeopleSelectHandler([this, weak = m_screen.weak()](int tag) {
        if (weak.lock()) setGiftPeopleSelectTag(tag);
    });
    m_giftView->setGiftItem();
    m_screen.view()->addSubview(m_giftView);
}

void AnchorGifts::raiseGiftView() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!m_giftView) return;
    // Views added since the picker was made, marquees for example, would otherwise cover it.
    m_screen.view()->bringSubviewToFront(m_giftView);
    placeGiftView(screenHeight() - GiftView::kHeight);
}

void AnchorGifts::placeGiftView(double y) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (m_giftView) m_giftView->setFrame(ui::Rect{0, y, screenWidth(), GiftView::kHeight});
}

// Slides the picker out below the screen but leaves it in the view and in m_giftView, so
// raiseGiftView can bring it back without building it again.
void AnchorGifts::giftDownFromGiftView() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (m_giftView) {
        // The animation holds its own reference, so the picker exists until the block has run,
        // even if this object goes first.
        auto picker = m_giftView;
        ui::View::animateWithDurationAnimations(0.3, [picker] {
            ui::Rect f = picker->frame();
            f.origin.y = screenHeight();
            picker->setFrame(f);
        });
    }
    // Done even when no picker was ever made: the room returns to the chat tool and the view goes
    // back to its place either way.
    m_tool.set(RoomTool::Chat);
    m_calls.restoreViewLocation();
}
