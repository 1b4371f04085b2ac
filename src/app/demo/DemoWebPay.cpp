#include "app/demo/DemoWebPay.h"
#include "app/SoloWindow.h"
#include "app/demo/DemoCamera.h"
#include "app/demo/DemoViews.h"

#include "account/password/ChangePasswordViewController.h"
#include "account/payment/RechargeView.h"
#include "app/demo/DemoPeers.h"
#include "core/session/UserStatus.h"
#include "core/web/ServiceKeys.h"
#include "platform/foundation/RunLoop.h"
#include "platform/http/Http.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/PopupPresenter.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/testing/UiTesting.h"
#include "shell/ScreenRegistry.h"
#include "shell/common/ViewControllerCustom.h"
#include "shell/views/PopupViewController.h"

#include <fmt/format.h>

using namespace platform::ui;

bool DemoWebPay::run(const DemoPeers& peers, std::chrono::milliseconds timeout, const std::function<bool()>& stopped,
                     std::string& error) {
    auto& loop = platform::RunLoop::main();
    auto navigation = NavigationController::initWithRootViewController(std::make_shared<ViewController>());
    custom::applyStandardBarStyle(*navigation);  // the program's bar
    const SoloWindow solo(navigation);

    auto recharge = std::dynamic_pointer_cast<RechargeView>(ScreenRegistry::makeViewController("RechargeView"));
    if (!recharge) {
        error = "no web payment screen is registered";
        return false;
    }
    navigation->pushViewControllerAnimated(recharge, false);
    recharge->setCustomTitle("充值");
    recharge->loadRechargeWeb(recharge->pageURL(ServiceKeys::kCoinsPage));
    loop.runUntil(
        [&] {
            return (!recharge->rechargeWeb()->isLoading() && !recharge->rechargeWeb()->links().empty()) || stopped();
        },
        timeout);
    if (stopped() || recharge->rechargeWeb()->links().empty()) {
        error = "the coins page did not load";
        return false;
    }
    DemoCamera::snap(recharge->className());
    peers::WebRequest page;  // the last request of the coins page: this screen's
    for (const auto& r : peers.web().requests())
        if (r.path == peers::PaymentPageRoutes::kCoinsPath) page = r;
    m_lines.push_back(fmt::format("coins page: useridx={} username={} masterid={}",
                                  page.queryValue("useridx").value_or(""), page.queryValue("username").value_or(""),
                                  page.queryValue("masterid").value_or("")));
    recharge->rechargeWeb()->tapLinkAtIndex(0);
    std::shared_ptr<PopupViewController> popup;
    loop.runUntil(
        [&] {
            popup = std::dynamic_pointer_cast<PopupViewController>(PopupPresenter::popupViewController(recharge));
            return popup != nullptr || stopped();
        },
        timeout);
    if (!popup) {
        error = "the payment showed no result";
        return false;
    }
    popup->view();
    m_lines.push_back(fmt::format("result address {}: popup \"{}\": {} [{}] [{}]", DemoPeers::kPaymentResult,
                                  popup->titleLabel()->text(), popup->messageLabel()->text(),
                                  popup->leftButton()->titleForState(ControlStates::Normal),
                                  popup->rightButton()->titleForState(ControlStates::Normal)));
    PopupPresenter::dismissPopupViewControllerWithAnimationType(recharge, PopupAnimationType::Fade);
    loop.runUntil([&] { return platform::http::runningRequests() == 0 || stopped(); }, timeout);

    auto change = std::dynamic_pointer_cast<ChangePasswordViewController>(
        ScreenRegistry::makeViewController("ChangePasswordViewController"));
    if (!change) {
        error = "no password-change screen is registered";
        return false;
    }
    navigation->pushViewControllerAnimated(change, false);
    loop.runOnce();
    const std::string held = UserStatus::getGlobalUserStatus()->password().value_or("");
    change->oldPasswordTextField()->setText(held);
    change->newPasswordTextField()->setText(kNewPassword);
    change->againNewPasswordTextField()->setText(kNewPassword);
    demoviews::dismissToasts();
    change->makeSureAction();
    std::string answer;
    loop.runUntil(
        [&] {
            for (const auto& v : UiTesting::findByClass("Toast")) answer = std::static_pointer_cast<Toast>(v)->text();
            return !answer.empty() || stopped();
        },
        timeout);
    if (answer.empty()) {
        error = "the password change gave no answer";
        return false;
    }
    m_lines.push_back(fmt::format("password change of \"{}\": {} (the web server now holds \"{}\")",
                                  UserStatus::getGlobalUserStatus()->username().value_or(""), answer,
                                  peers.passwords().password(peers.account().user).value_or("?")));
    demoviews::dismissToasts();
    navigation->popToRootViewControllerAnimated(false);
    loop.runOnce();
    return true;
}
