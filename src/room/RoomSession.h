#pragma once
// The state of one stay in a room: the chat mark, the rows the online lists found the user at,
// the room client's room record and the lock of the room's data. The room screen owns its
// session (AnchorView::session()) and makes it the current one when it is made; the code that
// is not the screen's (the online lists, the room event road's static steps, other modules)
// reaches it through RoomSession::current(). A screen made for the next room starts from a
// clean session. The process-wide locks stay where they are (RoomEventRoad.h): they order the
// room client, the media module and the handler across sessions.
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
//   roomDataMutex  atomic: created under g_RoomClientMutex by the entry and the reconnection,
//                read by the handler under g_HandleMessageMutex, deleted on the road under both
//                when the room is left. It is handed to the room client, which holds it while
//                it changes the user lists, so it is never deleted while that client may use it.

#include "base/CMutex.h"

#include <atomic>
#include <memory>

class CRoomInfo;

class RoomSession {
public:
    RoomSession() = default;
    ~RoomSession();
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
    // Created on entry (null while no room is entered); deleted only on the road when the room is left.
    std::atomic<CMutex*> roomDataMutex{nullptr};
};
