/*
 * Reads the source tree as text, gathers the constants that vocabulary headers declare and looks
 * for the same texts, or for literals at named calls, in the other files. sourceFiles supplies the
 * files and isVocabularyHeader splits them: declared reads the headers, the searches read the
 * rest. Its result goes to declaredTwice and textsWrittenOutElsewhere, while declarationFault runs
 * the first two steps itself. Nothing is kept between calls, so each search walks and reads the
 * tree again.
 */
#include "build/Vocabulary.h"

#include "build/SourceScan.h"

#include <algorithm>
// GCC 12 reports a std::function inside <regex> as maybe uninitialised when it optimises a
// sanitized build; the report is about the library's own code.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>

namespace fs = std::filesystem;

namespace vocabulary {

std::vector<fs::path> sourceFiles() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(CORVINA_SOURCES)) {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h")) files.push_back(entry.path());
    }
    // Directory iteration has no specified order; sorting keeps failure messages the same from run
    // to run.
    std::sort(files.begin(), files.end());
    return files;
}

std::string shown(const fs::path& path, int line) {
    return fs::relative(path, CORVINA_SOURCES).string() + ":" + std::to_string(line);
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += "  " + line + "\n";
    return out;
}

bool isVocabularyHeader(const fs::path& path, std::string_view suffix) {
    const std::string name = path.filename().string();
    // With the suffix "Texts.h", CoreTexts.h passes and a bare Texts.h does not. The folder is
    // compared as a path, without asking the file system, so `path` must be built on
    // CORVINA_SOURCES as sourceFiles builds it.
    return name.size() > suffix.size() && name.ends_with(suffix) &&
           path.parent_path().parent_path() == fs::path(CORVINA_SOURCES);
}

Declared declared(std::string_view suffix) {
    Declared found;
    // Group 1 is the constant, group 2 its text with escapes as written, the form Literal::value
    // also has, so the two compare as plain strings.
    const std::regex declaration(R"re(constexpr\s+const\s+char\s*\*\s*(k\w+)\s*=\s*"([^"]*)")re");
    for (const fs::path& path : sourceFiles()) {
        if (!isVocabularyHeader(path, suffix)) continue;
        // The match iterators point into `code`, so it has to stay alive and unchanged through the
        // loop.
        const std::string code = sourcescan::withoutComments(sourcescan::readFile(path));
        for (std::sregex_iterator it(code.begin(), code.end(), declaration), end; it != end; ++it) {
            const std::string where = fs::relative(path, CORVINA_SOURCES).string();
            // One entry is added per declaration, not per header, so a repeat inside one header
            // also gives a list of two.
            found.byConstant[(*it)[1]].push_back(where);
            found.byValue[(*it)[2]].push_back(where);
        }
    }
    return found;
}

std::vector<std::string> declaredTwice(const Declared& declared) {
    std::vector<std::string> twice;
    // Two constants with one text show up here, one constant with two texts in the loop below. Of
    // three or more places the first and last are named.
    for (const auto& [value, where] : declared.byValue)
        if (where.size() > 1) twice.push_back("\"" + value + "\" in " + where.front() + " and " + where.back());
    for (const auto& [constant, where] : declared.byConstant)
        if (where.size() > 1) twice.push_back(constant + " in " + where.front() + " and " + where.back());
    return twice;
}

std::string declarationFault(std::string_view suffix, size_t fewest) {
    const Declared found = declared(suffix);
    // Checked first, because with no headers found there would be no duplicates either and the
    // check would pass. Distinct texts are counted.
    if (found.byValue.size() < fewest)
        return "only " + std::to_string(found.byValue.size()) + " texts in the headers *" + std::string(suffix) +
               " below " + CORVINA_SOURCES;
    const std::vector<std::string> twice = declaredTwice(found);
    return twice.empty() ? std::string() : "declared more than once:\n" + joined(twice);
}

std::vector<std::string> textsWrittenOutElsewhere(const Declared& declared, std::string_view suffix) {
    std::vector<std::string> places;
    for (const fs::path& path : sourceFiles()) {
        // The headers would match their own declarations.
        if (isVocabularyHeader(path, suffix)) continue;
        for (const auto& literal : sourcescan::stringLiterals(sourcescan::withoutComments(sourcescan::readFile(path))))
            if (declared.byValue.count(literal.value))
                places.push_back(shown(path, literal.line) + " \"" + literal.value + "\"");
    }
    return places;
}

std::vector<std::string> literalsAtCalls(const std::string& code, const std::vector<Call>& calls) {
    std::vector<std::string> found;
    // callArguments takes a count from argument 0, hence last + 1; the index test then drops those
    // before `first`. For first 1 and last 2 it asks for three and keeps indexes 1 and 2.
    for (const Call& call : calls)
        for (const auto& argument : sourcescan::callArguments(code, {call.function}, call.last + 1))
            if (argument.index >= call.first && sourcescan::isStringLiteral(argument.argument))
                found.push_back(std::to_string(argument.line) + " " + call.function + "(" + argument.argument + ")");
    return found;
}

std::vector<std::string> literalsAtCallsInSources(std::string_view suffix, const std::vector<Call>& calls,
                                                  bool (*counts)(const std::string& code)) {
    std::vector<std::string> sites;
    for (const fs::path& path : sourceFiles()) {
        if (isVocabularyHeader(path, suffix)) continue;
        const std::string code = sourcescan::withoutComments(sourcescan::readFile(path));
        // `counts` sees the code without comments, so a word in a comment cannot select a file.
        if (!counts(code)) continue;
        for (const std::string& site : literalsAtCalls(code, calls))
            sites.push_back(fs::relative(path, CORVINA_SOURCES).string() + ":" + site);
    }
    return sites;
}

}  // namespace vocabulary
