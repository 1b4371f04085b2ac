#pragma once
// The room event road: the room client's receive thread hands every report to
// RoomSocketMessageCallback, which takes the record over at once (an owned, typed value) and
// queues one SendMessageView on g_RoomEventQueue. That queue is serial, so reports are handled
// one at a time and in the order they arrived; its worker posts "PostMessage", and the room
// screen's handler (AnchorView::HandleMessage) runs on that worker under g_HandleMessageMutex.
// The handler and the parts' operations it hands reports to check that they run there
// (CORVINA_ASSERT_ON_QUEUE(g_RoomEventQueue), in debug and sanitizer builds).
//
// Locks: g_HandleMessageMutex is the handler's; g_RoomClientMutex is held by each set-up of
// the room client (entry, reconnection) and by its teardown, so that one runs at a time;
// g_MicMutex guards the media module and the seat tables; the room's data lock (the session's
// roomDataMutex, RoomSession.h) is created when a room is entered and handed to the room
// client, which holds it while it changes the user lists. The order is g_HandleMessageMutex, g_RoomClientMutex,
// g_MicMutex, never the reverse.
//
// Leaving a room never waits on the main thread: the teardown of the client, the media module,
// the seat tables, the user maps and the room's data lock is queued on g_RoomEventQueue, behind the
// report being handled.

#include "base/CMutex.h"
#include "platform/foundation/OperationQueue.h"

#include <mutex>

// Registered with RoomSocket_SetCallback; also fed by the room screen itself (WM_ENTER_ROOM_FEED, WM_RECONNECT).
// Logs "SocketMessage: %d, %d, %d", queues the report and returns.
void RoomSocketMessageCallback(int nMessage, int nArg0, int nArg1, void* pObject);

// Serial: one report at a time, in arrival order. Lives for the whole run.
extern platform::OperationQueue& g_RoomEventQueue;
extern CMutex g_HandleMessageMutex;
extern std::mutex g_RoomClientMutex;
// Serial: the connections made off the road (reconnections, the password prompt's entry).
// Lives for the whole run.
extern platform::OperationQueue& g_RoomConnectQueue;
extern CMutex g_MicMutex;
