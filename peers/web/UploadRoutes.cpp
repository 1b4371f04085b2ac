#include "peers/web/UploadRoutes.h"

#include "peers/web/WebJson.h"

namespace peers {

struct UploadRoutes::State {
    mutable std::mutex mutex;
    Answer answer;
    std::optional<std::pair<std::string, int>> raw;
    Timeout uploadDelay{0};
    std::map<std::string, std::pair<Bytes, Timeout>> files;
    std::vector<WebRequest> uploads;
};

UploadRoutes::UploadRoutes(WebPeer& peer) : m_state(std::make_shared<State>()) {
    auto state = m_state;
    peer.route(kUploadPath, [state](const WebRequest& request) {
        std::lock_guard lock(state->mutex);
        state->uploads.push_back(request);
        WebReply reply;
        if (state->raw) {
            reply = WebReply::text(state->raw->first, "text/html; charset=utf-8", state->raw->second);
        } else {
            Answer answer = state->answer;
            if (answer.url.empty() && answer.ret == 1) {
                const WebPart* file = request.part("uploadedfile");
                std::string name = "upload-" + std::to_string(state->uploads.size());
                if (file) {
                    const size_t dot = file->filename.rfind('.');
                    if (dot != std::string::npos) name += file->filename.substr(dot);
                    state->files[name] = {file->content, Timeout(0)};
                }
                answer.url = name;
            }
            reply = WebReply::json("{\"ret\":" + std::to_string(answer.ret) + ",\"url\":" + jsonString(answer.url) +
                                   ",\"w\":" + std::to_string(answer.w) + ",\"h\":" + std::to_string(answer.h) +
                                   ",\"msg\":" + jsonString(answer.msg) + "}");
        }
        reply.delay = state->uploadDelay;
        return reply;
    });
    peer.route(std::string(kFilePrefix) + "*", [state](const WebRequest& request) {
        std::lock_guard lock(state->mutex);
        const auto it = state->files.find(request.path.substr(std::string(kFilePrefix).size()));
        if (it == state->files.end()) return WebReply::text("not found", "text/plain", 404);
        WebReply reply = WebReply::text(it->second.first, "audio/mpeg");
        reply.delay = it->second.second;
        return reply;
    });
}

void UploadRoutes::setAnswer(Answer answer) {
    std::lock_guard lock(m_state->mutex);
    m_state->answer = std::move(answer);
    m_state->raw.reset();
}

void UploadRoutes::setRawReply(std::string body, int status) {
    std::lock_guard lock(m_state->mutex);
    m_state->raw = std::make_pair(std::move(body), status);
}

void UploadRoutes::setUploadDelay(Timeout delay) {
    std::lock_guard lock(m_state->mutex);
    m_state->uploadDelay = delay;
}

void UploadRoutes::putFile(const std::string& name, Bytes data, Timeout delay) {
    std::lock_guard lock(m_state->mutex);
    m_state->files[name] = {std::move(data), delay};
}

std::vector<WebRequest> UploadRoutes::uploads() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->uploads;
}

}  // namespace peers
