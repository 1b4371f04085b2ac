#pragma once
// The room screen's leaving of its room: the back button, hanging up and back, quitting the
// room of the shown screen or of a hung-up one (the teardown runs on the road, never waiting on
// the main thread), the media module's release, and the notices that end the stay (room closed,
// kicked, told to quit the program) with their alerts. Owned by the room screen
// (AnchorView::leave()), which it never outlives; work it queues holds the screen weakly.
//
// Threads: the notices (roomClosed, kickNotice, kickedOut, exitApplication, refuse) run on the room
// event worker (checked) and show their alerts on the main thread; the rest is main thread only
// (checked). isExitRoom is atomic: the handler reads it on the event worker.

#include <atomic>
#include <functional>
#include <optional>
#include <string>

class ScreenHold;
class AnchorChatLines;
class AnchorGifts;
class AnchorLayout;
class RoomSession;
namespace platform {
class Value;
}

class AnchorLeave {
public:
    // What leaving asks of the parts made after it (wired by the screen): the entry's timer
    // stopped and the room no longer entered; the first host's video shown again after a
    // hang-up; the full screen's lock-button timer stopped.
    struct Calls {
        std::function<void()> stayEnded;
        std::function<void(int hostId)> initFirstVideoShow;
        std::function<void()> stopLockButtonTimer;
    };
    AnchorLeave(const ScreenHold& screen, RoomSession& session, AnchorChatLines& chatLines, AnchorGifts& gifts,
                AnchorLayout& layout);
    AnchorLeave(const AnchorLeave&) = delete;
    AnchorLeave& operator=(const AnchorLeave&) = delete;
    void wire(Calls calls) { m_calls = std::move(calls); }

    // How the program ends on a tag-110 alert (tests replace it).
    static void setExitHook(std::function<void(int)> hook);
    // Releases the media module (closing every output first when `session` had it initialised).
    static void FreeAVModule(RoomSession& session);

    void backAction();
    void HangUp();
    void unHangup();
    void sendHangupMsgOnThread(const platform::Value& dic);
    // Leaves the shown room; leaves a hung-up room for good (its observers and timers go too).
    void quitRoom();
    void ExitHangupRoom();
    // Set for good when the screen leaves its room: the handler then ignores every report.
    bool isExitRoom() const { return m_isExitRoom.load(); }
    void setIsExitRoom(bool v) { m_isExitRoom.store(v); }
    // The room client sends the user out with a quit report next to the alert that says why
    // (kicked out or told to quit the program), and the quit may run on the main thread before
    // the alert's report reaches the road. sentOut marks the quit; the one alert report after it
    // still passes the handler once the room is left (both on the event worker).
    void sentOut();
    bool passesAfterExit(int nMessage);

    // The notices that end the stay, and an entry refused: an alert whose answer leaves.
    void roomClosed();
    void kickNotice(const std::optional<std::string>& text);
    void kickedOut(int minutes, const std::optional<std::string>& reason);
    void exitApplication(const std::optional<std::string>& reason);
    void refuse(const std::string& text);
    // The answer to one of those alerts: 100 leaves the room (a hung-up one through the hall's
    // bar), 110 ends the program.
    void alertAnswered(int tag);

private:
    void alertOnMain(std::string message, int tag);
    void tearDownRoom();
    // The part of leaving that runs on the road (see tearDownRoom).
    static void releaseRoom(RoomSession& session);
    void removeRoomObservers();

    const ScreenHold& m_screen;
    Calls m_calls;
    RoomSession& m_session;
    AnchorChatLines& m_chatLines;
    AnchorGifts& m_gifts;
    AnchorLayout& m_layout;
    std::atomic<bool> m_isExitRoom{false};
    bool m_sentOut = false;  // event worker only
};
