/*
 * Holds lists of topics, ads and tabs and answers four routes from them, turning entries into JSON
 * at each request. A topic's text comes from topicJson, which extends the room object of
 * RoomListRoutes; adJson extends the topic in turn, and listData and the service envelope wrap the
 * result. The handlers and setters share one state under a mutex, so new data shows from the next
 * request on. The setters lock that mutex, so a handler must not call them.
 */
#include "peers/web/DebateRoutes.h"

#include "peers/web/RoomListRoutes.h"
#include "peers/web/ServiceWebPeer.h"
#include "peers/web/WebJson.h"
#include "platform/foundation/Charset.h"
#include "platform/foundation/Value.h"

#include <algorithm>
#include <mutex>

namespace peers {

struct DebateRoutes::State {
    std::mutex mutex;
    std::vector<TopicEntry> topics;
    std::vector<AdEntry> ads;
    std::vector<TabEntry> tabs;
    // Stays at least 1, as the topic list divides by it.
    size_t pageSize = kPageSize;
};

std::string DebateRoutes::topicJson(const TopicEntry& t) {
    // The room object with "masterid" added at its end.
    std::string room = RoomListRoutes::roomJson(t.room);
    // Removes the closing brace so that another field can follow, and the next line closes the
    // object again. This relies on roomJson ending in "}" with nothing after it and holding at
    // least one field.
    room.pop_back();
    room += ",\"masterid\":" + std::to_string(t.masterid) + "}";
    return "{\"Room\":" + room + ",\"gttitle\":" + jsonString(t.gttitle) + ",\"id\":" + jsonString(t.id) +
           ",\"icon\":" + jsonString(t.icon) + ",\"mainuidx\":" + std::to_string(t.mainuidx) +
           ",\"state\":" + std::to_string(t.state) + ",\"play_num\":" + std::to_string(t.playNum) +
           ",\"video_url\":" + jsonString(t.videoUrl) + ",\"voice_url\":" + jsonString(t.voiceUrl) +
           ",\"CoverState\":" + jsonString(t.coverState) + "}";
}

// Extends the finished topic object the same way, so an ad carries each topic field, "Room"
// included, before its own three.
std::string DebateRoutes::adJson(const AdEntry& ad) {
    std::string topic = topicJson(ad.topic);
    topic.pop_back();
    return topic + ",\"message\":" + jsonString(ad.message) + ",\"imgurl\":" + jsonString(ad.imgurl) +
           ",\"Pos\":" + std::to_string(ad.pos) + "}";
}

DebateRoutes::DebateRoutes(WebPeer& peer) : m_state(std::make_shared<State>()) {
    auto state = m_state;

    // "page" N answers page N; "tpage" N the first N pages at once; neither, every topic.
    peer.route(kTopicListPath, [state](const WebRequest& request) {
        std::lock_guard<std::mutex> lock(state->mutex);
        const auto page = request.queryValue("page");
        const auto pages = request.queryValue("tpage");
        size_t from = 0;
        size_t to = state->topics.size();
        // "page" wins when both are given. Pages count from 1, and 0 or a negative number gives
        // the first page. With 23 topics and 10 a page, page 3 starts at 20 and ends at 30, cut to
        // 23 below.
        if (page) {
            from = static_cast<size_t>(std::max<int64_t>(0, platform::leadingInteger(*page) - 1)) * state->pageSize;
            to = from + state->pageSize;
        } else if (pages) {
            // With 10 a page, "tpage" 2 gives topics 0 to 19; 0 gives none.
            to = static_cast<size_t>(std::max<int64_t>(0, platform::leadingInteger(*pages))) * state->pageSize;
        }
        // Both ends are cut to the list, so a page past the end answers an empty list.
        from = std::min(from, state->topics.size());
        to = std::min(to, state->topics.size());
        std::vector<std::string> items;
        for (size_t i = from; i < to; ++i) items.push_back(topicJson(state->topics[i]));
        // Rounds up: 23 topics at 10 a page make (23 + 9) / 10 = 3 pages, and no topics make 0.
        const size_t totalPage = (state->topics.size() + state->pageSize - 1) / state->pageSize;
        // The count is that of all topics, not of those on this page.
        std::string data = RoomListRoutes::listData(items, static_cast<int64_t>(state->topics.size()));
        data.pop_back();
        // radioTypeID is only echoed; it does not filter the topics.
        data += ",\"totalPage\":" + std::to_string(totalPage) +
                ",\"radioTypeID\":" + jsonString(request.queryValue("radioTypeID").value_or("")) + "}";
        return WebReply::json(ServiceWebPeer::success(data));
    });

    // By room number or by a part of the topic title.
    peer.route(kSearchPath, [state](const WebRequest& request) {
        const auto raw = request.queryValue("keywords");
        const auto key = raw ? platform::gb18030ToUtf8(*raw) : std::nullopt;
        // An empty key has to stop here, since find would match it in each title.
        if (!key || key->empty()) return WebReply::json(ServiceWebPeer::envelope("A40001", "搜索关键字错误"));
        std::lock_guard<std::mutex> lock(state->mutex);
        std::vector<std::string> items;
        for (const auto& t : state->topics) {
            // The room number must match whole, so "100" does not find room 10026 by number, while
            // a title matches on any part. Titles are compared as UTF-8, which is why the key was
            // converted.
            if (std::to_string(t.room.roomid) == *key || t.gttitle.find(*key) != std::string::npos)
                items.push_back(topicJson(t));
        }
        // The service refuses a search that finds nothing.
        if (items.empty()) return WebReply::json(ServiceWebPeer::envelope("A40004", kNothingFound));
        return WebReply::json(
            ServiceWebPeer::success(RoomListRoutes::listData(items, static_cast<int64_t>(items.size()))));
    });

    peer.route(kAdPath, [state](const WebRequest&) {
        std::lock_guard<std::mutex> lock(state->mutex);
        std::vector<std::string> items;
        for (const auto& ad : state->ads) items.push_back(adJson(ad));
        return WebReply::json(
            ServiceWebPeer::success(RoomListRoutes::listData(items, static_cast<int64_t>(items.size()))));
    });

    peer.route(kTabListPath, [state](const WebRequest&) {
        std::lock_guard<std::mutex> lock(state->mutex);
        std::vector<std::string> items;
        for (const auto& tab : state->tabs)
            items.push_back("{\"name\":" + jsonString(tab.name) + ",\"typeid\":" + jsonString(tab.typeId) + "}");
        return WebReply::json(
            ServiceWebPeer::success(RoomListRoutes::listData(items, static_cast<int64_t>(items.size()))));
    });
}

void DebateRoutes::setTabs(std::vector<TabEntry> tabs) {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->tabs = std::move(tabs);
}

// Zero and negative sizes become 1, which keeps the page count's division valid.
void DebateRoutes::setPageSize(int pageSize) {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->pageSize = static_cast<size_t>(std::max(1, pageSize));
}

void DebateRoutes::setTopics(std::vector<TopicEntry> topics) {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->topics = std::move(topics);
}

void DebateRoutes::setAds(std::vector<AdEntry> ads) {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->ads = std::move(ads);
}

}  // namespace peers
