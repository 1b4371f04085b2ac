/*
 * Gives the shared media state its starting values: no module, empty microphone slots, audio and
 * video both wanted.
 */
#include "room/RoomMediaState.h"

IAVModuleIOS* g_pAVModule = nullptr;
bool g_bAVInit = false;
int32_t g_AnchorIDList[kMicSlotCount] = {};
std::atomic<bool> g_bMicStatus[3] = {};
int32_t g_nCurrentMicIndex = 0;
int32_t g_nAnchorUserid = 0;
int32_t g_nAnchorCount = 0;
std::atomic<bool> g_bAudioOpen{true};
std::atomic<bool> g_bVideoOpen{true};
std::atomic<bool> g_bInterruptionPending{false};
