// The corvina program. `corvina --demo` runs the client end to end against loopback servers
// that speak the service's protocols: it signs a demo user in, enters a room, and sees and
// hears the room's host, printing what it got at each step.
#include "app/DemoClip.h"
#include "app/DemoMedia.h"
#include "app/DemoPeers.h"
#include "app/DemoRoom.h"
#include "core/login/AutoLogin.h"
#include "core/config/BaseConfig.h"
#include "core/login/OffChatSocketManager.h"
#include "core/session/UserStatus.h"
#include "platform/foundation/RunLoop.h"

#include <fmt/format.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

constexpr auto kDemoTimeout = std::chrono::seconds(20);

// Hears how the login went.
struct DemoLogin : AutoLoginDelegate {
    bool done = false;
    std::optional<int> failure;
    void autoLoginSuccess() override { done = true; }
    void autoLoginFailed(int code) override {
        done = true;
        failure = code;
    }
};

// A data root of its own for the demo when none is set; removed afterwards.
class DemoHome {
public:
    DemoHome() {
        const char* set = std::getenv("CORVINA_HOME");
        if (set != nullptr && *set != '\0') return;
        std::string pattern = (std::filesystem::temp_directory_path() / "corvina-demo-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) return;
        m_dir = pattern;
        ::setenv("CORVINA_HOME", pattern.c_str(), 1);
    }
    std::filesystem::path path() const {
        const char* set = std::getenv("CORVINA_HOME");
        return set != nullptr ? std::filesystem::path(set) : std::filesystem::temp_directory_path();
    }
    ~DemoHome() {
        if (m_dir.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

private:
    std::filesystem::path m_dir;
};

int fail(const std::string& line) {
    fmt::print(stderr, "corvina demo: {}\n", line);
    return 1;
}

// Step one: the configuration chain and the automatic login with the demo account.
bool signIn(const DemoPeers& peers, std::string& error) {
    auto status = UserStatus::getGlobalUserStatus();
    status->loadConfigXmlData();
    const auto& config = status->baseConfig();
    if (!config || !config->loginServerList || config->loginServerList->empty()) {
        error = "the base configuration names no login server";
        return false;
    }
    auto listener = std::make_shared<DemoLogin>();
    auto login = AutoLogin::getAutoLogin();
    login->setDelegate(listener);
    login->doAutoLoginSetPasswordSetGuest(peers.account().user, peers.account().password, false);
    const bool finished = platform::RunLoop::main().runUntil([&] { return listener->done; }, kDemoTimeout);
    OffChatSocketManager::shareManager().disConnect();
    if (!finished) {
        error = fmt::format("no login result within {} seconds", kDemoTimeout.count());
        return false;
    }
    if (listener->failure) {
        error = fmt::format("login failed with code {}", *listener->failure);
        return false;
    }
    fmt::print("signed in: {}\n", status->isLogin() ? "yes" : "no");
    fmt::print("user number: {}\n", status->userid().value_or(""));
    fmt::print("login name: {}\n", status->username().value_or(""));
    fmt::print("name: {}\n", status->nickname().value_or(""));
    fmt::print("level: {}\n", status->level());
    fmt::print("VIP: {}\n", status->isVIP() ? "yes" : "no");
    return true;
}

// Step two: into the room.
bool enterRoom(DemoRoom& room, std::string& error) {
    if (!room.enter(error)) return false;
    fmt::print("room {}: entered\n", DemoRoom::kRoomID);
    fmt::print("users in the room: {}\n", room.users().size());
    for (const auto& user : room.users())
        fmt::print("  {} {}{}\n", user.id, user.name, user.id == room.host() ? " (host, on the microphone)" : "");
    for (const auto& line : room.chatLines()) fmt::print("chat {}: {}\n", line.from, line.text);
    return true;
}

// Step three: the host seen and heard. Skipped (true) without the tools that make its media.
bool seeHost(DemoMedia& media, const DemoRoom& room, const DemoPeers& peers, const std::filesystem::path& home,
             std::string& error) {
    if (!DemoClip::toolsPresent()) {
        fmt::print("media: ffmpeg or lame is not installed; the host is not shown\n");
        return true;
    }
    DemoClip clip;
    const auto dir = home / "demo-media";
    const bool made = clip.make(dir, 3, error);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    if (!made) return false;

    DemoMedia::Setup setup;
    setup.serverHost = room.mediaHost();
    setup.serverPort = room.mediaPort();
    setup.room = static_cast<int32_t>(DemoRoom::kRoomID);
    setup.self = std::atoi(peers.account().number.c_str());
    setup.host = room.host();
    setup.picture = std::filesystem::temp_directory_path() / "corvina-demo-last-frame.png";
    DemoMedia::Result result;
    const bool ok = media.run(setup, clip, result, error);
    if (result.recordingSink) fmt::print("audio: no sound device; the sound goes to a recording sink\n");
    if (!ok) return false;
    fmt::print("host {}: {} frames shown, {} PCM bytes played\n", setup.host, result.framesShown, result.pcmBytes);
    fmt::print("last frame: {}\n", setup.picture.string());
    return true;
}

int runDemo() {
    DemoHome home;
    DemoPeers peers;
    DemoMedia media;  // its server's address goes into the room's reply
    DemoRoom room(peers.account().number, peers.account().nickname, peers.account().password, media.port());
    std::string error;
    if (!peers.install(error)) return fail(error);
    if (!signIn(peers, error)) return fail(error);
    if (!enterRoom(room, error)) return fail(error);
    if (!seeHost(media, room, peers, home.path(), error)) return fail(error);
    room.leave();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    bool demo = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--demo") == 0) demo = true;
    if (!demo) {
        fmt::print("corvina: client of the live video and voice chat-room service.\n"
                   "Run `corvina --demo` to sign in, enter a room and see and hear its host, against loopback servers.\n");
        return 0;
    }
    return runDemo();
}
