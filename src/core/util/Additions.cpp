/*
 * Turns texts into digests, escaped forms and query texts, orders versions, and reads typed values
 * out of dictionaries with fallbacks. The functions keep no state between calls, so callers may
 * use them in whatever order they like. Texts bound for md5 and base64encode are first cut at
 * their first zero byte. The typed readers share one lookup, in which a value that is not a
 * dictionary behaves like a missing key. Dates go through one strict parser, tried with one format
 * and then with a second.
 */
#include "core/util/Additions.h"

#include "core/util/Addtions.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Md5.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PercentEscape.h"
#include "platform/foundation/Uuid.h"

#include <cstring>
#include <ctime>

using platform::Value;

namespace {

// Returns a view into the caller's bytes, not a copy, so the result must not outlive them. A text
// without a zero byte comes back whole.
std::string_view toFirstZero(std::string_view text) {
    const size_t zero = text.find('\0');
    return zero == std::string_view::npos ? text : text.substr(0, zero);
}

// Answers null both for a missing key and for a value that is not a dictionary, so callers need
// one test for the two. A JSON null is a found entry and needs its own isNull test.
const Value* entry(const Value& dict, std::string_view key) {
    return dict.isDictionary() ? dict.dictionaryValue().find(key) : nullptr;
}

// timegm takes the parsed clock fields as UTC, so the zone offset has to come off afterwards:
// 10:20:30 +0800 is read as 10:20:30 UTC, and minus 28800 seconds that is 02:20:30 UTC.
std::optional<int64_t> parseTime(const std::string& text, const char* format) {
    std::tm tm{};
    const char* end = ::strptime(text.c_str(), format, &tm);
    // Text left over after the format counts as a failure too, so a date that matches only at its
    // beginning is refused.
    if (end == nullptr || *end != '\0') return std::nullopt;
    // Copied out first, because timegm may rewrite the fields of tm, the offset among them.
    const long offset = tm.tm_gmtoff;
    return static_cast<int64_t>(::timegm(&tm)) - offset;
}

}  // namespace

// An empty text is still hashed; a missing one gives nothing.
std::optional<std::string> Additions::md5(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return md5(std::string_view(*text));
}

std::string Additions::md5(std::string_view text) { return platform::md5UpperHex(toFirstZero(text)); }

// Does not stop at a zero byte as md5 does, and its digits are lower-case, so a value made by one
// must not be compared with a value made by the other.
std::string Additions::md5Hash(std::string_view text) { return Addtions::md5Hash(text); }

std::string Additions::generateGuid() { return platform::makeUuid(); }

std::string Additions::URLEncodedString(std::string_view text) {
    return platform::percentEscape(text, platform::kUrlReservedCharacters);
}

std::string Additions::encodeAsURIComponent(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    // The byte is unsigned so that c >> 4 stays within 0 to 15 as an index into hex; a negative
    // char would index before the table. The byte 0xE4 becomes %E4.
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

std::string Additions::base64encode(std::string_view text) { return platform::base64Encode(toFirstZero(text)); }

// Goes over the input once, so the '&' of an entity just written is not escaped again. The
// apostrophe passes through unchanged.
std::string Additions::escapeHTML(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '"': out += "&quot;"; break;
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

// A decoded character is not looked at again, so one call undoes one level of escaping: "&amp;lt;"
// gives "&lt;" and not "<". An '&' that begins no entity of the table is copied as it is.
std::string Additions::unescapeHTML(std::string_view text) {
    static constexpr std::pair<std::string_view, char> entities[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&amp;", '&'}};
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        bool replaced = false;
        if (text[i] == '&') {
            for (const auto& [name, c] : entities) {
                // substr stops at the end of the text, so an entity cut short there does not match
                // and nothing is read past the end.
                if (text.substr(i, name.size()) == name) {
                    out.push_back(c);
                    i += name.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) out.push_back(text[i++]);
    }
    return out;
}

// The file is read and parsed again on each call. A missing file, an unreadable plist, an absent
// key and a null value all give nothing.
std::optional<std::string> Additions::localizedString(std::string_view key) {
    auto data = platform::readFile(platform::paths::bundleFile("Info.plist"));
    if (!data) return std::nullopt;
    auto info = Value::fromPlist(*data);
    if (!info) return std::nullopt;
    const Value* v = entry(*info, key);
    if (v == nullptr || v->isNull()) return std::nullopt;
    return v->stringValue();
}

Value Additions::queryDictionaryUsingEncoding(std::string_view text, platform::TextEncoding encoding) {
    Value out = Value::dictionary();
    size_t start = 0;
    // When the last piece has been handled, start becomes text.size() + 1 and the loop ends. An
    // empty text makes one round with an empty pair, which has no '=' and is skipped.
    while (start <= text.size()) {
        size_t end = text.find_first_of("&;", start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view pair = text.substr(start, end - start);
        const size_t eq = pair.find('=');
        // Splitting comes before unescaping, so an escaped '=' (%3D) inside a value does not count
        // as a second one. "a=1;b;c=2=3" keeps just a.
        if (eq != std::string_view::npos && pair.find('=', eq + 1) == std::string_view::npos) {
            auto key = platform::percentUnescape(pair.substr(0, eq), encoding);
            auto value = platform::percentUnescape(pair.substr(eq + 1), encoding);
            if (key && value) out.set(*key, Value(std::move(*value)));
        }
        start = end + 1;
    }
    return out;
}

std::string Additions::stringByAddingQueryDictionary(std::string_view url, const Value& dictionary) {
    std::string out(url);
    // Added before the dictionary is looked at, so an empty dictionary still leaves the separator
    // at the end.
    out.push_back(url.find('?') == std::string_view::npos ? '?' : '&');
    bool first = true;
    if (dictionary.isDictionary()) {
        for (const auto& [key, value] : dictionary.dictionaryValue()) {
            if (!first) out.push_back('&');
            first = false;
            out += key;
            out.push_back('=');
            for (char c : value.isString() ? value.string() : value.stringValue()) {
                if (c == '?')
                    out += "%3F";
                else if (c == '=')
                    out += "%3D";
                else
                    out.push_back(c);
            }
        }
    }
    return out;
}

// "1.2a3" against "1.2a10" has equal main parts and 3 < 10, so the answer is -1; "1.2" against
// "1.2a3" gives 1. Main parts are not compared as numbers: "1.10" orders before "1.9".
int Additions::versionStringCompare(std::string_view version, std::string_view other) {
    auto split = [](std::string_view v) {
        const size_t a = v.find('a');
        if (a == std::string_view::npos) return std::pair{v, std::optional<std::string_view>()};
        std::string_view rest = v.substr(a + 1);
        // A second 'a' ends the sub-version: "1.2a3a4" splits into "1.2" and "3".
        rest = rest.substr(0, rest.find('a'));
        return std::pair{v.substr(0, a), std::optional<std::string_view>(rest)};
    };
    const auto [mainA, subA] = split(version);
    const auto [mainB, subB] = split(other);
    const int c = mainA.compare(mainB);
    if (c != 0) return c < 0 ? -1 : 1;
    if (!subA && subB) return 1;
    if (subA && !subB) return -1;
    if (!subA && !subB) return 0;
    const int64_t x = platform::leadingInteger(*subA), y = platform::leadingInteger(*subB);
    return x < y ? -1 : (x > y ? 1 : 0);
}

bool Additions::getBoolValueForKeyDefaultValue(const Value& dict, std::string_view key, bool defaultValue) {
    const Value* v = entry(dict, key);
    if (v == nullptr) return false;
    return v->isNull() ? defaultValue : v->boolValue();
}

int Additions::getIntValueForKeyDefaultValue(const Value& dict, std::string_view key, int defaultValue) {
    const Value* v = entry(dict, key);
    if (v == nullptr) return 0;
    return v->isNull() ? defaultValue : v->intValue();
}

int64_t Additions::getLongLongValueValueForKeyDefaultValue(const Value& dict, std::string_view key,
                                                           int64_t defaultValue) {
    const Value* v = entry(dict, key);
    if (v == nullptr) return 0;
    return v->isNull() ? defaultValue : v->longLongValue();
}

std::string Additions::getStringValueForKeyDefaultValue(const Value& dict, std::string_view key,
                                                        std::string defaultValue) {
    const Value* v = entry(dict, key);
    if (v == nullptr || v->isNull()) return defaultValue;
    return v->isString() ? v->string() : v->stringValue();
}

int64_t Additions::getTimeValueForKeyDefaultValue(const Value& dict, std::string_view key, int64_t defaultValue) {
    const Value* v = entry(dict, key);
    if (v == nullptr || v->isNull()) return defaultValue;
    const std::string text = v->isString() ? v->string() : v->stringValue();
    // The year-last form is tried first, then the form with a comma. strptime matches day and
    // month names by the current locale, so English names need a locale that has them.
    auto t = parseTime(text, "%a %b %d %H:%M:%S %z %Y");
    if (!t) t = parseTime(text, "%a, %d %b %Y %H:%M:%S %z");
    if (!t) return defaultValue;
    platform::logf("{}", *t);
    return *t;
}
