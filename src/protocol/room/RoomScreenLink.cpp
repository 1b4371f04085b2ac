/*
 * Builds one zero-filled fire item for a gift, leaving room number, names and time at zero.
 */
#include "protocol/room/RoomScreenLink.h"

#include <cstring>

_TFireItem RoomScreen_MakeFireItem(int nItemIndex, int nUserID, int nValue, int nReceiverLevel) {
    _TFireItem item;
    std::memset(&item, 0, sizeof(item));
    item.nKind = 0;
    // Byte 0 is itself 0, so szText1 reads as an empty C string although bytes 1 to 13 are set.
    for (int i = 0; i <= 13; ++i) item.szText1[i] = static_cast<char>(i);
    item.nItemIndex = nItemIndex;
    item.nFromUserID = nUserID;
    item.nValue = nValue;
    // Levels 21 to 26 give class 1 and 36 gives 2; any other, such as 27, gives 0.
    item.nSenderClass = nReceiverLevel >= 21 && nReceiverLevel <= 26 ? 1 : nReceiverLevel == 36 ? 2 : 0;
    item.nCount = 1;
    item.nCount2 = 1;
    item.nSpare2 = 0;
    item.nSpare3 = 0;   // record offset 256
    item.nSpare6 = 1;   // record offset 268
    item.nLastFlag = 1; // record offset 332
    return item;
}
