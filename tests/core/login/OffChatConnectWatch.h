#pragma once
// Counts the offline-message manager's connects by the thread that makes them: connecting
// blocks, so the main thread must never be the one.

#include "core/login/OffChatSocketManager.h"
#include "platform/foundation/RunLoop.h"

#include <atomic>
#include <optional>
#include <string>

class OffChatConnectWatch {
public:
    OffChatConnectWatch()
        : m_token(OffChatSocketManager::shareManager().addSockStateObserver(
              [this](const std::optional<std::string>&, const std::optional<std::string>& now) {
                  if (now != std::optional<std::string>(OffChatSocketManager::kConnecting)) return;
                  ++(platform::RunLoop::isMainThread() ? m_onMain : m_elsewhere);
              })) {}
    ~OffChatConnectWatch() { OffChatSocketManager::shareManager().removeSockStateObserver(m_token); }
    OffChatConnectWatch(const OffChatConnectWatch&) = delete;
    OffChatConnectWatch& operator=(const OffChatConnectWatch&) = delete;

    int onMain() const { return m_onMain.load(); }
    int elsewhere() const { return m_elsewhere.load(); }

private:
    std::atomic<int> m_onMain{0};
    std::atomic<int> m_elsewhere{0};
    uint64_t m_token;
};
