#pragma once
// The hall's automatic login: the last saved login, a saved guest account younger than five
// days, or an account the web server hands out (a trial account is offered in a popup first);
// on success the unread offline messages are reported and a new user is taken into a room on the
// very first launch. It is the delegate of the login driver. Owned by the hall
// (HallViewControl::signIn()), which it never outlives; the driver and the web call reach it
// through the hall's share.
//
// Threads: main thread only (checked on the entry points); the login itself runs on a global
// queue and its result comes back on the main thread.

#include "core/login/AutoLoginDelegate.h"
#include "platform/http/Http.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform::ui {
class Popup;
}  // namespace platform::ui

class HallViewControl;

class HallSignIn final : public AutoLoginDelegate {
public:
    explicit HallSignIn(HallViewControl& screen);
    ~HallSignIn() override;
    HallSignIn(const HallSignIn&) = delete;
    HallSignIn& operator=(const HallSignIn&) = delete;

    void autoLogin();
    void getUserAccountFromNet();
    void autoLoginSuccess() override;
    void autoLoginFailed(int code) override;

    // The trial-account popup while it is shown.
    const std::shared_ptr<platform::ui::Popup>& accountPopup() const { return m_accountPopup; }

    // The first-launch room index: (random + seconds) as a wrapping unsigned 32-bit sum, modulo
    // the count: always in [0, count); -1 for an empty list.
    static int32_t firstRoomIndex(uint32_t random, int64_t seconds, int32_t count);

private:
    // Logs in on a global queue; the result comes back on the main thread.
    void loginInBackground(const std::string& name, const std::string& password, bool guest);
    // `reply` read on the HTTP client's worker.
    void accountReply(bool ok, int status, platform::http::JsonReply reply, const std::string& error);
    void offerTrialAccount(const std::string& userId, const std::string& password, const std::string& nickname);
    void declineTrialAccount();

    HallViewControl& m_screen;
    std::shared_ptr<platform::ui::Popup> m_accountPopup;
    std::shared_ptr<void> m_accountCall;
};
