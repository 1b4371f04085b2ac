#pragma once
// The new-user task's side of the loopback web server: the reward ("user/newhandaward.aspx",
// a GET of "useridx", "password" and "OpenUID" answered with a bare JSON object, not the
// envelope) and the level-up ("user/completeMission.aspx", a GET whose one parameter "url"
// carries the user id and password scrambled). The level-up is decoded as the service does
// it: the digit at positions 3 and 13 of "url" taken out, Base64 read, "uid=<id>&pwd=<p>"
// split, and the same digit taken out of p at the same positions, which must leave the
// lower-case MD5 of the user's password; then "A00006", else "A40001". Install on any
// WebPeer; replies can be changed and held while it serves. Destroy before the peer.

#include "peers/base/WebPeer.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace peers {

class NewTaskRoutes {
public:
    static constexpr const char* kAwardPath = "/user/newhandaward.aspx";
    static constexpr const char* kCompleteMissionPath = "/user/completeMission.aspx";

    // One level-up request as the route read it.
    struct Completion {
        std::string url;       // the parameter as received (unescaped)
        bool decoded = false;  // both digits found and equal, Base64 and fields readable
        char digit = 0;        // the inserted digit
        std::string query;     // the decoded "uid=…&pwd=…"
        std::string uid;
        std::string pwdHash;  // pwd with the digits taken out
        bool passwordMatches = false;
    };

    explicit NewTaskRoutes(WebPeer& peer);
    ~NewTaskRoutes();  // lets held replies go
    NewTaskRoutes(const NewTaskRoutes&) = delete;
    NewTaskRoutes& operator=(const NewTaskRoutes&) = delete;

    // The account the level-up checks against.
    void setUser(std::string uid, std::string password);
    // The reward reply ({"flag":1,"userid":"","password":""} at first).
    void setAwardReply(std::string body, int status = 200);
    // A fixed level-up reply instead of the decoded answer (nullopt: decode again).
    void setCompletionReply(std::optional<std::string> body, int status = 200);
    // Replies of the route wait until released (or the routes go).
    void holdAward(bool hold);
    void holdCompletion(bool hold);
    // How many requests of each route are waiting on a hold.
    int heldAwards() const;
    int heldCompletions() const;
    // Blocks until this many requests of each route wait on a hold (false after `timeout`).
    bool waitHeld(int awards, int completions, Timeout timeout = kDefaultWait) const;

    std::vector<Completion> completions() const;
    // Decodes a level-up parameter (exposed for tests of the route itself).
    static Completion decode(const std::string& url);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

}  // namespace peers
