#include "peers/web/RegisterRoutes.h"

#include "platform/foundation/Md5.h"

#include <mutex>
#include <set>

namespace peers {

struct RegisterRoutes::State {
    mutable std::mutex mutex;
    std::string smsCode = "123456";
    std::set<std::string> taken;
    std::map<std::string, std::string> scripted;
    std::map<std::string, std::pair<std::string, std::string>> created;
};

std::string RegisterRoutes::sign(const std::string& joinedValues) {
    return platform::md5UpperHex(platform::md5UpperHex(joinedValues + kSalt));
}

RegisterRoutes::RegisterRoutes(WebPeer& peer) : m_state(std::make_shared<State>()) {
    peer.route(kPath, [state = m_state](const WebRequest& r) {
        auto value = [&](const char* key) { return r.queryValue(key).value_or(""); };
        const std::string action = value("action");
        auto code = [](const char* c) { return WebReply::json(std::string(R"({"code":")") + c + R"(","msg":""})"); };
        auto status = [](const char* s) { return WebReply::json(std::string(R"({"nStatus":")") + s + R"("})"); };
        std::lock_guard lock(state->mutex);
        if (const auto it = state->scripted.find(action); it != state->scripted.end())
            return WebReply::json(it->second);
        if (action == "checkuid") return code(state->taken.count(value("uid")) ? "A00001" : "A00006");
        if (action == "code") return code(value("sign") == sign(value("phone")) ? "A00006" : "A00002");
        if (action == "checkcode") {
            const bool ok =
                value("sign") == sign(value("phone") + value("authcode")) && value("authcode") == state->smsCode;
            return code(ok ? "A00006" : "A00001");
        }
        if (action == "reg") {
            const std::string user = value("userid");
            const std::string expected =
                value("phone").empty() ? sign(user + value("pwd") + value("sex"))
                                       : sign(user + value("pwd") + value("authCode") + value("sex") + value("phone"));
            if (value("sign") != expected) return status("2");
            if (state->taken.count(user)) return status("1");
            state->taken.insert(user);
            state->created[user] = {value("pwd"), value("sex")};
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

void RegisterRoutes::addCreated(const std::string& name, std::string password, std::string sex) {
    std::lock_guard lock(m_state->mutex);
    m_state->taken.insert(name);
    m_state->created[name] = {std::move(password), std::move(sex)};
}

void RegisterRoutes::script(const std::string& action, std::optional<std::string> json) {
    std::lock_guard lock(m_state->mutex);
    if (json)
        m_state->scripted[action] = std::move(*json);
    else
        m_state->scripted.erase(action);
}

std::map<std::string, std::pair<std::string, std::string>> RegisterRoutes::created() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->created;
}

}  // namespace peers
