/*
 * Builds the address of a follow or unfollow request, sends it and reduces what comes back to one
 * Outcome. send draws a single digit and hands it down through address and plainValue to
 * passwordDigest, so the digest and the Base64 text around it carry the same one. The building
 * steps take the digit as a parameter and give the same text for the same input; only nextDigit
 * touches the shared number source.
 */
#include "personal/profile/FollowRequest.h"

#include "core/session/ServiceRoots.h"
#include "core/web/ReplyEnvelope.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Md5.h"
#include "platform/foundation/PercentEscape.h"
#include "platform/foundation/Value.h"

#include <fmt/format.h>

#include <chrono>
#include <mutex>
#include <random>

namespace {

// The mutex guards both the replaceable source and the engine, which is seeded once and used only
// while no source is set.
struct Source {
    std::mutex mutex;
    FollowRequest::NumberSource source;
    std::mt19937 engine{std::random_device{}()};
};

Source& source() {
    static Source* s = new Source();  // outlives static destruction
    return *s;
}

}  // namespace

void FollowRequest::setNumberSource(NumberSource numbers) {
    std::lock_guard lock(source().mutex);
    source().source = std::move(numbers);
}

int FollowRequest::nextDigit() {
    // The lock is held while the installed source runs, so that source must not call nextDigit or
    // setNumberSource: std::mutex is not recursive.
    std::lock_guard lock(source().mutex);
    const uint32_t number = source().source ? source().source() : static_cast<uint32_t>(source().engine());
    // The remainder is 0 to 8, which withDigit can write as one character; 4294967295 gives 3.
    return static_cast<int>(number % 9);
}

std::string FollowRequest::withDigit(const std::string& text, int digit) {
    const char d = static_cast<char>('0' + digit);
    // Both positions count in the original text and are clamped to its length. "abcdefghijklmno"
    // with 5 becomes "abc5defghijkl5mno"; "ab" with 7 becomes "ab77".
    const size_t first = std::min<size_t>(3, text.size());
    const size_t second = std::min<size_t>(12, text.size());
    std::string out;
    out.reserve(text.size() + 2);
    out.append(text, 0, first);
    out.push_back(d);
    out.append(text, first, second - first);
    out.push_back(d);
    out.append(text, second, std::string::npos);
    return out;
}

std::string FollowRequest::passwordDigest(const std::string& password, int digit) {
    return withDigit(platform::md5LowerHex(password), digit);
}

std::string FollowRequest::plainValue(const std::string& actingId, const std::string& targetId,
                                      const std::string& password, int digit) {
    const std::string plain = fmt::format("uid={}&tuid={}&pwd={}", actingId, targetId, passwordDigest(password, digit));
    // The digits go in after the wrapping, so the first line grows from 64 to 66 characters before
    // its CR LF. Even with empty ids the plain text has 49 bytes, or 68 Base64 characters, so
    // there is always a full first line.
    return withDigit(platform::base64Encode(plain, platform::Base64Lines::Wrap64Crlf), digit);
}

std::string FollowRequest::address(const std::string& actingId, const std::string& targetId,
                                   const std::string& password, bool cancel, int digit) {
    // Escaping comes last because the line breaks and inserted digits belong to the value; the
    // action parameter is added afterwards, outside it.
    std::string url = ServiceRoots::webRoot() + kPath +
                      "?url=" + platform::percentEscape(plainValue(actingId, targetId, password, digit));
    if (cancel) url += std::string("&action=") + kCancelAction;
    return url;
}

FollowRequest::Outcome FollowRequest::readReply(const std::string& body) {
    return ReplyEnvelope::parse(body).isSuccess() ? Outcome::Succeeded : Outcome::Refused;
}

platform::http::CallPtr FollowRequest::send(const std::string& targetId, const std::string& actingId,
                                            const std::string& password, bool cancel, Completion done) {
    auto request = platform::http::get(address(actingId, targetId, password, cancel, nextDigit()));
    request.timeout = std::chrono::seconds(kTimeoutSeconds);
    // A reply passes through readReply and its result goes to the completion; a transport failure
    // skips that and reports Failed, which readReply never returns. Both paths accept an empty
    // done.
    return platform::http::start(std::move(request), {.onFailure =
                                                          [done](const std::string& error) {
                                                              platform::logf("follow request failed: {}", error);
                                                              if (done) done(Outcome::Failed);
                                                          },
                                                      .digest = platform::http::readWith<Outcome>(
                                                          [](const platform::http::Response&, const std::string& body) {
                                                              platform::logf("follow reply: {}", body);
                                                              return readReply(body);
                                                          },
                                                          [done](const platform::http::Response&, Outcome& outcome) {
                                                              if (done) done(outcome);
                                                          })});
}
