#pragma once
// The password change of the loopback web server, "Mobile_changepwd.aspx" under the site root:
// it deciphers the new and the old password (DES-ECB under the change key, upper-case
// hexadecimal, zero-padded), checks the key (MD5 of the salted user name) and answers
// {"rusult": ...}: "0" changed, "1" no such user, "2" refused (a wrong key or cipher text),
// "3" old password wrong. Tests add accounts, read the changes made, or script the body.

#include "peers/base/WebPeer.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace peers {

class PasswordRoutes {
public:
    static constexpr const char* kPath = "/Mobile_changepwd.aspx";
    static constexpr const char* kDesKey = "4726xqzvtr";

    explicit PasswordRoutes(WebPeer& peer);

    void addAccount(std::string name, std::string password);
    // The account's password now (nullopt: no such account).
    std::optional<std::string> password(const std::string& name) const;
    // Answers every change with `body` instead (nullopt: as the service again).
    void script(std::optional<std::string> body);

    // DES-ECB of the hexadecimal `hex` under `key` (its first 8 bytes), trailing zero bytes
    // dropped; nullopt for text that is not whole blocks of hexadecimal digits.
    static std::optional<std::string> decipher(const std::string& key, const std::string& hex);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

}  // namespace peers
