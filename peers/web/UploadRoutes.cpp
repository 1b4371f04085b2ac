#include "peers/web/UploadRoutes.h"

#include "peers/web/WebJson.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <limits>
#include <tuple>

namespace peers {

namespace {

// The width and height a PNG's header gives, or nothing for anything else.
std::optional<std::pair<int, int>> pngSize(const Bytes& data) {
    static constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
    if (data.size() < 24 || data.compare(0, 8, kSignature, 8) != 0 || data.compare(12, 4, "IHDR") != 0)
        return std::nullopt;
    const auto at = [&data](size_t offset) {
        uint32_t v = 0;
        for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(data[offset + i]);
        return v;
    };
    const uint32_t width = at(16), height = at(20);
    constexpr auto most = static_cast<uint32_t>(std::numeric_limits<int>::max());
    if (width == 0 || height == 0 || width > most || height > most) return std::nullopt;
    return std::make_pair(static_cast<int>(width), static_cast<int>(height));
}

// The size a picture's post is answered with: a PNG's own, scaled down (its shape kept) to
// `side` on its longer side at most; nothing for anything else.
std::optional<std::pair<int, int>> answeredSize(const Bytes& data, int side) {
    auto size = pngSize(data);
    if (!size) return std::nullopt;
    auto& [w, h] = *size;
    if (const int longer = std::max(w, h); longer > side) {
        w = std::max(1, static_cast<int>(int64_t{w} * side / longer));
        h = std::max(1, static_cast<int>(int64_t{h} * side / longer));
    }
    return size;
}

// What a stored file is served as, by its name's extension: a voice post's sound unless the
// name says otherwise.
std::string contentTypeOf(const std::string& name) {
    const std::string type = contentTypeFor(name);
    return type == "application/octet-stream" ? "audio/mpeg" : type;
}

}  // namespace

struct UploadRoutes::State {
    mutable std::mutex mutex;
    Answer answer;
    std::optional<std::pair<std::string, int>> raw;
    Timeout uploadDelay{0};
    std::map<std::string, std::pair<Bytes, Timeout>> files;
    std::vector<WebRequest> uploads;
    size_t uploadCount = 0;
    std::string urlPrefix;
    // The names of the files the uploads stored, the oldest first, and how many are kept.
    std::deque<std::string> stored;
    size_t keep = std::numeric_limits<size_t>::max();
    size_t fileLimit = std::numeric_limits<size_t>::max();
    int pictureSide = std::numeric_limits<int>::max();

    void forgetOldest() {  // under the mutex
        while (stored.size() > keep) {
            files.erase(stored.front());
            stored.pop_front();
        }
        if (uploads.size() > keep)
            uploads.erase(uploads.begin(), uploads.begin() + static_cast<std::ptrdiff_t>(uploads.size() - keep));
    }
};

UploadRoutes::UploadRoutes(WebPeer& peer) : m_state(std::make_shared<State>()) {
    auto state = m_state;
    peer.route(kUploadPath, [state](const WebRequest& request) {
        std::lock_guard lock(state->mutex);
        // A file over the limit is refused as the service refuses an upload, and nothing kept.
        if (const WebPart* file = request.part("uploadedfile"); file && file->content.size() > state->fileLimit)
            return WebReply::json(R"({"ret":0,"url":"","w":0,"h":0,"msg":"file too large"})", 413);
        state->uploads.push_back(request);
        ++state->uploadCount;
        WebReply reply;
        if (state->raw) {
            reply = WebReply::text(state->raw->first, "text/html; charset=utf-8", state->raw->second);
        } else {
            Answer answer = state->answer;
            if (answer.url.empty() && answer.ret == 1) {
                const WebPart* file = request.part("uploadedfile");
                std::string name = "upload-" + std::to_string(state->uploadCount);
                if (file) {
                    const size_t dot = file->filename.rfind('.');
                    if (dot != std::string::npos) name += file->filename.substr(dot);
                    state->files[name] = {file->content, Timeout(0)};
                    state->stored.push_back(name);
                    // A picture is answered with its size (shown at half of it: within the side
                    // given, so that it does not run off the screen), unless the answer names one.
                    if (answer.w == 0 && answer.h == 0) {
                        if (const auto size = answeredSize(file->content, state->pictureSide))
                            std::tie(answer.w, answer.h) = *size;
                    }
                }
                answer.url = state->urlPrefix + name;
            }
            reply = WebReply::json("{\"ret\":" + std::to_string(answer.ret) + ",\"url\":" + jsonString(answer.url) +
                                   ",\"w\":" + std::to_string(answer.w) + ",\"h\":" + std::to_string(answer.h) +
                                   ",\"msg\":" + jsonString(answer.msg) + "}");
        }
        reply.delay = state->uploadDelay;
        state->forgetOldest();
        return reply;
    });
    peer.route(std::string(kFilePrefix) + "*", [state](const WebRequest& request) {
        std::lock_guard lock(state->mutex);
        const auto it = state->files.find(request.path.substr(std::string(kFilePrefix).size()));
        if (it == state->files.end()) return WebReply::text("not found", "text/plain", 404);
        WebReply reply = WebReply::text(it->second.first, contentTypeOf(it->first));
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

void UploadRoutes::limitFiles(size_t bytes) {
    std::lock_guard lock(m_state->mutex);
    m_state->fileLimit = bytes;
}

void UploadRoutes::answerPicturesWithin(int side) {
    std::lock_guard lock(m_state->mutex);
    m_state->pictureSide = std::max(1, side);
}

void UploadRoutes::setUrlPrefix(std::string prefix) {
    std::lock_guard lock(m_state->mutex);
    m_state->urlPrefix = std::move(prefix);
}

void UploadRoutes::keepLatest(size_t count) {
    std::lock_guard lock(m_state->mutex);
    m_state->keep = count;
    m_state->forgetOldest();
}

std::vector<WebRequest> UploadRoutes::uploads() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->uploads;
}

}  // namespace peers
