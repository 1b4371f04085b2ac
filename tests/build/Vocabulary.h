#pragma once
// The vocabularies the source declares once, each in one header per module
// (src/<module>/<Module><suffix>, e.g. ShellNotifications.h, CoreSettingsKeys.h) as
// `inline constexpr const char* kName = "text";`, and what the build tests check of them: each
// text and each constant declared once, the texts not written out elsewhere.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vocabulary {

// Every .cpp and .h below the sources, in a fixed order.
std::vector<std::filesystem::path> sourceFiles();
// "<path below the sources>:<line>".
std::string shown(const std::filesystem::path& path, int line);
// The lines indented, one a line, for a failure message.
std::string joined(const std::vector<std::string>& lines);

// Whether `path` is a module's header of the vocabulary: directly in src/<module>/, its name
// ending with `suffix` after at least one character.
bool isVocabularyHeader(const std::filesystem::path& path, std::string_view suffix);

struct Declared {
    std::map<std::string, std::vector<std::string>> byValue;     // text -> the headers declaring it
    std::map<std::string, std::vector<std::string>> byConstant;  // constant -> the headers declaring it
};
// The texts and constants the vocabulary's headers declare.
Declared declared(std::string_view suffix);
// The texts and constants declared in more than one place, one line each.
std::vector<std::string> declaredTwice(const Declared& declared);
// What is wrong with the vocabulary's declarations, for a failure message: fewer than `fewest`
// texts found (the headers were not where they belong), or texts and constants declared in more
// than one place. Empty when nothing is.
std::string declarationFault(std::string_view suffix, size_t fewest);
// The literals outside the vocabulary's headers that are one of its texts, one line each.
std::vector<std::string> textsWrittenOutElsewhere(const Declared& declared, std::string_view suffix);

// A call whose arguments `first` to `last` (0 the first) take a text of the vocabulary.
struct Call {
    std::string function;
    int first = 0;
    int last = 0;
};
// "<line> <function>(<argument>)" for each of those arguments that is a literal, in a text
// without comments.
std::vector<std::string> literalsAtCalls(const std::string& code, const std::vector<Call>& calls);
// The same in every source file but the vocabulary's headers ("<path>:" before each), in the
// files whose code `counts` accepts.
std::vector<std::string> literalsAtCallsInSources(std::string_view suffix, const std::vector<Call>& calls,
                                                  bool (*counts)(const std::string& code));

}  // namespace vocabulary
