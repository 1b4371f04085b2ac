// `corvina --demo` end to end against its loopback servers: the files it writes, what its
// console shows, and an interrupted run.
#include "ProgramRun.h"

#include "platform/media/WaveFile.h"
#include "platform/ui/views/Image.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool isEmptyFolder(const fs::path& dir) { return fs::is_directory(dir) && fs::is_empty(dir); }

// A folder of the test's data root, made afresh.
fs::path freshFolder(const std::string& name) {
    const fs::path dir = fs::path(std::getenv("CORVINA_HOME")) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The quoted names after each of `calls` in `text` ("make(  \"Name\"" gives Name).
void quotedNamesAfter(const std::string& text, std::initializer_list<std::string_view> calls,
                      std::set<std::string>& names) {
    for (const std::string_view call : calls) {
        for (size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
            size_t i = at + call.size();
            while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
            if (i >= text.size() || text[i] != '"') continue;
            const size_t end = text.find('"', i + 1);
            if (end != std::string::npos) names.insert(text.substr(i + 1, end - i - 1));
        }
    }
}

// The names the sources make through the screen registry that no source registers: what the
// program's summary must name as still without a class.
std::set<std::string> namesWithoutClassInSources() {
    std::set<std::string> wanted, made;
    for (const auto& entry : fs::recursive_directory_iterator(CORVINA_SOURCES)) {
        const auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        const std::string text = readFile(entry.path());
        quotedNamesAfter(text, {"ScreenRegistry::makeViewController(", "ScreenRegistry::makeView("}, wanted);
        quotedNamesAfter(text, {"registerViewController(", "registerView("}, made);
    }
    std::set<std::string> missing;
    for (const auto& name : wanted)
        if (made.count(name) == 0) missing.insert(name);
    return missing;
}

// The names of the summary's line "screens asked for by name that no class makes: A, B" ("none": empty).
std::set<std::string> namesWithoutClassInSummary(const std::string& out) {
    static const std::string kLead = "screens asked for by name that no class makes: ";
    const size_t at = out.find(kLead);
    if (at == std::string::npos) return {"(no such line)"};
    const std::string list = out.substr(at + kLead.size(), out.find('\n', at) - at - kLead.size());
    std::set<std::string> names;
    if (list == "none") return names;
    std::istringstream parts(list);
    for (std::string name; std::getline(parts, name, ',');) names.insert(name.substr(name.find_first_not_of(' ')));
    return names;
}

// What a run of the program may touch besides its data root: a temporary folder, a home and
// a runtime folder of its own (the sound library's client keeps its files there), all in the
// test's data root. No data root is named: the program makes a temporary one.
struct Sandbox {
    fs::path tmp, home, runtime;

    explicit Sandbox(const std::string& name)
        : tmp(freshFolder(name + "/tmp")), home(freshFolder(name + "/home")), runtime(freshFolder(name + "/run")) {
        fs::permissions(runtime, fs::perms::owner_all);
    }
    std::map<std::string, std::string> env() const {
        return {{"CORVINA_HOME", ""},
                {"TMPDIR", tmp.string()},
                {"HOME", home.string()},
                {"XDG_RUNTIME_DIR", runtime.string()}};
    }
};

// The tone's frequency from the median length of its periods (rising zero crossings), over
// the part that is not silence; 0 when there is none.
double toneFrequency(const std::vector<int16_t>& samples, double rate) {
    std::vector<size_t> rises;
    for (size_t i = 1; i < samples.size(); ++i)
        if (samples[i - 1] < 0 && samples[i] >= 0) rises.push_back(i);
    std::vector<size_t> periods;
    for (size_t i = 1; i < rises.size(); ++i) {
        const auto from = samples.begin() + static_cast<long>(rises[i - 1]);
        const auto to = samples.begin() + static_cast<long>(rises[i]);
        const auto [low, high] = std::minmax_element(from, to);
        if (*high - *low > 4000) periods.push_back(rises[i] - rises[i - 1]);  // a loud period
    }
    if (periods.size() < 20) return 0;
    std::nth_element(periods.begin(), periods.begin() + static_cast<long>(periods.size() / 2), periods.end());
    return rate / static_cast<double>(periods[periods.size() / 2]);
}

bool isPng(const fs::path& path) { return readFile(path).rfind("\x89PNG\r\n\x1a\n", 0) == 0; }

// The number after `lead` in `text` (-1 when there is none).
long numberAfter(const std::string& text, const std::string& lead) {
    const size_t at = text.find(lead);
    if (at == std::string::npos) return -1;
    return std::strtol(text.c_str() + at + lead.size(), nullptr, 10);
}

// The frames of a world prop the demo wrote, in their order.
std::vector<fs::path> propFrames(const fs::path& dir) {
    std::vector<fs::path> frames;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().rfind("frame-", 0) == 0 && it->path().extension() == ".png")
            frames.push_back(it->path());
    std::sort(frames.begin(), frames.end());
    return frames;
}

// The play's point (per cent) of each frame the demo lists beside a prop's frames.
std::map<std::string, double> playPoints(const fs::path& list) {
    std::map<std::string, double> points;
    std::ifstream in(list);
    std::string name;
    double percent = 0;
    while (in >> name >> percent) points[name] = percent;
    return points;
}

// The frames of ffmpeg's test pattern as the demo's clip makes them (320 × 240 at 25 frames a
// second, 3 s), RGB; empty when ffmpeg cannot be run.
std::vector<std::string> testPatternFrames() {
    constexpr size_t kFrameBytes = 320 * 240 * 3;
    std::vector<std::string> frames;
    FILE* pipe = ::popen(
        "ffmpeg -loglevel error -f lavfi -i testsrc=s=320x240:r=25 -frames:v 75 "
        "-f rawvideo -pix_fmt rgb24 - 2>/dev/null",
        "r");
    if (pipe == nullptr) return frames;
    std::string frame(kFrameBytes, '\0');
    while (std::fread(frame.data(), 1, kFrameBytes, pipe) == kFrameBytes) frames.push_back(frame);
    ::pclose(pipe);
    return frames;
}

// The mean absolute difference per colour channel between a snapshot and an RGB frame.
double meanDifference(const platform::ui::Image::Pixels& snapshot, const std::string& rgb) {
    double sum = 0;
    for (size_t i = 0; i < snapshot.data.size(); ++i) {
        const auto& p = snapshot.data[i];
        const auto* q = reinterpret_cast<const unsigned char*>(rgb.data() + 3 * i);
        sum += std::abs(p.r - q[0]) + std::abs(p.g - q[1]) + std::abs(p.b - q[2]);
    }
    return sum / (3.0 * static_cast<double>(snapshot.data.size()));
}

// How many pixels of a frame are not the veil's (black at alpha 77): coloured, or with an
// alpha away from 77 by more than 8.
size_t pixelsOffTheVeil(const platform::ui::Image::Pixels& pixels) {
    size_t n = 0;
    for (const auto& p : pixels.data) n += (p.a < 69 || p.a > 85 || std::max({p.r, p.g, p.b}) > 8) ? 1 : 0;
    return n;
}

// The room's gifts, marquees and world props of the demo's transcript and files.
void checkRoomSteps(const std::string& out, const fs::path& dir) {
    // The gift through the picker reached the room's server, and the panels wrote its line.
    for (const char* line :
         {"gift through the picker: 鲜花 × 18 to 主播小美",
          "chose \"主播小美\" and 18 in the picker's sheets (person 2001), tapped 鲜花",
          "the room server received 0x102301 gift 1 × 18 to 2001", "gift-record panel: 演示用户",
          // Others' luxury gift and lucky win: the gift marquee, then the prize marquee on its queue.
          "gift marquee \"张三 送给 主播小美 1个 跑车\" over the video area at y 200 (320 × 30)",
          "prize marquee \"用户2002送出的幸运草带来了好运，获赠10倍奖金1次!\" over the video area at y 200 (320 × 30)",
          "public panel: 恭喜用户2002送出幸运草共中奖1次,所得到奖金共10币",
          // The world props.
          "world prop marquee \"[Vemora]张三(2002)送给[Vemora]主播小美(2001)一艘宇宙飞船\" over the video area at y 0",
          "typed 2002: \"张三(2002)\"; chose 巡航导弹",
          "0x2401 world prop 2002 to 2002 (platform 1), message \"接招吧\": broadcast to the room"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    // The peer captured the client's own frames.
    EXPECT_EQ(numberAfter(out, "0x102301 (gift) × "), 1) << out;
    EXPECT_GE(numberAfter(out, "0x129261 (user look-up) × "), 1) << out;
    EXPECT_EQ(numberAfter(out, "0x2401 (world prop) × "), 1) << out;
    // The gift and prize marquees share a row's queue: the later one waited for the earlier
    // one's whole hold. (The gift marquee follows its picture's download, so either may lead.)
    const size_t listed = out.find("marquees over the video area:");
    ASSERT_NE(listed, std::string::npos) << out;
    const std::string list = out.substr(listed);
    const std::string giftLine = list.substr(list.find("gift marquee"));
    const std::string prizeLine = list.substr(list.find("prize marquee"));
    EXPECT_EQ(numberAfter(giftLine, "held "), 16) << out;
    const auto shown = [](const std::string& line) {
        const size_t at = line.find("; shown ");
        return at == std::string::npos ? -1.0 : std::strtod(line.c_str() + at + 8, nullptr);
    };
    ASSERT_GE(shown(giftLine), 0.0) << giftLine;
    ASSERT_GE(shown(prizeLine), 0.0) << prizeLine;
    const bool giftFirst = shown(giftLine) <= shown(prizeLine);
    const std::string& leading = giftFirst ? giftLine : prizeLine;
    const std::string& following = giftFirst ? prizeLine : giftLine;
    EXPECT_GE(shown(following) - shown(leading), static_cast<double>(numberAfter(leading, "held ")) - 0.5) << list;

    // The spacecraft's frames: the first the veil alone, a middle one the prop, and the
    // overlay hidden after the last.
    const auto frames = propFrames(dir / "worldprops");
    ASSERT_GE(frames.size(), 3u) << out;
    EXPECT_EQ(numberAfter(out, "played on the overlay: "), static_cast<long>(frames.size())) << out;
    EXPECT_NE(out.find("the overlay is hidden after the last"), std::string::npos) << out;
    const auto first = platform::ui::Image::imageWithContentsOfFile(frames.front());
    ASSERT_TRUE(first && first->hasPixels()) << frames.front();
    const auto& veil = *first->pixels();
    for (const auto& [x, y] :
         {std::pair{2, 2}, std::pair{veil.width - 3, 2}, std::pair{2, veil.height - 3},
          std::pair{veil.width - 3, veil.height - 3}, std::pair{veil.width / 2, veil.height / 2}}) {
        EXPECT_NEAR(veil.at(x, y).a, 77, 1) << x << "," << y;
        EXPECT_LE(std::max({veil.at(x, y).r, veil.at(x, y).g, veil.at(x, y).b}), 1) << x << "," << y;
    }
    EXPECT_EQ(pixelsOffTheVeil(veil), 0u);
    // The missile played too: while it plays a frame shows it over the veil, which stays
    // away from it. (The shipped spacecraft is drawn about a pixel wide at its scale.)
    const auto missile = propFrames(dir / "worldprops" / "missile");
    ASSERT_GE(missile.size(), 3u);
    const auto played = playPoints(dir / "worldprops" / "missile" / "frames.txt");
    EXPECT_FALSE(played.empty()) << "frames.txt lists no frame of the play";
    size_t most = 0;
    for (const fs::path& file : missile) {
        const auto frame = platform::ui::Image::imageWithContentsOfFile(file);
        ASSERT_TRUE(frame && frame->hasPixels()) << file;
        most = std::max(most, pixelsOffTheVeil(*frame->pixels()));
        // The veil comes with the play and goes when it ends: judged by the play's own point
        // (a starved machine draws fewer frames, its last ones earlier in the count), the
        // frames at either end may be drawn as it comes or goes.
        const auto point = played.find(file.filename().string());
        if (point == played.end() || point->second <= 0 || point->second >= 100) continue;
        // The corners show the veil; the prop, flying past, covers one of them at most.
        const auto& pixels = *frame->pixels();
        int veiled = 0;
        for (const auto& [x, y] : {std::pair{2, 2}, std::pair{pixels.width - 3, 2}, std::pair{2, pixels.height - 3},
                                   std::pair{pixels.width - 3, pixels.height - 3}})
            veiled += std::abs(static_cast<int>(pixels.at(x, y).a) - 77) <= 1 ? 1 : 0;
        EXPECT_GE(veiled, 3) << file << " at " << point->second << " %";
    }
    EXPECT_GE(most, 50u);
}

mode_t currentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

TEST(Demo, WritesTheHostsFramesAndToneIntoOutAndKeepsTheLogOffTheConsole) {
    const Sandbox box("files");
    const fs::path home = freshFolder("files/root") / "data";
    const fs::path out = freshFolder("files/work") / "pictures";  // not there yet: made by the program
    apptest::ProgramRun run;
    run.arguments = {"--demo", "--home", home.string(), "--out", out.string()};
    run.env = box.env();
    const apptest::ProgramResult r = run.run();
    ASSERT_TRUE(r.exited) << r.out;
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    // The console tells the visit in at most 120 lines; every line of each step is in the transcript.
    EXPECT_LE(std::count(r.out.begin(), r.out.end(), '\n'), 120) << r.out;
    const std::string all = readFile(out / "transcript.txt");
    EXPECT_NE(r.out.find("transcript: " + (out / "transcript.txt").string()), std::string::npos) << r.out;
    // Through the screens: the hall's directory, its automatic sign-in, the room from its grid.
    for (const char* line :
         {"hall: 4 categories, 12 rooms", "category \"演艺\": [50021 歌舞升平 (57)] [50001 演示房间 (3)]",
          "sign in: the hall signed \"demo\" in by itself: user 10086 \"演示用户\"",
          "enter room 50001: entered from the hall's grid; 3 users",
          "typed \"大家好\": the room server received: 大家好",
          "left the room: back button, then the hang-up bar's exit"})
        EXPECT_NE(all.find(line), std::string::npos) << line << "\n" << all;
    // The room knows the user at the level of the sign-in (11, a VIP's), and the chat bar holds
    // them to that level's rules: a long line goes out, only an empty one is refused.
    for (const char* line :
         {"level 11, VIP", "10086 演示用户, level 11", "typed \"我来看演示了\": the room server received: 我来看演示了",
          "typed \"\": refused:  不能发送空消息"})
        EXPECT_NE(all.find(line), std::string::npos) << line << "\n" << all;
    EXPECT_EQ(all.find("游客"), std::string::npos) << all;
    // The summary: every step ok, the counts, and the client's own frames as the peers captured them.
    EXPECT_NE(all.find("\nsteps:\n"), std::string::npos) << all;
    EXPECT_EQ(all.find("FAILED"), std::string::npos) << all;
    // Each step gives its longest main-loop turn and how many went over a frame; the summary
    // closes with the visit's longest.
    EXPECT_NE(all.find(" turns: longest "), std::string::npos) << all;
    const size_t closing = all.rfind("\nlongest main-loop turn: ");
    EXPECT_NE(closing, std::string::npos) << all;
    EXPECT_LT(all.rfind("\nscreens asked for by name that no class makes: "), closing) << all;
    // Gifts and prop frames were counted (the numbers depend on the overlay's timing).
    EXPECT_NE(all.find("counts: rooms 12, chat lines 4, gifts "), std::string::npos) << all;
    EXPECT_EQ(all.find(", gifts 0,"), std::string::npos) << all;
    EXPECT_EQ(all.find("prop frames 0\n"), std::string::npos) << all;
    for (const char* line :
         {"  login server: login request 0x8 for \"demo\"\n", "  room server: room entry 0x1246\n",
          "  room server: chat 0x235 \"大家好\"\n", "  media server: media login 1 of user 10086 in room 50001\n"})
        EXPECT_NE(all.find(line), std::string::npos) << line << "\n" << all;
    EXPECT_NE(r.out.find("log: " + (home / "corvina.log").string()), std::string::npos) << r.out;
    // Every name a module makes through the registry has its class registered by the program,
    // and those that have none in the sources yet are named in the summary.
    EXPECT_EQ(namesWithoutClassInSummary(all), namesWithoutClassInSources()) << all;
    // Every picture a screen of the visit asked for is in the bundle: the summary says so.
    EXPECT_NE(r.out.find("\npictures without a file: none\n"), std::string::npos) << r.out;
    // The in-app purchase of tier 4 is checked and credited: ten coins a yuan on the demo
    // account's 2,000,000.
    EXPECT_NE(all.find("receipt check userid=demo amount=68 type=1 key="), std::string::npos) << all;
    EXPECT_NE(all.find("支付成功 账户余额:2000680"), std::string::npos) << all;
    // The room's online count tapped: the three lists in their show order (the host seated first).
    EXPECT_NE(all.find("tapped the online count: online users (3): 2001 "), std::string::npos) << all;
    EXPECT_NE(all.find("tapped the online count: microphone queue (0):"), std::string::npos) << all;
    // The web payment's result popup and the password change at the web server.
    for (const char* line : {"coins page: useridx=10086 username=demo masterid=0",
                             "popup \"支付成功\": 成功充值30元 [查看账户] [返回大厅]",
                             "password change of \"demo\": 修改成功... (the web server now holds \"demo2pass\")"})
        EXPECT_NE(all.find(line), std::string::npos) << line << "\n" << all;
    // The offline-message tab lists the partner's conversation and opens it.
    for (const char* line : {"offline-message tab: \"离线消息\", 1 conversations", "小红 (20005): 0 unread",
                             "opened the conversation with 小红: 3 lines", "\"晚上来房间看直播吧\""})
        EXPECT_NE(all.find(line), std::string::npos) << line << "\n" << all;
    // The profile from the side menu, and a new nickname saved.
    for (const char* line : {"profile \"管理\" of demo (4 sections):", "section 2: 帐号=demo IDX=10086 等级=VIP1",
                             "saved nickname \"演示用户\" → \"演示昵称\": toast \"修改资料成功\""})
        EXPECT_NE(all.find(line), std::string::npos) << line << "\n" << all;
    // The room server's debate: its states, posts and a vote for the blue side with the new counts.
    for (const char* line :
         {"announced (state 1): the tab strip shows 消息 | 礼物 | 辩论",
          "begun (state 2): the video area shows \"50001杠题:【早起和晚睡哪个更难】\"; the debate tab is chosen",
          "| 王五 | 晚睡才难，十点就困了", "| 李四 | 该条信息已被杠主删除!",
          "toast \"支持成功，谢谢您的参与\"; the support bar counts blue 4 : red 5",
          "vote for side 1 (blue) on topic 812", "ended (state 4): the video area's debate title is gone"})
        EXPECT_NE(all.find(line), std::string::npos) << line << "\n" << all;
    // The personal tab: the favourites, the first one entered and left through the hall's hang-up bar.
    for (const char* line :
         {"我的收藏 (the title bar: 我的收藏 | 最近访问 | 我的账户): 50001 | 演示房间 | 3; 50012 | 午夜电台",
          "tapped the first favourite (50001 | 演示房间 | 3): the room screen (AnchorView) pushed, the room entered",
          "tapped 最近访问: 50001 | 演示房间 | 3", "tapped the hang-up bar's exit: the room was left"})
        EXPECT_NE(all.find(line), std::string::npos) << line << "\n" << all;
    // Started through the application delegate: the main window's screens (its views in the
    // first picture's description), then a push's alert.
    for (const char* line :
         {"launched: window", "SideMenuController", "left: MeunViewController", "centre: RootViewController",
          "drawn as screen-00-RootViewController.png", "alert \"Vemora\": 今晚八点，新主播首秀 [关闭] [启动]"})
        EXPECT_NE(all.find(line), std::string::npos) << line << "\n" << all;
    const std::string mainWindow = readFile(out / "screen-00-RootViewController.txt");
    // Drawn once the hall's rooms had arrived: its tiles are in the picture.
    for (const char* view : {"JBInfoBar", "HangupBar", "SSCustomTabBarView", "HallViewItem"})
        EXPECT_NE(mainWindow.find(view), std::string::npos) << view;
    // The debate hall by its tab: the past debate and its comments.
    for (const char* line :
         {"debate hall (辩论), chosen on the tab bar:",
          "BriskoViewController shows \"早起好还是晚睡好\" (over): tapped",
          "past debate: its recorded posts, the first \"早起的人精神好，一天做的事多\"", "实时评论: 2 comments",
          "tapped 我的 on the tab bar: the personal tab", "more tab (设置), chosen on the tab bar:"})
        EXPECT_NE(all.find(line), std::string::npos) << line << "\n" << all;

    // Frames host-0.png, host-1.png, … readable by everyone the umask lets read.
    const auto expected = fs::perms(0666 & ~currentUmask());
    int frames = 0;
    while (fs::exists(out / ("host-" + std::to_string(frames) + ".png"))) {
        const fs::path file = out / ("host-" + std::to_string(frames) + ".png");
        EXPECT_TRUE(isPng(file)) << file;
        EXPECT_EQ(fs::status(file).permissions(), expected) << file;
        ++frames;
    }
    EXPECT_GE(frames, 2);
    // A snapshot is one of the test pattern's frames, within what H.264 and the colour
    // conversions lose (a black or garbled picture is far off every frame).
    if (const auto reference = testPatternFrames(); !reference.empty()) {
        const auto snapshot = platform::ui::Image::imageWithContentsOfFile(out / "host-1.png");
        ASSERT_TRUE(snapshot && snapshot->pixels());
        ASSERT_EQ(snapshot->pixels()->width, 320);
        ASSERT_EQ(snapshot->pixels()->height, 240);
        double best = 1e9;
        for (const auto& frame : reference) best = std::min(best, meanDifference(*snapshot->pixels(), frame));
        EXPECT_LT(best, 12.0);
    }

    // The screens the demo passed, drawn, each beside its text description.
    std::set<std::string> drawn;
    for (const auto& entry : fs::directory_iterator(out)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("screen-", 0) != 0 || entry.path().extension() != ".png") continue;
        drawn.insert(entry.path().stem().string().substr(std::string("screen-NN-").size()));
        EXPECT_TRUE(isPng(entry.path())) << name;
        EXPECT_TRUE(fs::exists(fs::path(entry.path()).replace_extension(".txt"))) << name;
    }
    for (const char* screen :
         {"RootViewController", "AnchorView", "BriskoViewController", "BriskoHistoryController",
          "BriskoHisCommentViewController", "PerInformationControl", "MeunViewController", "PersonalInfo",
          "MoreControl", "AboutMe", "OffMsgViewController", "OffChatViewController", "HPlatformViewController",
          "AppleIAPViewController", "RechargeView", "PhoneRegisterViewController"})
        EXPECT_TRUE(drawn.count(screen)) << screen;
    // Each tab's picture shows the tab bar's marker behind that tab's item and no other (it was
    // drawn where the marker slid from, the chosen item white on white).
    const std::map<std::string, int> tabs = {{"RootViewController", 0},
                                             {"BriskoViewController", 1},
                                             {"OffMsgViewController", 2},
                                             {"PerInformationControl", 3},
                                             {"MoreControl", 4}};
    for (const auto& entry : fs::directory_iterator(out)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("screen-", 0) != 0 || entry.path().extension() != ".png") continue;
        const auto tab = tabs.find(entry.path().stem().string().substr(std::string("screen-NN-").size()));
        if (tab == tabs.end()) continue;
        const auto picture = platform::ui::Image::imageWithContentsOfFile(entry.path());
        ASSERT_TRUE(picture && picture->hasPixels()) << name;
        const auto& pixels = *picture->pixels();
        ASSERT_EQ(pixels.width, 640) << name;
        ASSERT_EQ(pixels.height, 1136) << name;
        // The bar's five 64-point items from 519 points down, at twice the scale: a point near
        // each item's top left corner, clear of its icon and title.
        for (int item = 0; item < 5; ++item) {
            const auto shown = pixels.at((item * 64 + 4) * 2, (519 + 4) * 2);
            const bool marker = shown.b > shown.r + 60;  // the marker's blue, on the bar's white
            EXPECT_EQ(marker, item == tab->second) << name << ": item " << item;
        }
    }

    // What was heard: 16-bit PCM holding the host's 440 Hz tone.
    const fs::path wav = out / "host-audio.wav";
    EXPECT_EQ(fs::status(wav).permissions(), expected);
    const std::string bytes = readFile(wav);
    const auto info = platform::media::WaveFile::parse(bytes);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->format.bitsPerChannel, 16);
    ASSERT_EQ(info->format.channels, 1);
    std::vector<int16_t> samples(info->dataSize / 2);
    std::memcpy(samples.data(), bytes.data() + info->dataOffset, samples.size() * 2);
    EXPECT_GE(samples.size(), static_cast<size_t>(info->format.sampleRate / 2));
    const double tone = toneFrequency(samples, info->format.sampleRate);
    EXPECT_NEAR(tone, 440.0, 440.0 * 0.02);

    // The log went to the file and none of its lines to the console.
    const std::string log = readFile(home / "corvina.log");
    EXPECT_NE(log.find("corvina demo: started"), std::string::npos);
    std::set<std::string> console;
    std::istringstream shown(r.out);
    for (std::string line; std::getline(shown, line);) console.insert(line);
    std::istringstream lines(log);
    size_t logLines = 0;
    for (std::string line; std::getline(lines, line); ++logLines)
        EXPECT_EQ(console.count(line), 0u) << "log line on the console: " << line;
    EXPECT_GT(logLines, 10u);
    checkRoomSteps(all, out);
    // Nothing is left in the temporary folder or the home; the data root asked for stays.
    EXPECT_TRUE(isEmptyFolder(box.tmp));
    EXPECT_TRUE(isEmptyFolder(box.home));
    EXPECT_TRUE(fs::exists(home / "corvina.log"));
    // Every folder the visit made in its data root is the user's alone, as its files are.
    size_t folders = 0;
    for (const auto& entry : fs::recursive_directory_iterator(home)) {
        if (entry.is_symlink()) continue;
        if (entry.is_directory()) {
            ++folders;
            EXPECT_EQ(entry.status().permissions() & fs::perms::all, fs::perms::owner_all) << entry.path();
        } else {
            EXPECT_EQ(entry.status().permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none)
                << entry.path();
        }
    }
    EXPECT_GE(folders, 8u);
}

// The demo run twice on one data root, back to back: the second visit goes as the first, although
// the first left its logins (the account it registered the latest, seconds before) and the
// debate's vote and share question in the store.
TEST(Demo, RunsAgainOnTheDataRootOfAnEarlierRun) {
    const Sandbox box("again");
    const fs::path home = freshFolder("again/root") / "data";
    for (const char* visit : {"first", "second"}) {
        const fs::path out = freshFolder("again/work") / visit;
        apptest::ProgramRun run;
        run.arguments = {"--demo", "--home", home.string(), "--out", out.string()};
        run.env = box.env();
        const apptest::ProgramResult r = run.run();
        ASSERT_TRUE(r.exited) << visit << "\n" << r.out;
        ASSERT_EQ(r.status, 0) << visit << "\n" << r.out << r.err;
        const std::string all = readFile(out / "transcript.txt");
        for (const char* line :
             {"sign in: the hall signed \"demo\" in by itself: user 10086", "support bar: 点击选择支持的观点",
              "time over (state 3): alert \"Brisko已结束，是否分享给你的好友？\"",
              "prize: ", "login request 0x8 for \"13800138000\""})
            EXPECT_NE(all.find(line), std::string::npos) << visit << ": " << line << "\n" << all;
    }
}

// SIGINT or SIGTERM sent when a line of the transcript appears; the step after it must not be
// reached, and the program ends within its bound of a second (else it would say so and leave
// its data root behind).
struct InterruptCase {
    const char* name;
    const char* when;      // the transcript line that triggers it starts so
    const char* notAfter;  // and this step is never reported
    int signal = SIGINT;
};

class Interrupted : public ::testing::TestWithParam<InterruptCase> {};

// `err` without the lines LeakSanitizer writes when its own thread-stopping tracer crashes at
// exit (seen once in a loaded sanitized run, while threads of the stopped program were still
// ending); a leak it finds is reported in other lines, which stay.
std::string withoutLeakCheckerCrash(const std::string& err) {
    std::string kept;
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Tracer caught signal", 0) == 0 ||
            line.find("LeakSanitizer has encountered a fatal error") != std::string::npos ||
            (line.find("==HINT: ") != std::string::npos && line.find("LSAN") != std::string::npos) ||
            line.find("LeakSanitizer does not work under ptrace") != std::string::npos)
            continue;
        kept += line + "\n";
    }
    return kept;
}

TEST_P(Interrupted, StopsEverythingRemovesTheDataRootAndExitsWithTheSignal) {
    const InterruptCase& c = GetParam();
    const Sandbox box(std::string("interrupted-") + c.name);
    const fs::path work = freshFolder(std::string("interrupted-") + c.name + "/work");
    bool sent = false;
    apptest::ProgramRun run;
    run.arguments = {"--demo"};
    run.workingDir = work;
    run.env = box.env();
    // The data root the environment names is the application's, never the demo's.
    const fs::path named = box.tmp.parent_path() / "named-root";
    run.env["CORVINA_HOME"] = named.string();
    run.onOutLine = [&](const std::string& line, int pid) {
        if (!sent && line.rfind(c.when, 0) == 0) {
            ::kill(pid, c.signal);
            sent = true;
        }
    };
    const apptest::ProgramResult r = run.run();
    ASSERT_TRUE(sent) << r.out << r.err;
    ASSERT_TRUE(r.exited) << r.out;
    EXPECT_EQ(r.status, 128 + c.signal) << r.out << r.err;
    EXPECT_EQ(r.out.find("did not wind down in time"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("data root: " + box.tmp.string() + "/corvina-demo-"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(std::string("interrupted by ") + (c.signal == SIGINT ? "SIGINT" : "SIGTERM")),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find(c.notAfter), std::string::npos) << r.out;
    // No thread outlived the run (the program checks once every static is gone), nothing was
    // reported as a failure and no log line reached the console.
    EXPECT_EQ(withoutLeakCheckerCrash(r.err), "") << r.err;
    EXPECT_TRUE(isEmptyFolder(box.tmp));
    EXPECT_TRUE(isEmptyFolder(box.home));
    EXPECT_FALSE(fs::exists(named));
}

INSTANTIATE_TEST_SUITE_P(
    Demo, Interrupted,
    ::testing::Values(InterruptCase{"WhileTheClipIsMade", "log: ", "sign in:"},
                      InterruptCase{"InTheRoom", "enter room 50001: entered", "see and hear host"},
                      // While the missile is sent and played on the overlay.
                      InterruptCase{"WithTheWorldProps", "      张三's spacecraft", "left the room"},
                      InterruptCase{"SigtermWithTheWorldProps", "      张三's spacecraft", "left the room", SIGTERM}),
    [](const auto& info) { return std::string(info.param.name); });

// The scripted service told to fail: each run ends with status 1 naming the step that failed,
// within its bound, with no thread left running.
struct FaultCase {
    const char* name;
    const char* fault;  // CORVINA_DEMO_FAULT
    const char* step;
    const char* reason;  // a part of the error
};

class Faulty : public ::testing::TestWithParam<FaultCase> {};

TEST_P(Faulty, ExitsNamingItsStepWithinTheBoundAndLeavesNoThread) {
    const FaultCase& c = GetParam();
    const Sandbox box(std::string("fault-") + c.name);
    apptest::ProgramRun run;
    run.arguments = {"--demo"};
    run.workingDir = freshFolder(std::string("fault-") + c.name + "/work");
    run.env = box.env();
    run.env["CORVINA_DEMO_FAULT"] = c.fault;
    run.bound = std::chrono::seconds(60 * apptest::kSlowdown);
    const auto start = std::chrono::steady_clock::now();
    const apptest::ProgramResult r = run.run();
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(r.exited) << r.out << r.err;
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.err.find(std::string("corvina demo: step '") + c.step + "': "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("threads still running"), std::string::npos) << r.err;
    EXPECT_LT(took, std::chrono::seconds(45 * apptest::kSlowdown));
    // The summary names the failed step, and nothing runs after it.
    EXPECT_NE(r.out.find(std::string("  ") + c.step), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("FAILED"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("  registration "), std::string::npos) << r.out;
    EXPECT_TRUE(isEmptyFolder(box.tmp));
}

INSTANTIATE_TEST_SUITE_P(Demo, Faulty,
                         ::testing::Values(FaultCase{"RoomList500", "room-list-500", "hall", "showed no rooms"},
                                           FaultCase{"RoomRefused", "room-refused", "enter room",
                                                     "refused the entry (report 1135, result 6)"},
                                           FaultCase{"MediaSilent", "media-silent", "see and hear host",
                                                     "not seen and heard"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Demo, VerboseShowsTheLogOnStandardErrorAndEndsTheSame) {
    const Sandbox box("verbose");
    const fs::path work = freshFolder("verbose/work");
    apptest::ProgramRun run;
    run.arguments = {"--demo", "--verbose"};
    run.workingDir = work;
    run.env = box.env();
    const apptest::ProgramResult r = run.run();
    ASSERT_TRUE(r.exited) << r.out;
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("(also shown here)"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("corvina demo: started\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("corvina demo: done\n"), std::string::npos) << r.err;
    // The default output folder, in the current one.
    EXPECT_TRUE(isPng(work / "corvina-demo" / "host-0.png"));
    EXPECT_TRUE(fs::exists(work / "corvina-demo" / "host-audio.wav"));
    EXPECT_TRUE(isEmptyFolder(box.tmp));
}

// The demo touches nothing but this machine: run with every lookup of another host and every
// connection or datagram off the loopback refused and written down, it ends as usual and wrote
// nothing down.
TEST(Demo, LooksUpAndReachesOnlyThisMachine) {
#ifndef CORVINA_OFFHOST_GUARD
    GTEST_SKIP() << "no preloadable guard in a sanitizer build";
#else
    const Sandbox box("offhost");
    const fs::path work = freshFolder("offhost/work");
    const fs::path tried = work / "off-host.txt";
    apptest::ProgramRun run;
    run.arguments = {"--demo", "--out", (work / "out").string()};
    run.workingDir = work;
    run.env = box.env();
    run.env["LD_PRELOAD"] = CORVINA_OFFHOST_GUARD;
    run.env["CORVINA_OFFHOST_LOG"] = tried.string();
    const apptest::ProgramResult r = run.run();
    ASSERT_TRUE(r.exited) << r.out;
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_FALSE(fs::exists(tried)) << readFile(tried);
#endif
}

}  // namespace
