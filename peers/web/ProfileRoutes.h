#pragma once
// The profile pages of the loopback web server: the signed-in user's own profile
// ("user/userInfo.aspx", a form post of "uid" and "pwd" as Base64) and the profile update
// ("user/updateInfo.aspx", a multipart post whose texts are GB 18030, answered
// {"code", "data": {"result", "reason"}}). Both answer a scripted body; by default the
// load answers the profile set with setProfile (when "pwd" matches) and the update "true".
//
//   peers::ProfileRoutes profiles(peer);
//   profiles.setProfile(10086, "secret", R"({"id":10086,"screen_name":"小明","level":11})");
//   profiles.setUpdateReply(R"({"code":"A40001","data":{"result":"false"}})");

#include "peers/base/WebPeer.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace peers {

class ProfileRoutes {
public:
    static constexpr const char* kLoadPath = "/user/userInfo.aspx";
    static constexpr const char* kUpdatePath = "/user/updateInfo.aspx";

    explicit ProfileRoutes(WebPeer& peer);

    // The profile object answered to a load of `uid` with this password.
    void setProfile(int64_t uid, std::string password, std::string profileJson);
    // The same, made afresh for each load: a profile whose figures change (its follows).
    using ProfileMaker = std::function<std::string()>;
    void setProfile(int64_t uid, std::string password, ProfileMaker make);
    // From now on a load's password is judged by `check` (the user number and the password
    // given) instead of the profile's own: a service whose passwords change or whose accounts
    // share a number.
    using PasswordCheck = std::function<bool(const std::string& uid, const std::string& password)>;
    void setPasswordCheck(PasswordCheck check);
    // Answers every load with `body` as it is (none: back to the profile).
    void setLoadReply(std::optional<std::string> body);
    // Answers every update with `body` as it is (none: back to the success reply).
    void setUpdateReply(std::optional<std::string> body);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

}  // namespace peers
