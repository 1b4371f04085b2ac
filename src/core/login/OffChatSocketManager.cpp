#include "core/login/OffChatSocketManager.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "protocol/offline/COffChatSocket.h"
#include "protocol/offline/OffChatSocket.h"

#include <chrono>

namespace {

struct Address {
    std::mutex mutex;
    std::string ip = "offmsg.corvina.cn";
    int port = OffChatSocketManager::kDefaultPort;
};

Address& address() {
    static Address* a = new Address();  // outlives static destruction
    return *a;
}

// Releases a record the client handed over, by the type its code carries.
void release(int nMessage, void* pObject) {
    if (pObject == nullptr) return;
    if (!FreeOffChatRecord(nMessage, pObject))
        platform::logf("OffChatSocketManager: record of code {} not released", nMessage);
}

}  // namespace

OffChatSocketManager& OffChatSocketManager::shareManager() {
    static OffChatSocketManager* manager = new OffChatSocketManager();  // never freed
    return *manager;
}

OffChatSocketManager::OffChatSocketManager() : m_queue(std::make_unique<platform::OperationQueue>(1)) {
    m_queue->setName("OffChatSocketManager");
}

void OffChatSocketManager::setServerAddress(std::string ip, int port) {
    std::lock_guard lock(address().mutex);
    address().ip = std::move(ip);
    address().port = port;
}

std::string OffChatSocketManager::serverIp() {
    std::lock_guard lock(address().mutex);
    return address().ip;
}

int OffChatSocketManager::serverPort() {
    std::lock_guard lock(address().mutex);
    return address().port;
}

void OffChatSocketManager::OffChatSocketMessageProc(int nMessage, int nArg0, int nArg1, void* pObject) {
    shareManager().m_queue->addOperation([nMessage, nArg0, nArg1, pObject] {
        platform::logf("OffChatSocketMessage: {}, {}, {}", nMessage, nArg0, nArg1);
        release(nMessage, pObject);
    });
}

void OffChatSocketManager::stopTimer(std::shared_ptr<platform::Timer>& timer) {
    if (timer) timer->invalidate();
    timer.reset();
}

void OffChatSocketManager::connectToServer() {
    OffChatSocket_Init();
    OffChatSocket_SetCallback(&OffChatSocketManager::OffChatSocketMessageProc);
    if (OffChatSocket_ConnectServer(serverIp().c_str(), serverPort()) == 0) {
        m_connected.store(true, std::memory_order_release);
        stopTimer(m_reconnectTimer);
        platform::log("OffChatSocketManager connectToServer success");
        return;
    }
    m_connected.store(false, std::memory_order_release);
    platform::log("OffChatSocketManager connectToServer failed");
    stopTimer(m_reconnectTimer);
    m_reconnectTimer = platform::RunLoop::main().scheduleTimer(
        std::chrono::seconds(kReconnectSeconds), false, [this](platform::Timer&) {
            m_reconnectTimer.reset();
            if (!isConnected()) connectToServer();
        });
}

void OffChatSocketManager::loginWithUID(int32_t userId) {
    if (!isConnected()) return;
    OffChatSocket_LoginWithUID(userId);
    stopTimer(m_heartBeatTimer);
    m_heartBeatTimer = platform::RunLoop::main().scheduleTimer(std::chrono::seconds(kHeartBeatSeconds), true,
                                                               [](platform::Timer&) { OffChatSocket_SendHeartBeat(); });
}

void OffChatSocketManager::ReginsterOffMessage(const std::string& userId) {
    if (isConnected()) OffChatSocket_ReginsterOffMessage(userId.c_str());
}

void OffChatSocketManager::CancelReginsterOffMessage(const std::string& userId) {
    if (isConnected()) OffChatSocket_CancelReginsterOffMessage(userId.c_str());
}

void OffChatSocketManager::disConnect() {
    stopTimer(m_reconnectTimer);
    if (!isConnected()) return;
    stopTimer(m_heartBeatTimer);
    OffChatSocket_Uninit();
    m_connected.store(false, std::memory_order_release);
}
