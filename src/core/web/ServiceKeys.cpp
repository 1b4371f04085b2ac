/*
 * Builds the payment page address for the current user and applies the service's keys to request
 * texts. The two encrypt calls share one DES helper and differ only in the key, while salted just
 * appends the service key. The keys stay private to this translation unit.
 */
#include "core/web/ServiceKeys.h"

#include "core/session/ServiceRoots.h"
#include "core/session/UserStatus.h"
#include "core/util/Additions.h"
#include "platform/foundation/PercentEscape.h"
#include "protocol/base/DesEncryptString.h"

#include <fmt/format.h>

namespace {

constexpr const char* kServiceKey = "4726xqzvtr";
constexpr const char* kGameKey = "w3#hk!p7";

std::string queryValue(std::string_view text) {
    return platform::percentEscape(text, platform::kUrlReservedCharacters);
}

std::optional<std::string> desHex(const char* key, const std::string& text) {
    std::string hex;
    // Only a return of 1 counts as success; for any other value the contents of `hex` are dropped.
    if (DesEncryptString(key, text, hex) != 1) return std::nullopt;
    return hex;
}

}  // namespace

std::string ServiceKeys::paymentAddress(std::string_view page, std::string_view masterId) {
    const auto status = UserStatus::getGlobalUserStatus();
    // Absent user fields become empty values, and an absent password is hashed as an empty text.
    // An empty masterId ends the address with "masterid=0".
    return fmt::format("{}{}?useridx={}&username={}&password={}&masterid={}", ServiceRoots::paymentRoot(), page,
                       queryValue(status->userid().value_or("")), queryValue(status->username().value_or("")),
                       queryValue(Additions::md5(status->password().value_or(""))),
                       queryValue(masterId.empty() ? std::string_view("0") : masterId));
}

std::optional<std::string> ServiceKeys::encrypt(const std::string& text) { return desHex(kServiceKey, text); }

std::optional<std::string> ServiceKeys::encryptForGames(const std::string& text) { return desHex(kGameKey, text); }

std::string ServiceKeys::salted(std::string_view text) { return std::string(text) + kServiceKey; }
