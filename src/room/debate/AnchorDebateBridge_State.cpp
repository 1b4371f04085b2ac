// Debate state in the room: the room's debate record, its status and start time, the debate
// title over the video area, the host's fan count, the posts handed to the debate screen, and
// the relays that carry the room server's debate events to the debate screens.
//
// The room client's debate reports reach these operations through handleDebateReport (the
// event road's handler calls it first). The wiring, code by code:
//   1324 (_TBriskoInfo) and 1328 (_TBriskoInfo)      displayBriskoInfo
//   1325 (CVoiceInfo)                                displayNewBriskoMessage
//   1326                                             displayMoreBriskoVoiceMessage (the client's post list)
//   1329                                             closeBrisko
//   1330 (_TTalkValues9: index, 7 status, 8 gifts)  gangzhuRes
//   1332 (state in arg0)                            setBriskoStatus, then updateRealTimeBriskoStatus
//   0x1319340 (result)                               updateVoteResult
//   0x1319341 (blue, red)                            "brisko.updateVoteCount" {"nRed", "nBlue"}
//   0x1319342                                        "brisko.startFinalVOte"
//   0x1319344 (_TTalkValues4)                        "brisko.updateendVoteCount" {"voteBlues", "voteReds", "winSide",
//   "gzVote"} 0x1319345 (arg0, arg1, user text)                "brisko.updatefollow" {"nToUseridx", "nType"} 0x1319346
//   (arg0, arg1, user text)                "brisko.updateAtRel" {"uid", "nAtNum", "nFan"} 0x1319347 (arg0, arg1, user
//   text)                "brisko.updateLuckyPrize" {"nNum", "nAdddNum", "userID"} 0x1319348 (result, count, text)
//   "brisko.coinbag" {"pVoteResult", "nNum", "pCount"} 0x1319349 (value) updateEndVotePrize {"nAdddNum"} 0x1319350
//   (count)                                "brisko.coinbagInfo" {"bagNum"} 0x1319351 (_TTalkValues4) "brisko.level"
//   {"nLevel", "nAdddNum", "nNow", "nFull"} 0x1319354, 0x1319355 (count)                     DoUpdateGangzhuFans
//   {"nAdddNum"}
// 1331 (typed notice) and 0x1319343 (the final vote's echo) have no row.

#include "room/debate/AnchorDebateBridge.h"

#include "room/ScreenHold.h"

#include "base/CAutoLock.h"
#include "core/models/BriskoChatMessage.h"
#include "core/models/BriskoRoomInfo.h"
#include "core/models/Room.h"
#include "core/session/UserStatus.h"
#include "core/store/PDataBase.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/foundation/Utf8.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/composites/Carousel.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/controls/Label.h"
#include "protocol/room/CRoomInfo.h"
#include "protocol/room/CVoiceInfo.h"
#include "protocol/room/RoomCommands.h"
#include "protocol/room/RoomMessages.h"
#include "protocol/room/RoomRecords.h"
#include "protocol/room/RoomSocket.h"
#include "room/panels/AnchorChatPanels.h"
#include "room/road/RoomEventRoad.h"
#include "room/road/RoomMediaState.h"
#include "room/road/RoomSession.h"
#include "room/screen/AnchorLayout.h"
#include "room/stage/AnchorMedia.h"
#include "room/stage/AnchorSeats.h"
#include "room/stage/AnchorVideoArea.h"
#include "shell/IBriskoChatsController.h"
#include "shell/ShellNotifications.h"
#include "shell/ShellTexts.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

namespace ui = platform::ui;

namespace {

// Gives null both for a missing screen and for one that is not a debate screen, so callers test
// the result before using it. The operations look the screen up again inside their main-thread
// task instead of carrying a pointer over from the event worker, because the screen may change
// between the two.
std::shared_ptr<IBriskoChatsController> debateOf(const std::shared_ptr<ui::ViewController>& screen) {
    return std::dynamic_pointer_cast<IBriskoChatsController>(screen);
}

// The relays' receivers (the debate screen, its support bar and panel) are main-thread views:
// the reports arrive on the event thread, so each relay is posted on the main thread, in order.
void relay(const char* name, platform::Value info = platform::Value()) {
    // The lambda keeps `name` as a bare pointer and runs after this call has returned, so the text
    // must outlive the call; pass the notification constants, not a temporary string's characters.
    // The dictionary is moved in and needs no such care.
    platform::RunLoop::main().perform(
        [name, info = std::move(info)] { platform::NotificationCenter::defaultCenter().post(name, std::any(), info); });
}

// Counts travel in the dictionaries as decimal text, not as numbers: 12 becomes "12" and -1
// becomes "-1". A receiver has to read them as strings.
platform::Value number(int v) { return platform::Value(std::to_string(v)); }

// Accepts only a text that is a decimal number from end to end: "123" gives 123, while "", "12a",
// " 12" and a value beyond 64 bits give false. Read `out` only after true, since "12a" has already
// stored 12 there when the check on `ptr` fails.
bool toInt64(const std::string& text, int64_t& out) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && !text.empty();
}

// The host's user id, with two different fallbacks: -1 when there is no room record, and 0 when
// the id text is not a number. Callers test for >= 0, so a 0 is still handed to the debate screen,
// while -1 leaves its host id as it was.
int64_t masterOfRoom() {
    CRoomInfo* room = RoomSession::current()->roomInfo.load();
    if (room == nullptr) return -1;
    std::string master;
    {
        // The lock covers just the copy of the text; the parsing works on the copy after the lock
        // is released.
        CAutoLock lock(&RoomRecordLock());
        master = room->m_sMasterID;
    }
    int64_t id = 0;
    return toInt64(master, id) ? id : 0;
}

// The post as a debate message: its kind (a deleted post shows a notice) and its fields.
std::shared_ptr<BriskoChatMessage> messageOfPost(const CVoiceInfo& post) {
    // Fills what the post itself carries. The fields uid, roomidx and isSelfRead depend on the
    // signed-in user and the room, and briskoMessageFromPost sets them afterwards.
    auto m = std::make_shared<BriskoChatMessage>();
    m->messageContent = post.m_sTxt;
    switch (post.m_nType) {
        case 1: m->showType = 0; break;
        case 2: m->showType = 1; break;
        case 3: m->showType = 2; break;
        // The notice replaces the post's own text, which was copied in before the switch; that
        // copy must stay ahead of it, or the deleted text would come back.
        case 1000:
            m->showType = 3;
            m->messageContent = texts::kPostDeleted;
            break;
        // An unlisted type is judged by its text: type 7 with "hello" gets showType 1, as type 2
        // does, and type 7 without text gets showType 0, as type 1 does.
        default: m->showType = post.m_sTxt.empty() ? 0 : 1; break;
    }
    m->fromType = 2;
    m->isGangzhu = post.m_bGZ;
    m->device = post.m_nDevice;
    m->isRead = post.m_bIsRead;
    m->giftCount = post.m_nCash;
    m->level = post.m_nLevel;
    m->voiceURL = post.m_sUrl;
    m->date = post.m_sDate;
    m->time = post.m_sTime2;
    m->recordTime = post.m_sSeconds;
    m->idx = post.m_sUserID;
    m->userName = post.m_sUserName;
    m->avatarUrl = post.m_sImage;
    m->topicID = post.m_nTopicID;
    m->index = post.m_nVoiceIndex;
    m->parent = post.m_nParent;
    m->picWidth = post.m_nWidth;
    m->picHeight = post.m_nHeight;
    m->atUseridx = post.m_sAtUserID;
    m->atUserName = post.m_sAtUserName;
    return m;
}

}  // namespace

// The two groups are tried in turn and the second is skipped once the first has taken the code.
// True means that the code is known, not that something was shown: a report whose record has the
// wrong type is dropped and still counts as handled.
bool AnchorDebateBridge::handleDebateReport(int code, int arg0, int arg1, const platform::Value& record) {
    CORVINA_ASSERT_ON_QUEUE(g_RoomEventQueue);
    return handleDebateMessage(code, arg0, record) ||
           handleTalkCommand(static_cast<uint32_t>(code), arg0, arg1, record);
}

// The topic, its posts and its state.
bool AnchorDebateBridge::handleDebateMessage(int code, int arg0, const platform::Value& record) {
    switch (code) {
        // A first topic and an update of it take the same path, so whatever displayBriskoInfo sets
        // off must bear being run again for the same debate.
        case ROOM_MSG_DEBATE_TOPIC:
        case ROOM_MSG_DEBATE_TOPIC_UPDATE:
            if (const auto info = record.object<_TBriskoInfo>()) displayBriskoInfo(*info);
            return true;
        case ROOM_MSG_DEBATE_POST:
            if (const auto post = record.object<CVoiceInfo>()) displayNewBriskoMessage(*post);
            return true;
        case ROOM_MSG_DEBATE_POSTS: displayMoreBriskoVoiceMessage(); return true;
        // closeBrisko makes no thread switch of its own, so the switch is made here.
        case ROOM_MSG_DEBATE_CLOSED: m_screen.onMain([this] { closeBrisko(); }); return true;
        case ROOM_MSG_DEBATE_POST_COUNTS:
            if (const auto res = record.object<_TTalkValues9>()) gangzhuRes(*res);
            return true;
        case ROOM_MSG_DEBATE_STATE:
            // The status goes two ways. For state 2, setBriskoStatus queues setStatus("2"), which
            // also passes on the host's id; then updateRealTimeBriskoStatus stores 2 at once on
            // this thread and queues briskoBegin.
            setBriskoStatus(arg0);
            updateRealTimeBriskoStatus(arg0);
            return true;
        default: return false;
    }
}

// The votes, fans, prizes and levels, relayed to the debate screen.
bool AnchorDebateBridge::handleTalkCommand(uint32_t code, int arg0, int arg1, const platform::Value& record) {
    // Several talk commands carry a plain text as their record; if the record is something else,
    // the relay still goes out with an empty string in that place.
    const auto text = [&record]() { return record.isString() ? record.string() : std::string(); };
    switch (code) {
        case ROOM_CMD_TALK_VOTE: m_screen.onMain([this, arg0] { updateVoteResult(arg0); }); return true;
        case ROOM_CMD_TALK_VOTE_COUNTS:
            // The blue count comes first in the report: arg0 = 12 and arg1 = 7 give nBlue "12" and
            // nRed "7".
            relay(notification::kBriskoVoteCount,
                  platform::Value::dictionary({{"nRed", number(arg1)}, {"nBlue", number(arg0)}}));
            return true;
        case ROOM_CMD_TALK_FINAL_VOTE_START: relay(notification::kBriskoStartFinalVote); return true;
        case ROOM_CMD_TALK_RESULT:
            if (const auto r = record.object<_TTalkValues4>())
                relay(notification::kBriskoEndVoteCount,
                      platform::Value::dictionary({{"voteBlues", number(r->nValues[0])},
                                                   {"voteReds", number(r->nValues[1])},
                                                   {"winSide", number(r->nValues[2])},
                                                   {"gzVote", number(r->nValues[3])}}));
            return true;
        case ROOM_CMD_TALK_FANS:
            // With -1 in arg0 no relay is sent, yet the code still counts as handled.
            if (arg0 != -1)
                relay(notification::kBriskoUpdateFollow,
                      platform::Value::dictionary({{"nToUseridx", platform::Value(text())}, {"nType", number(arg0)}}));
            return true;
        case ROOM_CMD_TALK_FANS_INFO:
            // The arguments are crossed compared with the next command: here arg0 is nFan and arg1
            // is nAtNum, while there arg0 is nNum and arg1 is nAdddNum.
            relay(notification::kBriskoUpdateAtRel,
                  platform::Value::dictionary(
                      {{"uid", platform::Value(text())}, {"nAtNum", number(arg1)}, {"nFan", number(arg0)}}));
            return true;
        case ROOM_CMD_TALK_USER_VALUES:
            relay(notification::kBriskoLuckyPrize,
                  platform::Value::dictionary(
                      {{"nNum", number(arg0)}, {"nAdddNum", number(arg1)}, {"userID", platform::Value(text())}}));
            return true;
        case ROOM_CMD_TALK_COIN_BAG:
            relay(notification::kBriskoCoinBag,
                  platform::Value::dictionary(
                      {{"pVoteResult", number(arg0)}, {"nNum", number(arg1)}, {"pCount", platform::Value(text())}}));
            return true;
        case ROOM_CMD_TALK_VALUE: {
            // The dictionary is built on the event worker and captured by value, so the
            // main-thread task does not depend on this call's arguments.
            const platform::Value dic = platform::Value::dictionary({{"nAdddNum", number(arg0)}});
            m_screen.onMain([this, dic] { updateEndVotePrize(dic); });
            return true;
        }
        case ROOM_CMD_TALK_BAG_INFO:
            relay(notification::kBriskoCoinBagInfo, platform::Value::dictionary({{"bagNum", number(arg0)}}));
            return true;
        case ROOM_CMD_TALK_LEVEL:
            if (const auto r = record.object<_TTalkValues4>())
                relay(notification::kBriskoLevel, platform::Value::dictionary({{"nLevel", number(r->nValues[0])},
                                                                               {"nAdddNum", number(r->nValues[1])},
                                                                               {"nNow", number(r->nValues[2])},
                                                                               {"nFull", number(r->nValues[3])}}));
            return true;
        // Both codes end in the same label. DoUpdateGangzhuFans reads the count back under the key
        // "nAdddNum", so the key must be the same in both places.
        case ROOM_CMD_TALK_FAN_COUNT:
        case ROOM_CMD_TALK_HOST_FANS: {
            const platform::Value dic = platform::Value::dictionary({{"nAdddNum", number(arg0)}});
            m_screen.onMain([this, dic] { DoUpdateGangzhuFans(dic); });
            return true;
        }
        default: return false;
    }
}

// Returns a shared pointer copied under the lock, so the caller's record stays alive even if a new
// topic replaces the stored one meanwhile.
std::shared_ptr<BriskoRoomInfo> AnchorDebateBridge::bkRoomInfo() const {
    std::lock_guard lock(m_bkRoomInfoMutex);
    return m_bkRoomInfo;
}

// Replaces the record alone; the start time keeps its earlier value.
// updateBriskoCurrentBriskoTitle is the place that sets both together.
void AnchorDebateBridge::setBkRoomInfo(std::shared_ptr<BriskoRoomInfo> info) {
    std::lock_guard lock(m_bkRoomInfoMutex);
    m_bkRoomInfo = std::move(info);
}

// Empty until a usable topic has come through updateBriskoCurrentBriskoTitle.
std::optional<platform::WallTime> AnchorDebateBridge::bkBeginDate() const {
    std::lock_guard lock(m_bkRoomInfoMutex);
    return m_bkBeginDate;
}

void AnchorDebateBridge::displayBriskoInfo(const _TBriskoInfo& record) {
    CORVINA_ASSERT_ON_QUEUE(g_RoomEventQueue);
    platform::NotificationCenter::defaultCenter().post(notification::kJustComeToBrisko);
    std::shared_ptr<BriskoRoomInfo> info = BriskoRoomInfo::fromBriskoInfo(record);
    // The offset between the server's clock and this device's is taken here, on arrival. Taken
    // inside the main-thread task, it would also include the time that the task waited in the
    // queue.
    const double offset = briskoClockOffset(info->serverTime, platform::Clock::current().wall());
    m_screen.onMain([this, info, offset] {
        // The debate screen gets the clock offset before the topic, so it already has it when the
        // calls made by the title update reach it.
        if (auto debate = debateOf(m_screen.debateScreen())) debate->setTimestamp(offset);
        updateBriskoCurrentBriskoTitle(info);
    });
}

// Takes a topic into use: tab, fan request, debate screen, stored record, and then the stage the
// debate is already in. A missing or unusable record changes nothing, and the earlier topic stays
// in force.
void AnchorDebateBridge::updateBriskoCurrentBriskoTitle(const std::shared_ptr<BriskoRoomInfo>& info) {
    CORVINA_ASSERT_MAIN_THREAD();
    if (!info || !briskoRoomInfoIsUsable(*info)) return;
    m_chatPanels.showDebateTab();
    DoGetGangzhuFans(info->userid);
    if (auto debate = debateOf(m_screen.debateScreen())) debate->setBriRoomInfo(info);
    {
        // Record and start time change under one lock. This block has to come before the switch,
        // because briskoBegin returns at once when no record is stored, and it has to end before
        // the switch, because briskoBegin takes the same non-recursive mutex through bkRoomInfo.
        std::lock_guard lock(m_bkRoomInfoMutex);
        m_bkRoomInfo = info;
        // The first 19 characters are exactly the length of the pattern, so a longer tail is cut
        // off: "2024-05-01 20:00:00.0" is parsed as "2024-05-01 20:00:00". A shorter text, even an
        // empty one, goes to the parser whole.
        m_bkBeginDate = platform::parseDate(info->time1.substr(0, 19), "yyyy-MM-dd HH:mm:ss");
    }
    auto debate = debateOf(m_screen.debateScreen());
    // Catches up when the state was reported before the topic. If state 2 came first, its
    // briskoBegin found no record and did nothing, so the start happens here. State 3 runs the
    // start and then the closing stage, since the start may have been missed in the same way.
    // State 0 needs no step here.
    switch (m_bkStatus.load()) {
        case 1:
            if (debate) debate->briskoWillStart();
            break;
        case 2: briskoBegin(); break;
        case 3:
            briskoBegin();
            if (debate) debate->briskoWillEnd();
            break;
        case 4:
            if (debate) debate->briskoDidFinish();
            break;
        default: break;
    }
}

void AnchorDebateBridge::updateRealTimeBriskoStatus(int status) {
    CORVINA_ASSERT_ON_QUEUE(g_RoomEventQueue);
    // Stored before the screen work is queued, so bkStatus() gives the new state at once, even
    // while the main thread is still busy with older tasks.
    m_bkStatus = status;
    switch (status) {
        case 1: m_screen.onMain([this] { briskowillStarts(); }); break;
        case 2: m_screen.onMain([this] { briskoBegin(); }); break;
        case 3: m_screen.onMain([this] { briskoTimeOver(); }); break;
        // States 0 and 4 both take the debate down from the room screen; an unlisted state is
        // stored but changes nothing on screen.
        case 0:
        case 4: m_screen.onMain([this] { briskoEnd(); }); break;
        default: break;
    }
}

void AnchorDebateBridge::setBriskoStatus(int status) {
    CORVINA_ASSERT_ON_QUEUE(g_RoomEventQueue);
    // setStatus takes text, so the number is written out here and read back there: 3 becomes "3"
    // and then 3 again.
    m_screen.onMain([this, text = fmt::format("{}", status)] { setStatus(text); });
}

// Stores the status again on the main thread and uses the occasion to give the debate screen the
// host's id. Without a room record the id step is skipped, but the status is still stored.
void AnchorDebateBridge::setStatus(const std::string& status) {
    CORVINA_ASSERT_MAIN_THREAD();
    m_bkStatus = static_cast<int>(platform::leadingInteger(status));
    const int64_t master = masterOfRoom();
    if (master >= 0)
        if (auto debate = debateOf(m_screen.debateScreen())) debate->setMasterID(master);
}

void AnchorDebateBridge::briskowillStarts() {
    if (auto debate = debateOf(m_screen.debateScreen())) debate->briskoWillStart();
}

// Puts the room into debate mode. It runs on a report of state 2 and again for a topic that
// arrives in state 2 or 3, so its steps must bear repeating. Without a stored record it does
// nothing, and updateBriskoCurrentBriskoTitle calls it later, once the topic is there.
void AnchorDebateBridge::briskoBegin() {
    CORVINA_ASSERT_MAIN_THREAD();
    const auto info = bkRoomInfo();
    if (!info) return;
    auto debate = debateOf(m_screen.debateScreen());
    const int64_t master = masterOfRoom();
    // The host's id is passed on before briskoDidStart, so the debate screen has it when it
    // starts.
    if (debate && master >= 0) debate->setMasterID(master);
    if (debate) debate->briskoDidStart();
    const auto room = UserStatus::getGlobalUserStatus()->enterRoom();
    // Room 1001 with the title "A" reads "1001杠题:【A】"; if no room is entered, the number shown is
    // 0.
    if (const auto& title = m_videoArea.briskoTitleLabel())
        title->setText(fmt::format("{}杠题:【{}】", room ? room->roomId() : 0, info->title));
    if (const auto& titleBg = m_videoArea.briskoTitleBg()) titleBg->setHidden(false);
    // Brings the room back to microphone index 0. With index 2, the index is set to 0 and `moved`
    // becomes true; at index 0 already, the refresh of video and seats is skipped, which keeps
    // repeated topic updates from redoing it. The refresh waits until g_MicMutex is released, so
    // the view work does not run while holding it.
    bool moved = false;
    {
        CAutoLock lock(&g_MicMutex);
        if (g_nCurrentMicIndex != 0) {
            g_nCurrentMicIndex = 0;
            moved = true;
        }
    }
    if (moved) {
        m_media.changAVView();
        m_seats.reloadCarouselOnMain();
    }
    // Acts as a tap on the debate tab: setSelected changes the button's state, and sending the
    // touch event runs the actions attached to it, which do the switching.
    if (const auto& debateTab = m_chatPanels.segment_right_btn()) {
        debateTab->setSelected(true);
        debateTab->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    }
}

void AnchorDebateBridge::briskoTimeOver() {
    if (auto debate = debateOf(m_screen.debateScreen())) debate->briskoWillEnd();
}

// Takes back what briskoBegin and DoUpdateGangzhuFans did to the layout: the host's name gets its
// full width of 170 again, the fan count shrinks to an empty rectangle and the title bar is
// hidden. The stored record and start time are kept, so bkRoomInfo() still returns the last topic
// afterwards.
void AnchorDebateBridge::briskoEnd() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (const auto& name = m_layout.anthorName()) name->setFrame(ui::Rect{0, 25, 170, 20});
    if (const auto& fans = m_layout.fansLab()) fans->setFrame(ui::Rect{0, 0, 0, 0});
    m_videoArea.placeLevelBadge();
    if (const auto& titleBg = m_videoArea.briskoTitleBg()) titleBg->setHidden(true);
    if (auto debate = debateOf(m_screen.debateScreen())) debate->briskoDidFinish();
}

std::optional<std::shared_ptr<BriskoChatMessage>> AnchorDebateBridge::briskoMessageFromPost(const CVoiceInfo& post,
                                                                                            PDataBase& store) {
    int64_t uid = 0;
    // The poster's id is checked first, so a post without a numeric id costs neither a message nor
    // a look-up in the store.
    if (!toInt64(post.m_sUserID, uid)) return std::nullopt;
    auto m = messageOfPost(post);
    m->uid = static_cast<int32_t>(uid);
    auto status = UserStatus::getGlobalUserStatus();
    const auto room = status->enterRoom();
    m->roomidx = room ? room->roomId() : 0;
    const std::string me = status->userid().value_or("");
    if (!me.empty() && m->idx == me) {
        // The user's own posts count as played without asking the store. For others, the store
        // must hold an entry matching user, room, topic, post index, poster and voice address. If
        // the signed-in user's id is missing or not a number, toInt64 fails, the store is not
        // asked and the post counts as unplayed.
        m->isSelfRead = true;
    } else {
        int64_t own = 0;
        m->isSelfRead = toInt64(me, own) && !store
                                                 .getVoiceListByUidRoomIdTopicIdIndexVoiceUidVoiceUrl(
                                                     own, m->roomidx, m->topicID, m->index, uid, m->voiceURL)
                                                 .empty();
    }
    return m;
}

// The store is read on the event worker, so the main thread gets a finished message. It is closed
// before the check on the result, so a dropped post leaves it closed too.
void AnchorDebateBridge::displayNewBriskoMessage(const CVoiceInfo& post) {
    CORVINA_ASSERT_ON_QUEUE(g_RoomEventQueue);
    PDataBase store;
    store.open();
    const auto message = briskoMessageFromPost(post, store);
    store.close();
    if (!message) return;
    m_screen.onMain([this, message = *message] {
        if (auto debate = debateOf(m_screen.debateScreen())) debate->addNewBriskoMsg(message);
    });
}

void AnchorDebateBridge::displayMoreBriskoVoiceMessage() {
    CORVINA_ASSERT_ON_QUEUE(g_RoomEventQueue);
    std::list<CVoiceInfoPtr> posts;
    // Copies the room client's whole post list, not just the newly loaded part, so the debate
    // screen is handed all of it again.
    RoomSocket_GetVoiceList(posts);
    std::vector<CVoiceInfoPtr> sorted(posts.begin(), posts.end());
    // Puts the posts in ascending index order: 5, 3, 4 become 3, 4, 5. Posts with an equal index
    // keep the order in which the room client listed them.
    std::stable_sort(sorted.begin(), sorted.end(), [](const CVoiceInfoPtr& a, const CVoiceInfoPtr& b) {
        return a->m_nVoiceIndex < b->m_nVoiceIndex;
    });
    // The store is read here; the list goes to the debate screen on the main thread, whose
    // screen it is (the room screen sets and lets it go there).
    std::vector<std::shared_ptr<BriskoChatMessage>> messages;
    PDataBase store;
    store.open();
    for (const auto& post : sorted) {
        if (!post) continue;
        // A post whose user id is not a number is left out here, and the rest of the list goes on.
        if (auto message = briskoMessageFromPost(*post, store)) messages.push_back(std::move(*message));
    }
    store.close();
    m_screen.onMain([this, messages = std::move(messages)] {
        auto debate = debateOf(m_screen.debateScreen());
        if (!debate) return;
        // The posts are added one by one and closed off with a single didEndAddBriskoMsg. That
        // call is made for an empty list too, so the debate screen learns that the loading has
        // ended even when nothing came.
        for (const auto& message : messages) debate->startAddBriskoMsg(message);
        debate->didEndAddBriskoMsg();
    });
}

void AnchorDebateBridge::gangzhuRes(const _TTalkValues9& res) {
    CORVINA_ASSERT_ON_QUEUE(g_RoomEventQueue);
    // Of the nine values, three are used: place 0 names the post, place 7 is its status and place
    // 8 its gift count. Values with 41 at place 0, 1 at place 7 and 6 at place 8 give idx "41",
    // status "1" and giftCount "6".
    const platform::Value dic = platform::Value::dictionary(
        {{"idx", number(res.nValues[0])}, {"giftCount", number(res.nValues[8])}, {"status", number(res.nValues[7])}});
    // The post's data is changed first and the table reloaded after it in the same task; the other
    // way round, the reload would still show the old values.
    m_screen.onMain([this, dic] {
        updateBriskoTableWithDic(dic);
        if (auto debate = debateOf(m_screen.debateScreen())) debate->reloadBriskoData();
    });
}

void AnchorDebateBridge::updateBriskoTableWithDic(const platform::Value& dic) {
    if (auto debate = debateOf(m_screen.debateScreen())) debate->updateBriskoTableWithDic(dic);
}

void AnchorDebateBridge::closeBrisko() {
    if (auto debate = debateOf(m_screen.debateScreen())) debate->closeBrisko();
}

// Reports the outcome of the user's support as a toast: 1 for success, -1 for too few bags, -3 for
// a vote outside the allowed time. A result without a case, such as 0 or -2, shows nothing.
void AnchorDebateBridge::updateVoteResult(int result) {
    switch (result) {
        case 1: ui::Toast::showText("支持成功，谢谢您的参与"); break;
        case -1: ui::Toast::showText("支持失败,包裹数不足"); break;
        case -3: ui::Toast::showText("押注时间已过。只能杠题开始到结束三分钟前支持"); break;
        default: break;
    }
}

void AnchorDebateBridge::DoUpdateGangzhuFans(const platform::Value& dic) {
    CORVINA_ASSERT_MAIN_THREAD();
    const auto& fans = m_layout.fansLab();
    const auto& anthorName = m_layout.anthorName();
    // Both labels are needed, as the fan count is placed by the name's frame; with one missing,
    // neither is touched.
    if (!fans || !anthorName) return;
    fans->setText(fmt::format("粉:{}", dic["nAdddNum"].stringValue()));
    // The name is narrowed to make room, and its new frame then gives the fan label's place: 30 +
    // 80 puts the count at x = 110. The frame must be set before it is read, or the old width
    // would be used. briskoEnd restores the wide form.
    anthorName->setFrame(ui::Rect{30, 25, 80, 20});
    const ui::Rect name = anthorName->frame();
    fans->setFrame(ui::Rect{name.origin.x + name.size.width, 25, 80, 20});
    m_videoArea.placeLevelBadge();
}

// Hands the dictionary on as it is and drops it if no debate screen is there. It switches no
// thread itself; handleTalkCommand calls it through onMain.
void AnchorDebateBridge::updateEndVotePrize(const platform::Value& dic) {
    if (auto debate = debateOf(m_screen.debateScreen())) debate->updateEndVotePrizes(dic);
}
