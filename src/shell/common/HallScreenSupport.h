#pragma once
// What the two hall screens (the room hall and the debate hall) do alike: hiding the bars before
// a push, pushing a screen made by name, the network notice, and the parts of the automatic
// sign-in's answer that do not depend on the hall. Main thread.

#include "core/session/UserStatus.h"

#include <memory>
#include <string>

namespace platform::ui {
class AlertViewDelegate;
class ViewController;
}  // namespace platform::ui

namespace hallscreen {

// Hides the hang-up and info bars at once, and the root's custom tab and tab bar.
void hideBarsForPush();

// hideBarsForPush, then pushes the screen registered as name (with the bottom bar hidden) on
// from's navigation controller; nothing when no such screen is registered.
void pushScreenNamed(platform::ui::ViewController& from, const std::string& name);

// Nothing on Wi-Fi; otherwise an alert with noNetwork (no network) or mobileNetwork.
void showNetworkNotice(const std::shared_ptr<platform::ui::AlertViewDelegate>& delegate, const char* noNetwork,
                       const char* mobileNetwork);

// A signed-in registered (not guest) user: the unread offline messages in the store are posted
// as "offchat.new.message" when there are any.
void postUnreadOfflineMessages(const UserStatus::Session& session);

// The toast for a failed automatic sign-in's code (none for codes without one).
void toastAutoLoginFailure(int code);

}  // namespace hallscreen
