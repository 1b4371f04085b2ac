#include "app/TryRun.h"

#include "app/ApplicationMain.h"
#include "app/Console.h"
#include "app/DataRoot.h"
#include "app/DesktopScreen.h"
#include "app/Interrupts.h"
#include "app/Options.h"
#include "app/demo/DemoHome.h"
#include "app/demo/DemoPeers.h"
#include "core/models/BKUser.h"
#include "core/session/UserStatus.h"
#include "core/store/PDataBase.h"
#include "peers/demo/TryService.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controllers/ImagePickerController.h"
#include "platform/ui/desktop/DesktopWindow.h"

#include <fmt/format.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using peers::demo::TryService;

namespace {

// The seed of what the room's visitors do: CORVINA_TRY_SEED, else 1.
uint32_t seed() {
    const char* text = std::getenv("CORVINA_TRY_SEED");
    return text != nullptr && *text != '\0' ? static_cast<uint32_t>(std::strtoul(text, nullptr, 10)) : 1;
}

// The pushes the service sends the signed-in user: the first a while after the start, then
// one now and then, in turn, none over the room's final vote. Each is an activity push, whose
// 启动 opens the service's activity page, where the events they announce are.
constexpr auto kFirstPush = std::chrono::minutes(3);
constexpr auto kPushEvery = std::chrono::minutes(10);
constexpr std::array kPushes = {"今晚八点，新主播首秀", "演示房间的辩论开始了，快来投票",
                                "每日签到：今天第一次登录送 100 金币"};
// A push's alert would cover the room's final vote: one due while the vote is open, or shortly
// before it opens, waits until the vote closed.
constexpr auto kFinalVoteLead = std::chrono::seconds(30);
constexpr auto kAfterFinalVote = std::chrono::seconds(2);

// Opens the data root and the log in it and says where they are; false (with a warning) when
// one cannot be opened.
bool openTryRecords(const Options& options, DataRoot& root, Console& console) {
    fs::path log;
    if (!openRootAndLog(root, options.home, DataRoot::Default::Temporary, options.verbose, console, log)) return false;
    DesktopScreen::useSoftwareGl();
    Console::say(
        fmt::format("data root: {}{}", root.path().string(), root.temporary() ? " (temporary, removed at exit)" : ""));
    Console::say(fmt::format("log: {}{}", log.string(), options.verbose ? " (also shown here)" : ""));
    platform::log("corvina try: started");
    return true;
}

// What a try-out leaves in its data root to say it used the root: the store alone does not
// say so once every account signed out (a sign-out deletes the account's saved sign-in).
constexpr const char* kTriedMark = "try-out";

// The data root as the service's returning user left it: the program pointed at the service
// (its base configuration stored for this launch) and, in a root no try-out used before, the
// demo account's earlier sign-in. A root used before keeps what the service's earlier life
// left with it (the service keeps nothing of its own): the accounts it signed in, with their
// passwords then, and the partner's opening lines, delivered then; and a root whose user
// signed out stays signed out.
bool prepareRoot(TryService& service, const DataRoot& root, std::string& error) {
    if (!DemoPeers::pointAt(service.service(), error)) return false;
    PDataBase store;
    store.open();
    const std::vector<BKUser> signIns = store.getLoginHistory();
    store.close();
    const bool usedBefore = !signIns.empty() || fs::exists(root.path() / kTriedMark);
    root.ownFile(kTriedMark);
    if (usedBefore) {
        for (const BKUser& login : signIns) service.service().rememberSignIn(login.loginName, login.password);
        service.service().markOpeningLinesDelivered();
        Console::say(signIns.empty() ? "sign-in: none (this data root's user signed out)"
                                     : "sign-in: the one this data root keeps");
        return true;
    }
    const auto& account = service.service().account();
    Console::say(fmt::format("sign-in: the returning user \"{}\" ({})", account.user, account.nickname));
    return DemoHome::stagePreviousSignIn(std::atoll(account.number.c_str()), account.user, account.password, error);
}

// The host's clip, made on a thread of its own while the main loop keeps turning.
void startHost(TryService& service, const DataRoot& root) {
    std::atomic<bool> done{false};
    bool started = false;
    std::string error;
    std::thread maker([&] {
        started = service.startHost(root.path() / "try-media", error);
        done = true;
        platform::RunLoop::main().wakeUp();
    });
    while (!done) platform::RunLoop::main().runUntil([&] { return done.load(); }, std::chrono::seconds(1));
    maker.join();
    if (started)
        Console::say(
            fmt::format("host's media: {} s of H.264 test pattern and a 440 Hz MP3 tone, relayed over and over",
                        TryService::kClipSeconds));
    else
        Console::say("host's media: " + error + "; the room's host is not seen or heard");
}

// The photo library the image picker offers (the avatar on the profile screen): the user's own
// pictures folder and the service's sample photos, so that there is always something to choose.
void offerSamplePhotos() {
    using platform::ui::ImagePickerController;
    const fs::path samples = peers::demo::DemoService::samplePhotos();
    ImagePickerController::addLibraryFolder(samples);
    Console::say(fmt::format("photo library: the pictures in {} and the sample photos in {}",
                             ImagePickerController::userPicturesFolder().string(), samples.string()));
}

// Delivers the service's next push to the signed-in user, and the one after later.
void schedulePush(const TryService& service, size_t next, std::chrono::nanoseconds after) {
    platform::RunLoop::main().performAfter(
        after,
        [&service, next] {
            const platform::Nanos now = platform::Clock::now();
            if (const platform::Nanos clear = service.live().clearOfFinalVote(now, kFinalVoteLead); clear > now) {
                schedulePush(service, next, clear - now + kAfterFinalVote);
                return;
            }
            const auto user = UserStatus::getGlobalUserStatus()->userid();
            if (user) {
                platform::ui::Application::sharedApplication().receiveRemoteNotification(tryPush(next, *user));
            }
            schedulePush(service, next + 1, kPushEvery);
        },
        &kPushes, "push");
}

// Only the service, until a signal ends it; each sign-in and each entry into the demo room is
// told as it comes.
void serveAlone(const TryService& service, const Interrupts& interrupts) {
    auto& loop = platform::RunLoop::main();
    uint64_t signIns = 0;
    size_t entries = 0;
    while (!interrupts.requested()) {
        loop.runUntil([&] { return interrupts.requested(); }, std::chrono::seconds(1));
        for (const auto& [number, line] : service.service().signIns())
            if (number > signIns) {
                Console::say("sign-in " + line);
                signIns = number;
            }
        if (service.live().entries() > entries) {
            entries = service.live().entries();
            Console::say(fmt::format("the demo room entered by user {}", service.room().self()));
        }
    }
    Console::say(fmt::format("{}: the service ends", Interrupts::name(interrupts.signal())));
}

}  // namespace

platform::Value tryPush(size_t index, const std::string& user) {
    // Type 2: the activity page (the service's own, where the debate's prize and the evening's
    // events are), not an address of the outside, which nothing here opens.
    return platform::Value::dictionary(
        {{"type", platform::Value("2")},
         {"useridx", platform::Value(user)},
         {"aps", platform::Value::dictionary({{"alert", platform::Value(kPushes[index % kPushes.size()])}})}});
}

int runTry(const Options& options, const Interrupts& interrupts) {
    Console console;
    int status = exitcode::kOk;
    {
        DataRoot root("corvina-try");
        if (!openTryRecords(options, root, console)) return exitcode::kFailed;
        const uint32_t chosen = seed();
        TryService service(chosen);
        Console::say(
            fmt::format("corvina try: a live loopback service (seed {}): web root {}, login server "
                        "127.0.0.1:{}, offline messages {}",
                        chosen, service.webRoot(), service.service().login().port(), service.offlineAddress()));
        if (const std::string note = service.loginNote(); !note.empty()) Console::say(note);
        std::string error;
        if (!prepareRoot(service, root, error)) {
            console.warn("corvina: " + error);
            status = exitcode::kFailed;
        } else {
            startHost(service, root);
            offerSamplePhotos();
            Console::say("another corvina uses this service with the arguments:");
            Console::say(service.arguments());
            const bool windowed = !options.headless && platform::ui::DesktopWindow::displayAvailable();
            if (!windowed) {
                Console::say(options.headless ? "headless: the service alone, until SIGINT"
                                              : "no display: the service alone, until SIGINT");
                serveAlone(service, interrupts);
            } else {
                schedulePush(service, 0, kFirstPush);
                status = runLaunchedApplication(options, interrupts, console);
                platform::RunLoop::main().cancelPerforms(&kPushes);
            }
        }
        platform::log("corvina try: ended");
        console.closeLog();
    }
    Console::say("ended");
    return status;
}
