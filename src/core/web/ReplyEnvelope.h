#pragma once
// The common reply of the JSON web services: {"code", "msg", "data"}. ServiceKeys::kSuccessCode
// ("A00006") is success;
// any other code is a refusal whose "msg" is shown to the user as it is. Lists put
// {"totalNumber", "results"} into "data".
//
//   auto reply = ReplyEnvelope::parse(body);  // or of() a reply read off the main thread
//   if (!reply.isJson()) { fail once with reply.parseError(); return; }
//   if (!reply.isObject()) { fail; return; }
//   if (reply.isSuccess()) { if (!reply.hasData()) error = texts::kServerDataError; ... }
//   else error = reply.msg();

#include "core/CoreTexts.h"
#include "platform/foundation/Value.h"
#include "platform/http/Http.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

class ReplyEnvelope {
public:
    static constexpr const char* kRefusedA00001 = "A00001";
    static constexpr const char* kRefusedA40000 = "A40000";
    static constexpr const char* kRefusedA40001 = "A40001";
    static constexpr const char* kRefusedA40006 = "A40006";
    // A success without "data".

    // Reads the reply bytes as UTF-8 JSON.
    static ReplyEnvelope parse(std::string_view body);
    // A reply the HTTP client has read (on its worker).
    static ReplyEnvelope of(platform::http::JsonReply&& reply);

    // The handling of a loader whose reply carries its payload in "data": a body that is no
    // JSON calls fail(parseError()), JSON other than an object fail(std::nullopt). Otherwise
    // finish(error) follows, the error none after onData(data()) took a success's data,
    // texts::kServerDataError for a success without data, or the refusal's msg (logged).
    static void handle(std::string_view body, const std::function<void(const std::optional<std::string>&)>& fail,
                       const std::function<void(const platform::Value&)>& onData,
                       const std::function<void(std::optional<std::string>)>& finish);
    static void handle(const ReplyEnvelope& reply, const std::function<void(const std::optional<std::string>&)>& fail,
                       const std::function<void(const platform::Value&)>& onData,
                       const std::function<void(std::optional<std::string>)>& finish);

    bool isJson() const { return m_json; }
    const std::string& parseError() const { return m_error; }
    bool isObject() const { return m_root.isDictionary(); }
    const platform::Value& root() const { return m_root; }

    std::string code() const { return m_root.get("code").stringValue(); }
    std::string msg() const { return m_root.get("msg").stringValue(); }
    bool isSuccess() const { return succeeded(m_root); }
    // Whether a reply read elsewhere is an object whose "code" is the success code.
    static bool succeeded(const platform::Value& reply);
    // "data" is present and not JSON null.
    bool hasData() const { return !m_root.get("data").isNull(); }
    const platform::Value& data() const { return m_root.get("data"); }

    // Of a list reply's "data".
    int totalNumber() const { return data().get("totalNumber").intValue(); }
    bool hasResults() const { return data().contains("results"); }
    const platform::Value::Array& results() const { return data().get("results").arrayValue(); }

private:
    bool m_json = false;
    std::string m_error;
    platform::Value m_root;
};
