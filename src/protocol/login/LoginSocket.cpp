/*
 * Puts plain functions in front of one process-wide login client kept in a holder. The functions
 * that use the client pass the holder a lambda to run on it and a fallback value to return when
 * there is none. Connecting takes the holder's exclusive call, because it must not overlap with
 * Init or Uninit replacing the client.
 */
#include "protocol/login/LoginSocket.h"

#include "protocol/base/ClientHolder.h"

namespace {

ClientHolder<CLoginSocket> g_loginSocket(
    [](CLoginSocket& client) {
        // The callback is removed before the close, so that closing the old client does not report
        // to its receiver.
        client.SetCallback(nullptr);
        client.CloseAll();
    },
    [](CLoginSocket& client) { client.AbandonConnect(); });

}  // namespace

int LoginSocket_Init() {
    g_loginSocket.replace();
    return 0;
}

int LoginSocket_Uninit() {
    g_loginSocket.retire();
    return 0;
}

int LoginSocket_SetCallback(SocketMessageCallback lpSocketMessage) {
    return g_loginSocket.call(-1, [&](CLoginSocket& client) {
        client.SetCallback(lpSocketMessage);
        return 0;
    });
}

int LoginSocket_ConnectServer(const char* szIP, int nPort) {
    return g_loginSocket.callExclusive(
        -1, [&](CLoginSocket& client) { return client.ConnectServer(szIP, nPort) ? 0 : -1; });
}

void LoginSocket_SetLoginInfo(const char* szServerType, const char* szUser, const char* szPassword, int nClientType,
                              const char* szHDSerial, const char* szReferrerID) {
    g_loginSocket.call(0, [&](CLoginSocket& client) {
        client.SetLoginInfo(szServerType, szUser, szPassword, nClientType, szHDSerial, szReferrerID);
        return 0;
    });
}

void LoginSocket_Login() {
    g_loginSocket.call(0, [](CLoginSocket& client) {
        client.Login();
        return 0;
    });
}

int LoginSocket_GetLoginResult(_TLoginResult* pResult) {
    if (pResult == nullptr) return 0;
    return g_loginSocket.call(0, [&](CLoginSocket& client) {
        client.GetLoginResult(pResult);
        return 1;
    });
}
