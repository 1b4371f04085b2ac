/*
 * Lets a test open a conversation, type and send as a user would, then look at the results in the
 * message store, in alerts and toasts, and in the requests that reached the peer. Construction
 * sets the user status and empties the store before connecting and logging in, so each test starts
 * without earlier messages. The manager is a shared instance that outlives the fixture, which is
 * why teardown disconnects it and stops its timers. Call open before type, send or leave, as these
 * use the screen it creates.
 */
#pragma once
// The chat screen on the screen fixture, with the offline-message manager connected to a
// loopback offline peer and signed in as user 10086, China Standard Time as the time zone.

#include "shell/ScreenTestSupport.h"

#include "core/login/OffChatSocketManager.h"
#include "core/models/BriskoChatMessage.h"
#include "core/models/OffMsgListItem.h"
#include "offmsg/chat/OffChatViewController.h"
#include "offmsg/views/OffChatFaicalView.h"
#include "peers/base/TcpPeer.h"
#include "peers/chat/OffChatPeer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/TextView.h"
#include "platform/ui/testing/UiTesting.h"
#include "support/ScopedTimeZone.h"

#include <cstdlib>
#include <ctime>
#include <optional>

namespace chattest {

inline constexpr int64_t kUser = 10086;
inline constexpr int64_t kPartner = 20005;
inline constexpr int32_t kRoom = 7001;

using testsupport::ScopedTimeZone;

struct ChatTest : ScreenTest {
    // In POSIX notation the sign is reversed, so CST-8 means eight hours ahead of UTC. Declared
    // first, it is set up before the other members here and destroyed after them.
    ScopedTimeZone zone{"CST-8"};
    OffChatSocketManager& manager = OffChatSocketManager::shareManager();
    peers::TcpPeer offline;
    std::shared_ptr<OffChatViewController> screen;
    std::shared_ptr<platform::ui::NavigationController> nav;

    ChatTest() {
        auto status = UserStatus::getGlobalUserStatus();
        status->setIsLogin(true);
        status->setUserid(std::to_string(kUser));
        status->setNickname("我");
        status->setUsername("acc");
        status->setIsVIP(true);
        clearStore();
        // The peer's address has to be in place before connectToServer is called.
        OffChatSocketManager::setServerAddress(offline.host(), offline.port());
        manager.setStyle(0);
        manager.connectToServer();
        manager.loginWithUID(static_cast<int32_t>(kUser));
        drain();
    }
    ~ChatTest() override {
        // The fixture lets go of the screen and its navigation before disconnecting. The peer is a
        // member, so it still exists while this body runs.
        screen.reset();
        nav.reset();
        manager.disConnect();
        manager.waitUntilEventsHandled();
        drain();
        manager.stopTimers();
    }

    static void clearStore() {
        PDataBase store;
        store.open();
        store.deleteAllMessageByUID(kUser);
        store.deleteAllOffListByUid(kUser);
        // Scratch entries are removed one by one, for rows 0 to 7 only.
        for (int row = 0; row < 8; ++row) store.deleteScratchId(row);
        store.close();
    }

    static std::shared_ptr<OffMsgListItem> partner(int state = 1) {
        auto item = std::make_shared<OffMsgListItem>();
        item->fromUid = kPartner;
        item->fromSex = 2;
        item->roomid = kRoom;
        item->strFromNickName = "小红";
        item->state = state;
        return item;
    }
    static std::shared_ptr<OffMsgListItem> system() {
        // fromUid keeps its default here; open picks the system-message screen when it is 0.
        auto item = std::make_shared<OffMsgListItem>();
        item->strFromNickName = "系统消息";
        item->state = 1;
        return item;
    }

    void open(std::shared_ptr<OffMsgListItem> buddy) {
        // fromUid must be read before the next line moves buddy away.
        screen = OffChatViewController::initWithNibNameBundle(buddy->fromUid == 0 ? "systemMsg" : "");
        screen->setBuddy(std::move(buddy));
        // Pushed over a list, as the conversation list does.
        if (!nav) nav = showInNavigation(std::make_shared<platform::ui::ViewController>());
        nav->pushViewControllerAnimated(screen, false);
        drain();
        // History arrives asynchronously, so tests can read the rows once this returns. On a
        // timeout the assertion ends only open, not the calling test.
        ASSERT_TRUE(runUntil([&] { return screen->historyLoaded(); }));
    }
    // Back to the list; the screen is released.
    void leave() {
        // The navigation controller is kept, so a later open pushes onto the same list.
        nav->popViewControllerAnimated(false);
        drain();
        screen.reset();
        drain();
    }

    void type(const std::string& text) { screen->sending().inputTextView()->setText(text); }
    void send(const std::string& text) {
        type(text);
        // Goes through the button's handler, so the screen's own sending logic is exercised.
        screen->sending().sendMessage_Click();
    }

    static std::vector<BriskoChatMessage> stored(int64_t partnerId = kPartner) {
        // Uses its own store handle, so the rows come from the database and not from the screen's
        // memory.
        PDataBase store;
        store.open();
        auto rows = store.getChatMessageListByUidFromUid(kUser, partnerId);
        store.close();
        return rows;
    }
    static int64_t storeRow(int64_t partnerId, int isSelf, int fromsex, const std::string& text,
                            const std::string& date, int32_t room = kRoom, int tosex = 0,
                            const std::string& icon = {}) {
        PDataBase store;
        store.open();
        const int64_t id =
            store
                .insertChatMessageSetFromoIdSetIsSelfSetFromSexSetTosexSetContentSetTimeSetRoomIDSetIconURLSetFromNickNameSetToNickName(
                    kUser, partnerId, isSelf, fromsex, tosex, text, date, room, icon, "a", "b");
        store.close();
        return id;
    }

    std::shared_ptr<platform::ui::View> alert() const { return platform::ui::UiTesting::topAlert(); }
    static bool alertSays(const std::shared_ptr<platform::ui::View>& view, const std::vector<std::string>& texts) {
        // Texts must match in number, order and content; a missing view gives false.
        return view && view->texts() == texts;
    }
    static bool toastShown(const std::string& text) {
        for (const auto& v : platform::ui::UiTesting::findByClass("Toast"))
            for (const auto& t : v->texts())
                if (t == text) return true;
        return false;
    }

    // Waits for the peer's `nth` chat request.
    std::optional<peers::offchat::ChatRequest> chatRequest(size_t nth = 0) {
        // nth counts from zero. A timeout and an unreadable frame both return nullopt.
        const auto frame = offline.waitCommand(peers::offchat::kChat, peers::kDefaultWait, nth);
        if (!frame) return std::nullopt;
        peers::offchat::ChatRequest request;
        if (!peers::offchat::readChatRequest(*frame, request)) return std::nullopt;
        return request;
    }
};

}  // namespace chattest
