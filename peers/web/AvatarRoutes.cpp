/*
 * Plays the avatar service in two steps: an upload stores a picture under its key, and a save
 * publishes it under a file name that the faces route then serves. The handlers and the setters
 * share one State under its mutex. A scripted reply, when set, comes before all checks and leaves
 * the stored pictures untouched.
 */
#include "peers/web/AvatarRoutes.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <map>
#include <mutex>
#include <set>

namespace peers {

namespace {

// A key as the client makes one (a cipher in hexadecimal): letters and digits only, so that
// the picture's address made of it names a file below kFacesPath and stays one JSON string.
bool validKey(const std::string& key) {
    // The lambda takes unsigned char because isalnum is undefined for negative values, which bytes
    // above 127 may have as plain char.
    return !key.empty() && std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
}

using Picture = std::shared_ptr<const std::string>;

// `map[key] = value`, the oldest entry of `order` going when the map holds more than it keeps.
void keep(std::map<std::string, Picture>& map, std::deque<std::string>& order, const std::string& key, Picture value) {
    // A key already present keeps its place in the order, so a new upload under it does not delay
    // its removal. Adding it again would put the key in the queue twice and break the match
    // between queue and map.
    if (map.find(key) == map.end()) order.push_back(key);
    map[key] = std::move(value);
    while (order.size() > AvatarRoutes::kKeptPictures) {
        map.erase(order.front());
        order.pop_front();
    }
}

}  // namespace

struct AvatarRoutes::State {
    std::mutex mutex;
    std::map<std::string, Picture> pictures;  // by key, the last uploaded
    std::deque<std::string> uploadOrder;
    std::map<std::string, Picture> saved;  // by file name below kFacesPath
    std::deque<std::string> saveOrder;
    std::optional<WebReply> uploadReply;
    std::optional<WebReply> saveReply;
    bool servePictures = false;
    std::string facesRoot;  // "127.0.0.1:<port>/Avatar/faces/"
};

AvatarRoutes::AvatarRoutes(WebPeer& peer) : m_state(std::make_shared<State>()) {
    const std::string faces = peer.url(kFacesPath);
    const auto scheme = faces.find("://");
    // The save reply gives the address without its scheme, so everything up to and including "://"
    // is cut off.
    m_state->facesRoot = scheme == std::string::npos ? faces : faces.substr(scheme + 3);
    peer.route(std::string(kFacesPath) + "*", [state = m_state](const WebRequest& r) {
        std::lock_guard lock(state->mutex);
        const std::string name = r.path.substr(r.path.rfind('/') + 1);
        const auto found = state->saved.find(name);
        if (found == state->saved.end()) return WebReply::text("not found", "text/plain; charset=utf-8", 404);
        return WebReply::text(*found->second, "image/jpeg");
    });
    peer.route(kPath, [state = m_state](const WebRequest& r) {
        const std::string act = r.queryValue("act").value_or("");
        const std::string key = r.queryValue("key").value_or("");
        std::lock_guard lock(state->mutex);
        if (act == "upload") {
            if (state->uploadReply) return *state->uploadReply;
            const WebPart* img = r.part("img");
            if (img == nullptr || img->content.empty() || !validKey(key)) return WebReply::json(R"({"ret":"0"})");
            if (img->content.size() > kPictureLimit) return WebReply::json(R"({"ret":"0"})", 413);
            // The picture is held by shared pointer, so a later save shares it instead of copying
            // the bytes.
            keep(state->pictures, state->uploadOrder, key, std::make_shared<const std::string>(img->content));
            return WebReply::json(R"({"ret":"1"})");
        }
        if (act == "save") {
            if (state->saveReply) return *state->saveReply;
            const auto uploaded = state->pictures.find(key);
            if (!validKey(key) || uploaded == state->pictures.end()) return WebReply::json(R"({"ret":"0"})");
            // Eight characters of the key name the file: "abcdefgh1234" becomes "abcdefgh.jpg".
            // Keys with the same first eight share that file, and the last one saved wins.
            const std::string name = key.substr(0, 8) + ".jpg";
            // Until servePictures() is called the reply names a fixed outside address and nothing
            // enters `saved`, so the faces route answers 404.
            if (!state->servePictures)
                return WebReply::json(R"({"ret":"1","path":"img.corvina.cn/avatar/)" + name + R"("})");
            keep(state->saved, state->saveOrder, name, uploaded->second);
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

// A saved picture is usually in both maps through the same pointer, so it is counted once by
// address. Two uploads of equal content are separate strings and both count.
size_t AvatarRoutes::keptBytes() const {
    std::lock_guard lock(m_state->mutex);
    std::set<const std::string*> counted;
    size_t bytes = 0;
    for (const auto* map : {&m_state->pictures, &m_state->saved})
        for (const auto& [name, picture] : *map)
            if (counted.insert(picture.get()).second) bytes += picture->size();
    return bytes;
}

}  // namespace peers
