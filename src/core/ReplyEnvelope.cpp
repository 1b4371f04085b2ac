/*
 * Turns a reply body into an envelope holding either the parsed JSON root or a non-empty error
 * text.
 */
#include "core/ReplyEnvelope.h"

ReplyEnvelope ReplyEnvelope::parse(std::string_view body) {
    ReplyEnvelope e;
    std::string error;
    if (auto v = platform::Value::fromJson(body, &error)) {
        e.m_json = true;
        e.m_root = std::move(*v);
    } else {
        e.m_error = error.empty() ? std::string("not JSON") : error;
    }
    return e;
}
