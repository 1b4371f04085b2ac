#include "app/Interrupts.h"

#include "platform/foundation/RunLoop.h"

#include <pthread.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace {

pthread_t g_watcher;
// Set by closeWindow() before it sends its SIGTERM.
std::atomic<bool> g_windowClosing{false};

// Threads that libraries started before main (JavaScriptCore's) do not block the signals: one
// that lands there is passed on to the watcher.
void passOn(int signal) { pthread_kill(g_watcher, signal); }

void handle(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

}  // namespace

Interrupts::Interrupts() {
    sigemptyset(&m_set);
    sigaddset(&m_set, SIGINT);
    sigaddset(&m_set, SIGTERM);
    sigaddset(&m_set, SIGUSR2);
    pthread_sigmask(SIG_BLOCK, &m_set, nullptr);
    platform::RunLoop::main();  // made on this, the main thread, before the watcher can ask for it
    m_watcher = std::thread([this] { watch(); });
    g_watcher = m_watcher.native_handle();
    handle(SIGINT, passOn);
    handle(SIGTERM, passOn);
    handle(SIGUSR2, passOn);
}

Interrupts::~Interrupts() {
    handle(SIGINT, SIG_DFL);
    handle(SIGTERM, SIG_DFL);
    handle(SIGUSR2, SIG_IGN);
    // By now the program has wound down: whatever signal the watcher sees next (this one, or
    // one from outside that came first) ends its watch.
    m_closing = true;
    pthread_kill(m_watcher.native_handle(), SIGTERM);
    m_watcher.join();
}

void Interrupts::closeWindow() {
    g_windowClosing = true;
    ::kill(::getpid(), SIGTERM);
}

void Interrupts::quitAtOnce(const char* why, int signal) {
    [[maybe_unused]] const ssize_t n = ::write(STDOUT_FILENO, why, std::strlen(why));
    ::_exit(128 + signal);
}

void Interrupts::watch() {
    for (;;) {
        siginfo_t info{};
        int got;
        if (m_signal.load() == 0) {
            got = sigwaitinfo(&m_set, &info);
        } else {
            // Wound down by now, or ended here: the bound runs from the first signal.
            const auto bound =
                std::chrono::duration_cast<std::chrono::nanoseconds>(windDownBound(m_signal.load())).count();
            const timespec wait{static_cast<time_t>(bound / 1'000'000'000), static_cast<long>(bound % 1'000'000'000)};
            got = sigtimedwait(&m_set, &info, &wait);
            if (got < 0 && errno == EAGAIN && !m_closing)
                quitAtOnce("corvina: did not wind down in time; quitting at once\n", m_signal.load());
        }
        if (got < 0) continue;  // EINTR
        if (m_closing) return;
        if (got == SIGUSR2) {
            ++m_inspections;
            platform::RunLoop::main().wakeUp();
            continue;
        }
        // The first signal's cause is known before the signal is seen by the program.
        if (m_signal.load() == 0 && got == SIGTERM && g_windowClosing.load()) m_windowClosed = true;
        int expected = 0;
        if (!m_signal.compare_exchange_strong(expected, got))
            quitAtOnce("corvina: interrupted again; quitting at once\n", got);
        // The stop runs inside whatever run of the main loop comes next, so it cannot fall
        // between two runs; the wake gets a waiting predicate checked again.
        auto& loop = platform::RunLoop::main();
        loop.perform([] { platform::RunLoop::main().stop(); });
        loop.wakeUp();
    }
}

const char* Interrupts::name(int signal) {
    switch (signal) {
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
        default: return "a signal";
    }
}
