#pragma once
// The one offline-message manager, as far as the login needs it: it connects the
// offline-message client to its server, signs a user in and keeps the channel alive, and
// asks the server to keep (or stop keeping) a user's offline messages. Arrivals are taken
// off the client's thread onto the manager's own serial queue and released there.
//
// Main thread, but for isConnected() and style(), which any thread may read.

#include "protocol/base/MsgHead.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace platform {
class OperationQueue;
class Timer;
}  // namespace platform

class OffChatSocketManager {
public:
    static constexpr int kDefaultPort = 6000;
    static constexpr int kHeartBeatSeconds = 20;
    static constexpr int kReconnectSeconds = 10;

    static OffChatSocketManager& shareManager();

    // The server the manager connects to (the default port is 6000).
    static void setServerAddress(std::string ip, int port = kDefaultPort);
    static std::string serverIp();
    static int serverPort();

    bool isConnected() const { return m_connected.load(std::memory_order_acquire); }
    // 1: arrivals are for the local offline-message tables; 0: for the open chat screens.
    int style() const { return m_style.load(std::memory_order_acquire); }
    void setStyle(int style) { m_style.store(style, std::memory_order_release); }

    // Makes a new client and connects it (blocking). On failure a reconnect is tried every
    // 10 seconds until a connect succeeds or disConnect() is called.
    void connectToServer();
    // When connected: signs the user in and sends a heartbeat every 20 seconds.
    void loginWithUID(int32_t userId);
    // When connected: keep / stop keeping the user's offline messages.
    void ReginsterOffMessage(const std::string& userId);
    void CancelReginsterOffMessage(const std::string& userId);
    // Stops the timers and, when connected, deletes the client.
    void disConnect();

    // The callback registered with the client: queues the report and returns.
    static void OffChatSocketMessageProc(int nMessage, int nArg0, int nArg1, void* pObject);

    OffChatSocketManager(const OffChatSocketManager&) = delete;
    OffChatSocketManager& operator=(const OffChatSocketManager&) = delete;

private:
    OffChatSocketManager();
    void stopTimer(std::shared_ptr<platform::Timer>& timer);

    std::atomic<bool> m_connected{false};
    std::atomic<int> m_style{0};
    std::shared_ptr<platform::Timer> m_heartBeatTimer;
    std::shared_ptr<platform::Timer> m_reconnectTimer;
    std::unique_ptr<platform::OperationQueue> m_queue;
};
