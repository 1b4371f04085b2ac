#pragma once
// The fireworks and god-of-wealth requests' record as the room screen fills it for the
// catalogue items 502 and 510.

#include "protocol/room/RoomRecords.h"

// Item 502 or 510, the user's own number, the item's value in coins and the receiver's
// popedom level (21 to 26 give class 1, 36 class 2, any other 0). Both texts stay all zero.
_TFireItem makeFireItemRecord(int nItemIndex, int nUserID, int nValue, int nReceiverLevel);
