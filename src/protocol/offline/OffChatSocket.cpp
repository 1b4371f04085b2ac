/*
 * Keeps one COffChatSocket in a global holder and turns each flat function into a call on it. Init
 * puts a client in the holder and Uninit retires it; between the two, requests go through forward,
 * which yields -1 when the holder is empty. Connecting uses the holder's exclusive call instead,
 * and sending chat makes its own call because it has a second reason to fail.
 */
#include "protocol/offline/OffChatSocket.h"

#include "platform/foundation/Log.h"
#include "protocol/base/ClientHolder.h"

#include <cstring>

namespace {

ClientHolder<COffChatSocket> g_offChatSocket([](COffChatSocket& client) { client.Stop(); },
                                             [](COffChatSocket& client) { client.AbandonConnect(); });

// `action` on the client: 0, or -1 without one.
template <typename Action>
int forward(Action&& action) {
    // The 0 says only that the action ran: the action's own result, if any, is dropped.
    return g_offChatSocket.call(-1, [&](COffChatSocket& client) {
        action(client);
        return 0;
    });
}

}  // namespace

int OffChatSocket_Init() {
    g_offChatSocket.replace();
    return 0;
}

int OffChatSocket_Uninit() {
    platform::log("COffChatSocket Uninit");
    // The test decides only whether the line is logged; retire runs either way.
    if (!g_offChatSocket.empty()) platform::log("delete g_pOffChatSocket");
    g_offChatSocket.retire();
    platform::log("COffChatSocket end");
    return 0;
}

void OffChatSocket_AbandonConnect() { g_offChatSocket.abandonConnect(); }

int OffChatSocket_SetCallback(SocketMessageCallback lpSocketMessage) {
    return forward([&](COffChatSocket& client) { client.SetCallback(lpSocketMessage); });
}

int OffChatSocket_ConnectServer(const char* szIP, int nPort) {
    platform::log("OffChatSocket_ConnectServer\r");
    return g_offChatSocket.callExclusive(-1, [&](COffChatSocket& client) {
        platform::log("g_pOffChatSocket != NULL\r");
        // strnlen reads at most 128 bytes, so an address without a terminator is not overrun. 127
        // characters pass; 128 or more, like null, become an empty address.
        const char* address = szIP != nullptr && ::strnlen(szIP, 128) < 128 ? szIP : "";
        return client.ConnectServer(address, nPort) ? 0 : -1;
    });
}

void OffChatSocket_LoginWithUID(int nUserID) {
    forward([&](COffChatSocket& client) { client.LoginWithUID(nUserID); });
}

int OffChatSocket_SendChatMessage(const _TChatFontInfo& chatInfo, _TOffMsgTail tail, int nSerialNumber) {
    return g_offChatSocket.call(-1, [&](COffChatSocket& client) {
        // Tested inside the call, so the check and the send use the same client.
        if (!client.IsConnected()) return -1;
        client.SendChatMessage(chatInfo, tail, nSerialNumber);
        return 0;
    });
}

int OffChatSocket_SendStatusMessage(const char* szQuery) {
    return forward([&](COffChatSocket& client) { client.SendStatusMessage(szQuery); });
}

int OffChatSocket_SendHeartBeat() {
    return forward([](COffChatSocket& client) { client.SendHeartBeat(); });
}

int OffChatSocket_ReginsterOffMessage(const char* szUserID) {
    return forward([&](COffChatSocket& client) { client.ReginsterOffMessage(szUserID, '1'); });
}

int OffChatSocket_CancelReginsterOffMessage(const char* szUserID) {
    return forward([&](COffChatSocket& client) { client.ReginsterOffMessage(szUserID, '0'); });
}
