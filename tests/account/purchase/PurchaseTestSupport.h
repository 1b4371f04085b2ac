/*
 * Gives the purchase tests a signed-in user, a store that sells tiers 1 to 6 and a local server
 * for the receipt posts. A test scripts a payment, starts a purchase through the shared store
 * manager, and then reads the outcome from the recording delegate, the saved purchase in the user
 * defaults or the posts the server received. The store manager, payment queue, service script and
 * user status are process-wide, so the fixture sets them before each test and shuts the store down
 * afterwards.
 */
#pragma once
// In-app purchase tests: the scripted store with the six products, the loopback web server's
// pay pages and a store-manager delegate that records what it heard.
#include "shell/ScreenTestSupport.h"

#include "account/AccountSettingsKeys.h"
#include "account/purchase/CBiOSStoreManager.h"
#include "peers/web/PayRoutes.h"
#include "peers/web/ProfileRoutes.h"
#include "peers/web/ServiceWebPeer.h"
#include "peers/web/UserRoutes.h"
#include "platform/services/PaymentQueue.h"

#include <string>
#include <vector>

struct StoreHeard : CBiOSStoreManagerDelegate {
    std::vector<std::string> events;
    // Filled by the two verify callbacks only, so its indexes do not line up with those of events.
    std::vector<platform::Value> replies;
    void canntMakePayments() override { events.push_back("canntMakePayments"); }
    void productUpdateRequestFailed() override { events.push_back("productUpdateRequestFailed"); }
    void productTranscationSuccessed() override { events.push_back("productTranscationSuccessed"); }
    void productTranscationFailed() override { events.push_back("productTranscationFailed"); }
    void canntVerifyreceipt() override { events.push_back("canntVerifyreceipt"); }
    void verifyreceiptSuccessed(const platform::Value& r) override {
        events.push_back("verifyreceiptSuccessed");
        replies.push_back(r);
    }
    void verifyreceiptFailed(const platform::Value& r) override {
        events.push_back("verifyreceiptFailed");
        replies.push_back(r);
    }
    // The error text is dropped; a test can only see that the request failed.
    void requestFailWithError(const std::string&) override { events.push_back("requestFailWithError"); }
    size_t count(const std::string& e) const {
        return static_cast<size_t>(std::count(events.begin(), events.end(), e));
    }
};

struct PurchaseTest : ScreenTest {
    static constexpr const char* kUserName = "ming";
    peers::ServiceWebPeer peer;
    peers::PayRoutes pay{peer};
    // A reference to the singleton, not a store of the test's own: whatever it still holds would
    // reach the next test, hence releaseStore() in the destructor.
    CBiOSStoreManager& store = CBiOSStoreManager::sharedInstance();

    PurchaseTest() {
        ServiceRoots::setWebRoot(peer.baseUrl());
        platform::services::PaymentQueue::defaultQueue().reset();
        auto status = UserStatus::getGlobalUserStatus();
        status->setIsLogin(true);
        status->setUserid("10086");
        status->setUsername(kUserName);
        status->setPassword("pw");
        auto& script = platform::services::ServiceScript::shared();
        script.setFlag("store", "canMakePayments", true);
        platform::Value::Array catalogue;
        // Identifier and price come from the store manager's own tables, so the catalogue cannot
        // drift from the code under test. The amount is a string and is parsed here: tier 4's "68"
        // becomes the price 68.0.
        for (int tier = 1; tier <= 6; ++tier) {
            catalogue.push_back(platform::Value::dictionary(
                {{"productIdentifier", platform::Value(CBiOSStoreManager::productIdentifierForTier(tier))},
                 {"localizedTitle", platform::Value("coins")},
                 {"price", platform::Value(std::stod(CBiOSStoreManager::amountForTier(tier)))}}));
        }
        script.push("store", "catalogue", platform::Value(catalogue), true);
    }
    ~PurchaseTest() override {
        // The order counts: release the store first, then wait for posts already running, and
        // reset the queue last. The wait's result is not checked, so running out of time here does
        // not fail the test.
        store.releaseStore();
        // Let every receipt post of this test end before the next one starts.
        runUntil([] { return platform::http::runningRequests() == 0; });
        platform::services::PaymentQueue::defaultQueue().reset();
    }
    // Queues the outcome of a payment and must be called before the purchase that is to use it.
    static void scriptPayment(const std::string& state, const std::string& receipt) {
        platform::services::ServiceScript::shared().push(
            "store", "payment",
            platform::Value::dictionary({{"state", platform::Value(state)}, {"receipt", platform::Value(receipt)}}));
    }
    // A dictionary here means that a receipt is still waiting to be verified.
    static platform::Value lastIAP() { return platform::UserDefaults::standard().objectForKey(settings::kLastIAP); }
    // Returns copies in the order of the peer's request list, counting every post to the verify
    // page whatever the reply was.
    std::vector<peers::WebRequest> verifyPosts() const {
        std::vector<peers::WebRequest> out;
        for (const auto& r : peer.requests())
            if (r.path == peers::PayRoutes::kVerifyPath) out.push_back(r);
        return out;
    }
};
