// The demo: the client run end to end against loopback servers that speak the service's
// protocols, as a returning user. The hall signs the user in by itself, the pilot enters a room
// from the hall's grid, sees and hears the room's host and leaves, tapping and typing only. Each
// step is named and bounded; it prints a short transcript of each, then a summary, and writes the
// host's frames and sound into the output folder; the log goes to corvina.log in the data root.
#include "app/demo/DemoVisit.h"

#include "app/ApplicationRun.h"
#include "app/Console.h"
#include "app/DataRoot.h"
#include "app/DesktopScreen.h"
#include "app/Interrupts.h"
#include "app/Options.h"
#include "app/ProgramScreens.h"
#include "app/ScreenGallery.h"
#include "app/demo/DemoCamera.h"
#include "app/demo/DemoChat.h"
#include "app/demo/DemoDebate.h"
#include "app/demo/DemoDebateHall.h"
#include "app/demo/DemoGame.h"
#include "app/demo/DemoGifts.h"
#include "app/demo/DemoHall.h"
#include "app/demo/DemoHome.h"
#include "app/demo/DemoMedia.h"
#include "app/demo/DemoMenu.h"
#include "app/demo/DemoMore.h"
#include "app/demo/DemoOffMsgList.h"
#include "app/demo/DemoPanels.h"
#include "app/demo/DemoPeers.h"
#include "app/demo/DemoPersonal.h"
#include "app/demo/DemoProfile.h"
#include "app/demo/DemoRecharge.h"
#include "app/demo/DemoRegister.h"
#include "app/demo/DemoRoom.h"
#include "app/demo/DemoStart.h"
#include "app/demo/DemoSummary.h"
#include "app/demo/DemoViews.h"
#include "app/demo/DemoWebPay.h"
#include "app/demo/DemoWorldProps.h"
#include "core/CoreNotifications.h"
#include "core/login/OffChatSocketManager.h"
#include "core/session/UserStatus.h"
#include "core/store/PDataBase.h"
#include "peers/demo/DemoClip.h"
#include "peers/demo/DemoDebateScript.h"
#include "peers/demo/DemoReceived.h"
#include "platform/foundation/BackgroundFiles.h"
#include "platform/foundation/BuildSlowdown.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ProgramEnd.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TurnWatch.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/desktop/DesktopWindow.h"
#include "platform/ui/views/Image.h"
#include "protocol/room/RoomCommands.h"

#include <fmt/format.h>

#include <atomic>

#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr auto kDemoTimeout = std::chrono::seconds(20);
constexpr auto kPropTimeout = std::chrono::seconds(40);
constexpr int kClipSeconds = 3;
constexpr const char* kIndent = "      ";

// Collects a line for each message the offline-message manager stores, on its queue's
// thread, and wakes the main loop. The hall posts the same notification with the unread total
// after its sign-in: a post that does not raise the unread count brings no new message.
class OfflineLines {
public:
    OfflineLines() {
        platform::NotificationCenter::defaultCenter().addObserver(
            notification::kOffChatNewMessage, this, [this](const platform::Notification& n) {
                const int64_t unread = std::atoll(n.userInfo["UnReadcount"].stringValue().c_str());
                {
                    std::lock_guard lock(m_mutex);
                    if (unread <= m_unread) return;
                    m_unread = unread;
                }
                PDataBase store;
                store.open();
                const auto rows = store.getoffMsgListByUid(OffChatSocketManager::shareManager().loginUid());
                store.close();
                std::string line = "offline message";
                if (!rows.empty())
                    line += fmt::format(" from {}: {}", rows.front().strFromNickName, rows.front().content);
                line += fmt::format(" (unread {})", n.userInfo["UnReadcount"].stringValue());
                {
                    std::lock_guard lock(m_mutex);
                    m_lines.push_back(std::move(line));
                }
                platform::RunLoop::main().wakeUp();
            });
    }
    ~OfflineLines() { platform::NotificationCenter::defaultCenter().removeObserversOf(this); }
    size_t count() const {
        std::lock_guard lock(m_mutex);
        return m_lines.size();
    }
    std::vector<std::string> take() {
        std::lock_guard lock(m_mutex);
        return std::move(m_lines);
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
    int64_t m_unread = 0;
};

// The steps of the demo share these.
struct Demo {
    const Options& options;
    const Interrupts& interrupts;
    std::string error;
    DemoSummary summary;
    // With the window open, the launch screen shown until the start-up's launch builds the
    // main window (the window the program starts with).
    std::shared_ptr<platform::ui::Window> launchWindow;

    bool stopped() const { return interrupts.requested(); }
};

// Runs one step of the visit: `body` within `bound` (stretched by the build's slowdown), timed
// for the summary. A failure names the step in the error.
bool step(Demo& demo, const char* name, std::chrono::seconds bound, const std::function<bool()>& body) {
    if (demo.stopped()) return false;
    bound *= platform::kBuildSlowdown;
    Console::beginStep();
    const auto start = std::chrono::steady_clock::now();
    demo.error.clear();
    platform::TurnWatch::take();
    bool ok = body();
    // A person takes longer between two steps than the demo does: the toasts a step left have
    // gone before the next step's screens are drawn.
    demoviews::dismissToasts();
    const auto turns = platform::TurnWatch::take();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    if (ok && took > bound) {
        ok = false;
        demo.error = fmt::format("took {} ms, over its bound of {} s", took.count(), bound.count());
    }
    demo.summary.steps.push_back({name, took, bound, ok && !demo.stopped(),
                                  std::chrono::duration_cast<std::chrono::microseconds>(turns.longest.took),
                                  turns.longest.work, turns.overBudget});
    platform::logf("corvina demo: step '{}': {} main-loop turns, {} over 16 ms, the longest {:.1f} ms: {}", name,
                   turns.turns, turns.overBudget, std::chrono::duration<double, std::milli>(turns.longest.took).count(),
                   turns.longest.work);
    if (!ok && !demo.stopped())
        demo.error = fmt::format("step '{}': {}", name, demo.error.empty() ? "failed" : demo.error);
    return ok && !demo.stopped();
}

// A deadline `bound` (stretched by the build's slowdown) from now, for the pilot's waits.
DemoPilot::Clock::time_point within(std::chrono::seconds bound) {
    return DemoPilot::Clock::now() + bound * platform::kBuildSlowdown;
}

// Runs `work` on a thread of its own while the main loop keeps turning (the window keeps
// drawing and the services keep answering), and returns its result.
bool offMainThread(const std::function<bool()>& work) {
    std::atomic<bool> done{false};
    bool result = false;
    std::thread worker([&] {
        result = work();
        done = true;
        platform::RunLoop::main().wakeUp();
    });
    while (!done) platform::RunLoop::main().runUntil([&] { return done.load(); }, std::chrono::seconds(1));
    worker.join();
    return result;
}

// The host's media, made with ffmpeg and lame (their encoding never holds up the main loop).
// Absent tools skip the host's step.
bool makeClip(Demo& demo, const DataRoot& root, DemoClip& clip, DemoPeers& service, bool& made) {
    made = false;
    if (!offMainThread([] { return DemoClip::toolsPresent(); })) {
        Console::say("host's media: ffmpeg or lame is not installed; the host will not be shown");
        return true;
    }
    const fs::path dir = root.path() / "demo-media";
    std::string error;
    peers::demo::DemoSounds sounds;
    const bool ok = offMainThread([&] { return clip.make(dir, kClipSeconds, error) && sounds.make(dir, error); });
    std::error_code ec;
    fs::remove_all(dir, ec);
    if (!ok) {
        demo.error = error;
        return false;
    }
    made = true;
    service.serveSounds(sounds);
    Console::say(
        fmt::format("host's media: {} s of H.264 test pattern and a 440 Hz MP3 tone ({} pictures, {} "
                    "sound units); a {} s voice post, a game's chime and music as MP3 files",
                    kClipSeconds, clip.video.size(), clip.audio.size(), peers::demo::DemoSounds::kVoiceSeconds));
    return true;
}

// The hall's categories and rooms, each category tapped in turn.
bool readHall(Demo& demo, DemoHall& hall) {
    if (!hall.readDirectory(
            DemoRoom::kRoomID, within(std::chrono::seconds(10)), [&] { return demo.stopped(); }, demo.error))
        return false;
    demo.summary.set(DemoSummary::kRooms, static_cast<int64_t>(hall.roomCount()));
    // Drawn once its rooms have arrived.
    Console::say(fmt::format("hall: {} categories, {} rooms; drawn as {}", hall.lines().size(), hall.roomCount(),
                             DemoCamera::snap("RootViewController")));
    for (const auto& line : hall.lines()) Console::say(kIndent + line);
    return true;
}

// The hall signs the returning user in by itself with the stored account; the pilot waits
// for its title to show the user's name, then for the offline messages the login brought.
bool signIn(Demo& demo, const DemoPeers& peers, DemoHall& hall, OfflineLines& offline) {
    if (!hall.waitSignedIn(
            peers.account().nickname, within(kDemoTimeout), [&] { return demo.stopped(); }, demo.error))
        return false;
    auto status = UserStatus::getGlobalUserStatus();
    Console::say(fmt::format("sign in: the hall signed \"{}\" in by itself: user {} \"{}\", level {}{}",
                             peers.account().user, status->userid().value_or(""), status->nickname().value_or(""),
                             status->level(), status->isVIP() ? ", VIP" : ""));
    const size_t expected = DemoPeers::kOfflineLineCount;
    platform::RunLoop::main().runUntil([&] { return offline.count() >= expected || demo.stopped(); }, kDemoTimeout);
    for (const auto& line : offline.take()) Console::say(kIndent + line);
    return !demo.stopped();
}

// Before the sign-in: the program starts through the application delegate.
bool startApplication(Demo& demo) {
    const auto lines = DemoStart::launch(std::move(demo.launchWindow));
    if (lines.empty()) {
        demo.error = "the application did not launch";
        return false;
    }
    // The window's screens in one line; the views of the centre go into the picture's text.
    std::string screens;
    for (size_t i = 0; i < lines.size() && i < 4; ++i) {
        std::string line = lines[i];
        line.erase(0, line.find_first_not_of(' '));
        screens += (screens.empty() ? "" : " / ") + line;
    }
    Console::say("launched: " + screens);
    return true;
}

// A push of type 3 for the signed-in user, and the alert it shows.
bool deliverPush(Demo& demo) {
    const auto lines = DemoStart::deliverPush(UserStatus::getGlobalUserStatus()->userid().value_or(""));
    if (lines.empty()) {
        demo.error = "the push showed no alert";
        return false;
    }
    Console::say(fmt::format("{}push of type 3:", kIndent));
    for (const auto& line : lines) Console::say(kIndent + line);
    return true;
}

// After the sign-in: the side menu's header and rows, and what each row shows.
bool walkMenu() {
    DemoMenu menu;
    Console::say("side menu:");
    for (const auto& line : menu.walk()) Console::say(fmt::format("{}{}", kIndent, line));
    return true;
}

// After the menu: the more tab, and the about page's version check against the web server.
bool openMoreTab(Demo& demo) {
    DemoMore more;
    if (!more.run(
            kDemoTimeout, [&] { return demo.stopped(); }, demo.error))
        return false;
    Console::say("more tab (设置), chosen on the tab bar:");
    for (const auto& line : more.lines()) Console::say(fmt::format("{}{}", kIndent, line));
    return true;
}

// After the sign-in: the user's profile from the side menu, and a new nickname saved.
bool showProfile(Demo& demo) {
    const auto lines = DemoProfile::run("演示昵称", kDemoTimeout, [&] { return demo.stopped(); });
    if (lines.empty()) {
        demo.error = "the profile screen did not open";
        return false;
    }
    for (const auto& line : lines) Console::say(kIndent + line);
    return true;
}

// After the sign-in: a line to the demo partner over the offline channel, and its receipt.
bool chatWithPartner(Demo& demo) {
    DemoChat chat;
    for (const auto& line :
         chat.run(DemoPeers::kPartnerNumber, DemoPeers::kPartnerName, kDemoTimeout, [&] { return demo.stopped(); }))
        Console::say(kIndent + line);
    return !demo.stopped();
}

// After the chat: the offline-message tab with its conversations, and the first one opened.
bool showConversations(Demo& demo) {
    DemoOffMsgList list;
    const auto lines = list.run(
        kDemoTimeout, [&] { return demo.stopped(); }, demo.error);
    if (lines.empty()) return false;
    for (const auto& line : lines) Console::say(kIndent + line);
    return !demo.stopped();
}

// Into the room: the demo room's tile tapped in the hall.
bool enterRoom(Demo& demo, DemoHall& hall, DemoRoom& room) {
    const auto tile = hall.showTile(
        DemoRoom::kRoomID, within(std::chrono::seconds(10)), [&] { return demo.stopped(); }, demo.error);
    if (!tile || !room.enter(tile, demo.error)) return false;
    Console::say(
        fmt::format("enter room {}: entered from the hall's grid; {} users", DemoRoom::kRoomID, room.users().size()));
    for (const auto& line : room.entryLines()) Console::say(fmt::format("{}{}", kIndent, line));
    for (const auto& user : room.users())
        Console::say(fmt::format("{}{} {}, level {}{}", kIndent, user.id, user.name, user.level,
                                 user.id == room.host() ? " (host, on the microphone)" : ""));
    for (const auto& line : room.chatLines()) Console::say(fmt::format("{}chat {}: {}", kIndent, line.from, line.text));
    for (const auto& line : room.publicPanelLines()) Console::say(fmt::format("{}public panel: {}", kIndent, line));
    return true;
}

// Lines typed into the chat bar and sent with its button.
bool chatInRoom(Demo& demo, DemoRoom& room) {
    Console::say("chat in the room:");
    for (const char* line : {"大家好", "我来看演示了", ""}) {
        std::string outcome;
        if (!room.say(line, outcome, demo.error)) return false;
        Console::say(fmt::format("{}typed \"{}\": {}", kIndent, line, outcome));
    }
    demo.summary.set(DemoSummary::kChatLines, static_cast<int64_t>(room.chatLines().size()) + room.linesSaid());
    return true;
}

// The online count tapped, the device turned, and the room screen's tree.
bool lookAround(Demo&, DemoRoom& room) {
    for (const auto& line : room.onlineLists())
        Console::say(fmt::format("{}tapped the online count: {}", kIndent, line));
    for (const auto& line : room.turnDevice()) Console::say(fmt::format("{}device {}", kIndent, line));
    Console::say(fmt::format("{}room screen drawn as {} (its views in the .txt beside it)", kIndent,
                             DemoCamera::snap("AnchorView")));
    return true;
}

// Out of the room through its back button and the hall's hang-up bar.
bool leaveRoom(Demo& demo, DemoRoom& room) {
    if (!room.leave(demo.error)) return false;
    Console::say("left the room: back button, then the hang-up bar's exit");
    return true;
}

// In the room: a debate the room server plays, with a vote for a side.
bool holdDebate(Demo& demo, DemoRoom& room) {
    DemoDebate debate;
    const bool ok = debate.run(
        room, kDemoTimeout, [&] { return demo.stopped(); }, demo.error);
    Console::say(fmt::format("debate in room {}:", DemoRoom::kRoomID));
    for (const auto& line : debate.lines()) Console::say(kIndent + line);
    return ok;
}

// After the room: the debate hall by its tab, a past debate and its comments.
bool visitDebateHall(Demo& demo) {
    DemoDebateHall debates;
    const bool ok = debates.run(
        kDemoTimeout, [&] { return demo.stopped(); }, demo.error);
    Console::say("debate hall (辩论), chosen on the tab bar:");
    for (const auto& line : debates.lines()) Console::say(kIndent + line);
    return ok;
}

// After the room: the personal tab's favourites and recent visits, and the first favourite
// room entered and left again.
bool openPersonalTab(Demo& demo, DemoPeers& peers, DemoRoom& room) {
    DemoPersonal personal;
    const bool ok = personal.run(
        peers, room, kDemoTimeout, [&] { return demo.stopped(); }, demo.error);
    Console::say("personal tab:");
    for (const auto& line : personal.lines()) Console::say(kIndent + line);
    return ok;
}

// Lines of a step, indented.
void sayAll(const std::vector<std::string>& lines) {
    for (const auto& line : lines) Console::say(kIndent + line);
}

// Runs what a step does (it fills its lines and, on failure, its error) and prints `title`,
// when there is one, and the lines when it succeeds.
using StepLines =
    std::function<bool(const std::function<bool()>& stopped, std::vector<std::string>& lines, std::string& error)>;
bool sayStep(Demo& demo, const std::string& title, const StepLines& body) {
    std::vector<std::string> lines;
    std::string error;
    if (!body([&] { return demo.stopped(); }, lines, error)) {
        if (!demo.stopped()) demo.error = error;
        return false;
    }
    if (!title.empty()) Console::say(title);
    sayAll(lines);
    return true;
}

// In the room, after its chat: a gift through the gift picker.
bool giveGift(Demo& demo, DemoRoom& room) {
    DemoGifts gifts(room);
    return sayStep(
        demo,
        fmt::format("gift through the picker: {} × {} to {}", DemoGifts::kGift, DemoGifts::kCount, DemoGifts::kPerson),
        [&](const auto& stopped, auto& lines, auto& error) {
            return gifts.sendGift(kDemoTimeout, stopped, lines, error);
        });
}

// Then others' luxury gift and lucky win, and the first of their marquees (the other is reported later).
bool watchLuxuryGift(Demo& demo, DemoRoom& room, DemoMarqueeWatch& watch) {
    DemoGifts gifts(room);
    return sayStep(demo, "", [&](const auto& stopped, auto& lines, auto& error) {
        return gifts.luxuryAndLuckyWin(watch, std::chrono::seconds(40), stopped, lines, error);
    });
}

// Another user's spacecraft on the overlay, every frame written.
bool watchSpacecraft(Demo& demo, DemoWorldProps& props) {
    return sayStep(demo, "", [&](const auto& stopped, auto& lines, auto& error) {
        return props.spacecraft(kPropTimeout, stopped, lines, error);
    });
}

// A missile sent through the world-prop send dialog, broadcast back and played.
bool sendMissile(Demo& demo, DemoWorldProps& props) {
    return sayStep(demo, "missile through the world-prop dialog:", [&](const auto& stopped, auto& lines, auto& error) {
        return props.missile(kPropTimeout, stopped, lines, error);
    });
}

// The marquees once the later of the gift and prize marquees has had its turn, and what the room's
// server received.
bool reportMarquees(Demo& demo, DemoRoom& room, DemoMarqueeWatch& watch) {
    DemoGifts gifts(room);
    if (!sayStep(demo, "", [&](const auto& stopped, auto& lines, auto& error) {
            return gifts.reportMarquees(watch, std::chrono::seconds(5), stopped, lines, error);
        }))
        return false;
    // The gifts the gift-record panel shows: the user's own, others' and the world props.
    if (room.anchor())
        demo.summary.set(DemoSummary::kGifts, static_cast<int64_t>(DemoPanels::giftPanelLines(*room.anchor()).size()));
    const auto& service = room.service();
    Console::say(fmt::format(
        "{}the room server received: 0x{:x} (gift) × {}, 0x{:x} (user look-up) × {}, 0x{:x} (world "
        "prop) × {}",
        kIndent, ROOM_CMD_GIFT, service.received(ROOM_CMD_GIFT), ROOM_CMD_SEARCH_USER,
        service.received(ROOM_CMD_SEARCH_USER), ROOM_CMD_LUXURY_GIFT, service.received(ROOM_CMD_LUXURY_GIFT)));
    return true;
}

// The host seen and heard, and the files written.
bool seeHost(Demo& demo, DemoMedia& media, const DemoRoom& room, const DemoPeers& peers, const DemoClip& clip) {
    DemoMedia::Setup setup;
    setup.serverHost = room.mediaHost();
    setup.serverPort = room.mediaPort();
    setup.room = static_cast<int32_t>(DemoRoom::kRoomID);
    setup.self = std::atoi(peers.account().number.c_str());
    setup.host = room.host();
    DemoMedia::Result result;
    if (!media.run(
            setup, room.anchor(), clip, [&] { return demo.stopped(); }, result, demo.error))
        return false;
    // What follows is the demo's own: its check of what was heard and its files.
    const platform::TurnWatch::Aside demosOwn;
    // The level of what was played: the RMS of its 16-bit samples, in dB below full scale.
    double squares = 0;
    const size_t samples = result.pcm.size() / 2;
    for (size_t i = 0; i < samples; ++i) {
        const auto sample = static_cast<int16_t>(result.pcm[2 * i] | (result.pcm[2 * i + 1] << 8));
        squares += static_cast<double>(sample) * sample;
    }
    const double rms = samples == 0 ? 0 : std::sqrt(squares / static_cast<double>(samples)) / 32768.0;
    const std::string level = rms > 0 ? fmt::format("{:.1f} dBFS", 20 * std::log10(rms)) : std::string("silence");
    demo.summary.set(DemoSummary::kVideoFrames, result.framesShown);
    demo.summary.set(DemoSummary::kAudioMs, static_cast<int64_t>(result.pcmBytes * 1000 / (2 * DemoClip::kSampleRate)));
    Console::say(fmt::format(
        "see and hear host {} through the room screen: {} frames shown, {:.1f} s of sound "
        "played, level {}",
        setup.host, result.framesShown, static_cast<double>(result.pcmBytes) / (2.0 * DemoClip::kSampleRate), level));
    if (result.recordingSink)
        Console::say(fmt::format("{}no sound device: the sound went to a recording sink", kIndent));
    const fs::path out(demo.options.out);
    demo.error = DemoMedia::writeFiles(out, result);
    if (!demo.error.empty()) return false;
    const std::string last = result.pictures.empty() ? "" : fmt::format(" … host-{}.png", result.pictures.size() - 1);
    Console::say(fmt::format("files in {}: host-0.png{} (frames), host-audio.wav (what was heard, 16-bit PCM)",
                             out.string(), last));
    return true;
}

// After the steps: the game page with a page model, against a loopback game server.
bool playGame(Demo& demo, const DemoPeers& peers) {
    DemoGame game;
    game.setSounds(peers.service().soundUrl("effect"), peers.service().soundUrl("music"));
    if (!game.play(
            kDemoTimeout, [&] { return demo.stopped(); }, demo.error))
        return false;
    Console::say(fmt::format(
        "game page: connected to the game server {}, sent a {}-byte packet; the page's script calls:", game.host(),
        game.bytesSent()));
    for (const auto& call : game.scriptCalls()) Console::say(fmt::format("{}{}", kIndent, call));
    if (!game.soundsPlayed().empty()) Console::say("game page: " + game.soundsPlayed());
    return true;
}

// Then: coins bought on the in-app recharge screen, tier 4, from the scripted store.
bool recharge(Demo& demo, const DemoPeers& peers) {
    DemoRecharge purchase;
    if (!purchase.run(
            peers, kDemoTimeout, [&] { return demo.stopped(); }, demo.error))
        return false;
    Console::say("in-app recharge, tier 4 (68 yuan): the web server received");
    for (const auto& request : purchase.requests()) Console::say(fmt::format("{}{}", kIndent, request));
    Console::say(fmt::format("{}{}", kIndent, purchase.result()));
    return true;
}

// Then: the coins page of the web payment, its result popup, and a password change.
bool payOnTheWeb(Demo& demo, const DemoPeers& peers) {
    DemoWebPay pay;
    if (!pay.run(
            peers, kDemoTimeout, [&] { return demo.stopped(); }, demo.error))
        return false;
    Console::say("web payment and password change:");
    for (const auto& line : pay.lines()) Console::say(fmt::format("{}{}", kIndent, line));
    return true;
}

// Last: a new account registered by phone number through the registration screens.
bool registerAccount(Demo& demo, const DemoPeers& peers) {
    DemoRegister registration;
    if (!registration.run(
            peers, kDemoTimeout, [&] { return demo.stopped(); }, demo.error))
        return false;
    Console::say(fmt::format("registration of {}: the registration service received", DemoRegister::kPhone));
    for (const auto& request : registration.requests()) Console::say(fmt::format("{}{}", kIndent, request));
    Console::say(fmt::format("{}signed in as the new {}", kIndent, registration.user()));
    return true;
}

// Opens the data root and the log in it, points the sound library's and GL's settings there,
// says where they are, and keeps the transcript in the output folder; false (with a warning)
// when one cannot be opened.
bool openDemoRecords(const Options& options, DataRoot& root, Console& console, fs::path& log) {
    // The output folder is made first: when it cannot be, that is the one line the demo says.
    const fs::path out(options.out);
    std::error_code made;
    std::error_code ec;
    fs::create_directories(out, made);
    if (!fs::is_directory(out, ec)) {
        const std::string reason = fs::exists(out, ec) ? "not a folder" : made.message();
        console.warn(fmt::format("corvina: cannot use {} as the demo's output folder: {}", out.string(), reason));
        return false;
    }
    if (!openRootAndLog(root, options.home, DataRoot::Default::Temporary, options.verbose, console, log)) return false;
    DesktopScreen::useSoftwareGl();
    Console::say(
        "corvina demo: the hall signs a returning user in; a room entered from its grid, its host seen and "
        "heard (against loopback servers)");
    Console::say(
        fmt::format("data root: {}{}", root.path().string(), root.temporary() ? " (temporary, removed at exit)" : ""));
    // A temporary data root goes at exit: its log is copied beside the pictures at the end.
    Console::say(root.temporary()
                     ? fmt::format("log: {} at the end (written to the data root meanwhile){}",
                                   (fs::path(options.out) / "corvina.log").string(),
                                   options.verbose ? " (also shown here)" : "")
                     : fmt::format("log: {}{}", log.string(), options.verbose ? " (also shown here)" : ""));
    platform::log("corvina demo: started");
    DemoCamera::setFolder(options.out);
    // The console tells the visit in a line or two a step; the whole transcript is kept.
    const fs::path transcriptFile = fs::path(options.out) / "transcript.txt";
    if (std::string error; !Console::keepTranscript(transcriptFile, error)) {
        console.warn("corvina: " + error);
        return false;
    }
    Console::say(
        fmt::format("transcript: {} (every line of each step; the console shows two)", transcriptFile.string()));
    Console::limitStepLines(2);
    return true;
}

// What the visit goes through: the service, the host's media and the room's server, the hall,
// the host's clip, the offline lines and the world props.
struct Visit {
    explicit Visit(const Options& options)
        : room(peers.account().number, peers.account().nickname, media.port()), props(room, options.out) {
        // The room knows the user at the level the login server signs them in with.
        room.service().setSelfLevel(peers.account().level);
    }

    DemoPeers peers;
    DemoMedia media;  // its server's address goes into the room's reply
    DemoRoom room;
    DemoHall hall;
    DemoClip clip;
    bool clipMade = false;
    // Each message the offline server delivers after the sign-in is printed with the unread
    // count (the manager stores it in the background).
    OfflineLines offline;
    DemoWorldProps props;
    std::optional<DemoMarqueeWatch> watch;  // from the luxury gift until both its marquees are reported
};

// The service, and the data root as the returning user's previous sign-in left it.
bool stageService(Demo& demo, Visit& visit) {
    if (!visit.peers.install(demo.error)) return false;
    visit.peers.listRooms(visit.room.service().host(), visit.room.service().port());
    const auto& account = visit.peers.account();
    const int64_t uid = std::atoll(account.number.c_str());
    // The room's debate is new to the user on every visit, also on a data root used before.
    return DemoHome::stagePreviousSignIn(uid, account.user, account.password, demo.error) &&
           DemoHome::forgetDebate(DemoRoom::kRoomID, uid, peers::demo::DemoDebateScript::kTopicID, demo.error);
}

// From the start-up to the room left: the sign-in, the room's chat, lists, host, debate,
// gifts, world props and marquees.
bool visitRoom(Demo& demo, const DataRoot& root, Visit& visit) {
    using std::chrono::seconds;
    auto& room = visit.room;
    return step(demo, "service and data root", seconds(5), [&] { return stageService(demo, visit); }) &&
           step(demo, "host's media", seconds(40),
                [&] { return makeClip(demo, root, visit.clip, visit.peers, visit.clipMade); }) &&
           step(demo, "start-up", seconds(10), [&] { return startApplication(demo); }) &&
           step(demo, "hall", seconds(10), [&] { return readHall(demo, visit.hall); }) &&
           step(demo, "sign in", seconds(20), [&] { return signIn(demo, visit.peers, visit.hall, visit.offline); }) &&
           step(demo, "enter room", seconds(20),
                [&] {
                    visit.media.prepare(DemoRoom::kHostID);  // the room screen's media plays into the step's output
                    return enterRoom(demo, visit.hall, room);
                }) &&
           step(demo, "chat in the room", seconds(15), [&] { return chatInRoom(demo, room); }) &&
           // The host first, so that the turned device shows the host's picture full screen.
           (!visit.clipMade || step(demo, "see and hear host", seconds(45),
                                    [&] { return seeHost(demo, visit.media, room, visit.peers, visit.clip); })) &&
           step(demo, "online lists and device", seconds(15), [&] { return lookAround(demo, room); }) &&
           step(demo, "debate", seconds(30), [&] { return holdDebate(demo, room); }) &&
           step(demo, "gift", seconds(15), [&] { return giveGift(demo, room); }) &&
           // The gift marquee follows its picture's download, so it may queue behind the
           // lucky win's marquee, which holds the row for up to about 20 s: the step reports
           // whichever shows first, and "marquees" waits for the other.
           step(demo, "luxury gift and lucky win", seconds(40),
                [&] {
                    visit.watch.emplace(room, demo.options.out);
                    return watchLuxuryGift(demo, room, *visit.watch);
                }) &&
           step(demo, "spacecraft", kPropTimeout, [&] { return watchSpacecraft(demo, visit.props); }) &&
           step(demo, "missile", kPropTimeout, [&] { return sendMissile(demo, visit.props); }) &&
           step(demo, "marquees", seconds(30),
                [&] {
                    demo.summary.set(DemoSummary::kPropFrames, static_cast<int64_t>(visit.props.spacecraftFrames() +
                                                                                    visit.props.missileFrames()));
                    return reportMarquees(demo, room, *visit.watch);
                }) &&
           step(demo, "leave room", seconds(15), [&] { return leaveRoom(demo, room); });
}

// Once the room is left: the debate hall, the tabs, the side menu, the profile, a push, the
// offline chat and the screen gallery.
bool visitScreens(Demo& demo, Visit& visit) {
    using std::chrono::seconds;
    return step(demo, "debate hall", seconds(20), [&] { return visitDebateHall(demo); }) &&
           step(demo, "personal tab", seconds(30), [&] { return openPersonalTab(demo, visit.peers, visit.room); }) &&
           step(demo, "side menu", seconds(20), [] { return walkMenu(); }) &&
           step(demo, "profile", seconds(20), [&] { return showProfile(demo); }) &&
           step(demo, "more tab", seconds(20), [&] { return openMoreTab(demo); }) &&
           step(demo, "push", seconds(10), [&] { return deliverPush(demo); }) &&
           step(demo, "offline chat", seconds(20), [&] { return chatWithPartner(demo); }) &&
           step(demo, "conversations", seconds(20), [&] { return showConversations(demo); }) &&
           step(demo, "screen gallery", seconds(90), [&] { return !ScreenGallery::run(demo.options.out).empty(); });
}

// Last (the offline connection closed): the game, the payments and a registration.
bool payAndRegister(Demo& demo, Visit& visit) {
    using std::chrono::seconds;
    auto& peers = visit.peers;
    return step(demo, "game", seconds(20), [&] { return playGame(demo, peers); }) &&
           step(demo, "recharge", seconds(20), [&] { return recharge(demo, peers); }) &&
           step(demo, "web payment", seconds(20), [&] { return payOnTheWeb(demo, peers); }) &&
           step(demo, "registration", seconds(20), [&] { return registerAccount(demo, peers); });
}

// The visit's end: what the service received goes into the summary, and the application ends
// while the services its screens use still run (its windows and screens go now, not among the
// program's statics at exit: a picture still loading would otherwise be cancelled through a
// cache already destroyed); then the connections, the worker queues' threads (the chat
// history's reader) and the web transfer thread end.
std::vector<std::string> endVisit(Demo& demo, Visit& visit) {
    for (auto lines : {visit.peers.service().received(), peers::demo::roomServerReceived(visit.room.service().server()),
                       peers::demo::mediaServerReceived(visit.media.service().server())})
        for (auto& line : lines) demo.summary.received.push_back(std::move(line));
    auto summary = demo.summary.lines();
    auto& application = platform::ui::Application::sharedApplication();
    application.terminate();
    application.reset();
    platform::RunLoop::main().runOnce();
    platform::ProgramEnd::run(platform::ProgramEnd::kBound);
    return summary;
}

// The visit, step by step; false when a step failed; the summary's lines.
bool runVisit(Demo& demo, const DataRoot& root, std::vector<std::string>& summary) {
    Visit visit(demo.options);
    bool ok = visitRoom(demo, root, visit);
    visit.watch.reset();
    if (demo.stopped()) {
        // Interrupted: the program is to end within its bound, with no taps on the way.
        visit.room.leaveAtOnce();
    } else {
        // Left as a user leaves, also after a failed step (a room still entered would keep its
        // threads).
        std::string ignored;
        visit.room.leave(ignored);
    }
    ok = ok && visitScreens(demo, visit);
    auto& offlineManager = OffChatSocketManager::shareManager();
    offlineManager.disConnect();
    offlineManager.waitUntilEventsHandled();
    ok = ok && payAndRegister(demo, visit);
    // The pictures and frames written off the main thread are all there before the summary.
    if (!platform::BackgroundFiles::flush(kPropTimeout * platform::kBuildSlowdown) && ok) {
        ok = false;
        demo.error = fmt::format("{} pictures were still being written", platform::BackgroundFiles::pending());
    } else if (const size_t failed = platform::BackgroundFiles::failed(); failed > 0 && ok) {
        ok = false;
        demo.error = fmt::format("{} pictures could not be written (see the log)", failed);
    }
    summary = endVisit(demo, visit);
    return ok;
}

// Where the pictures went: the screens of the visit, the gallery and what it found, in one line.
std::string picturesLine(const fs::path& out) {
    size_t visited = 0, gallery = 0, findings = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(out, ec))
        if (entry.path().extension() == ".png" && entry.path().filename().string().rfind("screen-", 0) == 0) ++visited;
    for (const auto& entry : fs::directory_iterator(out / "screens", ec))
        if (entry.path().extension() == ".png") ++gallery;
    std::ifstream index(out / "index.html");
    const std::string page((std::istreambuf_iterator<char>(index)), std::istreambuf_iterator<char>());
    for (size_t at = page.find("<li>"); at != std::string::npos; at = page.find("<li>", at + 4)) ++findings;
    return fmt::format(
        "pictures: {} screens of the visit in {}/ (screen-NN-<screen>.png, each with its view tree in a .txt), the "
        "host's frames, the world props' frames; {}/index.html shows the gallery of {} screens ({}/screens/), {}",
        visited, out.string(), out.string(), gallery, out.string(),
        findings == 0 ? std::string("nothing found wrong")
                      : fmt::format("{} finding{} in red under their pictures", findings, findings == 1 ? "" : "s"));
}

// The run told: a failure's reason, else "done"; then the summary, where the pictures went and
// the screens asked for by name that no class makes. A temporary data root's log is kept beside
// the pictures. The exit status.
int tellOutcome(Demo& demo, Console& console, const DataRoot& root, const fs::path& log, bool ok,
                const std::vector<std::string>& summary, const std::function<int()>& interrupted) {
    int status = exitcode::kOk;
    Console::limitStepLines(0);
    platform::log(ok ? "corvina demo: done" : "corvina demo: ended early");
    console.closeLog();
    if (demo.stopped()) {
        status = interrupted();
    } else if (!ok) {
        console.warn("corvina demo: " + demo.error);
        status = exitcode::kFailed;
    } else {
        Console::say("done");
    }
    if (root.temporary()) {
        // The data root goes with the program: its log is kept.
        const fs::path kept = fs::path(demo.options.out) / "corvina.log";
        std::error_code ec;
        fs::create_directories(kept.parent_path(), ec);
        fs::copy_file(log, kept, fs::copy_options::overwrite_existing, ec);
        if (!ec && !ok && !demo.stopped()) console.warn("the log is kept in " + kept.string());
    }
    if (!demo.stopped()) {
        // The summary's last line, the visit's longest main-loop turn, closes the output.
        for (size_t i = 0; i + 1 < summary.size(); ++i) Console::say(summary[i]);
        if (ok) Console::say(picturesLine(demo.options.out));
        const auto missing = screenNamesWithoutClass();
        std::string names;
        for (const auto& name : missing) names += (names.empty() ? "" : ", ") + name;
        Console::say("screens asked for by name that no class makes: " + (names.empty() ? std::string("none") : names));
        std::string pictures;
        for (const auto& name : platform::ui::Image::namesWithoutFile())
            pictures += (pictures.empty() ? "" : ", ") + name;
        Console::say("pictures without a file: " + (pictures.empty() ? std::string("none") : pictures));
        if (!summary.empty()) Console::say(summary.back());
    }
    std::string closing;
    Console::keepTranscript({}, closing);
    return status;
}

}  // namespace

int runDemo(const Options& options, const Interrupts& interrupts) {
    Demo demo{options, interrupts, {}, {}, {}};
    Console console;
    const std::function<int()> interrupted = [&] {
        Console::say(interrupts.windowClosed()
                         ? std::string("window closed: stopped")
                         : fmt::format("interrupted by {}: stopped", Interrupts::name(interrupts.signal())));
        return interrupts.exitStatus();
    };
    int status = exitcode::kOk;
    {
        DataRoot root;
        fs::path log;
        if (!openDemoRecords(options, root, console, log)) return exitcode::kFailed;
        std::vector<std::string> summary;
        // The pilot's own work between the loop's tasks (its looks at the screens) is named so.
        platform::TurnWatch::setOutsideName("the demo's pilot");
        const auto shown = DesktopScreen::open(options);
        if (shown) demo.launchWindow = makeLaunchWindow();  // in the window's first frame
        const bool ok = runVisit(demo, root, summary);
        demo.launchWindow.reset();
        status = tellOutcome(demo, console, root, log, ok, summary, interrupted);
    }
    if (demo.stopped() && status == exitcode::kOk) status = interrupted();
    return status;
}
