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

bool DemoRegister::run(const DemoPeers& peers, std::chrono::milliseconds timeout, const std::function<bool()>& stopped,
                       std::string& error) {
    auto& loop = platform::RunLoop::main();
    auto root = std::make_shared<platform::ui::ViewController>();
    auto navigation = platform::ui::NavigationController::initWithRootViewController(root);
    custom::applyStandardBarStyle(*navigation);  // the program's bar
    const SoloWindow solo(navigation);
    bool registered = false;
    auto& center = platform::NotificationCenter::defaultCenter();
    const auto token = center.addObserver(notification::kRegisteSuccess, this,
                                          [&](const platform::Notification&) { registered = true; });
    struct Cleanup {
        platform::NotificationCenter::Token token;
        ~Cleanup() { platform::NotificationCenter::defaultCenter().removeObserver(token); }
    } cleanup{token};

    auto phone = std::dynamic_pointer_cast<PhoneRegisterViewController>(
        ScreenRegistry::makeViewController("PhoneRegisterViewController"));
    if (!phone) {
        error = "no phone registration screen is registered";
        return false;
    }
    navigation->pushViewControllerAnimated(phone, false);
    phone->phoneNumText()->setText(kPhone);
    DemoCamera::snap(phone->className());
    phone->nextStepButtonAction();
    std::shared_ptr<textRegisterViewController> code;
    if (!loop.runUntil(
            [&] {
                code = std::dynamic_pointer_cast<textRegisterViewController>(navigation->topViewController());
                return code != nullptr || stopped();
            },
            timeout) ||
        stopped()) {
        error = "the code screen did not open";
        return false;
    }
    code->registerNumber()->setText(kCode);
    DemoCamera::snap(code->className());
    code->nextStepButtonAction();
    std::shared_ptr<SetPasswordViewController> password;
    if (!loop.runUntil(
            [&] {
                password = std::dynamic_pointer_cast<SetPasswordViewController>(navigation->topViewController());
                return password != nullptr || stopped();
            },
            timeout) ||
        stopped()) {
        error = "the password screen did not open";
        return false;
    }
    password->enterPassword()->setText(kPassword);
    DemoCamera::snap(password->className());
    password->finishRegisterAction();
    const bool done = loop.runUntil([&] { return registered || stopped(); }, timeout);
    auto& offline = OffChatSocketManager::shareManager();
    offline.disConnect();
    offline.waitUntilEventsHandled();
    if (!done || stopped()) {
        error = "the registration did not end signed in";
        return false;
    }
    for (const auto& r : peers.web().requests()) {
        if (r.path != peers::RegisterRoutes::kPath) continue;
        const std::string sign = r.queryValue("sign").value_or("");
        m_requests.push_back(
            fmt::format("{} {}", r.queryValue("action").value_or("?"), sign.empty() ? "(no sign)" : "sign " + sign));
    }
    auto status = UserStatus::getGlobalUserStatus();
    m_user = fmt::format("user {} \"{}\"", status->userid().value_or("?"), status->username().value_or("?"));
    return true;
}
