#include "shell/bars/JBInfoBarManager.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "shell/bars/HangupBar.h"
#include "shell/bars/JBInfoBar.h"

#include <mutex>

JBInfoBarManager& JBInfoBarManager::sharedManager() {
    static std::mutex mutex;
    static JBInfoBarManager* manager = nullptr;  // lives as long as the program
    std::lock_guard lock(mutex);
    if (!manager) manager = new JBInfoBarManager();
    return *manager;
}

void JBInfoBarManager::initInfoBarWithFrame(const platform::ui::Rect& frame) {
    if (m_infoBar) m_infoBar->removeFromSuperview();
    if (m_hangupBar) m_hangupBar->removeFromSuperview();
    m_infoBar = JBInfoBar::initWithFrame(frame);
    m_hangupBar = HangupBar::initWithFrame(frame);
}

void JBInfoBarManager::killMsgBarTimer() {
    if (m_msgbarTimer) m_msgbarTimer->invalidate();
    m_msgbarTimer.reset();
}

void JBInfoBarManager::showInfoBarWithMessageIconURLRoomID(const std::optional<std::string>& message,
                                                           const std::optional<std::string>& iconURL, int roomID) {
    if (!m_infoBar) return;
    m_infoBar->showBarWithMessageIconURLRoomID(message, iconURL, roomID);
    killMsgBarTimer();
    m_msgbarTimer = platform::RunLoop::main().scheduleTimer(
        platform::secondsToNanos(kInfoBarSeconds), false,
        [](platform::Timer&) { JBInfoBarManager::sharedManager().hideInfoBar(); });
}

void JBInfoBarManager::hideInfoBar() { hideInfoBarWithMessage(std::nullopt); }

void JBInfoBarManager::hideInfoBarWithMessage(const std::optional<std::string>& message) {
    killMsgBarTimer();
    if (m_infoBar) m_infoBar->hideBarWithMessage(message);
}

void JBInfoBarManager::hideInfoBarAtOnce() {
    killMsgBarTimer();
    if (m_infoBar) m_infoBar->hideBarAtOnce();
}

void JBInfoBarManager::showHangupInfoBarRoomNameRoomID(const std::optional<std::string>& iconURL,
                                                       const std::string& roomName, int roomID) {
    if (!m_hangupBar) return;
    m_hangupBar->showHangupBarRoomNameRoomID(iconURL, roomName, roomID);
}

void JBInfoBarManager::hideHangupBarAtOnce() {
    if (m_hangupBar) m_hangupBar->hideBarAtOnce();
}

void JBInfoBarManager::reset() {
    killMsgBarTimer();
    if (m_infoBar) m_infoBar->removeFromSuperview();
    if (m_hangupBar) m_hangupBar->removeFromSuperview();
    m_infoBar.reset();
    m_hangupBar.reset();
}
