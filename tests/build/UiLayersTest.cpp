// The area folders of platform/ui are layers: a file includes headers of its own area and of
// areas below it, never of an area above it or beside it (same rank), so the areas cannot
// include each other in a loop.
#include "build/SourceScan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Bottom up; the areas of one layer do not include each other.
const std::vector<std::vector<std::string>> kLayers = {
    {"views"},                                 // geometry, colour, images, view tree, touches, screen
    {"text", "images", "gestures"},            // fonts and keyboard, the web image cache, recognisers
    {"controls"},                              // controls, labels, scroll and text views
    {"app"},                                   // application, windows, touch routing
    {"lists", "web", "alerts", "composites"},  // views made of controls, shown in windows
    {"controllers"},                           // view controllers and their bars
    {"render"},                                // drawing the windows
    {"testing"},                               // driving every layer below, for tests
    {"desktop"},                               // the host, which also replays taps as a test does
};

// The layer of an area, or -1 for a folder the table does not place.
int layerOf(const std::string& area) {
    for (size_t i = 0; i < kLayers.size(); ++i)
        if (std::find(kLayers[i].begin(), kLayers[i].end(), area) != kLayers[i].end()) return static_cast<int>(i);
    return -1;
}

// The area a line includes from, or "" when it includes nothing of platform/ui.
std::string includedArea(const std::string& line) {
    const std::string prefix = "platform/ui/";
    const std::string path = sourcescan::includedPath(line);
    if (path.compare(0, prefix.size(), prefix) != 0) return {};
    const size_t slash = path.find('/', prefix.size());
    return slash == std::string::npos ? std::string() : path.substr(prefix.size(), slash - prefix.size());
}

// "line: include" for each include of `code` (a file of `area`) that reaches out of its layer.
std::vector<std::string> offences(const std::string& area, const std::string& code) {
    std::vector<std::string> found;
    const int own = layerOf(area);
    std::istringstream lines(sourcescan::withoutComments(code));
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        const std::string target = includedArea(line);
        if (target.empty() || target == area) continue;
        const int other = layerOf(target);
        if (own < 0 || other < 0 || other >= own)
            found.push_back(std::to_string(number) + ": " + line.substr(line.find('#')));
    }
    return found;
}

TEST(UiLayers, NoAreaIncludesALayerAboveOrBesideIt) {
    const fs::path ui = fs::path(CORVINA_SOURCES) / "platform" / "ui";
    std::vector<std::string> bad;
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(ui)) {
        if (!entry.is_regular_file()) continue;
        const fs::path relative = fs::relative(entry.path(), ui);
        const std::string area = relative.begin()->string();
        if (layerOf(area) < 0) bad.push_back(relative.string() + ": area without a layer in kLayers");
        ++files;
        for (const std::string& offence : offences(area, sourcescan::readFile(entry.path())))
            bad.push_back(relative.string() + ":" + offence);
    }
    std::sort(bad.begin(), bad.end());
    EXPECT_GE(files, 100u) << "platform/ui was not found below " << CORVINA_SOURCES;
    std::string shown;
    for (const std::string& line : bad) shown += "  " + line + "\n";
    EXPECT_TRUE(bad.empty()) << "includes against the layer order (cut them or move the type down):\n" << shown;
}

// The rule itself, on made-up files.
TEST(UiLayers, RuleAllowsOnlyOwnAreaAndLowerLayers) {
    struct Case {
        const char* area;
        const char* code;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"controls", "#include \"platform/ui/views/View.h\"\n#include \"platform/ui/controls/Label.h\"", {}},
        {"views",
         "#include <vector>\n#include \"platform/ui/controls/Button.h\"",
         {"2: #include \"platform/ui/controls/Button.h\""}},
        {"text", "  #  include \"platform/ui/images/Image.h\"", {"1: #  include \"platform/ui/images/Image.h\""}},
        {"app", "#include \"platform/ui/elsewhere/Thing.h\"", {"1: #include \"platform/ui/elsewhere/Thing.h\""}},
        {"views", "// #include \"platform/ui/app/Window.h\"\n/* #include \"platform/ui/app/Window.h\" */", {}},
        {"views", "const char* p = \"platform/ui/app/Window.h\";", {}},
        {"desktop", "#include \"platform/foundation/Log.h\"\n#include \"platform/ui/testing/UiTesting.h\"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(offences(c.area, c.code), c.expected) << c.area << ": " << c.code;
    }
}

}  // namespace
