// The room screen's handler and the parts' operations it hands reports to belong to the road's
// worker: in debug and sanitizer builds a call from another thread stops the program, naming the
// call and the queue; on the worker they run.
#include "room/RoomTestSupport.h"

#include "platform/foundation/ThreadCheck.h"
#include "protocol/room/RoomMessages.h"
#include "room/chat/AnchorChatLines.h"
#include "room/debate/AnchorDebateBridge.h"
#include "room/gifts/AnchorGifts.h"
#include "room/life/AnchorEntry.h"
#include "room/life/AnchorLeave.h"
#include "room/road/RoomEventRoad.h"
#include "room/stage/AnchorMedia.h"
#include "room/stage/AnchorSeats.h"
#include "room/users/AnchorUsers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

using namespace roomtest;

namespace {

using WorkerChecksDeathTest = RoomScreenTest;

TEST_F(WorkerChecksDeathTest, TheRoadsOperationsStopOffItsWorkerAndRunOnIt) {
#if !CORVINA_THREAD_CHECKS
    GTEST_SKIP() << "thread checks are compiled in only in debug and sanitizer builds";
#endif
    // On the worker: a report reaches the handler and the part it belongs to.
    feed(ROOM_MSG_USER_ENTERED, kZhang, 0);
    settle();
    const std::vector<int> codes = recorder->handledCodes();
    EXPECT_NE(std::find(codes.begin(), codes.end(), ROOM_MSG_USER_ENTERED), codes.end());

    // Each dying call runs in a fresh process, not in a fork of this one: a sanitizer may
    // refuse to start threads in a child forked from a process that has several.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    platform::Notification report;
    report.name = "PostMessage";
    report.userInfo = platform::Value::dictionary({{"message", ROOM_MSG_USER_ENTERED}, {"arg0", kZhang}, {"arg1", 0}});
    struct Case {
        const char* call;  // as the check names it
        std::function<void()> run;
    };
    const Case cases[] = {
        {"AnchorView::HandleMessage", [&] { anchor->HandleMessage(report); }},
        {"AnchorUsers::userEnterRoom", [&] { anchor->users().userEnterRoom(kZhang); }},
        {"AnchorGifts::displayTempPostMessage", [&] { anchor->gifts().displayTempPostMessage(nullptr); }},
        {"AnchorChatLines::displayChatMessageMessageType",
         [&] { anchor->chatLines().displayChatMessageMessageType({}, 0); }},
        {"AnchorEntry::enterRoomFailedParam", [&] { anchor->entry().enterRoomFailedParam(10, 0); }},
        {"AnchorLeave::roomClosed", [&] { anchor->leave().roomClosed(); }},
        {"AnchorSeats::anchorSeated", [&] { anchor->seats().anchorSeated(0, kZhang); }},
        {"AnchorMedia::onCompereLeave", [&] { anchor->media().onCompereLeave(kZhang); }},
        {"AnchorDebateBridge::handleDebateReport",
         [&] { anchor->debateBridge().handleDebateReport(ROOM_MSG_DEBATE_POSTS, 0, 0, {}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_DEATH(c.run(), std::string(c.call) + ".*called off its queue 'RoomEventQueue'");
    }
    GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
