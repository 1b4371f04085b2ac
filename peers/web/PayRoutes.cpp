/*
 * Answers the recharge pre-check and the receipt check from one State, which the setters and both
 * route handlers share under its mutex. The handlers hold the State by shared pointer, so it lives
 * on in the routes even when the PayRoutes object is gone. A receipt check takes the next scripted
 * outcome from a queue, or Credit when the queue is empty, and only the Credit path looks at the
 * key and adds coins. The balance is either the State's own number or the one a callback keeps,
 * and that callback runs with the mutex released.
 */
#include "peers/web/PayRoutes.h"

#include "platform/foundation/Md5.h"
#include "platform/foundation/Value.h"

#include <deque>
#include <mutex>
#include <optional>

namespace peers {

namespace {

WebReply json(const platform::Value& v) { return WebReply::json(Bytes(v.toJson())); }

}  // namespace

struct PayRoutes::State {
    std::mutex mutex;
    std::string checkCode = "A00006";
    std::string checkMsg;
    std::optional<std::string> checkBody;
    // Outcomes still to be given, oldest first, each with the message that Refuse reports.
    std::deque<std::pair<Verify, std::string>> verifies;
    int64_t coins = 0;
    std::function<int64_t(int64_t)> balance;  // when set, the coins are kept there
    std::string level = "普通用户";
    // Counts the receipt checks so far; the number goes into "billno".
    int64_t bills = 0;
};

PayRoutes::PayRoutes(WebPeer& peer) : m_state(std::make_shared<State>()) {
    auto state = m_state;
    peer.route(kCheckPath, [state](const WebRequest&) {
        std::lock_guard lock(state->mutex);
        // A raw body wins over the code and message until setCheckReply clears it.
        if (state->checkBody) return WebReply::json(Bytes(*state->checkBody));
        return json(platform::Value::dictionary(
            {{"code", platform::Value(state->checkCode)}, {"msg", platform::Value(state->checkMsg)}}));
    });
    peer.route(kVerifyPath, [state](const WebRequest& r) {
        // A unique_lock, because addCoins has to let go of it in the middle of the handler.
        std::unique_lock lock(state->mutex);
        // The balance after adding `add`, kept here or where setBalance says (told outside the lock).
        const auto addCoins = [&](int64_t add) {
            if (!state->balance) return state->coins += add;
            // The function is copied before unlocking, since setBalance may replace the stored one
            // while the call runs.
            const auto balance = state->balance;
            lock.unlock();
            const int64_t coins = balance(add);
            lock.lock();
            return coins;
        };
        const auto field = [&](std::string_view name) { return r.formValue(name).value_or(""); };
        const std::string amount = field("amount");
        std::pair<Verify, std::string> next{Verify::Credit, ""};
        // The outcome is used up before the key is looked at, so a receipt with a wrong key still
        // spends a queued Credit.
        if (!state->verifies.empty()) {
            next = state->verifies.front();
            state->verifies.pop_front();
        }
        // Garbage and refused checks take a number too: after one Garbage reply the next credit is
        // "B2".
        const std::string billno = "B" + std::to_string(++state->bills);
        switch (next.first) {
            case Verify::Garbage: return WebReply::text(Bytes("<html>busy</html>"), "text/html", 200);
            case Verify::Refuse:
                return json(platform::Value::dictionary(
                    {{"code", platform::Value("A40000")}, {"msg", platform::Value(next.second)}}));
            case Verify::Unfinished:
                // Adding 0 reads the balance without changing it, and works the same for a balance
                // kept elsewhere.
                return json(platform::Value::dictionary({{"code", platform::Value("A40001")},
                                                         {"billno", platform::Value(billno)},
                                                         {"amount", platform::Value(amount)},
                                                         {"coin", platform::Value(std::to_string(addCoins(0)))}}));
            case Verify::Credit: break;
        }
        // A field the post lacks counts as empty text here, and the order of the four parts
        // matters.
        const std::string expected =
            platform::md5UpperHex(field("userid") + amount + field("type") + field("receiptdata"));
        if (field("key") != expected) {
            return json(platform::Value::dictionary(
                {{"code", platform::Value("A40000")}, {"msg", platform::Value("校验失败")}}));
        }
        // With 50 coins held, an amount of "30" adds 300 and "lastCoin" tells 350.
        const int64_t coins = addCoins(platform::leadingInteger(amount) * 10);
        return json(platform::Value::dictionary({{"code", platform::Value("A00006")},
                                                 {"billno", platform::Value(billno)},
                                                 {"amount", platform::Value(amount)},
                                                 {"lastCoin", platform::Value(std::to_string(coins))},
                                                 {"lastLevel", platform::Value(state->level)}}));
    });
}

void PayRoutes::setCheckReply(std::string code, std::string msg) {
    std::lock_guard lock(m_state->mutex);
    m_state->checkCode = std::move(code);
    m_state->checkMsg = std::move(msg);
    // Without this an earlier raw body would go on hiding the new code and message.
    m_state->checkBody.reset();
}

void PayRoutes::setCheckBody(std::string rawBody) {
    std::lock_guard lock(m_state->mutex);
    m_state->checkBody = std::move(rawBody);
}

void PayRoutes::pushVerify(Verify verify, std::string msg) {
    std::lock_guard lock(m_state->mutex);
    m_state->verifies.emplace_back(verify, std::move(msg));
}

void PayRoutes::setBalance(std::function<int64_t(int64_t add)> add) {
    std::lock_guard lock(m_state->mutex);
    // An empty function puts the balance back on the State's own coins.
    m_state->balance = std::move(add);
}

void PayRoutes::setAccount(int64_t coins, std::string level) {
    std::lock_guard lock(m_state->mutex);
    m_state->coins = coins;
    m_state->level = std::move(level);
}

}  // namespace peers
