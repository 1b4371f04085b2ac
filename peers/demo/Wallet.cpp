/*
 * Every change of the balance goes through change(), which holds two locks in a fixed order:
 * m_telling for the whole change and its callbacks, m_mutex only while the fields are touched. A
 * callback can therefore call coins(), but one that changed the wallet would lock m_telling twice.
 */
#include "peers/demo/Wallet.h"

#include <algorithm>

namespace peers::demo {

int64_t Wallet::coins() const {
    std::lock_guard lock(m_mutex);
    return m_coins;
}

// Without a floor: spending 30 of 20 coins leaves -10. change() returns a value whenever no
// `atLeast` is given, so the dereference holds.
int64_t Wallet::spend(int64_t amount) { return *change(-std::max<int64_t>(amount, 0)); }

std::optional<int64_t> Wallet::spendIfCovered(int64_t amount) {
    amount = std::max<int64_t>(amount, 0);
    return change(-amount, amount);
}

int64_t Wallet::credit(int64_t amount) { return *change(std::max<int64_t>(amount, 0)); }

void Wallet::setOnChange(std::function<void(int64_t coins)> onChange) {
    std::lock_guard lock(m_mutex);
    m_onChange = std::move(onChange);
}

void Wallet::setOnCredit(std::function<void(int64_t coins)> onCredit) {
    // Held by change() during its callbacks, so this waits for one under way.
    std::lock_guard telling(m_telling);
    std::lock_guard lock(m_mutex);
    m_onCredit = std::move(onCredit);
}

std::optional<int64_t> Wallet::change(int64_t by, std::optional<int64_t> atLeast) {
    // Changes are told in the order they were made.
    std::lock_guard telling(m_telling);
    int64_t coins = 0;
    std::function<void(int64_t)> onChange, onCredit;
    {
        std::lock_guard lock(m_mutex);
        if (atLeast && m_coins < *atLeast) return std::nullopt;
        m_coins += by;
        coins = m_coins;
        onChange = m_onChange;
        onCredit = m_onCredit;
    }
    if (onChange && by != 0) onChange(coins);
    if (onCredit && by > 0) onCredit(coins);
    return coins;
}

}  // namespace peers::demo
