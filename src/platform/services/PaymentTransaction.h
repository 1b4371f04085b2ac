#pragma once
// One purchase in the payment queue: what was asked, where it stands and its receipt.

#include <memory>
#include <string>

namespace platform::services {

class PaymentQueue;

struct Payment {
    std::string productIdentifier;
    int quantity = 1;
};

class PaymentTransaction {
public:
    enum class State { Purchasing = 0, Purchased = 1, Failed = 2, Restored = 3 };

    PaymentTransaction(std::string identifier, Payment payment)
        : m_identifier(std::move(identifier)), m_payment(std::move(payment)) {}

    const std::string& transactionIdentifier() const { return m_identifier; }
    const Payment& payment() const { return m_payment; }
    State transactionState() const { return m_state; }
    // The receipt's bytes (purchased and restored transactions).
    const std::string& transactionReceipt() const { return m_receipt; }
    // Why a failed transaction failed; "cancelled" when the user cancelled.
    const std::string& error() const { return m_error; }

private:
    friend class PaymentQueue;
    std::string m_identifier;
    Payment m_payment;
    State m_state = State::Purchasing;
    std::string m_receipt;
    std::string m_error;
};

}  // namespace platform::services
