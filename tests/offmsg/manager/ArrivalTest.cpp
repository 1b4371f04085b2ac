// Arriving messages under both delivery styles: what is stored (style 1) or posted (style 0),
// gift texts, the dropped phrases, system notices, dates, and whose rows they become; the
// hang-up notice, the status reply and the send receipt.
#include "offmsg/manager/ManagerFixture.h"

#include "core/models/BriskoChatMessage.h"
#include "core/models/OffMsgListItem.h"
#include "platform/foundation/Charset.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/UserDefaults.h"
#include "protocol/offline/COffChatSocket.h"

using namespace offmsgtest;
namespace off = peers::offchat;

namespace {

// Builds arriving records, hands them to the manager's handlers and checks what reaches the
// database and the notification centre. chat() gives a plain text message from 20005 to the
// signed-in user, and the tests change the fields they are about. The fixture empties the store,
// starts recording notifications in posts and only then logs in. A test then calls arrive, hangUp
// or statusReply and reads rows(), messages() or posts straight afterwards. The last two tests
// send through the loopback peer instead, so they must wait for the result.
_TOffChatMessage chat(const std::string& text, const std::string& time = "2024-06-01 12:30:00") {
    _TOffChatMessage r;
    r.nFromSex = 1;
    r.nToSex = 2;
    r.sTime = time;
    r.sMsg = text;
    r.nMsgType = 2;
    r.nType = 2;
    r.nToID = static_cast<int>(kUser);
    r.sToName = "我";
    r.nFromID = 20005;
    r.sFromName = "小红";
    r.nRoomIdx = 7001;
    r.sRoomName = "hall-9";
    return r;
}

struct ArrivalTest : ManagerTest {
    std::vector<std::pair<std::string, platform::Value>> posts;
    // Only its address matters: it is the key under which observers are added, so one call in
    // TearDown removes them all, including those a test adds itself.
    int owner = 0;

    void SetUp() override {
        ManagerTest::SetUp();
        // Rows left by an earlier test would raise the unread counts and list sizes that the tests
        // compare exactly.
        clearStore();
        for (const char* name : {"offchat.new.message", "DISPLAY_NEWCHAT_MESSAGE", "DISPLAY_OFFCHAT_MESSAGE",
                                 "DISPLAY_HANGEROOM_MESSAGE", "UPDETA_OFFLISTUSERS_STATUS", "DoGetMessageRec"})
            platform::NotificationCenter::defaultCenter().addObserver(
                name, &owner, [this](const platform::Notification& n) {
                    platform::Value payload = n.userInfo;
                    // A notification whose object is a Value is recorded with that Value instead
                    // of its userInfo, so tests read both kinds through the pair's second member.
                    if (const auto* states = n.objectAs<platform::Value>()) payload = *states;
                    posts.emplace_back(n.name, payload);
                });
        // Logging in comes last because messages are stored only for a signed-in channel user, and
        // by now the store is empty and the observers are listening.
        connectAndLogin();
    }
    void TearDown() override {
        // Goes before the base TearDown, which disconnects and drains the main loop: a late
        // notification would otherwise still reach callbacks that use this fixture.
        platform::NotificationCenter::defaultCenter().removeObserversOf(&owner);
        ManagerTest::TearDown();
    }
    void clearStore() {
        PDataBase store;
        store.open();
        // 777 is the second account that one test saves a login for; its rows must not survive
        // into other tests either.
        for (int64_t uid : {kUser, int64_t{777}}) {
            store.deleteAllOffListByUid(uid);
            store.deleteAllMessageByUID(uid);
            store.deleteLoginByUID(uid);
            store.deleteHangeRoom(uid);
        }
        store.close();
    }
    std::vector<OffMsgListItem> rows(int64_t uid = kUser) {
        PDataBase store;
        store.open();
        auto list = store.getoffMsgListByUid(uid);
        store.close();
        return list;
    }
    // Reads one conversation through a store connection of its own; the default partner 20005 is
    // the sender that chat() fills in.
    std::vector<BriskoChatMessage> messages(int64_t uid = kUser, int64_t from = 20005) {
        PDataBase store;
        store.open();
        auto list = store.getChatMessageListByUidFromUid(uid, from);
        store.close();
        return list;
    }
    // The handlers, run on the manager's event queue, where they belong.
    void arrive(const _TOffChatMessage& record, int code) {
        // The record is captured by reference and tests look at the outcome at once, so this
        // relies on runOnEventQueue returning only after the handler has run.
        manager.runOnEventQueue([&] { manager.displayOffMessage(record, code); });
    }
    void hangUp(const _THangUpRoom& record) {
        manager.runOnEventQueue([&] { manager.displayHangeRoom(record, OFFCHAT_MSG_HANGUP); });
    }
    void statusReply(const std::string& text) {
        manager.runOnEventQueue([&] { manager.displayStausMessage(text, OFFCHAT_MSG_STATUS); });
    }
    // Takes the message from the first post with this name, or null when there is none, which is
    // how a dropped message shows up under style 0.
    std::shared_ptr<BriskoChatMessage> postedMessage(const char* name) {
        for (const auto& [n, info] : posts)
            if (n == name) return info["object"].object<BriskoChatMessage>();
        return nullptr;
    }
};

// Both messages are kept, but the conversation list has a single row for 20005, which takes its
// text and time from the later one and counts 0 + 1 + 1 = 2 unread. The second post carries the
// same count as text.
TEST_F(ArrivalTest, TwoChatsFromOnePartnerMakeOneConversationWithTwoUnread) {
    arrive(chat("first", "2024-06-01 12:30:00"), AV_TEXT_TALK);
    // The other command code leads to the same storing under style 1, so live and stored chats
    // share one conversation.
    arrive(chat("second", "2024-06-01 12:31:00"), OFFCHAT_MSG_STORED);
    const auto list = rows();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].fromUid, 20005);
    EXPECT_EQ(list[0].unReadCount, 2);
    EXPECT_EQ(list[0].content, "second");
    EXPECT_EQ(list[0].strTime, "2024-06-01 12:31:00");
    EXPECT_EQ(list[0].strFromNickName, "小红");
    EXPECT_EQ(messages().size(), 2u);
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[1].first, "offchat.new.message");
    EXPECT_EQ(posts[1].second["UnReadcount"].stringValue(), "2");
    EXPECT_EQ(posts[1].second["readedCount"].stringValue(), "0");
}

// When kept is false the message must be neither stored nor posted, and content is not compared.
struct ContentCase {
    const char* name;
    _TOffChatMessage record;
    bool kept;
    std::string content;  // as stored under style 1
};

// For a gift, sMsg holds the amount: "10", the unit 个 and the name 玫瑰 become 赠送给你10个玫瑰.
std::vector<ContentCase> contentCases() {
    _TOffChatMessage gift = chat("10");
    gift.sUnit = "个";
    gift.sGiftName = "玫瑰";
    gift.nType = 3;
    gift.nMsgType = 2;  // the type wins
    _TOffChatMessage notice = chat("通知 /[MRF_100012");
    notice.sFromName = notice.sRoomName = "系统消息";
    // In a system notice this field carries a link, which the tests expect back as the message's
    // imageUrl.
    notice.sGiftName = "http://example.cn/award";
    // With sender 0 the notice is filed as a conversation with partner 0, so the test looks it up
    // by the record's own sender.
    notice.nFromID = 0;
    notice.nRoomIdx = 0;
    notice.nToSex = 11;
    // A message is dropped when a whole phrase occurs at its end or in its middle, while a mere
    // beginning such as 点击 or [! is kept. Bytes that are not valid UTF-8 still make a message,
    // with empty text.
    return {
        {"gift", gift, true, "赠送给你10个玫瑰"},
        {"qqPhraseAtEnd", chat("hello 点击就能加我QQ了"), false, ""},
        {"confirmPhrase", chat("遇到确认窗口的话点击下允许，我等你哦~"), false, ""},
        {"arrowPhrase", chat("a[!↑]b"), false, ""},
        {"qqPhraseStart", chat("点击"), true, "点击"},
        {"arrowStart", chat("[!"), true, "[!"},
        {"systemNotice", notice, true, "通知 /[MRF_100012"},
        {"invalidText", chat("\xff\xfe"), true, ""},
    };
}

class ContentTest : public ArrivalTest, public ::testing::WithParamInterface<std::tuple<ContentCase, int>> {};

TEST_P(ContentTest, StoredOrPostedByStyle) {
    const auto& [c, style] = GetParam();
    manager.setStyle(style);
    // Style 0 uses the stored code so that every kept case is posted as DISPLAY_OFFCHAT_MESSAGE
    // with command 2053; a live code would be posted under another name.
    arrive(c.record, style == 0 ? OFFCHAT_MSG_STORED : AV_TEXT_TALK);
    const int64_t partner = c.record.nFromID;
    if (style == 0) {
        EXPECT_TRUE(rows().empty());
        auto posted = postedMessage("DISPLAY_OFFCHAT_MESSAGE");
        // Checks both directions at once: a kept message must be posted and a dropped one must
        // not.
        ASSERT_EQ(posted != nullptr, c.kept);
        if (!posted) return;
        EXPECT_EQ(posts[0].second["command"].stringValue(), "2053");
        EXPECT_EQ(posted->fromType, 1);
        // The open screens get the text that is stored: a gift's gift text.
        EXPECT_EQ(posted->messageContent, c.content);
        // A gift is marked by the value 3 in place of the sender's sex, which is 1 in these
        // records.
        EXPECT_EQ(posted->fromsex, std::string(c.name) == "gift" ? 3 : c.record.nFromSex);
        // The raw text stays available here even where messageContent differs: "10" for the gift,
        // the undecodable bytes for the invalid text.
        EXPECT_EQ(posted->voiceURL, c.record.sMsg);
        if (std::string(c.name) == "systemNotice") {
            EXPECT_EQ(posted->toId, kUser);
            EXPECT_EQ(posted->imageUrl, "http://example.cn/award");
            EXPECT_EQ(posted->tosex, 11);
        }
        return;
    }
    const auto stored = messages(kUser, partner);
    ASSERT_EQ(stored.size(), c.kept ? 1u : 0u);
    // Storing also announces the message exactly once, and a dropped message makes no
    // announcement.
    EXPECT_EQ(posts.size(), c.kept ? 1u : 0u);
    if (!c.kept) return;
    EXPECT_EQ(stored[0].messageContent, c.content);
    EXPECT_EQ(stored[0].fromsex, std::string(c.name) == "gift" ? 3 : 1);
    if (std::string(c.name) == "systemNotice") {
        EXPECT_EQ(stored[0].imageUrl, "http://example.cn/award");
    }
}

// Eight cases under two styles give sixteen tests, with names such as gift_style1.
INSTANTIATE_TEST_SUITE_P(Cases, ContentTest,
                         ::testing::Combine(::testing::ValuesIn(contentCases()), ::testing::Values(1, 0)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_style" +
                                    std::to_string(std::get<1>(info.param));
                         });

TEST_F(ArrivalTest, StyleZeroPostsLiveChatsUnderTheirOwnName) {
    manager.setStyle(0);
    arrive(chat("hi"), AV_TEXT_TALK);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].first, "DISPLAY_NEWCHAT_MESSAGE");
    EXPECT_EQ(posts[0].second["command"].stringValue(), "565");
}

// The time text has no colon, so it is not taken over. The exact comparison works because the
// manual clock stands still between storing and checking.
TEST_F(ArrivalTest, ATimeWithoutColonBecomesTheCurrentTime) {
    arrive(chat("hi", "1717245000"), AV_TEXT_TALK);
    const auto stored = messages();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].date, platform::formatDate(platform::Clock::current().wall(), "yyyy-MM-dd HH:mm:ss"));
}

TEST_F(ArrivalTest, MessagesAreFiledUnderTheSignedInChannelUserNotTheNewestSavedLogin) {
    PDataBase store;
    store.open();
    // The very late login time makes 777 the newest saved login, so choosing the owner by that
    // would file the message wrongly.
    store.insertLoginSetNameSetPassWordSetLoginTime(777, "other", "pw", 2000000000);
    store.close();
    arrive(chat("hi"), AV_TEXT_TALK);
    EXPECT_EQ(messages().size(), 1u);
    EXPECT_TRUE(messages(777).empty());
}

// SetUp has already logged in, so the test reconnects: the new connection has no login, and the
// message has no owner to be filed under.
TEST_F(ArrivalTest, WithoutALoginNothingIsStored) {
    manager.disConnect();
    manager.connectToServer();
    arrive(chat("hi"), AV_TEXT_TALK);
    EXPECT_TRUE(rows().empty());
    EXPECT_TRUE(posts.empty());
}

// The record's first value becomes the state, the third the room, and the last is the user it
// concerns. Under style 1 the second notice adds no post, yet the saved row moves to room 7002
// with state 0.
TEST_F(ArrivalTest, OwnHangUpNoticeIsKeptAndPostedUnderStyleZero) {
    manager.setStyle(0);
    hangUp({1, 0, 7001, static_cast<int32_t>(kUser)});
    auto& defaults = platform::UserDefaults::standard();
    EXPECT_EQ(defaults.stringForKey("hangeRoom"), "7001");
    EXPECT_EQ(defaults.stringForKey("hangeState"), "1");
    auto posted = postedMessage("DISPLAY_HANGEROOM_MESSAGE");
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->uid, 7001);
    EXPECT_EQ(posted->msgType, 1);
    EXPECT_EQ(posts[0].second["command"].stringValue(), "20026212");
    manager.setStyle(1);
    hangUp({0, 0, 7002, static_cast<int32_t>(kUser)});
    EXPECT_EQ(posts.size(), 1u);
    PDataBase store;
    store.open();
    const auto row = store.getHangeType(kUser);
    store.close();
    EXPECT_EQ(row.at("roomid"), "7002");
    EXPECT_EQ(row.at("hangeState"), "0");
}

// The notice says state 1 but concerns user 555, so the defaults take its room 9001 with state 0,
// and the signed-in user gets no row and no post.
TEST_F(ArrivalTest, AnotherUsersHangUpNoticeOnlyClearsTheState) {
    manager.setStyle(0);
    hangUp({1, 0, 9001, 555});
    auto& defaults = platform::UserDefaults::standard();
    EXPECT_EQ(defaults.stringForKey("hangeRoom"), "9001");
    EXPECT_EQ(defaults.stringForKey("hangeState"), "0");
    EXPECT_TRUE(posts.empty());
    PDataBase store;
    store.open();
    EXPECT_TRUE(store.getHangeType(kUser).empty());
    store.close();
}

struct StatusCase {
    const char* name;
    const char* text;
    std::vector<std::pair<std::string, std::string>> states;  // empty: nothing posted
};

class StatusTest : public ArrivalTest, public ::testing::WithParamInterface<StatusCase> {};

// In <AB_1xxxx> the key is AB and the state is the character after the underscore. Elements that
// are too short are skipped, a repeated key keeps its last state, and with no usable element
// nothing is posted.
TEST_P(StatusTest, ElementsBecomeKeyStatePairs) {
    statusReply(GetParam().text);
    if (GetParam().states.empty()) {
        EXPECT_TRUE(posts.empty());
        return;
    }
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].first, "UPDETA_OFFLISTUSERS_STATUS");
    const auto& dict = posts[0].second;
    // Comparing the size as well catches keys made from elements that should have been skipped.
    ASSERT_EQ(dict.size(), GetParam().states.size());
    for (const auto& [key, state] : GetParam().states) EXPECT_EQ(dict[key].stringValue(), state) << key;
}

INSTANTIATE_TEST_SUITE_P(Cases, StatusTest,
                         ::testing::Values(StatusCase{"two", "<AB_1xxxx><CD_0xxxx>", {{"AB", "1"}, {"CD", "0"}}},
                                           StatusCase{"nineCharacters", "<AB_1xxxxx>", {{"AB", "1"}}},
                                           StatusCase{"repeatedKey", "<AB_1xxxx><AB_0xxxx>", {{"AB", "0"}}},
                                           StatusCase{"shortSkipped", "<abc><CD_1xxxx>", {{"CD", "1"}}},
                                           StatusCase{"noElement", "<ab>", {}}, StatusCase{"empty", "", {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ArrivalTest, AReceiptIsPostedOnTheMainThreadWithDecimalTexts) {
    bool onMain = false;
    platform::NotificationCenter::defaultCenter().addObserver(
        "DoGetMessageRec", &owner, [&](const platform::Notification&) { onMain = platform::RunLoop::isMainThread(); });
    offline.send(off::receipt(1, 7, 10));
    ASSERT_TRUE(testsupport::runUntil([&] { return !posts.empty(); }));
    EXPECT_TRUE(onMain);
    EXPECT_EQ(posts[0].second["nRet"].stringValue(), "1");
    EXPECT_EQ(posts[0].second["nCommid"].stringValue(), "7");
    EXPECT_EQ(posts[0].second["nSerialNumber"].stringValue(), "10");
}

TEST_F(ArrivalTest, AChatFromThePeerIsStored) {
    off::Tail tail;
    tail.time = "2024-06-01 12:30:00";
    tail.fromId = 20005;
    tail.fromName = off::gbkBase64("小红");
    tail.toId = static_cast<int32_t>(kUser);
    tail.roomIdx = 7001;
    std::atomic<bool> counted{false};
    platform::NotificationCenter::defaultCenter().addObserver("offchat.new.message", &owner,
                                                              [&](const platform::Notification&) {
                                                                  // The flag is atomic and the main loop is woken
                                                                  // because this callback may run on another thread
                                                                  // than the waiting test.
                                                                  counted = true;
                                                                  platform::RunLoop::main().wakeUp();
                                                              });
    offline.send(off::liveChat(*platform::utf8ToGbk("<Log><Tx>hi</Tx></Log>"), tail));
    ASSERT_TRUE(testsupport::runUntil([&] { return counted.load(); }));
    // The notification can arrive while the handler is still running, so the store is read only
    // after the queue has finished.
    manager.waitUntilEventsHandled();
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].messageContent, "hi");
}

}  // namespace
