// The saved-accounts screen in the main window against the loopback login, offline-message
// and web peers: switching, refusals, deleting and adding accounts.
#include "MenuTestSupport.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"

#include "core/CoreNotifications.h"
#include "core/login/OffChatConnectWatch.h"
#include "core/login/OffChatSocketManager.h"
#include "core/models/Room.h"
#include "core/session/DeviceIdentity.h"
#include "peers/base/TcpPeer.h"
#include "peers/chat/LoginPeer.h"
#include "peers/chat/OffChatPeer.h"
#include "peers/web/ServiceWebPeer.h"
#include "peers/web/UserRoutes.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/ui/controllers/NavigationItem.h"
#include "platform/ui/controls/BarButtonItem.h"
#include "platform/ui/controls/Button.h"
#include "shell/LoginServerPeer.h"
#include "shell/ShellTexts.h"
#include "shell/account/AccountManager.h"
#include "shell/common/ViewControllerCustom.h"
#include "shell/login/LoginViewController.h"

using namespace platform::ui;
namespace login = peers::login;
namespace offchat = peers::offchat;
using platform::Value;

namespace {

// One row for save(). Its position in the list matters, because save() gives later entries a newer
// login time and the screen shows the newest first.
struct Saved {
    int64_t uid;
    std::string name, password;
};

// Puts the real screen in front of loopback peers. Tests that need saved accounts write them with
// save() before open(), then drive the table through its delegate methods and check the session,
// the store, the peers' frames and newMessages.
struct AccountManagerTest : MainWindowTest, LoginServerPeer {
    peers::TcpPeer offline;
    peers::ServiceWebPeer web;
    // Declared after web because members are built in declaration order and this one takes web as
    // its argument.
    peers::UserRoutes users{web};
    std::shared_ptr<AccountManager> accounts;
    std::shared_ptr<NavigationController> navigation;
    // "offchat.new.message" user infos, in order.
    std::vector<std::string> newMessages;

    AccountManagerTest() {
        ServiceRoots::setWebRoot(web.baseUrl());
        ServiceRoots::setSiteRoot(web.baseUrl());
        OffChatSocketManager::setServerAddress(offline.host(), offline.port());
        DeviceIdentity::setAdvertisingIdentifier("ADV-ID");
        users.setUser({"10087", 1, 4, "img.corvina.cn/u/10087.jpg", "小红"});
        platform::UserDefaults::standard().setObjectForKey(
            Value(platform::formatDate(platform::Clock::current().wall(), "yyyy-MM-dd")), "BKLoginDate");
        UserStatus::getGlobalUserStatus()->setBaseConfig(loginServerConfig());
        // Registered under this, which the destructor uses to remove it again. The lambda writes
        // to newMessages, so it must not outlive the fixture.
        platform::NotificationCenter::defaultCenter().addObserver(
            notification::kOffChatNewMessage, this, [this](const platform::Notification& n) {
                // Joins both counts into one string, so 4 unread and 0 read become "4/0" and a
                // single vector comparison checks values, order and number of posts.
                newMessages.push_back(n.userInfo["UnReadcount"].stringValue() + "/" +
                                      n.userInfo["readedCount"].stringValue());
            });
    }
    // The body runs before the members are destroyed, so the shared socket manager disconnects
    // while the offline peer still exists. The manager and the advertising identifier are shared
    // state and would otherwise carry over into the next test.
    ~AccountManagerTest() override {
        platform::NotificationCenter::defaultCenter().removeObserversOf(this);
        OffChatSocketManager::shareManager().disConnect();
        DeviceIdentity::setAdvertisingIdentifier(std::nullopt);
    }

    // Uses a store of its own and closes it before returning. The last entry gets the highest time
    // and so ends up in row 0 of the list.
    void save(const std::vector<Saved>& saved) {
        PDataBase store;
        store.open();
        int32_t time = 1000;  // each later one is newer
        for (const auto& s : saved) store.insertLoginSetNameSetPassWordSetLoginTime(s.uid, s.name, s.password, time++);
        store.close();
    }

    // The screen in a navigation controller in the centre, appeared.
    void open() {
        accounts = AccountManager::initWithStyle(TableViewStyle::Plain);
        navigation = NavigationController::initWithRootViewController(accounts);
        container->setRootControllerAnimated(navigation, false);
        drain();
        // Forces the layout now, so that tests can ask the table for cells straight after open().
        accounts->tableView()->layoutIfNeeded();
    }

    // Reads the screen's own account list rather than the cells, so the number of table rows has
    // to be checked separately.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& a : accounts->accounts()) out.push_back(a.loginName);
        return out;
    }

    // Null when there are no right items and also when the last one does not hold a Button, so one
    // ASSERT_TRUE covers both. The item is looked up afresh on each call, which keeps working if
    // the screen replaces it.
    std::shared_ptr<Button> rightButton() {
        auto item = accounts->navigationItem().rightBarButtonItems();
        return item.empty() ? nullptr : std::dynamic_pointer_cast<Button>(item.back()->customView());
    }

    // Deletes from section 0, with the row counted before the deletion. A failing ASSERT_TRUE
    // leaves only this helper, and the calling test runs on.
    void remove(int row) {
        auto& table = *accounts->tableView();
        ASSERT_TRUE(table.showDeleteConfirmationForRowAtIndexPath({0, row}));
        EXPECT_FALSE(UiTesting::findByText(table.cellForRowAtIndexPath({0, row}), "删除").empty());
        // What the confirmation button commits.
        table.hideDeleteConfirmation();
        accounts->tableViewCommitEditingStyleForRowAtIndexPath(table, TableViewCellEditingStyle::Delete, {0, row});
    }

    // Looks the indicator up by tag on every call, which makes it usable as a condition for
    // runUntil.
    bool indicatorShown() const { return accounts->view()->viewWithTag(custom::kProgressViewTag) != nullptr; }

    // Adds both rooms to the session so that a sign-out has something to clear. Without them the
    // checks for empty rooms would prove nothing.
    void signInAs(const std::string& id, const std::string& name) {
        signIn(id, name, true);
        auto status = UserStatus::getGlobalUserStatus();
        status->setSelRoom(std::make_shared<Room>());
        status->setEnterRoom(std::make_shared<Room>());
    }
};

}  // namespace

TEST_F(AccountManagerTest, ListsTheSavedAccountsWithTheSignedInOneMarked) {
    save({{10086, "alice", "pa"}, {10087, "bob", "pb"}});
    signInAs("10086", "alice");
    open();
    EXPECT_EQ(accounts->title(), "切换帐号");
    EXPECT_EQ(names(), (std::vector<std::string>{"bob", "alice"}));  // newest login first
    auto& table = *accounts->tableView();
    // Section 0 holds the accounts and section 1 the single row for adding one.
    ASSERT_EQ(table.numberOfSections(), 2);
    ASSERT_EQ(table.numberOfRowsInSection(1), 1);
    EXPECT_FALSE(UiTesting::findByText(table.cellForRowAtIndexPath({1, 0}), "添加帐号").empty());
    // Searches the image views for the first one inside the row's cell that has an image. If there
    // is none it returns an empty string, so a missing mark shows up as a failed comparison.
    auto circle = [&](int row) {
        for (const auto& v : UiTesting::findByClass("ImageView")) {
            auto image = std::static_pointer_cast<ImageView>(v);
            if (image->isDescendantOfView(table.cellForRowAtIndexPath({0, row}).get()) && image->image())
                return image->image()->name();
        }
        return std::string();
    };
    EXPECT_EQ(circle(0), "btn_circle_normal.png");
    EXPECT_EQ(circle(1), "btn_circle_selected.png");
    // The add row must refuse the delete confirmation that account rows accept.
    EXPECT_FALSE(table.showDeleteConfirmationForRowAtIndexPath({1, 0}));
    // Edit and cancel.
    ASSERT_TRUE(rightButton());
    EXPECT_EQ(rightButton()->titleForState(ControlStates::Normal), "编辑");
    UiTesting::tap(rightButton());
    EXPECT_TRUE(table.isEditing());
    EXPECT_EQ(rightButton()->titleForState(ControlStates::Normal), "取消");
    UiTesting::tap(rightButton());
    EXPECT_FALSE(table.isEditing());
    EXPECT_EQ(rightButton()->titleForState(ControlStates::Normal), "编辑");
}

TEST_F(AccountManagerTest, SwitchingSignsInAndReturnsToTheHall) {
    save({{10086, "alice", "pa"}, {10087, "bob", "pb"}});
    // Offline messages kept for bob, 4 of them unread.
    {
        PDataBase store;
        store.open();
        store.insertOffMsgRegisterIsRegisterIsSetting(10087, 1, 1);
        store
            .insertChatMessageListsetUidSetFuidSetFromsexSetUnreadcountSetContentSetTimeSetRoomIDSetIconURLSetfromoNickName(
                10087, 501, 1, 4, "a", "2024-05-01 10:00:00", 0, "", "x");
        store.close();
    }
    signInAs("10086", "alice");
    open();
    // The answer is set up before the row is chosen, since choosing it starts the login.
    acceptLogin("10087", "3", "小红");
    accounts->tableViewDidSelectRowAtIndexPath(*accounts->tableView(), {0, 0});
    // Checked before any waiting, so the post has to come from within the selection call itself.
    EXPECT_EQ(newMessages, std::vector<std::string>{"0/0"});
    EXPECT_TRUE(indicatorShown());
    EXPECT_EQ(accounts->nowLoginUserName(), "bob");
    EXPECT_EQ(accounts->nowLoginUserPassword(), "pb");

    // The indicator's disappearance marks the point where the answer has been handled. The checks
    // below depend on that.
    ASSERT_TRUE(runUntil([&] { return !indicatorShown(); }));
    const auto request = loginServer.frames();
    ASSERT_FALSE(request.empty());
    login::LoginRequest sent;
    ASSERT_TRUE(login::readLoginRequest(request.front(), sent));
    EXPECT_EQ(sent.user, "bob");
    // The answer was given the name 小红, yet the session keeps the login name from the saved row.
    EXPECT_EQ(UserStatus::getGlobalUserStatus()->username(), "bob");
    EXPECT_EQ(UserStatus::getGlobalUserStatus()->userid(), "10087");
    // The tab's badge, emptied at the choice, learns bob's unread offline messages.
    EXPECT_EQ(newMessages, (std::vector<std::string>{"0/0", "4/0"}));

    // The hall comes back 0.05 seconds after the answer.
    EXPECT_EQ(centre(), navigation);
    // Stops short of the 0.05 second delay. The next step brings the total to 0.051, just past it,
    // so both sides of the limit are tested.
    advance(0.04);
    EXPECT_EQ(centre(), navigation);
    advance(0.011);
    EXPECT_EQ(centre(), tabs);
    EXPECT_EQ(tabs->selectedIndex(), 0u);
    // The tab bar view has an index of its own, which must agree with the controller's.
    EXPECT_EQ(tabs->tabBarView()->currentSelectedIndex(), 0);
}

TEST_F(AccountManagerTest, RefusalKeepsTheSessionUser) {
    struct Case {
        int code;
        std::string toast;  // empty: none
    };
    // The texts are compared exactly, including the leading space of the second.
    const std::vector<Case> cases = {{1, "您的帐号或密码有误，请重试"}, {3, " 您的IP被封..."}};
    save({{10086, "alice", "pa"}, {10087, "bob", "wrong"}});  // bob first
    signInAs("10086", "alice");
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        loginServer.reply(login::kRequest, {login::resultReply(static_cast<uint8_t>(c.code), "")});
        // Toasts add up over the loop, so each case compares with the count taken just before it.
        const size_t toastsBefore = toastTexts().size();
        accounts->tableViewDidSelectRowAtIndexPath(*accounts->tableView(), {0, 0});
        ASSERT_TRUE(runUntil([&] { return !indicatorShown(); }));
        ASSERT_EQ(toastTexts().size(), toastsBefore + 1);
        EXPECT_EQ(toastTexts().back(), c.toast);
        // Far longer than the 0.05 seconds after which a successful login returns to the hall, so
        // a return scheduled by mistake would show here.
        advance(1);
        EXPECT_EQ(centre(), navigation);
        EXPECT_EQ(UserStatus::getGlobalUserStatus()->userid(), "10086");
    }
    // A code outside the table takes the indicator away too, without a text.
    custom::addProgressingViewWithMessage(*accounts, texts::kSigningIn);
    ASSERT_TRUE(indicatorShown());
    const size_t toastsBefore = toastTexts().size();
    accounts->doLoginResult(7);
    EXPECT_FALSE(indicatorShown());
    EXPECT_EQ(toastTexts().size(), toastsBefore);
}

TEST_F(AccountManagerTest, DeletingTheSignedInAccountSignsOutAndClearsItsRows) {
    save({{10086, "alice", "pa"}, {10087, "bob", "pb"}});
    signInAs("10086", "alice");
    PDataBase store;
    store.open();
    // Both accounts get the same rows. Those of 10087 are the control: a deletion that ignored the
    // uid would remove them too.
    for (int64_t uid : {10086, 10087}) {
        store
            .insertChatMessageSetFromoIdSetIsSelfSetFromSexSetTosexSetContentSetTimeSetRoomIDSetIconURLSetFromNickNameSetToNickName(
                uid, 5, 0, 1, 1, "hi", "2024-05-01 10:00:00", 1, "", "x", "y");
        store
            .insertChatMessageListsetUidSetFuidSetFromsexSetUnreadcountSetContentSetTimeSetRoomIDSetIconURLSetfromoNickName(
                uid, 5, 1, 1, "hi", "2024-05-01 10:00:00", 1, "", "x");
        store.insertOffMsgRegisterIsRegisterIsSetting(uid, 0, 1);
        store.insertVoiceListRoomIDSetUidSetTopicidSetVoiceindexSetUseruseridxSetUrl(18, uid, 305, 1, 5, "v.mp3");
    }
    store.close();
    open();
    // Created just before the deletion, so that the one connection expected at the end belongs to
    // it.
    OffChatConnectWatch connects;
    remove(1);  // alice

    EXPECT_EQ(names(), std::vector<std::string>{"bob"});
    EXPECT_EQ(accounts->tableView()->numberOfRowsInSection(0), 1);
    auto status = UserStatus::getGlobalUserStatus();
    EXPECT_FALSE(status->isLogin());
    EXPECT_FALSE(status->isVIP());
    EXPECT_FALSE(status->userid());
    EXPECT_FALSE(status->password());
    EXPECT_FALSE(status->selRoom());
    EXPECT_FALSE(status->enterRoom());
    EXPECT_EQ(centre(), tabs);  // at once
    // One account is still listed, so no reset of the unread counts is posted. Deleting the last
    // account does post one.
    EXPECT_TRUE(newMessages.empty());

    store.open();
    EXPECT_FALSE(store.getUserByUID(10086));
    for (int64_t uid : {10086, 10087}) {
        SCOPED_TRACE(uid);
        // For 10086 kept is false and each list must be empty; for 10087 it is true and each must
        // still have its row.
        const bool kept = uid == 10087;
        EXPECT_EQ(store.getChatMessageListByUidFromUid(uid, 5).empty(), !kept);
        EXPECT_EQ(store.getoffMsgListByUid(uid).empty(), !kept);
        // The row was stored with 0, so 0 means that it survived, while 1 is the answer for a uid
        // without a row.
        EXPECT_EQ(store.getIsRegisterByUid(uid), kept ? 0 : 1);  // 1: no row
        EXPECT_EQ(store.getVoiceListByUidRoomIdTopicIdIndexVoiceUidVoiceUrl(uid, 18, 305, 1, 5, "v.mp3").empty(),
                  !kept);
    }
    store.close();

    // The offline-message server stopped keeping messages for 10086.
    ASSERT_TRUE(offline.waitCommand(offchat::kRegister));
    const auto frame = offline.frames().front();
    // The payload starts with the uid in four bytes, followed by the flag as the character '0',
    // not as a zero byte.
    EXPECT_EQ(peers::readU32(frame.payload, 0), 10086u);
    EXPECT_EQ(frame.payload[4], '0');
    // The work runs on the manager's queue, so the connection state is only settled once its steps
    // are done.
    OffChatSocketManager::shareManager().waitUntilStepsDone();
    EXPECT_FALSE(OffChatSocketManager::shareManager().isConnected());
    // Connecting blocks: it is the manager's queue that connects, not the main thread.
    EXPECT_EQ(connects.onMain(), 0);
    EXPECT_EQ(connects.elsewhere(), 1);
}

TEST_F(AccountManagerTest, DeletingAnotherAccountKeepsTheSession) {
    // The zero account gets time 1000 and alice 1001, so alice is row 0 and zero is row 1. The
    // signed-in 10099 is not in the list at all.
    save({{0, "zero", "pz"}, {10086, "alice", "pa"}});
    signInAs("10099", "carol");
    PDataBase store;
    store.open();
    store.insertScratchFlagSetScratchState(7, 1);
    store.insertScratchFlagSetScratchState(8, 0);
    store.close();
    open();
    ASSERT_EQ(names(), (std::vector<std::string>{"alice", "zero"}));
    remove(1);
    EXPECT_EQ(names(), std::vector<std::string>{"alice"});
    EXPECT_TRUE(UserStatus::getGlobalUserStatus()->isLogin());
    EXPECT_EQ(UserStatus::getGlobalUserStatus()->userid(), "10099");
    EXPECT_EQ(centre(), navigation);
    // The account 0 takes the scratch flags of state 1 with it.
    store.open();
    // Reads 2, which is neither of the states inserted above, while flag 8 keeps its 0.
    EXPECT_EQ(store.getScratchType(7), 2);
    EXPECT_EQ(store.getScratchType(8), 0);
    store.close();
    ASSERT_TRUE(offline.waitCommand(offchat::kRegister));
    // A uid of 0 is sent to the server like any other.
    EXPECT_EQ(peers::readU32(offline.frames().front().payload, 0), 0u);

    // The last one: the unread counts go to zero.
    remove(0);
    EXPECT_TRUE(names().empty());
    // Exactly one post in total, which also shows that the first removal made none.
    EXPECT_EQ(newMessages, std::vector<std::string>{"0/0"});
}

TEST_F(AccountManagerTest, WithoutSavedAccountsEditAddsOne) {
    open();
    ASSERT_TRUE(names().empty());
    // With nothing to edit, the same button opens the login screen instead of switching the table
    // to editing.
    UiTesting::tap(rightButton());
    EXPECT_FALSE(accounts->tableView()->isEditing());
    auto login = std::dynamic_pointer_cast<LoginViewController>(navigation->topViewController());
    ASSERT_TRUE(login);
    EXPECT_EQ(login->delegate(), std::static_pointer_cast<LoginViewControllerDelegate>(accounts));
    EXPECT_TRUE(login->isFromAccountView());
    // A login there returns to the hall.
    accounts->loginSuccess();
    advance(0.05);
    EXPECT_EQ(centre(), tabs);
}

TEST_F(AccountManagerTest, ARowPastTheEndIsIgnored) {
    save({{10086, "alice", "pa"}});
    open();
    // With one account only row 0 is valid, so 1 is the first index past the end and -1 lies below
    // the range.
    accounts->doChangeLogin(1);
    accounts->doChangeLogin(-1);
    EXPECT_FALSE(accounts->nowLoginUserPassword());
    // No frame at all may reach the login server, so the call has to stop before it sends
    // anything.
    EXPECT_EQ(loginServer.frameCount(), 0u);
}
