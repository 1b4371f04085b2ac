#pragma once
// The person's coins at the loopback service: one balance that the login reply, the web
// server's user information, profile and in-app purchases and every room's server read and
// change, so that each screen shows what the others show. Any thread.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

namespace peers::demo {

class Wallet {
public:
    explicit Wallet(int64_t coins) : m_coins(coins) {}
    Wallet(const Wallet&) = delete;
    Wallet& operator=(const Wallet&) = delete;

    int64_t coins() const;
    // Takes `amount` (nothing for a negative amount); the coins left.
    int64_t spend(int64_t amount);
    // Takes `amount` only when the coins cover it; the coins left, none when they did not.
    std::optional<int64_t> spendIfCovered(int64_t amount);
    // Adds `amount` (nothing for a negative amount); the coins then.
    int64_t credit(int64_t amount);
    // Told the new balance after each change, on the thread that made it, outside the wallet's
    // lock, in the order of the changes (it must not change the wallet). Set before the servers
    // serve; an empty function for none.
    void setOnChange(std::function<void(int64_t coins)> onChange);
    // Told the new balance after each credit (a purchase, a payment), after onChange and in the
    // same way; an empty function for none. Clearing it waits for a telling under way, so that
    // whatever it reaches may go once it is cleared.
    void setOnCredit(std::function<void(int64_t coins)> onCredit);

private:
    // Adds `by` when the coins are at least `atLeast` (always when none); the coins then.
    std::optional<int64_t> change(int64_t by, std::optional<int64_t> atLeast = std::nullopt);

    std::mutex m_telling;
    mutable std::mutex m_mutex;
    int64_t m_coins;
    std::function<void(int64_t)> m_onChange;
    std::function<void(int64_t)> m_onCredit;
};

}  // namespace peers::demo
