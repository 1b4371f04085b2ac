#pragma once
// One entry of a recorded debate's history index: the second of the recording (`chatDate`)
// and the row of the post reached at that second (`chatId`), both decimal texts as the index
// file has them. An absent field is nullopt; its integer value, like an empty text's, is 0.

#include <cstdint>
#include <optional>
#include <string>

class BriskoChatXml {
public:
    const std::optional<std::string>& chatId() const { return m_chatId; }
    void setChatId(std::optional<std::string> v) { m_chatId = std::move(v); }
    const std::optional<std::string>& chatDate() const { return m_chatDate; }
    void setChatDate(std::optional<std::string> v) { m_chatDate = std::move(v); }

    // The leading decimal integer of the text (blanks before it skipped); 0 for none.
    int64_t chatIdValue() const { return intValue(m_chatId); }
    int64_t chatDateValue() const { return intValue(m_chatDate); }
    static int64_t intValue(const std::optional<std::string>& text);

private:
    std::optional<std::string> m_chatId;
    std::optional<std::string> m_chatDate;
};

// A debate topic's information held on the client. Nothing fills it yet.
class BriskoInfomation {
public:
    int32_t index() const { return m_index; }
    void setIndex(int32_t v) { m_index = v; }
    int32_t idx() const { return m_idx; }
    void setIdx(int32_t v) { m_idx = v; }
    const std::optional<std::string>& userName() const { return m_userName; }
    void setUserName(std::optional<std::string> v) { m_userName = std::move(v); }
    const std::optional<std::string>& titleName() const { return m_titleName; }
    void setTitleName(std::optional<std::string> v) { m_titleName = std::move(v); }
    const std::optional<std::string>& date() const { return m_date; }
    void setDate(std::optional<std::string> v) { m_date = std::move(v); }
    const std::optional<std::string>& timeBegin() const { return m_timeBegin; }
    void setTimeBegin(std::optional<std::string> v) { m_timeBegin = std::move(v); }
    const std::optional<std::string>& timeEnd() const { return m_timeEnd; }
    void setTimeEnd(std::optional<std::string> v) { m_timeEnd = std::move(v); }

private:
    int32_t m_index = 0;
    int32_t m_idx = 0;
    std::optional<std::string> m_userName;
    std::optional<std::string> m_titleName;
    std::optional<std::string> m_date;
    std::optional<std::string> m_timeBegin;
    std::optional<std::string> m_timeEnd;
};
