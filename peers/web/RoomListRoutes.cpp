/*
 * Answers the room directory's requests from lists held in memory. The constructor installs a
 * handler for each path; the list handlers pick rooms or categories and pass them through the
 * static JSON builders into the success envelope. The setters change the same state under the same
 * mutex, so a request sees the directory as it was before or after a change, not halfway through.
 * The handlers hold that state by shared pointer, so it stays alive for them when the routes
 * object is gone. Favourites and live numbers refer to rooms by id and are matched with the listed
 * rooms when an answer is made.
 */
#include "peers/web/RoomListRoutes.h"

#include "peers/web/ServiceWebPeer.h"
#include "peers/web/WebJson.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Charset.h"
#include "platform/foundation/Value.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>

namespace peers {

namespace {

// The fallback stands in for a missing parameter only; one that is present goes through
// leadingInteger whatever its text.
int64_t number(const std::optional<std::string>& s, int64_t fallback = 0) {
    return s ? platform::leadingInteger(*s) : fallback;
}

}  // namespace

// list() and find() take no lock themselves: the caller must already hold the mutex, which is not
// recursive, so locking it again in them would hang or worse.
struct RoomListRoutes::State {
    mutable std::mutex mutex;
    std::vector<RoomClassEntry> classes;
    std::vector<RoomEntry> rooms;
    // User number to room ids, in the order they are answered. An id may name a room that is not
    // listed; the list answer then passes over it until the room is added.
    std::map<int64_t, std::vector<int64_t>> favorites;
    std::map<int64_t, std::function<int64_t()>> live;  // the rooms whose number is asked at each answer

    std::string list(const std::vector<RoomEntry>& chosen) const {
        std::vector<std::string> items;
        // The loop variable is a copy on purpose: the live number goes into the answer only, so
        // the listed number is still there once the live function is removed.
        for (RoomEntry r : chosen) {
            if (const auto it = live.find(r.roomid); it != live.end()) r.number = it->second();
            items.push_back(roomJson(r));
        }
        // The total is the number of rooms handed in. The room list hands in the page it cut, so a
        // page of 2 rooms out of 5 says 2.
        return ServiceWebPeer::success(listData(items, static_cast<int64_t>(chosen.size())));
    }
    // The pointer leads into the rooms vector, so it holds only while the mutex is held and the
    // vector is unchanged; the handlers copy the room at once. With two rooms of the same id the
    // first is found.
    const RoomEntry* find(int64_t id) const {
        auto it = std::find_if(rooms.begin(), rooms.end(), [id](const RoomEntry& r) { return r.roomid == id; });
        return it != rooms.end() ? &*it : nullptr;
    }
};

RoomListRoutes::RoomListRoutes(WebPeer& peer) : m_state(std::make_shared<State>()) {
    auto state = m_state;

    peer.route(kRoomClassesPath, [state](const WebRequest&) {
        std::lock_guard<std::mutex> lock(state->mutex);
        std::vector<std::string> items;
        for (const auto& c : state->classes) items.push_back(roomClassJson(c));
        return WebReply::json(ServiceWebPeer::success(listData(items, static_cast<int64_t>(items.size()))));
    });

    // The rooms of a category; "page" (from 1) and "count" cut a page out of them.
    peer.route(kRoomListPath, [state](const WebRequest& request) {
        std::lock_guard<std::mutex> lock(state->mutex);
        const int64_t cid = number(request.queryValue("cid"));
        std::vector<RoomEntry> chosen;
        for (const auto& r : state->rooms) {
            // A missing "cid" reads as 0, which takes the rooms of every category.
            if (cid == 0 || r.classid == cid) chosen.push_back(r);
        }
        const int64_t count = number(request.queryValue("count"));
        // Without a positive "count" the whole selection is answered and "page" is not looked at.
        if (count > 0) {
            const int64_t page = std::max<int64_t>(1, number(request.queryValue("page"), 1));
            // Both ends are held to the size of the selection, so a page past the end comes out
            // empty. With 5 rooms, count 2 and page 3, from is 4 and to is min(5, 6) = 5: the last
            // room alone.
            const size_t from = std::min(chosen.size(), static_cast<size_t>((page - 1) * count));
            const size_t to = std::min(chosen.size(), from + static_cast<size_t>(count));
            chosen = std::vector<RoomEntry>(chosen.begin() + from, chosen.begin() + to);
        }
        return WebReply::json(state->list(chosen));
    });

    // By room number or by a part of the name; the key is GB 18030.
    peer.route(kSearchPath, [state](const WebRequest& request) {
        const auto raw = request.queryValue("key");
        // Room titles are kept in UTF-8, so the key must be converted before it can be compared
        // with them. A missing key, one that does not convert and an empty one get the same error;
        // an empty key would otherwise match every title.
        const auto key = raw ? platform::gb18030ToUtf8(*raw) : std::nullopt;
        if (!key || key->empty()) return WebReply::json(ServiceWebPeer::envelope("A40001", "搜索关键字错误"));
        std::lock_guard<std::mutex> lock(state->mutex);
        std::vector<RoomEntry> chosen;
        for (const auto& r : state->rooms) {
            // The number must match whole, the title in part: "100" finds room 100 and a room
            // titled "Top 100", but not room 1001 by its number.
            if (std::to_string(r.roomid) == *key || r.title.find(*key) != std::string::npos) chosen.push_back(r);
        }
        return WebReply::json(state->list(chosen));
    });

    peer.route(kFavoriteListPath, [state](const WebRequest& request) {
        std::lock_guard<std::mutex> lock(state->mutex);
        std::vector<RoomEntry> chosen;
        // Indexing the map gives a user without favourites an empty entry, so the answer is an
        // empty list and not an error.
        for (int64_t id : state->favorites[number(request.queryValue("uid"))]) {
            if (const RoomEntry* r = state->find(id)) chosen.push_back(*r);
        }
        return WebReply::json(state->list(chosen));
    });

    // The rooms named in "ids" (comma-separated), in that order.
    peer.route(kRecentVisitPath, [state](const WebRequest& request) {
        std::lock_guard<std::mutex> lock(state->mutex);
        std::vector<RoomEntry> chosen;
        const std::string ids = request.fieldValue("ids").value_or("");
        size_t start = 0;
        // An empty piece is skipped, as is an id that is not listed; an id given twice is answered
        // twice. For "5,,7" the pieces start at 0, 2 and 3, the middle one is empty, and start
        // then becomes 5, past the length of 4, which ends the loop. An empty string goes round
        // once and adds nothing.
        while (start <= ids.size()) {
            size_t end = ids.find(',', start);
            if (end == std::string::npos) end = ids.size();
            if (end > start) {
                if (const RoomEntry* r = state->find(platform::leadingInteger(ids.substr(start, end - start)))) {
                    chosen.push_back(*r);
                }
            }
            start = end + 1;
        }
        return WebReply::json(state->list(chosen));
    });

    // "action=get" asks whether the room is a favourite; otherwise the room becomes one.
    peer.route(kFavoriteCreatePath, [state](const WebRequest& request) {
        const auto uid = request.fieldValue("uid");
        const auto id = request.fieldValue("id");
        if (!uid || !id) return WebReply::json(ServiceWebPeer::envelope("A40001", "参数错误"));
        std::lock_guard<std::mutex> lock(state->mutex);
        auto& list = state->favorites[platform::leadingInteger(*uid)];
        const int64_t roomId = platform::leadingInteger(*id);
        const bool known = std::find(list.begin(), list.end(), roomId) != list.end();
        // For "get" the result is whether the id is among the favourites, even if no such room is
        // listed. Otherwise it is whether the room is listed, and an unlisted room is not added.
        // Asking again for a room that is already a favourite answers "true" without a second
        // entry.
        bool result = known;
        if (request.queryValue("action").value_or("") != "get") {
            result = state->find(roomId) != nullptr;
            if (result && !known) list.push_back(roomId);
        }
        return WebReply::json(
            ServiceWebPeer::success(std::string(R"({"result":")") + (result ? "true" : "false") + "\"}"));
    });
}

void RoomListRoutes::setRoomClasses(std::vector<RoomClassEntry> classes) {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->classes = std::move(classes);
}

// Replaces the whole list of rooms. Favourites and live functions stay, and apply again to any
// room that comes back with the same id.
void RoomListRoutes::setRooms(std::vector<RoomEntry> rooms) {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->rooms = std::move(rooms);
}

void RoomListRoutes::addRooms(const std::vector<RoomEntry>& rooms) {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    for (const RoomEntry& room : rooms) {
        // The search also covers rooms added earlier in this call, so of two entries with one id
        // the later wins. A replaced room keeps its place in the list order.
        auto it = std::find_if(m_state->rooms.begin(), m_state->rooms.end(),
                               [&](const RoomEntry& listed) { return listed.roomid == room.roomid; });
        if (it != m_state->rooms.end())
            *it = room;
        else
            m_state->rooms.push_back(room);
    }
}

// The handlers call the function with the mutex held, so it must not call back into this object:
// that would wait for a lock its own thread holds. The same lock makes this call wait for an
// answer in progress.
void RoomListRoutes::setLiveNumber(int64_t roomid, std::function<int64_t()> number) {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (number)
        m_state->live[roomid] = std::move(number);
    else
        m_state->live.erase(roomid);
}

void RoomListRoutes::setFavorites(int64_t uid, std::vector<int64_t> roomIds) {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->favorites[uid] = std::move(roomIds);
}

// Looks the user up with find, so that asking about an unknown user adds no entry; the caller gets
// a copy that later changes do not touch.
std::vector<int64_t> RoomListRoutes::favorites(int64_t uid) const {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    auto it = m_state->favorites.find(uid);
    return it != m_state->favorites.end() ? it->second : std::vector<int64_t>{};
}

// The title is encoded first and then quoted. The port is sent as a JSON string, while the ids and
// counts are plain numbers.
std::string RoomListRoutes::roomJson(const RoomEntry& r) {
    return "{\"roomid\":" + std::to_string(r.roomid) + ",\"title\":" + jsonString(platform::base64Encode(r.title)) +
           ",\"icon\":" + jsonString(r.icon) + ",\"dxip\":" + jsonString(r.dxip) + ",\"wtip\":" + jsonString(r.wtip) +
           ",\"port\":" + jsonString(r.port) + ",\"maxNumber\":" + std::to_string(r.maxNumber) +
           ",\"number\":" + std::to_string(r.number) + ",\"classid\":" + std::to_string(r.classid) + "}";
}

std::string RoomListRoutes::roomClassJson(const RoomClassEntry& c) {
    return "{\"cid\":" + std::to_string(c.cid) + ",\"title\":" + jsonString(c.title) +
           ",\"icon\":" + jsonString(c.icon) + ",\"number\":" + std::to_string(c.number) + "}";
}

// The items must already be JSON texts, since they are joined as they are. No items give
// "results":[], and totalNumber is written as given, without a check against the items.
std::string RoomListRoutes::listData(const std::vector<std::string>& items, int64_t totalNumber) {
    std::string out = "{\"totalNumber\":" + std::to_string(totalNumber) + ",\"results\":[";
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += ',';
        out += items[i];
    }
    return out + "]}";
}

}  // namespace peers
