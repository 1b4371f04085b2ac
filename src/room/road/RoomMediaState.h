#pragma once
// The room screen's media state: one set for the process, kept across hang-up. The module,
// the microphone table and the shown host are guarded by g_MicMutex (RoomEventRoad.h). The
// switches of one stay (the module's Init done, who speaks, the wanted audio and video, a
// pending interruption) are the room session's (RoomSession.h).

#include <cstdint>

class IAVModuleIOS;

// The media module (owned; released with Release()).
extern IAVModuleIOS* g_pAVModule;
// User ids per microphone slot: 0-2 the public microphones, 3-12 the private ones; 0 or
// less is empty (-1 after leaving a room).
inline constexpr int kMicSlotCount = 13;
extern int32_t g_AnchorIDList[kMicSlotCount];
extern int32_t g_nCurrentMicIndex;
extern int32_t g_nAnchorUserid;
extern int32_t g_nAnchorCount;
