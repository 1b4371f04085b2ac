/*
 * Builds the record by value, zeroed first so that fields not assigned below go out as zero.
 */
#include "room/send/FireItemRecord.h"

#include <cstring>

_TFireItem makeFireItemRecord(int nItemIndex, int nUserID, int nValue, int nReceiverLevel) {
    _TFireItem item;
    std::memset(&item, 0, sizeof(item));
    item.nItemIndex = nItemIndex;
    item.nFromUserID = nUserID;
    item.nValue = nValue;
    // 36 is tested once the 21 to 26 range has failed.
    item.nSenderClass = nReceiverLevel >= 21 && nReceiverLevel <= 26 ? 1 : nReceiverLevel == 36 ? 2 : 0;
    item.nCount = 1;
    item.nCount2 = 1;
    item.nSpare6 = 1;    // offset 268
    item.nLastFlag = 1;  // offset 332
    return item;
}
