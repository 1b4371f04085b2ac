/*
 * Gives both sign-in pages the same answer, built from one shared state under a mutex. A raw
 * reply, once set, takes the place of the account's JSON until an account is set again.
 */
#include "peers/web/OAuthRoutes.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <mutex>
#include <optional>

namespace peers {

struct OAuthRoutes::State {
    std::mutex mutex;
    std::string userid = "oauth_10001";
    std::string pwd = "oauth-pw";
    std::optional<std::string> raw;
};

OAuthRoutes::OAuthRoutes(WebPeer& peer) : m_state(std::make_shared<State>()) {
    // The handler is copied into both routes, but the copies point to the same state, so one
    // setter changes both pages.
    auto answer = [state = m_state](const WebRequest&) {
        std::lock_guard lock(state->mutex);
        if (state->raw) return WebReply::text(*state->raw, "text/html; charset=utf-8");
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
        w.StartObject();
        w.Key("userid");
        w.String(state->userid.c_str());
        w.Key("pwd");
        w.String(state->pwd.c_str());
        w.EndObject();
        return WebReply::text(buffer.GetString(), "text/html; charset=utf-8");
    };
    peer.route(kSinaPath, answer);
    peer.route(kQQPath, answer);
}

void OAuthRoutes::setAccount(std::string userid, std::string pwd) {
    std::lock_guard lock(m_state->mutex);
    m_state->userid = std::move(userid);
    m_state->pwd = std::move(pwd);
    // Without this an earlier raw reply would go on hiding the new account.
    m_state->raw.reset();
}

void OAuthRoutes::setRawReply(std::string body) {
    std::lock_guard lock(m_state->mutex);
    m_state->raw = std::move(body);
}

}  // namespace peers
