/*
 * Compiles patterns with PCRE2 and uses them to search, collect matches and substitute in UTF-8
 * text. Compiling produces a shared, constant Code that holds the compiled pattern and the limits
 * for its matches; copies of a Regex point to the same one. Each search allocates match data of
 * its own, so threads can share the Code. Collecting all matches repeats the single search from a
 * moving byte position, while replacing is left to PCRE2's own substitution.
 */
#include "platform/foundation/Regex.h"

// Must come before the include: it selects PCRE2's 8-bit functions, whose offsets are then bytes
// of the string.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <fmt/format.h>

namespace platform {

namespace {
// Bounds the work of one match so a pathological pattern cannot hang the caller.
constexpr uint32_t kMatchLimit = 10'000'000;
constexpr uint32_t kDepthLimit = 10'000;

PCRE2_SPTR S(std::string_view s) { return reinterpret_cast<PCRE2_SPTR>(s.data()); }

// Sized from the pattern, so there is an offset pair for each group. Creation can fail and leave
// data null, which the callers check.
struct MatchData {
    explicit MatchData(const pcre2_code* code) : data(pcre2_match_data_create_from_pattern(code, nullptr)) {}
    ~MatchData() { pcre2_match_data_free(data); }
    MatchData(const MatchData&) = delete;
    MatchData& operator=(const MatchData&) = delete;
    pcre2_match_data* data;
};
}  // namespace

struct Regex::Code {
    pcre2_code* code = nullptr;
    pcre2_match_context* context = nullptr;
    ~Code() {
        pcre2_match_context_free(context);
        pcre2_code_free(code);
    }
};

const Regex::Group& Regex::Match::operator[](size_t i) const {
    // Static, so the returned reference stays valid: an index past the last group reads as
    // unmatched and empty.
    static const Group kNone;
    return i < groups.size() ? groups[i] : kNone;
}

Regex::Regex(std::shared_ptr<const Code> code, std::string pattern)
    : m_code(std::move(code)), m_pattern(std::move(pattern)) {}

std::optional<Regex> Regex::compile(std::string_view pattern, unsigned options, std::string* error) {
    uint32_t flags = PCRE2_UTF | PCRE2_UCP;
    if (options & CaseInsensitive) flags |= PCRE2_CASELESS;
    if (options & Multiline) flags |= PCRE2_MULTILINE;
    if (options & DotMatchesAll) flags |= PCRE2_DOTALL;
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code* code = pcre2_compile(S(pattern), pattern.size(), flags, &errorCode, &errorOffset, nullptr);
    if (code == nullptr) {
        if (error != nullptr) {
            PCRE2_UCHAR message[256];
            pcre2_get_error_message(errorCode, message, sizeof message);
            *error = fmt::format("regex: {} at offset {}", reinterpret_cast<const char*>(message), errorOffset);
        }
        return std::nullopt;
    }
    auto c = std::make_shared<Code>();
    c->code = code;
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);  // optional speed-up; falls back silently
    c->context = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(c->context, kMatchLimit);
    pcre2_set_depth_limit(c->context, kDepthLimit);
    return Regex(std::move(c), std::string(pattern));
}

size_t Regex::groupCount() const {
    uint32_t n = 0;
    pcre2_pattern_info(m_code->code, PCRE2_INFO_CAPTURECOUNT, &n);
    return n;
}

bool Regex::matches(std::string_view subject) const { return firstMatch(subject).has_value(); }

std::optional<bool> Regex::tryMatches(std::string_view subject) const {
    MatchData md(m_code->code);
    if (md.data == nullptr) return std::nullopt;
    const int rc = pcre2_match(m_code->code, S(subject), subject.size(), 0, 0, md.data, m_code->context);
    if (rc >= 0) return true;
    if (rc == PCRE2_ERROR_NOMATCH) return false;
    return std::nullopt;
}

std::optional<Regex::Match> Regex::firstMatch(std::string_view subject, size_t start) const {
    if (start > subject.size()) return std::nullopt;
    MatchData md(m_code->code);
    if (md.data == nullptr) return std::nullopt;
    // The whole subject goes in with a start offset, rather than a cut-off tail, so lookbehinds
    // and ^ still see what comes before and offsets count from the subject's beginning.
    const int rc = pcre2_match(m_code->code, S(subject), subject.size(), start, 0, md.data, m_code->context);
    if (rc < 0) return std::nullopt;  // no match, bad UTF-8 or a limit reached
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md.data);
    const uint32_t pairs = pcre2_get_ovector_count(md.data);
    Match m;
    // One more than the captures, for the whole match. With (a)|(b) on "b" there are three groups:
    // 0 and 2 matched, while 1 is unset and keeps its defaults.
    const size_t groups = groupCount() + 1;
    m.groups.resize(groups);
    for (size_t i = 0; i < groups && i < pairs; ++i) {
        if (ov[2 * i] == PCRE2_UNSET) continue;
        Group& g = m.groups[i];
        g.matched = true;
        g.offset = ov[2 * i];
        g.length = ov[2 * i + 1] - ov[2 * i];
        g.text.assign(subject.substr(g.offset, g.length));
    }
    return m;
}

std::vector<Regex::Match> Regex::allMatches(std::string_view subject) const {
    std::vector<Match> out;
    size_t pos = 0;
    // The end position itself is searched too, since an empty match can sit there. For a* on
    // "baa": empty at 0, "aa" at 1, empty at 3, then pos is 4 and the loop ends.
    while (pos <= subject.size()) {
        auto m = firstMatch(subject, pos);
        if (!m) break;
        const size_t end = m->offset() + m->length();
        const bool empty = m->length() == 0;
        out.push_back(std::move(*m));
        if (!empty) {
            pos = end;
            continue;
        }
        // An empty match: step over one whole character.
        pos = end + 1;
        while (pos < subject.size() && (static_cast<unsigned char>(subject[pos]) & 0xC0) == 0x80) ++pos;
    }
    return out;
}

std::string Regex::replace(std::string_view subject, std::string_view replacement, bool all) const {
    uint32_t flags = PCRE2_SUBSTITUTE_OVERFLOW_LENGTH;
    if (all) flags |= PCRE2_SUBSTITUTE_GLOBAL;
    std::string out;
    // A first guess at the size. For 100 times "a" replaced by "bbb" it is 167 bytes; PCRE2 then
    // reports 301, terminator included, and the second attempt succeeds with size 300.
    out.resize(subject.size() + replacement.size() + 64);
    for (int attempt = 0; attempt < 2; ++attempt) {
        PCRE2_SIZE size = out.size();
        const int rc =
            pcre2_substitute(m_code->code, S(subject), subject.size(), 0, flags, nullptr, m_code->context,
                             S(replacement), replacement.size(), reinterpret_cast<PCRE2_UCHAR*>(out.data()), &size);
        if (rc >= 0) {
            out.resize(size);
            return out;
        }
        if (rc != PCRE2_ERROR_NOMEMORY) break;
        out.resize(size);  // the length needed
    }
    return std::string(subject);  // a bad replacement or subject changes nothing
}

std::string Regex::escape(std::string_view text) {
    // \Q...\E quotes everything except a literal "\E", which is split out.
    std::string out = "\\Q";
    size_t pos = 0;
    for (;;) {
        const size_t e = text.find("\\E", pos);
        if (e == std::string_view::npos) {
            out.append(text.substr(pos));
            break;
        }
        out.append(text.substr(pos, e - pos));
        // Closes the quote, adds an escaped backslash and an E, and opens the quote again: a\Eb
        // becomes \Qa\E\\E\Qb\E.
        out += "\\E\\\\E\\Q";
        pos = e + 2;
    }
    out += "\\E";
    return out;
}

std::string Regex::escapeReplacement(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Only the dollar needs doubling, "$5" becoming "$$5": replace() does not turn on PCRE2's
        // extended syntax, so a backslash is plain text.
        if (c == '$') out += '$';
        out += c;
    }
    return out;
}

}  // namespace platform
