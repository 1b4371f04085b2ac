#pragma once
// The guest-account page of the loopback web server ("guest_info.aspx", GET with
// "introducer" and "stage"): answers "<info><id>…</id><pass>…</pass></info>" as text. Install
// on any WebPeer; the account can be changed while it serves. The requests are kept by the
// peer (waitPath).
//
//   peers::GuestRoutes guests(peer);
//   guests.setAccount("900001", "guestpw");

#include "peers/base/WebPeer.h"

#include <memory>
#include <string>

namespace peers {

class GuestRoutes {
public:
    static constexpr const char* kPath = "/guest_info.aspx";

    explicit GuestRoutes(WebPeer& peer);

    void setAccount(std::string id, std::string pass);
    static std::string reply(const std::string& id, const std::string& pass);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

}  // namespace peers
