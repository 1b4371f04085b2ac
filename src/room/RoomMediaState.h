#pragma once
// The room screen's media state: one set for the process, kept across hang-up. The module,
// the microphone table and the shown host are guarded by g_MicMutex (RoomEventRoad.h); the
// wanted audio and video and the interruption flag are atomic.

#include <atomic>
#include <cstdint>

class IAVModuleIOS;

// The media module (owned; released with Release()) and whether its Init succeeded.
extern IAVModuleIOS* g_pAVModule;
extern bool g_bAVInit;
// User ids per microphone slot: 0-2 the public microphones, 3-12 the private ones; 0 or
// less is empty (-1 after leaving a room).
inline constexpr int kMicSlotCount = 13;
extern int32_t g_AnchorIDList[kMicSlotCount];
// The host on public microphone 1-3 is speaking.
extern std::atomic<bool> g_bMicStatus[3];
extern int32_t g_nCurrentMicIndex;
extern int32_t g_nAnchorUserid;
extern int32_t g_nAnchorCount;
extern std::atomic<bool> g_bAudioOpen;
extern std::atomic<bool> g_bVideoOpen;
extern std::atomic<bool> g_bInterruptionPending;
