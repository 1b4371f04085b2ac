#pragma once
// The follow and unfollow request of the profile screen and the follows and fans list: one
// GET of "user/Concern.aspx?url=<v>" (with "&action=cancel" for an unfollow), where v
// carries "uid=<acting>&tuid=<target>&pwd=<hp>" in Base64 (CR LF after every 64 output
// characters), hp being the lower-case MD5 of the password. One random digit d (0-8) per
// request is put after the 3rd and the 12th character of hp and of the Base64 text; the
// result is percent-escaped keeping "+", "/" and "=". The reply is {"code"}, the success code for
// success. Main thread.

#include "platform/http/Http.h"

#include <cstdint>
#include <functional>
#include <string>

class FollowRequest {
public:
    static constexpr const char* kPath = "user/Concern.aspx";
    static constexpr const char* kCancelAction = "cancel";
    static constexpr int kTimeoutSeconds = 5;

    enum class Outcome {
        Succeeded,  // ReplyEnvelope::succeeded
        Refused,    // any other code, or a reply that is not a JSON object
        Failed,     // no reply (transport error or time-out)
    };
    using Completion = std::function<void(Outcome)>;

    // Where the random 32-bit numbers come from (tests fix them); null: a random engine.
    using NumberSource = std::function<uint32_t()>;
    static void setNumberSource(NumberSource source);
    // The next digit: the source's number modulo 9.
    static int nextDigit();

    // `text` with `digit` put after its 3rd and after its 12th character (the second one
    // counts the first digit as well: positions 4 and 14 of the result, 1-based).
    static std::string withDigit(const std::string& text, int digit);
    // hp: the 34 characters of the lower-case MD5 of `password` with the digit.
    static std::string passwordDigest(const std::string& password, int digit);
    // v before escaping: the Base64 text with the digit.
    static std::string plainValue(const std::string& actingId, const std::string& targetId, const std::string& password,
                                  int digit);
    // The whole address under the web root, escaped.
    static std::string address(const std::string& actingId, const std::string& targetId, const std::string& password,
                               bool cancel, int digit);

    // Sends a follow (or, with `cancel`, an unfollow) of `targetId` by `actingId` with a fresh
    // digit; `done` runs on the main thread (not after the call is cancelled).
    static platform::http::CallPtr send(const std::string& targetId, const std::string& actingId,
                                        const std::string& password, bool cancel, Completion done);
    // How a reply body reads.
    static Outcome readReply(const std::string& body);
};
