#include "peers/web/AvatarRoutes.h"

#include <map>
#include <mutex>
#include <set>

namespace peers {

struct AvatarRoutes::State {
    std::mutex mutex;
    std::set<std::string> uploaded;               // keys
    std::map<std::string, std::string> pictures;  // by key, the last uploaded
    std::map<std::string, std::string> saved;     // by file name below kFacesPath
    std::optional<WebReply> uploadReply;
    std::optional<WebReply> saveReply;
    bool servePictures = false;
    std::string facesRoot;  // "127.0.0.1:<port>/Avatar/faces/"
};

AvatarRoutes::AvatarRoutes(WebPeer& peer) : m_state(std::make_shared<State>()) {
    const std::string faces = peer.url(kFacesPath);
    const auto scheme = faces.find("://");
    m_state->facesRoot = scheme == std::string::npos ? faces : faces.substr(scheme + 3);
    peer.route(std::string(kFacesPath) + "*", [state = m_state](const WebRequest& r) {
        std::lock_guard lock(state->mutex);
        const std::string name = r.path.substr(r.path.rfind('/') + 1);
        const auto found = state->saved.find(name);
        if (found == state->saved.end()) return WebReply::text("not found", "text/plain; charset=utf-8", 404);
        return WebReply::text(found->second, "image/jpeg");
    });
    peer.route(kPath, [state = m_state](const WebRequest& r) {
        const std::string act = r.queryValue("act").value_or("");
        const std::string key = r.queryValue("key").value_or("");
        std::lock_guard lock(state->mutex);
        if (act == "upload") {
            if (state->uploadReply) return *state->uploadReply;
            const WebPart* img = r.part("img");
            if (img == nullptr || img->content.empty() || key.empty()) return WebReply::json(R"({"ret":"0"})");
            state->uploaded.insert(key);
            state->pictures[key] = img->content;
            return WebReply::json(R"({"ret":"1"})");
        }
        if (act == "save") {
            if (state->saveReply) return *state->saveReply;
            if (state->uploaded.count(key) == 0) return WebReply::json(R"({"ret":"0"})");
            const std::string name = key.substr(0, 8) + ".jpg";
            if (!state->servePictures)
                return WebReply::json(R"({"ret":"1","path":"img.corvina.cn/avatar/)" + name + R"("})");
            state->saved[name] = state->pictures[key];
            return WebReply::json(R"({"ret":"1","path":")" + state->facesRoot + name + R"("})");
        }
        return WebReply::json(R"({"ret":"0"})");
    });
}

void AvatarRoutes::setUploadReply(std::optional<WebReply> reply) {
    std::lock_guard lock(m_state->mutex);
    m_state->uploadReply = std::move(reply);
}

void AvatarRoutes::servePictures() {
    std::lock_guard lock(m_state->mutex);
    m_state->servePictures = true;
}

void AvatarRoutes::setSaveReply(std::optional<WebReply> reply) {
    std::lock_guard lock(m_state->mutex);
    m_state->saveReply = std::move(reply);
}

}  // namespace peers
