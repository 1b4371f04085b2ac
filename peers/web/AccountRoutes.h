#pragma once
// The account the web server hands out to a device without one ("user/get7DayVip.aspx",
// a GET with "openuid"): {"flag": 1, "userid", "password", "nickname"} while an account is
// set, else {"flag": 0, "msg"}; a raw reply replaces the JSON when set. Install on any
// WebPeer; the answer can be changed while it serves.
//
//   peers::AccountRoutes accounts(peer);
//   accounts.setAccount({"20001234", "pw", "体验用户"});
//   ServiceRoots::setWebRoot(peer.baseUrl());

#include "peers/base/WebPeer.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace peers {

class AccountRoutes {
public:
    static constexpr const char* kSevenDayVipPath = "/user/get7DayVip.aspx";

    struct Account {
        std::string userid;
        std::string password;
        std::string nickname;
    };

    explicit AccountRoutes(WebPeer& peer);

    void setAccount(Account account);
    // Refuses with flag 0 and `msg`.
    void refuse(std::string msg);
    // Answers `body` as it stands (for replies that are not JSON).
    void setRawReply(std::string body);
    // Runs on the server's thread each time the account is handed out (none: nothing runs).
    void onHandOut(std::function<void(const Account&)> handler);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

}  // namespace peers
