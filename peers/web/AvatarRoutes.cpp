#include "peers/web/AvatarRoutes.h"

#include <mutex>
#include <set>

namespace peers {

struct AvatarRoutes::State {
    std::mutex mutex;
    std::set<std::string> uploaded;  // keys
    std::optional<WebReply> uploadReply;
    std::optional<WebReply> saveReply;
};

AvatarRoutes::AvatarRoutes(WebPeer& peer) : m_state(std::make_shared<State>()) {
    peer.route(kPath, [state = m_state](const WebRequest& r) {
        const std::string act = r.queryValue("act").value_or("");
        const std::string key = r.queryValue("key").value_or("");
        std::lock_guard lock(state->mutex);
        if (act == "upload") {
            if (state->uploadReply) return *state->uploadReply;
            const WebPart* img = r.part("img");
            if (img == nullptr || img->content.empty() || key.empty()) return WebReply::json(R"({"ret":"0"})");
            state->uploaded.insert(key);
            return WebReply::json(R"({"ret":"1"})");
        }
        if (act == "save") {
            if (state->saveReply) return *state->saveReply;
            if (state->uploaded.count(key) == 0) return WebReply::json(R"({"ret":"0"})");
            return WebReply::json(R"({"ret":"1","path":"img.corvina.cn/avatar/)" + key.substr(0, 8) + R"(.jpg"})");
        }
        return WebReply::json(R"({"ret":"0"})");
    });
}

void AvatarRoutes::setUploadReply(std::optional<WebReply> reply) {
    std::lock_guard lock(m_state->mutex);
    m_state->uploadReply = std::move(reply);
}

void AvatarRoutes::setSaveReply(std::optional<WebReply> reply) {
    std::lock_guard lock(m_state->mutex);
    m_state->saveReply = std::move(reply);
}

}  // namespace peers
