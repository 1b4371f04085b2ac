/*
 * Feeds room reports into the event road and checks what comes out: notifications, chat lines, log
 * lines and statistics. A report consists of a code, two numbers and sometimes a record, and is
 * handled apart from the thread that sends it. Tests therefore call settle() before they read the
 * recorder, and an observer of their own needs a mutex or atomics for what it collects. Some tests
 * skip the road and call chatLines() directly, where the result is there on return. The threading
 * tests at the end of the groups check order, mutual exclusion and reloads during handling.
 */
#include "room/RoomTestSupport.h"

#include "base/CAutoLock.h"
#include "core/config/Gift.h"
#include "core/session/ServiceRoots.h"
#include "core/session/UserStatus.h"
#include "peers/base/WebPeer.h"
#include "platform/foundation/Log.h"
#include "platform/services/ServiceScript.h"
#include "protocol/base/MsgHead.h"
#include "protocol/room/CGiftItem.h"
#include "protocol/room/RoomMessages.h"
#include "protocol/room/RoomRecords.h"
#include "protocol/room/TChatFontInfo.h"
#include "room/chat/AnchorChatLines.h"
#include "room/life/AnchorLeave.h"
#include "room/panels/AnchorChatPanels.h"
#include "room/road/RoomEventRoad.h"
#include "room/road/RoomSession.h"
#include "room/send/AnchorSendRoad.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

using namespace roomtest;
using platform::Value;

namespace {

// Gives the tests a suite name of their own; the screen, the recorder and feed() come from the
// base.
struct EventRoadTest : RoomScreenTest {};

const std::string kSystemHead =
    "<IMG SRC='systemPrompt.png' HEIGHT='24px' style=\"vertical-align:middle;line-height:20px;\"/><font "
    "style=\"color:#7d899f;font-size:12px;\"> ";

// Spells out the full markup expected for a system text, so a change of style in the chat lines
// fails here. An empty text still gives the head and the tail.
std::string systemLine(const std::string& text) { return kSystemHead + text + "</font><BR>"; }

// Allocates a record that goes along with a report. The tests do not delete it after feeding it,
// so it must not be fed twice or kept for later use.
_TChatFontInfo* chat(uint32_t from, std::string text) {
    auto* font = new _TChatFontInfo;
    font->nFromUserID = from;
    font->sFromName = "张三";
    font->sToName = "所有人";
    font->sCharContent = std::move(text);
    font->nMsgType = 3;
    return font;
}

// A copy with its terminator, made with new[], for reports whose record is a plain C string.
char* heapText(const std::string& text) {
    char* t = new char[text.size() + 1];
    std::memcpy(t, text.c_str(), text.size() + 1);
    return t;
}

TEST_F(EventRoadTest, APostMessageCarriesTheFourValuesAndTheRecordOnlyWhenThereIsOne) {
    std::vector<Value> infos;
    std::mutex mutex;
    auto& center = platform::NotificationCenter::defaultCenter();
    // The observer is called away from the test's thread, hence the lock.
    center.addObserver("PostMessage", this, [&](const platform::Notification& n) {
        std::lock_guard lock(mutex);
        infos.push_back(n.userInfo);
    });
    platform::LogCapture log;
    feed(ROOM_MSG_USER_ENTERED, 2002, 0);
    feed(ROOM_MSG_PUBLIC_CHAT, 1, 0, chat(kZhang, "hi"));
    settle();
    // Removed before the assertions, since the lambda refers to locals and a failed ASSERT leaves
    // the test at once.
    center.removeObserversOf(this);
    ASSERT_EQ(infos.size(), 2u);
    // The whole dictionary is compared: a report without a record has three keys and no "object"
    // key with a null in it.
    EXPECT_EQ(infos[0], Value::dictionary({{"message", 1130}, {"arg0", 2002}, {"arg1", 0}}));
    EXPECT_FALSE(infos[0].contains("object"));
    EXPECT_TRUE(infos[1]["object"].object<_TChatFontInfo>());
    EXPECT_EQ(log.count("SocketMessage: 1130, 2002, 0"), 1u);
    EXPECT_EQ(log.count("nMessage = 1126"), 1u);
    EXPECT_EQ(log.count("UserID = 2002 Enter the Room."), 1u);
}

TEST_F(EventRoadTest, MicrophoneResultsForAUserTheClientKnows) {
    // The lines depend on the user being known to the entered room's client. Clearing the recorder
    // drops what entering the room produced, so the count below covers the microphone results
    // alone.
    EnteredRoom room(*recorder);
    ASSERT_TRUE(room.entered());
    recorder->clear();
    struct Case {
        int result;
        const char* text;
    };
    const std::vector<Case> cases = {{0, "您被拒绝上麦"},
                                     {3, "上麦失败请重试"},
                                     {5, "室长禁止了虚拟视频，不能上麦"},
                                     {6, "该房间关闭了自由排麦功能，请向室主要求开放此项功能"},
                                     {4, "上麦失败，未知错误"}};
    // Result 4 has no text of its own and falls to the unknown error. The user id 99999 is not in
    // the room and adds no line, so five lines come from six reports.
    for (const Case& c : cases) feed(ROOM_MSG_MIC_RESULT, c.result, kMe);
    feed(ROOM_MSG_MIC_RESULT, 0, 99999);  // not in the room: nothing
    settle();
    const auto lines = recorder->lines("PublicMessage");
    ASSERT_EQ(lines.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(lines[i].html,
                  systemLine(std::string("<font style=\"color:#7d899f;font-size:12px\">") + cases[i].text + "</font>"));
}

TEST_F(EventRoadTest, UserSearchPostsItsThreeKeys) {
    // The braces zero the record, so the copied name is followed by a terminator even though
    // memcpy does not bring one.
    auto* answer = new _TSearchUserInfo{};
    answer->nRet = 1;
    answer->nIdx = 123456;
    std::memcpy(answer->sNickName, "小明", std::strlen("小明"));
    feed(ROOM_MSG_SEARCH_USER, 0, 0, answer);
    // A nickname filling the whole field has no terminator.
    auto* full = new _TSearchUserInfo{};
    std::memset(full->sNickName, 'n', sizeof(full->sNickName));
    feed(ROOM_MSG_SEARCH_USER, 0, 0, full);
    settle();
    const auto lines = recorder->lines("SearchPlatformUser");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].userInfo, Value::dictionary({{"nRet", "1"}, {"nIdx", "123456"}, {"sNickName", "小明"}}));
    // The name must stop at the end of the 50 byte field. Reading on to the next zero byte would
    // add whatever follows it in the record.
    EXPECT_EQ(lines[1].userInfo["sNickName"].string(), std::string(50, 'n'));
}

// Silence alone could also mean that the reports were lost, so the test counts them as well: five
// plain ones and three in review mode make the eight handled codes.
TEST_F(EventRoadTest, ReportsWithoutAVisibleEffect) {
    platform::LogCapture log;
    feed(ROOM_MSG_CHAT_NOTICE, 1, 0);
    feed(ROOM_MSG_DEBATE_POST_COUNTS, 1, 0, new _TTalkValues9{});
    feed(ROOM_MSG_DEBATE_TOPIC, 1, 0, new _TBriskoInfo{});  // no row: the record is freed
    feed(1140, 0, 0);
    feed(ROOM_MSG_MIC_QUEUE_JOINED, 1, kMe);
    // Review mode: no luxury gift, lucky win or loudspeaker.
    UserStatus::getGlobalUserStatus()->setIsCheck(true);
    feed(WM_ADD_ITEMMESSAGE_LUXURIOUS, 1, 0, new CGiftItem);
    feed(ROOM_MSG_LUCKY_WIN, 0, 0, new _TAVOddsRes{});
    feed(ROOM_MSG_BROADCAST, 3, 0, chat(kZhang, "喇叭"));
    settle();
    EXPECT_TRUE(recorder->lines().empty());
    EXPECT_EQ(recorder->handledCodes().size(), 8u);
    EXPECT_EQ(log.count("nMessage = 1330"), 1u);
    EXPECT_EQ(log.count("nMessage = 1124"), 1u);
}

TEST_F(EventRoadTest, SystemTextsAndTheirAbsence) {
    feed(WM_NOTIFY_SYSINFO, 0, 0, heapText("欢迎光临"));
    // A report without a text still shows an empty system line, unlike the direct call with
    // nullopt below, which shows nothing.
    feed(WM_NOTIFY_SYSINFO, 0, 0);
    settle();
    const auto lines = recorder->lines("PublicMessage");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].html, systemLine("欢迎光临"));
    EXPECT_EQ(lines[1].html, systemLine(""));
    // nil shows nothing; the gift panel and the private panel get theirs while shown.
    recorder->clear();
    anchor->chatLines().displaySystemInfo(std::nullopt);
    EXPECT_TRUE(recorder->lines().empty());
    anchor->chatPanels().setInWhichView(1);
    anchor->chatLines().setShouldShowSystemInfoInGiftView(true);
    anchor->chatPanels().setIsPrivateChat(true);
    // The first text goes to the gift, private and public panels. Showing it clears the gift flag,
    // so the second goes to the private and public panels alone, which gives the five names below.
    anchor->chatLines().displaySystemInfo("a");
    anchor->chatLines().displaySystemInfo("b");
    const auto all = recorder->lines();
    std::vector<std::string> names;
    for (const Line& l : all) names.push_back(l.name);
    EXPECT_EQ(names, (std::vector<std::string>{"GiftInfoMessage", "PrivateMessage", "PublicMessage", "PrivateMessage",
                                               "PublicMessage"}));
    EXPECT_FALSE(anchor->chatLines().shouldShowSystemInfoInGiftView());
}

// A report still queued when the screen leaves its room is ignored: the flag is read under
// the handler's lock.
TEST_F(EventRoadTest, AReportQueuedWhenTheRoomIsLeftIsIgnored) {
    platform::LogCapture log;
    {
        // Holding the handler's mutex keeps the report waiting while the flag is set. The flag has
        // to be set inside this block; after the unlock the handler could run first and show the
        // line.
        CAutoLock lock(&g_HandleMessageMutex);
        feed(ROOM_MSG_PUBLIC_CHAT, 1, 0, chat(kZhang, "too late"));
        anchor->leave().setIsExitRoom(true);
    }
    settle();
    EXPECT_TRUE(recorder->lines().empty());
    EXPECT_EQ(log.count("HandleMessage return,isExitRoom is true!!!!"), 1u);
}

// 2,000 chat reports from one receive thread: one handling at a time, in arrival order.
TEST_F(EventRoadTest, ReportsAreHandledOneAtATimeInArrivalOrder) {
    constexpr int kCount = 2000;
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    std::mutex mutex;
    std::vector<int> order;
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver("PostMessage", this, [&](const platform::Notification& n) {
        // fetch_add returns the value before the addition, so anything but 0 means that another
        // handling is still inside the observer.
        if (inside.fetch_add(1) != 0) overlapped = true;
        if (const auto font = n.userInfo["object"].object<_TChatFontInfo>()) {
            std::lock_guard lock(mutex);
            order.push_back(std::stoi(font->sCharContent));
        }
        inside.fetch_sub(1);
    });
    std::thread receiver([] {
        for (int i = 0; i < kCount; ++i)
            RoomSocketMessageCallback(ROOM_MSG_PUBLIC_CHAT, 1, 0, chat(kZhang, std::to_string(i)));
    });
    // Joined before settle(), so the 2,000 reports have been handed over before the test waits for
    // them to be handled.
    receiver.join();
    settle();
    center.removeObserversOf(this);
    EXPECT_FALSE(overlapped);
    ASSERT_EQ(order.size(), static_cast<size_t>(kCount));
    for (int i = 0; i < kCount; ++i) ASSERT_EQ(order[i], i);
    EXPECT_EQ(recorder->lines("PublicMessage").size(), static_cast<size_t>(kCount));
}

// 1224 after an own gift: the analytics event and the statistics report; a position outside
// the catalogue reports nothing.
TEST_F(EventRoadTest, CoinsAfterAGiftReportTheGift) {
    peers::WebPeer web;
    // Sends the statistics request to the local peer, whose recorded query is checked below.
    ServiceRoots::setSiteRoot(web.baseUrl());
    anchor->sendRoad().setSenditemDic(
        Value::dictionary({{"GIFT_POSITION", 0}, {"GIFT_NUM", "3"}, {"TO_USER_ID", "2002"}}));
    feed(ROOM_MSG_OWN_VALUES_CHANGED, 0, 10);
    settle();
    const auto events = platform::services::ServiceScript::shared().calls("analytics", "event");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].arguments["eventId"].string(), "ConferItem");
    EXPECT_EQ(events[0].arguments["attributes"], Value::dictionary({{"giftName", "玫瑰"}, {"giftCount", "3"}}));
    // The request leaves on its own time, so settle() is not enough and the test waits for its
    // arrival.
    ASSERT_TRUE(runUntil([&] { return web.requestCount("/mobile_info_return.aspx") == 1; }));
    const auto report = web.requests().front();
    EXPECT_EQ(report.queryValue("idx"), "1000");
    EXPECT_EQ(report.queryValue("touseridx"), "2002");
    EXPECT_EQ(report.queryValue("itemidx"), "10");
    EXPECT_EQ(report.queryValue("num"), "3");

    anchor->sendRoad().setSenditemDic(
        Value::dictionary({{"GIFT_POSITION", 1}, {"GIFT_NUM", "3"}, {"TO_USER_ID", "2002"}}));
    // Position 1 is outside the catalogue here, so neither report adds an event and the count
    // stays at 1.
    feed(ROOM_MSG_OWN_VALUES_CHANGED, 0, 10);
    feed(ROOM_MSG_OWN_VALUES_CHANGED, 0, 0);
    settle();
    EXPECT_EQ(platform::services::ServiceScript::shared().calls("analytics", "event").size(), 1u);
    // The other two event kinds.
    anchor->chatLines().giftEventStatisticsEventType(Value::dictionary({{"GIFT_POSITION", 0}, {"GIFT_NUM", 1}}), 1);
    anchor->chatLines().giftEventStatisticsEventType(Value::dictionary({{"GIFT_POSITION", 0}, {"GIFT_NUM", 1}}), 5);
    const auto all = platform::services::ServiceScript::shared().calls("analytics", "event");
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1].arguments["eventId"].string(), "ConferItemLuxurious");
    EXPECT_EQ(all[2].arguments["eventId"].string(), "ConferItemUnknown");
}

// The user's coins and the room's flags come from the entered room's client, on the main thread.
TEST_F(EventRoadTest, CoinsAndRoomFlagsComeFromTheClient) {
    EnteredRoom room(*recorder);
    ASSERT_TRUE(room.entered());
    auto status = UserStatus::getGlobalUserStatus();
    // Starting values that differ from the expected 0, so the checks prove that the client's
    // values were written over them.
    status->setUserCash(-1);
    status->setM_bBlockSysInfo(7);
    feed(ROOM_MSG_OWN_VALUES_CHANGED, 0, 0);
    feed(ROOM_MSG_SETTINGS_CHANGED, 0, 0);
    settle();
    ASSERT_TRUE(runUntil([&] { return !recorder->lines("UpdateUserCash").empty() && status->m_bBlockSysInfo() == 0; }));
    EXPECT_EQ(status->userCash(), 0);
    EXPECT_EQ(recorder->lines("UpdateUserCash")[0].userInfo, Value::array({Value(0), Value(0)}));
    EXPECT_NE(anchor->session().roomInfo.load(), nullptr);
    // Cleared while the local room still exists, so the fixture's session does not keep the
    // pointer beyond it.
    anchor->session().roomInfo = nullptr;
}

}  // namespace

namespace {

// The configuration is reloaded on the main thread while the event thread formats lines with
// it, and the user map changes per record meanwhile (run under ThreadSanitizer).
TEST_F(EventRoadTest, AConfigurationReloadWhileLinesAreFormatted) {
    constexpr int kCount = 300;
    std::thread receiver([] {
        for (int i = 0; i < kCount; ++i)
            RoomSocketMessageCallback(ROOM_MSG_PUBLIC_CHAT, 1, 0,
                                      chat(kZhang, "/[MRF_100001 /{GZ 坏词 " + std::to_string(i)));
    });
    auto status = UserStatus::getGlobalUserStatus();
    // Changes the session while the receiver is sending. Each round adds user 3000 + i and removes
    // the one before; the first removal, 2999, finds nothing and must be harmless. After the last
    // round 3049 is the one left.
    for (int i = 0; i < 50; ++i) {
        fillSession();
        status->setLevel(i);
        status->setInRoomMasterId(std::to_string(i));
        status->setM_bBlockSysInfo(i % 2);
        status->setRoomUser(UserStatus::RoomUserMap::OnlineUsers, std::to_string(3000 + i), person(i));
        status->removeRoomUser(UserStatus::RoomUserMap::OnlineUsers, std::to_string(3000 + i - 1));
    }
    receiver.join();
    settle();
    EXPECT_EQ(recorder->lines("PublicMessage").size(), 0u);  // level 5 with a listed word: every line dropped
    // With no line shown, the count of codes is what proves that the 300 reports were handled and
    // not lost.
    EXPECT_EQ(recorder->handledCodes().size(), static_cast<size_t>(kCount));
}

}  // namespace
