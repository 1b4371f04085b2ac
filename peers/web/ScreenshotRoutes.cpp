/*
 * Serves one JPEG per user id, or a common one, from a map that the setters fill under the mutex
 * the handler also takes.
 */
#include "peers/web/ScreenshotRoutes.h"

#include <charconv>
#include <string_view>

namespace peers {

ScreenshotRoutes::ScreenshotRoutes(WebPeer& peer) {
    peer.route(std::string(kPrefix) + "*", [state = m_state](const WebRequest& request) {
        const auto missing = [] { return WebReply::text("no such picture", "text/plain; charset=utf-8", 404); };
        std::string_view name(request.path);
        name.remove_prefix(std::string_view(kPrefix).size());
        constexpr std::string_view kSuffix = ".jpg";
        // Needs at least one character before the suffix, so ".jpg" alone is refused.
        if (name.size() <= kSuffix.size() || name.substr(name.size() - kSuffix.size()) != kSuffix) return missing();
        name.remove_suffix(kSuffix.size());
        int id = 0;
        const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), id);
        // The number must use up the whole name: "42.jpg" gives 42, while "42a.jpg" stops at the
        // "a" and a number too large for an int sets ec.
        if (ec != std::errc() || end != name.data() + name.size()) return missing();
        std::lock_guard lock(state->mutex);
        const auto it = state->pictures.find(id);
        // A user's own entry wins even when it is empty, so setting an empty picture for a user
        // answers 404 and not the common picture.
        const std::string& picture = it != state->pictures.end() ? it->second : state->common;
        if (picture.empty()) return missing();
        return WebReply::text(picture, "image/jpeg");
    });
}

void ScreenshotRoutes::setPicture(std::string jpeg) {
    std::lock_guard lock(m_state->mutex);
    m_state->common = std::move(jpeg);
}

void ScreenshotRoutes::setPicture(int userId, std::string jpeg) {
    std::lock_guard lock(m_state->mutex);
    m_state->pictures[userId] = std::move(jpeg);
}

}  // namespace peers
