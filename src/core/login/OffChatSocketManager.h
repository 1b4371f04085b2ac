#pragma once
// The one offline-message manager: it connects the offline-message client to its server,
// signs a user in and keeps the channel alive with a heartbeat, reconnects after a loss while
// the user has offline messages switched on, keeps the talk stamp that paces users without
// VIP, sends chat messages, status queries and the (un)registration for offline messages, and
// carries every event of the client from the client's receive thread onto its own serial
// queue, where one global mutex is held for the whole handling of each event.
//
// What it does with arrivals depends on `style`: 1 stores them in the local conversation and
// message tables and announces the unread count ("offchat.new.message"); 0 posts them to the
// open offline-message screens ("DISPLAY_NEWCHAT_MESSAGE", "DISPLAY_OFFCHAT_MESSAGE"), which
// store them. Hang-up notices, status replies and send receipts are posted as well.
//
// Any thread may call it. The flags are atomic; connect, disconnect and reconnect run one at
// a time under a connection mutex of their own; the three timers live on the main run loop
// and are started and stopped there without waiting.

#include "protocol/base/MsgHead.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace platform {
class OperationQueue;
class Timer;
class Value;
struct Notification;
}  // namespace platform

class CMutex;
struct BriskoChatMessage;
struct _TOffChatMessage;
struct _THangUpRoom;

class OffChatSocketManager {
public:
    static constexpr int kDefaultPort = 6000;
    static constexpr int kHeartBeatSeconds = 20;
    static constexpr int kReconnectSeconds = 10;
    static constexpr int kTalkStampStart = 6;

    static constexpr const char* kConnecting = "connecting";
    static constexpr const char* kConnected = "connected";
    static constexpr const char* kConnectedLost = "connectedlost";

    static OffChatSocketManager& shareManager();

    // The server the manager connects to (the default port is 6000).
    static void setServerAddress(std::string ip, int port = kDefaultPort);
    static std::string serverIp();
    static int serverPort();

    // The one global mutex held for the whole handling of each event.
    static CMutex& eventMutex();

    bool isConnected() const { return m_connected.load(std::memory_order_acquire); }
    // 1: arrivals are for the local offline-message tables; 0: for the open chat screens.
    int style() const { return m_style.load(std::memory_order_acquire); }
    void setStyle(int style) { m_style.store(style, std::memory_order_release); }
    // The partner of the open chat screen; 0 when none.
    int currentUID() const { return m_currentUID.load(std::memory_order_acquire); }
    void setCurrentUID(int uid) { m_currentUID.store(uid, std::memory_order_release); }
    // Seconds since the last send of a user without VIP (counted by the talk-stamp timer).
    int talkStamp() const { return m_talkStamp.load(std::memory_order_acquire); }
    void setTalkStamp(int stamp) { m_talkStamp.store(stamp, std::memory_order_release); }

    // "connecting", "connected" or "connectedlost"; none before the first connect.
    std::optional<std::string> sockState() const;
    // Observers of sockState, told the old and the new value of every change on the thread
    // that made it. The token removes it.
    using SockStateObserver =
        std::function<void(const std::optional<std::string>& oldValue, const std::optional<std::string>& newValue)>;
    uint64_t addSockStateObserver(SockStateObserver observer);
    void removeSockStateObserver(uint64_t token);

    // Runs `steps` on the manager's own serial queue, never on the caller's thread: connecting
    // blocks (up to the connect bound), so the screens and the automatic login hand their
    // connects, (un)registrations and disconnects here, and the steps of every caller run one
    // after another in the order handed. At the program's end the steps not started yet are
    // dropped, a connect under way is abandoned (so the one running finishes at once, whatever
    // the server does), and nothing connects afterwards (logged).
    void inOrder(std::function<void(OffChatSocketManager&)> steps);
    // Blocks until every step handed so far has run (tests).
    void waitUntilStepsDone();

    // Makes a fresh client and connects it (blocking). Success: talk stamp 6 and, without
    // VIP, the talk-stamp timer; failure: the reconnect timer (setRecTimer).
    void connectToServer();
    // When connected: signs the user in and (re)starts the 20-second heartbeat.
    void loginWithUID(int32_t userId);
    // "connectedlost"; stops the talk-stamp timer and, when connected, the heartbeat and the
    // client. The reconnect timer keeps running.
    void disConnect();
    // -1 when not connected or the client could not write; else 0.
    int sendChatMessage(BriskoChatMessage& message);
    void sendStatusMessage(const std::string& text);
    // When connected: keep / stop keeping the user's offline messages.
    void ReginsterOffMessage(const std::string& userId);
    void CancelReginsterOffMessage(const std::string& userId);
    int sendHeartBeat();
    void updateLoginUserInfo() {}

    // The network can be reached.
    bool connectedToNetWork() const;
    // A reconnect tick: while the signed-in user has offline messages on, queues event 1146;
    // otherwise stops the reconnect timer.
    void reConnect();
    // Drops the client, connects and signs the user in again.
    bool reConnectOffChatSvr();
    void connectOffChatLost();
    // Arms the reconnect timer when the signed-in user has offline messages on.
    void setRecTimer();

    // The event handler (the observer of "OffChatLoginSocketMessage"), on the event queue's
    // thread (checked).
    void handMessage(const platform::Notification& notification);

    // Handlers of the events' content (on the event queue's thread, checked; under the event
    // mutex).
    void displayOffMessage(const _TOffChatMessage& record, int nComment);
    static std::string convertMessage(const std::string& text);
    void displayHangeRoom(const _THangUpRoom& record, int nComment);
    void displayStausMessage(const std::string& text, int nComment);
    // Posts "DoGetMessageRec" with the dictionary (call on the main thread).
    void DoGetMessageRec(const platform::Value& receipt);

    // The callback registered with the client: queues the event and returns.
    static void OffChatSocketMessageProc(int nMessage, int nArg0, int nArg1, void* pObject);

    // The serial number of a message date "yyyy-MM-dd HH:mm:ss" in local time: seconds since
    // 1970; 0 when the date cannot be read.
    static int32_t serialNumberOfDate(const std::string& date);
    // The user of the last loginWithUID made while connected; 0 when none or after disConnect.
    int64_t loginUid() const { return m_loginUid.load(std::memory_order_acquire); }
    // Blocks until every queued event has been handled (tests, shutdown).
    void waitUntilEventsHandled();
    // Runs `work` on the event queue, after the events queued so far, and blocks until it has
    // run: how tests and benchmarks call the handlers above, which belong to that queue. Not
    // from the queue itself.
    void runOnEventQueue(std::function<void()> work);
    // Stops the heartbeat, reconnect and talk-stamp timers (main thread; shutdown, tests).
    void stopTimers();

    OffChatSocketManager(const OffChatSocketManager&) = delete;
    OffChatSocketManager& operator=(const OffChatSocketManager&) = delete;

private:
    OffChatSocketManager();

    void setSockState(std::optional<std::string> state);
    void observeEvents(bool observe);
    // The program's end (see inOrder).
    void end();
    void connectLocked();
    // Review mode: the manager counts as disconnected, while the connection stays open until
    // the next disConnect closes it.
    void leaveConnectedInReview();

    // Main thread only.
    void startHeartTimer();
    void stopHeartTimer();
    void startNetTimer();
    void stopNetTimer();
    void setchatTimer();
    void stopChatTimer();
    void countTalkStamp() { m_talkStamp.fetch_add(1, std::memory_order_acq_rel); }

    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_openInReview{false};  // set by leaveConnectedInReview, cleared by disConnect
    std::atomic<int> m_style{0};
    std::atomic<int> m_currentUID{0};
    std::atomic<int> m_talkStamp{0};
    std::atomic<int64_t> m_loginUid{0};

    mutable std::mutex m_stateMutex;
    std::optional<std::string> m_sockState;
    std::map<uint64_t, SockStateObserver> m_observers;
    uint64_t m_nextObserver = 1;
    uint64_t m_eventToken = 0;  // guarded by m_stateMutex

    std::recursive_mutex m_connectionMutex;  // connect, disconnect, reconnect

    // Main thread only.
    std::shared_ptr<platform::Timer> m_heartTimer;
    std::shared_ptr<platform::Timer> m_netTimer;
    std::shared_ptr<platform::Timer> m_chatTimer;

    std::unique_ptr<platform::OperationQueue> m_queue;
    std::unique_ptr<platform::OperationQueue> m_steps;  // inOrder's serial queue
    std::atomic<bool> m_ended{false};                   // the program's end: no connect any more
    // Held from the check of m_ended to the making of the client that connects, and by the end
    // while it sets m_ended and abandons the current client's connect: a connect either sees
    // the end or is abandoned by it.
    std::mutex m_endLock;
};
