#pragma once
// The room event road: the room client's receive thread hands every report to
// RoomSocketMessageCallback, which takes the record over at once (an owned, typed value) and
// queues one SendMessageView on g_RoomEventQueue. That queue is serial, so reports are handled
// one at a time and in the order they arrived; its worker posts "PostMessage", and the room
// screen's handler (AnchorView::HandleMessage) runs on that worker under g_HandleMessageMutex.
//
// Locks: g_HandleMessageMutex is the handler's; g_MicMutex guards the media module and the
// seat tables; g_pRoomDataMutex is created when a room is entered and handed to the room
// client, which holds it while it changes the user lists. Code that holds the handler's lock
// may take g_MicMutex, never the reverse.

#include "base/CMutex.h"
#include "platform/foundation/OperationQueue.h"

#include <atomic>

class CRoomInfo;

// Registered with RoomSocket_SetCallback; also fed by the room screen itself (1141, 1146).
// Logs "SocketMessage: %d, %d, %d", queues the report and returns.
void RoomSocketMessageCallback(int nMessage, int nArg0, int nArg1, void* pObject);

// Serial: one report at a time, in arrival order. Lives for the whole run.
extern platform::OperationQueue& g_RoomEventQueue;
extern CMutex g_HandleMessageMutex;
extern CMutex g_MicMutex;
// Created by the room screen on entry (null while no room is entered).
extern CMutex* g_pRoomDataMutex;
// The room client's room record as the screen last took it (RoomSocket_GetRoomInfo).
extern std::atomic<CRoomInfo*> g_pRoomInfo;
