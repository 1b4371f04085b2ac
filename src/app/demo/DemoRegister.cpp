/*
 * Drives a phone registration from first screen to signed-in user by setting the text fields and
 * calling the button actions directly. run builds a navigation controller of its own and listens
 * for the success notification, then fillInScreens walks the three screens, using screenOnTop to
 * wait on the main run loop for each next one. Only after success does run copy the web server's
 * registration requests and the new user's id and name into the members.
 */
#include "app/demo/DemoRegister.h"
#include "app/SoloWindow.h"
#include "app/demo/DemoCamera.h"

#include "account/register/PhoneRegisterViewController.h"
#include "account/register/SetPasswordViewController.h"
#include "account/register/textRegisterViewController.h"
#include "app/demo/DemoPeers.h"
#include "core/login/OffChatSocketManager.h"
#include "core/session/UserStatus.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/controllers/NavigationController.h"
#include "shell/ScreenRegistry.h"
#include "shell/ShellNotifications.h"
#include "shell/common/ViewControllerCustom.h"

#include <fmt/format.h>

namespace {

// The screen of class `Screen` once it is on top of `navigation`; null when none came within
// `timeout` or `stopped` said so.
template <typename Screen>
std::shared_ptr<Screen> screenOnTop(platform::ui::NavigationController& navigation, std::chrono::milliseconds timeout,
                                    const std::function<bool()>& stopped) {
    std::shared_ptr<Screen> screen;
    platform::RunLoop::main().runUntil(
        [&] {
            // Reassigned on every poll, so a screen of another class on top leaves it null, and a
            // timeout returns null.
            screen = std::dynamic_pointer_cast<Screen>(navigation.topViewController());
            return screen != nullptr || stopped();
        },
        timeout);
    // The wait also ends on a stop, so stopped is asked again: a screen that arrived meanwhile is
    // not handed on.
    return stopped() ? nullptr : screen;
}

// "action sign" of every registration request the web server received, in order.
std::vector<std::string> registrationRequests(const DemoPeers& peers) {
    std::vector<std::string> out;
    for (const auto& r : peers.web().requests()) {
        if (r.path != peers::RegisterRoutes::kPath) continue;
        // A missing sign and an empty one both read "(no sign)"; a request with neither action nor
        // sign gives "? (no sign)".
        const std::string sign = r.queryValue("sign").value_or("");
        out.push_back(
            fmt::format("{} {}", r.queryValue("action").value_or("?"), sign.empty() ? "(no sign)" : "sign " + sign));
    }
    return out;
}

// The three registration screens filled in as a person fills them (the phone number, the SMS
// code, the password), each moving on to the next; false (with the reason) when one did not
// come.
bool fillInScreens(platform::ui::NavigationController& navigation, std::chrono::milliseconds timeout,
                   const std::function<bool()>& stopped, std::string& error) {
    auto phone = std::dynamic_pointer_cast<PhoneRegisterViewController>(
        ScreenRegistry::makeViewController("PhoneRegisterViewController"));
    if (!phone) {
        error = "no phone registration screen is registered";
        return false;
    }
    navigation.pushViewControllerAnimated(phone, false);
    phone->phoneNumText()->setText(DemoRegister::kPhone);
    // Snapped after the text is set and before the button action, which leads on to the next
    // screen.
    DemoCamera::snap(phone->className());
    phone->nextStepButtonAction();
    const auto code = screenOnTop<textRegisterViewController>(navigation, timeout, stopped);
    if (!code) {
        error = "the code screen did not open";
        return false;
    }
    code->registerNumber()->setText(DemoRegister::kCode);
    DemoCamera::snap(code->className());
    code->nextStepButtonAction();
    const auto password = screenOnTop<SetPasswordViewController>(navigation, timeout, stopped);
    if (!password) {
        error = "the password screen did not open";
        return false;
    }
    password->enterPassword()->setText(DemoRegister::kPassword);
    DemoCamera::snap(password->className());
    // True means only that the last action was called; its outcome reaches run through the
    // notification.
    password->finishRegisterAction();
    return true;
}

}  // namespace

// Each wait gets the full timeout: two for screens and one for the sign-in, so 10 s can add up to
// 30 s.
bool DemoRegister::run(const DemoPeers& peers, std::chrono::milliseconds timeout, const std::function<bool()>& stopped,
                       std::string& error) {
    auto& loop = platform::RunLoop::main();
    auto root = std::make_shared<platform::ui::ViewController>();
    auto navigation = platform::ui::NavigationController::initWithRootViewController(root);
    custom::applyStandardBarStyle(*navigation);  // the program's bar
    const SoloWindow solo(navigation);
    bool registered = false;
    auto& center = platform::NotificationCenter::defaultCenter();
    // Added before the screens are driven, so that an early success is not missed.
    const auto token = center.addObserver(notification::kRegisteSuccess, this,
                                          [&](const platform::Notification&) { registered = true; });
    // The observer writes to the local `registered` by reference, so it must be removed on every
    // return, including the early one below. Declared later, cleanup is destroyed first.
    struct Cleanup {
        platform::NotificationCenter::Token token;
        ~Cleanup() { platform::NotificationCenter::defaultCenter().removeObserver(token); }
    } cleanup{token};

    if (!fillInScreens(*navigation, timeout, stopped, error)) return false;
    // Also true when stopped, hence the second check below.
    const bool done = loop.runUntil([&] { return registered || stopped(); }, timeout);
    auto& offline = OffChatSocketManager::shareManager();
    // Done before the outcome is judged, so a timeout or a stop at this point disconnects too.
    offline.disConnect();
    offline.waitUntilEventsHandled();
    if (!done || stopped()) {
        error = "the registration did not end signed in";
        return false;
    }
    // Appended, not replaced: a second successful run would add to the first one's lines.
    for (auto& request : registrationRequests(peers)) m_requests.push_back(std::move(request));
    auto status = UserStatus::getGlobalUserStatus();
    m_user = fmt::format("user {} \"{}\"", status->userid().value_or("?"), status->username().value_or("?"));
    return true;
}
