#pragma once
// Dates in text with the phone's format patterns ("yyyy-MM-dd HH:mm:ss", "yyyyMMddHHmmss",
// "HH:mm:ss", "MM-dd HH:mm", "yyyy年MM月dd日", ...), in local time unless asked for UTC.
//
// Pattern letters: y (year; "yy" two digits), M (month, numeric), d (day), H (0-23),
// h (1-12), m (minute), s (second), S (fraction of a second, one digit per letter),
// a (上午 / 下午; AM / PM are also read), E (weekday: 周一; "EEEE" 星期一; English names
// are also read). A letter repeated n times pads its number to n digits. Text in single
// quotes is literal ('' is a quote); any other character is literal.
//
// Parsing is strict: the whole text must match, and dates that do not exist
// ("2024-02-30") fail. Numbers that abut another number take exactly their width
// ("yyyyMMdd"); otherwise they take every digit there is ("yyyy-M-d" reads "2024-3-5"). Absent fields default to
// 1970-01-01 00:00:00.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class DateFormatter {
public:
    using Date = std::chrono::system_clock::time_point;
    enum class Zone { Local, Utc };

    explicit DateFormatter(std::string_view pattern, Zone zone = Zone::Local);

    std::string format(Date date) const;
    std::optional<Date> parse(std::string_view text) const;

    const std::string& pattern() const { return m_pattern; }

private:
    struct Token {
        char field = 0;  // 0 for literal text
        int count = 0;
        std::string literal;
    };
    // The number of the k-th token at the start of `text`, taken off it: its value and how many
    // digits it had. False when too few digits stand there.
    bool consumeNumber(std::string_view& text, size_t k, long long* value, size_t* digits) const;
    // The date of those fields in the formatter's zone; none for a day the month does not have.
    std::optional<Date> dateOf(int year, int month, int day, int hour, int minute, int second, long long nanos) const;
    std::string m_pattern;
    Zone m_zone;
    std::vector<Token> m_tokens;
};

// One-off helpers (each compiles the pattern; keep a DateFormatter for repeated use).
std::string formatDate(DateFormatter::Date date, std::string_view pattern);
std::optional<DateFormatter::Date> parseDate(std::string_view text, std::string_view pattern);

// "yyyy-MM-ddTHH:mm:ssZ" in UTC, as property lists write dates.
std::string formatIso8601(DateFormatter::Date date);
std::optional<DateFormatter::Date> parseIso8601(std::string_view text);

}  // namespace platform
