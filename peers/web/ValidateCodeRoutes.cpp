/*
 * Keeps one picture per code in a map shared with the route handler and guarded by its mutex. A
 * request needs both "type=2" and a code with a picture; otherwise it gets the 404.
 */
#include "peers/web/ValidateCodeRoutes.h"

namespace peers {

ValidateCodeRoutes::ValidateCodeRoutes(WebPeer& peer) {
    peer.route(kPath, [state = m_state](const WebRequest& request) {
        const std::string code = request.queryValue("coid").value_or("");
        std::lock_guard lock(state->mutex);
        const auto it = state->pictures.find(code);
        if (request.queryValue("type").value_or("") != "2" || it == state->pictures.end())
            return WebReply::text("no such code", "text/plain; charset=utf-8", 404);
        return WebReply::text(it->second, "image/jpeg");
    });
}

// Setting a code again replaces its picture for later requests.
void ValidateCodeRoutes::setPicture(const std::string& code, std::string jpeg) {
    std::lock_guard lock(m_state->mutex);
    m_state->pictures[code] = std::move(jpeg);
}

}  // namespace peers
