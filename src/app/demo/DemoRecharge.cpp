/*
 * Buys one coin tier on the in-app recharge screen, with a scripted store and the demo's web
 * server answering, and keeps the result popup's text and the payment requests the server
 * received. The script is set up before the screen is made, so the screen meets the scripted store
 * from its start. After the purchase is started, the run polls for the popup, lets running web
 * requests finish and only then reads the results. Failures return false with a reason, and the
 * store and script are put back on every way out.
 */
#include "app/demo/DemoRecharge.h"
#include "app/SoloWindow.h"
#include "app/demo/DemoCamera.h"

#include "account/purchase/AppleIAPViewController.h"
#include "account/purchase/CBiOSStoreManager.h"
#include "app/demo/DemoPeers.h"
#include "platform/foundation/RunLoop.h"
#include "platform/http/Http.h"
#include "platform/services/PaymentQueue.h"
#include "platform/services/ServiceScript.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/PopupPresenter.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "shell/ScreenRegistry.h"
#include "shell/common/ViewControllerCustom.h"
#include "shell/views/PopupViewController.h"

#include <fmt/format.h>

#include <algorithm>

namespace {

// The store answers from a script: payments allowed, the six products, one purchase.
void scriptTheStore() {
    using platform::Value;
    auto& script = platform::services::ServiceScript::shared();
    // The reset comes first, so answers left by an earlier step cannot mix with those queued
    // below.
    script.reset();
    script.setEnabled(true);
    script.setFlag("store", "canMakePayments", true);
    Value::Array catalogue;
    for (int tier = 1; tier <= 6; ++tier) {
        catalogue.push_back(
            Value::dictionary({{"productIdentifier", Value(CBiOSStoreManager::productIdentifierForTier(tier))},
                               {"localizedTitle", Value("金币")},
                               {"price", Value(std::stod(CBiOSStoreManager::amountForTier(tier)))}}));
    }
    script.push("store", "catalogue", Value(catalogue), true);
    script.push("store", "payment",
                Value::dictionary({{"state", Value("purchased")}, {"receipt", Value("demo-receipt")}}));
}

// The payment service's pre-checks and receipt checks the web server received, in order.
std::vector<std::string> paymentRequests(const DemoPeers& peers) {
    std::vector<std::string> out;
    for (const auto& r : peers.web().requests()) {
        if (r.path == peers::PayRoutes::kCheckPath) {
            // The pre-check carries its fields in the query string, the receipt check below in the
            // form body. A missing field is written as empty text, not skipped.
            out.push_back(fmt::format("pre-check userid={} amount={}", r.queryValue("userid").value_or(""),
                                      r.queryValue("amount").value_or("")));
        } else if (r.path == peers::PayRoutes::kVerifyPath) {
            out.push_back(fmt::format("receipt check userid={} amount={} type={} key={}",
                                      r.formValue("userid").value_or(""), r.formValue("amount").value_or(""),
                                      r.formValue("type").value_or(""), r.formValue("key").value_or("")));
        }
    }
    return out;
}

}  // namespace

bool DemoRecharge::run(const DemoPeers& peers, std::chrono::milliseconds timeout, const std::function<bool()>& stopped,
                       std::string& error) {
    auto& loop = platform::RunLoop::main();
    scriptTheStore();
    // Declared before the screen and its window, so it is destroyed after them: these locals let
    // go of their objects first, then the store is released, and the script that answered it goes
    // last.
    struct Cleanup {
        ~Cleanup() {
            CBiOSStoreManager::sharedInstance().releaseStore();
            platform::services::ServiceScript::shared().reset();
        }
    } cleanup;

    auto root = std::make_shared<platform::ui::ViewController>();
    auto navigation = platform::ui::NavigationController::initWithRootViewController(root);
    custom::applyStandardBarStyle(*navigation);  // the program's bar
    const SoloWindow solo(navigation);
    // The cast gives null both when the registry makes nothing and when it makes a screen of
    // another type; both end in the error below.
    auto screen =
        std::dynamic_pointer_cast<AppleIAPViewController>(ScreenRegistry::makeViewController("AppleIAPViewController"));
    if (!screen) {
        error = "no in-app recharge screen is registered";
        return false;
    }
    navigation->pushViewControllerAnimated(screen, false);
    // Drawn once the user's coins have arrived (the tiers are there from the start).
    loop.runUntil([&] { return !screen->coinLabel()->text().empty() || stopped(); }, timeout);
    DemoCamera::snap(screen->className());
    // Index 3 is the fourth button, counting from zero; at() throws if the screen has fewer. The
    // handler is called directly, without a touch.
    screen->rechangeButton(screen->tierButtons().at(3));
    std::shared_ptr<PopupViewController> popup;
    const bool shown = loop.runUntil(
        [&] {
            popup = std::dynamic_pointer_cast<PopupViewController>(
                platform::ui::PopupPresenter::popupViewController(screen));
            // A stop request also makes this true, so `shown` alone does not prove that a popup
            // came; the check after the waits tests all three.
            return popup != nullptr || stopped();
        },
        timeout);
    // The popup may appear while a request is still running, and the list of payment requests read
    // below would then miss it.
    loop.runUntil([&] { return platform::http::runningRequests() == 0 || stopped(); }, timeout);
    if (!shown || stopped() || !popup) {
        error = "the purchase showed no result";
        return false;
    }
    // Asking for the view loads it if need be, so the labels are there to be read on the next
    // line.
    popup->view();
    m_result = popup->titleLabel()->text() + ": " + popup->messageLabel()->text();
    // Keeps the result on one transcript line: a message "a\nb" becomes "a b".
    std::replace(m_result.begin(), m_result.end(), '\n', ' ');
    for (auto& request : paymentRequests(peers)) m_requests.push_back(std::move(request));
    platform::services::PaymentQueue::defaultQueue().reset();
    return true;
}
