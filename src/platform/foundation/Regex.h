#pragma once
// Regular expressions through PCRE2 (UTF-8 mode). A pattern is compiled once and can then
// be used from any thread. User text must never be compiled as a pattern: pass it through
// Regex::escape() first (or use it as a literal replacement with escapeReplacement()).

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Regex {
public:
    enum Options : unsigned {
        None = 0,
        CaseInsensitive = 1u << 0,
        Multiline = 1u << 1,  // ^ and $ at every line
        DotMatchesAll = 1u << 2,
    };

    struct Group {
        bool matched = false;
        size_t offset = 0;  // byte offset in the subject
        size_t length = 0;
        std::string text;
    };
    struct Match {
        std::vector<Group> groups;  // 0 is the whole match
        const Group& operator[](size_t i) const;
        std::string group(size_t i) const { return (*this)[i].text; }
        size_t offset() const { return groups.empty() ? 0 : groups[0].offset; }
        size_t length() const { return groups.empty() ? 0 : groups[0].length; }
    };

    // nullopt, with the reason and position when asked, for an invalid pattern.
    static std::optional<Regex> compile(std::string_view pattern, unsigned options = None,
                                        std::string* error = nullptr);

    // Searches anywhere in the subject. A subject that is not valid UTF-8 never matches.
    bool matches(std::string_view subject) const;
    // As matches(), but nothing when the matcher gave up (a match or depth limit reached,
    // bad UTF-8 in the subject) rather than finding no match.
    std::optional<bool> tryMatches(std::string_view subject) const;
    std::optional<Match> firstMatch(std::string_view subject, size_t start = 0) const;
    std::vector<Match> allMatches(std::string_view subject) const;
    size_t groupCount() const;

    // Replaces every match (or the first). The replacement may use $0..$n and ${name};
    // "$$" is a dollar sign.
    std::string replace(std::string_view subject, std::string_view replacement, bool all = true) const;

    // `text` as a pattern that matches exactly `text`.
    static std::string escape(std::string_view text);
    // `text` as a replacement inserted exactly as it is.
    static std::string escapeReplacement(std::string_view text);

    const std::string& pattern() const { return m_pattern; }

private:
    struct Code;
    Regex(std::shared_ptr<const Code> code, std::string pattern);
    std::shared_ptr<const Code> m_code;
    std::string m_pattern;
};

}  // namespace platform
