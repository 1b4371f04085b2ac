#pragma once
// Reading C++ source as text for the rules the build checks: comments blanked out (strings
// kept), string literals and the arguments of named calls found with their line numbers.
// Raw strings and character literals are skipped whole; macros are not expanded.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace sourcescan {

// The whole file as it stands ("" when it cannot be read).
std::string readFile(const std::filesystem::path& path);

// The text with every comment replaced by spaces (line breaks kept), so that offsets and
// line numbers stay those of the file.
std::string withoutComments(std::string_view text);

struct Literal {
    int line = 0;
    std::string value;  // as written between the quotes, escapes not resolved
};

// Every ordinary string literal ("..." without a prefix) of a text without comments.
std::vector<Literal> stringLiterals(std::string_view code);

struct CallArgument {
    int line = 0;
    std::string function;
    int index = 0;         // 0 for the first argument
    std::string argument;  // trimmed
};

// The first `count` top-level arguments of every call to one of `functions` (as a whole
// word, `name(`, also after `.` or `->`) in a text without comments.
std::vector<CallArgument> callArguments(std::string_view code, const std::vector<std::string>& functions, int count);

// Whether the argument is a string literal and nothing else ("name", or "na" "me").
bool isStringLiteral(std::string_view argument);

// The path a line includes in quotes (`#include "path"`, spaces allowed around the `#`), or ""
// for any other line.
std::string includedPath(std::string_view line);

}  // namespace sourcescan
