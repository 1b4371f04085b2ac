#include "peers/web/HistoryRoutes.h"

#include "peers/web/ServiceWebPeer.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Charset.h"
#include "platform/foundation/Md5.h"
#include "platform/foundation/Value.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace peers {

namespace {

WebReply jsonReply(const std::string& body) { return WebReply::json(Bytes(body.begin(), body.end())); }
std::string jsonString(std::string_view s) { return platform::Value(s).toJson(); }
std::string gbBase64(const std::string& utf8) {
    return platform::base64Encode(platform::utf8ToGb18030(utf8).value_or(std::string()));
}

}  // namespace

struct HistoryRoutes::State {
    mutable std::mutex mutex;
    std::string updateCode = "A40006";
    int64_t playtimes = 0;
    int badSigns = 0;
    std::array<std::optional<std::string>, 5> pictures;
    std::vector<VoiceRecord> records;
    std::optional<int64_t> totalNumber;
    std::map<std::string, std::string> indexes;
};

std::string HistoryRoutes::playCountSign(const std::string& topicId) {
    return platform::md5UpperHex(platform::md5UpperHex(topicId) + kSalt);
}

std::string HistoryRoutes::recordJson(const VoiceRecord& r, size_t position) {
    std::string json = "{\"useridx\":" + std::to_string(r.useridx) + ",\"username\":" + jsonString(gbBase64(r.username)) +
                       ",\"txt\":" + jsonString(gbBase64(r.txt)) + ",\"type\":" + std::to_string(r.type) +
                       ",\"voiceurl\":" + jsonString(r.voiceurl) + ",\"seconds\":" + std::to_string(r.seconds) +
                       ",\"cash\":" + std::to_string(r.cash) + ",\"parent\":" + std::to_string(r.parent) +
                       ",\"width\":" + std::to_string(r.width) + ",\"height\":" + std::to_string(r.height) +
                       ",\"sidx\":" + std::to_string(r.sidx != 0 ? r.sidx : static_cast<int>(position) + 1);
    if (r.date) json += ",\"date\":" + jsonString(*r.date);
    return json + "}";
}

HistoryRoutes::HistoryRoutes(WebPeer& peer) : m_state(std::make_shared<State>()) {
    auto state = m_state;

    peer.route(kPlayTimesPath, [state](const WebRequest& request) {
        const std::string topic = request.queryValue("topicid").value_or("");
        const std::string action = request.queryValue("action").value_or("");
        std::lock_guard lock(state->mutex);
        if (request.queryValue("sign").value_or("") != playCountSign(topic)) {
            ++state->badSigns;
            return jsonReply(ServiceWebPeer::envelope("A40002", "签名错误"));
        }
        if (action == "update") {
            if (state->updateCode == "A40006") ++state->playtimes;
            return jsonReply(ServiceWebPeer::envelope(state->updateCode, "ok"));
        }
        if (action == "get")
            return jsonReply("{\"code\":\"A40006\",\"msg\":\"ok\",\"playtimes\":" + std::to_string(state->playtimes) + "}");
        return jsonReply(ServiceWebPeer::envelope("A40001", "参数错误"));
    });

    peer.route(kTalkImgPath, [state](const WebRequest&) {
        std::lock_guard lock(state->mutex);
        std::string results;
        for (size_t i = 0; i < state->pictures.size(); ++i) {
            if (!state->pictures[i]) continue;
            if (!results.empty()) results += ",";
            results += "\"img" + std::to_string(i + 1) + "\":" + jsonString(*state->pictures[i]);
        }
        return jsonReply(ServiceWebPeer::success("{\"results\":{" + results + "}}"));
    });

    peer.route(kVoicePath, [state](const WebRequest& request) {
        std::lock_guard lock(state->mutex);
        size_t from = 0;
        size_t to = state->records.size();
        if (auto page = request.queryValue("pageindex")) {
            from = static_cast<size_t>(std::max<int64_t>(0, platform::leadingInteger(*page) - 1)) * kPageSize;
            to = from + kPageSize;
        }
        from = std::min(from, state->records.size());
        to = std::min(to, state->records.size());
        std::string results;
        for (size_t i = from; i < to; ++i) {
            if (i > from) results += ",";
            results += recordJson(state->records[i], i);
        }
        const int64_t total = state->totalNumber.value_or(static_cast<int64_t>(state->records.size()));
        return jsonReply(ServiceWebPeer::success("{\"results\":[" + results + "],\"totalNumber\":" + std::to_string(total) + "}"));
    });

    peer.route(std::string(kIndexPrefix) + "*", [state](const WebRequest& request) {
        std::string name = request.path.substr(std::string_view(kIndexPrefix).size());
        const std::string suffix = ".xml";
        if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            return WebReply::text({}, "text/plain", 404);
        name.resize(name.size() - suffix.size());
        std::lock_guard lock(state->mutex);
        auto found = state->indexes.find(name);
        if (found == state->indexes.end()) return WebReply::text({}, "text/plain", 404);
        return WebReply::text(Bytes(found->second.begin(), found->second.end()), "text/xml; charset=utf-8");
    });
}

void HistoryRoutes::setUpdateCode(std::string code) {
    std::lock_guard lock(m_state->mutex);
    m_state->updateCode = std::move(code);
}

void HistoryRoutes::setPlayTimes(int64_t playtimes) {
    std::lock_guard lock(m_state->mutex);
    m_state->playtimes = playtimes;
}

int64_t HistoryRoutes::playTimes() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->playtimes;
}

int HistoryRoutes::badSigns() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->badSigns;
}

void HistoryRoutes::setAdPictures(std::array<std::optional<std::string>, 5> pictures) {
    std::lock_guard lock(m_state->mutex);
    m_state->pictures = std::move(pictures);
}

void HistoryRoutes::setVoices(std::vector<VoiceRecord> records, std::optional<int64_t> totalNumber) {
    std::lock_guard lock(m_state->mutex);
    m_state->records = std::move(records);
    m_state->totalNumber = totalNumber;
}

void HistoryRoutes::setIndexFile(const std::string& topicId, std::string xml) {
    std::lock_guard lock(m_state->mutex);
    m_state->indexes[topicId] = std::move(xml);
}

}  // namespace peers
