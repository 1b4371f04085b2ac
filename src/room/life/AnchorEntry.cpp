// Entering and keeping a room: the entry call that builds and connects the room client, the
// server's answers, the password prompt and reconnection.

#include "room/life/AnchorEntry.h"

#include "room/RoomSettingsKeys.h"

#include "base/CAutoLock.h"
#include "core/CoreNotifications.h"
#include "core/models/Room.h"
#include "core/session/UserStatus.h"
#include "media/IAVModuleIOS.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Utf8.h"
#include "platform/http/Reachability.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/controllers/NavigationController.h"
#include "protocol/base/MsgHead.h"
#include "protocol/room/CRoomInfo.h"
#include "protocol/room/RoomMessages.h"
#include "protocol/room/RoomSocket.h"
#include "room/ScreenHold.h"
#include "room/chat/AnchorChatLines.h"
#include "room/html/MessageUtil.h"
#include "room/life/AnchorLeave.h"
#include "room/road/RoomEventRoad.h"
#include "room/road/RoomMediaState.h"
#include "room/road/RoomNotifications.h"
#include "room/road/RoomSession.h"
#include "room/screen/AnchorLayout.h"
#include "shell/IBKWorldPropsView.h"
#include "shell/IBriskoChatsController.h"
#include "shell/ShellNotifications.h"
#include "shell/ShellSettingsKeys.h"
#include "shell/ShellTexts.h"
#include "shell/views/MAlertView.h"

#include <fmt/format.h>

#include <chrono>
#include <list>

namespace {

// Measured in UTF-16 units, as the field's delegate below counts with utf16Length.
constexpr size_t kPasswordLimit = 15;

// A copy of the session fields that an entry needs, taken in a single update() call, so that one
// attempt works on one set of values even if the session changes while it runs.
struct Account {
    std::optional<std::string> userid, password;
    bool isGuest = false;
    std::shared_ptr<Room> room;
    std::vector<int> hiddenGifts;
};

Account account() {
    Account a;
    UserStatus::getGlobalUserStatus()->update([&](const UserStatus::Session& s) {
        a.userid = s.userid;
        a.password = s.password;
        a.isGuest = s.isGuest;
        a.room = s.enterRoom;
        a.hiddenGifts = s.specialGiftList;
    });
    return a;
}

// The entry handed to the room client: the server of the carrier, the room and the user.
std::pair<std::string, int> setRoomAndUser(const Account& a, const std::string& roomPassword) {
    // The room, the user id and the password are dereferenced here without a test, so EnterRoom
    // and reConnectRoomSvr check all three before they call.
    const int carrier = RoomSocket_GetSPInfo();
    // Carrier 1 takes the room's wtIp; any other value falls to dxIp.
    const std::string address = carrier == 1 ? a.room->wtIp() : a.room->dxIp();
    const int port = static_cast<int>(platform::leadingInteger(a.room->port()));
    platform::logf("roomid======={},ip====={},nettype:{}", a.room->roomId(), address, carrier == 1 ? "WT" : "DX");
    RoomSocket_SetRoomInfo(address.c_str(), port, a.room->roomId(), roomPassword.c_str());
    RoomSocket_SetUserInfo(a.userid->c_str(), a.password->c_str());
    if (a.isGuest) RoomSocket_SetGuestLogin(1);
    // Both callers connect with the returned pair, so the address dialled is the one just given to
    // the client.
    return {address, port};
}

}  // namespace

// The five parts are held by reference and must outlive the entry. m_calls stays empty until
// wire() is called.
AnchorEntry::AnchorEntry(const ScreenHold& screen, RoomSession& session, AnchorChatLines& chatLines,
                         AnchorLayout& layout, AnchorLeave& leave)
    : m_screen(screen), m_session(session), m_chatLines(chatLines), m_layout(layout), m_leave(leave) {}

// The repeating timer belongs to the main run loop and would go on ticking without this.
AnchorEntry::~AnchorEntry() {
    if (m_netTimer) m_netTimer->invalidate();
}

void AnchorEntry::screenWillAppear() {
    CORVINA_ASSERT_MAIN_THREAD();
    {
        // startReconnect sends m_roomPwd, so a password kept from an earlier stay would go out
        // with the next room's reconnection. The lock is needed because the reconnection reads it
        // from another thread.
        std::lock_guard lock(m_passwordMutex);
        m_roomPwd.reset();
    }
    // A hung-up or entered room still has its client, and a second entry would build another over
    // it. The report goes through the room client's own callback, so the connect does not hold up
    // the main thread.
    if (!UserStatus::getGlobalUserStatus()->hangupAnchorView() && !isInRoom())
        RoomSocketMessageCallback(WM_ENTER_ROOM_FEED, 0, 0, nullptr);
}

void AnchorEntry::showSystemLine(const std::string& text) { m_chatLines.displaySystemInfo(text); }

// The test and the creation share one hold of g_MicMutex, so two entries cannot both create a
// module. FreeAVModule sets the pointer to null under the same lock, after which the next entry
// makes a new one.
void AnchorEntry::initVideoComponent() {
    CAutoLock lock(&g_MicMutex);
    if (g_pAVModule != nullptr) return;
    platform::log("initVideoComponent");
    g_pAVModule = CreateAVModuleIOS();
    platform::log("initVideoComponent end.");
}

void AnchorEntry::enterRoomFromRoad() {
    CORVINA_ASSERT_ON_QUEUE(g_RoomEventQueue);
    initVideoComponent();
    // Without a network the entry ends with a line in the chat; no connect is tried and no timer
    // is started from here.
    if (!platform::Reachability::shared().connected()) {
        showSystemLine(texts::kNoConnection);
        return;
    }
    // The first attempt carries an empty password. If the server rejects it, passwordRefused
    // brings up the prompt, and the typed password comes back through enterWithPassword.
    enterOrRetry(std::string());
}

void AnchorEntry::enterOrRetry(const std::optional<std::string>& roomPassword) {
    // EnterRoom also returns false when the user leaves while it waits or connects, so isExitRoom
    // is read after it: a room left on purpose must not get a retry.
    if (EnterRoom(roomPassword) || m_leave.isExitRoom()) return;
    showSystemLine("连接服务器失败，重新连接...");
    // This runs on a worker, while setTimer touches m_netTimer and asserts the main thread.
    m_screen.onMain([this] { setTimer(); });
}

// The password prompt's entry: the carrier look-up and the connect run on the connect queue,
// never on the main thread; a failure comes back as its line and the reconnect timer.
void AnchorEntry::enterWithPassword(const std::string& roomPassword) {
    // The screen owns this entry, so `this` may be used only once the weak pointer has been
    // locked; the share then keeps both alive for the whole connect.
    g_RoomConnectQueue.addOperation([this, weak = m_screen.weak(), roomPassword] {
        auto s = weak.lock();
        if (!s) return;
        enterOrRetry(roomPassword);
        // The screen is let go on the main thread.
        platform::RunLoop::main().perform([s = std::move(s)] {});
    });
}

// Takes a snapshot of the account, sets up a new client under the client lock and connects it.
// True means only that the connect call returned 0; the room counts as entered when the server's
// answer reaches enterRoomSucceeded.
bool AnchorEntry::EnterRoom(const std::optional<std::string>& roomPassword) {
    m_nBlockSysInfo = 0;
    platform::log("EnterRoom");
    const Account a = account();
    if (!a.room) return false;
    // Held until the connect has returned. releaseRoom takes the same mutex before its Uninit, so
    // leaving cannot pull the client away halfway through the setup.
    std::lock_guard clientLock(g_RoomClientMutex);
    // The check has to follow the lock: quitRoom sets the flag before it queues releaseRoom, so an
    // entry that waited behind the release sees it here and builds no client that nobody would
    // take down.
    if (m_leave.isExitRoom()) return false;  // the room was left meanwhile
    // Made only when there is none, so a retry goes on with the mutex that running handlers may
    // already use. releaseRoom stores null again when the room is left.
    if (m_session.roomDataMutex.load() == nullptr) m_session.roomDataMutex = std::make_shared<CMutex>();
    for (auto& speaking : m_session.micSpeaking) speaking = false;
    m_chatLines.setM_bShowPubChat(true);
    // The log tells whether a password exists, not what it is.
    platform::logf("strUserID = {}, strPsw = {}", a.userid.value_or("(null)"), a.password ? "******" : "(null)");
    // Without both values there is nothing to log in with. The false return is handled like a
    // failed connect, so enterOrRetry starts the timer here too.
    if (!a.userid || !a.password) {
        platform::log("EnterRoom:sPwd, 用户名不能为空！！！");
        return false;
    }
    platform::logf("EnterRoom:sPwd, userid:{},password: ******", *a.userid);
    const std::string password = roomPassword.value_or("");
    // Init comes first, and the callback, the data mutex, the hidden items, the room and the user
    // are all in place before the connect, since the server's answers may arrive as soon as it is
    // made.
    RoomSocket_Init();
    RoomSocket_SetCallback(&RoomSocketMessageCallback);
    RoomSocket_SetMutex(m_session.roomDataMutex.load());
    std::list<int> hidden;
    for (int index : a.hiddenGifts) {
        platform::logf("specialGiftIndex: {}", index);
        hidden.push_back(index);
    }
    platform::log("here.........................");
    RoomSocket_SetHiddenItemList(hidden);
    const auto [address, port] = setRoomAndUser(a, password);
    if (RoomSocket_ConnectServer(address.c_str(), port) != 0) {
        // The data lock stays for the next attempt (a handler may hold it); leaving lets it go.
        platform::log("EnterRoomReturn fail!!!");
        // The failed client is taken down at once, so that the next EnterRoom can begin with a
        // fresh Init.
        RoomSocket_Uninit();
        return false;
    }
    platform::log("EnterRoomReturn success!");
    return true;
}

// Replaces the client of a room whose connection was lost. Unlike EnterRoom it starts with Uninit
// and leaves the speaking flags and the chat display alone. A failure starts no timer: one started
// by setTimer keeps repeating until enterRoomSucceeded stops it.
bool AnchorEntry::reConnectRoomSvr(const std::optional<std::string>& roomPassword) {
    // Set by answer 10 in enterRoomFailedParam; while it holds, the user gets a toast in place of
    // a connection.
    if (isLoginInOtherPlace()) {
        m_screen.onMain([] { platform::ui::Toast::showText(texts::kLoggedInElsewhere); });
        return false;
    }
    // Dropping the old client and connecting the new one happen under one hold, so releaseRoom
    // runs either before or after the whole exchange.
    std::lock_guard clientLock(g_RoomClientMutex);
    if (m_leave.isExitRoom()) return false;  // no reconnection after the room was left
    RoomSocket_Uninit();
    RoomSocket_Init();
    RoomSocket_SetCallback(&RoomSocketMessageCallback);
    if (m_session.roomDataMutex.load() == nullptr) m_session.roomDataMutex = std::make_shared<CMutex>();
    RoomSocket_SetMutex(m_session.roomDataMutex.load());
    const Account a = account();
    // The room can still be left between the check above and this snapshot. tearDownRoom has then
    // cleared enterRoom, and the releaseRoom it queues waits for this lock and takes down the
    // client just initialised.
    if (!a.room) {
        platform::log("reConnectRoomSvr:sPwd, selectedRoom==nil！！！");
        return false;
    }
    platform::logf("strUserID = {}, strPsw = {}", a.userid.value_or("(null)"), a.password ? "******" : "(null)");
    if (!a.userid || !a.password) {
        platform::log("reConnectRoomSvr:sPwd, 用户名不能为空！！！");
        return false;
    }
    platform::logf("reConnectRoomSvr:sPwd, userid:{},password: ******", *a.userid);
    const auto [address, port] = setRoomAndUser(a, roomPassword.value_or(""));
    if (RoomSocket_ConnectServer(address.c_str(), port) != 0) {
        showSystemLine("连接服务器失败，稍后重试...");
        platform::log("reConnectRoomSvr return fail!!!");
        return false;
    }
    platform::log("reConnectRoomSvr return success!");
    return true;
}

// The timer's report and a request by name can come close together from different threads;
// exchange() tests and sets the flag in one step, so one of them wins. The connect itself is
// queued, and the caller returns at once.
void AnchorEntry::startReconnect() {
    // One reconnection at a time: a request while one runs is skipped.
    if (m_reconnecting.exchange(true)) {
        platform::log("reconnection running: skipped");
        return;
    }
    std::optional<std::string> password;
    {
        std::lock_guard lock(m_passwordMutex);
        // Copied at the time of the request. If no password was typed it stays empty, and
        // reConnectRoomSvr sends "".
        password = m_roomPwd;
    }
    g_RoomConnectQueue.addOperation([this, weak = m_screen.weak(), password] {
        // If the screen is gone the entry went with it, so not even the flag may be touched.
        if (auto s = weak.lock()) {
            reConnectRoomSvr(password);
            m_reconnecting = false;
            // Hands the share over to the main thread: if it is the last one, the screen and its
            // views are destroyed there and not on the connect queue.
            platform::RunLoop::main().perform([s = std::move(s)] {});
        }
    });
}

void AnchorEntry::reconnectRoomServer() {
    if (!isLoginInOtherPlace()) startReconnect();
}

// Handles the report that reConnect posts. When there is no network nothing is attempted, but a
// running timer asks again 10 s later.
void AnchorEntry::reconnectFromRoad() {
    CORVINA_ASSERT_ON_QUEUE(g_RoomEventQueue);
    platform::log("WM_RECONNECT");
    if (!platform::Reachability::shared().connected()) {
        platform::log(texts::kNoConnection);
        showSystemLine(texts::kNoConnection);
        return;
    }
    platform::log("正在重新建立连接...");
    showSystemLine("<font style=\"color:#7d899f;font-size:12px;\">正在重新建立连接...</font>");
    startReconnect();
}

void AnchorEntry::enterRoomSucceeded(int nBlockSysInfo) {
    CORVINA_ASSERT_ON_QUEUE(g_RoomEventQueue);
    platform::log("WM_ENTERROOM_SUCCESS");
    CRoomInfo* room = RoomSocket_GetRoomInfo();
    // Only the pointer is kept; releaseRoom clears it once the client has been taken down.
    m_session.roomInfo = room;
    // These values stand if the client has no room record: both flags 0 and no master.
    int blockSysInfo = 0, visitorPrivate = 0;
    std::string master;
    if (room != nullptr) {
        // The fields are copied under the record's lock and handed to the session after it is
        // released, so the two are not held together.
        CAutoLock lock(&RoomRecordLock());
        blockSysInfo = room->m_bBlockSysInfo;
        visitorPrivate = room->m_nVisitorPrivate;
        master = room->m_sMasterID;
    }
    auto status = UserStatus::getGlobalUserStatus();
    status->setM_bBlockSysInfo(blockSysInfo);
    status->setM_nVisitorPrivate(visitorPrivate);
    status->setB_Replay(false);
    // A missing or empty master becomes "0", which differs from the nullopt that releaseRoom
    // stores after leaving.
    status->setInRoomMasterId(master.empty() ? std::string("0") : master);
    m_nBlockSysInfo = nBlockSysInfo;
    enterRoomSuccess();
    m_screen.onMain([this] {
        stopTimer();
        // The props' overlay starts now, hidden, so that the first prop does not wait for it.
        IBKWorldPropsView::prepareWorldProps();
    });
}

void AnchorEntry::enterRoomSuccess() {
    // From here on screenWillAppear no longer starts an entry when the screen shows again.
    setIsInRoom(true);
    auto postSystemLine = [](const std::string& text) {
        platform::NotificationCenter::defaultCenter().post(notification::kPublicMessage,
                                                           MessageUtil::formatSystemMessage2Html(text));
    };
    postSystemLine("系统提示:<font style=\"color:#7d899f;font-size:12px;\">登录成功，正在初始化房间用户列表...</font>");
    getCurrentNet();
    postSystemLine(fmt::format(
        "系统提示:<font "
        "style=\"color:#7d899f;font-size:12px;\">欢迎来到{}！本房间禁止发布一切有关色情和暴力的内容...</font>",
        "Vemora"));
}

void AnchorEntry::getCurrentNet() {
    const auto status = platform::Reachability::shared().status();
    std::string line;
    if (status == platform::Reachability::Status::NotReachable)
        line = "系统提示:<font style=\"color:#7d899f;font-size:12px;\">您当前网络不可用...</font>";
    else if (status == platform::Reachability::Status::ReachableViaWWAN)
        line =
            "系统提示:<font "
            "style=\"color:#7d899f;font-size:12px;\">您正在使用3G或GPRS网络,本软件将产生一定的流量费用,"
            "建议在WIFI环境下使用本软件!</font>";
    if (!line.empty())
        platform::NotificationCenter::defaultCenter().post(notification::kPublicMessage,
                                                           MessageUtil::formatSystemMessage2Html(line));
}

// The answers fall into three groups. A refusal with a known reason shows an alert whose answer
// leaves the room; 10 stops reconnecting and closes the media; anything else counts as temporary
// and starts the retry timer.
void AnchorEntry::enterRoomFailedParam(int result, int param) {
    CORVINA_ASSERT_ON_QUEUE(g_RoomEventQueue);
    setIsInRoom(false);
    const auto refuse = [this](const std::string& text) { m_leave.refuse(text); };
    switch (result) {
        case 5:
        case 15: refuse("该房间只有VIP可以进入."); break;
        case 6: refuse("您的帐号被列入房间黑名单，不能进入."); break;
        case 8: refuse("房间人数已满, 请稍后再试. 升级VIP, 可进入任意人满房间."); break;
        case 10:
            // Set at once on the worker, ahead of the steps queued for the main thread, so that a
            // timer tick in between already finds reconnection blocked.
            setIsLoginInOtherPlace(true);
            m_screen.onMain([this] {
                // The debate screen keeps a flag of its own. There may be no such screen, in which
                // case the cast gives null.
                if (auto debate = std::dynamic_pointer_cast<IBriskoChatsController>(m_screen.debateScreen()))
                    debate->setIsLoginInOtherPlace(true);
            });
            showSystemLine("您的帐号在另一地点重复登录");
            m_screen.onMain([this] { m_calls.closeRoomMedia(); });
            break;
        case 11:
            // For answer 11 param is the minutes still to wait: 5 gives "还差5分钟", while 0 or less
            // gives the plain refusal.
            refuse(param >= 1 ? fmt::format("您被踢出房间，还差{}分钟才能进入.", param) : "您被拒绝进入此房间.");
            break;
        case 16: refuse("该房间只有大亨，主持以上级别可以进入."); break;
        case 20: refuse("房间人数已达上限, 请稍后再试."); break;
        case 21: refuse("等级不够，努力升级，2级以后自由进出高级区."); break;
        case 22: refuse("客户端版本太低."); break;
        case 100: refuse("账号密码错误."); break;
        default:
            // Code 7, for example, has no case above, so it lands here and is tried again after 10
            // s.
            m_screen.onMain([this] { setTimer(); });
            platform::NotificationCenter::defaultCenter().post(
                notification::kPublicMessage,
                MessageUtil::formatSystemMessage2Html("系统提示:登录房间失败，请稍后重试..."));
            break;
    }
}

void AnchorEntry::passwordRefused() {
    CORVINA_ASSERT_ON_QUEUE(g_RoomEventQueue);
    platform::log("WM_MULTIROOM_PWDERROR");
    // A second prompt would replace the field the user is typing in, and a prompt makes no sense
    // over another screen.
    if (isShowPswAlertView() || !m_layout.isInRoomView()) return;
    m_screen.onMain([this] { inputSecretToEnterRoom(); });
}

void AnchorEntry::inputSecretToEnterRoom() {
    CORVINA_ASSERT_MAIN_THREAD();
    m_isShowPswAlertView = true;
    m_accountField = platform::ui::TextField::make(platform::ui::Rect{0, 0, 200, 30});
    m_accountField->setPlaceholder("密码");
    m_accountField->setSecureTextEntry(true);
    m_accountField->setReturnKeyType(platform::ui::ReturnKeyType::Done);
    // The field's delegate answers while the screen lives (it holds the screen's share).
    m_accountField->setDelegate(std::shared_ptr<platform::ui::TextFieldDelegate>(m_screen.lock(), this));
    m_mAlert = MAlertView::initWithTitleContentTextLeftButtonTitleRightButtonTitleTextField(
        texts::kEnterPassword, std::nullopt, "确定", "取消", m_accountField);
    // The entry holds the alert and the alert holds these blocks, so capturing a strong share of
    // the screen would close a cycle and keep the screen alive.
    const auto weak = m_screen.weak();
    m_mAlert->setLeftBlock([this, weak] {
        if (weak.lock()) passwordTyped();
    });
    m_mAlert->setRightBlock([this, weak] {
        if (weak.lock()) passwordCancelled();
    });
    m_mAlert->show();
    m_layout.setIsInRightView(true);
    // The keyboard focus follows 300 ms after show(). The call is registered under the screen's
    // owner, so the cancelPerforms in ExitHangupRoom drops it as well.
    platform::RunLoop::main().performAfter(
        std::chrono::milliseconds(300),
        [this, weak] {
            if (weak.lock()) m_accountField->becomeFirstResponder();
        },
        m_screen.owner(), "focusPassword");
}

void AnchorEntry::passwordTyped() {
    // Cleared before the new attempt, so that another wrong password can open the prompt again.
    m_isShowPswAlertView = false;
    m_accountField->resignFirstResponder();
    const std::string typed = m_accountField->text();
    {
        std::lock_guard lock(m_passwordMutex);
        // Remembered so that a reconnection after a lost connection can send it without asking
        // again.
        m_roomPwd = typed;
    }
    enterWithPassword(typed);
    m_layout.setIsInRightView(false);
}

void AnchorEntry::passwordCancelled() {
    m_isShowPswAlertView = false;
    m_accountField->resignFirstResponder();
    m_leave.quitRoom();
    platform::UserDefaults::standard().setBoolForKey(true, settings::kHasOutRoom);
    // Popped only while the room is the screen in view; otherwise some other screen would be taken
    // off the stack.
    if (m_layout.isInRoomView())
        if (auto nav = m_screen.controller().navigationController()) nav->popViewControllerAnimated(true);
}

bool AnchorEntry::textFieldShouldReturn(platform::ui::TextField& field) {
    // The return key counts as a press of the left button, so it ends in passwordTyped too.
    if (&field == m_accountField.get() && m_mAlert) m_mAlert->leftBtnClicked();
    return true;
}

bool AnchorEntry::textFieldShouldChangeCharactersInRangeReplacementString(platform::ui::TextField& field,
                                                                          platform::ui::Range range,
                                                                          const std::string& replacement) {
    if (&field != m_accountField.get()) return true;
    // The field takes any change whose result has at most 15 characters (deleting included).
    const size_t now = platform::utf16Length(field.text());
    // Capped at the text's length, because the sizes are unsigned and a longer range would wrap
    // the subtraction. With 14 units in the field, replacing 2 by 3 gives 14 - 2 + 3 = 15 and is
    // taken; adding 1 to 15 gives 16 and is refused.
    const size_t removed = std::min(range.length, now);
    return now - removed + platform::utf16Length(replacement) <= kPasswordLimit;
}

void AnchorEntry::setTimer() {
    CORVINA_ASSERT_MAIN_THREAD();
    platform::log("SetTimer");
    // Repeated failures each call this; without the invalidate their timers would pile up and tick
    // side by side.
    if (m_netTimer) m_netTimer->invalidate();
    m_netTimer = platform::RunLoop::main().scheduleTimer(std::chrono::seconds(10), true,
                                                         [this, weak = m_screen.weak()](platform::Timer&) {
                                                             if (weak.lock()) reConnect();
                                                         });
}

void AnchorEntry::stopTimer() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (m_netTimer) m_netTimer->invalidate();
    m_netTimer.reset();
}

// The timer's tick. It does not connect by itself but posts a report, so the network check and the
// reconnection run in reconnectFromRoad on the event worker.
void AnchorEntry::reConnect() {
    CORVINA_ASSERT_MAIN_THREAD();
    if (isLoginInOtherPlace()) {
        platform::ui::Toast::showText(texts::kLoggedInElsewhere);
        return;
    }
    platform::log("reConnect");
    RoomSocketMessageCallback(WM_RECONNECT, 0, 0, nullptr);
}

// isInRoom is left as it was, so the screen does not start a fresh entry while the timer tries to
// reconnect; a refusal by the server clears it.
void AnchorEntry::connectRoomLost() {
    CORVINA_ASSERT_ON_QUEUE(g_RoomEventQueue);
    showSystemLine("与服务器断开连接...");
    m_screen.onMain([this] { setTimer(); });
}
