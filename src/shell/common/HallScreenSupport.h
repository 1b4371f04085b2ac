#pragma once
// What the two hall screens (the room hall and the debate hall) do alike: hiding the bars before
// a push, pushing a screen made by name, the network notice, and the parts of the automatic
// sign-in's answer that do not depend on the hall. Main thread.

#include "core/session/UserStatus.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/controllers/ViewController.h"

#include <memory>
#include <string>

namespace platform::ui {
class AlertViewDelegate;
}  // namespace platform::ui

namespace hallscreen {

// The hall's navigation bar colour and, at its left, the button that opens the side menu.
void setUpHallBar(platform::ui::ViewController& screen);

// Registers handler of screen (held weakly) for the notification name. A repeated registration
// replaces the earlier one: one delivery per post.
template <class Screen>
void observe(Screen& screen, const char* name, void (Screen::*handler)(const platform::Notification&)) {
    auto& center = platform::NotificationCenter::defaultCenter();
    center.removeObserversOf(&screen, name);
    std::weak_ptr<platform::ui::ViewController> weak = screen.weak_from_this();
    center.addObserver(name, &screen, [weak, handler](const platform::Notification& n) {
        if (auto self = std::static_pointer_cast<Screen>(weak.lock())) ((*self).*handler)(n);
    });
}

// Hides the hang-up and info bars at once, and the root's custom tab and tab bar.
void hideBarsForPush();

// hideBarsForPush, then pushes the screen registered as name (with the bottom bar hidden) on
// from's navigation controller; nothing when no such screen is registered.
void pushScreenNamed(platform::ui::ViewController& from, const std::string& name);

// Nothing on Wi-Fi; otherwise an alert with noNetwork (no network) or mobileNetwork.
void showNetworkNotice(const std::shared_ptr<platform::ui::AlertViewDelegate>& delegate, const char* noNetwork,
                       const char* mobileNetwork);

// After a sign-in: the unread offline messages in the store of a signed-in registered (not
// guest) user, else none, posted as "offchat.new.message" (none included, so that the badge
// drops the count of an account signed in before).
void postUnreadOfflineMessages(const UserStatus::Session& session);

// The toast for a failed automatic sign-in's code (none for codes without one).
void toastAutoLoginFailure(int code);

}  // namespace hallscreen
