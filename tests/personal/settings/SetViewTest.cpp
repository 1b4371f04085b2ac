// The settings screen against the loopback offline-message server, the web peer (device
// record) and the local store and caches folder.
#include "core/CoreNotifications.h"
#include "core/CoreSettingsKeys.h"
#include "platform/ui/lists/TableView.h"
#include "shell/ScreenTestSupport.h"

#include "core/login/OffChatSocketManager.h"
#include "peers/base/TcpPeer.h"
#include "peers/chat/OffChatPeer.h"
#include "peers/web/ServiceWebPeer.h"
#include "personal/settings/SetView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/images/WebImageCache.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/testing/UiTesting.h"
#include "shell/ShellNotifications.h"
#include "support/Toasts.h"

#include <atomic>
#include <fstream>
#include <mutex>

using namespace platform::ui;
namespace offchat = peers::offchat;

namespace {

constexpr int64_t kUser = 10086;

// Runs the screen against peers owned by the fixture. The destructor's body runs before the
// members are destroyed, so the observers are gone before the list they write to, and the socket
// is closed while its server still exists.
struct SetViewTest : ScreenTest {
    peers::TcpPeer offline;
    peers::ServiceWebPeer web;
    std::shared_ptr<NavigationController> navigation;
    // Notifications heard: "offchat.new.message" as "unread/read", and the other by name.
    std::vector<std::string> heard;

    // Server addresses are set before any screen is opened. The stored settings row and the user's
    // registration are deleted, because the screen reads them when it opens and rows left from an
    // earlier test would change which switches are on.
    SetViewTest() {
        ServiceRoots::setWebRoot(web.baseUrl());
        OffChatSocketManager::setServerAddress(offline.host(), offline.port());
        auto& center = platform::NotificationCenter::defaultCenter();
        center.addObserver(notification::kOffChatNewMessage, this, [this](const platform::Notification& n) {
            // Both counts are joined into one string, so a single comparison with "0/0" checks the
            // two values, and the list also keeps the order in which notifications arrived.
            heard.push_back(n.userInfo["UnReadcount"].stringValue() + "/" + n.userInfo["readedCount"].stringValue());
        });
        center.addObserver(notification::kOffMsgDidNotReceive, this,
                           [this](const platform::Notification& n) { heard.push_back(n.name); });
        PDataBase store;
        store.open();
        store.deleteSetAttributeByUID(0);
        store.deleteOffMsgRegister(kUser);
        store.close();
    }
    ~SetViewTest() override {
        platform::NotificationCenter::defaultCenter().removeObserversOf(this);
        OffChatSocketManager::shareManager().disConnect();
    }

    static void signIn(bool guest = false) {
        auto status = UserStatus::getGlobalUserStatus();
        status->setIsLogin(true);
        status->setIsGuest(guest);
        status->setUserid(std::to_string(kUser));
    }

    // The menu flag is set before the screen is shown, since it decides whether there is a back
    // button. The table is laid out at the end so that the rows with their switches are in place
    // when flip looks for them.
    std::shared_ptr<SetView> open(bool fromMenu = false) {
        auto screen = std::dynamic_pointer_cast<SetView>(SetView::make());
        screen->setIsFromMenuView(fromMenu);
        navigation = showInNavigation(screen);
        drain();
        screen->tableView()->layoutIfNeeded();
        return screen;
    }

    // Sets the new value first and then sends the event, so the screen's handler finds the switch
    // in its new state. An unknown tag is recorded as a failure and gives null instead of a crash.
    static std::shared_ptr<Switch> flip(SetView& screen, int tag) {
        auto control = screen.switchWithTag(tag);
        EXPECT_TRUE(control) << tag;
        if (!control) return nullptr;
        control->setOn(!control->isOn());
        control->sendActionsForControlEvents(ControlEvent::ValueChanged);
        return control;
    }

    // Reads the row back through a store of its own, independent of the screen. The uid is 0
    // because these settings are kept once for the device and not for each user.
    static SetAttribute storedRow() {
        PDataBase store;
        store.open();
        auto row = store.getSetAttributeByUID(0);
        store.close();
        return row;
    }
};

}  // namespace

TEST_F(SetViewTest, AFreshInstallShowsEverySwitchOn) {
    auto screen = open();
    auto& table = *screen->tableView();
    EXPECT_EQ(table.style(), TableViewStyle::Grouped);
    EXPECT_EQ(screen->title(), "系统设置");
    EXPECT_TRUE(screen->navigationItem().leftBarButtonItem());
    ASSERT_EQ(table.numberOfSections(), 3);
    EXPECT_EQ(table.numberOfRowsInSection(0), 4);
    EXPECT_EQ(table.numberOfRowsInSection(1), 2);
    EXPECT_EQ(table.numberOfRowsInSection(2), 2);
    EXPECT_EQ(table.rectForHeaderInSection(1).size.height, SetView::kHeaderHeight);
    // These six tags cover the 4 + 2 rows of the first two sections. The two rows of the last
    // section are actions: row 0 clears the images and row 1 the offline messages.
    for (int tag : {30, 31, 32, 33, 21, 22}) {
        auto control = screen->switchWithTag(tag);
        ASSERT_TRUE(control) << tag;
        EXPECT_TRUE(control->isOn()) << tag;
    }
    EXPECT_TRUE(screen->shouldAutorotateToInterfaceOrientation(DeviceOrientation::Portrait));
    EXPECT_FALSE(screen->shouldAutorotateToInterfaceOrientation(DeviceOrientation::LandscapeLeft));
    // From the side menu: no back button.
    EXPECT_FALSE(open(true)->navigationItem().leftBarButtonItem());
}

TEST_F(SetViewTest, RoomSwitchesAreOneRowForTheWholeDevice) {
    signIn();
    auto screen = open();
    flip(*screen, SetView::kRoomVideoTag);
    auto alert = std::dynamic_pointer_cast<AlertView>(UiTesting::topAlert());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), SetView::kReenterRoom);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "确定");
    // The alert is closed before the next switch is flipped, so it does not lie over the rest of
    // the test.
    UiTesting::tapAlertButton(0);
    flip(*screen, SetView::kSoundTag);
    const SetAttribute row = storedRow();
    EXPECT_FALSE(row.roomVideo);
    EXPECT_FALSE(row.msgSound);
    EXPECT_TRUE(row.roomVoice && row.receiveMsg && row.msgShake);
    // Another user on this device sees the same.
    UserStatus::getGlobalUserStatus()->setUserid("20002");
    auto second = open();
    EXPECT_FALSE(second->switchWithTag(SetView::kRoomVideoTag)->isOn());
    EXPECT_FALSE(second->switchWithTag(SetView::kSoundTag)->isOn());
    EXPECT_TRUE(second->switchWithTag(SetView::kRoomVoiceTag)->isOn());
}

TEST_F(SetViewTest, OfflineMessagesOffCancelsFromAWorkerAndOnRegistersAgain) {
    signIn();
    PDataBase store;
    store.open();
    store.insertHangeRoomSetHangeStateSetRoomID(kUser, 1, 80001);
    store.close();
    auto& manager = OffChatSocketManager::shareManager();
    std::mutex mutex;
    // The observer is called from the worker too, as the check for a first state off the main
    // thread shows. That is why the list is guarded by a mutex, here and where it is read.
    std::vector<std::pair<std::string, bool>> states;  // new value, told on the main thread
    const auto token = manager.addSockStateObserver([&](const auto&, const std::optional<std::string>& now) {
        std::lock_guard lock(mutex);
        states.emplace_back(now.value_or(""), platform::RunLoop::isMainThread());
    });
    // Removed however the test ends: the observer reaches into this frame.
    struct Remove {
        OffChatSocketManager& manager;
        uint64_t token;
        ~Remove() { manager.removeSockStateObserver(token); }
    } remove{manager, token};
    auto screen = open();
    flip(*screen, SetView::kOffMessageTag);

    // The store and the notifications at once, on the main thread.
    store.open();
    // Registration is now 0, while the setting reads 1, as the user has made a choice; for a
    // guest, whose flip is refused, it stays 0. The room entry inserted above is removed as well.
    EXPECT_EQ(store.getIsRegisterByUid(kUser), 0);
    EXPECT_EQ(store.getIsSettingByUid(kUser), 1);
    EXPECT_TRUE(store.getHangeType(kUser).empty());
    store.close();
    EXPECT_EQ(heard, (std::vector<std::string>{"0/0", notification::kOffMsgDidNotReceive}));

    auto cancel = offline.waitCommand(offchat::kRegister);
    ASSERT_TRUE(cancel);
    // The register command carries the user id in its first four bytes and then one character: '0'
    // cancels the registration and '1', sent further down, registers again.
    EXPECT_EQ(peers::readU32(cancel->payload, 0), static_cast<uint32_t>(kUser));
    EXPECT_EQ(cancel->payload[4], '0');
    ASSERT_TRUE(runUntil([&] { return manager.sockState() == std::optional<std::string>("connectedlost"); }));
    {
        std::lock_guard lock(mutex);
        ASSERT_FALSE(states.empty());
        EXPECT_EQ(states.front(), std::make_pair(std::string("connecting"), false));
    }

    flip(*screen, SetView::kOffMessageTag);
    auto again = offline.waitCommand(offchat::kRegister, peers::kDefaultWait, 1);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->payload[4], '1');
    store.open();
    EXPECT_EQ(store.getIsRegisterByUid(kUser), 1);
    store.close();
    // Still the two entries from switching off: switching on posts neither notification. The
    // server has seen two clients by the end, one connection for the cancel and another for the
    // new registration.
    EXPECT_EQ(heard.size(), 2u);
    ASSERT_TRUE(runUntil([&] { return !manager.isConnected() && offline.clientCount() == 2; }));
}

TEST_F(SetViewTest, AGuestCannotChangeTheOfflineSwitch) {
    // Signed in as a guest and not signed in at all must behave alike: a toast, no stored choice,
    // no notification and no connection to the offline server.
    for (bool signedIn : {true, false}) {
        SCOPED_TRACE(signedIn);
        if (signedIn)
            signIn(true);
        else
            UserStatus::getGlobalUserStatus()->setIsLogin(false);
        auto screen = open();
        flip(*screen, SetView::kOffMessageTag);
        EXPECT_EQ(toastTexts().back(), SetView::kNeedLogin);
        PDataBase store;
        store.open();
        EXPECT_EQ(store.getIsSettingByUid(kUser), 0);
        store.close();
        EXPECT_TRUE(heard.empty());
    }
    drain();
    EXPECT_EQ(offline.clientCount(), 0u);
}

TEST_F(SetViewTest, ClearingOfflineMessages) {
    signIn();
    auto screen = open();
    // Nothing stored: still the zero counts and the toast.
    screen->tableViewDidSelectRowAtIndexPath(*screen->tableView(), {2, 1});
    EXPECT_EQ(heard, std::vector<std::string>{"0/0"});
    EXPECT_EQ(toastTexts(), std::vector<std::string>{SetView::kCleared});

    PDataBase store;
    store.open();
    // Each partner gets a list entry with 2 unread and one message, so both tables have something
    // to lose. The entry for user 20002 must survive, which shows that the clearing is limited to
    // the signed-in user.
    for (int64_t partner : {0, 22}) {
        store
            .insertChatMessageListsetUidSetFuidSetFromsexSetUnreadcountSetContentSetTimeSetRoomIDSetIconURLSetfromoNickName(
                kUser, partner, 0, 2, "hi", "2026-01-01 10:00:00", 0, "", "n");
        store
            .insertChatMessageSetFromoIdSetIsSelfSetFromSexSetTosexSetContentSetTimeSetRoomIDSetIconURLSetFromNickNameSetToNickName(
                kUser, partner, 0, 0, 11, "hi", "2026-01-01 10:00:00", 0, "", "n", "m");
    }
    store
        .insertChatMessageListsetUidSetFuidSetFromsexSetUnreadcountSetContentSetTimeSetRoomIDSetIconURLSetfromoNickName(
            20002, 33, 0, 1, "other user", "2026-01-01 10:00:00", 0, "", "n");
    store.insertScratchFlagSetScratchState(7, 1);
    store.close();
    screen->tableViewDidSelectRowAtIndexPath(*screen->tableView(), {2, 1});
    store.open();
    EXPECT_TRUE(store.getoffMsgListByUid(kUser).empty());
    EXPECT_TRUE(store.getChatMessageListByUidFromUid(kUser, 0).empty());
    EXPECT_TRUE(store.getChatMessageListByUidFromUid(kUser, 22).empty());
    // The flag stored as 1 is not deleted but has become 2 after the clearing.
    EXPECT_EQ(store.getScratchType(7), 2);
    EXPECT_EQ(store.getoffMsgListByUid(20002).size(), 1u);
    store.close();
    EXPECT_EQ(heard, (std::vector<std::string>{"0/0", "0/0"}));
}

TEST_F(SetViewTest, TheNewMessageSwitchSendsTheDeviceRecordOnlyWithAToken) {
    signIn();
    UserStatus::getGlobalUserStatus()->setLevel(11);
    auto screen = open();
    // First flip without a device token: the setting is stored as off, but no record goes to the
    // server.
    flip(*screen, SetView::kReceiveMsgTag);
    EXPECT_FALSE(storedRow().receiveMsg);
    drain();
    EXPECT_EQ(web.requestCount(peers::ServiceWebPeer::kClientRecordPath), 0u);

    platform::UserDefaults::standard().setObjectForKey(platform::Value("A1B2C3D4"), settings::kDeviceToken);
    // On and then off again, so the setting ends as off and the last record has to say "0".
    flip(*screen, SetView::kReceiveMsgTag);
    flip(*screen, SetView::kReceiveMsgTag);
    // Each flip sends a record (the first may be cancelled before it leaves), on connections
    // of their own: the server may get them in either order. The last flip's says "0".
    const auto fieldOf = [](const auto& request, const char* name) {
        const auto* part = request.part(name);
        return part ? part->content : std::string("<none>");
    };
    std::optional<peers::WebRequest> record;
    // Looks at up to two requests and takes the one that says "0", skipping a record from the flip
    // to on. If that one never left, the first request already matches and the loop ends.
    for (size_t nth = 0; nth < 2 && !record; ++nth) {
        auto sent = web.waitPath(peers::ServiceWebPeer::kClientRecordPath, peers::kDefaultWait, nth);
        if (sent && fieldOf(*sent, "is_receive") == "0") record = sent;
    }
    ASSERT_TRUE(record);
    auto field = [&](const char* name) { return fieldOf(*record, name); };
    EXPECT_EQ(field("UID"), "10086");
    EXPECT_EQ(field("DeviceToken"), "A1B2C3D4");
    EXPECT_EQ(field("is_receive"), "0");
    EXPECT_FALSE(storedRow().receiveMsg);
}

TEST_F(SetViewTest, ClearingTheImageCacheLeavesTheDatabaseAndOtherCaches) {
    const auto images = platform::paths::cacheFolder(WebImageCache::kFolder);
    const auto other = platform::paths::cacheFolder("OtherCache");
    // The stream is a temporary, closed at the end of the statement, so the file is complete on
    // disk before the cache is cleared. The second image lies in a subfolder, which has to go as
    // well.
    std::ofstream(images / "a.img") << "x";
    std::filesystem::create_directories(images / "sub");
    std::ofstream(images / "sub" / "b.img") << "y";
    std::ofstream(other / "keep.bin") << "z";
    PDataBase store;  // makes corvina.db
    ASSERT_TRUE(std::filesystem::exists(PDataBase::databasePath()));

    auto screen = open();
    screen->tableViewDidSelectRowAtIndexPath(*screen->tableView(), {2, 0});
    // The toast is awaited, as the clearing may finish after the call returns; checking the folder
    // before that could look too early. Afterwards the image folder itself must still exist, but
    // empty.
    ASSERT_TRUE(runUntil([] { return !toastTexts().empty(); }));
    EXPECT_EQ(toastTexts(), std::vector<std::string>{SetView::kCleared});
    EXPECT_TRUE(std::filesystem::is_directory(images));
    EXPECT_TRUE(std::filesystem::is_empty(images));
    EXPECT_TRUE(std::filesystem::exists(other / "keep.bin"));
    EXPECT_TRUE(std::filesystem::exists(PDataBase::databasePath()));
    // Opening the store again shows that the database is still usable, not just that a file of
    // that name was left.
    store.open();
    EXPECT_TRUE(store.isOpen());
    store.close();
}
