/*
 * Changes account passwords on request: it checks the request's key, deciphers both passwords,
 * compares the old one and stores the new one. The accounts live in a state block shared with the
 * setters and getter, and the handler holds its mutex from lookup to change. The define must stand
 * before the OpenSSL header to silence the deprecation of its DES functions.
 */
#define OPENSSL_SUPPRESS_DEPRECATED
#include "peers/web/PasswordRoutes.h"

#include "platform/foundation/Md5.h"

#include <openssl/des.h>

#include <mutex>

namespace peers {

struct PasswordRoutes::State {
    mutable std::mutex mutex;
    std::map<std::string, std::string> accounts;
    std::optional<std::string> scripted;
};

// Reads hex as DES blocks in ECB mode, 16 digits for 8 bytes, and drops the zero bytes at the end.
// Empty input, a partial block or a character that is not hex gives nullopt; a text of zero bytes
// alone gives an empty string instead.
std::optional<std::string> PasswordRoutes::decipher(const std::string& key, const std::string& hex) {
    if (hex.empty() || hex.size() % 16 != 0) return std::nullopt;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    DES_cblock keyBlock = {};
    // The first 8 bytes of the key count; a shorter key is filled up with zeros.
    for (size_t i = 0; i < key.size() && i < 8; ++i) keyBlock[i] = static_cast<unsigned char>(key[i]);
    DES_key_schedule schedule;
    DES_set_key_unchecked(&keyBlock, &schedule);
    std::string plain;
    for (size_t at = 0; at < hex.size(); at += 16) {
        DES_cblock in, out;
        for (size_t i = 0; i < 8; ++i) {
            const int high = digit(hex[at + 2 * i]);
            const int low = digit(hex[at + 2 * i + 1]);
            if (high < 0 || low < 0) return std::nullopt;
            // Two digits make a byte: "4A" is 4 * 16 + 10 = 74.
            in[i] = static_cast<unsigned char>(high * 16 + low);
        }
        DES_ecb_encrypt(&in, &out, &schedule, DES_DECRYPT);
        plain.append(reinterpret_cast<const char*>(out), 8);
    }
    while (!plain.empty() && plain.back() == '\0') plain.pop_back();
    return plain;
}

PasswordRoutes::PasswordRoutes(WebPeer& peer) : m_state(std::make_shared<State>()) {
    peer.route(kPath, [state = m_state](const WebRequest& r) {
        auto value = [&](const char* key) { return r.queryValue(key).value_or(""); };
        auto result = [](const char* code) { return WebReply::json(std::string(R"({"rusult":")") + code + R"("})"); };
        std::lock_guard lock(state->mutex);
        // A scripted body is sent before any check and changes no account.
        if (state->scripted) return WebReply::text(*state->scripted);
        const std::string name = value("id");
        if (value("key") != platform::md5UpperHex("61q9!$#3" + name + "rol^n52n")) return result("2");
        const auto newPassword = decipher(kDesKey, value("newpwd"));
        const auto oldPassword = decipher(kDesKey, value("oldpwd"));
        // The old password may decipher to an empty string and is then compared like any other; an
        // empty new one is refused.
        if (!newPassword || !oldPassword || newPassword->empty()) return result("2");
        const auto account = state->accounts.find(name);
        // An unknown account answers "1" before the old password is looked at; a wrong old
        // password answers "3".
        if (account == state->accounts.end()) return result("1");
        if (account->second != *oldPassword) return result("3");
        account->second = *newPassword;
        return result("0");
    });
}

void PasswordRoutes::addAccount(std::string name, std::string password) {
    std::lock_guard lock(m_state->mutex);
    // Adding a name that exists replaces its password.
    m_state->accounts[std::move(name)] = std::move(password);
}

std::optional<std::string> PasswordRoutes::password(const std::string& name) const {
    std::lock_guard lock(m_state->mutex);
    const auto it = m_state->accounts.find(name);
    if (it == m_state->accounts.end()) return std::nullopt;
    return it->second;
}

void PasswordRoutes::script(std::optional<std::string> body) {
    std::lock_guard lock(m_state->mutex);
    m_state->scripted = std::move(body);
}

}  // namespace peers
