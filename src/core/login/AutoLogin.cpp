/*
 * Logs a user in by trying the configured servers in turn, then applies the result to the session
 * and reports to the delegate. Each step of an attempt runs under m_stepMutex, while m_mutex
 * guards only the credentials and the delegate. Reports of the login client are stamped with a
 * connection number and go through a serial queue, so that those of an abandoned connection can be
 * told apart. A success moves to the main thread, where the session is replaced, the login stored
 * and the user's information requested; the delegate hears of success only when that request ends,
 * either way.
 */
#include "core/login/AutoLogin.h"

#include "core/CoreNotifications.h"
#include "core/CoreSettingsKeys.h"
#include "core/CoreTexts.h"
#include "core/config/BaseConfig.h"
#include "core/login/EventCount.h"
#include "core/login/LoginSocketMessage.h"
#include "core/login/OffChatSocketManager.h"
#include "core/session/ServiceRoots.h"
#include "core/session/UserStatus.h"
#include "core/store/ClientRecord.h"
#include "core/store/PDataBase.h"
#include "core/web/InterWebView.h"
#include "core/web/PRequest.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Md5.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/PercentEscape.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Utf8.h"
#include "platform/services/MobClick.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/Color.h"
#include "platform/ui/views/Image.h"
#include "protocol/login/CLoginSocket.h"
#include "protocol/login/LoginSocket.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>

using platform::Value;

namespace {

// The connection of the login client whose reports count; raised for each new client.
std::atomic<uint64_t> g_connection{0};

// The login operation queue, made before main() runs and never destroyed.
platform::OperationQueue& queueInstance() {
    static platform::OperationQueue* queue = [] {
        auto* q = new platform::OperationQueue(1);  // serial: 1034 is handled before its 1133
        q->setName("LoginOperationQueue");
        return q;
    }();
    return *queue;
}
[[maybe_unused]] const bool g_queueMade = (queueInstance(), true);

std::string shown(const std::optional<std::string>& text) { return text.value_or("(null)"); }
// Passwords never reach the log in clear.
std::string masked(const std::optional<std::string>& password) { return password ? "******" : "(null)"; }

// A fixed-width text up to its first zero byte; nothing when it is not valid UTF-8.
template <size_t N>
void putText(Value& dict, std::string_view key, const char (&field)[N]) {
    // strnlen stops at N, so a field filled to its last byte without a zero is read within its
    // bounds.
    const std::string_view text(field, ::strnlen(field, N));
    // A key that is skipped stays absent, and takeLoginRecord() turns an absent text into nullopt.
    if (platform::isValidUtf8(text)) dict.set(key, Value(text));
}

// Absent or non-numeric text gives 0; trailing characters are ignored, so "12ab" gives 12.
int64_t number(const std::optional<std::string>& text) { return text ? std::strtoll(text->c_str(), nullptr, 10) : 0; }

}  // namespace

// Made on first use and never freed. The object must be owned by a shared_ptr, because its methods
// call weak_from_this() and shared_from_this().
std::shared_ptr<AutoLogin> AutoLogin::getAutoLogin() {
    static std::shared_ptr<AutoLogin>* instance = [] {
        platform::log("globalAutoLogin is null...");
        return new std::shared_ptr<AutoLogin>(std::make_shared<AutoLogin>());
    }();
    return *instance;
}

platform::OperationQueue& AutoLogin::loginOperationQueue() { return queueInstance(); }

AutoLogin::AutoLogin() = default;

AutoLogin::~AutoLogin() {
    if (m_observer != 0) platform::NotificationCenter::defaultCenter().removeObserver(m_observer);
    if (m_loopTimer) m_loopTimer->invalidate();
}

// Null when none was set or it is gone. The caller gets a strong reference and calls the delegate
// with m_mutex already released, so the delegate may use the accessors here.
std::shared_ptr<AutoLoginDelegate> AutoLogin::delegate() const {
    std::lock_guard lock(m_mutex);
    return m_delegate.lock();
}

void AutoLogin::setDelegate(const std::shared_ptr<AutoLoginDelegate>& delegate) {
    std::lock_guard lock(m_mutex);
    m_delegate = delegate;
}

std::optional<std::string> AutoLogin::username() const {
    std::lock_guard lock(m_mutex);
    return m_username;
}

std::optional<std::string> AutoLogin::password() const {
    std::lock_guard lock(m_mutex);
    return m_password;
}

bool AutoLogin::isGuest() const {
    std::lock_guard lock(m_mutex);
    return m_isGuest;
}

bool AutoLogin::isWaiting() const { return m_state.load() == State::Waiting; }

// Two things silence the ended client. A report already queued finds the state Idle. One arriving
// later is stamped with the raised number: if the connection was 5, it carries 6, and the next
// attempt uses 7, so it matches neither.
void AutoLogin::cancel() {
    std::lock_guard step(m_stepMutex);
    m_state = State::Idle;
    stopLoopTimer();
    LoginSocket_Uninit();
    ++g_connection;
}

// ---- the attempt ----------------------------------------------------------------------

void AutoLogin::doAutoLoginSetPasswordSetGuest(std::optional<std::string> username, std::optional<std::string> password,
                                               bool isGuest) {
    platform::logf("AutoLogin doAutoLogin...username: {}, password: {}, bGuest: {}", shown(username), masked(password),
                   isGuest ? 1 : 0);
    auto status = UserStatus::getGlobalUserStatus();
    std::lock_guard step(m_stepMutex);
    m_index = 0;
    m_loopCount = 0;
    stopLoopTimer();
    m_state = State::Idle;

    auto& center = platform::NotificationCenter::defaultCenter();
    // The earlier observer is removed first; otherwise every new attempt would add one more run of
    // the handler for the same report. The new one holds a weak pointer, so it does not keep this
    // object alive.
    if (m_observer != 0) center.removeObserver(m_observer);
    std::weak_ptr<AutoLogin> weak = weak_from_this();
    m_observer = center.addObserver(notification::kLoginSocketMessage, this, [weak](const platform::Notification& n) {
        if (auto self = weak.lock()) self->autoLoginHandleMessage(n.userInfo);
    });

    {
        std::lock_guard lock(m_mutex);
        m_username = std::move(username);
        m_password = std::move(password);
        m_isGuest = isGuest;
    }

    // The servers of this attempt, taken once so that a configuration reload cannot move
    // the list under it.
    m_testMode = status->isTest();
    m_servers.clear();
    if (const auto& config = status->baseConfig()) {
        // Test mode has one server, no retry timer and no second try: the first failed or dropped
        // connection ends the attempt. With no configuration or no complete entry the list stays
        // empty, and doLogin() fails the attempt at once.
        if (m_testMode) {
            if (config->testLoginServerList && config->testLoginServerList->isComplete())
                m_servers.push_back({*config->testLoginServerList->ip, *config->testLoginServerList->port});
        } else if (config->loginServerList) {
            for (const auto& server : *config->loginServerList)
                if (server && server->isComplete()) m_servers.push_back({*server->ip, *server->port});
        }
    }
    doLogin();
    // The retry timer runs only while an answer is awaited, so an attempt that has already
    // failed cannot be failed again by it.
    if (!m_testMode && m_state == State::Waiting) startLoopTimer();
}

// Called with m_stepMutex held. A refused connection moves straight to the next server in this
// loop. Two servers that both refuse are tried A, B, A, B and so on: after B, m_index is 2, wraps
// to 0 and m_loopCount goes up by one, so the attempt fails after 2 * kPasses connects. Returning
// without failure means the state is Waiting.
void AutoLogin::doLogin() {
    for (;;) {
        // Copied so that m_mutex is not held during the connection, which would block the
        // accessors.
        std::optional<std::string> user, pass;
        {
            std::lock_guard lock(m_mutex);
            user = m_username;
            pass = m_password;
        }
        // Only absent values are refused here; an empty string goes on to the server.
        if (!user || !pass) {
            failAttempt(kFailed);
            return;
        }
        if (m_servers.empty()) {
            platform::log("AutoLogin: no login server configured");
            failAttempt(kFailed);
            return;
        }
        platform::log("AutoLogin doLogin...");
        LoginSocket_Init();  // the earlier client is gone, and so are its reports
        // Raised before the callback is set and the connection opened, so that even a report made
        // during the connect carries the new number.
        m_connection = ++g_connection;
        LoginSocket_SetCallback(&AutoLogin::LoginSocketMessageCallback);
        const Server& server = m_servers[static_cast<size_t>(m_index)];
        platform::logf("serverPort: {}", server.port);
        platform::logf("serverIp: {}", server.ip);
        if (LoginSocket_ConnectServer(server.ip.c_str(), std::atoi(server.port.c_str())) != 0) {
            platform::log("ConnectServer Failed...");
            if (m_testMode) {
                failAttempt(kFailed);
                return;
            }
            if (++m_index < static_cast<int>(m_servers.size())) continue;
            m_index = 0;
            if (++m_loopCount < kPasses) continue;
            failAttempt(kFailed);
            return;
        }
        platform::log("ConnectServer Success...");
        std::string referrer = platform::UserDefaults::standard().stringForKey(settings::kReferrerID);
        if (referrer.empty()) referrer = "0";
        // A throw is only logged; the state still becomes Waiting, just as after a request that
        // was sent.
        try {
            LoginSocket_SetLoginInfo("0", user->c_str(), pass->c_str(), 1, EventCount::getDeviceUdid().c_str(),
                                     referrer.c_str());
            LoginSocket_Login();
        } catch (const std::exception& e) {
            platform::logf("AutoLogin: login request failed: {}", e.what());
        }
        // A report that comes before this line is not lost: its handler needs m_stepMutex, which
        // the caller holds until the state is Waiting.
        m_state = State::Waiting;
        return;
    }
}

// The server at `m_index` gave no answer: the next one, or failure after three passes.
void AutoLogin::connectionFailed() {
    m_state = State::Idle;
    stopLoopTimer();
    if (m_testMode) {
        failAttempt(kFailed);
        return;
    }
    // m_index still names the server that dropped, and doLogin() begins with whatever m_index
    // names, so it has to advance first.
    if (++m_index >= static_cast<int>(m_servers.size())) {
        m_index = 0;
        if (++m_loopCount >= kPasses) {
            failAttempt(kFailed);
            return;
        }
    }
    doLogin();
}

// Called with m_stepMutex held. The delegate is told later, from the main queue, so it can start a
// new attempt inside its callback without meeting this lock.
void AutoLogin::failAttempt(int code) {
    m_state = State::Idle;
    stopLoopTimer();
    LoginSocket_Uninit();
    ++g_connection;  // nothing more from the ended attempt counts
    reportFailed(code);
}

// The timer belongs to the calling thread's run loop. When it fires there it only hands the
// step to the login operation queue: the step may connect, and a connection must not block
// the caller's loop (the main thread's, for a login started there). A tick that finds the
// previous one still waiting for its turn is dropped.
void AutoLogin::startLoopTimer() {
    stopLoopTimer();
    std::weak_ptr<AutoLogin> weak = weak_from_this();
    // Shared by one timer and its queued steps, not a member, so a leftover step of an old timer
    // cannot clear the flag of a new one. The first tick turns it from false to true and is
    // queued; a second tick before that step runs finds true and returns.
    auto tickQueued = std::make_shared<std::atomic<bool>>(false);
    m_loopTimer = platform::RunLoop::current().scheduleTimer(
        std::chrono::duration_cast<platform::Nanos>(kLoopInterval), true, [weak, tickQueued](platform::Timer& timer) {
            if (tickQueued->exchange(true)) return;
            // The step carries its own timer, which lets loopTimerCount() see whether it is still
            // the current one and keeps it alive after stopLoopTimer() has let go of it.
            queueInstance().addOperation([weak, tickQueued, fired = timer.shared_from_this()] {
                tickQueued->store(false);
                if (auto self = weak.lock()) self->loopTimerCount(*fired);
            });
        });
}

// May be called with no timer set. Clearing the pointer matters as much as invalidating: a step
// already queued then no longer matches m_loopTimer and does nothing.
void AutoLogin::stopLoopTimer() {
    if (m_loopTimer) m_loopTimer->invalidate();
    m_loopTimer.reset();
}

// No answer 3 seconds after a connection: the next server, while the pass lasts. At the end
// of the list the timer stops for good; the attempt then waits for the last server's answer
// (or a dropped connection), and fails only when this completed its third pass.
void AutoLogin::loopTimerCount(const platform::Timer& timer) {
    std::lock_guard step(m_stepMutex);
    // While this step waited for its turn or for the lock, an answer may have come, the attempt
    // may have been cancelled, or a new one may have started its own timer.
    if (m_loopTimer.get() != &timer || !timer.isValid() || m_state != State::Waiting) return;  // stopped meanwhile
    platform::log("AutoLogin: no answer from the login server");
    // With three servers, the first tick moves m_index from 0 to 1 and the second to 2; the third
    // reaches 3 and ends the pass. doLogin() takes a new connection number, so a late answer from
    // the server just left is ignored. The repeating timer keeps running for the next server.
    if (++m_index < static_cast<int>(m_servers.size())) {
        doLogin();
        return;
    }
    m_index = 0;
    stopLoopTimer();
    if (++m_loopCount >= kPasses) failAttempt(kFailed);
}

// ---- reports of the login client ------------------------------------------------------

void AutoLogin::LoginSocketMessageCallback(int nMessage, int nArg0, int nArg1, void* pObject) {
    platform::logf("SocketMessage: {}, {}, {}", nMessage, nArg0, nArg1);
    queueInstance().addOperation(
        std::make_shared<LoginSocketMessage>(nMessage, nArg0, nArg1, pObject, g_connection.load()));
}

void AutoLogin::autoLoginHandleMessage(const Value& userInfo) {
    const int nMessage = userInfo["message"].intValue();
    const int arg0 = userInfo["arg0"].intValue();
    const int arg1 = userInfo["arg1"].intValue();
    platform::log("Login Socket HandleMessage...");
    platform::logf("{}", userInfo.toJson());
    platform::logf("nMessage = {}", nMessage);
    platform::logf("arg0 = {}", arg0);
    platform::logf("arg1 = {}", arg1);

    std::lock_guard step(m_stepMutex);
    // If the timer has moved on from connection 5 to 6, a report stamped 5 that was still in the
    // queue is dropped here. The state test covers reports that follow a result already handled.
    if (static_cast<uint64_t>(userInfo["connection"].longLongValue()) != m_connection || m_state != State::Waiting) {
        platform::log("AutoLogin: report of an ended connection ignored");
        return;
    }
    // Any report of the awaited connection stops the retry timer.
    stopLoopTimer();
    switch (nMessage) {
        // A refusal is an answer, so no other server is tried and its code, arg0, goes to the
        // delegate. A lost connection, in contrast, goes on to the next server.
        case WM_LOGIN_FAILED:
            platform::log("auto login failed...");
            m_state = State::Idle;
            LoginSocket_Uninit();
            reportFailed(arg0);
            return;
        case WM_LOGIN_SUCCESS:
            platform::log("auto login success...");
            m_state = State::Idle;
            finishLoginSuccess(arg0);
            return;
        case WM_CONNECTION_LOST:
            // Dropped before any result: as if the server could not be reached.
            platform::log("AutoLogin: connection lost before an answer");
            connectionFailed();
            return;
        default: return;  // still waiting
    }
}

void AutoLogin::finishLoginSuccess(int userNumber) {
    // Read before LoginSocket_Uninit(), since the result is asked of the client that call shuts
    // down.
    Value record = loginRecord(userNumber);
    LoginSocket_Uninit();
    platform::log("LoginSocket_Uninited");
    // The credentials travel with the record as copies, so the main thread applies those of this
    // attempt even if another attempt has replaced the members by then.
    std::optional<std::string> user, pass;
    bool guest = false;
    {
        std::lock_guard lock(m_mutex);
        user = m_username;
        pass = m_password;
        guest = m_isGuest;
    }
    std::weak_ptr<AutoLogin> weak = weak_from_this();
    platform::RunLoop::main().perform([weak, record = std::move(record), user, pass, guest] {
        if (auto self = weak.lock()) self->loginSuccessed(record, user, pass, guest);
    });
}

// Without a result from the client the record holds only the user id. The nested ConfigInfo and
// RefroomInfo are stored whole in the session by takeLoginRecord().
Value AutoLogin::loginRecord(int userNumber) {
    Value record = Value::dictionary({{"userid", std::to_string(userNumber)}});
    _TLoginResult result{};
    if (LoginSocket_GetLoginResult(&result) != 1) return record;
    putText(record, "NickName", result.szNickName);
    putText(record, "CurIP", result.szCurIP);
    putText(record, "LastIP", result.szLastIP);
    putText(record, "LoginTime", result.szLoginTime);
    Value config = Value::dictionary({{"Level", result.nLevel}});
    putText(config, "PubUser", result.szPubUser);
    config.set("PubIdx", result.nPubIdx);
    config.set("PubCash", result.nPubCash);
    config.set("PlatIdx", result.nPlatIdx);
    putText(config, "RegTime", result.szRegTime);
    record.set("ConfigInfo", std::move(config));
    Value ref = Value::dictionary();
    putText(ref, "RefName", result.szRefName);
    putText(ref, "RefHeadURL", result.szRefHeadURL);
    ref.set("RefRoomID", result.nRefRoomID);
    putText(ref, "RefRoomName", result.szRefRoomName);
    putText(ref, "RefRoomDXIP", result.szRefRoomDXIP);
    putText(ref, "RefRoomWTIP", result.szRefRoomWTIP);
    ref.set("RefPort", result.nRefRoomPort);
    record.set("RefroomInfo", std::move(ref));
    return record;
}

// ---- success steps (main thread) ------------------------------------------------------

void AutoLogin::loginSuccessed(const Value& record, const std::optional<std::string>& username,
                               const std::optional<std::string>& password, bool isGuest) {
    auto status = UserStatus::getGlobalUserStatus();
    cancelPreUserOffMsg();

    const int level = record["ConfigInfo"]["Level"].intValue();
    takeLoginRecord(record, username, password, isGuest);

    registerCurrentUserOffMsg();

    status->setLevel(level);

    saveLogin(number(status->userid()), username, password, isGuest, level);

    platform::NotificationCenter::defaultCenter().post(notification::kReconnectRoomServer);

    // The user asks for their own information, hence the same id twice. The end of this request is
    // what leads to reportSuccess().
    const std::string userid = status->userid().value_or("");
    getUserInfoWithSelfIdOtherId(userid, userid);
}

void AutoLogin::takeLoginRecord(const Value& record, const std::optional<std::string>& username,
                                const std::optional<std::string>& password, bool isGuest) {
    auto status = UserStatus::getGlobalUserStatus();
    // Tells a missing field apart from an empty one: a missing one clears the session's value with
    // nullopt.
    auto text = [&](std::string_view key) -> std::optional<std::string> {
        if (!record.contains(key)) return std::nullopt;
        return record[key].stringValue();
    };
    const int level = record["ConfigInfo"]["Level"].intValue();
    // The new user as one change: no other thread sees the new id with the old name.
    status->update([&](UserStatus::Session& s) {
        s.username = username;
        s.password = password;
        s.userid = record["userid"].stringValue();
        s.isLogin = true;
        s.isGuest = isGuest;
        s.nickname = text("NickName");
        s.isVIP = UserStatus::isVIPLevel(level);
    });
    status->setCurIP(text("CurIP"));
    status->setLastIP(text("LastIP"));
    status->setLoginTime(text("LoginTime"));
    status->setDicConfigInfo(record["ConfigInfo"]);
    status->setDicRefroomInfo(record["RefroomInfo"]);
}

// A guest's login is not stored or counted and brings up no activity page, but the device record
// below is updated for guests too.
void AutoLogin::saveLogin(int64_t uid, const std::optional<std::string>& username,
                          const std::optional<std::string>& password, bool isGuest, int level) {
    PDataBase store;
    store.open();
    if (!isGuest) {
        platform::services::MobClick::eventLabel("first_login", "注册用户");
        EventCount::login();
        const auto now =
            std::chrono::duration_cast<std::chrono::seconds>(platform::Clock::current().wall().time_since_epoch())
                .count();
        store.insertLoginSetNameSetPassWordSetLoginTime(uid, username, password, static_cast<int32_t>(now));
        dealWithActivity();
    }
    try {
        // The message switch is read from the settings kept under uid 0, not under this user's
        // uid. A standard exception from here to the end of the block is logged and does not stop
        // the login.
        const bool receive = store.getSetAttributeByUID(0).receiveMsg;
        const Value token = platform::UserDefaults::standard().objectForKey(settings::kDeviceToken);
        // Without a stored token there is nothing to send. The member keeps the request object
        // beyond this call, since its outcome comes back through the delegate methods below.
        if (token.isString()) {
            m_clientRecord = ClientRecord::make();
            m_clientRecord->setDelegate(shared_from_this());
            m_clientRecord->updateClientRecordSetDeviceTokenSetIsReceiveLevel(uid, token.string(), receive, level);
        }
    } catch (const std::exception&) {
        platform::log("ClientRecord updateClientRecord failed...");
    }
    store.close();
}

void AutoLogin::cancelPreUserOffMsg() {
    platform::log("AutoLogin cancelPreUserOffMsg");
    auto status = UserStatus::getGlobalUserStatus();
    // Nothing to withdraw when nobody was logged in or the previous user was a guest.
    if (!status->isLogin() || status->isGuest()) return;
    const std::string userid = status->userid().value_or("");
    // The id is captured by value because the session is about to change to the next user. The
    // cancellation is sent over the connection, so one is opened when needed, and closed
    // afterwards.
    OffChatSocketManager::shareManager().inOrder([userid](OffChatSocketManager& manager) {
        if (!manager.isConnected()) manager.connectToServer();
        platform::log("-----------cancelPreUserOffMsg--------------");
        manager.CancelReginsterOffMessage(userid);
        manager.disConnect();
    });
    PDataBase store;
    store.open();
    const int64_t uid = number(userid);
    // Writes back the two flags just read, leaving their values as they were.
    store.insertOffMsgRegisterIsRegisterIsSetting(uid, store.getIsRegisterByUid(uid), store.getIsSettingByUid(uid));
    store.close();
}

void AutoLogin::registerCurrentUserOffMsg() {
    platform::log("AutoLogin registerCurrentUserOffMsg");
    auto status = UserStatus::getGlobalUserStatus();
    if (!status->isLogin() || status->isGuest()) return;
    const std::string userid = status->userid().value_or("");
    const int64_t uid = number(userid);
    int32_t isRegister = 0;
    {
        PDataBase store;
        store.open();
        isRegister = store.getIsRegisterByUid(uid);
        store.insertOffMsgRegisterIsRegisterIsSetting(uid, isRegister, store.getIsSettingByUid(uid));
        store.close();
    }
    auto& manager = OffChatSocketManager::shareManager();
    // Only the value 1 turns offline messages on; anything else closes a connection that is still
    // open.
    if (isRegister == 1) {
        manager.setStyle(1);
        manager.inOrder([userid, uid](OffChatSocketManager& offline) {
            // A connection already open is left alone, and neither the registration nor the login
            // is repeated on it.
            if (offline.isConnected()) return;
            offline.connectToServer();
            offline.ReginsterOffMessage(userid);
            offline.loginWithUID(static_cast<int32_t>(uid));
        });
    } else {
        platform::log("-----没有开启离线消息---");
        manager.inOrder([](OffChatSocketManager& offline) {
            if (offline.isConnected()) offline.disConnect();
        });
    }
}

// ---- daily activity page --------------------------------------------------------------

void AutoLogin::dealWithActivity() {
    auto& defaults = platform::UserDefaults::standard();
    // Read before today's date overwrites it, since the comparison below needs the old value.
    // Without a stored date the day counts as new, so the page is shown; a second login on the
    // same day returns early.
    const Value last = defaults.objectForKey(settings::kBKLoginDate);
    platform::logf("lastLoginDate = {}", last.isString() ? last.string() : std::string("(null)"));
    const std::string today = platform::formatDate(platform::Clock::current().wall(), "yyyy-MM-dd");
    defaults.setObjectForKey(Value(today), settings::kBKLoginDate);
    defaults.synchronize();
    if (last.isString() && last.string() == today) return;
    std::weak_ptr<AutoLogin> weak = weak_from_this();
    // The page comes a second later through a weak pointer, so a pending display does not keep
    // this object alive.
    platform::dispatch::after(std::chrono::seconds(1), platform::dispatch::mainQueue(), [weak] {
        if (auto self = weak.lock()) self->showActivity();
    });
}

bool AutoLogin::isTrialAccountOnFirstPassword() {
    const std::string user = UserStatus::getGlobalUserStatus()->username().value_or("");
    auto& defaults = platform::UserDefaults::standard();
    // rfind with position 0 can match only at the start, so "20001" passes and "12000" does not.
    // The name must also be the stored trial name, with the password not yet marked as changed.
    return user.rfind("2000", 0) == 0 && defaults.stringForKey(settings::kSevenDayVip) == user &&
           !defaults.boolForKey(settings::kHaveChanged7DayVipPwd);
}

std::string AutoLogin::activityPageAddress() {
    auto status = UserStatus::getGlobalUserStatus();
    const std::string page = ServiceRoots::siteRoot() + "/event/zhuaji/index.aspx";
    // The query carries the account and a digest of the password, so the log gets the result of
    // maskedAddress(), not the address itself. Escaping is applied once, to the whole assembled
    // string.
    const std::string address =
        page + "?uidx=" + status->userid().value_or("(null)") + "&uid=" + status->username().value_or("") +
        "&pwd=" + platform::md5LowerHex(status->password().value_or("")) + "&udid=" + EventCount::getDeviceUdid();
    std::string url = platform::percentEscape(address);
    platform::logf("urlStr = {}", platform::maskedAddress(url));
    return url;
}

void AutoLogin::showActivity() {
    auto status = UserStatus::getGlobalUserStatus();
    if (status->isCheck()) return;
    // Checked again because the user may have logged out during the delay.
    if (!status->isLogin()) {
        platform::ui::Toast::showText(texts::kSignInFirstToast);
        return;
    }
    if (isTrialAccountOnFirstPassword()) return;
    const std::string url = activityPageAddress();

    auto window = platform::ui::Application::sharedApplication().keyWindow();
    // Null when there is no key window or it has no root controller; the page is then skipped for
    // this login, although today's date is already stored.
    auto presenter = window ? window->rootViewController() : nullptr;
    if (!presenter) {
        platform::log("AutoLogin: no screen to show the activity page on");
        return;
    }
    auto web = InterWebView::presentedPage(url);
    auto nav = platform::ui::NavigationController::initWithRootViewController(web);
    auto bar = nav->navigationBar();
    bar->setTranslucent(false);
    if (platform::ui::Device::currentDevice().systemVersionNumber() >= 7.0)
        bar->setBarTintColor(platform::ui::Color::fromHexString("#3d82c9"));
    else
        bar->setBackgroundImage(platform::ui::Image::imageNamed("customNavigationBar.png"));
    presenter->presentViewControllerAnimatedCompletion(nav, true);
}

// ---- user information -----------------------------------------------------------------

void AutoLogin::getUserInfoWithSelfIdOtherId(const std::string& selfId, const std::string& otherId) {
    const std::string url = ServiceRoots::webRoot() + kUserInfoPath;
    platform::logf("loadDataFromNet: {}", url);
    // An earlier request is disconnected before its pointer is replaced, so that one login awaits
    // one reply; each reply that arrives ends in reportSuccess().
    if (m_userInfoRequest) m_userInfoRequest->disconnect();
    m_userInfoRequest = PRequest::requestWithURLHttpMethodParamsPostDataTypeHttpHeaderFieldsDelegate(
        url, "POST", Value::dictionary({{"uid", selfId}, {"tid", otherId}}), PRequest::kPostDataForm, {},
        shared_from_this());
    m_userInfoRequest->connect();
}

// Whatever the reply holds, the login has already succeeded, so the method ends in
// reportSuccess(). An object without success or data clears the picture; a reply that is not JSON,
// or is JSON but no object, leaves the session as it was.
void AutoLogin::requestDidFinishLoadingWithResult(PRequest& request, const std::string& data) {
    auto status = UserStatus::getGlobalUserStatus();
    try {
        const ReplyEnvelope reply = request.takeReply(data);
        if (!reply.isJson()) {
            platform::logf("parserError: {}", reply.parseError());
        } else if (reply.isObject()) {
            if (reply.root().contains("data") && reply.isSuccess()) {
                const Value& info = reply.data();
                status->setGender(info["gender"].intValue());
                status->setBkLevel(info["tlevel"].intValue());
                const Value& photo = info["photo"];
                // A missing photo, a non-string, an empty string and a single blank all count as
                // no picture. Otherwise the scheme is put in front of the value.
                const bool none = !photo.isString() || photo.string().empty() || photo.string() == " ";
                status->setFaceImageUrl(none ? std::nullopt : std::optional<std::string>("http://" + photo.string()));
            } else {
                status->setFaceImageUrl(std::nullopt);
            }
        }
    } catch (const std::exception&) {
        platform::log("faceImageUrl parser JsonData failed...please check!");
    }
    // `request` may be the object this pointer holds, so it is not used after this line.
    m_userInfoRequest.reset();
    reportSuccess();
}

// Failing to load the information does not undo the login: the picture is cleared and success is
// still reported.
void AutoLogin::requestDidFailWithError(PRequest& /*request*/, const std::string& error) {
    platform::logf("AutoLogin getUserInfo failed: {}", error);
    UserStatus::getGlobalUserStatus()->setFaceImageUrl(std::nullopt);
    m_userInfoRequest.reset();
    reportSuccess();
}

// The outcome of the device record is only logged, here and below; it changes neither the session
// nor what the delegate hears.
void AutoLogin::updateClientRecordDidFailWithError(ClientRecord& /*loader*/, const std::optional<std::string>& error) {
    platform::logf("updateClientRecord didFailWithError: {}", error.value_or("(null)"));
}

void AutoLogin::updateClientRecordDidFinishUpdateWithResult(ClientRecord& /*loader*/,
                                                            const std::optional<std::string>& result) {
    platform::logf("updateClientRecord didFinishUpdateWithResult: {}", result.value_or("(null)"));
}

// ---- delegate -------------------------------------------------------------------------

void AutoLogin::reportSuccess() {
    if (auto d = delegate()) d->autoLoginSuccess();
}

// Queued rather than called, because callers hold m_stepMutex. The delegate is looked up on
// delivery, so one set in the meantime receives the code, and nothing happens if it is gone.
void AutoLogin::reportFailed(int code) {
    std::weak_ptr<AutoLogin> weak = weak_from_this();
    platform::dispatch::async(platform::dispatch::mainQueue(), [weak, code] {
        if (auto self = weak.lock())
            if (auto d = self->delegate()) d->autoLoginFailed(code);
    });
}
