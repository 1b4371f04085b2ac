// The area folders of src/room are layers, as platform/ui's are: a file includes room headers of
// its own area and of areas below it. kUpward lists the includes between areas that still go up
// or sideways (the parts that still call a part above them through the screen, and the screen's
// header that every part still includes); a new one fails here, and so does an entry that is no
// longer needed, so that the list only shrinks.
#include "build/SourceScan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {
// Its own namespace: the program is built as one unit with UiLayersTest, whose helpers have the same names.
namespace roomareas {

namespace fs = std::filesystem;

// Bottom up, one area a layer. At the room's root, "" is the screen that owns every part
// (AnchorView*, RoomScreens*), "." the declarations every area may use (keys, texts).
const std::vector<std::string> kLayers = {
    ".",       // the root's shared declarations
    "road",    // the event road, the stay's session, the tool shown, the room's notification names
    "html",    // the HTML of the message lines
    "side",    // favourites, recharge, web pages, sharing, the report screen
    "panels",  // the message panels and the tab strip
    "input",   // the chat bar, the emoticons, the quick menu, the pieces the input bars share
    "chat",    // the chat and system lines
    "gifts",   // the gift picker, the displays and marquees
    "screen",  // the screen's own layout
    "stage",   // the media state, seats, video area, full screen
    "life",    // entering and leaving
    "send",    // the send road
    "bars",    // the loudspeaker and notice bars, the colour-bar picker
    "debate",  // the debate inside the room
    "users",   // the user lists and the online-users panel
    "",        // the screen
};

// (area, area it includes from) still going up or sideways.
const std::set<std::pair<std::string, std::string>> kUpward = {
    {"side", "input"},    {"side", "stage"},    {"side", "debate"}, {"side", ""},       {"panels", "input"},
    {"panels", "screen"}, {"panels", "debate"}, {"panels", ""},     {"input", "gifts"}, {"input", "screen"},
    {"input", "send"},    {"input", "bars"},    {"input", "users"}, {"input", ""},      {"chat", "gifts"},
    {"chat", ""},         {"gifts", "screen"},  {"gifts", "life"},  {"gifts", "send"},  {"gifts", ""},
    {"screen", "stage"},  {"screen", "life"},   {"screen", "send"}, {"screen", "bars"}, {"screen", ""},
    {"stage", "life"},    {"stage", "send"},    {"stage", ""},      {"life", ""},       {"send", ""},
    {"bars", "users"},    {"bars", ""},         {"debate", ""},     {"users", ""},
};

int layerOf(const std::string& area) {
    const auto at = std::find(kLayers.begin(), kLayers.end(), area);
    return at == kLayers.end() ? -1 : static_cast<int>(at - kLayers.begin());
}

// The area of a file of src/room given by its path below src/room.
std::string areaOf(const std::string& path) {
    const size_t slash = path.find('/');
    if (slash != std::string::npos) return path.substr(0, slash);
    return path.rfind("AnchorView", 0) == 0 || path.rfind("RoomScreens", 0) == 0 ? "" : ".";
}

// The room area a line includes from, or nothing when it includes no room header.
std::optional<std::string> includedArea(const std::string& line) {
    const std::string prefix = "room/";
    const std::string path = sourcescan::includedPath(line);
    if (path.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    return areaOf(path.substr(prefix.size()));
}

// The areas `code` (a file of `area`) includes from against the order.
std::set<std::string> upwardOf(const std::string& area, const std::string& code) {
    std::set<std::string> found;
    const int own = layerOf(area);
    std::istringstream lines(sourcescan::withoutComments(code));
    std::string line;
    while (std::getline(lines, line)) {
        const auto target = includedArea(line);
        if (!target || *target == area) continue;
        const int other = layerOf(*target);
        if (own < 0 || other < 0 || other >= own) found.insert(*target);
    }
    return found;
}

std::string shown(const std::pair<std::string, std::string>& edge) {
    return "{\"" + edge.first + "\", \"" + edge.second + "\"}";
}

TEST(RoomAreas, NoAreaIncludesAnAreaAboveOrBesideItButTheListedOnes) {
    const fs::path room = fs::path(CORVINA_SOURCES) / "room";
    std::set<std::pair<std::string, std::string>> found;
    std::vector<std::string> unplaced;
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(room)) {
        if (!entry.is_regular_file()) continue;
        const fs::path relative = fs::relative(entry.path(), room);
        const std::string area = areaOf(relative.generic_string());
        if (layerOf(area) < 0) unplaced.push_back(relative.string());
        ++files;
        for (const std::string& target : upwardOf(area, sourcescan::readFile(entry.path())))
            found.insert({area, target});
    }
    EXPECT_GE(files, 80u) << "src/room was not found below " << CORVINA_SOURCES;
    std::string unplacedShown;
    for (const std::string& file : unplaced) unplacedShown += "  " + file + "\n";
    EXPECT_TRUE(unplaced.empty()) << "files of an area without a place in kLayers:\n" << unplacedShown;
    std::string added, gone;
    for (const auto& edge : found)
        if (!kUpward.count(edge)) added += "  " + shown(edge) + "\n";
    for (const auto& edge : kUpward)
        if (!found.count(edge)) gone += "  " + shown(edge) + "\n";
    EXPECT_TRUE(added.empty()) << "includes against the order of the room's areas (hand the part what it "
                                  "needs, or move the type down):\n"
                               << added;
    EXPECT_TRUE(gone.empty()) << "kUpward lists includes that are gone; strike them:\n" << gone;
}

// The rule itself, on made-up files.
TEST(RoomAreas, RuleAllowsOnlyOwnAreaAndLowerOnes) {
    struct Case {
        const char* area;
        const char* code;
        std::set<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"send", "#include \"room/road/RoomSession.h\"\n#include \"room/send/AnchorSendRoad.h\"", {}},
        {"road", "#include <vector>\n#include \"room/html/MessageUtil.h\"", {"html"}},
        {"html", "  #  include \"room/AnchorView.h\"", {""}},
        {"html", "#include \"room/RoomTexts.h\"", {}},
        {".", "#include \"room/road/RoomSession.h\"", {"road"}},
        {"", "#include \"room/users/AnchorUsers.h\"\n#include \"room/AnchorView.h\"", {}},
        {"chat", "#include \"room/elsewhere/Thing.h\"", {"elsewhere"}},
        {"html", "#include \"room/panels/X.h\"\n#include \"room/panels/Y.h\"", {"panels"}},
        {"road", "// #include \"room/users/AnchorUsers.h\"\n/* #include \"room/AnchorView.h\" */", {}},
        {"road", "const char* p = \"room/users/AnchorUsers.h\";\n#include \"shell/room/RoomEntry.h\"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(upwardOf(c.area, c.code), c.expected) << c.area << ": " << c.code;
    }
}

}  // namespace roomareas
}  // namespace
