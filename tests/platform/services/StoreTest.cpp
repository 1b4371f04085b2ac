/*
 * Runs the store services from canned answers to observer callbacks, without a real shop. A case
 * queues answers in the shared ServiceScript, starts a products request or adds a payment, then
 * waits until its StoreLog holds enough events. One StoreLog can be both the request's delegate
 * and the queue's observer, so both kinds of callback land in one ordered list that the checks
 * compare. The script and the default queue are shared by the whole process, which is why the
 * fixture resets both before and after a case.
 */
#include "platform/foundation/RunLoop.h"
#include "platform/services/PaymentQueue.h"
#include "platform/services/ProductsRequest.h"
#include "platform/services/ServiceScript.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace platform;
using namespace platform::services;
using namespace std::chrono_literals;
using State = PaymentTransaction::State;

namespace {

struct StoreLog : ProductsRequestDelegate, PaymentTransactionObserver {
    std::vector<std::string> events;
    std::vector<std::shared_ptr<PaymentTransaction>> purchased;
    bool finishPurchased = true;

    void productsRequestDidReceiveResponse(ProductsRequest&, const ProductsResponse& r) override {
        events.push_back("products " + std::to_string(r.products.size()) + " invalid " +
                         std::to_string(r.invalidProductIdentifiers.size()));
        // Buys from inside the callback, as only the first product offered. The purchase case
        // expects "finish" before "state 0", so addPayment must not call observers before it
        // returns. An empty response buys nothing.
        if (!r.products.empty()) PaymentQueue::defaultQueue().addPayment(Payment{r.products[0].productIdentifier});
    }
    void requestDidFailWithError(ProductsRequest&, const std::string& e) override { events.push_back("error " + e); }
    void requestDidFinish(ProductsRequest&) override { events.push_back("finish"); }
    void paymentQueueUpdatedTransactions(PaymentQueue& q,
                                         const std::vector<std::shared_ptr<PaymentTransaction>>& ts) override {
        for (const auto& t : ts) {
            // The state is logged as its number: 0 while purchasing, 1 purchased, 2 failed.
            // Reordering the enum would break the expected strings.
            events.push_back("state " + std::to_string(static_cast<int>(t->transactionState())) + " " +
                             t->payment().productIdentifier);
            if (t->transactionState() == State::Purchased) {
                // Keeping the pointer lets a case read the receipt after the transaction has left
                // the queue.
                purchased.push_back(t);
                if (finishPurchased) q.finishTransaction(t);
            } else if (t->transactionState() == State::Failed) {
                // Failed transactions are finished whatever finishPurchased says, so they do not
                // stay queued.
                q.finishTransaction(t);
            }
        }
    }
};

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ServiceScript::shared().reset();
        // Enabling has to follow the reset, since a reset script leaves the store unavailable.
        ServiceScript::shared().setEnabled(true);
        PaymentQueue::defaultQueue().reset();
    }
    void TearDown() override {
        PaymentQueue::defaultQueue().reset();
        ServiceScript::shared().reset();
    }
    // Waits for at least n events, not exactly n, so cases that care about extras compare the
    // whole list afterwards.
    bool runUntilEvents(const StoreLog& log, size_t n) {
        return testsupport::runUntil([&] { return log.events.size() >= n; });
    }
};

}  // namespace

TEST_F(StoreTest, ScriptedPurchaseRunsPurchasingThenPurchasedWithItsReceipt) {
    auto& script = ServiceScript::shared();
    script.setFlag("store", "canMakePayments", true);
    script.push("store", "catalogue",
                Value::array({Value::dictionary({{"productIdentifier", "com.x.vindaBK.one"}, {"price", 6}})}));
    // This answer is keyed to one product; the other cases use the plain "payment" key. The
    // receipt holds two control bytes, so the check below also shows that unprintable data arrives
    // unchanged.
    script.push("store", "payment:com.x.vindaBK.one",
                Value::dictionary({{"state", "purchased"}, {"receipt", "R\x01\x02"}}));
    ASSERT_TRUE(PaymentQueue::canMakePayments());
    auto log = std::make_shared<StoreLog>();
    PaymentQueue::defaultQueue().addTransactionObserver(log);
    auto request = std::make_shared<ProductsRequest>(std::set<std::string>{"com.x.vindaBK.one"});
    request->setDelegate(log);
    request->start();
    ASSERT_TRUE(runUntilEvents(*log, 4));
    EXPECT_EQ(log->events, (std::vector<std::string>{"products 1 invalid 0", "finish", "state 0 com.x.vindaBK.one",
                                                     "state 1 com.x.vindaBK.one"}));
    ASSERT_EQ(log->purchased.size(), 1u);
    EXPECT_EQ(log->purchased[0]->transactionReceipt(), std::string("R\x01\x02"));
    EXPECT_TRUE(PaymentQueue::defaultQueue().transactions().empty());
    // Finishing is also reported to the script, besides emptying the queue.
    EXPECT_TRUE(script.wasCalled("store", "finishTransaction"));
}

TEST_F(StoreTest, UnfinishedTransactionIsDeliveredAgainToTheNextObserver) {
    auto& script = ServiceScript::shared();
    script.push("store", "payment", Value::dictionary({{"state", "purchased"}, {"receipt", "abc"}}));
    auto first = std::make_shared<StoreLog>();
    first->finishPurchased = false;  // the screen left before finishing it
    auto& queue = PaymentQueue::defaultQueue();
    queue.addTransactionObserver(first);
    queue.addPayment(Payment{"p.two"});
    ASSERT_TRUE(runUntilEvents(*first, 2));
    queue.removeTransactionObserver(first);
    ASSERT_EQ(queue.transactions().size(), 1u);

    // Left from an earlier run as well.
    queue.addUnfinishedTransaction(Payment{"p.six"}, State::Purchased, "old");
    auto second = std::make_shared<StoreLog>();
    // Adding the observer is enough to trigger delivery: both waiting transactions arrive in queue
    // order, straight as purchased, with no second "state 0".
    queue.addTransactionObserver(second);
    ASSERT_TRUE(runUntilEvents(*second, 2));
    EXPECT_EQ(second->events, (std::vector<std::string>{"state 1 p.two", "state 1 p.six"}));
    EXPECT_EQ(second->purchased[1]->transactionReceipt(), "old");
    EXPECT_TRUE(queue.transactions().empty());
    EXPECT_EQ(first->events.size(), 2u);  // the removed observer hears nothing more
}

TEST_F(StoreTest, WithoutAScriptTheStoreIsPolitelyUnavailable) {
    ServiceScript::shared().reset();  // as in the program
    EXPECT_FALSE(PaymentQueue::canMakePayments());
    auto log = std::make_shared<StoreLog>();
    auto request = std::make_shared<ProductsRequest>(std::set<std::string>{"a"});
    request->setDelegate(log);
    request->start();
    PaymentQueue::defaultQueue().addTransactionObserver(log);
    PaymentQueue::defaultQueue().addPayment(Payment{"a"});
    ASSERT_TRUE(runUntilEvents(*log, 4));
    // Only the first and last of the four events are pinned; the two between are left open.
    EXPECT_EQ(log->events[0], std::string("error ") + ProductsRequest::kNotAvailable);
    EXPECT_EQ(log->events[3], "state 2 a");
    EXPECT_TRUE(PaymentQueue::defaultQueue().transactions().empty());
}

TEST_F(StoreTest, UnknownIdentifiersComeBackInvalidAndAFailedTransactionIsFinished) {
    auto& script = ServiceScript::shared();
    script.push("store", "catalogue", Value::array({Value::dictionary({{"productIdentifier", "known"}})}));
    // A cancelled payment reaches the observer as state 2, the same as one made without a store.
    script.push("store", "payment", Value::dictionary({{"state", "cancelled"}}));
    auto log = std::make_shared<StoreLog>();
    PaymentQueue::defaultQueue().addTransactionObserver(log);
    auto request = std::make_shared<ProductsRequest>(std::set<std::string>{"unknown"});
    request->setDelegate(log);
    request->start();
    // The response holds no products, so the delegate buys nothing and this is the only payment.
    PaymentQueue::defaultQueue().addPayment(Payment{"known"});
    ASSERT_TRUE(runUntilEvents(*log, 4));
    EXPECT_EQ(log->events[0], "products 0 invalid 1");
    EXPECT_EQ(log->events[3], "state 2 known");
    EXPECT_TRUE(PaymentQueue::defaultQueue().transactions().empty());
}
