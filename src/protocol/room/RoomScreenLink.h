#pragma once
// What the room client needs of the live-room screen: a message callback that only queues
// (it never calls back into the client, so the client may call it under its dispatch lock),
// and the rules by which the screen fills a fire item.

#include "protocol/base/MsgHead.h"
#include "protocol/room/RoomRecords.h"

#include <chrono>
#include <optional>

// One queued report of the room client.
struct RoomMessage {
    int nMessage = 0;
    int nArg0 = 0;
    int nArg1 = 0;
    void* pObject = nullptr;  // the record; the taker owns it (TakeRoomRecord)
};

// The room screen's callback: queues the four values and returns at once.
void RoomScreen_MessageProc(int nMessage, int nArg0, int nArg1, void* pObject);
// Takes the oldest queued report, waiting at most `timeout`.
std::optional<RoomMessage> RoomScreen_TakeMessage(std::chrono::milliseconds timeout);

// A fire item as the room screen fills it: gift index 502 or 510, the signed-in user's
// number, the catalogue value of the gift and the receiver's popedom level.
_TFireItem RoomScreen_MakeFireItem(int nItemIndex, int nUserID, int nValue, int nReceiverLevel);
