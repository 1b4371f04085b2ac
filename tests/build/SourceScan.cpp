/*
 * Reads C++ source as plain text and picks out its string literals, call arguments and include
 * paths without parsing the language. The two end-finders say where quoted and raw text stops, and
 * both the comment remover and the literal walker jump ahead by what they return. Only
 * withoutComments recognises comments, so the literal and call scans need its output: a quote
 * inside a comment would otherwise open a literal. It keeps the text's length and line breaks, so
 * line numbers found afterwards still match the file.
 */
#include "build/SourceScan.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>

namespace sourcescan {
namespace {

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The end (one past the closing quote) of the quoted text starting at `at`.
size_t endOfQuoted(std::string_view text, size_t at) {
    const char quote = text[at];
    size_t i = at + 1;
    while (i < text.size() && text[i] != quote && text[i] != '\n') i += text[i] == '\\' ? 2 : 1;
    // An unescaped line break ends the scan too, so a stray quote cannot swallow the lines below
    // it. The clamp covers text that ends unclosed, where the step of two over a backslash can
    // pass the end.
    return std::min(i + 1, text.size());
}

// The end of a raw string R"delim( ... )delim" whose R is at `at`, or 0 when it is not one.
size_t endOfRaw(std::string_view text, size_t at) {
    if (at + 1 >= text.size() || text[at] != 'R' || text[at + 1] != '"') return 0;
    // An R that ends a longer word is part of a name, not a raw string, unless the character
    // before it can be an encoding prefix, as in u8R or LR.
    if (at > 0 && isWordChar(text[at - 1]) && text[at - 1] != 'u' && text[at - 1] != '8' && text[at - 1] != 'L')
        return 0;
    const size_t open = text.find('(', at + 2);
    if (open == std::string_view::npos) return 0;
    // The closing mark includes the delimiter: in R"re(a)")re" the first )" is content and only
    // )re" ends the string.
    const std::string close = ")" + std::string(text.substr(at + 2, open - at - 2)) + "\"";
    const size_t end = text.find(close, open);
    return end == std::string_view::npos ? text.size() : end + close.size();
}

int lineAt(std::string_view text, size_t offset) {
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

std::string trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return std::string(s);
}

// Walks the code, calling `onLiteral(start, end, ordinary)` for each string literal (ordinary:
// "..." without a prefix, not a raw string) and skipping character literals.
template <typename F>
void forEachLiteral(std::string_view code, F onLiteral) {
    for (size_t i = 0; i < code.size();) {
        // Tested before the plain quote, because a raw string may hold quotes and backslashes that
        // endOfQuoted would misread.
        if (const size_t raw = endOfRaw(code, i)) {
            onLiteral(i, raw, false);
            i = raw;
        } else if (code[i] == '\'' && !(i > 0 && isWordChar(code[i - 1]))) {
            i = endOfQuoted(code, i);  // a character literal (a digit separator follows a word char)
        } else if (code[i] == '"') {
            const size_t end = endOfQuoted(code, i);
            onLiteral(i, end, !(i > 0 && isWordChar(code[i - 1])));
            i = end;
        } else {
            ++i;
        }
    }
}

}  // namespace

std::string readFile(const std::filesystem::path& path) {
    // Binary mode keeps the bytes as stored. A file that cannot be opened gives an empty string,
    // not an error.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string withoutComments(std::string_view text) {
    std::string out(text);
    for (size_t i = 0; i < text.size();) {
        if (const size_t raw = endOfRaw(text, i)) {
            i = raw;
        } else if (text[i] == '"' || (text[i] == '\'' && !(i > 0 && isWordChar(text[i - 1])))) {
            i = endOfQuoted(text, i);
        } else if (text.compare(i, 2, "//") == 0) {
            const size_t end = std::min(text.find('\n', i), text.size());
            std::fill(out.begin() + static_cast<std::ptrdiff_t>(i), out.begin() + static_cast<std::ptrdiff_t>(end),
                      ' ');
            i = end;
        } else if (text.compare(i, 2, "/*") == 0) {
            const size_t close = text.find("*/", i + 2);
            const size_t end = close == std::string_view::npos ? text.size() : close + 2;
            // Line breaks inside the comment stay, so that code after it keeps its line number.
            for (size_t k = i; k < end; ++k)
                if (out[k] != '\n') out[k] = ' ';
            i = end;
        } else {
            ++i;
        }
    }
    return out;
}

std::vector<Literal> stringLiterals(std::string_view code) {
    std::vector<Literal> found;
    forEachLiteral(code, [&](size_t start, size_t end, bool ordinary) {
        // The text between the quotes is taken as written, with escapes left undecoded.
        if (ordinary) found.push_back({lineAt(code, start), std::string(code.substr(start + 1, end - start - 2))});
    });
    return found;
}

// Results are grouped by function in the order given, then by position in the code. Matching is
// textual, so a definition's parameter list is reported like a call's arguments, and an empty pair
// of brackets gives one empty argument.
std::vector<CallArgument> callArguments(std::string_view code, const std::vector<std::string>& functions, int count) {
    // Literal spans, so that names, brackets and commas inside strings are passed over.
    std::vector<std::pair<size_t, size_t>> literals;
    forEachLiteral(code, [&](size_t start, size_t end, bool) { literals.emplace_back(start, end); });
    auto skipLiteral = [&](size_t i) {
        const auto it = std::lower_bound(literals.begin(), literals.end(), std::make_pair(i, size_t(0)));
        return it != literals.end() && it->first == i ? it->second : i;
    };
    auto insideLiteral = [&](size_t i) {
        // Pairing the offset with the code's size sorts it after a span starting there, so the
        // span before the found one is the last that could cover the offset.
        const auto it = std::upper_bound(literals.begin(), literals.end(), std::make_pair(i, code.size()));
        return it != literals.begin() && std::prev(it)->second > i;
    };
    std::vector<CallArgument> found;
    for (const std::string& function : functions) {
        for (size_t at = code.find(function); at != std::string_view::npos; at = code.find(function, at + 1)) {
            const size_t after = at + function.size();
            if ((at > 0 && isWordChar(code[at - 1])) || after >= code.size() || isWordChar(code[after])) continue;
            if (insideLiteral(at)) continue;
            size_t open = after;
            while (open < code.size() && std::isspace(static_cast<unsigned char>(code[open]))) ++open;
            if (open >= code.size() || code[open] != '(') continue;
            int depth = 0, index = 0;
            size_t start = open + 1;
            for (size_t i = open + 1; i < code.size() && index < count;) {
                if (const size_t skip = skipLiteral(i); skip != i) {
                    i = skip;
                    continue;
                }
                const char c = code[i];
                if (c == '(' || c == '[' || c == '{') ++depth;
                const bool closes = c == ')' || c == ']' || c == '}';
                // Only commas outside nested brackets split: f(a, g(b, c)) gives "a" and "g(b,
                // c)". Angle brackets do not add depth.
                if ((closes && depth == 0) || (c == ',' && depth == 0)) {
                    size_t first = start;
                    while (first < i && std::isspace(static_cast<unsigned char>(code[first]))) ++first;
                    // The line is that of the argument's first visible character, which may lie
                    // below the function's name.
                    found.push_back({lineAt(code, first), function, index++, trimmed(code.substr(start, i - start))});
                    if (closes) break;
                    start = i + 1;
                } else if (closes) {
                    --depth;
                }
                ++i;
            }
        }
    }
    return found;
}

bool isStringLiteral(std::string_view argument) {
    // One literal, or several written one after the other ("a" "b").
    size_t i = 0;
    while (i < argument.size() && argument[i] == '"') {
        i = endOfQuoted(argument, i);
        while (i < argument.size() && std::isspace(static_cast<unsigned char>(argument[i]))) ++i;
    }
    // The last test rejects an unclosed quote, which also reaches the end. It rejects trailing
    // space as well, so the argument must come trimmed.
    return i > 0 && i == argument.size() && argument.back() == '"';
}

// Gives the path of a quoted include, allowing blanks around the #, and an empty string for angle
// brackets or other lines.
std::string includedPath(std::string_view line) {
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string_view::npos || line[at] != '#') return {};
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string_view::npos || line.compare(at, 7, "include") != 0) return {};
    at = line.find_first_not_of(" \t", at + 7);
    if (at == std::string_view::npos || line[at] != '"') return {};
    const size_t end = line.find('"', at + 1);
    if (end == std::string_view::npos) return {};
    return std::string(line.substr(at + 1, end - at - 1));
}

}  // namespace sourcescan
