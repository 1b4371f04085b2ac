// Every picture the program names resolves to a picture of the bundle: the names written in the
// sources, and the names the code builds from patterns (level badges, voice frames, tabs, the
// debate's added score).

#include "account/purchase/AppleIAPViewController.h"
#include "debate/views/BriskoChatsCell.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/views/Image.h"
#include "room/html/MessageUtil.h"

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Texts in the sources that look like picture names but name no picture of the bundle.
const std::set<std::string> kNotBundlePictures = {
    "avatar.jpg",
    "photo.png",  // the names of uploaded files
    "0.png",
    "1.png",
    "@2x.png",
    "_2.png",
    "_568h.png",  // endings the code joins to a stem
    "Selected.png",
    "Unselected.png",
    "AMasterVoiceNodePlaying",
    "OtherVoiceNodePlaying",  // stems the code numbers (see the patterns)
    "Library/Caches/ZodaDizu/image",
    "gx_fps_images",  // a cache folder and a texture cache key
};
// Leading folders of addresses on the service's picture server (room covers, shares, screenshots).
const std::vector<std::string> kServerFolders = {"uploads/", "images/", "screenshot/"};

bool isServerPath(const std::string& name) {
    for (const std::string& folder : kServerFolders)
        if (name.rfind(folder, 0) == 0) return true;
    return false;
}

// The picture names written in one source file.
void namesIn(const fs::path& file, std::set<std::string>& names) {
    static const std::regex kWithExtension(R"re("([A-Za-z0-9_@./ -]+\.(?:png|jpg|bmp))")re");
    static const std::regex kByHelper(
        R"re(\b(?:imageNamed|image|named|stretchable|imageWithName\w*|picture|icon|imageButton)\(\s*"([A-Za-z0-9_@./-]+)")re");
    static const std::regex kConstant(
        R"re(\bk\w*(?:Image|Picture|Placeholder|Icon|Divider)\w*\s*=\s*"([A-Za-z0-9_@./-]+)")re");
    static const std::regex kChoice(R"re(\?\s*"([A-Za-z0-9_@ ./-]+)"\s*:\s*"([A-Za-z0-9_@ ./-]+)")re");
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const size_t start = line.find_first_not_of(" \t");
        if (start != std::string::npos && line.compare(start, 2, "//") == 0) continue;
        for (const std::regex* pattern : {&kWithExtension, &kByHelper, &kConstant}) {
            for (std::sregex_iterator it(line.begin(), line.end(), *pattern), end; it != end; ++it)
                names.insert((*it)[1]);
        }
        if (line.find("mage") == std::string::npos && line.find("picture") == std::string::npos) continue;
        for (std::sregex_iterator it(line.begin(), line.end(), kChoice), end; it != end; ++it) {
            names.insert((*it)[1]);
            names.insert((*it)[2]);
        }
    }
}

std::set<std::string> literalNames() {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(CORVINA_SOURCES)) {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h")) namesIn(entry.path(), names);
    }
    std::set<std::string> pictures;
    for (const std::string& name : names)
        if (kNotBundlePictures.count(name) == 0 && !isServerPath(name)) pictures.insert(name);
    return pictures;
}

std::set<std::string> patternNames() {
    std::set<std::string> names;
    // The levels the service gives: users' levels below 100, managers' levels from 100 (each
    // named by its own number in a chat line, a debate post and the account screen), every one
    // of three digits.
    std::vector<int> levels;
    for (int level = 0; level < 1000; ++level) levels.push_back(level);
    for (const int level : levels) {
        names.insert(MessageUtil::getPopedomImageNameByPopedomLevelGenderKing(level, platform::Value(), 0));
        names.insert(AppleIAPViewController::getImageNameWith(level));
        names.insert(BriskoChatsCell::getImageNameWith(level));
        if (auto listed =
                MessageUtil::getPopedomImageNameByPopedomLevelUserListViewGenderKing(level, platform::Value(), 0))
            names.insert(*listed);
        for (const char* gender : {"男", "女"}) {
            for (const int guest : {0, 1}) {
                if (auto frog = MessageUtil::getFrogImageNameByIsGuestManagerLevelGenderKing(guest, level, gender, 0))
                    names.insert(*frog);
            }
        }
    }
    for (int bit = 0; bit < 12; ++bit)
        for (const std::string& badge : MessageUtil::getspecialImageNameByUserVp(1 << bit)) names.insert(badge);
    for (int number = 0; number <= 5; ++number) names.insert(BriskoChatsCell::getGangImageName(number));
    for (int frame = 0; frame <= 3; ++frame) {
        for (const char* voice : {"ASelfVoiceNodePlaying", "AMasterVoiceNodePlaying", "OtherVoiceNodePlaying"})
            names.insert(fmt::format("{}{:03d}", voice, frame));
    }
    for (const char* place : {"Left", "Middle", "Right"}) {
        names.insert(fmt::format("giftView{}Selected.png", place));
        names.insert(fmt::format("giftView{}Unselected.png", place));
    }
    for (int level = 0; level <= 6; ++level) names.insert(fmt::format("{}{:03d}@2x.png", "recordVoice", level));
    for (int tab = 1; tab <= 3; ++tab) {
        names.insert(fmt::format("segment{}0.png", tab));
        names.insert(fmt::format("segment{}1.png", tab));
        names.insert(fmt::format("userGuide{}.png", tab));
        names.insert(fmt::format("userGuide{}_568h.png", tab));
    }
    for (const char* bar :
         {"nice", "great", "papapa", "smile", "cheer", "good", "moved", "qiang", "applause", "best"}) {
        names.insert(fmt::format("colourbar_{}.png", bar));
        names.insert(fmt::format("colourbar_{}_2.png", bar));
    }
    // The debate score just added, "+n" (BriskoChatsVotes::showAddScoreImgvWithScore).
    for (int added = 1; added <= 100; ++added) names.insert(fmt::format("{}_score", added));
    for (int face = 1; face <= 82; ++face)
        if (face != 67) names.insert(fmt::format("{}@2x.png", face));
    names.erase("");
    return names;
}

std::string unresolved(const std::set<std::string>& names) {
    std::string missing;
    for (const std::string& name : names)
        if (!platform::ui::Image::isInBundle(name)) missing += " \"" + name + "\"";
    return missing;
}

}  // namespace

TEST(PictureNames, EveryNameWrittenInTheSourcesResolves) {
    const std::set<std::string> names = literalNames();
    // The scan reads the sources: it finds the names this test knows are used.
    ASSERT_GT(names.size(), 250u);
    for (const char* known :
         {"tab_hall_select.png", "bg_menuitem", "offUnReadImage", "chatBubbleBlue", "ic_room_default.png"})
        EXPECT_EQ(names.count(known), 1u) << known;
    EXPECT_EQ(unresolved(names), "");
}

TEST(PictureNames, EveryNameBuiltFromAPatternResolves) {
    const std::set<std::string> names = patternNames();
    EXPECT_EQ(names.count("lv99.png"), 1u);
    EXPECT_EQ(names.count("ld200v.png"), 1u);
    EXPECT_EQ(names.count("ld137.png"), 1u);
    EXPECT_EQ(unresolved(names), "");
}

TEST(PictureNames, TheChatPagesFindTheirPicturesByPlainFileName) {
    // The room's chat pages name these in <img src>, relative to the bundle (550.bmp and 510.bmp
    // lead the firework and god-of-wealth notices).
    for (const char* name : {"systemPrompt.png", "lv1.png", "lv99.png", "ld500.png", "king.png", "boy.bmp", "zun.png",
                             "550.bmp", "510.bmp"})
        EXPECT_TRUE(fs::is_regular_file(platform::paths::bundleFile(name))) << name;
}
