#pragma once
// The state of one stay in a room: the chat mark, the rows the online lists found the user at,
// the room client's room record, the media switches and the lock of the room's data. The room
// screen owns its session (AnchorView::session()) and makes it the current one when it is made;
// the code that is not the screen's (the online lists, the room event road's static steps,
// other modules) reaches it through RoomSession::current(). A screen made for the next room
// starts from a clean session. The process-wide locks stay where they are (RoomEventRoad.h):
// they order the room client, the media module and the handler across sessions.
//
// Threads: `current()` may be asked on any thread; its slot is guarded by a lock of its own
// that is held only to copy a pointer (never while anything else is locked or waited on), and
// no hot path asks it (the room event worker asks once per report it hands on at most). The
// returned share keeps the session alive for as long as the caller holds it, so a step queued
// on the road after its screen has gone still finds the session it belongs to.
//   chatMark     atomic: set on the main thread at screen load, read by the send road.
//   usersFindMe, adminsFindMe  main thread only (the online lists).
//   roomInfo     atomic: set by the room event worker on entry and by the main thread on a
//                settings change, cleared on the road when the room is left.
//   avInit       under g_MicMutex (RoomEventRoad.h), with the media module it describes.
//   micSpeaking, audioOpen, videoOpen, interruptionPending  atomic: set on the main thread and
//                by the room event worker (the microphone reports), read on both.
//   roomDataMutex  atomic: created under g_RoomClientMutex by the entry and the reconnection,
//                read by the handler under g_HandleMessageMutex, let go on the road under both
//                when the room is left. The room client shares it (it holds it while it changes
//                the user lists), so the lock lives exactly as long as its last user.

#include "base/CMutex.h"

#include <atomic>
#include <memory>

class CRoomInfo;

class RoomSession : public std::enable_shared_from_this<RoomSession> {
public:
    RoomSession() = default;
    RoomSession(const RoomSession&) = delete;
    RoomSession& operator=(const RoomSession&) = delete;

    // The session of the room screen made last (an idle session of its own while there is none).
    static std::shared_ptr<RoomSession> current();
    // `session` becomes the current one (a screen is made).
    static void makeCurrent(std::shared_ptr<RoomSession> session);
    // A screen lets its session go: an idle session becomes current unless another screen's is.
    static void release(const RoomSession* session);

    // The row the online list found the user at, shown highlighted once.
    struct FindMe {
        bool found = false;
        int row = 0;
    };

    // The chat flag the send road copies into every outgoing chat line (1 once a screen loaded).
    std::atomic<int> chatMark{0};
    FindMe usersFindMe;
    FindMe adminsFindMe;
    // The room client's room record as the screen last took it (RoomSocket_GetRoomInfo).
    std::atomic<CRoomInfo*> roomInfo{nullptr};
    // The media module's Init succeeded for this stay.
    bool avInit = false;
    // The host on public microphone 1-3 is speaking.
    std::atomic<bool> micSpeaking[3] = {};
    // The room's audio and video as the person wants them (room settings, switches).
    std::atomic<bool> audioOpen{true};
    std::atomic<bool> videoOpen{true};
    // An audio interruption began and has not been ended yet.
    std::atomic<bool> interruptionPending{false};
    // Created on entry (null while no room is entered); let go on the road when the room is left.
    std::atomic<std::shared_ptr<CMutex>> roomDataMutex;
};
