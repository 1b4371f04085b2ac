/*
 * Holds the fields of a message as plain values, so a message can be copied and kept in a vector.
 * It is filled in one go from JSON, or field by field through the setters, which neither check a
 * value nor touch another field. Texts are optional so that an absent one differs from an empty
 * one; the numbers have no such state and start at 0.
 */
#pragma once
// One pushed or system message: from the web service's list or from the local table.

#include "platform/foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>

class PushMessage {
public:
    PushMessage() = default;
    // From a message object; without one the texts are absent and the numbers 0.
    explicit PushMessage(const platform::Value& json) { initWithJsonData(json); }
    // Reading into a used record replaces all of its fields, including those the object lacks.
    void initWithJsonData(const platform::Value& json);

    // The text getters return a reference into the message, valid while it lives and changed by
    // the matching setter; copy the text to keep it.
    const std::optional<std::string>& title() const { return m_title; }
    // Taken by value and moved in. Passing std::nullopt makes the text absent again.
    void setTitle(std::optional<std::string> v) { m_title = std::move(v); }
    const std::optional<std::string>& content() const { return m_content; }
    void setContent(std::optional<std::string> v) { m_content = std::move(v); }
    const std::optional<std::string>& messageTime() const { return m_messageTime; }
    void setMessageTime(std::optional<std::string> v) { m_messageTime = std::move(v); }
    int messageType() const { return m_messageType; }
    void setMessageType(int v) { m_messageType = v; }
    const std::optional<std::string>& iconUrl() const { return m_iconUrl; }
    void setIconUrl(std::optional<std::string> v) { m_iconUrl = std::move(v); }
    int roomID() const { return m_roomID; }
    void setRoomID(int v) { m_roomID = v; }
    const std::optional<std::string>& nickName() const { return m_nickName; }
    void setNickName(std::optional<std::string> v) { m_nickName = std::move(v); }
    int64_t uid() const { return m_uid; }
    void setUid(int64_t v) { m_uid = v; }
    int64_t messageid() const { return m_messageid; }
    void setMessageid(int64_t v) { m_messageid = v; }

private:
    std::optional<std::string> m_title;
    std::optional<std::string> m_content;
    std::optional<std::string> m_messageTime;
    int m_messageType = 0;
    std::optional<std::string> m_iconUrl;
    int m_roomID = 0;
    std::optional<std::string> m_nickName;
    int64_t m_uid = 0;
    int64_t m_messageid = 0;
};
