#include "platform/foundation/DateFormatter.h"

#include "platform/foundation/Clock.h"

#include <array>
#include <cstring>
#include <ctime>

namespace platform {

namespace {
constexpr std::string_view kSupported = "yMdHhmsSaE";
constexpr std::array<const char*, 7> kShortWeekdays = {"周日", "周一", "周二", "周三", "周四", "周五", "周六"};
constexpr std::array<const char*, 7> kLongWeekdays = {"星期日", "星期一", "星期二", "星期三",
                                                      "星期四", "星期五", "星期六"};
constexpr std::array<const char*, 7> kEnglishLong = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                     "Thursday", "Friday", "Saturday"};
constexpr std::array<const char*, 7> kEnglishShort = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isNumeric(char field) { return field != 0 && field != 'a' && field != 'E'; }

void appendPadded(std::string& out, long long v, int width) {
    std::string digits = std::to_string(v < 0 ? -v : v);
    if (v < 0) out += '-';
    for (int i = static_cast<int>(digits.size()); i < width; ++i) out += '0';
    out += digits;
}

bool toTm(time_t t, DateFormatter::Zone zone, std::tm& tm) {
    return zone == DateFormatter::Zone::Utc ? gmtime_r(&t, &tm) != nullptr : localtime_r(&t, &tm) != nullptr;
}

// Floor division of a time point into whole seconds and the nanoseconds left.
void split(DateFormatter::Date date, time_t& seconds, long long& nanos) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(date.time_since_epoch()).count();
    long long s = ns / 1000000000LL;
    long long rest = ns % 1000000000LL;
    if (rest < 0) {
        rest += 1000000000LL;
        --s;
    }
    seconds = static_cast<time_t>(s);
    nanos = rest;
}

bool consume(std::string_view& text, std::string_view word) {
    if (text.substr(0, word.size()) != word) return false;
    text.remove_prefix(word.size());
    return true;
}

int currentYear() {
    std::tm tm{};
    const time_t now = std::chrono::system_clock::to_time_t(Clock::current().wall());
    if (localtime_r(&now, &tm) == nullptr) return 2000;
    return tm.tm_year + 1900;
}
}  // namespace

DateFormatter::DateFormatter(std::string_view pattern, Zone zone) : m_pattern(pattern), m_zone(zone) {
    auto literal = [&](std::string_view s) {
        if (m_tokens.empty() || m_tokens.back().field != 0) m_tokens.push_back(Token{});
        m_tokens.back().literal += s;
    };
    size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c == '\'') {
            if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
                literal("'");
                i += 2;
                continue;
            }
            ++i;
            while (i < pattern.size()) {
                if (pattern[i] == '\'') {
                    if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
                        literal("'");
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                literal(pattern.substr(i, 1));
                ++i;
            }
            continue;
        }
        if (isAsciiLetter(c)) {
            size_t j = i;
            while (j < pattern.size() && pattern[j] == c) ++j;
            if (kSupported.find(c) != std::string_view::npos) {
                m_tokens.push_back(Token{c, static_cast<int>(j - i), {}});
            } else {
                literal(pattern.substr(i, j - i));
            }
            i = j;
            continue;
        }
        literal(pattern.substr(i, 1));
        ++i;
    }
}

std::string DateFormatter::format(Date date) const {
    time_t seconds = 0;
    long long nanos = 0;
    split(date, seconds, nanos);
    std::tm tm{};
    if (!toTm(seconds, m_zone, tm)) return {};
    std::string out;
    for (const Token& t : m_tokens) {
        switch (t.field) {
            case 0: out += t.literal; break;
            case 'y': {
                const int year = tm.tm_year + 1900;
                if (t.count == 2)
                    appendPadded(out, ((year % 100) + 100) % 100, 2);
                else
                    appendPadded(out, year, t.count);
                break;
            }
            case 'M': appendPadded(out, tm.tm_mon + 1, t.count); break;
            case 'd': appendPadded(out, tm.tm_mday, t.count); break;
            case 'H': appendPadded(out, tm.tm_hour, t.count); break;
            case 'h': appendPadded(out, tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12, t.count); break;
            case 'm': appendPadded(out, tm.tm_min, t.count); break;
            case 's': appendPadded(out, tm.tm_sec, t.count); break;
            case 'S': {
                char digits[10];
                std::snprintf(digits, sizeof digits, "%09lld", nanos);
                for (int k = 0; k < t.count; ++k) out += k < 9 ? digits[k] : '0';
                break;
            }
            case 'a': out += tm.tm_hour < 12 ? "上午" : "下午"; break;
            case 'E': out += t.count >= 4 ? kLongWeekdays[tm.tm_wday] : kShortWeekdays[tm.tm_wday]; break;
        }
    }
    return out;
}

std::optional<DateFormatter::Date> DateFormatter::parse(std::string_view text) const {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    long long nanos = 0;
    int pm = -1;  // -1 not given, 0 am, 1 pm
    bool twelveHour = false;
    for (size_t k = 0; k < m_tokens.size(); ++k) {
        const Token& t = m_tokens[k];
        if (t.field == 0) {
            if (!consume(text, t.literal)) return std::nullopt;
            continue;
        }
        if (t.field == 'a') {
            if (consume(text, "上午") || consume(text, "AM") || consume(text, "am"))
                pm = 0;
            else if (consume(text, "下午") || consume(text, "PM") || consume(text, "pm"))
                pm = 1;
            else
                return std::nullopt;
            continue;
        }
        if (t.field == 'E') {
            bool found = false;
            for (const auto* names : {&kLongWeekdays, &kShortWeekdays, &kEnglishLong, &kEnglishShort}) {
                for (const char* n : *names) {
                    if (consume(text, n)) {
                        found = true;
                        break;
                    }
                }
                if (found) break;
            }
            if (!found) return std::nullopt;
            continue;
        }
        // A number that touches another number ("yyyyMMdd") has exactly its width.
        const bool abutting = (k + 1 < m_tokens.size() && isNumeric(m_tokens[k + 1].field)) ||
                              (k > 0 && isNumeric(m_tokens[k - 1].field));
        const size_t maxDigits =
            abutting ? static_cast<size_t>(t.count) : (t.field == 'S' ? 9 : (t.field == 'y' ? 6 : 4));
        const size_t minDigits = abutting ? static_cast<size_t>(t.count) : 1;
        size_t n = 0;
        long long v = 0;
        std::string_view digits = text;
        while (n < digits.size() && n < maxDigits && digits[n] >= '0' && digits[n] <= '9') {
            v = v * 10 + (digits[n] - '0');
            ++n;
        }
        if (n < minDigits) return std::nullopt;
        text.remove_prefix(n);
        switch (t.field) {
            case 'y':
                if (t.count == 2 && n == 2) {
                    const int now = currentYear();
                    year = 2000 + static_cast<int>(v);
                    if (year > now + 20) year -= 100;
                } else {
                    year = static_cast<int>(v);
                }
                break;
            case 'M': month = static_cast<int>(v); break;
            case 'd': day = static_cast<int>(v); break;
            case 'H': hour = static_cast<int>(v); break;
            case 'h':
                hour = static_cast<int>(v);
                twelveHour = true;
                break;
            case 'm': minute = static_cast<int>(v); break;
            case 's': second = static_cast<int>(v); break;
            case 'S':
                nanos = v;
                for (size_t z = n; z < 9; ++z) nanos *= 10;
                break;
        }
    }
    if (!text.empty()) return std::nullopt;
    if (twelveHour) {
        if (hour < 1 || hour > 12) return std::nullopt;
        hour %= 12;
        if (pm == 1) hour += 12;
    } else if (pm == 1 && hour < 12) {
        hour += 12;
    }
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 ||
        second > 59)
        return std::nullopt;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    const time_t t = m_zone == Zone::Utc ? timegm(&tm) : mktime(&tm);
    // mktime/timegm normalise impossible dates (Feb 30 → Mar 1); refuse those.
    if (tm.tm_year != year - 1900 || tm.tm_mon != month - 1 || tm.tm_mday != day) return std::nullopt;
    if (m_zone == Zone::Utc && (tm.tm_hour != hour || tm.tm_min != minute)) return std::nullopt;
    return std::chrono::system_clock::from_time_t(t) +
           std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::nanoseconds(nanos));
}

std::string formatDate(DateFormatter::Date date, std::string_view pattern) {
    return DateFormatter(pattern).format(date);
}

std::optional<DateFormatter::Date> parseDate(std::string_view text, std::string_view pattern) {
    return DateFormatter(pattern).parse(text);
}

namespace {
const DateFormatter& isoFormatter() {
    static const DateFormatter f("yyyy-MM-dd'T'HH:mm:ss'Z'", DateFormatter::Zone::Utc);
    return f;
}
}  // namespace

std::string formatIso8601(DateFormatter::Date date) { return isoFormatter().format(date); }

std::optional<DateFormatter::Date> parseIso8601(std::string_view text) { return isoFormatter().parse(text); }

}  // namespace platform
