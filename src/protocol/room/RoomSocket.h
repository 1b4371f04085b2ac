#pragma once
// Flat interface of the one room client of the process. Every function returns -1 (or null)
// and does nothing when no client exists; otherwise it forwards to the client and returns 0
// (a request handed over, not one known to have reached the server).
//
// The functions may be called from any thread. A call racing with RoomSocket_Uninit runs on
// the old client (which lives until the call returns) or finds none. RoomSocket_Init and
// RoomSocket_Uninit stop the old client and return after its receive thread has ended; no
// callback arrives after them. The message callback runs on that receive thread, so it must
// not call RoomSocket_Init, RoomSocket_Uninit or RoomSocket_ConnectServer.

#include "protocol/room/CRoomSocket.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>

class CMutex;

int RoomSocket_Init();
int RoomSocket_Uninit();
int RoomSocket_SetCallback(SocketMessageCallback lpSocketMessage);
// The client shares the lock: it lives as long as its last holder.
int RoomSocket_SetMutex(std::shared_ptr<CMutex> pMutex);
int RoomSocket_SetHiddenItemList(const std::list<int>& listItems);
int RoomSocket_SetRoomInfo(const char* szServerIP, int nPort, int64_t nRoomID, const char* szRoomPwd);
int RoomSocket_SetUserInfo(const char* szUserID, const char* szPassword);
int RoomSocket_SetGuestLogin(int bGuest);
int RoomSocket_ConnectServer(const char* szServerIP, int nPort);
// Carrier code of this device's network: 1 second carrier ("WT"), 0 or 2 first carrier
// ("DX"), -1 not probed yet. The first probe with a client is kept for the process.
int RoomSocket_GetSPInfo();
// Forgets the kept carrier code: the next RoomSocket_GetSPInfo with a client probes again.
void RoomSocket_ForgetSPInfo();

CUserInfo* RoomSocket_GetMyUserInfo();
CRoomInfo* RoomSocket_GetRoomInfo();
CUserInfo* RoomSocket_FindUser(int nUserID);
int RoomSocket_GetUserList(std::map<std::string, CUserInfo*>& mapUsers);
int RoomSocket_GetAdminList(std::map<std::string, CUserInfo*>& mapAdmins);
int RoomSocket_GetAnchorList(int nSeats[3]);
int RoomSocket_GetMacList(std::list<CUserInfo*>& listMac);
int RoomSocket_GetVoiceList(std::list<CVoiceInfoPtr>& listVoice);

int RoomSocket_SendMessage(const _TChatFontInfo& tFont, int nPrivate, int nIgnored);
int RoomSocket_SendBroadCast(const _TChatFontInfo& tFont, const char* szMessage, const char* szSenderID, int nPlatform,
                             int nFlag);
int RoomSocket_SendTempPost(const char* szNotice, int nFlag);
int RoomSocket_SendColourBar(int nColourBarID, int nToUserID);
int RoomSocket_SendHangupMsg(int nState);
int RoomSocket_ConferItem(int nItemIndex, int nToUserID, int nCount);
int RoomSocket_ConferItemLuxurious(int nItemIndex, int nToUserID, int nCount);
int RoomSocket_SendWorldProps(int nItemIndex, const char* szMessage, int nToUserID, const char* szToName,
                              int nToPlatform, int nOwnPlatform);
// Takes the record over in every case (also when there is no client).
int RoomSocket_SendFireItem(_TFireItem* pItem);
int RoomSocket_SendFireItemEx(const _TFireItem* pItem);
int RoomSocket_SearchUserByUserId(int nUserID, int nPlatform, int nOwnPlatform);
int RoomSocket_SendTalkMessage(const CVoiceInfo& tVoice);
int RoomSocket_LoadMoreTalkMessage(int nTopicID, int nStart, int nEnd);
int RoomSocket_DoTalkVote(int nTopicID, int nUserID, int nSide);
int RoomSocket_DoTalkVoteFinal(int nTopicID, int nSide);
int RoomSocket_DoGetTalkFansInfo(int nUserID);
int RoomSocket_DoTalkFans(int nUserID);
int RoomSocket_DoTalkCoinBag(int nCount, int nBagIndex);
int RoomSocket_DoGetBagInfo();
int RoomSocket_DoUpdateTalkLevel(int nUserID);
int RoomSocket_DoGetGangzhuFans(int nUserID);
