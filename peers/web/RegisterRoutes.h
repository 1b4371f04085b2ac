#pragma once
// The registration service of the loopback web server, "register/register.aspx", with its
// four actions as the service answers them: "checkuid" ({"code"}: "A00006" free, "A00001"
// taken), "code" (sends the SMS code; {"code"}), "checkcode" ({"code"}: "A00006" when the
// code is the one sent) and "reg" ({"nStatus"}: "0" created, "1" taken, "2" refused). Every
// signed action checks its sign (MD5 of MD5 of the values and the salt, upper-case) and
// refuses a wrong one; "reg" also refuses once the service holds as many accounts as it takes.
// The accounts keep the order they were made in. Tests can script any action's reply instead.

#include "peers/base/WebPeer.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace peers {

class RegisterRoutes {
public:
    static constexpr const char* kPath = "/register/register.aspx";
    static constexpr const char* kSalt = "4726xqzvtr_joinflow";

    explicit RegisterRoutes(WebPeer& peer);

    // The code every "code" request "sends" ("123456" by default).
    void setSmsCode(std::string code);
    // Marks a phone number or account name as registered.
    void addTaken(std::string uid);
    // An account made before ("reg" made it in an earlier life of the service); false (and not
    // made) when the service holds as many accounts as it takes.
    bool addCreated(const std::string& name, std::string password, std::string sex);
    // Answers `action` with `json` instead (nullopt: as the service again).
    void script(const std::string& action, std::optional<std::string> json);
    // The accounts "reg" created: name → {password, sex}.
    std::map<std::string, std::pair<std::string, std::string>> created() const;

    // An account as it was made: its place in the order made (from 0) and what it was made with.
    struct Made {
        std::string name, password, sex;
        size_t serial = 0;
    };
    std::optional<Made> made(const std::string& name) const;
    std::optional<Made> madeAt(size_t serial) const;
    // From now on "reg" (and addCreated) makes no more accounts once `most` were made.
    void setMostAccounts(size_t most);
    // Called with each account made from now on, before "reg" answers (on the server's thread).
    void setOnCreated(std::function<void(const Made&)> onCreated);
    // The sign the service expects for `values`.
    static std::string sign(const std::string& joinedValues);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

}  // namespace peers
