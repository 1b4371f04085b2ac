#pragma once
// The registration web service, "register/register.aspx" under the web root, with its four
// actions: "checkuid" (is the phone number or account name free), "code" (send an SMS code),
// "checkcode" (is the code right) and "reg" (create the account). Every request is a GET with
// a 10-second time-out; the signed ones carry the upper-case MD5 of the upper-case MD5 of
// their values joined and followed by the registration salt, which is never sent.
//
// Replies reach `onReply` on the calling thread's run loop as JSON objects. A reply that is
// not JSON is logged and dropped, one that is not an object dropped; an exception thrown by
// the handler is logged. A transport failure is logged and reaches `onFailure`.
//
// The values go into the address as they are: the screens let only digits and letters in.

#include "platform/foundation/Value.h"
#include "platform/http/Http.h"

#include <functional>
#include <string>
#include <vector>

class RegisterService {
public:
    static constexpr const char* kSalt = "4726xqzvtr_joinflow";
    static constexpr const char* kRefused = "A00001";

    using ReplyHandler = std::function<void(const platform::Value& reply)>;
    using FailureHandler = std::function<void()>;

    // MD5(MD5(values joined + salt)), both digests as 32 upper-case hexadecimal characters.
    static std::string sign(const std::vector<std::string>& values);

    static std::string checkuidURL(const std::string& uid);
    static std::string codeURL(const std::string& phone);
    static std::string checkcodeURL(const std::string& phone, const std::string& code);
    static std::string phoneRegURL(const std::string& phone, const std::string& password, const std::string& code);
    static std::string nameRegURL(const std::string& name, const std::string& password, const std::string& sex);

    static platform::http::CallPtr send(const std::string& url, ReplyHandler onReply,
                                        FailureHandler onFailure = nullptr);
};
