#pragma once
// The one login driver. An attempt tries the configured login servers in list order: a
// server that refuses the connection or drops it before answering counts as failed and the
// next one is tried; after three passes over the list the attempt fails with 5. A server
// that leaves the request unanswered is left for the next one only by the retry timer
// (below). A refusal by the server (1035) fails it with the
// server's code. An accepted login (1034) fills the session, switches the offline-message
// registration to the new user, stores the account and reports the login (not for a guest),
// uploads the push token, posts "ReconnectRoomServer", fetches the user's photo and debate
// level, and then tells the delegate. Every result reaches the delegate once, on the main
// thread.
//
//   auto login = AutoLogin::getAutoLogin();
//   login->setDelegate(self);
//   login->doAutoLoginSetPasswordSetGuest("alice", "secret", false);
//
// doAutoLoginSetPasswordSetGuest may be called from any thread; its first connection is made
// on the calling thread. While the request waits for its answer, a 3-second retry timer on
// the calling thread's run loop moves on to the next server, once per server (one pass over
// the list at most). A caller on a thread whose loop does not run (a background queue)
// never sees that timer fire: a slow server there is waited for, and only a failed or
// dropped connection moves the attempt on. Every later step, including the connections the
// timer asks for, runs on the login operation queue, one at a time: a connection never
// blocks the main thread because of the timer. A new attempt starts over at the first
// server, whatever the state of the last one.

#include "core/login/AutoLoginDelegate.h"
#include "core/store/ClientRecordDelegate.h"
#include "core/web/PRequestDeletegate.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class ClientRecord;
class PRequest;
namespace platform {
class OperationQueue;
class Timer;
}  // namespace platform

class AutoLogin : public PRequestDeletegate,
                  public ClientRecordDelegate,
                  public std::enable_shared_from_this<AutoLogin> {
public:
    static constexpr std::chrono::seconds kLoopInterval{3};
    static constexpr int kPasses = 3;
    static constexpr int kFailed = 5;
    static constexpr const char* kUserInfoPath = "user/getUserInfo_v22.aspx";

    static std::shared_ptr<AutoLogin> getAutoLogin();

    // The activity page is never offered to the trial VIP account on its first password.
    static bool isTrialAccountOnFirstPassword();
    // The activity page's address for the signed-in user, escaped (and logged with the
    // password digest masked). The application delegate's activity page uses it too.
    static std::string activityPageAddress();
    // The serial queue the login client's reports are handled on.
    static platform::OperationQueue& loginOperationQueue();
    // Registered with the login client: queues the report and returns at once.
    static void LoginSocketMessageCallback(int nMessage, int nArg0, int nArg1, void* pObject);

    // Starts an attempt; the result reaches the delegate later.
    void doAutoLoginSetPasswordSetGuest(std::optional<std::string> username, std::optional<std::string> password,
                                        bool isGuest);

    std::shared_ptr<AutoLoginDelegate> delegate() const;
    void setDelegate(const std::shared_ptr<AutoLoginDelegate>& delegate);
    std::optional<std::string> username() const;
    std::optional<std::string> password() const;
    bool isGuest() const;
    // Whether a login request waits for its answer.
    bool isWaiting() const;
    // Ends the attempt under way, if any: its retry timer stops, its connection closes and no
    // later report of it counts. Nothing reaches the delegate.
    void cancel();

    // The login record of an accepted login: "userid" (the user number as text) and, when
    // the client holds a result record, the texts and the "ConfigInfo" and "RefroomInfo"
    // maps. A text that is not valid UTF-8 is left out.
    static platform::Value loginRecord(int userNumber);

    // Web callbacks of the user-info request.
    void requestDidFailWithError(PRequest& request, const std::string& error) override;
    void requestDidFinishLoadingWithResult(PRequest& request, const std::string& data) override;
    // Push-token upload results (logged only).
    void updateClientRecordDidFailWithError(ClientRecord& loader, const std::optional<std::string>& error) override;
    void updateClientRecordDidFinishUpdateWithResult(ClientRecord& loader,
                                                     const std::optional<std::string>& result) override;

    AutoLogin();
    ~AutoLogin() override;
    AutoLogin(const AutoLogin&) = delete;
    AutoLogin& operator=(const AutoLogin&) = delete;

private:
    enum class State { Idle, Waiting };
    struct Server {
        std::string ip;
        std::string port;
    };

    // Attempt steps; m_stepMutex held.
    void doLogin();
    void connectionFailed();
    void failAttempt(int code);
    void startLoopTimer();
    void stopLoopTimer();
    void loopTimerCount(const platform::Timer& timer);
    void autoLoginHandleMessage(const platform::Value& userInfo);
    // Reads the login result, ends the login client and hands the rest to the main thread.
    void finishLoginSuccess(int userNumber);

    // Main thread.
    void loginSuccessed(const platform::Value& record, const std::optional<std::string>& username,
                        const std::optional<std::string>& password, bool isGuest);
    // The signed-in user and the login record's values into the user status, as one change.
    void takeLoginRecord(const platform::Value& record, const std::optional<std::string>& username,
                         const std::optional<std::string>& password, bool isGuest);
    // The login saved (for a registered user) and the push record brought up to date.
    void saveLogin(int64_t uid, const std::optional<std::string>& username, const std::optional<std::string>& password,
                   bool isGuest, int level);
    void cancelPreUserOffMsg();
    void registerCurrentUserOffMsg();
    void dealWithActivity();
    void showActivity();
    void getUserInfoWithSelfIdOtherId(const std::string& selfId, const std::string& otherId);
    void reportSuccess();
    void reportFailed(int code);

    mutable std::mutex m_mutex;  // the members shared with the handler's thread
    std::weak_ptr<AutoLoginDelegate> m_delegate;
    std::optional<std::string> m_username;
    std::optional<std::string> m_password;
    bool m_isGuest = false;

    mutable std::mutex m_stepMutex;           // one attempt step at a time; guards the members below
    std::atomic<State> m_state{State::Idle};  // written with m_stepMutex held
    bool m_testMode = false;
    std::vector<Server> m_servers;
    int m_index = 0;
    int m_loopCount = 0;
    uint64_t m_connection = 0;  // the connection whose reports count
    std::shared_ptr<platform::Timer> m_loopTimer;
    platform::NotificationCenter::Token m_observer = 0;

    // Main thread.
    std::shared_ptr<ClientRecord> m_clientRecord;
    std::shared_ptr<PRequest> m_userInfoRequest;
};
