#pragma once
// Small text and dictionary tools: MD5 texts, identifiers, escaping, query texts, version
// ordering and typed reads of JSON dictionaries with defaults.

#include "platform/foundation/Charset.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class Additions {
public:
    // MD5 of the UTF-8 bytes up to the first zero byte, 32 upper-case hex digits; nothing for
    // no text. Web signatures, cache file names and the device id are built with it.
    static std::optional<std::string> md5(const std::optional<std::string>& text);
    static std::string md5(std::string_view text);
    static std::string md5(const std::string& text) { return md5(std::string_view(text)); }
    static std::string md5(const char* text) { return md5(std::string_view(text)); }
    // MD5 of the text's bytes, 32 lower-case hex digits.
    static std::string md5Hash(std::string_view text);
    // A new random UUID, "8-4-4-4-12" upper-case hex.
    static std::string generateGuid();

    // Escaped in UTF-8, also escaping every character of "!*'();:@&=+$,/?%#[]".
    static std::string URLEncodedString(std::string_view text);
    // Letters, digits, '-' and '_' stay; every other byte becomes %XX.
    static std::string encodeAsURIComponent(std::string_view text);
    // Base64 of the UTF-8 bytes up to the first zero byte.
    static std::string base64encode(std::string_view text);
    static std::string escapeHTML(std::string_view text);
    static std::string unescapeHTML(std::string_view text);
    // The value of `key` in the bundle's information dictionary (Info.plist), or nothing.
    static std::optional<std::string> localizedString(std::string_view key);

    // Pairs split by '&' or ';', key and value by '='; a pair that is not exactly two pieces
    // (or cannot be unescaped) is skipped; a later key replaces an earlier one.
    static platform::Value queryDictionaryUsingEncoding(std::string_view text, platform::TextEncoding encoding);
    // The address, '?' (or '&' when it has one), then "k=v" pairs joined by '&'; in values
    // only '?' and '=' are escaped.
    static std::string stringByAddingQueryDictionary(std::string_view url, const platform::Value& dictionary);
    // -1 ascending, 0 same, 1 descending. The parts before the letter 'a' compare as plain
    // texts; a version without an 'a' part orders after one with it; two 'a' parts compare
    // as integers.
    static int versionStringCompare(std::string_view version, std::string_view other);

    // Reads of a dictionary with a default for JSON null. An absent key reads NO / 0.
    static bool getBoolValueForKeyDefaultValue(const platform::Value& dict, std::string_view key, bool defaultValue);
    static int getIntValueForKeyDefaultValue(const platform::Value& dict, std::string_view key, int defaultValue);
    static int64_t getLongLongValueValueForKeyDefaultValue(const platform::Value& dict, std::string_view key,
                                                           int64_t defaultValue);
    // The default when the key is absent or null.
    static std::string getStringValueForKeyDefaultValue(const platform::Value& dict, std::string_view key,
                                                        std::string defaultValue);
    // Seconds since 1970 of a date text "Tue Mar 04 10:20:30 +0800 2014" or
    // "Tue, 04 Mar 2014 10:20:30 +0800"; the default when absent, null or unreadable.
    static int64_t getTimeValueForKeyDefaultValue(const platform::Value& dict, std::string_view key,
                                                  int64_t defaultValue);
};
