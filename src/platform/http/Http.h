#pragma once
// HTTP requests over libcurl. Every transfer runs on one shared worker thread that drives
// all of them at once (no thread per request). An asynchronous request delivers its
// callbacks on the run loop of the thread that started it, in order: the response head,
// each chunk of the body, then exactly one of failure or finish. A synchronous request
// blocks its caller until the exchange ends (bounded by the request's time-out).
//
//   auto call = http::start(http::get(url, {{"p", "1"}}), {
//       .onFinish = [](const http::Response& r, const std::string& body) { ... },
//       .onFailure = [](const std::string& error) { ... }});
//   call->cancel();  // no callback after this (when cancelled on the starting thread)
//
// Replies are never cached; certificates are checked unless a request turns that off.

#include "platform/foundation/Charset.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Value.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::http {

using Headers = std::vector<std::pair<std::string, std::string>>;
using Fields = std::vector<std::pair<std::string, std::string>>;  // kept in the caller's order

inline constexpr Nanos kDefaultTimeout = std::chrono::seconds(10);
// The largest reply body taken: text (JSON, XML, pages; any reply not marked as a picture,
// sound, video or file) and binary. A larger reply ends the exchange with an error.
inline constexpr uint64_t kMaxTextBody = uint64_t{4} << 20;
inline constexpr uint64_t kMaxBinaryBody = uint64_t{64} << 20;
// The error a reply over its bound ends with (the text begins with it).
inline constexpr std::string_view kReplyTooLarge = "reply too large";
// The one boundary of every multipart body this client builds.
inline constexpr std::string_view kMultipartBoundary = "664jqnlrjquhovcypfwu93vbskgb158a17ucvicnbyuj4wp";
// Escaped in parameter values besides what a URL may not contain.
inline constexpr std::string_view kValueReservedCharacters = ";/?:@&=+$";

struct Request {
    std::string method = "GET";
    std::string url;
    Headers headers;
    std::string body;
    Nanos timeout = kDefaultTimeout;  // the whole exchange, connecting included
    bool verifyCertificates = true;
    bool followRedirects = true;
};

struct Response {
    int status = 0;
    Headers headers;  // of the final response, in the order received
    std::string url;  // the address that answered (after redirects)

    std::string header(std::string_view name) const;  // case-insensitive; empty when absent
};

struct FilePart {
    std::string fieldName;
    std::string fileName;
    std::string contentType;
    std::string data;
};

// --- Building requests -----------------------------------------------------------------

// "k1=v1&k2=v2": keys escaped as URL text, values also escaping kValueReservedCharacters;
// both in `encoding` (UTF-8 or GB18030). Empty for no fields. A text that cannot be
// converted is logged and escaped as its UTF-8 bytes.
std::string queryString(const Fields& fields, TextEncoding encoding = TextEncoding::Utf8);
// `url` followed by '?' (or '&' when it already has a query) and the query string.
std::string urlWithQuery(std::string_view url, const Fields& fields, TextEncoding encoding = TextEncoding::Utf8);

Request get(std::string_view url, const Fields& query = {}, TextEncoding encoding = TextEncoding::Utf8);
// A form post: the query string as body, "application/x-www-form-urlencoded".
Request formPost(std::string_view url, const Fields& fields, TextEncoding encoding = TextEncoding::Utf8);
// A multipart post with kMultipartBoundary: the text fields in order, then the file parts.
// Text values are sent in `encoding`.
Request multipartPost(std::string_view url, const Fields& fields, const std::vector<FilePart>& files,
                      TextEncoding encoding = TextEncoding::Utf8);
std::string multipartBody(const Fields& fields, const std::vector<FilePart>& files,
                          TextEncoding encoding = TextEncoding::Utf8);

// --- Running them ----------------------------------------------------------------------

// The end of an exchange made ready off the starting thread: called on a worker thread with
// the complete reply, it reads the body (JSON, XML, ...) and returns what then runs on the
// starting thread's loop as the end, in place of onFinish. It must touch nothing of that
// thread's but what it captured for the task it returns. Not called once cancelled.
using Digest = std::function<std::function<void()>(const Response&, std::string body)>;

// A digest that reads the body with `read` on the worker and hands the result to `onRead`.
template <typename T>
Digest readWith(std::function<T(const Response&, const std::string& body)> read,
                std::function<void(const Response&, T& result)> onRead) {
    return [read = std::move(read), onRead = std::move(onRead)](const Response& response,
                                                                std::string body) -> std::function<void()> {
        auto result = std::make_shared<T>(read(response, body));
        std::string().swap(body);
        return [onRead, response, result] { onRead(response, *result); };
    };
}

// A reply body read as UTF-8 JSON.
struct JsonReply {
    std::optional<Value> json;  // empty when the body is no JSON
    std::string error;          // then why
    std::string body;           // the bytes as received

    static JsonReply read(std::string body);
};
// A digest reading the body as JSON on the worker; onJson gets it on the starting thread.
Digest readJson(std::function<void(const Response&, JsonReply& reply)> onJson);

struct Callbacks {
    std::function<void(const Response&)> onResponse = nullptr;
    std::function<void(std::string_view chunk)> onData = nullptr;
    std::function<void(const std::string& error)> onFailure = nullptr;
    // Every completed exchange ends here, whatever its status; `body` holds every chunk.
    std::function<void(const Response&, const std::string& body)> onFinish = nullptr;
    std::function<void(uint64_t sent, uint64_t total)> onUploadProgress = nullptr;
    // When set, a completed exchange ends through it instead of onFinish (see Digest).
    Digest digest = nullptr;
};

// One running (or queued) exchange.
class Call {
public:
    // Stops the exchange. No callback runs after it returns when called on the thread whose
    // loop receives the callbacks. Idempotent; harmless after the end.
    void cancel();
    bool isCancelled() const;
    bool isFinished() const;  // failure or finish was delivered

    struct State;
    explicit Call(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    const std::shared_ptr<State>& state() const { return m_state; }

private:
    std::shared_ptr<State> m_state;
};
using CallPtr = std::shared_ptr<Call>;

// Starts `request`; callbacks arrive on RunLoop::current() of the calling thread (the main loop's
// turn watch names them after where the request was started).
CallPtr start(Request request, Callbacks callbacks,
              const std::source_location& where = std::source_location::current());

struct Result {
    bool ok = false;  // the exchange completed (any status)
    Response response;
    std::string body;
    std::string error;  // when !ok
};
// Runs `request` to its end on the calling thread (which may be the main thread).
Result send(Request request);

// --- Network activity --------------------------------------------------------------------
// The number of asynchronous requests running. The observer is called on the thread where
// the count changed (where a request started, ended or was cancelled), with the new count.
int runningRequests();
void setActivityObserver(std::function<void(int running)> observer);

// --- Servers out of reach ---------------------------------------------------------------
// Called on the transfer thread each time an exchange ends without reaching its server (its
// name not resolved, the connection refused or not made within the time-out), with the
// request's address and the error, before the request's own failure is delivered.
void setUnreachableObserver(std::function<void(const std::string& url, const std::string& error)> observer);

// --- Confinement ---------------------------------------------------------------------------
// With an origin set ("host:port"), every request, whatever host its address names (and every
// redirect), connects to that origin only and no other name is looked up; the request keeps
// its own address and Host header. An empty origin lifts the confinement. From any thread.
void confineTo(std::string origin);
std::string confinedOrigin();

}  // namespace platform::http
