/*
 * Brings a web reply into one form, whether it arrives as raw bytes or already parsed, and routes
 * it to a loader's callbacks. Both ways in fill the same JSON flag, root value and error text. One
 * handle overload parses and passes on to the other, which ends in a single call of either fail or
 * finish.
 */
#include "core/web/ReplyEnvelope.h"

#include "core/CoreTexts.h"
#include "core/web/ServiceKeys.h"
#include "platform/foundation/Log.h"

bool ReplyEnvelope::succeeded(const platform::Value& reply) {
    return reply.isDictionary() && reply.get("code").stringValue() == ServiceKeys::kSuccessCode;
}

ReplyEnvelope ReplyEnvelope::parse(std::string_view body) {
    ReplyEnvelope e;
    std::string error;
    if (auto v = platform::Value::fromJson(body, &error)) {
        e.m_json = true;
        e.m_root = std::move(*v);
    } else {
        // A parser that leaves no message still yields a text here, so a failed parse never has an
        // empty parseError().
        e.m_error = error.empty() ? std::string("not JSON") : error;
    }
    return e;
}

ReplyEnvelope ReplyEnvelope::of(platform::http::JsonReply&& reply) {
    ReplyEnvelope e;
    e.m_json = reply.json.has_value();
    if (e.m_json)
        e.m_root = std::move(*reply.json);
    else
        e.m_error = std::move(reply.error);
    return e;
}

void ReplyEnvelope::handle(std::string_view body, const std::function<void(const std::optional<std::string>&)>& fail,
                           const std::function<void(const platform::Value&)>& onData,
                           const std::function<void(std::optional<std::string>)>& finish) {
    handle(parse(body), fail, onData, finish);
}

void ReplyEnvelope::handle(const ReplyEnvelope& reply,
                           const std::function<void(const std::optional<std::string>&)>& fail,
                           const std::function<void(const platform::Value&)>& onData,
                           const std::function<void(std::optional<std::string>)>& finish) {
    if (!reply.isJson()) {
        fail(reply.parseError());
        return;
    }
    // Valid JSON such as [1] gets this far; its parse error is empty, so fail is given no text at
    // all.
    if (!reply.isObject()) {
        fail(std::nullopt);
        return;
    }
    std::optional<std::string> error;
    if (reply.isSuccess()) {
        if (reply.hasData()) {
            onData(reply.data());
        } else {
            error = texts::kServerDataError;
        }
    } else {
        // Even an empty msg makes `error` hold a value, so finish can tell a refusal from a
        // success.
        error = reply.msg();
        platform::logf("msg: {}", *error);
    }
    finish(std::move(error));
}
