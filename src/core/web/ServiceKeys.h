#pragma once
// The web service's fixed names in one place: its success code, its payment pages and the
// keys its requests are signed with (the keys themselves stay in ServiceKeys.cpp; callers use
// the helpers).

#include <optional>
#include <string>
#include <string_view>

class ServiceKeys {
public:
    // The "code" of a JSON reply that succeeded (ReplyEnvelope::isSuccess checks it).
    static constexpr const char* kSuccessCode = "A00006";

    // The payment pages below ServiceRoots::paymentRoot(): buying coins, and becoming a VIP.
    static constexpr const char* kCoinsPage = "MobilePay/Alipayway.aspx";
    static constexpr const char* kVipPage = "MobilePay/AlipayVip.aspx";

    // The address of a payment page for the signed-in user: the page with "useridx",
    // "username", "password" (the password's MD5) and "masterid" (the room's owner; "0" when
    // empty), each percent-escaped.
    static std::string paymentAddress(std::string_view page, std::string_view masterId = "0");

    // The text DES-encrypted under the service key, as upper-case hexadecimal; nothing when the
    // text is empty or too long. Password changes and the avatar upload send these.
    static std::optional<std::string> encrypt(const std::string& text);
    // The same under the game platform's key (the game page's sign-in link).
    static std::optional<std::string> encryptForGames(const std::string& text);
    // The text followed by the service key, the base of the debate requests' signatures.
    static std::string salted(std::string_view text);
};
