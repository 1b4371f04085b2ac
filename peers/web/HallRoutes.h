#pragma once
// The hall's small services on the loopback web server: the banner information
// ("v2/room/talkevent.aspx?action=banner") and the recharge type
// ("bkurl/baseconfig.aspx?p=RechargeType"), both JSON. Install on any WebPeer; the answers
// can be changed while it serves (a raw body is sent as it stands, for unreadable answers).
//
//   peers::HallRoutes hall(peer);
//   hall.setBanner("http://pic/banner.png");
//   hall.setRechargeType("1");

#include "peers/base/WebPeer.h"

#include <memory>
#include <optional>
#include <string>

namespace peers {

class HallRoutes {
public:
    static constexpr const char* kBannerPath = "/v2/room/talkevent.aspx";
    static constexpr const char* kRechargeTypePath = "/bkurl/baseconfig.aspx";

    explicit HallRoutes(WebPeer& peer);

    // {"pic": picture, ...} with a picture, {"title": ...} without one.
    void setBanner(std::optional<std::string> picture);
    void setBannerRaw(std::string body, int status = 200);
    // {"ischeck": value}.
    void setRechargeType(std::string value);
    void setRechargeTypeRaw(std::string body, int status = 200);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

}  // namespace peers
