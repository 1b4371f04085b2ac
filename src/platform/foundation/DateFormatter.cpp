/*
 * Formats and parses dates by a pattern that the constructor compiles once into a list of tokens,
 * each a literal or a field letter with its repeat count. format() splits the time point into
 * whole seconds and nanoseconds, breaks the seconds down in the chosen zone and writes token after
 * token. parse() walks the same tokens, taking each match off the front of the text and gathering
 * values in a DateFields. Only then does it settle the hour, check ranges and build the date, so
 * the order of fields in the pattern does not matter. Both leave the formatter unchanged.
 */
#include "platform/foundation/DateFormatter.h"

#include "platform/foundation/Clock.h"

#include <array>
#include <cstring>
#include <ctime>

namespace platform {

namespace {
constexpr std::string_view kSupported = "yMdHhmsSaE";
// The weekday tables are indexed by tm_wday, so Sunday must come first.
constexpr std::array<const char*, 7> kShortWeekdays = {"周日", "周一", "周二", "周三", "周四", "周五", "周六"};
constexpr std::array<const char*, 7> kLongWeekdays = {"星期日", "星期一", "星期二", "星期三",
                                                      "星期四", "星期五", "星期六"};
constexpr std::array<const char*, 7> kEnglishLong = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                     "Thursday", "Friday", "Saturday"};
constexpr std::array<const char*, 7> kEnglishShort = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isNumeric(char field) { return field != 0 && field != 'a' && field != 'E'; }

// The sign is not counted in the width, and longer numbers are never cut: -5 at width 4 gives
// "-0005", 2024 at width 1 gives "2024".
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
    // Division truncates towards zero, so times before 1970 need a step down: -1.5 s first gives
    // -1 and -500000000, then becomes -2 and 500000000.
    if (rest < 0) {
        rest += 1000000000LL;
        --s;
    }
    seconds = static_cast<time_t>(s);
    nanos = rest;
}

// Leaves the text untouched on a mismatch, so callers can try one word after another.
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
    // Appends to the previous token if that is literal too, so a run of literal characters becomes
    // a single token.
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
            // Quoted text runs to the closing quote, or to the end of the pattern if there is
            // none; a doubled quote inside it stands for one quote.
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
                // Letters with no meaning here are kept as they stand, so an unquoted T is literal
                // too.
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
                // Exactly two letters give the last two digits, 2024 as "24"; any other count
                // gives the full year. Adding 100 keeps the remainder from going negative.
                if (t.count == 2)
                    appendPadded(out, ((year % 100) + 100) % 100, 2);
                else
                    appendPadded(out, year, t.count);
                break;
            }
            case 'M': appendPadded(out, tm.tm_mon + 1, t.count); break;
            case 'd': appendPadded(out, tm.tm_mday, t.count); break;
            case 'H': appendPadded(out, tm.tm_hour, t.count); break;
            // Midnight and noon both show as 12, and 13 shows as 1.
            case 'h': appendPadded(out, tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12, t.count); break;
            case 'm': appendPadded(out, tm.tm_min, t.count); break;
            case 's': appendPadded(out, tm.tm_sec, t.count); break;
            case 'S': {
                char digits[10];
                // Nine digits with leading zeros, so taking digits from the left truncates the
                // fraction: 5000000 ns with "SSS" gives "005". Letters beyond the ninth add zeros.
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

namespace {

// What a parse has read so far; fields the pattern lacks keep the start of the epoch.
struct DateFields {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    long long nanos = 0;
    int pm = -1;  // -1 not given, 0 am, 1 pm
    // Set by 'h'. The conversion waits for settleFields(), because the am/pm mark may come before
    // or after the hour.
    bool twelveHour = false;
};

bool consumeMeridiem(std::string_view& text, DateFields& f) {
    if (consume(text, "上午") || consume(text, "AM") || consume(text, "am")) {
        f.pm = 0;
        return true;
    }
    if (consume(text, "下午") || consume(text, "PM") || consume(text, "pm")) {
        f.pm = 1;
        return true;
    }
    return false;
}

bool consumeWeekday(std::string_view& text) {
    // Long English names must come before short ones: "Sun" would match the start of "Sunday" and
    // leave "day" behind. The weekday read is not compared with the date.
    for (const auto* names : {&kLongWeekdays, &kShortWeekdays, &kEnglishLong, &kEnglishShort}) {
        for (const char* n : *names) {
            if (consume(text, n)) return true;
        }
    }
    return false;
}

// Stores the number read for a field of `count` letters; `digits` is how many it had.
void storeNumber(char field, int count, long long v, size_t digits, DateFields& f) {
    switch (field) {
        case 'y':
            if (count == 2 && digits == 2) {
                // Two digits mean a year no more than 20 ahead of the installed clock's. If that
                // says 2026, "46" is 2046, while "47" becomes 1947.
                const int now = currentYear();
                f.year = 2000 + static_cast<int>(v);
                if (f.year > now + 20) f.year -= 100;
            } else {
                f.year = static_cast<int>(v);
            }
            break;
        case 'M': f.month = static_cast<int>(v); break;
        case 'd': f.day = static_cast<int>(v); break;
        case 'H': f.hour = static_cast<int>(v); break;
        case 'h':
            f.hour = static_cast<int>(v);
            f.twelveHour = true;
            break;
        case 'm': f.minute = static_cast<int>(v); break;
        case 's': f.second = static_cast<int>(v); break;
        case 'S':
            f.nanos = v;
            // Scales the digits read to nanoseconds: "5" becomes 500000000 and "050" becomes
            // 50000000.
            for (size_t z = digits; z < 9; ++z) f.nanos *= 10;
            break;
    }
}

// The hour on the 24-hour clock and the ranges of every field; false when one is out of range.
bool settleFields(DateFields& f) {
    if (f.twelveHour) {
        if (f.hour < 1 || f.hour > 12) return false;
        // 12 becomes 0 before the pm shift, so 12 am is 0 and 12 pm is 12. Without an am/pm mark
        // the hour counts as morning.
        f.hour %= 12;
        if (f.pm == 1) f.hour += 12;
    } else if (f.pm == 1 && f.hour < 12) {
        f.hour += 12;
    }
    // Hours, minutes and seconds need no lower bound, as consumeNumber() accepts no minus sign.
    // Day 31 passes for every month here; dateOf() refuses the ones that do not exist.
    return !(f.year < 1 || f.year > 9999 || f.month < 1 || f.month > 12 || f.day < 1 || f.day > 31 || f.hour > 23 ||
             f.minute > 59 || f.second > 59);
}

}  // namespace

std::optional<DateFormatter::Date> DateFormatter::parse(std::string_view text) const {
    DateFields f;
    for (size_t k = 0; k < m_tokens.size(); ++k) {
        const Token& t = m_tokens[k];
        if (t.field == 0) {
            if (!consume(text, t.literal)) return std::nullopt;
        } else if (t.field == 'a') {
            if (!consumeMeridiem(text, f)) return std::nullopt;
        } else if (t.field == 'E') {
            if (!consumeWeekday(text)) return std::nullopt;
        } else {
            long long value = 0;
            size_t digits = 0;
            if (!consumeNumber(text, k, &value, &digits)) return std::nullopt;
            storeNumber(t.field, t.count, value, digits, f);
        }
    }
    // Text left over after the last token fails the parse.
    if (!text.empty() || !settleFields(f)) return std::nullopt;
    return dateOf(f.year, f.month, f.day, f.hour, f.minute, f.second, f.nanos);
}

bool DateFormatter::consumeNumber(std::string_view& text, size_t k, long long* value, size_t* digits) const {
    const Token& t = m_tokens[k];
    // A number that touches another number ("yyyyMMdd") has exactly its width.
    const bool abutting =
        (k + 1 < m_tokens.size() && isNumeric(m_tokens[k + 1].field)) || (k > 0 && isNumeric(m_tokens[k - 1].field));
    // With "yyyyMMdd", "20240305" must split as 4, 2 and 2 digits. A number standing alone may be
    // shorter or longer than its letters, up to these limits; nine is as fine as nanoseconds go.
    const size_t maxDigits = abutting ? static_cast<size_t>(t.count) : (t.field == 'S' ? 9 : (t.field == 'y' ? 6 : 4));
    const size_t minDigits = abutting ? static_cast<size_t>(t.count) : 1;
    size_t n = 0;
    long long v = 0;
    while (n < text.size() && n < maxDigits && text[n] >= '0' && text[n] <= '9') {
        v = v * 10 + (text[n] - '0');
        ++n;
    }
    if (n < minDigits) return false;
    text.remove_prefix(n);
    *value = v;
    *digits = n;
    return true;
}

std::optional<DateFormatter::Date> DateFormatter::dateOf(int year, int month, int day, int hour, int minute, int second,
                                                         long long nanos) const {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // Lets mktime work out whether daylight saving applies on that date.
    tm.tm_isdst = -1;
    const time_t t = m_zone == Zone::Utc ? timegm(&tm) : mktime(&tm);
    // mktime/timegm normalise impossible dates (Feb 30 → Mar 1); refuse those.
    if (tm.tm_year != year - 1900 || tm.tm_mon != month - 1 || tm.tm_mday != day) return std::nullopt;
    // Checked for UTC alone: in local time mktime may shift an hour that a daylight saving change
    // skips, and that result is accepted.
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
// Built on first use and then shared. Its numbers are all separated by literals, so parsing also
// takes "2024-3-5T6:7:8Z", but a fraction or a zone offset in place of the Z fails.
const DateFormatter& isoFormatter() {
    static const DateFormatter f("yyyy-MM-dd'T'HH:mm:ss'Z'", DateFormatter::Zone::Utc);
    return f;
}
}  // namespace

std::string formatIso8601(DateFormatter::Date date) { return isoFormatter().format(date); }

std::optional<DateFormatter::Date> parseIso8601(std::string_view text) { return isoFormatter().parse(text); }

}  // namespace platform
