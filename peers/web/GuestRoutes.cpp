/*
 * Answers one path with the current guest account as a small piece of markup, whatever the request
 * holds. setAccount changes id and pass under the handler's lock, so a reply never mixes two
 * accounts.
 */
#include "peers/web/GuestRoutes.h"

#include <mutex>

namespace peers {

struct GuestRoutes::State {
    std::mutex mutex;
    std::string id = "900001";
    std::string pass = "guestpw";
};

GuestRoutes::GuestRoutes(WebPeer& peer) : m_state(std::make_shared<State>()) {
    peer.route(kPath, [state = m_state](const WebRequest&) {
        std::lock_guard lock(state->mutex);
        return WebReply::text(reply(state->id, state->pass), "text/html; charset=utf-8");
    });
}

void GuestRoutes::setAccount(std::string id, std::string pass) {
    std::lock_guard lock(m_state->mutex);
    m_state->id = std::move(id);
    m_state->pass = std::move(pass);
}

// Both values go in unescaped.
std::string GuestRoutes::reply(const std::string& id, const std::string& pass) {
    return "<info><id>" + id + "</id><pass>" + pass + "</pass></info>";
}

}  // namespace peers
