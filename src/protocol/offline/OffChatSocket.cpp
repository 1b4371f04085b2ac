#include "protocol/offline/OffChatSocket.h"

#include "platform/foundation/Log.h"

#include <cstring>
#include <memory>
#include <mutex>

namespace {

std::mutex g_lifeLock;     // Init, Uninit and ConnectServer, one at a time
std::mutex g_pointerLock;  // held only to copy or swap the pointer
std::shared_ptr<COffChatSocket> g_pOffChatSocket;

std::shared_ptr<COffChatSocket> current() {
    std::lock_guard lock(g_pointerLock);
    return g_pOffChatSocket;
}

// Takes the client out of the global and stops it; the object goes with its last reference.
// True when there was one.
bool retire() {
    std::shared_ptr<COffChatSocket> old;
    {
        std::lock_guard lock(g_pointerLock);
        old.swap(g_pOffChatSocket);
    }
    if (!old) return false;
    old->Stop();
    return true;
}

}  // namespace

int OffChatSocket_Init() {
    std::lock_guard life(g_lifeLock);
    retire();
    auto fresh = std::make_shared<COffChatSocket>();
    std::lock_guard lock(g_pointerLock);
    g_pOffChatSocket = std::move(fresh);
    return 0;
}

int OffChatSocket_Uninit() {
    platform::log("COffChatSocket Uninit");
    {
        std::lock_guard life(g_lifeLock);
        if (current()) platform::log("delete g_pOffChatSocket");
        retire();
    }
    platform::log("COffChatSocket end");
    return 0;
}

int OffChatSocket_SetCallback(SocketMessageCallback lpSocketMessage) {
    const std::shared_ptr<COffChatSocket> client = current();
    if (!client) return -1;
    client->SetCallback(lpSocketMessage);
    return 0;
}

int OffChatSocket_ConnectServer(const char* szIP, int nPort) {
    platform::log("OffChatSocket_ConnectServer\r");
    std::lock_guard life(g_lifeLock);
    const std::shared_ptr<COffChatSocket> client = current();
    if (!client) return -1;
    platform::log("g_pOffChatSocket != NULL\r");
    const char* address = szIP != nullptr && ::strnlen(szIP, 128) < 128 ? szIP : "";
    return client->ConnectServer(address, nPort) ? 0 : -1;
}

void OffChatSocket_LoginWithUID(int nUserID) {
    if (const std::shared_ptr<COffChatSocket> client = current()) client->LoginWithUID(nUserID);
}

int OffChatSocket_SendChatMessage(const _TChatFontInfo& chatInfo, _TOffMsgTail tail, int nSerialNumber) {
    const std::shared_ptr<COffChatSocket> client = current();
    if (!client) return -1;
    client->SendChatMessage(chatInfo, tail, nSerialNumber);
    return 0;
}

int OffChatSocket_SendStatusMessage(const char* szQuery) {
    const std::shared_ptr<COffChatSocket> client = current();
    if (!client) return -1;
    client->SendStatusMessage(szQuery);
    return 0;
}

int OffChatSocket_SendHeartBeat() {
    const std::shared_ptr<COffChatSocket> client = current();
    if (!client) return -1;
    client->SendHeartBeat();
    return 0;
}

int OffChatSocket_ReginsterOffMessage(const char* szUserID) {
    const std::shared_ptr<COffChatSocket> client = current();
    if (!client) return -1;
    client->ReginsterOffMessage(szUserID, '1');
    return 0;
}

int OffChatSocket_CancelReginsterOffMessage(const char* szUserID) {
    const std::shared_ptr<COffChatSocket> client = current();
    if (!client) return -1;
    client->ReginsterOffMessage(szUserID, '0');
    return 0;
}
