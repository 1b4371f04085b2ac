/*
 * Plays the registration service on a single path, where the query's "action" picks the step: is
 * the name free, send a code, check the code, make the account. A body scripted for an action
 * comes before all of that. Accounts made by a request and by addCreated both go through
 * State::make, which keeps the names, their details and their order in step. The handler and the
 * public methods share the State under its mutex, and onCreated is told of a new account after the
 * mutex is released.
 */
#include "peers/web/RegisterRoutes.h"

#include "platform/foundation/Md5.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <set>
#include <vector>

namespace peers {

struct RegisterRoutes::State {
    mutable std::mutex mutex;
    std::string smsCode = "123456";
    // Names that can't be registered: those from addTaken and every account made.
    std::set<std::string> taken;
    std::map<std::string, std::string> scripted;
    // Name to password and sex; it holds the same names as `order`.
    std::map<std::string, std::pair<std::string, std::string>> created;
    std::vector<std::string> order;  // the names made, in the order made
    size_t most = std::numeric_limits<size_t>::max();
    std::function<void(const Made&)> onCreated;

    // Makes the account unless the service holds as many as it takes (under the mutex).
    std::optional<Made> make(const std::string& name, std::string password, std::string sex) {
        // Nothing has been changed yet at this point, so a full service keeps its state as it was.
        if (order.size() >= most) return std::nullopt;
        taken.insert(name);
        // Copied here because both texts are moved into the result below.
        created[name] = {password, sex};
        order.push_back(name);
        // The serial is the place in `order`, so the first account gets 0.
        return Made{name, std::move(password), std::move(sex), order.size() - 1};
    }
};

std::string RegisterRoutes::sign(const std::string& joinedValues) {
    // The outer hash runs over the upper-case hexadecimal text of the inner one, so the case of
    // the digits matters.
    return platform::md5UpperHex(platform::md5UpperHex(joinedValues + kSalt));
}

RegisterRoutes::RegisterRoutes(WebPeer& peer) : m_state(std::make_shared<State>()) {
    peer.route(kPath, [state = m_state](const WebRequest& r) {
        auto value = [&](const char* key) { return r.queryValue(key).value_or(""); };
        const std::string action = value("action");
        auto code = [](const char* c) { return WebReply::json(std::string(R"({"code":")") + c + R"(","msg":""})"); };
        auto status = [](const char* s) { return WebReply::json(std::string(R"({"nStatus":")") + s + R"("})"); };
        std::unique_lock lock(state->mutex);
        // Looked up before the action is judged, so an action otherwise unknown can be scripted
        // too.
        if (const auto it = state->scripted.find(action); it != state->scripted.end())
            return WebReply::json(it->second);
        if (action == "checkuid") return code(state->taken.count(value("uid")) ? "A00001" : "A00006");
        if (action == "code") return code(value("sign") == sign(value("phone")) ? "A00006" : "A00002");
        if (action == "checkcode") {
            // A wrong signature and a wrong code give the same answer.
            const bool ok =
                value("sign") == sign(value("phone") + value("authcode")) && value("authcode") == state->smsCode;
            return code(ok ? "A00006" : "A00001");
        }
        if (action == "reg") {
            const std::string user = value("userid");
            // Without a phone the signature covers user, password and sex only; with one, the code
            // goes before the sex and the phone comes last.
            const std::string expected =
                value("phone").empty() ? sign(user + value("pwd") + value("sex"))
                                       : sign(user + value("pwd") + value("authCode") + value("sex") + value("phone"));
            // The signature is judged first, so a badly signed request for a taken name gets "2",
            // not "1".
            if (value("sign") != expected) return status("2");
            if (state->taken.count(user)) return status("1");
            const std::optional<Made> made = state->make(user, value("pwd"), value("sex"));
            // A full service answers just as a wrong signature does.
            if (!made) return status("2");
            // Copied and called unlocked, so the callback may use made() or addCreated() without a
            // deadlock.
            const auto onCreated = state->onCreated;
            lock.unlock();
            if (onCreated) onCreated(*made);
            return status("0");
        }
        return code("A40001");
    });
}

void RegisterRoutes::setSmsCode(std::string code) {
    std::lock_guard lock(m_state->mutex);
    m_state->smsCode = std::move(code);
}

void RegisterRoutes::addTaken(std::string uid) {
    std::lock_guard lock(m_state->mutex);
    m_state->taken.insert(std::move(uid));
}

bool RegisterRoutes::addCreated(const std::string& name, std::string password, std::string sex) {
    std::unique_lock lock(m_state->mutex);
    // An account already made only gets new details: it keeps its serial, onCreated isn't called,
    // and it works even when the service is full. A name that is merely taken isn't found here and
    // is made below.
    if (m_state->created.count(name)) {
        m_state->created[name] = {std::move(password), std::move(sex)};
        return true;
    }
    const std::optional<Made> made = m_state->make(name, std::move(password), std::move(sex));
    if (!made) return false;
    const auto onCreated = m_state->onCreated;
    lock.unlock();
    if (onCreated) onCreated(*made);
    return true;
}

void RegisterRoutes::script(const std::string& action, std::optional<std::string> json) {
    std::lock_guard lock(m_state->mutex);
    if (json)
        m_state->scripted[action] = std::move(*json);
    else
        m_state->scripted.erase(action);
}

std::optional<RegisterRoutes::Made> RegisterRoutes::made(const std::string& name) const {
    std::lock_guard lock(m_state->mutex);
    const auto it = m_state->created.find(name);
    if (it == m_state->created.end()) return std::nullopt;
    // Always found, as make writes `created` and `order` together.
    const auto at = std::find(m_state->order.begin(), m_state->order.end(), name);
    return Made{name, it->second.first, it->second.second, static_cast<size_t>(at - m_state->order.begin())};
}

std::optional<RegisterRoutes::Made> RegisterRoutes::madeAt(size_t serial) const {
    std::lock_guard lock(m_state->mutex);
    if (serial >= m_state->order.size()) return std::nullopt;
    const std::string& name = m_state->order[serial];
    const auto& [password, sex] = m_state->created.at(name);
    return Made{name, password, sex, serial};
}

void RegisterRoutes::setMostAccounts(size_t most) {
    std::lock_guard lock(m_state->mutex);
    // A limit below the present count removes no account; it only stops new ones.
    m_state->most = most;
}

void RegisterRoutes::setOnCreated(std::function<void(const Made&)> onCreated) {
    std::lock_guard lock(m_state->mutex);
    m_state->onCreated = std::move(onCreated);
}

std::map<std::string, std::pair<std::string, std::string>> RegisterRoutes::created() const {
    std::lock_guard lock(m_state->mutex);
    // Returns a copy, which later registrations don't change.
    return m_state->created;
}

}  // namespace peers
