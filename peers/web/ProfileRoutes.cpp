/*
 * Answers profile loads and updates from a State that the setters and both handlers share under
 * one mutex. A load is answered by the scripted body if there is one, else the user must be known
 * and the password accepted before the profile goes out in a success envelope. An update isn't
 * examined: it gets the scripted body or a fixed success.
 */
#include "peers/web/ProfileRoutes.h"

#include "peers/web/ServiceWebPeer.h"
#include "platform/foundation/Base64.h"

#include <map>
#include <mutex>

namespace peers {

struct ProfileRoutes::State {
    std::mutex mutex;
    struct Profile {
        std::string password;
        std::string json;
        // Runs with the mutex held, so it must not call this object's setters, which would lock
        // the same mutex again; the same goes for `check`.
        ProfileMaker make;  // when set, makes the json of each load
    };
    // Keyed by the user number as decimal text, so a posted "007" doesn't find user 7.
    std::map<std::string, Profile> profiles;
    PasswordCheck check;
    std::optional<std::string> loadReply;
    std::optional<std::string> updateReply;
};

ProfileRoutes::ProfileRoutes(WebPeer& peer) : m_state(std::make_shared<State>()) {
    auto state = m_state;
    peer.route(kLoadPath, [state](const WebRequest& request) {
        std::lock_guard<std::mutex> lock(state->mutex);
        if (state->loadReply) return WebReply::json(Bytes(*state->loadReply));
        const std::string uid = request.formValue("uid").value_or("");
        const auto it = state->profiles.find(uid);
        const auto password = platform::base64Decode(request.formValue("pwd").value_or(""));
        // The order matters: a failed decode or an unknown user ends the test before either is
        // dereferenced. So `check` can't let in a user who has no profile here.
        const bool fits = password && it != state->profiles.end() &&
                          (state->check ? state->check(uid, *password) : *password == it->second.password);
        if (!fits) {
            return WebReply::json(Bytes(ServiceWebPeer::envelope("A40000", "用户名或密码错误")));
        }
        const State::Profile& profile = it->second;
        return WebReply::json(Bytes(ServiceWebPeer::success(profile.make ? profile.make() : profile.json)));
    });
    peer.route(kUpdatePath, [state](const WebRequest&) {
        std::lock_guard<std::mutex> lock(state->mutex);
        return WebReply::json(
            Bytes(state->updateReply.value_or(R"({"code":"A00006","data":{"result":"true","reason":""}})")));
    });
}

void ProfileRoutes::setProfile(int64_t uid, std::string password, std::string profileJson) {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    // Replaces the user's earlier profile whole, including a maker set before.
    m_state->profiles[std::to_string(uid)] = {std::move(password), std::move(profileJson), nullptr};
}

void ProfileRoutes::setProfile(int64_t uid, std::string password, ProfileMaker make) {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->profiles[std::to_string(uid)] = {std::move(password), "", std::move(make)};
}

void ProfileRoutes::setPasswordCheck(PasswordCheck check) {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    // An empty function returns to comparing with the profile's own password.
    m_state->check = std::move(check);
}

void ProfileRoutes::setLoadReply(std::optional<std::string> body) {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->loadReply = std::move(body);
}

void ProfileRoutes::setUpdateReply(std::optional<std::string> body) {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->updateReply = std::move(body);
}

}  // namespace peers
