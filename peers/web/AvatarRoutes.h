#pragma once
// The avatar service on the loopback web server: "Avatar/AvatarService.ashx?act=upload&key="
// (a multipart post whose "img" part holds the picture) answers {"ret":"1"} when the part is
// there and the key is letters and digits (as the client's are), else {"ret":"0"};
// "act=save&key=...&x=&y=&w=&h=&size=" answers
// {"ret":"1","path":"img.corvina.cn/avatar/<first 8 key digits>.jpg"} for a key it has seen
// uploaded, else {"ret":"0"}. A picture over kPictureLimit is refused with 413 ({"ret":"0"}) and
// not kept. It keeps the pictures of the latest kKeptPictures keys. Either step can be given a
// scripted reply instead. Point the client at it with
// ServiceRoots::setAvatarRoot(peer.baseUrl()).
//
// With servePictures() the save answers instead where the peer itself serves the picture that
// key uploaded: "path" is "127.0.0.1:<port>/Avatar/faces/<first 8 key digits>.jpg" (the
// address without its scheme, as the service gives it), and GET there answers the picture.

#include "peers/base/WebPeer.h"

#include <memory>
#include <optional>
#include <string>

namespace peers {

class AvatarRoutes {
public:
    static constexpr const char* kPath = "/Avatar/AvatarService.ashx";
    static constexpr const char* kFacesPath = "/Avatar/faces/";
    // The largest picture taken: the client sends a JPEG of 140 by 140 pixels, tens of KB.
    static constexpr size_t kPictureLimit = 2 << 20;
    // The keys whose pictures are kept, uploaded and saved.
    static constexpr size_t kKeptPictures = 16;

    explicit AvatarRoutes(WebPeer& peer);

    // None: back to the default answer.
    void setUploadReply(std::optional<WebReply> reply);
    void setSaveReply(std::optional<WebReply> reply);
    // The saved pictures are served by the peer, and the save answers their address there.
    void servePictures();
    // The bytes of the pictures kept (a picture uploaded and saved counts once).
    size_t keptBytes() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

}  // namespace peers
