/*
 * Checks the hand-over of records that reach the callback as a code and a bare pointer.
 * TakeRoomRecord picks the type by the code and returns a platform::Value that owns the record, or
 * holds its text. The cases build a record, pass it in and ask the value whether it has that
 * record; the other tests cover how long it lives, a null pointer and codes that bring no record.
 */
#include "platform/foundation/Log.h"
#include "protocol/room/CRoomSocket.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <list>
#include <memory>
#include <vector>

namespace {

// One code with a way to build its record and a way to check the result. After make, the record
// has no owner until TakeRoomRecord takes it.
struct RecordCase {
    const char* name;
    int code;
    std::function<void*()> make;
    std::function<bool(const platform::Value&, const void*)> holds;  // the value owns that very record
};

// T must be the type the code is taken over as. Comparing addresses shows that the value holds the
// record itself and not a copy.
template <typename T>
RecordCase row(const char* name, int code) {
    return {name, code, [] { return static_cast<void*>(new T()); },
            [](const platform::Value& v, const void* p) { return v.isObject() && v.object<T>().get() == p; }};
}

// Text comes out of the value as a string, so it is compared by content and the pointer is
// ignored.
RecordCase text(const char* name, int code) {
    return {name, code,
            [] {
                // Six bytes: the five letters and the closing zero, which memcpy brings along from
                // the literal.
                char* t = new char[6];
                std::memcpy(t, "hello", 6);
                return static_cast<void*>(t);
            },
            [](const platform::Value& v, const void*) { return v.isString() && v.string() == "hello"; }};
}

// Every code that comes with a record, and the type it is taken over as.
TEST(RoomRecordTaking, EachCodeGivesItsOwnType) {
    // Several codes share one type, so the type alone does not tell the code. The ROOM_CMD_
    // constants are cast because a code is passed as int.
    const std::vector<RecordCase> cases = {
        row<_TChatFontInfo>("private chat", ROOM_MSG_PRIVATE_CHAT),
        row<_TChatFontInfo>("public chat", ROOM_MSG_PUBLIC_CHAT),
        row<_TChatFontInfo>("loudspeaker", ROOM_MSG_BROADCAST),
        row<CGiftItem>("gift", ROOM_MSG_GIFT),
        row<CGiftItem>("luxury gift", WM_ADD_ITEMMESSAGE_LUXURIOUS),
        row<_TAVTempPost>("notice", ROOM_MSG_NOTICE),
        row<_TAVOddsRes>("lucky win", ROOM_MSG_LUCKY_WIN),
        row<_TPrivateMicInfo>("private microphone", ROOM_MSG_PRIVATE_MIC),
        row<_TSearchUserInfo>("user search", ROOM_MSG_SEARCH_USER),
        row<_TBriskoInfo>("debate topic", ROOM_MSG_DEBATE_TOPIC),
        row<_TBriskoInfo>("topic update", ROOM_MSG_DEBATE_TOPIC_UPDATE),
        row<CVoiceInfo>("post", ROOM_MSG_DEBATE_POST),
        row<std::list<CVoiceInfoPtr>>("post list", ROOM_MSG_DEBATE_POSTS),
        row<_TTalkValues9>("post counts", ROOM_MSG_DEBATE_POST_COUNTS),
        row<_TTalkValues4>("final result", static_cast<int>(ROOM_CMD_TALK_RESULT)),
        row<_TTalkValues4>("level", static_cast<int>(ROOM_CMD_TALK_LEVEL)),
        text("system text", WM_NOTIFY_SYSINFO),
        text("kick notice", WM_NOTIFY_KICKED),
        text("kicked", WM_KICKED),
        text("exit", WM_EXITAPP),
        text("follow", static_cast<int>(ROOM_CMD_TALK_FANS)),
        text("fan relation", static_cast<int>(ROOM_CMD_TALK_FANS_INFO)),
        text("user values", static_cast<int>(ROOM_CMD_TALK_USER_VALUES)),
        text("coin bag", static_cast<int>(ROOM_CMD_TALK_COIN_BAG)),
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        platform::LogCapture log;
        void* record = c.make();
        const platform::Value taken = TakeRoomRecord(c.code, record);
        // The old pointer serves only for comparison here; the value owns the record now.
        EXPECT_TRUE(c.holds(taken, record));
        // A log line would mean that the code was treated as one without a record.
        EXPECT_TRUE(log.lines().empty());
    }
}

TEST(RoomRecordTaking, ARecordKeepsLivingWhileAHolderHasIt) {
    auto* font = new _TChatFontInfo;
    font->sCharContent = "hi";
    std::shared_ptr<_TChatFontInfo> kept;
    {
        const platform::Value taken = TakeRoomRecord(ROOM_MSG_PUBLIC_CHAT, font);
        // The holder is taken while the value still exists. When the block ends the value is
        // destroyed, and the shared pointer alone keeps the record alive.
        kept = taken.object<_TChatFontInfo>();
    }
    ASSERT_EQ(kept.get(), font);
    EXPECT_EQ(kept->sCharContent, "hi");
}

TEST(RoomRecordTaking, NoRecordGivesNull) {
    platform::LogCapture log;
    EXPECT_TRUE(TakeRoomRecord(ROOM_MSG_PUBLIC_CHAT, nullptr).isNull());
    // Without a pointer there is nothing to report, so even an unknown code stays out of the log.
    EXPECT_TRUE(TakeRoomRecord(12345, nullptr).isNull());
    EXPECT_TRUE(log.lines().empty());
}

// A code that carries no record of this client: a log line, and the pointer is not freed (the
// test frees it; a free inside would show as a double free under AddressSanitizer).
TEST(RoomRecordTaking, AnUnknownCodeIsLoggedAndNotFreed) {
    // One number that is no known code, and three codes that exist but bring no record.
    for (const int code : {12345, ROOM_MSG_USER_ENTERED, WM_CONNECTION_LOST, static_cast<int>(ROOM_CMD_TALK_VOTE)}) {
        SCOPED_TRACE(code);
        platform::LogCapture log;
        // The test stays the owner, so the record is freed once, at the end of the round.
        auto record = std::make_unique<int>(5);
        EXPECT_TRUE(TakeRoomRecord(code, record.get()).isNull());
        EXPECT_EQ(log.count("TakeRoomRecord"), 1u);
        EXPECT_EQ(*record, 5);
    }
}

}  // namespace
