/*
 * Serves one web route whose answer is a raw body, an account or a refusal, in that order of
 * preference. The setters and the route's handler meet in a shared State under its mutex, so a
 * change shows from the next request on.
 */
#include "peers/web/AccountRoutes.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <mutex>

namespace peers {

// Held by shared_ptr, also from the route's handler, so it stays valid if the AccountRoutes object
// goes before the peer.
struct AccountRoutes::State {
    std::mutex mutex;
    std::optional<Account> account;
    std::string msg = "暂无可用帐号";
    std::optional<std::string> raw;
    std::function<void(const Account&)> onHandOut;
};

AccountRoutes::AccountRoutes(WebPeer& peer) : m_state(std::make_shared<State>()) {
    peer.route(kSevenDayVipPath, [state = m_state](const WebRequest&) {
        std::lock_guard lock(state->mutex);
        // A raw reply ends the request here, so onHandOut does not run for it.
        if (state->raw) return WebReply::text(*state->raw);
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
        w.StartObject();
        w.Key("flag");
        w.Int(state->account ? 1 : 0);
        if (state->account) {
            w.Key("userid");
            w.String(state->account->userid.c_str());
            w.Key("password");
            w.String(state->account->password.c_str());
            w.Key("nickname");
            w.String(state->account->nickname.c_str());
            // Runs with the mutex held: the handler must not call back into this object's setters.
            if (state->onHandOut) state->onHandOut(*state->account);
        } else {
            w.Key("msg");
            w.String(state->msg.c_str());
        }
        w.EndObject();
        return WebReply::json(buffer.GetString());
    });
}

void AccountRoutes::setAccount(Account account) {
    std::lock_guard lock(m_state->mutex);
    m_state->account = std::move(account);
    // Without this an earlier raw reply would go on hiding the account.
    m_state->raw.reset();
}

void AccountRoutes::refuse(std::string msg) {
    std::lock_guard lock(m_state->mutex);
    m_state->account.reset();
    m_state->msg = std::move(msg);
    m_state->raw.reset();
}

void AccountRoutes::onHandOut(std::function<void(const Account&)> handler) {
    std::lock_guard lock(m_state->mutex);
    m_state->onHandOut = std::move(handler);
}

void AccountRoutes::setRawReply(std::string body) {
    std::lock_guard lock(m_state->mutex);
    m_state->raw = std::move(body);
}

}  // namespace peers
