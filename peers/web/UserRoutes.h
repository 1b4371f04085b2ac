#pragma once
// The signed-in user's side of the loopback web server: the user information asked for
// after a login and by the profile screens ("user/getUserInfo_v22.aspx", "uid" and "tid" as
// a form post or a GET query; the user is found by "uid", the one asking is "tid"; every
// profile field) and the statistics reports ("mobile_info_return.aspx", "talk_info_return.aspx" under the site root,
// "domobApplication.aspx" on the ad-attribution host), which are only recorded, and the
// picture lookup of the offline-message rows ("user/getUserPhotoBuyidx.aspx?uidx=", a post
// answered {"code", "hasPhoto", "photo"} from the user's photo). Install on
// any WebPeer; the users can be changed while it serves.
//
//   peers::UserRoutes users(peer);
//   users.setUser({"10086", 1, 4, "img.corvina.cn/u/10086.jpg"});
//   ServiceRoots::setSiteRoot(peer.baseUrl());

#include "peers/base/WebPeer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace peers {

class UserRoutes {
public:
    static constexpr const char* kUserInfoPath = "/user/getUserInfo_v22.aspx";
    static constexpr const char* kMobileInfoPath = "/mobile_info_return.aspx";
    static constexpr const char* kTalkInfoPath = "/talk_info_return.aspx";
    static constexpr const char* kAdPath = "/domobApplication.aspx";
    static constexpr const char* kPhotoPath = "/user/getUserPhotoBuyidx.aspx";

    struct User {
        std::string uid;
        int gender = 0;
        int tlevel = 0;
        std::string photo;  // without the scheme, as the service gives it
        std::string nickname;
        // The rest of the profile ("screen_name" repeats the nickname, "id" the uid).
        int level = 0;
        int64_t point = 0;     // coins
        int64_t ownscore = 0;  // points
        std::string loginName{};
        int64_t birthday = 0;
        std::string province{};
        std::string city{};
        std::string expirationDate{};
        int64_t atCount = 0;
        int64_t fansCount = 0;
        int64_t tScore = 0;
        int atState = 0;  // the viewer's follow state
    };

    explicit UserRoutes(WebPeer& peer);

    // Replaces the user with the same id. An unknown id is answered with "A40000".
    void setUser(User user);
    // From now on each answer shows the user as `view` makes it for the one asking ("tid"):
    // the follow state between the two and the follow counts of a service that keeps follows.
    // Called on the server's thread, outside the routes' lock.
    using View = std::function<void(User& shown, const std::string& viewer)>;
    void setView(View view);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

}  // namespace peers
