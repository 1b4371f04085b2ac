#pragma once
// The service's sign-in pages for QQ and Sina Weibo on the loopback web server: each turns
// a third-party sign-in (query "platid", "openid", "token", "nickname", "gender") into an
// account of the service, answering {"userid", "pwd"}. Install on any WebPeer; what they
// answer can be changed while it serves. The requests are kept by the peer (waitPath).
//
//   peers::OAuthRoutes oauth(peer);
//   oauth.setAccount("qq_1001", "pw1001");
//   ServiceRoots::setOAuthHost(peer.baseUrl());

#include "peers/base/WebPeer.h"

#include <memory>
#include <string>

namespace peers {

class OAuthRoutes {
public:
    static constexpr const char* kSinaPath = "/OAuth/SinaAuthForPhone.aspx";
    static constexpr const char* kQQPath = "/OAuth/QQAuthForPhone.aspx";

    explicit OAuthRoutes(WebPeer& peer);

    // The account both pages hand out ({"userid": userid, "pwd": pwd}).
    void setAccount(std::string userid, std::string pwd);
    // Both pages answer `body` as it is instead (a broken reply, say).
    void setRawReply(std::string body);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

}  // namespace peers
