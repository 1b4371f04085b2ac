#pragma once
// Flat functions over the one global offline-message client. Without a client they do
// nothing and return -1; otherwise 0, which means the request was handed over, not that it
// reached the server.
//
// The global is guarded: Init, Uninit and ConnectServer run one at a time, and the other
// functions work on a reference they take under the guard, so a send racing with Uninit on
// another thread never touches a freed client. Init and Uninit stop the old client (no
// report after they return) and wait for its receive thread, so they must not be called from
// inside the callback.

#include "protocol/base/MsgHead.h"
#include "protocol/offline/COffChatSocket.h"
#include "protocol/room/TChatFontInfo.h"

// Deletes the existing client, if any, then makes a new one. 0.
int OffChatSocket_Init();
// Deletes the client, if any. 0.
int OffChatSocket_Uninit();
// A connect of the client under way fails at once, and so does every later one of that client
// (the program's end). Does not wait for the connecting thread.
void OffChatSocket_AbandonConnect();
int OffChatSocket_SetCallback(SocketMessageCallback lpSocketMessage);
// 0 connected; -1 failed or no client. An address of 128 bytes or more is not taken.
int OffChatSocket_ConnectServer(const char* szIP, int nPort);
void OffChatSocket_LoginWithUID(int nUserID);
// -1 also when the client's socket is not connected.
int OffChatSocket_SendChatMessage(const _TChatFontInfo& chatInfo, _TOffMsgTail tail, int nSerialNumber);
int OffChatSocket_SendStatusMessage(const char* szQuery);
int OffChatSocket_SendHeartBeat();
// Keep offline messages for the user (decimal text).
int OffChatSocket_ReginsterOffMessage(const char* szUserID);
// Stop keeping them.
int OffChatSocket_CancelReginsterOffMessage(const char* szUserID);
