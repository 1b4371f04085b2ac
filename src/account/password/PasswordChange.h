#pragma once
// The password-change request of the signed-in account, "Mobile_changepwd.aspx" under the site
// root: the user name, the new and the held password each DES-enciphered under the change key
// (upper-case hexadecimal), and the key MD5 of the salted user name. One GET with a 5-second
// time-out; the reply reaches `onResult` on the calling thread's run loop.
//
// A confirmed change is stored at once (the session's password and the login row) before the
// caller hears of it. A reply object without "rusult" is not a confirmation: the server has not
// said it took the password, and storing it would make the next login fail.

#include "platform/http/Http.h"

#include <functional>
#include <string>

class PasswordChange {
public:
    static constexpr const char* kSaltBefore = "61q9!$#3";
    static constexpr const char* kSaltAfter = "rol^n52n";
    static constexpr const char* kPath = "Mobile_changepwd.aspx";

    enum class Result {
        NoSuchUser,  // "rusult" "1"
        Refused,     // "2", and an object without "rusult"
        WrongOld,    // "3"
        Changed,     // any other "rusult"
        Failed,      // the transport failed
        NotJson,     // the body is not JSON
        NotObject,   // JSON, but not an object
    };
    using Handler = std::function<void(Result result)>;

    // MD5 of the salted user name, 32 upper-case hexadecimal digits.
    static std::string key(const std::string& userName);
    // The request address for the session's user and held password; every value escaped.
    static std::string url(const std::string& newPassword);
    // What a reply body means.
    static Result readReply(const std::string& body);
    // The session's password and the login row take `newPassword`.
    static void storeNewPassword(const std::string& newPassword);

    // Sends the change for the session's user; a confirmed change is stored before `onResult`.
    static platform::http::CallPtr send(const std::string& newPassword, Handler onResult);

    // The change screens' texts for a result ("修改成功..." and so on); empty: nothing is shown.
    static std::string screenText(Result result);
    // The trial popup's texts (" 修改成功" and so on).
    static std::string popupText(Result result);
};
