/*
 * Answers the past-debate requests from one state block that the route handlers share with the
 * setters and getters, all under a single mutex. The play count and the adding of comments also
 * write to it: an accepted request can change the data, a badly signed one raises a counter. Both
 * signs are recomputed here with the same salt, but the salt enters at a different step in each.
 * Posts, pictures and comments form one set for every topic, while index files are looked up by
 * topic.
 */
#include "peers/web/HistoryRoutes.h"

#include "peers/web/ServiceWebPeer.h"
#include "peers/web/WebJson.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Charset.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Md5.h"
#include "platform/foundation/Value.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace peers {

namespace {

// A comment's date as the service writes it when the comment comes: local time, to the minute.
std::string commentDate() {
    return platform::DateFormatter("yyyy-MM-dd HH:mm").format(std::chrono::system_clock::now());
}

// Text that cannot be converted to GB 18030 is sent as an empty string; the request still
// succeeds.
std::string gbBase64(const std::string& utf8) {
    return platform::base64Encode(platform::utf8ToGb18030(utf8).value_or(std::string()));
}

}  // namespace

// Shared by the handlers, which keep it alive through their own pointers. Every field is read and
// written with the mutex held.
struct HistoryRoutes::State {
    mutable std::mutex mutex;
    std::string updateCode = "A40006";
    int64_t playtimes = 0;
    int badSigns = 0;
    std::array<std::optional<std::string>, 5> pictures;
    std::vector<VoiceRecord> records;
    std::optional<int64_t> totalNumber;
    std::map<std::string, std::string> indexes;
    std::vector<Comment> comments;
    // Keyed by page number; key 0 stands for list requests that name no page.
    std::map<int, Timeout> pageDelays;
    std::optional<std::string> addReply;
    int addStatus = 200;
    int badAdds = 0;
};

// The handler of adds reads values by their position in this list, so a change of order here must
// be matched there. The list is built once and the reference stays valid.
const std::vector<std::string>& HistoryRoutes::addFields() {
    static const std::vector<std::string> fields = {"action",   "roomidx",   "topicid", "useridx",
                                                    "username", "voiceurl",  "seconds", "level",
                                                    "faceurl",  "voicetext", "device",  "sign"};
    return fields;
}

// The salt follows the first digest and is hashed with it in the second round. The sign of an
// added comment differs: there the salt goes into the first round.
std::string HistoryRoutes::playCountSign(const std::string& topicId) {
    return platform::md5UpperHex(platform::md5UpperHex(topicId) + kSalt);
}

std::string HistoryRoutes::recordJson(const VoiceRecord& r, size_t position) {
    // A record without its own sidx gets its place in the whole list, not in the page: the first
    // post of page 2 has position 20 and is sent as 21.
    std::string json = "{\"useridx\":" + std::to_string(r.useridx) +
                       ",\"username\":" + jsonString(gbBase64(r.username)) + ",\"txt\":" + jsonString(gbBase64(r.txt)) +
                       ",\"type\":" + std::to_string(r.type) + ",\"voiceurl\":" + jsonString(r.voiceurl) +
                       ",\"seconds\":" + std::to_string(r.seconds) + ",\"cash\":" + std::to_string(r.cash) +
                       ",\"parent\":" + std::to_string(r.parent) + ",\"width\":" + std::to_string(r.width) +
                       ",\"height\":" + std::to_string(r.height) +
                       ",\"sidx\":" + std::to_string(r.sidx != 0 ? r.sidx : static_cast<int>(position) + 1);
    if (r.date) json += ",\"date\":" + jsonString(*r.date);
    return json + "}";
}

HistoryRoutes::HistoryRoutes(WebPeer& peer) : m_state(std::make_shared<State>()) {
    auto state = m_state;
    installComments(peer);

    peer.route(kPlayTimesPath, [state](const WebRequest& request) {
        const std::string topic = request.queryValue("topicid").value_or("");
        const std::string action = request.queryValue("action").value_or("");
        std::lock_guard lock(state->mutex);
        // The sign is checked before the action, so a bad sign is counted even when the action is
        // unknown.
        if (request.queryValue("sign").value_or("") != playCountSign(topic)) {
            ++state->badSigns;
            return WebReply::json(ServiceWebPeer::envelope("A40002", "签名错误"));
        }
        if (action == "update") {
            // With another code set, "update" still answers but leaves the count alone, as a
            // refused update would.
            if (state->updateCode == "A40006") ++state->playtimes;
            return WebReply::json(ServiceWebPeer::envelope(state->updateCode, "ok"));
        }
        if (action == "get")
            return WebReply::json(
                "{\"code\":\"A40006\",\"msg\":\"ok\",\"playtimes\":" + std::to_string(state->playtimes) + "}");
        return WebReply::json(ServiceWebPeer::envelope("A40001", "参数错误"));
    });

    peer.route(kTalkImgPath, [state](const WebRequest&) {
        std::lock_guard lock(state->mutex);
        std::string results;
        for (size_t i = 0; i < state->pictures.size(); ++i) {
            // Keys keep the number of their slot: with the first and third pictures set, "img1"
            // and "img3" are sent and "img2" is missing.
            if (!state->pictures[i]) continue;
            if (!results.empty()) results += ",";
            results += "\"img" + std::to_string(i + 1) + "\":" + jsonString(*state->pictures[i]);
        }
        return WebReply::json(ServiceWebPeer::success("{\"results\":{" + results + "}}"));
    });

    peer.route(kVoicePath, [state](const WebRequest& request) {
        std::lock_guard lock(state->mutex);
        size_t from = 0;
        size_t to = state->records.size();
        if (auto page = request.queryValue("pageindex")) {
            // Pages count from 1; page 0 or a negative one is read as the first. Page 3 starts at
            // (3 - 1) * 20 = 40.
            from = static_cast<size_t>(std::max<int64_t>(0, platform::leadingInteger(*page) - 1)) * kPageSize;
            to = from + kPageSize;
        }
        // Both ends are cut to the list. With 45 records page 3 runs from 40 to 45, and page 4
        // becomes 45 to 45, an empty result and not an error.
        from = std::min(from, state->records.size());
        to = std::min(to, state->records.size());
        std::string results;
        for (size_t i = from; i < to; ++i) {
            // Compared with the start of the page, not with 0, or later pages would begin with a
            // comma.
            if (i > from) results += ",";
            results += recordJson(state->records[i], i);
        }
        // The total covers the whole list, whatever page was asked for, and can be set apart from
        // the real count.
        const int64_t total = state->totalNumber.value_or(static_cast<int64_t>(state->records.size()));
        return WebReply::json(
            ServiceWebPeer::success("{\"results\":[" + results + "],\"totalNumber\":" + std::to_string(total) + "}"));
    });

    peer.route(std::string(kIndexPrefix) + "*", [state](const WebRequest& request) {
        std::string name = request.path.substr(std::string_view(kIndexPrefix).size());
        const std::string suffix = ".xml";
        // The name must have something before ".xml"; a bare ".xml" gets 404 like any other
        // ending. The check also keeps the shortening below from going under zero.
        if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            return WebReply::text({}, "text/plain", 404);
        name.resize(name.size() - suffix.size());
        std::lock_guard lock(state->mutex);
        auto found = state->indexes.find(name);
        if (found == state->indexes.end()) return WebReply::text({}, "text/plain", 404);
        return WebReply::text(Bytes(found->second.begin(), found->second.end()), "text/xml; charset=utf-8");
    });
}

namespace {

// The index is the comment's place in the whole list at the time of the request, so it shifts when
// a newer comment is added. The user name goes out as it is; the text alone is Base64.
std::string commentJson(const HistoryRoutes::Comment& c, size_t index, const std::string& topic) {
    return "{\"topicID\":" + jsonString(topic) + ",\"index\":" + std::to_string(index) +
           ",\"useridx\":" + std::to_string(c.useridx) + ",\"username\":" + jsonString(c.username) +
           ",\"voiceurl\":" + jsonString(c.voiceurl) + ",\"date\":" + jsonString(c.date) +
           ",\"seconds\":" + std::to_string(c.seconds) + ",\"level\":" + std::to_string(c.level) +
           ",\"faceurl\":" + jsonString(c.faceurl) +
           ",\"voicetext\":" + jsonString(c.text.empty() ? std::string() : platform::base64Encode(c.text)) + "}";
}

}  // namespace

void HistoryRoutes::installComments(WebPeer& peer) {
    auto state = m_state;
    peer.route(kCommentPath, [state](const WebRequest& request) {
        // The list action is read from the query, while an add carries its action in the form. Any
        // request whose query lacks "list" is therefore handled as an add.
        if (request.queryValue("action") == "list") {
            const int page = static_cast<int>(
                std::max<int64_t>(1, platform::leadingInteger(request.queryValue("page").value_or("1"))));
            const std::string topic = request.queryValue("topicid").value_or("");
            std::lock_guard lock(state->mutex);
            // The start is cut to the list first, so a page past the end gives an empty result
            // with the true totals.
            const size_t from = std::min(state->comments.size(), static_cast<size_t>(page - 1) * kPageSize);
            const size_t to = std::min(state->comments.size(), from + kPageSize);
            std::string results;
            for (size_t i = from; i < to; ++i) {
                if (i > from) results += ",";
                results += commentJson(state->comments[i], i, topic);
            }
            const size_t total = state->comments.size();
            // Rounds up: 41 comments make (41 + 19) / 20 = 3 pages, and no comments make 0.
            const size_t pages = (total + kPageSize - 1) / kPageSize;
            auto reply = WebReply::json(ServiceWebPeer::success("{\"results\":[" + results +
                                                                "],\"totalNumber\":" + std::to_string(total) +
                                                                ",\"totalPage\":" + std::to_string(pages) + "}"));
            // A request without "page" gets the first page's comments but looks up delay 0, so it
            // can be slowed separately from an explicit page=1. The delay is handed over in the
            // reply; the handler does not sleep with the mutex held.
            if (auto delay = state->pageDelays.find(request.queryValue("page") ? page : 0);
                delay != state->pageDelays.end())
                reply.delay = delay->second;
            return reply;
        }
        std::lock_guard lock(state->mutex);
        // A fixed answer comes before the checks, so it neither stores a comment nor raises the
        // count of bad adds.
        if (state->addReply) {
            auto reply = WebReply::json(*state->addReply);
            reply.status = state->addStatus;
            return reply;
        }
        const auto& expected = addFields();
        // The sizes are compared first; this is what makes the indexed reads of the form below
        // valid.
        bool ordered = request.form.size() == expected.size();
        for (size_t i = 0; ordered && i < expected.size(); ++i) ordered = request.form[i].first == expected[i];
        if (!ordered || request.form[0].second != "add") {
            ++state->badAdds;
            return WebReply::json(ServiceWebPeer::envelope("A40003", "参数错误"));
        }
        std::string joined;
        // Joins the values from "roomidx" to "device" without separators, leaving out "action" at
        // the front and "sign" at the end.
        for (size_t i = 1; i + 1 < expected.size(); ++i) joined += request.form[i].second;
        if (request.form.back().second != platform::md5UpperHex(platform::md5UpperHex(joined + kSalt))) {
            ++state->badAdds;
            return WebReply::json(ServiceWebPeer::envelope("A40002", "签名错误"));
        }
        Comment c;
        // The positions follow addFields(). The topic, room and device count towards the sign but
        // are not stored.
        c.useridx = platform::leadingInteger(request.form[3].second);
        c.username = request.form[4].second;
        c.voiceurl = request.form[5].second;
        c.seconds = static_cast<int>(platform::leadingInteger(request.form[6].second));
        c.level = static_cast<int>(platform::leadingInteger(request.form[7].second));
        c.faceurl = request.form[8].second;
        // Text that is not valid Base64 is stored as empty, and the add still succeeds.
        c.text = platform::base64Decode(request.form[9].second).value_or(std::string());
        c.date = commentDate();
        // Inserting at the front keeps the newest first, the order the list pages rely on.
        state->comments.insert(state->comments.begin(), c);
        return WebReply::json(ServiceWebPeer::envelope("A00006", "评论成功"));
    });
}

void HistoryRoutes::setComments(std::vector<Comment> comments) {
    std::lock_guard lock(m_state->mutex);
    m_state->comments = std::move(comments);
}

std::vector<HistoryRoutes::Comment> HistoryRoutes::comments() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->comments;
}

// The delay stays for later requests of that page until it is set again.
void HistoryRoutes::setCommentPageDelay(int page, Timeout delay) {
    std::lock_guard lock(m_state->mutex);
    m_state->pageDelays[page] = delay;
}

void HistoryRoutes::setAddReply(std::optional<std::string> body, int status) {
    std::lock_guard lock(m_state->mutex);
    m_state->addReply = std::move(body);
    m_state->addStatus = status;
}

int HistoryRoutes::badAdds() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->badAdds;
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
    // Records and total change under one lock, so a request never pairs new posts with an old
    // total. Leaving the total out drops one set earlier.
    m_state->records = std::move(records);
    m_state->totalNumber = totalNumber;
}

void HistoryRoutes::setIndexFile(const std::string& topicId, std::string xml) {
    std::lock_guard lock(m_state->mutex);
    m_state->indexes[topicId] = std::move(xml);
}

}  // namespace peers
