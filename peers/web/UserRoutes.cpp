/*
 * Serves a table of users, keyed by uid, as JSON through the peer's routes, and answers the report
 * paths with a fixed "ok". The constructor installs handlers that share one State with the object,
 * so users and the view can change between requests. An information request copies its user under
 * the lock, lets the view adapt that copy, then writes it out. The picture lookup reads the table
 * directly while it holds the lock.
 */
#include "peers/web/UserRoutes.h"

#include "peers/web/ServiceWebPeer.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <map>
#include <mutex>

namespace peers {

// The route handlers hold shared ownership of this, so it stays valid for them even after the
// UserRoutes object is gone. The mutex guards both the map and the view.
struct UserRoutes::State {
    std::mutex mutex;
    std::map<std::string, User> users;
    UserRoutes::View view;
};

namespace {

std::string userJson(const UserRoutes::User& user) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    w.Key("uid");
    w.String(user.uid.c_str());
    w.Key("nickname");
    w.String(user.nickname.c_str());
    w.Key("gender");
    w.Int(user.gender);
    w.Key("tlevel");
    w.Int(user.tlevel);
    w.Key("photo");
    w.String(user.photo.c_str());
    w.Key("id");
    w.String(user.uid.c_str());
    w.Key("screen_name");
    w.String(user.nickname.c_str());
    w.Key("login_name");
    w.String(user.loginName.c_str());
    w.Key("level");
    w.Int(user.level);
    w.Key("point");
    w.Int64(user.point);
    w.Key("ownscore");
    w.Int64(user.ownscore);
    w.Key("birthday");
    w.Int64(user.birthday);
    w.Key("province");
    w.String(user.province.c_str());
    w.Key("city");
    w.String(user.city.c_str());
    w.Key("expiration_date");
    w.String(user.expirationDate.c_str());
    w.Key("atCount");
    w.Int64(user.atCount);
    w.Key("fansCount");
    w.Int64(user.fansCount);
    w.Key("tScore");
    w.Int64(user.tScore);
    w.Key("atState");
    w.Int(user.atState);
    w.EndObject();
    return buffer.GetString();
}

WebReply recorded(const WebRequest&) { return WebReply::text("ok"); }

}  // namespace

UserRoutes::UserRoutes(WebPeer& peer) : m_state(std::make_shared<State>()) {
    peer.route(kUserInfoPath, [state = m_state](const WebRequest& r) {
        // The form value wins over the query value, for each of the two names separately.
        const auto uid = r.formValue("uid") ? r.formValue("uid") : r.queryValue("uid");
        const auto tid = r.formValue("tid") ? r.formValue("tid") : r.queryValue("tid");
        if (!uid || !tid || uid->empty() || tid->empty())
            return WebReply::json(ServiceWebPeer::envelope("A40001", "参数错误"));
        // "uid" is the user whose profile is asked for; "tid" the one who asks.
        User shown;
        View view;
        {
            std::lock_guard lock(state->mutex);
            const auto it = state->users.find(*uid);
            if (it == state->users.end()) return WebReply::json(ServiceWebPeer::envelope("A40000", "用户不存在"));
            // A copy, so that the view changes one answer and not the stored user.
            shown = it->second;
            view = state->view;
        }
        // The lock is released by now: a view that calls setUser would otherwise block on the
        // mutex its own thread holds.
        if (view) view(shown, *tid);
        return WebReply::json(ServiceWebPeer::success(userJson(shown)));
    });
    peer.route(kPhotoPath, [state = m_state](const WebRequest& r) {
        const auto uidx = r.queryValue("uidx");
        std::lock_guard lock(state->mutex);
        // A request without "uidx" takes the same "A40000" path as an unknown user.
        const auto it = uidx ? state->users.find(*uidx) : state->users.end();
        if (it == state->users.end()) return WebReply::json(ServiceWebPeer::envelope("A40000", "用户不存在"));
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
        w.StartObject();
        w.Key("code");
        w.String("A00006");
        w.Key("hasPhoto");
        w.String(it->second.photo.empty() ? "0" : "1");
        w.Key("photo");
        w.String(it->second.photo.c_str());
        w.EndObject();
        return WebReply::json(buffer.GetString());
    });
    peer.route(kMobileInfoPath, recorded);
    peer.route(kTalkInfoPath, recorded);
    peer.route(kAdPath, recorded);
}

// An empty function turns the adapting off. A request that has already copied the earlier view
// finishes with that one.
void UserRoutes::setView(View view) {
    std::lock_guard lock(m_state->mutex);
    m_state->view = std::move(view);
}

void UserRoutes::setUser(User user) {
    std::lock_guard lock(m_state->mutex);
    const std::string uid = user.uid;
    m_state->users[uid] = std::move(user);
}

}  // namespace peers
