// The corvina program. `corvina --demo` signs a demo user in against loopback servers that
// speak the service's protocols, and prints who is signed in.
#include "app/DemoPeers.h"
#include "core/AutoLogin.h"
#include "core/BaseConfig.h"
#include "core/OffChatSocketManager.h"
#include "core/UserStatus.h"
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
        if (std::getenv("CORVINA_HOME") != nullptr) return;
        std::string pattern = (std::filesystem::temp_directory_path() / "corvina-demo-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) return;
        m_dir = pattern;
        ::setenv("CORVINA_HOME", pattern.c_str(), 1);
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

int runDemo() {
    DemoHome home;
    DemoPeers peers;
    std::string error;
    if (!peers.install(error)) return fail(error);

    auto status = UserStatus::getGlobalUserStatus();
    status->loadConfigXmlData();
    const auto& config = status->baseConfig();
    if (!config || !config->loginServerList || config->loginServerList->empty())
        return fail("the base configuration names no login server");

    auto listener = std::make_shared<DemoLogin>();
    auto login = AutoLogin::getAutoLogin();
    login->setDelegate(listener);
    login->doAutoLoginSetPasswordSetGuest(peers.account().user, peers.account().password, false);
    const bool finished = platform::RunLoop::main().runUntil([&] { return listener->done; }, kDemoTimeout);
    OffChatSocketManager::shareManager().disConnect();
    if (!finished) return fail(fmt::format("no login result within {} seconds", kDemoTimeout.count()));
    if (listener->failure) return fail(fmt::format("login failed with code {}", *listener->failure));

    fmt::print("signed in: {}\n", status->isLogin() ? "yes" : "no");
    fmt::print("user number: {}\n", status->userid().value_or(""));
    fmt::print("login name: {}\n", status->username().value_or(""));
    fmt::print("name: {}\n", status->nickname().value_or(""));
    fmt::print("level: {}\n", status->level());
    fmt::print("VIP: {}\n", status->isVIP() ? "yes" : "no");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    bool demo = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--demo") == 0) demo = true;
    if (!demo) {
        fmt::print("corvina: client of the live video and voice chat-room service.\n"
                   "Run `corvina --demo` to sign a demo user in against loopback servers.\n");
        return 0;
    }
    return runDemo();
}
