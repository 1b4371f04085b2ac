#include "protocol/login/LoginSocket.h"

#include <memory>
#include <mutex>

namespace {

std::mutex g_lifeLock;     // Init, Uninit and ConnectServer, one at a time
std::mutex g_pointerLock;  // held only to copy or swap the pointer
std::shared_ptr<CLoginSocket> g_pLoginSocket;

std::shared_ptr<CLoginSocket> current() {
    std::lock_guard lock(g_pointerLock);
    return g_pLoginSocket;
}

// Takes the client out of the global and stops it: no report reaches the callback after
// this returns. The object itself goes with its last reference.
void retire() {
    std::shared_ptr<CLoginSocket> old;
    {
        std::lock_guard lock(g_pointerLock);
        old.swap(g_pLoginSocket);
    }
    if (old) {
        old->SetCallback(nullptr);
        old->CloseAll();
    }
}

}  // namespace

int LoginSocket_Init() {
    std::lock_guard life(g_lifeLock);
    retire();
    auto fresh = std::make_shared<CLoginSocket>();
    std::lock_guard lock(g_pointerLock);
    g_pLoginSocket = std::move(fresh);
    return 0;
}

int LoginSocket_Uninit() {
    std::lock_guard life(g_lifeLock);
    retire();
    return 0;
}

int LoginSocket_SetCallback(SocketMessageCallback lpSocketMessage) {
    const std::shared_ptr<CLoginSocket> client = current();
    if (!client) return -1;
    client->SetCallback(lpSocketMessage);
    return 0;
}

int LoginSocket_ConnectServer(const char* szIP, int nPort) {
    std::lock_guard life(g_lifeLock);
    const std::shared_ptr<CLoginSocket> client = current();
    if (!client) return -1;
    return client->ConnectServer(szIP, nPort) ? 0 : -1;
}

void LoginSocket_SetLoginInfo(const char* szServerType, const char* szUser, const char* szPassword,
                              int nClientType, const char* szHDSerial, const char* szReferrerID) {
    if (const std::shared_ptr<CLoginSocket> client = current())
        client->SetLoginInfo(szServerType, szUser, szPassword, nClientType, szHDSerial, szReferrerID);
}

void LoginSocket_Login() {
    if (const std::shared_ptr<CLoginSocket> client = current()) client->Login();
}

int LoginSocket_GetLoginResult(_TLoginResult* pResult) {
    const std::shared_ptr<CLoginSocket> client = current();
    if (!client || pResult == nullptr) return 0;
    client->GetLoginResult(pResult);
    return 1;
}
