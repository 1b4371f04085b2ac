#pragma once
// The one manager of the information bar and the hang-up bar. The start-up makes both bars
// once (initInfoBarWithFrame) and inserts them into the tab bar controller's view below the
// bottom tab bar; screens show and hide them through the manager. A shown information bar
// hides itself (slowly) 10 seconds after its last show. Main thread, but sharedManager(),
// which any thread may call.

#include "platform/ui/views/Geometry.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class Timer;
}  // namespace platform

class HangupBar;
class JBInfoBar;

class JBInfoBarManager {
public:
    static constexpr double kInfoBarSeconds = 10;

    static JBInfoBarManager& sharedManager();

    // Removes and drops any earlier bars, then makes both with `frame` (added to no view).
    void initInfoBarWithFrame(const platform::ui::Rect& frame);
    const std::shared_ptr<JBInfoBar>& infoBar() const { return m_infoBar; }
    const std::shared_ptr<HangupBar>& hangupBar() const { return m_hangupBar; }
    const std::shared_ptr<platform::Timer>& msgbarTimer() const { return m_msgbarTimer; }

    // Shows the information bar and (re)starts its 10-second hide.
    void showInfoBarWithMessageIconURLRoomID(const std::optional<std::string>& message,
                                             const std::optional<std::string>& iconURL, int roomID);
    void hideInfoBar();
    void hideInfoBarWithMessage(const std::optional<std::string>& message);
    void hideInfoBarAtOnce();
    void killMsgBarTimer();
    // Nothing before initInfoBarWithFrame.
    void showHangupInfoBarRoomNameRoomID(const std::optional<std::string>& iconURL, const std::string& roomName,
                                         int roomID);
    void hideHangupBarAtOnce();

    // Drops both bars and the timer (tests).
    void reset();

    JBInfoBarManager(const JBInfoBarManager&) = delete;
    JBInfoBarManager& operator=(const JBInfoBarManager&) = delete;

private:
    JBInfoBarManager() = default;

    std::shared_ptr<JBInfoBar> m_infoBar;
    std::shared_ptr<HangupBar> m_hangupBar;
    std::shared_ptr<platform::Timer> m_msgbarTimer;
};
