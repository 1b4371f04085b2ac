/*
 * Gives the room screen plain functions over a single shared CRoomSocket, which the holder
 * g_roomSocket keeps. Init installs the client, the setters and requests then run on whichever
 * client is current, and Uninit retires it. Calls that go through forward return 0 once the client
 * method has run and -1 without a client, so 0 does not tell whether the server accepted anything.
 * The GetSPInfo result is cached outside the client and therefore survives a change of client
 * until it is forgotten.
 */
#include "protocol/room/RoomSocket.h"

#include "platform/foundation/Log.h"
#include "protocol/base/ClientHolder.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>

namespace {

ClientHolder<CRoomSocket> g_roomSocket([](CRoomSocket& client) { client.Stop(); },
                                       [](CRoomSocket& client) { client.AbandonConnect(); });
// -1 stands for "no result yet". Being atomic, a known value can be read without taking the probe
// lock.
std::atomic<int> g_nSPInfo{-1};
std::mutex g_spProbeLock;  // one probe at a time

// Runs `action` on the client; `fallback` without one.
template <typename Action, typename Result>
Result withClient(Action&& action, Result fallback) {
    return g_roomSocket.call(std::move(fallback), std::forward<Action>(action));
}

// Discards whatever the action returns: 0 means it ran, -1 that there was no client to run it on.
template <typename Action>
int forward(Action&& action) {
    return withClient(
        [&](CRoomSocket& s) {
            action(s);
            return 0;
        },
        -1);
}

// Building a std::string from a null pointer is undefined, so null becomes an empty string here.
std::string text(const char* sz) { return sz != nullptr ? std::string(sz) : std::string(); }

}  // namespace

// Has to come before the setters: without a client they return -1 and the value passed is dropped.
int RoomSocket_Init() {
    g_roomSocket.replace();
    return 0;
}

int RoomSocket_Uninit() {
    platform::log("RoomSocket_Uninit");
    // The check only decides whether this line is logged; retire runs either way.
    if (!g_roomSocket.empty()) platform::log("delete g_pRoomSocket");
    g_roomSocket.retire();
    platform::log("RoomSocket_Uninit end");
    return 0;
}

int RoomSocket_SetCallback(SocketMessageCallback lpSocketMessage) {
    return forward([&](CRoomSocket& s) { s.SetCallback(lpSocketMessage); });
}

int RoomSocket_SetMutex(std::shared_ptr<CMutex> pMutex) {
    return forward([&](CRoomSocket& s) { s.SetMutex(std::move(pMutex)); });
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
    // Not while Init or Uninit stops a client: a connection made then would outlive the stop.
    return g_roomSocket.callExclusive(-1, [&](CRoomSocket& s) {
        char szAddress[128] = {};
        // Up to 127 characters fit beside the terminator. A null or longer address leaves the
        // buffer empty, and ConnectServer is still called with that empty string.
        if (szServerIP != nullptr && std::strlen(szServerIP) < sizeof(szAddress)) std::strcpy(szAddress, szServerIP);
        // A failed connect gives the same -1 as having no client.
        return s.ConnectServer(szAddress, nPort) ? 0 : -1;
    });
}

int RoomSocket_GetSPInfo() {
    // A cached result is returned even when no client exists.
    const int cached = g_nSPInfo.load();
    if (cached != -1) return cached;
    return withClient(
        [](CRoomSocket& s) {
            std::lock_guard probe(g_spProbeLock);
            // Looks again under the lock: of two threads that both saw -1, the second waits, finds
            // the first one's result and skips its own probe. A probe that itself yields -1 leaves
            // the cache unset, so the next call probes again.
            if (g_nSPInfo.load() == -1) g_nSPInfo = s.GetSPInfo();
            return g_nSPInfo.load();
        },
        -1);
}

void RoomSocket_ForgetSPInfo() {
    // Waits for a running probe to store its result before clearing it; without the lock that
    // probe could put an old value back after the reset.
    std::lock_guard probe(g_spProbeLock);
    g_nSPInfo = -1;
}

CUserInfo* RoomSocket_GetMyUserInfo() {
    // The record stays owned by the client, so the caller must not delete it. The cast matters
    // because withClient takes its result type from the fallback, and a bare nullptr would not
    // give CUserInfo*.
    return withClient([](CRoomSocket& s) { return s.m_pMyUserInfo.get(); }, static_cast<CUserInfo*>(nullptr));
}

CRoomInfo* RoomSocket_GetRoomInfo() {
    return withClient([](CRoomSocket& s) { return s.m_pRoomInfo.get(); }, static_cast<CRoomInfo*>(nullptr));
}

CUserInfo* RoomSocket_FindUser(int nUserID) {
    return withClient([&](CRoomSocket& s) { return s.FindUser(nUserID); }, static_cast<CUserInfo*>(nullptr));
}

int RoomSocket_GetUserList(std::map<std::string, CUserInfo*>& mapUsers) {
    // Without a client the caller's map is left as it was, so check for -1 before reading it.
    return forward([&](CRoomSocket& s) { s.m_pRoomInfo->GetUserList(mapUsers); });
}

int RoomSocket_GetAdminList(std::map<std::string, CUserInfo*>& mapAdmins) {
    return forward([&](CRoomSocket& s) { s.m_pRoomInfo->GetAdminList(mapAdmins); });
}

int RoomSocket_GetAnchorList(int nSeats[3]) {
    // The 3 in the parameter is not enforced by the language, since the array arrives as a
    // pointer; the caller must provide three ints.
    return forward([&](CRoomSocket& s) { s.m_pRoomInfo->GetAnchorList(nSeats); });
}

int RoomSocket_GetMacList(std::list<CUserInfo*>& listMac) {
    return forward([&](CRoomSocket& s) { s.m_pRoomInfo->GetMacList(listMac); });
}

int RoomSocket_GetVoiceList(std::list<CVoiceInfoPtr>& listVoice) {
    return forward([&](CRoomSocket& s) { s.m_pRoomInfo->GetVoiceList(listVoice); });
}

int RoomSocket_SendMessage(const _TChatFontInfo& tFont, int nPrivate, int /*nIgnored*/) {
    return forward([&](CRoomSocket& s) {
        const _TChatFontInfo copy = tFont;
        s.SendMessage(copy, nPrivate);
    });
}

int RoomSocket_SendBroadCast(const _TChatFontInfo& tFont, const char* szMessage, const char* szSenderID, int nPlatform,
                             int nFlag) {
    return forward(
        [&](CRoomSocket& s) { s.SendBroadCast(tFont, text(szMessage), text(szSenderID), nPlatform, nFlag); });
}

int RoomSocket_SendTempPost(const char* szNotice, int nFlag) {
    return forward([&](CRoomSocket& s) { s.SendTempPost(text(szNotice), nFlag); });
}

int RoomSocket_SendColourBar(int nColourBarID, int nToUserID) {
    return forward([&](CRoomSocket& s) { s.SendColourBar(nColourBarID, nToUserID); });
}

int RoomSocket_SendHangupMsg(int nState) {
    return forward([&](CRoomSocket& s) { s.SendHangupMsg(nState); });
}

int RoomSocket_ConferItem(int nItemIndex, int nToUserID, int nCount) {
    return forward([&](CRoomSocket& s) { s.ConferItem(nItemIndex, nToUserID, nCount); });
}

// The count has no effect: passing 5 still makes one ConferItemLuxurious call.
int RoomSocket_ConferItemLuxurious(int nItemIndex, int nToUserID, int /*nCount*/) {
    return forward([&](CRoomSocket& s) { s.ConferItemLuxurious(nItemIndex, nToUserID); });
}

int RoomSocket_SendWorldProps(int nItemIndex, const char* szMessage, int nToUserID, const char* szToName,
                              int nToPlatform, int nOwnPlatform) {
    return forward([&](CRoomSocket& s) {
        s.ConferItemLuxuriousWorldProps(nItemIndex, text(szMessage), nToUserID, text(szToName), nToPlatform,
                                        nOwnPlatform);
    });
}

int RoomSocket_SendFireItem(_TFireItem* pItem) {
    // Takes ownership before looking for a client, so the record is freed even when the action
    // never runs. The caller must have made it with new and must not use it afterwards.
    std::unique_ptr<_TFireItem> item(pItem);
    return forward([&](CRoomSocket& s) { s.SendFireItem(std::move(item)); });
}

// Unlike RoomSocket_SendFireItem, this only reads the record, which stays the caller's.
int RoomSocket_SendFireItemEx(const _TFireItem* pItem) {
    // A null item sends nothing, yet still reports 0 with a client and -1 without one.
    if (pItem == nullptr) return withClient([](CRoomSocket&) { return 0; }, -1);
    return forward([&](CRoomSocket& s) {
        // All 52 bytes of szText2 may be text with no terminator; the extra zeroed byte guarantees
        // one after the copy.
        char szText2[sizeof(pItem->szText2) + 1] = {};
        std::memcpy(szText2, pItem->szText2, sizeof(pItem->szText2));
        s.SendFireItemEx(pItem->nItemIndex, pItem->nValue, pItem->szText1, szText2);
    });
}

int RoomSocket_SearchUserByUserId(int nUserID, int nPlatform, int nOwnPlatform) {
    return forward([&](CRoomSocket& s) { s.SearchUserByUserId(nUserID, nPlatform, nOwnPlatform); });
}

int RoomSocket_SendTalkMessage(const CVoiceInfo& tVoice) {
    return forward([&](CRoomSocket& s) {
        const CVoiceInfo copy = tVoice;
        s.SendTalkMessage(copy);
    });
}

int RoomSocket_LoadMoreTalkMessage(int nTopicID, int nStart, int nEnd) {
    return forward([&](CRoomSocket& s) { s.LoadMoreTalkMessage(nTopicID, nStart, nEnd); });
}

// The outcome is not returned here; it reaches the message callback under ROOM_CMD_TALK_VOTE.
int RoomSocket_DoTalkVote(int nTopicID, int nUserID, int nSide) {
    return forward([&](CRoomSocket& s) { s.DoTalkVote(nTopicID, nUserID, nSide); });
}

int RoomSocket_DoTalkVoteFinal(int nTopicID, int nSide) {
    return forward([&](CRoomSocket& s) { s.DoTalkVoteFinal(nTopicID, nSide); });
}

int RoomSocket_DoGetTalkFansInfo(int nUserID) {
    return forward([&](CRoomSocket& s) { s.DoGetTalkFansInfo(nUserID); });
}

int RoomSocket_DoTalkFans(int nUserID) {
    return forward([&](CRoomSocket& s) { s.DoTalkFans(nUserID); });
}

// Count comes first, then bag index; both are ints, so swapped arguments would still compile.
int RoomSocket_DoTalkCoinBag(int nCount, int nBagIndex) {
    return forward([&](CRoomSocket& s) { s.DoTalkCoinBag(nCount, nBagIndex); });
}

// The answer comes later through the callback as ROOM_CMD_TALK_BAG_INFO, with the count as its
// first integer.
int RoomSocket_DoGetBagInfo() {
    return forward([&](CRoomSocket& s) { s.DoGetBagInfo(); });
}

int RoomSocket_DoUpdateTalkLevel(int nUserID) {
    return forward([&](CRoomSocket& s) { s.DoUpdateTalkLevel(nUserID); });
}

int RoomSocket_DoGetGangzhuFans(int nUserID) {
    return forward([&](CRoomSocket& s) { s.DoGetGangzhuFans(nUserID); });
}
