// Notification names are declared once, in each module's <Module>Notifications.h, and call
// sites use the declared constants: a misspelt text at a post or observe site compiles and
// silently cuts a feature off, a misspelt constant does not compile.
#include "build/SourceScan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
// GCC 12 reports a std::function inside <regex> as maybe uninitialised when it optimises a
// sanitized build; the report is about the library's own code.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The calls that post or observe a notification by name, and how many of their first
// arguments may be that name (removeObserversOf(owner, name); observe(screen, name, handler)).
const std::vector<std::pair<std::string, int>> kNameCalls = {
    {"post", 1},     {"addObserver", 1}, {"removeObserversOf", 2}, {"observe", 2}, {"stopObserving", 1},
    {"postLine", 1}, {"relay", 1},
};

bool isNotificationHeader(const fs::path& path) {
    const std::string name = path.filename().string();
    return name.size() > 15 && name.ends_with("Notifications.h") &&
           path.parent_path().parent_path() == fs::path(CORVINA_SOURCES);
}

std::vector<fs::path> sourceFiles() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(CORVINA_SOURCES)) {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h")) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string shown(const fs::path& path, int line) {
    return fs::relative(path, CORVINA_SOURCES).string() + ":" + std::to_string(line);
}

// The literal name arguments of the name calls in one file's code.
std::vector<std::string> literalNamesAtSites(const std::string& code) {
    std::vector<std::string> found;
    for (const auto& [function, count] : kNameCalls)
        for (const auto& argument : sourcescan::callArguments(code, {function}, count))
            if (sourcescan::isStringLiteral(argument.argument))
                found.push_back(std::to_string(argument.line) + " " + function + "(" + argument.argument + ")");
    return found;
}

struct Declared {
    std::map<std::string, std::vector<std::string>> byValue;     // name text -> where declared
    std::map<std::string, std::vector<std::string>> byConstant;  // constant -> where declared
};

Declared declaredNames() {
    Declared declared;
    const std::regex declaration(R"re(constexpr\s+const\s+char\s*\*\s*(k\w+)\s*=\s*"([^"]*)")re");
    for (const fs::path& path : sourceFiles()) {
        if (!isNotificationHeader(path)) continue;
        const std::string code = sourcescan::withoutComments(sourcescan::readFile(path));
        for (std::sregex_iterator it(code.begin(), code.end(), declaration), end; it != end; ++it) {
            const std::string where = fs::relative(path, CORVINA_SOURCES).string();
            declared.byConstant[(*it)[1]].push_back(where);
            declared.byValue[(*it)[2]].push_back(where);
        }
    }
    return declared;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += "  " + line + "\n";
    return out;
}

TEST(NotificationNames, EachNameAndConstantIsDeclaredOnce) {
    const Declared declared = declaredNames();
    EXPECT_GE(declared.byValue.size(), 50u) << "the module headers were not found below " << CORVINA_SOURCES;
    std::vector<std::string> twice;
    for (const auto& [value, where] : declared.byValue)
        if (where.size() > 1) twice.push_back("\"" + value + "\" in " + where.front() + " and " + where.back());
    for (const auto& [constant, where] : declared.byConstant)
        if (where.size() > 1) twice.push_back(constant + " in " + where.front() + " and " + where.back());
    EXPECT_TRUE(twice.empty()) << "declared more than once:\n" << joined(twice);
}

TEST(NotificationNames, PostAndObserveSitesNameNoLiteral) {
    std::vector<std::string> sites;
    for (const fs::path& path : sourceFiles()) {
        if (isNotificationHeader(path)) continue;
        for (const std::string& site : literalNamesAtSites(sourcescan::withoutComments(sourcescan::readFile(path))))
            sites.push_back(fs::relative(path, CORVINA_SOURCES).string() + ":" + site);
    }
    EXPECT_TRUE(sites.empty()) << "declare these names in the module's <Module>Notifications.h and use the constant:\n"
                               << joined(sites);
}

TEST(NotificationNames, DeclaredNamesAreNotWrittenOutElsewhere) {
    const Declared declared = declaredNames();
    std::vector<std::string> places;
    for (const fs::path& path : sourceFiles()) {
        if (isNotificationHeader(path)) continue;
        for (const auto& literal : sourcescan::stringLiterals(sourcescan::withoutComments(sourcescan::readFile(path))))
            if (declared.byValue.count(literal.value))
                places.push_back(shown(path, literal.line) + " \"" + literal.value + "\"");
    }
    EXPECT_TRUE(places.empty()) << "use the declared constant instead of the text:\n" << joined(places);
}

// The scan itself: what counts as a literal name at a site, and what does not.
TEST(NotificationNames, ScanFindsLiteralNamesOnlyInCode) {
    struct Case {
        const char* code;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {R"(center.post("A");)", {"1 post(\"A\")"}},
        {"nc->addObserver(\n  \"B\", this, cb);", {"2 addObserver(\"B\")"}},
        {R"(center.removeObserversOf(this, "C");)", {"1 removeObserversOf(\"C\")"}},
        {R"(observe(*this, "D", &X::y);)", {"1 observe(\"D\")"}},
        {R"(center.post(kName, "an object text");)", {}},
        {R"(center.post(notification::kA, Value::dictionary({{"key", "v"}}));)", {}},
        {"// center.post(\"E\");\n/* addObserver(\"F\", this, cb); */", {}},
        {R"--(const char* s = "post(\"G\")"; repost("H"); post_("I");)--", {}},
        {R"--(auto r = R"x(post("J"))x"; center.post(r);)--", {}},
        {R"(center.post("K" "L");)", {"1 post(\"K\" \"L\")"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(literalNamesAtSites(sourcescan::withoutComments(c.code)), c.expected) << c.code;
}

}  // namespace
