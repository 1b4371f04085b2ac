#pragma once
// Flat functions over the one global login client. Without a client they do nothing and
// return -1 (or 0 for GetLoginResult). A result of 0 means the request was handed over, not
// that it reached the server.
//
// The global is guarded: Init, Uninit and ConnectServer run one at a time, and the other
// functions work on a reference they take under the guard, so a call racing with Uninit on
// another thread never touches a freed client. Init and Uninit stop the old client's reports
// and wait for its receive thread before they return, so they must not be called from inside
// the callback.

#include "protocol/base/MsgHead.h"
#include "protocol/login/CLoginSocket.h"

// Deletes an existing client (as Uninit does), then makes a new one. 0.
int LoginSocket_Init();
// Deletes the client, if any. 0.
int LoginSocket_Uninit();
// 0; -1 without client.
int LoginSocket_SetCallback(SocketMessageCallback lpSocketMessage);
// 0 connected; -1 when the connect failed or there is no client.
int LoginSocket_ConnectServer(const char* szIP, int nPort);
void LoginSocket_SetLoginInfo(const char* szServerType, const char* szUser, const char* szPassword, int nClientType,
                              const char* szHDSerial, const char* szReferrerID);
void LoginSocket_Login();
// 1 when the record was copied; 0 without client (or without a record to copy into).
int LoginSocket_GetLoginResult(_TLoginResult* pResult);
