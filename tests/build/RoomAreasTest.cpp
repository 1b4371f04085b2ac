// The area folders of src/room are layers, as platform/ui's are: a file includes room headers of
// its own area and of areas below it, never of one above or beside it. A part that needs one
// made after it is handed a call the screen wires; the screen (at the top) owns every part.
#include "build/SourceScan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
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
// (AnchorView*, RoomScreens*), "." the declarations every area may use (keys, texts, the
// parts' hold on the screen).
const std::vector<std::string> kLayers = {
    ".",       // the root's shared declarations and the screen hold
    "road",    // the event road, the stay's session, the media state, the tool shown, the names
    "html",    // the HTML of the message lines
    "users",   // the user lists and the online-users panel
    "side",    // favourites, recharge, web pages, sharing, the report screen
    "panels",  // the message panels and the tab strip
    "chat",    // the chat and system lines
    "input",   // the chat bar, the emoticons, the quick menu, the pieces the input bars share
    "gifts",   // the gift picker, the displays and marquees
    "bars",    // the loudspeaker and notice bars, the colour-bar picker
    "screen",  // the screen's own layout
    "life",    // entering and leaving
    "send",    // the send road
    "stage",   // the seats, video area, full screen, media and stage
    "debate",  // the debate inside the room
    "",        // the screen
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

TEST(RoomAreas, NoAreaIncludesAnAreaAboveOrBesideIt) {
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
    std::string added;
    for (const auto& edge : found) added += "  " + shown(edge) + "\n";
    EXPECT_TRUE(added.empty()) << "includes against the order of the room's areas (hand the part what it "
                                  "needs, or a call the screen wires, or move the type down):\n"
                               << added;
}

// The unit of a file of src/room: its path without the extension and a "_Part" suffix
// (AnchorView_LifeCycle.cpp belongs with AnchorView.h).
std::string unitOf(std::string path) {
    path = path.substr(0, path.rfind('.'));
    const size_t slash = path.rfind('/');
    const size_t part = path.find('_', slash == std::string::npos ? 0 : slash);
    return part == std::string::npos ? path : path.substr(0, part);
}

// A loop of includes among `edges` (unit -> units it includes), as its units in order, or none.
std::vector<std::string> loopIn(const std::map<std::string, std::set<std::string>>& edges) {
    std::map<std::string, int> state;  // 1 on the current path, 2 done
    std::vector<std::string> path;
    std::function<bool(const std::string&)> visit = [&](const std::string& unit) {
        state[unit] = 1;
        path.push_back(unit);
        if (const auto found = edges.find(unit); found != edges.end())
            for (const std::string& next : found->second) {
                if (state[next] == 1) {
                    path.erase(path.begin(), std::find(path.begin(), path.end(), next));
                    path.push_back(next);
                    return true;
                }
                if (state[next] == 0 && visit(next)) return true;
            }
        path.pop_back();
        state[unit] = 2;
        return false;
    };
    for (const auto& [unit, _] : edges)
        if (state[unit] == 0 && visit(unit)) return path;
    return {};
}

// Within an area too, the parts include one another in one direction: no loop of includes.
TEST(RoomAreas, NoIncludeLoopAmongTheRoomsUnits) {
    const fs::path room = fs::path(CORVINA_SOURCES) / "room";
    std::map<std::string, std::set<std::string>> edges;
    for (const auto& entry : fs::recursive_directory_iterator(room)) {
        if (!entry.is_regular_file()) continue;
        const std::string unit = unitOf(fs::relative(entry.path(), room).generic_string());
        std::istringstream lines(sourcescan::withoutComments(sourcescan::readFile(entry.path())));
        std::string line;
        while (std::getline(lines, line)) {
            const std::string path = sourcescan::includedPath(line);
            if (path.rfind("room/", 0) != 0) continue;
            const std::string target = unitOf(path.substr(5));
            if (target != unit) edges[unit].insert(target);
        }
    }
    EXPECT_GE(edges.size(), 30u) << "src/room was not found below " << CORVINA_SOURCES;
    std::string loop;
    for (const std::string& unit : loopIn(edges)) loop += "  " + unit + "\n";
    EXPECT_TRUE(loop.empty()) << "the room's units include one another in a loop:\n" << loop;
}

TEST(RoomAreas, LoopsAreFound) {
    using Edges = std::map<std::string, std::set<std::string>>;
    EXPECT_TRUE(loopIn(Edges{{"a", {"b"}}, {"b", {"c"}}, {"d", {"a", "c"}}}).empty());
    EXPECT_EQ(loopIn(Edges{{"a", {"b"}}, {"b", {"c"}}, {"c", {"b"}}}), (std::vector<std::string>{"b", "c", "b"}));
    EXPECT_EQ(unitOf("stage/AnchorSeats.cpp"), "stage/AnchorSeats");
    EXPECT_EQ(unitOf("AnchorView_LifeCycle.cpp"), "AnchorView");
    EXPECT_EQ(unitOf("debate/AnchorDebateBridge_State.cpp"), "debate/AnchorDebateBridge");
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
