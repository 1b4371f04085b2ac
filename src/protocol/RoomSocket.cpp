/*
 * Exposes one process-wide CRoomSocket through plain functions. RoomSocket_Init creates it and
 * RoomSocket_Uninit deletes it under the exclusive lock; the other calls reach it through
 * withClient or forward under the shared lock, so they may overlap one another but the client
 * cannot disappear during one. Without a client they give -1 or a null pointer, except that a
 * cached RoomSocket_GetSPInfo answer is still returned.
 */
#include "protocol/RoomSocket.h"

#include "platform/foundation/Log.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <shared_mutex>

namespace {

std::shared_mutex g_roomSocketLock;          // guards g_pRoomSocket
CRoomSocket* g_pRoomSocket = nullptr;
// -1 means not found out yet. The value outlives the client, as RoomSocket_Init does not reset it.
std::atomic<int> g_nSPInfo{-1};
std::mutex g_spProbeLock;                    // one probe at a time

// Runs `action` with the client under the shared lock; `fallback` without a client.
template <typename Action, typename Result>
Result withClient(Action&& action, Result fallback) {
    std::shared_lock lock(g_roomSocketLock);
    if (g_pRoomSocket == nullptr) return fallback;
    return action(*g_pRoomSocket);
}

// 0 says that a client was there and the action ran, not that it succeeded: the action's own
// result is dropped.
template <typename Action>
int forward(Action&& action) {
    return withClient([&](CRoomSocket& s) { action(s); return 0; }, -1);
}

// A std::string must not be built from a null pointer, so null becomes empty text.
std::string text(const char* sz) { return sz != nullptr ? std::string(sz) : std::string(); }

}  // namespace

int RoomSocket_Init() {
    std::unique_lock lock(g_roomSocketLock);
    delete g_pRoomSocket;
    // Cleared before the new: if the construction throws, the global must not keep pointing at the
    // deleted client.
    g_pRoomSocket = nullptr;
    g_pRoomSocket = new CRoomSocket;
    return 0;
}

int RoomSocket_Uninit() {
    platform::log("RoomSocket_Uninit");
    std::unique_lock lock(g_roomSocketLock);
    if (g_pRoomSocket != nullptr) {
        platform::log("delete g_pRoomSocket");
        delete g_pRoomSocket;
        g_pRoomSocket = nullptr;
    }
    platform::log("RoomSocket_Uninit end");
    return 0;
}

int RoomSocket_SetCallback(SocketMessageCallback lpSocketMessage) {
    return forward([&](CRoomSocket& s) { s.SetCallback(lpSocketMessage); });
}

int RoomSocket_SetMutex(CMutex* pMutex) {
    return forward([&](CRoomSocket& s) { s.SetMutex(pMutex); });
}

int RoomSocket_SetHiddenItemList(const std::list<int>& listItems) {
    return forward([&](CRoomSocket& s) { s.SetHiddenItemList(listItems); });
}

int RoomSocket_SetRoomInfo(const char* szServerIP, int nPort, int64_t nRoomID, const char* szRoomPwd) {
    return forward([&](CRoomSocket& s) { s.SetRoomInfo(text(szServerIP), nPort, nRoomID, text(szRoomPwd)); });
}

int RoomSocket_SetUserInfo(const char* szUserID, const char* szPassword) {
    return forward([&](CRoomSocket& s) { s.SetUserInfo(text(szUserID), text(szPassword)); });
}

int RoomSocket_SetGuestLogin(int bGuest) {
    return forward([&](CRoomSocket& s) { s.SetbGuestLogin(bGuest != 0); });
}

int RoomSocket_ConnectServer(const char* szServerIP, int nPort) {
    return withClient(
        [&](CRoomSocket& s) {
            // Holds 127 characters and the terminator; a null or longer address is passed on as
            // empty text instead of being cut.
            char szAddress[128] = {};
            if (szServerIP != nullptr && std::strlen(szServerIP) < sizeof(szAddress))
                std::strcpy(szAddress, szServerIP);
            return s.ConnectServer(szAddress, nPort) ? 0 : -1;
        },
        -1);
}

int RoomSocket_GetSPInfo() {
    const int cached = g_nSPInfo.load();
    if (cached != -1) return cached;
    return withClient(
        [](CRoomSocket& s) {
            // Two callers may both have read -1 above. The second waits here, then finds the first
            // one's answer and does not probe again. A probe that yields -1 is not cached and is
            // repeated on the next call.
            std::lock_guard probe(g_spProbeLock);
            if (g_nSPInfo.load() == -1) g_nSPInfo = s.GetSPInfo();
            return g_nSPInfo.load();
        },
        -1);
}

// The record belongs to the client, whose destructor deletes it, so the pointer must not be used
// after RoomSocket_Init or RoomSocket_Uninit.
CUserInfo* RoomSocket_GetMyUserInfo() {
    return withClient([](CRoomSocket& s) { return s.m_pMyUserInfo; }, static_cast<CUserInfo*>(nullptr));
}

CRoomInfo* RoomSocket_GetRoomInfo() {
    return withClient([](CRoomSocket& s) { return s.m_pRoomInfo; }, static_cast<CRoomInfo*>(nullptr));
}

CUserInfo* RoomSocket_FindUser(int nUserID) {
    return withClient([&](CRoomSocket& s) { return s.FindUser(nUserID); }, static_cast<CUserInfo*>(nullptr));
}

int RoomSocket_GetUserList(std::map<std::string, CUserInfo*>& mapUsers) {
    return forward([&](CRoomSocket& s) { s.m_pRoomInfo->GetUserList(mapUsers); });
}

int RoomSocket_GetAdminList(std::map<std::string, CUserInfo*>& mapAdmins) {
    return forward([&](CRoomSocket& s) { s.m_pRoomInfo->GetAdminList(mapAdmins); });
}

int RoomSocket_GetAnchorList(int nSeats[3]) {
    return forward([&](CRoomSocket& s) { s.m_pRoomInfo->GetAnchorList(nSeats); });
}

int RoomSocket_GetMacList(std::list<CUserInfo*>& listMac) {
    return forward([&](CRoomSocket& s) { s.m_pRoomInfo->GetMacList(listMac); });
}

int RoomSocket_GetVoiceList(std::list<CVoiceInfoPtr>& listVoice) {
    return forward([&](CRoomSocket& s) { s.m_pRoomInfo->GetVoiceList(listVoice); });
}
