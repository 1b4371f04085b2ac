#pragma once
// The store's payment queue. Payments become transactions that move from purchasing to
// purchased, failed or restored; the observers hear every update on the main run loop.
// A transaction stays in the queue until it is finished; those waiting when an observer
// is added (left from an earlier run, or updated while nobody observed) are delivered to it.
// Main thread only.
//
// Scripted answers (ServiceScript, service "store"): flag "canMakePayments"; key
// "payment:<product id>" (or "payment" for any product) holds {"state": "purchased" |
// "failed" | "restored" | "cancelled", "receipt": text, "error": text}. Without a script
// payments are not allowed and any payment fails as not available.

#include "platform/services/PaymentTransaction.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::services {

class PaymentTransactionObserver {
public:
    virtual ~PaymentTransactionObserver() = default;
    virtual void paymentQueueUpdatedTransactions(
        PaymentQueue& /*queue*/, const std::vector<std::shared_ptr<PaymentTransaction>>& /*transactions*/) {}
    virtual void paymentQueueRestoreCompletedTransactionsFailedWithError(PaymentQueue& /*queue*/,
                                                                         const std::string& /*error*/) {}
    virtual void paymentQueueRestoreCompletedTransactionsFinished(PaymentQueue& /*queue*/) {}
};

class PaymentQueue {
public:
    static PaymentQueue& defaultQueue();
    static bool canMakePayments();

    void addTransactionObserver(const std::shared_ptr<PaymentTransactionObserver>& observer);
    void removeTransactionObserver(const std::shared_ptr<PaymentTransactionObserver>& observer);
    void addPayment(const Payment& payment);
    void finishTransaction(const std::shared_ptr<PaymentTransaction>& transaction);
    // Unfinished transactions, oldest first.
    const std::vector<std::shared_ptr<PaymentTransaction>>& transactions() const { return m_transactions; }

    // Tests: a transaction left unfinished by an earlier run of the program.
    std::shared_ptr<PaymentTransaction> addUnfinishedTransaction(const Payment& payment,
                                                                 PaymentTransaction::State state, std::string receipt);
    // Tests: an empty queue without observers.
    void reset();

private:
    PaymentQueue() = default;
    std::string nextIdentifier();
    void deliver(const std::vector<std::shared_ptr<PaymentTransaction>>& transactions);
    void settle(const std::shared_ptr<PaymentTransaction>& transaction);

    std::vector<std::weak_ptr<PaymentTransactionObserver>> m_observers;
    std::vector<std::shared_ptr<PaymentTransaction>> m_transactions;
    uint64_t m_counter = 0;
    uint64_t m_generation = 0;  // bumped by reset: pending deliveries of before are dropped
};

}  // namespace platform::services
