#pragma once
// The avatar service on the loopback web server: "Avatar/AvatarService.ashx?act=upload&key="
// (a multipart post whose "img" part holds the picture) answers {"ret":"1"} when the part is
// there, else {"ret":"0"}; "act=save&key=...&x=&y=&w=&h=&size=" answers
// {"ret":"1","path":"img.corvina.cn/avatar/<first 8 key digits>.jpg"} for a key it has seen
// uploaded, else {"ret":"0"}. Either step can be given a scripted reply instead. Point the
// client at it with ServiceRoots::setAvatarRoot(peer.baseUrl()).

#include "peers/base/WebPeer.h"

#include <memory>
#include <optional>
#include <string>

namespace peers {

class AvatarRoutes {
public:
    static constexpr const char* kPath = "/Avatar/AvatarService.ashx";

    explicit AvatarRoutes(WebPeer& peer);

    // None: back to the default answer.
    void setUploadReply(std::optional<WebReply> reply);
    void setSaveReply(std::optional<WebReply> reply);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

}  // namespace peers
