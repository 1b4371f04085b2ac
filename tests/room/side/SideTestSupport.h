#pragma once
// What the side-action and report tests read off the screen: the toasts and alerts in the
// application's alert window, and stand-ins for the recharge screen and the trial popup.

#include "platform/foundation/RunLoop.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controllers/ViewController.h"
#include "shell/INewAccountChangePwdView.h"
#include "shell/IRechargeView.h"
#include "shell/ScreenRegistry.h"

#include <memory>
#include <string>
#include <vector>

namespace sidetest {

inline std::vector<std::shared_ptr<platform::ui::Toast>> toasts() {
    std::vector<std::shared_ptr<platform::ui::Toast>> out;
    auto window = platform::ui::Application::sharedApplication().alertWindow();
    if (!window) return out;
    for (const auto& v : window->subviews())
        if (auto toast = std::dynamic_pointer_cast<platform::ui::Toast>(v)) out.push_back(toast);
    return out;
}

inline std::vector<std::string> toastTexts() {
    std::vector<std::string> out;
    for (const auto& t : toasts()) out.push_back(t->text());
    return out;
}

inline std::vector<std::string> alertTitles() {
    std::vector<std::string> out;
    auto window = platform::ui::Application::sharedApplication().alertWindow();
    if (!window) return out;
    for (const auto& v : window->subviews())
        if (auto alert = std::dynamic_pointer_cast<platform::ui::AlertView>(v)) out.push_back(alert->title());
    return out;
}

// The recharge screen: records how it was opened and what it loaded.
class RechargeStandIn : public platform::ui::ViewController, public IRechargeView {
public:
    void setIsFromMenuView(bool v) override { fromMenu = v; }
    void setIsFromRoom(bool v) override { fromRoom = v; }
    void setCustomTitle(const std::string& t) override { customTitle = t; }
    void loadRechargeWeb(const std::string& url) override { loads.push_back(url); }
    bool fromMenu = false, fromRoom = false;
    std::string customTitle;
    std::vector<std::string> loads;
};

// The trial account's password popup: keeps its two blocks.
class ChangePwdStandIn : public platform::ui::View, public INewAccountChangePwdView {
public:
    using platform::ui::View::View;
    void setUseAccountBlock(Block b) override { useAccount = std::move(b); }
    void setCancelBlock(Block b) override { cancel = std::move(b); }
    Block useAccount, cancel;
};

inline void registerStandIns() {
    ScreenRegistry::registerViewController("RechargeView", [] { return std::make_shared<RechargeStandIn>(); });
    ScreenRegistry::registerView("NewAccountChangePwdView", [](const platform::ui::Rect& frame) {
        return std::make_shared<ChangePwdStandIn>(frame);
    });
}

}  // namespace sidetest
