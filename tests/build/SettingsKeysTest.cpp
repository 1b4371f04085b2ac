// Settings keys are declared once, in each module's <Module>SettingsKeys.h, and the settings'
// call sites use the declared constants: a misspelt key compiles and silently reads nothing
// back (or another module's setting), a misspelt constant does not compile.
#include "build/SourceScan.h"
#include "build/Vocabulary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>
// GCC 12 reports a std::function inside <regex> as maybe uninitialised when it optimises a
// sanitized build; the report is about the library's own code.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>

namespace fs = std::filesystem;
using vocabulary::joined;

namespace {

constexpr const char* kSettingsHeaders = "SettingsKeys.h";

// The calls of the settings store that take a key, and the key's argument (0 the first): the
// store's own (platform::UserDefaults) and the helpers that hand their key on to it.
const std::vector<vocabulary::Call> kKeyCalls = {
    {"objectForKey", 0, 0},  {"stringForKey", 0, 0},       {"integerForKey", 0, 0},   {"doubleForKey", 0, 0},
    {"floatForKey", 0, 0},   {"boolForKey", 0, 0},         {"arrayForKey", 0, 0},     {"dictionaryForKey", 0, 0},
    {"dateForKey", 0, 0},    {"removeObjectForKey", 0, 0}, {"setObjectForKey", 1, 1}, {"setIntegerForKey", 1, 1},
    {"setBoolForKey", 1, 1}, {"setDoubleForKey", 1, 1},    {"setFloatForKey", 1, 1},  {"completeMap", 0, 0},
    {"setDefault", 0, 0},
};

// Only files that use the settings store count: other classes have calls of the same names (the
// engine's dictionaries).
bool usesTheStore(const std::string& code) { return code.find("UserDefaults") != std::string::npos; }

std::vector<std::string> literalKeysAtSites(const std::string& code) {
    return usesTheStore(code) ? vocabulary::literalsAtCalls(code, kKeyCalls) : std::vector<std::string>();
}

TEST(SettingsKeys, EachKeyAndConstantIsDeclaredOnce) {
    EXPECT_EQ(vocabulary::declarationFault(kSettingsHeaders, 30u), "");
}

TEST(SettingsKeys, SettingsCallSitesNameNoLiteralKey) {
    const std::vector<std::string> sites =
        vocabulary::literalsAtCallsInSources(kSettingsHeaders, kKeyCalls, usesTheStore);
    EXPECT_TRUE(sites.empty()) << "declare these keys in the lowest module's <Module>SettingsKeys.h and use the "
                                  "constant:\n"
                               << joined(sites);
}

// A second constant of a declared key (a class's own, a file's own) is how the same key came
// to be spelt twice. The texts themselves may appear elsewhere in other roles (a web
// parameter, a record's field).
TEST(SettingsKeys, NoOtherConstantHoldsADeclaredKey) {
    const vocabulary::Declared declared = vocabulary::declared(kSettingsHeaders);
    const std::regex constant(R"re(constexpr\s+const\s+char\s*\*\s*(\w+)\s*=\s*"([^"]*)")re");
    std::vector<std::string> places;
    for (const fs::path& path : vocabulary::sourceFiles()) {
        if (vocabulary::isVocabularyHeader(path, kSettingsHeaders)) continue;
        const std::string code = sourcescan::withoutComments(sourcescan::readFile(path));
        for (std::sregex_iterator it(code.begin(), code.end(), constant), end; it != end; ++it) {
            if (!declared.byValue.count((*it)[2])) continue;
            const int line = 1 + static_cast<int>(std::count(code.begin(), code.begin() + it->position(), '\n'));
            places.push_back(vocabulary::shown(path, line) + " " + std::string((*it)[1]) + " = \"" +
                             std::string((*it)[2]) + "\"");
        }
    }
    EXPECT_TRUE(places.empty()) << "use the key declared in <Module>SettingsKeys.h:\n" << joined(places);
}

// The scan itself: what counts as a literal key at a site, and what does not.
TEST(SettingsKeys, ScanFindsLiteralKeysOnlyAtTheStoresCalls) {
    const std::string store = "auto& defaults = platform::UserDefaults::standard();\n";
    struct Case {
        std::string code;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {store + R"(defaults.boolForKey("a");)", {"2 boolForKey(\"a\")"}},
        {store + "defaults.setObjectForKey(Value(\"text\"),\n  \"b\");", {"3 setObjectForKey(\"b\")"}},
        {store + R"(defaults.setBoolForKey(true, settings::kC);)", {}},
        {store + R"(defaults.setObjectForKey(Value("not a key"), key);)", {}},
        {store + R"(completeMap("d", {"AccessTokenKey"});)", {"2 completeMap(\"d\")"}},
        {store + "// defaults.boolForKey(\"e\");", {}},
        {R"(dictionary->objectForKey("frames");)", {}},  // no settings store in the file
    };
    for (const Case& c : cases)
        EXPECT_EQ(literalKeysAtSites(sourcescan::withoutComments(c.code)), c.expected) << c.code;
}

}  // namespace
