/*
 * Fills a message from its JSON object, overwriting every field so that nothing of an earlier read
 * remains.
 */
#include "core/models/PushMessage.h"

namespace {
// Keeps absent and empty apart: null gives nullopt, "" gives an empty text. A value of another
// type is converted to text.
std::optional<std::string> text(const platform::Value& json, std::string_view key) {
    const platform::Value& v = json.get(key);
    if (v.isNull()) return std::nullopt;
    return v.isString() ? v.string() : v.stringValue();
}
}  // namespace

void PushMessage::initWithJsonData(const platform::Value& json) {
    m_title = text(json, "title");
    m_content = text(json, "content");
    m_messageTime = text(json, "time");
    m_messageType = json.get("type").intValue();
    m_iconUrl = text(json, "iconurl");
    m_roomID = json.get("roomid").intValue();
    m_nickName = text(json, "nickname");
    m_uid = json.get("uid").longLongValue();
    m_messageid = json.get("mid").longLongValue();
}
