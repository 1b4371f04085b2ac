/*
 * Drives two screens in turn, a payment on the coins page and then a password change, and notes
 * what each showed as lines of text. Both run in one navigation controller on the main run loop,
 * which is turned by hand until a condition holds, time runs out or the caller's stop function
 * says so. The steps share their inputs and outputs through one struct of references. A step that
 * fails leaves its reason in the error string and returns false, and the steps after it are not
 * run.
 */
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

#include <algorithm>
#include <optional>

using namespace platform::ui;

namespace {

// How a step of the pilot waits and tells.
struct Pilot {
    // Apart from the timeout these are references into the caller's frame, so a Pilot must not
    // outlive the run that built it.
    const DemoPeers& peers;
    // The limit of one wait, not of the visit: with 5 s, the coins page alone may take about 15 s,
    // for its links, its popup and its last requests.
    std::chrono::milliseconds timeout;
    const std::function<bool()>& stopped;
    std::string& error;
    std::vector<std::string>& lines;
};

// The links of the page `web` shows once it has loaded and has some, asked of the page without waiting for its
// answer: the loop turns until the answer has come (none when the page has none by the pilot's timeout).
std::vector<WebView::Link> linksOnceLoaded(const Pilot& pilot, const std::function<std::shared_ptr<WebView>()>& web) {
    auto& loop = platform::RunLoop::main();
    const auto deadline = std::chrono::steady_clock::now() + pilot.timeout;
    // Recomputed at each call, so all waits here share one deadline: with a timeout of 5000 ms and
    // 3000 ms spent loading, the answer may take 2000 ms at most.
    const auto left = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    };
    while (!pilot.stopped() && left().count() > 0) {
        loop.runUntil([&] { return !web()->isLoading() || pilot.stopped(); }, left());
        // Shared with the callback, so an answer that comes after this function has returned still
        // has somewhere to go. The optional tells "no answer yet" from "no links", and a new one
        // each round keeps a late answer out of the next.
        auto answer = std::make_shared<std::optional<std::vector<WebView::Link>>>();
        web()->findLinks([answer](std::vector<WebView::Link> links) { *answer = std::move(links); });
        loop.runUntil([&] { return answer->has_value() || pilot.stopped(); }, left());
        if (answer->has_value() && !(*answer)->empty()) return **answer;
        // An empty answer is asked for again after 50 ms, or sooner if less time is left.
        loop.runFor(std::min(left(), std::chrono::milliseconds(50)));
    }
    return {};
}

// The coins page pushed and loaded; its first link paid, its result popup read and closed.
bool payOnCoinsPage(const Pilot& pilot, NavigationController& navigation) {
    auto& loop = platform::RunLoop::main();
    auto recharge = std::dynamic_pointer_cast<RechargeView>(ScreenRegistry::makeViewController("RechargeView"));
    if (!recharge) {
        pilot.error = "no web payment screen is registered";
        return false;
    }
    navigation.pushViewControllerAnimated(recharge, false);
    recharge->setCustomTitle("充值");
    recharge->loadRechargeWeb(recharge->pageURL(ServiceKeys::kCoinsPage));
    const auto web = [&] { return recharge->rechargeWeb(); };
    const auto links = linksOnceLoaded(pilot, web);
    if (pilot.stopped() || links.empty()) {
        pilot.error = "the coins page did not load";
        return false;
    }
    DemoCamera::snap(recharge->className());
    peers::WebRequest page;  // the last request of the coins page: this screen's
    for (const auto& r : pilot.peers.web().requests())
        if (r.path == peers::PaymentPageRoutes::kCoinsPath) page = r;
    pilot.lines.push_back(fmt::format("coins page: useridx={} username={} masterid={}",
                                      page.queryValue("useridx").value_or(""), page.queryValue("username").value_or(""),
                                      page.queryValue("masterid").value_or("")));
    web()->followLink(links.front());
    std::shared_ptr<PopupViewController> popup;
    loop.runUntil(
        [&] {
            // The cast gives null for a controller of another kind, so the wait goes on until the
            // popup is the expected one.
            popup = std::dynamic_pointer_cast<PopupViewController>(PopupPresenter::popupViewController(recharge));
            return popup != nullptr || pilot.stopped();
        },
        pilot.timeout);
    if (!popup) {
        pilot.error = "the payment showed no result";
        return false;
    }
    popup->view();
    pilot.lines.push_back(fmt::format("result address {}: popup \"{}\": {} [{}] [{}]", DemoPeers::kPaymentResult,
                                      popup->titleLabel()->text(), popup->messageLabel()->text(),
                                      popup->leftButton()->titleForState(ControlStates::Normal),
                                      popup->rightButton()->titleForState(ControlStates::Normal)));
    PopupPresenter::dismissPopupViewControllerWithAnimationType(recharge, PopupAnimationType::Fade);
    // Lets running requests finish before the next screen starts its own. Running out of time here
    // does not fail the step.
    loop.runUntil([&] { return platform::http::runningRequests() == 0 || pilot.stopped(); }, pilot.timeout);
    return true;
}

// The password-change screen pushed, the held password changed to `password`, its toast read.
bool changePassword(const Pilot& pilot, NavigationController& navigation, const std::string& password) {
    auto& loop = platform::RunLoop::main();
    auto change = std::dynamic_pointer_cast<ChangePasswordViewController>(
        ScreenRegistry::makeViewController("ChangePasswordViewController"));
    if (!change) {
        pilot.error = "no password-change screen is registered";
        return false;
    }
    navigation.pushViewControllerAnimated(change, false);
    loop.runOnce();
    const std::string held = UserStatus::getGlobalUserStatus()->password().value_or("");
    change->oldPasswordTextField()->setText(held);
    change->newPasswordTextField()->setText(password);
    change->againNewPasswordTextField()->setText(password);
    // The wait below takes the text of whatever toast it finds, so one left from earlier would
    // pass for the answer.
    demoviews::dismissToasts();
    change->makeSureAction();
    std::string answer;
    loop.runUntil(
        [&] {
            for (const auto& v : UiTesting::findByClass("Toast")) answer = std::static_pointer_cast<Toast>(v)->text();
            return !answer.empty() || pilot.stopped();
        },
        pilot.timeout);
    if (answer.empty()) {
        pilot.error = "the password change gave no answer";
        return false;
    }
    // True means that an answer came, whatever it says; the line sets it beside the password the
    // web server holds, "?" if it has none for the user.
    pilot.lines.push_back(fmt::format("password change of \"{}\": {} (the web server now holds \"{}\")",
                                      UserStatus::getGlobalUserStatus()->username().value_or(""), answer,
                                      pilot.peers.passwords().password(pilot.peers.account().user).value_or("?")));
    demoviews::dismissToasts();
    return true;
}

}  // namespace

bool DemoWebPay::run(const DemoPeers& peers, std::chrono::milliseconds timeout, const std::function<bool()>& stopped,
                     std::string& error) {
    auto navigation = NavigationController::initWithRootViewController(std::make_shared<ViewController>());
    custom::applyStandardBarStyle(*navigation);  // the program's bar
    // Named so that it lasts until the run returns; an unnamed temporary would be destroyed at
    // once.
    const SoloWindow solo(navigation);
    const Pilot pilot{peers, timeout, stopped, error, m_lines};
    // The order matters: the password is changed only after the payment has succeeded. On failure
    // the lines already gathered stay in m_lines.
    if (!payOnCoinsPage(pilot, *navigation) || !changePassword(pilot, *navigation, kNewPassword)) return false;
    navigation->popToRootViewControllerAnimated(false);
    platform::RunLoop::main().runOnce();
    return true;
}
