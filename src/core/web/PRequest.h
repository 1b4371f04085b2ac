#pragma once
// One asynchronous web-service exchange: a GET with the parameters as query, a form post or
// a multipart post, whose callbacks reach a PRequestDeletegate on the run loop of the thread
// that connected it (the main thread).
//
//   auto request = PRequest::requestWithURLHttpMethodParamsPostDataTypeHttpHeaderFieldsDelegate(
//       ServiceRoots::webRoot() + "message/pushMessage.aspx", "GET",
//       platform::Value::dictionary({{"uid", "12"}, {"type", "2"}}), PRequest::kPostDataForm, {}, self);
//   request->connect();
//
// Parameters are a dictionary (kept in its own order) of texts; for a multipart post a value
// may also be a byte block (Value bytes) or an image (Value::object of PRequestImage).
// A running request keeps itself alive until its end or failure callback has run, so a
// caller may drop it. Callbacks reach the delegate only while it is of the class it had when
// the request was made; a delegate that went away, was cleared or replaced by one of another
// class silences the request. Main thread only.

#include "core/web/PRequestDeletegate.h"
#include "core/web/ReplyEnvelope.h"
#include "platform/foundation/Charset.h"
#include "platform/foundation/Value.h"
#include "platform/http/Http.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>

// An image parameter of a multipart post, sent as "file.png" with these PNG bytes.
struct PRequestImage {
    std::string png;
};

class PRequest : public std::enable_shared_from_this<PRequest> {
public:
    static constexpr int kPostDataForm = 1;
    static constexpr int kPostDataMultipart = 2;
    static constexpr std::string_view kBoundary = platform::http::kMultipartBoundary;
    static constexpr platform::Nanos kTimeout = std::chrono::seconds(10);

    static std::shared_ptr<PRequest> requestWithURLHttpMethodParamsPostDataTypeHttpHeaderFieldsDelegate(
        std::string url, std::string httpMethod, platform::Value params, int postDataType,
        platform::http::Headers httpHeaderFields, const std::shared_ptr<PRequestDeletegate>& delegate);

    ~PRequest();
    PRequest(const PRequest&) = delete;
    PRequest& operator=(const PRequest&) = delete;

    // Builds the HTTP request and starts it; the callbacks arrive on this thread's run loop.
    void connect();
    // Cancels the running exchange and drops the bytes received; may be connected again.
    void disconnect();
    bool isConnected() const { return m_call != nullptr; }

    // The address to send to: a POST goes to `url` as it is; anything else gets "?" (or "&"
    // when `url` has a query) and the parameter text.
    static std::string serializeURLParamsHttpMethodCfStringEncoding(std::string_view url, const platform::Value& params,
                                                                    std::string_view httpMethod,
                                                                    platform::TextEncoding encoding);
    // "k1=v1&k2=v2" in the dictionary's order, escaped in `encoding`; values also escape
    // ";/?:@&=+$". Empty for no dictionary or an empty one.
    static std::string stringFromDictionaryCfStringEncoding(const platform::Value& dictionary,
                                                            platform::TextEncoding encoding);
    // Appends `text` to `body` as bytes of `encoding`.
    static void appendBodyDataStringDataEncoding(std::string& body, std::string_view text,
                                                 platform::TextEncoding encoding);
    // The body of a POST: the parameter text (form), the multipart body, or nothing.
    std::string postBody() const;

    const std::string& url() const { return m_url; }
    void setUrl(std::string url) { m_url = std::move(url); }
    const std::string& httpMethod() const { return m_httpMethod; }
    void setHttpMethod(std::string method) { m_httpMethod = std::move(method); }
    const platform::Value& params() const { return m_params; }
    void setParams(platform::Value params) { m_params = std::move(params); }
    int postDataType() const { return m_postDataType; }
    void setPostDataType(int type) { m_postDataType = type; }
    const platform::http::Headers& httpHeaderFields() const { return m_httpHeaderFields; }
    void setHttpHeaderFields(platform::http::Headers fields) { m_httpHeaderFields = std::move(fields); }
    std::shared_ptr<PRequestDeletegate> delegate() const { return m_delegate.lock(); }
    // Replaces the delegate; the class recorded at creation stays.
    void setDelegate(const std::shared_ptr<PRequestDeletegate>& delegate) { m_delegate = delegate; }
    platform::TextEncoding cfStringEncoding() const { return m_cfStringEncoding; }
    void setCfStringEncoding(platform::TextEncoding e) { m_cfStringEncoding = e; }
    platform::TextEncoding pRequestStringEncoding() const { return m_pRequestStringEncoding; }
    void setPRequestStringEncoding(platform::TextEncoding e) { m_pRequestStringEncoding = e; }
    // The reply bytes received so far.
    const std::string& responseData() const { return m_responseData; }
    // The reply read as JSON on the HTTP client's worker (so that the main loop never reads a
    // large one), handed over once while requestDidFinishLoadingWithResult runs. Otherwise (a
    // second take, or an end that did not come from the network) `data` is read here.
    ReplyEnvelope takeReply(std::string_view data);
    // The exchange's time-out (10 seconds).
    platform::Nanos timeoutInterval() const { return m_timeout; }
    void setTimeoutInterval(platform::Nanos timeout) { m_timeout = timeout; }

private:
    // The exchange to start: method, address, time-out, the posted body and the header fields.
    platform::http::Request buildRequest(const std::string& address) const;
    PRequest() = default;
    template <typename F>
    void deliver(F&& f, bool guarded);
    bool isCurrent(uint64_t generation) const { return m_generation == generation && m_call != nullptr; }

    std::string m_url;
    std::string m_httpMethod = "GET";
    platform::Value m_params;
    int m_postDataType = 0;
    platform::http::Headers m_httpHeaderFields;
    std::weak_ptr<PRequestDeletegate> m_delegate;
    std::optional<std::type_index> m_originalClass;
    platform::TextEncoding m_cfStringEncoding = platform::TextEncoding::Utf8;
    platform::TextEncoding m_pRequestStringEncoding = platform::TextEncoding::Utf8;
    platform::Nanos m_timeout = kTimeout;

    platform::http::CallPtr m_call;
    std::string m_responseData;
    std::optional<platform::http::JsonReply> m_reply;  // while the end is delivered
    bool m_counted = false;                            // this connection is in the activity count
    uint64_t m_generation = 0;
};
