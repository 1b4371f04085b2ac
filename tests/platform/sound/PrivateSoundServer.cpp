#include "PrivateSoundServer.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

extern char** environ;

namespace soundtest {

namespace {

constexpr const char* kServerProgram = "pulseaudio";

bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        if (!folder.empty() && ::access((std::filesystem::path(folder) / program).c_str(), X_OK) == 0) return true;
    }
    return false;
}

// Runs `args` (looked up on PATH) with the program's environment; its exit status, -1 when it did
// not run or ended by a signal.
int runToEnd(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

PrivateSoundServer::PrivateSoundServer() { start(); }

void PrivateSoundServer::start() {
    if (!onPath(kServerProgram)) {
        m_state = State::Missing;
        m_problem = "PulseAudio's server (pulseaudio) is not installed; scripts/setup-debian.sh installs it";
        return;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "corvina-pulse.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return fail("no folder for the server");
    m_dir = pattern;
    std::filesystem::create_directories(m_dir / "pulse");
    if (!writeStartScript()) return fail("cannot write the server's start script");
    // The server keeps its cookie and state in the private folder; clients find it by PULSE_SERVER,
    // and OpenAL uses no other backend.
    ::setenv("HOME", m_dir.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", m_dir.c_str(), 1);
    ::setenv("PULSE_RUNTIME_PATH", (m_dir / "pulse").c_str(), 1);
    ::setenv("PULSE_STATE_PATH", (m_dir / "state").c_str(), 1);
    ::setenv("PULSE_SERVER", ("unix:" + (m_dir / "pulse" / "native").string()).c_str(), 1);
    ::setenv("ALSOFT_DRIVERS", "pulse", 1);
    // Daemonized, the server's first process returns once the server accepts clients, with its
    // verdict as exit status. A server left behind by a killed test ends itself when idle.
    const int status =
        runToEnd({kServerProgram, "--daemonize=yes", "--system=no", "--exit-idle-time=60", "--disable-shm=yes", "-n",
                  "--log-target=file:" + (m_dir / "pulse.log").string(), "-F", (m_dir / "start.pa").string()});
    if (status != 0) return fail("the private PulseAudio server did not start");
    m_state = State::Running;
}

PrivateSoundServer::~PrivateSoundServer() {
    if (m_state == State::Running) runToEnd({kServerProgram, "--kill"});
    std::error_code ignored;
    if (!m_dir.empty()) std::filesystem::remove_all(m_dir, ignored);
}

bool PrivateSoundServer::writeStartScript() const {
    std::ofstream script(m_dir / "start.pa");
    script << "load-module module-null-sink sink_name=corvina_loop rate=48000\n"
           << "load-module module-native-protocol-unix socket=" << (m_dir / "pulse" / "native").string()
           << " auth-anonymous=1\n"
           << "set-default-sink corvina_loop\n"
           << "set-default-source corvina_loop.monitor\n";
    return static_cast<bool>(script.flush());
}

void PrivateSoundServer::fail(const std::string& what) {
    m_state = State::Failed;
    m_problem = what;
    if (m_dir.empty()) return;
    std::ifstream log(m_dir / "pulse.log");
    m_problem += ":\n" + std::string(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
}

}  // namespace soundtest
