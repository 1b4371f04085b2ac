/*
 * Runs store payments as transactions whose outcome comes from the service script. addPayment()
 * queues a transaction, a first turn of the main loop announces it, and a later one settles it and
 * announces the result. It then stays queued until finishTransaction() removes it, and observers
 * added meanwhile are told of it. Deferred work carries the generation it was started in, so
 * reset() makes it void.
 */
#include "platform/services/PaymentQueue.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/ServiceScript.h"

#include <algorithm>

namespace platform::services {

namespace {
constexpr const char* kNotAvailable = "Payments are not available";
}

PaymentQueue& PaymentQueue::defaultQueue() {
    // Not deleted, so the deferred blocks below may capture a plain `this`.
    static auto* queue = new PaymentQueue();
    return *queue;
}

bool PaymentQueue::canMakePayments() { return ServiceScript::shared().flag("store", "canMakePayments", false); }

// The counter is appended as text: the first identifier is "10000001", the tenth "100000010".
// reset() leaves the counter running, so identifiers do not repeat within a run.
std::string PaymentQueue::nextIdentifier() { return "1000000" + std::to_string(++m_counter); }

void PaymentQueue::deliver(const std::vector<std::shared_ptr<PaymentTransaction>>& transactions) {
    if (transactions.empty()) return;
    // Live observers are collected first, because a callback may add or remove observers and so
    // change m_observers during the loop. The strong references also keep each one alive until the
    // round ends; one removed during the round is still called.
    std::vector<std::shared_ptr<PaymentTransactionObserver>> observers;
    for (const auto& w : m_observers) {
        if (auto o = w.lock()) observers.push_back(o);
    }
    for (const auto& o : observers) o->paymentQueueUpdatedTransactions(*this, transactions);
}

void PaymentQueue::addTransactionObserver(const std::shared_ptr<PaymentTransactionObserver>& observer) {
    if (!observer) return;
    // Adding an observer twice has no effect, so it hears each update once per delivery.
    for (const auto& w : m_observers) {
        if (w.lock() == observer) return;
    }
    m_observers.push_back(observer);
    ServiceScript::shared().record("store", "addTransactionObserver");
    // What waits in the queue now reaches the new observer on the next turn of the loop.
    if (m_transactions.empty()) return;
    std::weak_ptr<PaymentTransactionObserver> weak = observer;
    const uint64_t generation = m_generation;
    // The waiting list is a snapshot of this moment, so payments added later are not announced
    // through it. By the time the block runs, the observer may have been removed and transactions
    // finished, hence both are checked again.
    RunLoop::main().perform([this, weak, generation, waiting = m_transactions] {
        auto o = weak.lock();
        if (!o || generation != m_generation) return;
        const bool stillObserving =
            std::any_of(m_observers.begin(), m_observers.end(),
                        [&](const std::weak_ptr<PaymentTransactionObserver>& w) { return w.lock() == o; });
        std::vector<std::shared_ptr<PaymentTransaction>> unfinished;
        for (const auto& t : waiting) {
            if (std::find(m_transactions.begin(), m_transactions.end(), t) != m_transactions.end())
                unfinished.push_back(t);
        }
        if (stillObserving && !unfinished.empty()) o->paymentQueueUpdatedTransactions(*this, unfinished);
    });
}

void PaymentQueue::removeTransactionObserver(const std::shared_ptr<PaymentTransactionObserver>& observer) {
    std::erase_if(m_observers, [&](const std::weak_ptr<PaymentTransactionObserver>& w) {
        auto o = w.lock();
        // Entries whose observer has died are cleared out on the same pass.
        return !o || o == observer;
    });
    ServiceScript::shared().record("store", "removeTransactionObserver");
}

void PaymentQueue::addPayment(const Payment& payment) {
    auto& script = ServiceScript::shared();
    script.record("store", "addPayment",
                  Value::dictionary({{"productIdentifier", Value(payment.productIdentifier)},
                                     {"quantity", Value(payment.quantity)}}));
    auto transaction = std::make_shared<PaymentTransaction>(nextIdentifier(), payment);
    m_transactions.push_back(transaction);
    const uint64_t generation = m_generation;
    RunLoop::main().perform([this, transaction, generation] {
        if (generation != m_generation) return;
        deliver({transaction});
        // Settling waits for another turn so observers see the purchase under way before its
        // outcome. The generation is checked again because reset() may run between the two turns,
        // even from an observer's callback.
        RunLoop::main().perform([this, transaction, generation] {
            if (generation == m_generation) settle(transaction);
        });
    });
}

void PaymentQueue::settle(const std::shared_ptr<PaymentTransaction>& transaction) {
    auto& script = ServiceScript::shared();
    // An answer for the exact product wins over the general one: for product "gold",
    // "payment:gold" is tried before "payment".
    auto outcome = script.take("store", "payment:" + transaction->payment().productIdentifier);
    if (!outcome) outcome = script.take("store", "payment");
    const std::string state = outcome ? (*outcome)["state"].stringValue() : "failed";
    if (state == "purchased" || state == "restored") {
        transaction->m_state =
            state == "purchased" ? PaymentTransaction::State::Purchased : PaymentTransaction::State::Restored;
        transaction->m_receipt = (*outcome)["receipt"].stringValue();
    } else {
        // Any state other than purchased or restored ends here, including a missing answer. The
        // error is "cancelled" for a cancellation, otherwise the script's own text, and the
        // general message when that is empty.
        transaction->m_state = PaymentTransaction::State::Failed;
        transaction->m_error = state == "cancelled" ? "cancelled"
                               : outcome && !(*outcome)["error"].stringValue().empty()
                                   ? (*outcome)["error"].stringValue()
                                   : kNotAvailable;
    }
    deliver({transaction});
}

void PaymentQueue::finishTransaction(const std::shared_ptr<PaymentTransaction>& transaction) {
    if (!transaction) return;
    // A transaction under way must stay queued, since settle() has yet to give it its outcome.
    if (transaction->transactionState() == PaymentTransaction::State::Purchasing) {
        log("Store: a transaction still being purchased cannot be finished");
        return;
    }
    ServiceScript::shared().record(
        "store", "finishTransaction",
        Value::dictionary({{"transactionIdentifier", Value(transaction->transactionIdentifier())}}));
    std::erase(m_transactions, transaction);
}

// Nothing is announced here; the transaction reaches an observer that is added afterwards, through
// addTransactionObserver().
std::shared_ptr<PaymentTransaction> PaymentQueue::addUnfinishedTransaction(const Payment& payment,
                                                                           PaymentTransaction::State state,
                                                                           std::string receipt) {
    auto transaction = std::make_shared<PaymentTransaction>(nextIdentifier(), payment);
    transaction->m_state = state;
    transaction->m_receipt = std::move(receipt);
    m_transactions.push_back(transaction);
    return transaction;
}

void PaymentQueue::reset() {
    m_observers.clear();
    m_transactions.clear();
    // A payment added in generation 0 finds 1 when its block runs and is dropped without reaching
    // observers added since.
    ++m_generation;
}

}  // namespace platform::services
