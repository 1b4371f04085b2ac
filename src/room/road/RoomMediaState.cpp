/*
 * Starts the process with no media module and every microphone slot empty.
 */
#include "room/road/RoomMediaState.h"

IAVModuleIOS* g_pAVModule = nullptr;
int32_t g_AnchorIDList[kMicSlotCount] = {};
int32_t g_nCurrentMicIndex = 0;
int32_t g_nAnchorUserid = 0;
int32_t g_nAnchorCount = 0;
