#pragma once
// Plain console logging, one line per call, no levels. Tests capture the lines.

#include <fmt/format.h>

#include <chrono>
#include <functional>

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Writes one line to standard error (and to every active capture). A line longer than
// kLogLineBound bytes (a whole web reply, say) goes to standard error cut to its first
// kLogLineHead bytes and its size; captures get it whole.
void log(std::string_view line);

inline constexpr size_t kLogLineBound = 1000;
inline constexpr size_t kLogLineHead = 300;
// `line` as log() writes it to standard error.
std::string boundedLogLine(std::string_view line);

// Called after each line log() writes to standard error, under log()'s lock (so never for two
// lines at once): the owner of the log file may rotate it there. nullptr removes it; the call
// returns once a line being written has passed the hook.
void setLogWrittenHook(std::function<void()> hook);

template <typename... Args>
void logf(fmt::format_string<Args...> format, Args&&... args) {
    log(fmt::format(format, std::forward<Args>(args)...));
}

// What a log line shows in place of a secret (a password, a digest of one, a token).
inline constexpr std::string_view kMaskedSecret = "******";

// kMaskedSecret for a secret that is there, "(null)" for none: a line may say whether a
// secret was given, never what it is.
std::string maskedSecret(bool present);

// `address` for a log line: the value of every parameter after the '?' whose name speaks of
// a secret (contains "pwd", "passw", "token" or "secret", in any case) or names one of the
// device's identifiers ("mac", "ifa", "idfa", "idfv", "udid" or "imei", in any case) is
// kMaskedSecret. The rest stays as it is.
std::string maskedAddress(std::string_view address);

// `line` with the value after every secret-named key masked: `pwd=…`, `password: …`,
// `"token":"…"`, `DeviceToken = …`, `mac=…` (a key as maskedAddress() names them, then '='
// or ':'). log() passes every line through it, so a secret that reaches a log call by way of
// an address, a page or a message never reaches a log line.
std::string maskedLine(std::string_view line);

// Collects every line logged, from any thread, while it lives. Captures nest.
class LogCapture {
public:
    explicit LogCapture(bool echo = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const;
    bool contains(std::string_view text) const;  // any line containing `text`
    size_t count(std::string_view text) const;
    // Waits until a line containing `text` is there, `bound` at most (real time, whatever
    // clock is installed); whether one is.
    bool waitFor(std::string_view text, std::chrono::nanoseconds bound) const;
    void clear();

private:
    friend void log(std::string_view line);
    void append(std::string_view line);
    bool m_echo;
    struct State;
    State* m_state;
};

}  // namespace platform
