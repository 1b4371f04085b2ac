#include "app/Console.h"

#include "platform/foundation/Log.h"

#include <fstream>
#include <mutex>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

void writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
}

}  // namespace

Console::~Console() { closeLog(); }

bool Console::openLog(const std::filesystem::path& file, bool verbose, std::string& error) {
    closeLog();
    // The log may carry what only the user should read: private, also when an earlier run left
    // it open to others; never written through a link that points out of the data root.
    std::string why;
    if (!m_log.open(file, why)) {
        error = "cannot open the log file " + file.string() + ": " + why;
        return false;
    }
    const int log = m_log.fd();
    const int console = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    int pipeEnds[2] = {-1, -1};
    int stopEnds[2] = {-1, -1};
    if (console < 0 || (verbose && (::pipe2(pipeEnds, O_CLOEXEC) != 0 || ::pipe2(stopEnds, O_CLOEXEC) != 0))) {
        error = std::string("cannot redirect standard error: ") + std::strerror(errno);
        for (int fd : {console, pipeEnds[0], pipeEnds[1], stopEnds[0], stopEnds[1]})
            if (fd >= 0) ::close(fd);
        m_log.close();
        return false;
    }
    std::fflush(stderr);
    m_console = console;
    if (verbose) {
        ::dup2(pipeEnds[1], STDERR_FILENO);
        ::close(pipeEnds[1]);
        m_stopMirror = stopEnds[1];
        m_mirror = std::thread([this, from = pipeEnds[0], stop = stopEnds[0]] { mirror(from, stop); });
    } else {
        ::dup2(log, STDERR_FILENO);
        // A full log is rotated after one of the program's lines; what the libraries write in
        // between lands in the file standard error points at.
        platform::setLogWrittenHook([this] {
            if (m_log.rotateIfFull()) ::dup2(m_log.fd(), STDERR_FILENO);
        });
    }
    return true;
}

void Console::mirror(int from, int stop) {
    char buffer[4096];
    pollfd fds[2] = {{from, POLLIN, 0}, {stop, POLLIN, 0}};
    bool stopping = false;
    for (;;) {
        if (!stopping && ::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (!stopping && (fds[1].revents & (POLLIN | POLLHUP)) != 0) {
            // What is in the pipe now is the rest of ours: read it without waiting for its end.
            stopping = true;
            ::fcntl(from, F_SETFL, ::fcntl(from, F_GETFL) | O_NONBLOCK);
        }
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        writeAll(m_log.fd(), buffer, static_cast<size_t>(n));
        m_log.rotateIfFull();
        writeAll(m_console, buffer, static_cast<size_t>(n));
    }
    ::close(from);
    ::close(stop);
}

void Console::closeLog() {
    if (m_console < 0) return;
    platform::setLogWrittenHook(nullptr);
    std::fflush(stderr);
    // Child processes (the browser engine's) may hold the mirror's pipe open after standard
    // error lets go of it: the mirror reads what is there, then stops without its end.
    ::dup2(m_console, STDERR_FILENO);
    if (m_stopMirror >= 0) {
        ::close(m_stopMirror);
        m_stopMirror = -1;
    }
    if (m_mirror.joinable()) m_mirror.join();
    ::close(m_console);
    m_log.close();
    m_console = -1;
}

namespace {

struct Transcript {
    std::mutex mutex;
    std::ofstream file;
    int perStep = 0;
    int shown = 0;
};

Transcript& transcript() {
    static Transcript t;
    return t;
}

}  // namespace

void Console::say(std::string_view line) {
    auto& t = transcript();
    std::lock_guard lock(t.mutex);
    if (t.file.is_open()) {
        t.file << line << '\n';
        t.file.flush();
    }
    if (t.perStep > 0 && t.shown++ >= t.perStep) return;
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

bool Console::keepTranscript(const std::filesystem::path& file, std::string& error) {
    auto& t = transcript();
    std::lock_guard lock(t.mutex);
    if (t.file.is_open()) t.file.close();
    if (file.empty()) return true;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    t.file.open(file, std::ios::trunc);
    if (!t.file) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

void Console::limitStepLines(int perStep) {
    auto& t = transcript();
    std::lock_guard lock(t.mutex);
    t.perStep = perStep;
    t.shown = 0;
}

void Console::beginStep() {
    auto& t = transcript();
    std::lock_guard lock(t.mutex);
    t.shown = 0;
}

void Console::warn(std::string_view line) const {
    std::string text(line);
    text += '\n';
    writeAll(m_console >= 0 ? m_console : STDERR_FILENO, text.data(), text.size());
}
