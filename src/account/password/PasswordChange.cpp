/*
 * Builds the password change request, sorts the JSON reply into a Result and, on success, updates
 * the session and the login store. send drives the sequence, and the stored state is updated
 * before the caller's handler runs, so the handler already finds the new password in the user
 * status. url reads the old password from that same status, so it has to run before
 * storeNewPassword replaces it. The two text methods only put a Result into words for display.
 */
#include "account/password/PasswordChange.h"

#include "core/session/ServiceRoots.h"
#include "core/session/UserStatus.h"
#include "core/store/PDataBase.h"
#include "core/web/ServiceKeys.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Md5.h"
#include "platform/foundation/PercentEscape.h"
#include "platform/foundation/Value.h"

#include <fmt/format.h>

#include <charconv>
#include <chrono>
#include <exception>

namespace {

constexpr auto kTimeout = std::chrono::seconds(5);

// Keeps characters such as "&" and "=" inside a value from being read as query syntax.
std::string escaped(const std::string& value) {
    return platform::percentEscape(value, platform::kUrlReservedCharacters);
}

std::string des(const std::string& text) { return ServiceKeys::encrypt(text).value_or(""); }

}  // namespace

// The digest covers the raw user name between the two salts, before url escapes anything, and
// comes out as 32 upper-case hex digits.
std::string PasswordChange::key(const std::string& userName) {
    return platform::md5UpperHex(std::string(kSaltBefore) + userName + kSaltAfter);
}

std::string PasswordChange::url(const std::string& newPassword) {
    auto status = UserStatus::getGlobalUserStatus();
    // A missing name or password is sent as empty text. Both passwords are encrypted first and
    // escaped second; the other order would leave the encrypted text unescaped in the query.
    const std::string name = status->username().value_or("");
    const std::string held = status->password().value_or("");
    return fmt::format("{}/{}?id={}&newpwd={}&oldpwd={}&key={}", ServiceRoots::siteRoot(), kPath, escaped(name),
                       escaped(des(newPassword)), escaped(des(held)), escaped(key(name)));
}

PasswordChange::Result PasswordChange::readReply(const std::string& body) {
    std::string error;
    const auto reply = platform::Value::fromJson(body, &error);
    if (!reply) {
        platform::logf("change password: the reply is not JSON: {}", error);
        return Result::NotJson;
    }
    // Valid JSON of another shape, such as [1], ends here and not as NotJson.
    if (!reply->isDictionary()) return Result::NotObject;
    // The key is looked up in exactly this spelling; changing it here alone would turn replies
    // that carry it into Refused.
    if (!reply->contains("rusult")) {
        platform::log("change password: the reply does not say \"rusult\"");
        return Result::Refused;
    }
    // Three codes name a failure and other values count as success: "3" gives WrongOld, "0" gives
    // Changed.
    const std::string result = (*reply)["rusult"].stringValue();
    if (result == "1") return Result::NoSuchUser;
    if (result == "2") return Result::Refused;
    if (result == "3") return Result::WrongOld;
    return Result::Changed;
}

void PasswordChange::storeNewPassword(const std::string& newPassword) {
    auto status = UserStatus::getGlobalUserStatus();
    status->setPassword(newPassword);
    const std::string id = status->userid().value_or("");
    // Parsing stops at the first character that is not a digit, and an id without leading digits
    // leaves uid at 0: "123" gives 123, "" gives 0.
    int64_t uid = 0;
    std::from_chars(id.data(), id.data() + id.size(), uid);
    // The login time is in whole seconds since the epoch, taken from the platform clock and not
    // straight from the system.
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(platform::Clock::current().wall().time_since_epoch()).count();
    PDataBase store;
    store.open();
    store.insertLoginSetNameSetPassWordSetLoginTime(uid, status->username().value_or(""), newPassword,
                                                    static_cast<int32_t>(now));
    store.close();
}

platform::http::CallPtr PasswordChange::send(const std::string& newPassword, Handler onResult) {
    platform::http::Request request = platform::http::get(url(newPassword));
    request.timeout = kTimeout;
    // The failure and the reply callbacks both need the handler, so they share one copy; moving it
    // into one would leave the other without it.
    auto handler = std::make_shared<Handler>(std::move(onResult));
    return platform::http::start(
        std::move(request), {.onFailure =
                                 [handler](const std::string& error) {
                                     platform::logf("change password: request failed: {}", error);
                                     // An empty handler is allowed: the change still runs, and its
                                     // result goes unreported.
                                     if (*handler) (*handler)(Result::Failed);
                                 },
                             .digest = platform::http::readWith<Result>(
                                 [](const platform::http::Response&, const std::string& body) {
                                     // An exception while reading becomes a result, so the second
                                     // step still runs and the caller still gets an answer.
                                     try {
                                         return readReply(body);
                                     } catch (const std::exception& e) {
                                         platform::logf("change password: the reply could not be read: {}", e.what());
                                         return Result::NotObject;
                                     }
                                 },
                                 [handler, newPassword](const platform::http::Response&, Result& result) {
                                     try {
                                         // Storing comes before the handler. If it throws, the
                                         // result turns into NotObject, so the caller is not told
                                         // Changed when the local update did not finish.
                                         if (result == Result::Changed) storeNewPassword(newPassword);
                                     } catch (const std::exception& e) {
                                         platform::logf("change password: the reply could not be handled: {}",
                                                        e.what());
                                         result = Result::NotObject;
                                     }
                                     // Kept outside the try block, so an exception from the
                                     // caller's handler is not mistaken for a storage failure.
                                     if (*handler) (*handler)(result);
                                 })});
}

// Replies that could not be understood give an empty string here, so a caller must expect to have
// no text to show.
std::string PasswordChange::screenText(Result result) {
    switch (result) {
        case Result::NoSuchUser: return "用户不存在...";
        case Result::Refused:
        case Result::Failed: return "修改失败...";
        case Result::WrongOld: return "原密码有误...";
        case Result::Changed: return "修改成功...";
        case Result::NotJson:
        case Result::NotObject: return "";
    }
    return "";
}

// Unlike screenText, this has words for each Result, unreadable replies included. The switch has
// no default, which lets a compiler warn when a new Result is left out.
std::string PasswordChange::popupText(Result result) {
    switch (result) {
        case Result::NoSuchUser: return " 用户不存在";
        case Result::Refused:
        case Result::Failed:
        case Result::NotObject: return " 修改失败";
        case Result::WrongOld: return " 原密码有误";
        case Result::Changed: return " 修改成功";
        case Result::NotJson: return "修改失败";
    }
    // Reached only by a value outside the enumeration.
    return "";
}
