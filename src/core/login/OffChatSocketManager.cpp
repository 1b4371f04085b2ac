/*
 * Keeps the offline-chat connection up and turns what the server sends into notifications and
 * database rows. Reports enter through OffChatSocketMessageProc, wait on a serial queue, are
 * posted as a notification and end in handMessage, which picks the action by code. Connecting and
 * disconnecting run under m_connectionMutex; timers belong to the main loop, so other threads post
 * their timer work there. A connection must stand before loginWithUID has an effect, and the user
 * number kept by that login is the one messages are filed under.
 */
#include "core/login/OffChatSocketManager.h"

#include "base/CAutoLock.h"
#include "base/CMutex.h"
#include "core/CoreNotifications.h"
#include "core/CoreSettingsKeys.h"
#include "core/models/BKUser.h"
#include "core/models/BriskoChatMessage.h"
#include "core/models/OffMsgListItem.h"
#include "core/offchat/OffChatFaceCodes.h"
#include "core/session/UserStatus.h"
#include "core/store/PDataBase.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/ProgramEnd.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Utf8.h"
#include "platform/foundation/Value.h"
#include "platform/http/Reachability.h"
#include "protocol/ProtocolTexts.h"
#include "protocol/offline/COffChatSocket.h"
#include "protocol/offline/OffChatSocket.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

using platform::Value;

namespace {

// Compared with a record's nType: a message of another type gets the gift wording and sex 3 in
// messageFromRecord.
constexpr int kSystemNoticeType = 2;

struct Address {
    std::mutex mutex;
    std::string ip = "offmsg.corvina.cn";
    int port = OffChatSocketManager::kDefaultPort;
};

Address& address() {
    static Address* a = new Address();  // outlives static destruction
    return *a;
}

// The record of one event. The handler frees it after its case; a record no handler took
// (no observer at the time) is freed with the last reference.
class EventRecord {
public:
    EventRecord(int code, void* object) : m_code(code), m_object(object) {}
    ~EventRecord() { release(); }
    EventRecord(const EventRecord&) = delete;
    EventRecord& operator=(const EventRecord&) = delete;

    void* get() const { return m_object; }
    // May be called twice: the pointer is cleared after the first call, so the handler's release
    // and the destructor's do not free the same record again. A record that FreeOffChatRecord
    // turns down is logged and forgotten, not retried.
    void release() {
        if (m_object == nullptr) return;
        if (!FreeOffChatRecord(m_code, m_object))
            platform::logf("OffChatSocketManager: record of code {} not released", m_code);
        m_object = nullptr;
    }

private:
    int m_code;
    void* m_object;
};

// The queued event: posts "OffChatLoginSocketMessage" on the queue's thread.
class OffChatSocketMessage : public platform::Operation {
public:
    // Takes over the record: from here the EventRecord frees it, even if the operation is dropped
    // before it runs.
    OffChatSocketMessage(int nMessage, int nArg0, int nArg1, void* pObject)
        : m_nMessage(nMessage),
          m_arg0(nArg0),
          m_arg1(nArg1),
          m_pObject(pObject != nullptr ? std::make_shared<EventRecord>(nMessage, pObject) : nullptr) {}

    void main() override {
        Value info =
            Value::dictionary({{"message", Value(m_nMessage)}, {"arg0", Value(m_arg0)}, {"arg1", Value(m_arg1)}});
        if (m_pObject) info.set("object", Value::object(m_pObject));
        // Leaves the notification's info as the holder of the record, so that its life ends with
        // the notification and not with this operation.
        m_pObject.reset();
        platform::NotificationCenter::defaultCenter().post(notification::kOffChatSocketMessage, std::any(),
                                                           std::move(info));
    }

private:
    int m_nMessage;
    int m_arg0;
    int m_arg1;
    std::shared_ptr<EventRecord> m_pObject;
};

// A missing text and a text without leading digits both give 0, which the callers treat as no
// user.
int64_t number(const std::optional<std::string>& text) { return text ? std::strtoll(text->c_str(), nullptr, 10) : 0; }

int64_t signedInUid() { return number(UserStatus::getGlobalUserStatus()->userid()); }

// Opens the database for each call, so the answer is the stored one at that moment. Callers go on
// only when it is 1.
int32_t registrationOfSignedInUser() {
    PDataBase store;
    store.open();
    const int32_t isRegister = store.getIsRegisterByUid(signedInUid());
    store.close();
    return isRegister;
}

// Text that is not valid UTF-8 is replaced as a whole by an empty one, not repaired.
std::string validText(const std::string& text) { return platform::isValidUtf8(text) ? text : std::string(); }

std::string nowText() { return platform::formatDate(platform::Clock::current().wall(), "yyyy-MM-dd HH:mm:ss"); }

// Copies at most width - 1 bytes of `text`, cut on a character boundary; the rest of the
// field is zero.
template <size_t N>
void putText(char (&field)[N], const std::string& text, size_t width = N) {
    // Clearing the field first supplies the terminator. A 10-byte field given four characters of
    // three bytes each keeps three of them, 9 bytes, and the tenth byte stays zero.
    std::memset(field, 0, N);
    const std::string_view cut = platform::truncateUtf8(text, std::min(width, N) - 1);
    std::memcpy(field, cut.data(), cut.size());
}

// The posted tasks capture the manager's bare pointer and may run much later; this holds because
// the manager is never freed.
void onMain(std::function<void()> task) { platform::RunLoop::main().perform(std::move(task)); }

}  // namespace

OffChatSocketManager& OffChatSocketManager::shareManager() {
    static OffChatSocketManager* manager = new OffChatSocketManager();  // never freed
    return *manager;
}

// One lock for the process, held by handMessage through a whole event, so that code taking it
// never meets an event half handled.
CMutex& OffChatSocketManager::eventMutex() {
    static CMutex* mutex = new CMutex();  // never freed
    return *mutex;
}

// Two queues of width one: the first handles the client's events in order of arrival, the second
// runs the callers' steps. Keeping them apart lets events be handled while a step is still
// connecting.
OffChatSocketManager::OffChatSocketManager()
    : m_queue(std::make_unique<platform::OperationQueue>(1)), m_steps(std::make_unique<platform::OperationQueue>(1)) {
    m_queue->setName("OffChatSocketManager");
    m_steps->setName("OffChatSocketManager steps");
    platform::ProgramEnd::enrol(platform::ProgramEnd::Stage::Connections, [this] { end(); });
}

// Before the connections end: what is queued is dropped, a connect under way fails at once, so
// that the running step finishes without waiting for the server, and the connection it may have
// made goes with the client's own end, which comes after this one.
void OffChatSocketManager::end() {
    {
        // The flag and the abandon share this lock with the check and OffChatSocket_Init in
        // connectLocked. So either the connect sees the flag and stops, or its Init is already
        // done when the abandon comes and cannot undo it.
        std::lock_guard lock(m_endLock);
        m_ended.store(true, std::memory_order_release);
        OffChatSocket_AbandonConnect();
    }
    m_steps->cancelAllOperations();
    m_steps->waitUntilAllOperationsAreFinished();
    // Comes after the wait because a running step may hold m_connectionMutex, which disConnect
    // needs.
    disConnect();
}

// Returns at once; a step sees the effects of the steps queued before it. What the function
// captures must stay valid until its turn comes.
void OffChatSocketManager::inOrder(std::function<void(OffChatSocketManager&)> steps) {
    m_steps->addOperation([this, steps = std::move(steps)] { steps(*this); });
}

// Must not be called from within a step: the queue would wait for the very operation that is
// waiting.
void OffChatSocketManager::waitUntilStepsDone() { m_steps->waitUntilAllOperationsAreFinished(); }

// Takes effect at the next connect, which reads the address anew; a standing connection is left
// alone.
void OffChatSocketManager::setServerAddress(std::string ip, int port) {
    std::lock_guard lock(address().mutex);
    address().ip = std::move(ip);
    address().port = port;
}

std::string OffChatSocketManager::serverIp() {
    std::lock_guard lock(address().mutex);
    return address().ip;
}

int OffChatSocketManager::serverPort() {
    std::lock_guard lock(address().mutex);
    return address().port;
}

// ---- state ------------------------------------------------------------------------------

std::optional<std::string> OffChatSocketManager::sockState() const {
    std::lock_guard lock(m_stateMutex);
    return m_sockState;
}

// The observer hears changes only, not the present state, which sockState gives. Tokens count up
// and are not handed out twice.
uint64_t OffChatSocketManager::addSockStateObserver(SockStateObserver observer) {
    std::lock_guard lock(m_stateMutex);
    const uint64_t token = m_nextObserver++;
    m_observers.emplace(token, std::move(observer));
    return token;
}

void OffChatSocketManager::removeSockStateObserver(uint64_t token) {
    std::lock_guard lock(m_stateMutex);
    m_observers.erase(token);
}

// The observers are copied under the lock and called after it is released, so one of them may read
// the state or add and remove observers. They run on the caller's thread, during a connect or
// disconnect with m_connectionMutex held, and must not wait for a thread that needs it. They are
// called even if the new state equals the old.
void OffChatSocketManager::setSockState(std::optional<std::string> state) {
    std::optional<std::string> old;
    std::vector<SockStateObserver> observers;
    {
        std::lock_guard lock(m_stateMutex);
        old = m_sockState;
        m_sockState = state;
        for (const auto& [token, observer] : m_observers) observers.push_back(observer);
    }
    for (const auto& observer : observers) observer(old, state);
}

// The old registration is removed first, so that repeated connects leave one observer and each
// event is handled once. Token 0 stands for no registration.
void OffChatSocketManager::observeEvents(bool observe) {
    auto& center = platform::NotificationCenter::defaultCenter();
    std::lock_guard lock(m_stateMutex);
    if (m_eventToken != 0) center.removeObserver(m_eventToken);
    m_eventToken = 0;
    if (observe)
        m_eventToken = center.addObserver(notification::kOffChatSocketMessage, this,
                                          [this](const platform::Notification& n) { handMessage(n); });
}

// ---- the event road ---------------------------------------------------------------------

void OffChatSocketManager::OffChatSocketMessageProc(int nMessage, int nArg0, int nArg1, void* pObject) {
    // Runs on the thread that reports, so it only queues. Ownership of pObject passes to the
    // queued operation; reConnect uses the same road with no record.
    shareManager().m_queue->addOperation(std::make_shared<OffChatSocketMessage>(nMessage, nArg0, nArg1, pObject));
}

void OffChatSocketManager::waitUntilEventsHandled() { m_queue->waitUntilAllOperationsAreFinished(); }

// Lets work run between events and returns once the queue is empty, so it also waits for events
// queued before and meanwhile. Calling it on the event queue itself would never return.
void OffChatSocketManager::runOnEventQueue(std::function<void()> work) {
    m_queue->addOperation(std::move(work));
    m_queue->waitUntilAllOperationsAreFinished();
}

// Runs on the event queue, one event at a time. The record is valid only until this function ends;
// whatever a later task needs has to be copied out of it.
void OffChatSocketManager::handMessage(const platform::Notification& notification) {
    CORVINA_ASSERT_ON_QUEUE(*m_queue);
    const Value& info = notification.userInfo;
    const auto record = info["object"].object<EventRecord>();
    // While isCheck holds, the event is dropped whatever its code: the manager stops counting as
    // connected and the record is freed here, as the normal release at the end is not reached.
    if (UserStatus::getGlobalUserStatus()->isCheck()) {
        leaveConnectedInReview();
        if (record) record->release();
        return;
    }
    CAutoLock lock(&eventMutex());
    const int code = info["message"].intValue();
    void* object = record ? record->get() : nullptr;
    switch (code) {
        case AV_TEXT_TALK:
        case OFFCHAT_MSG_STORED:
            if (object != nullptr) displayOffMessage(*static_cast<_TOffChatMessage*>(object), code);
            break;
        case WM_CONNECTION_LOST:
            m_connected.store(false, std::memory_order_release);
            connectOffChatLost();
            break;
        case WM_RECONNECT:
            // Without a network the request is simply dropped; the repeating net timer behind
            // reConnect asks again at its next tick.
            if (connectedToNetWork()) reConnectOffChatSvr();
            break;
        case OFFCHAT_MSG_HANGUP:
            if (object != nullptr)
                displayHangeRoom(*static_cast<_THangUpRoom*>(object), code);
            else
                platform::log("InValid HangeRoom Data!");
            break;
        case OFFCHAT_MSG_STATUS:
            if (object != nullptr) {
                // The length is bounded because the text may fill its buffer without a zero byte;
                // the copy also outlives the record.
                const char* text = static_cast<const char*>(object);
                displayStausMessage(std::string(text, ::strnlen(text, COffChatSocket::kStatusTextLength)), code);
            }
            break;
        case OFFCHAT_MSG_RECEIPT: {
            // The number is copied into the receipt now, because the record is freed below and the
            // posted task may run only afterwards. An event without a record reports 0.
            const int commid = object != nullptr ? static_cast<_TSendReceipt*>(object)->nCommid : 0;
            Value receipt = Value::dictionary({{"nRet", Value(std::to_string(info["arg0"].intValue()))},
                                               {"nCommid", Value(std::to_string(commid))},
                                               {"nSerialNumber", Value(std::to_string(info["arg1"].intValue()))}});
            onMain([this, receipt = std::move(receipt)] { DoGetMessageRec(receipt); });
            break;
        }
        default: break;
    }
    // Freed here and not with the last reference, so an observer that keeps the notification finds
    // a null pointer in the record.
    if (record) record->release();
}

// ---- connecting -------------------------------------------------------------------------

void OffChatSocketManager::connectToServer() {
    std::lock_guard lock(m_connectionMutex);
    connectLocked();
}

// The caller holds m_connectionMutex, which lets reConnectOffChatSvr close, connect and sign in as
// one unit. On success the net timer stops; on failure it is armed through setRecTimer.
void OffChatSocketManager::connectLocked() {
    const auto ended = [this] {
        if (!m_ended.load(std::memory_order_acquire)) return false;
        platform::log("OffChatSocketManager: not connecting, the program is ending");
        return true;
    };
    if (ended()) return;
    setSockState(std::string(kConnecting));
    // Done before the client starts, so that its first report finds a handler; an event posted
    // without one would be lost and its record just freed.
    observeEvents(true);
    {
        std::lock_guard lock(m_endLock);
        // Asked again under m_endLock, since the program may have begun to end after the first
        // check.
        if (ended()) return;
        OffChatSocket_Init();
    }
    OffChatSocket_SetCallback(&OffChatSocketManager::OffChatSocketMessageProc);
    // Zero means connected. The call can wait for the server while m_connectionMutex is held,
    // which is why end abandons it before waiting for the steps.
    if (OffChatSocket_ConnectServer(serverIp().c_str(), serverPort()) != 0) {
        platform::log("OffChatSocketManager connectToServer failed");
        setSockState(std::string(kConnectedLost));
        m_connected.store(false, std::memory_order_release);
        onMain([this] { setRecTimer(); });
        return;
    }
    platform::log("OffChatSocketManager connectToServer success");
    setSockState(std::string(kConnected));
    m_connected.store(true, std::memory_order_release);
    onMain([this] { stopNetTimer(); });
    // The count starts over with each connection. Users who are not VIP also get the one-second
    // timer that runs countTalkStamp; its stop is posted before its start so that an older timer
    // does not keep ticking beside the new one.
    m_talkStamp.store(kTalkStampStart, std::memory_order_release);
    if (!UserStatus::getGlobalUserStatus()->isVIP()) {
        onMain([this] { stopChatTimer(); });
        onMain([this] { setchatTimer(); });
    }
}

// Does nothing without a connection, so a failed connect may be followed by this call. The number
// kept here is what displayOffMessage files messages under, and the heartbeat starts only now.
void OffChatSocketManager::loginWithUID(int32_t userId) {
    if (!isConnected()) return;
    OffChatSocket_LoginWithUID(userId);
    m_loginUid.store(userId, std::memory_order_release);
    onMain([this] { startHeartTimer(); });
}

// The state and the chat timer change even if there is nothing to close. Otherwise the observer
// goes first, then the socket, and the user number returns to 0, after which arriving messages are
// not stored.
void OffChatSocketManager::disConnect() {
    std::lock_guard lock(m_connectionMutex);
    setSockState(std::string(kConnectedLost));
    onMain([this] { stopChatTimer(); });
    // A socket left open by leaveConnectedInReview no longer counts as connected, so its own flag
    // is asked too; without it that socket would stay open.
    if (!isConnected() && !m_openInReview.exchange(false, std::memory_order_acq_rel)) return;
    observeEvents(false);
    OffChatSocket_Uninit();
    m_connected.store(false, std::memory_order_release);
    m_loginUid.store(0, std::memory_order_release);
    // Posted once the connection is down: the main loop wakes to a manager no longer connected.
    onMain([this] { stopHeartTimer(); });
}

bool OffChatSocketManager::connectedToNetWork() const { return platform::Reachability::shared().connected(); }

// Called by the net timer on the main thread. It only queues the reconnect, so that the connect
// itself waits on the event queue and does not block the main thread.
void OffChatSocketManager::reConnect() {
    // The registration may have been switched off since the timer was armed.
    if (registrationOfSignedInUser() != 1) {
        stopNetTimer();
        return;
    }
    setSockState(std::string(kConnecting));
    OffChatSocketMessageProc(WM_RECONNECT, 0, 0, nullptr);
}

// Runs on the event queue. The old socket is closed first, then one lock covers the connect and
// the login of the user signed in now, who may differ from the one before. The result is true even
// if the connect failed; the net timer then tries again.
bool OffChatSocketManager::reConnectOffChatSvr() {
    std::lock_guard lock(m_connectionMutex);
    OffChatSocket_Uninit();
    connectLocked();
    loginWithUID(static_cast<int32_t>(signedInUid()));
    return true;
}

// The socket is not closed here; that happens at the start of the reconnect. The chat timer stops
// because there is no connection left to count for.
void OffChatSocketManager::connectOffChatLost() {
    onMain([this] { stopChatTimer(); });
    setSockState(std::string(kConnectedLost));
    onMain([this] { setRecTimer(); });
}

// Only a user whose stored registration is 1 is reconnected. The stop is posted before the start
// because startNetTimer does not end a running timer: two losses in a row would otherwise leave
// two timers.
void OffChatSocketManager::setRecTimer() {
    if (registrationOfSignedInUser() != 1) return;
    onMain([this] { stopNetTimer(); });
    onMain([this] { startNetTimer(); });
}

// ---- timers (main thread) ---------------------------------------------------------------

void OffChatSocketManager::stopTimers() {
    stopHeartTimer();
    stopNetTimer();
    stopChatTimer();
}

// Stops its predecessor itself, so a second login does not double the heartbeat.
void OffChatSocketManager::startHeartTimer() {
    stopHeartTimer();
    m_heartTimer = platform::RunLoop::main().scheduleTimer(std::chrono::seconds(kHeartBeatSeconds), true,
                                                           [this](platform::Timer&) { sendHeartBeat(); });
}

void OffChatSocketManager::stopHeartTimer() {
    if (m_heartTimer) m_heartTimer->invalidate();
    m_heartTimer.reset();
}

void OffChatSocketManager::startNetTimer() {
    m_netTimer = platform::RunLoop::main().scheduleTimer(std::chrono::seconds(kReconnectSeconds), true,
                                                         [this](platform::Timer&) { reConnect(); });
}

void OffChatSocketManager::stopNetTimer() {
    if (m_netTimer) m_netTimer->invalidate();
    m_netTimer.reset();
}

// Replaces the pointer without ending the timer behind it, so stopChatTimer has to run first, as
// connectLocked arranges.
void OffChatSocketManager::setchatTimer() {
    m_chatTimer = platform::RunLoop::main().scheduleTimer(std::chrono::seconds(1), true,
                                                          [this](platform::Timer&) { countTalkStamp(); });
}

void OffChatSocketManager::stopChatTimer() {
    if (m_chatTimer) m_chatTimer->invalidate();
    m_chatTimer.reset();
}

// ---- requests ---------------------------------------------------------------------------

int32_t OffChatSocketManager::serialNumberOfDate(const std::string& date) {
    // A date in another format gives 0, and the message is still sent with that number.
    const auto parsed = platform::parseDate(date, "yyyy-MM-dd HH:mm:ss");
    if (!parsed) return 0;
    return static_cast<int32_t>(std::chrono::duration_cast<std::chrono::seconds>(parsed->time_since_epoch()).count());
}

// Returns -1 without a connection, else the client's result. Names go out twice: cut to fixed
// fields in the tail and at full length in the font record.
int OffChatSocketManager::sendChatMessage(BriskoChatMessage& message) {
    if (!isConnected()) return -1;
    // Zeroed by the braces, so that a field not set below does not send leftover memory.
    _TOffMsgTail tail{};
    tail.nRoomIdx = static_cast<int32_t>(message.roomidx);
    // The limit of 50 leaves at most 49 bytes of date, or fewer if the field itself is shorter.
    putText(tail.szTime, message.date, 50);
    tail.nFromID = message.fromId;
    putText(tail.szFromName, message.userName);
    tail.nFromSex = message.fromsex;
    tail.nToID = message.toId;
    putText(tail.szToName, message.toUserName);
    tail.nToSex = message.tosex;
    putText(tail.szGiftName, message.giftName);
    putText(tail.szUnit, message.unitname);
    putText(tail.szRoomName, message.roomName);
    tail.nPlatform = 1;

    _TChatFontInfo font;
    font.nReserved2 = 10;
    font.sToName = message.toUserName;
    font.sFromName = message.userName;
    font.nColor = 0;
    font.nFromUserID = static_cast<uint32_t>(message.fromId);
    font.nToUserID = static_cast<uint32_t>(message.toId);
    font.sFontName = "Times New Roman";
    font.nFontSize = 12;
    font.nSendType = -1;
    font.sSendTp = "0";
    font.sCharContent = message.messageContent;
    font.nSpare3 = 1;
    return OffChatSocket_SendChatMessage(font, tail, serialNumberOfDate(message.date));
}

void OffChatSocketManager::sendStatusMessage(const std::string& text) {
    if (isConnected()) OffChatSocket_SendStatusMessage(text.c_str());
}

void OffChatSocketManager::ReginsterOffMessage(const std::string& userId) {
    if (isConnected()) OffChatSocket_ReginsterOffMessage(userId.c_str());
}

void OffChatSocketManager::CancelReginsterOffMessage(const std::string& userId) {
    if (isConnected()) OffChatSocket_CancelReginsterOffMessage(userId.c_str());
}

// The heart timer may still tick after a loss; without a connection the tick sends nothing and
// returns 0.
int OffChatSocketManager::sendHeartBeat() { return isConnected() ? OffChatSocket_SendHeartBeat() : 0; }

// Counts the manager as not connected without closing the socket, and remembers this for
// disConnect. The exchange lets only the call that finds it connected set the flag, so repeated
// events change nothing.
void OffChatSocketManager::leaveConnectedInReview() {
    if (m_connected.exchange(false, std::memory_order_acq_rel)) m_openInReview.store(true, std::memory_order_release);
}

// ---- arrivals ---------------------------------------------------------------------------

std::string OffChatSocketManager::convertMessage(const std::string& text) {
    return OffChatFaceCodes::convertMessage(text);
}

namespace {

// The message an offline record shows as; null for the advertising lines that are dropped.
std::shared_ptr<BriskoChatMessage> messageFromRecord(const _TOffChatMessage& record) {
    auto message = std::make_shared<BriskoChatMessage>();
    message->fromType = 1;
    message->messageContent = validText(record.sMsg);
    const bool systemNotice = record.sRoomName == texts::kSystemMessage;
    if (!systemNotice) message->messageContent = OffChatSocketManager::convertMessage(message->messageContent);
    // Searched after the face codes are converted, so for other than system messages the phrases
    // must match the converted text.
    for (const char* phrase : {"点击就能加我QQ了", "遇到确认窗口的话点击下允许，我等你哦~", "[!↑]"})
        if (message->messageContent.find(phrase) != std::string::npos) return nullptr;

    message->voiceURL = record.sMsg;
    message->fromsex = record.nFromSex;
    message->tosex = record.nToSex;
    // Takes the number at the start of the unit text: "3x" gives 3, and a text without a leading
    // number gives 0.
    message->giftCount = std::atoi(record.sUnit.c_str());
    message->giftName = record.sGiftName;
    message->unitname = record.sUnit;
    // A time without a colon has no clock part and is replaced by the present time in the usual
    // format.
    message->date = record.sTime.find(':') == std::string::npos ? nowText() : record.sTime;
    message->voiceTime = record.nSeconds;
    message->msgType = record.nMsgType;
    message->msgType = record.nType;
    message->userName = validText(record.sFromName);
    message->toUserName = validText(record.sToName);
    message->roomName = record.sRoomName;
    // A system message is addressed to whoever is signed in, not to the receiver named in the
    // record, and its gift-name field serves as the image address.
    message->toId = systemNotice ? static_cast<int32_t>(signedInUid()) : record.nToID;
    if (systemNotice) message->imageUrl = record.sGiftName;
    message->fromId = record.nFromID;
    message->roomidx = record.nRoomIdx;
    message->type = record.nType;

    // A gift gets its gift text here, once, for the store and for every open screen alike.
    if (message->msgType != kSystemNoticeType) {
        message->messageContent = "赠送给你" + message->messageContent + message->unitname + message->giftName;
        message->fromsex = 3;
    }
    return message;
}

// Files the message under its sender's conversation for the user `own` (both writes in one
// transaction); returns that user's unread count.
int64_t storeOffMessage(int64_t own, const BriskoChatMessage& m) {
    PDataBase store;
    store.open();
    store.doBegin();  // the two writes of one message in one transaction
    // The conversation's unread count goes up by one, from 3 to 4 for example; a sender without a
    // conversation gets a new one that starts at 1. The message itself is inserted in both cases.
    const std::optional<OffMsgListItem> conversation = store.getoffMsgListItemByUidFromUid(own, m.fromId);
    if (conversation)
        store.updateOffListSetFromIdSetContentSetTimeStrSetUnReadCountRoomid(
            own, m.fromId, m.messageContent, m.date, conversation->unReadCount + 1, static_cast<int32_t>(m.roomidx));
    else
        store
            .insertChatMessageListsetUidSetFuidSetFromsexSetUnreadcountSetContentSetTimeSetRoomIDSetIconURLSetfromoNickName(
                own, m.fromId, m.fromsex, 1, m.messageContent, m.date, static_cast<int32_t>(m.roomidx), m.imageUrl,
                m.userName);
    store
        .insertChatMessageSetFromoIdSetIsSelfSetFromSexSetTosexSetContentSetTimeSetRoomIDSetIconURLSetFromNickNameSetToNickName(
            own, m.fromId, 0, m.fromsex, m.tosex, m.messageContent, m.date, static_cast<int32_t>(m.roomidx), m.imageUrl,
            m.userName, m.toUserName);
    store.doCommit();
    const int64_t unread = store.getUnreadCountByUid(own);
    store.close();
    return unread;
}

}  // namespace

// The style decides where a message goes. With style 0 it is only posted, for an open screen to
// show, and not stored here; with another style it is stored and only the unread count is posted.
void OffChatSocketManager::displayOffMessage(const _TOffChatMessage& record, int nComment) {
    CORVINA_ASSERT_ON_QUEUE(*m_queue);
    auto status = UserStatus::getGlobalUserStatus();
    if (status->isCheck()) {
        leaveConnectedInReview();
        return;
    }
    const std::shared_ptr<BriskoChatMessage> message = messageFromRecord(record);
    if (message == nullptr) return;

    auto& center = platform::NotificationCenter::defaultCenter();
    if (style() == 0) {
        const char* name = nComment == OFFCHAT_MSG_STORED ? notification::kDisplayOffChatMessage
                                                          : notification::kDisplayNewChatMessage;
        center.post(
            name, std::any(),
            Value::dictionary({{"command", Value(std::to_string(nComment))}, {"object", Value::object(message)}}));
        return;
    }

    // Filed under the user this channel signed in, whatever login was saved last.
    const int64_t own = loginUid();
    // Zero means that no user is signed in on this channel; storing would file the message under
    // nobody.
    if (own == 0) return;

    const int64_t unread = storeOffMessage(own, *message);
    center.post(notification::kOffChatNewMessage, std::any(),
                Value::dictionary({{"UnReadcount", Value(std::to_string(unread))}, {"readedCount", Value("0")}}));
}

// Keeps the latest room and state in the user defaults whoever the record is about, but the
// notification and the database row are for the signed-in user alone.
void OffChatSocketManager::displayHangeRoom(const _THangUpRoom& record, int nComment) {
    CORVINA_ASSERT_ON_QUEUE(*m_queue);
    auto& defaults = platform::UserDefaults::standard();
    const int64_t own = signedInUid();
    // For another user the room is kept with state "0", whatever state the record carries.
    if (record.nUserID != own) {
        defaults.setObjectForKey(Value(std::to_string(record.nRoomIdx)), settings::kHangeRoom);
        defaults.setObjectForKey(Value("0"), settings::kHangeState);
        defaults.synchronize();
        return;
    }
    defaults.setObjectForKey(Value(std::to_string(record.nRoomIdx)), settings::kHangeRoom);
    defaults.setObjectForKey(Value(std::to_string(record.nState)), settings::kHangeState);
    defaults.synchronize();
    if (style() == 0) {
        auto message = std::make_shared<BriskoChatMessage>();
        message->uid = record.nRoomIdx;
        message->msgType = record.nState;
        platform::NotificationCenter::defaultCenter().post(
            notification::kDisplayHangeRoomMessage, std::any(),
            Value::dictionary({{"command", Value(std::to_string(nComment))}, {"object", Value::object(message)}}));
    }
    PDataBase store;
    store.open();
    // One row per user: an existing one is updated, so that repeated records do not pile up. This
    // happens in every style, while the notification above goes out only in style 0.
    if (!store.getHangeType(own).empty())
        store.updateHangeRoomSetHangeStateSetRoomID(own, record.nState, record.nRoomIdx);
    else
        store.insertHangeRoomSetHangeStateSetRoomID(static_cast<int32_t>(own), record.nState, record.nRoomIdx);
    store.close();
}

// Reads a run of elements such as <1001>1</1001><1002>0</1002>. Splitting at "><" takes the
// brackets between elements away, so only the first element still has its "<" and only the last
// its ">". The result maps "1001" to "1" and "1002" to "0"; a text that yields no entry posts
// nothing.
void OffChatSocketManager::displayStausMessage(const std::string& text, int) {
    CORVINA_ASSERT_ON_QUEUE(*m_queue);
    if (UserStatus::getGlobalUserStatus()->isCheck()) {
        leaveConnectedInReview();
        return;
    }
    if (text.empty()) return;
    Value states = Value(Value::Dictionary());
    size_t from = 0;
    bool first = true;
    for (;;) {
        const size_t at = text.find("><", from);
        std::string element = text.substr(from, at == std::string::npos ? std::string::npos : at - from);
        const bool last = at == std::string::npos;
        if (first && !element.empty() && element.front() == '<') element.erase(0, 1);
        if (last && !element.empty() && element.back() == '>') element.pop_back();
        first = false;
        // An element shorter than four characters has no key.
        if (element.size() >= 4) {
            // The element is the key twice plus four characters: ">", the one-character value and
            // "</". For "1001>1</1001" that is (12 - 4) / 2 = 4, so the key is the first 4
            // characters and the value the one at index 5. A longer value would shift both.
            const size_t k = (element.size() - 4) / 2;
            states.set(element.substr(0, k), Value(element.substr(k + 1, 1)));
        }
        if (last) break;
        from = at + 2;
    }
    if (!states.empty()) platform::NotificationCenter::defaultCenter().post(notification::kOffListUsersStatus, states);
}

// Runs on the main thread, posted there by handMessage, so the receipt's observers may touch the
// screen directly.
void OffChatSocketManager::DoGetMessageRec(const Value& receipt) {
    platform::NotificationCenter::defaultCenter().post(notification::kDoGetMessageRec, std::any(), receipt);
}
