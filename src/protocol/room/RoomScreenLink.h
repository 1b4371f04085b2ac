#pragma once
// The rules by which the live-room screen fills a fire item.

#include "protocol/base/MsgHead.h"
#include "protocol/room/RoomRecords.h"

// A fire item as the room screen fills it: gift index 502 or 510, the signed-in user's
// number, the catalogue value of the gift and the receiver's popedom level.
_TFireItem RoomScreen_MakeFireItem(int nItemIndex, int nUserID, int nValue, int nReceiverLevel);
