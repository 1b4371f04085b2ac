#pragma once
// The room screen's entry into its room and the keeping of it: the entry call that builds and
// connects the room client, the server's answers (entered, refused, connection lost), the
// password prompt (the delegate of its field), the reconnect timer and the reconnection. Owned
// by the room screen (AnchorView::entry()), which it never outlives; work it queues holds the
// screen weakly.
//
// Threads: the answers (connectRoomLost, enterRoomSucceeded, enterRoomFailedParam,
// enterRoomFromRoad, passwordRefused, reconnectFromRoad) run on the room event worker (checked);
// EnterRoom and reConnectRoomSvr on the connect queue or the event worker; screenWillAppear, the
// prompt, the timer and reConnect on the main thread (checked). The flags are atomic and the
// password typed is locked, so any thread may read them.

#include "platform/ui/controls/TextField.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class ScreenHold;
class RoomSession;
class AnchorChatLines;
class AnchorLayout;
class AnchorLeave;
class MAlertView;
namespace platform {
class Timer;
}

class AnchorEntry : public platform::ui::TextFieldDelegate {
public:
    // What the entry asks of the parts made after it (wired by the screen): the room's audio
    // and video closed when the account signed in elsewhere (the stage's).
    struct Calls {
        std::function<void()> closeRoomMedia;
    };
    AnchorEntry(const ScreenHold& screen, RoomSession& session, AnchorChatLines& chatLines, AnchorLayout& layout,
                AnchorLeave& leave);
    ~AnchorEntry() override;
    AnchorEntry(const AnchorEntry&) = delete;
    AnchorEntry& operator=(const AnchorEntry&) = delete;
    void wire(Calls calls) { m_calls = std::move(calls); }

    // The screen appears: the password typed before is forgotten and, unless the room is
    // entered or hung up, the entry starts on the road.
    void screenWillAppear();
    // The media module made once for the process (the first entry).
    static void initVideoComponent();

    // The entry call: builds the room client and connects it (false on failure or once the
    // room was left); the reconnection's own, which first drops the old client.
    bool EnterRoom(const std::optional<std::string>& roomPassword);
    bool reConnectRoomSvr(const std::optional<std::string>& roomPassword);
    // A reconnection asked by name (none while the account is signed in elsewhere).
    void reconnectRoomServer();
    // The reconnect timer: every 10 s a reconnection report on the road; stopped.
    void setTimer();
    void reConnect();
    void stopTimer();
    // The password prompt and its field's delegate (at most 15 characters).
    void inputSecretToEnterRoom();
    bool textFieldShouldReturn(platform::ui::TextField& field) override;
    bool textFieldShouldChangeCharactersInRangeReplacementString(platform::ui::TextField& field,
                                                                 platform::ui::Range range,
                                                                 const std::string& replacement) override;

    // The server's answers, as the handler hands them on.
    void connectRoomLost();
    void enterRoomSucceeded(int nBlockSysInfo);
    void enterRoomFailedParam(int result, int param);
    void enterRoomFromRoad();
    void passwordRefused();
    void reconnectFromRoad();

    bool isInRoom() const { return m_isInRoom.load(); }
    void setIsInRoom(bool v) { m_isInRoom.store(v); }
    bool isLoginInOtherPlace() const { return m_isLoginInOtherPlace.load(); }
    void setIsLoginInOtherPlace(bool v) { m_isLoginInOtherPlace.store(v); }
    bool isShowPswAlertView() const { return m_isShowPswAlertView.load(); }
    // A reconnection is running on the reconnect queue.
    bool isReconnecting() const { return m_reconnecting.load(); }
    int nBlockSysInfo() const { return m_nBlockSysInfo.load(); }
    const std::shared_ptr<platform::Timer>& netTimer() const { return m_netTimer; }

private:
    void enterRoomSuccess();
    // The line about the network in use (none on WiFi).
    static void getCurrentNet();
    void showSystemLine(const std::string& text);
    void startReconnect();
    // EnterRoom; a failure (unless the room was left meanwhile) shows its line and starts the
    // reconnect timer.
    void enterOrRetry(const std::optional<std::string>& roomPassword);
    void enterWithPassword(const std::string& roomPassword);
    // The prompt's answers: enter with the password typed; leave the room.
    void passwordTyped();
    void passwordCancelled();

    const ScreenHold& m_screen;
    Calls m_calls;
    RoomSession& m_session;
    AnchorChatLines& m_chatLines;
    AnchorLayout& m_layout;
    AnchorLeave& m_leave;
    std::atomic<bool> m_isInRoom{false};
    std::atomic<bool> m_isLoginInOtherPlace{false};
    std::atomic<bool> m_isShowPswAlertView{false};
    std::atomic<bool> m_reconnecting{false};
    std::atomic<int> m_nBlockSysInfo{0};
    mutable std::mutex m_passwordMutex;
    std::optional<std::string> m_roomPwd;
    std::shared_ptr<platform::Timer> m_netTimer;
    std::shared_ptr<MAlertView> m_mAlert;
    std::shared_ptr<platform::ui::TextField> m_accountField;
};
