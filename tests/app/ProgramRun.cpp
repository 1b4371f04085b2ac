/*
 * Starts a child program, gathers what it writes and reports how it ended. The environment is the
 * caller's own with the run's entries laid over it, and each output stream gets a pipe. One loop
 * polls both pipes until both reach end of file or the time bound passes, handing over complete
 * lines of standard output on the way. Only after that is the child reaped, so its pid stays valid
 * during every line callback.
 */
#include "ProgramRun.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>

extern char** environ;

namespace apptest {

std::filesystem::path program() { return CORVINA_PROGRAM; }

std::map<std::string, std::string> boxedEnvironment(const std::filesystem::path& home,
                                                    const std::filesystem::path& tmp) {
    // The empty value makes run() drop an inherited CORVINA_HOME, instead of passing on an empty
    // one.
    std::map<std::string, std::string> env{{"CORVINA_HOME", ""},
                                           {"HOME", home.string()},
                                           {"http_proxy", "http://127.0.0.1:9/"},
                                           {"https_proxy", "http://127.0.0.1:9/"},
                                           {"no_proxy", "127.0.0.1"}};
    if (!tmp.empty()) env["TMPDIR"] = tmp.string();
    return env;
}

ProgramResult ProgramRun::run() const {
    ProgramResult result;
    std::map<std::string, std::string> vars;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        const size_t eq = entry.find('=');
        if (eq != std::string::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    // Without a display, as in CI, whatever the developer's desktop: the desktop tests show the
    // program in a window of their own.
    vars.erase("DISPLAY");
    vars.erase("WAYLAND_DISPLAY");
    // Applied after the erasures above, so a run that names DISPLAY in its own env still gets it.
    for (const auto& [name, value] : env) {
        if (value.empty())
            vars.erase(name);
        else
            vars[name] = value;
    }
    std::vector<std::string> envText;
    for (const auto& [name, value] : vars) envText.push_back(name + "=" + value);
    std::vector<char*> envp;
    // The pointers refer into envText, which must be complete before they are taken and outlive
    // the spawn.
    for (auto& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);

    std::vector<std::string> args{program().string()};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int outPipe[2];
    int errPipe[2];
    // Close-on-exec keeps the original descriptors out of the child; the copies dup2 makes on 1
    // and 2 lose that flag and stay open.
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // A child of its own with the signals a shell would give it.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGPIPE);
    // A signal mask and ignored signals survive exec, so both are reset, or a SIGINT sent by a
    // test might have no effect.
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    if (!workingDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str());
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    // posix_spawn returns its error number. The result keeps exited false and status -1, with the
    // reason in err.
    if (spawned != 0) {
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        result.err = std::string("cannot start the program: ") + std::strerror(spawned);
        return result;
    }

    const auto deadline = std::chrono::steady_clock::now() + bound;
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    size_t lineStart = 0;
    bool timedOut = false;
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        const int ready = ::poll(fds, 2, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        // A poll that times out goes back to the deadline check, which ends the loop.
        if (ready <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ::close(fds[i].fd);
                // poll skips negative descriptors, and the loop ends once both are -1.
                fds[i].fd = -1;
                continue;
            }
            (i == 0 ? result.out : result.err).append(buffer, static_cast<size_t>(n));
            if (i == 0 && onOutLine) {
                // lineStart outlives each read: "ab\ncd" hands over "ab" and leaves it at 3, then
                // "e\n" completes "cde". A last line without a newline reaches only result.out.
                for (size_t end; (end = result.out.find('\n', lineStart)) != std::string::npos; lineStart = end + 1)
                    onOutLine(result.out.substr(lineStart, end - lineStart), pid);
            }
        }
    }
    for (const pollfd& p : fds)
        if (p.fd >= 0) ::close(p.fd);
    if (timedOut) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by its own signal still counts as exited: SIGSEGV (11) gives status 139.
    result.exited = !timedOut;
    if (WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.status = 128 + WTERMSIG(status);
    return result;
}

}  // namespace apptest
