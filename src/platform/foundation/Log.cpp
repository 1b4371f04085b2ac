/*
 * Writes log lines to stderr and to any active LogCapture, after replacing the values of
 * secret-looking keys. log() masks first, then appends the full masked line to each capture, and
 * only then decides whether stderr gets it, shortened if long. One global mutex covers the capture
 * list, the quiet flag and the written hook, while each capture guards its own lines with a second
 * mutex. log() takes the global one first and the capture's second; the capture's readers take
 * only their own.
 */
#include "platform/foundation/Log.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <mutex>

namespace platform {

// `mutex` guards `lines`, and `appended` wakes waitFor() whenever a line is added.
struct LogCapture::State {
    mutable std::mutex mutex;
    std::condition_variable appended;
    std::vector<std::string> lines;
};

namespace {
std::mutex g_captureMutex;
std::vector<LogCapture*> g_captures;
bool g_quiet = false;  // set while a non-echoing capture is active
std::function<void()> g_written;
}  // namespace

// Sizes are in bytes. The cut steps back while the first dropped byte is a UTF-8 continuation byte
// (10xxxxxx): if it would fall between the C3 and A9 of "é", it moves before C3 and the whole
// character is dropped.
std::string boundedLogLine(std::string_view line) {
    if (line.size() <= kLogLineBound) return std::string(line);
    size_t head = kLogLineHead;
    // Not inside a UTF-8 sequence.
    while (head > 0 && (static_cast<unsigned char>(line[head]) & 0xC0) == 0x80) --head;
    return fmt::format("{} … (cut: {} bytes in all)", line.substr(0, head), line.size());
}

// The whole call runs under g_captureMutex, which keeps lines from different threads in one order
// and keeps captures alive while they are appended to. The hook runs under it too, so it must not
// log, create or destroy a LogCapture, or set the hook.
void log(std::string_view raw) {
    const std::string masked = maskedLine(raw);
    const std::string_view line = masked;
    std::lock_guard<std::mutex> guard(g_captureMutex);
    for (LogCapture* c : g_captures) c->append(line);
    // A quiet line skips the hook as well as stderr, as nothing was written.
    if (g_quiet) return;
    if (line.size() <= kLogLineBound) {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    } else {
        const std::string bounded = boundedLogLine(line);
        std::fprintf(stderr, "%s\n", bounded.c_str());
    }
    if (g_written) {
        std::fflush(stderr);
        g_written();
    }
}

void setLogWrittenHook(std::function<void()> hook) {
    std::lock_guard<std::mutex> guard(g_captureMutex);
    g_written = std::move(hook);
}

std::string maskedSecret(bool present) { return present ? std::string(kMaskedSecret) : std::string("(null)"); }

namespace {
// The first list matches anywhere in the name, ignoring case, so "accessToken" and "user_passwd"
// both count. The second needs the whole name, so "mac" counts and "machine" does not.
bool secretName(std::string_view name) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (std::string_view word : {"pwd", "passw", "token", "secret"})
        if (lower.find(word) != std::string::npos) return true;
    // The device's identifiers, by their whole names (the hardware address, the advertising
    // and vendor identifiers, a digest of one): "mac" inside another word is no identifier.
    for (std::string_view id : {"mac", "ifa", "idfa", "idfv", "udid", "imei"})
        if (lower == id) return true;
    return false;
}
}  // namespace

namespace {
bool keyChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; }
bool endsValue(char c) { return std::string_view("&;# \t\r\n\"',<>)]}").find(c) != std::string_view::npos; }
}  // namespace

// Looks at each '=' or ':' and masks what follows when the word before it is a secret name. In
// `password: "a b", id=7` the key is `password`, the value runs from `a` to the closing quote, and
// `", id=7` is copied unchanged.
std::string maskedLine(std::string_view line) {
    std::string out;
    size_t copied = 0;  // line[0, copied) is in `out`
    for (size_t sep = line.find_first_of("=:"); sep != std::string_view::npos;
         sep = line.find_first_of("=:", sep + 1)) {
        // The key: word characters just before the separator, past spaces and a closing quote.
        size_t keyEnd = sep;
        while (keyEnd > 0 && line[keyEnd - 1] == ' ') --keyEnd;
        // Lets JSON keys match: in `"token":"x"` a quote stands between the name and the colon.
        if (keyEnd > 0 && line[keyEnd - 1] == '"') --keyEnd;
        size_t keyStart = keyEnd;
        while (keyStart > 0 && keyChar(line[keyStart - 1])) --keyStart;
        if (keyStart == keyEnd || !secretName(line.substr(keyStart, keyEnd - keyStart))) continue;
        // The value: past spaces and an opening quote, up to a delimiter.
        size_t valueStart = sep + 1;
        while (valueStart < line.size() && line[valueStart] == ' ') ++valueStart;
        // A quoted value runs to the next quote, so spaces and commas inside it are masked too; an
        // unquoted one stops at the first character endsValue() accepts.
        const bool quoted = valueStart < line.size() && line[valueStart] == '"';
        if (quoted) ++valueStart;
        size_t valueEnd = valueStart;
        while (valueEnd < line.size() && (quoted ? line[valueEnd] != '"' : !endsValue(line[valueEnd]))) ++valueEnd;
        const std::string_view value = line.substr(valueStart, valueEnd - valueStart);
        if (value.empty() || value == kMaskedSecret || valueStart < copied) continue;
        out.append(line.substr(copied, valueStart - copied));
        out.append(kMaskedSecret);
        copied = valueEnd;
        // The loop searches from `sep` + 1, which is now the end of the value, so separators
        // inside it are not taken for new ones. For `token=ab=cd` the value is bytes 6 to 10,
        // `sep` becomes 10 and the search resumes at 11.
        sep = valueEnd == 0 ? 0 : valueEnd - 1;
    }
    out.append(line.substr(copied));
    return out;
}

// Masks only parameters after the first '?'; the part before it is copied as it is.
// `/a?user=x&token=y#z` keeps `user=x`, the '&' and `#z`, and only `y` is replaced.
std::string maskedAddress(std::string_view address) {
    const size_t query = address.find('?');
    if (query == std::string_view::npos) return std::string(address);
    std::string out(address.substr(0, query + 1));
    size_t at = query + 1;
    // `at` may equal the size when the address ends in '?' or a delimiter: the last parameter is
    // then empty and the loop ends at the break below.
    while (at <= address.size()) {
        // One parameter runs to the next '&', ';' or '#'.
        size_t end = address.find_first_of("&;#", at);
        if (end == std::string_view::npos) end = address.size();
        const std::string_view pair = address.substr(at, end - at);
        const size_t equals = pair.find('=');
        // A parameter with an empty value, such as `token=`, is left alone, so the log still shows
        // that nothing was sent.
        if (equals != std::string_view::npos && equals + 1 < pair.size() && secretName(pair.substr(0, equals))) {
            out.append(pair.substr(0, equals + 1));
            out.append(kMaskedSecret);
        } else {
            out.append(pair);
        }
        if (end == address.size()) break;
        out.push_back(address[end]);
        at = end + 1;
    }
    return out;
}

LogCapture::LogCapture(bool echo) : m_echo(echo), m_state(new State) {
    std::lock_guard<std::mutex> guard(g_captureMutex);
    g_captures.push_back(this);
    // One capture that does not echo silences stderr for all. The destructor works this out
    // afresh, since another such capture may still be active.
    g_quiet = std::any_of(g_captures.begin(), g_captures.end(), [](LogCapture* c) { return !c->m_echo; });
}

LogCapture::~LogCapture() {
    {
        std::lock_guard<std::mutex> guard(g_captureMutex);
        g_captures.erase(std::remove(g_captures.begin(), g_captures.end(), this), g_captures.end());
        g_quiet = std::any_of(g_captures.begin(), g_captures.end(), [](LogCapture* c) { return !c->m_echo; });
    }
    // Safe only after the removal above: log() appends while holding g_captureMutex, so by now it
    // can no longer reach this capture.
    delete m_state;
}

void LogCapture::append(std::string_view line) {
    std::lock_guard<std::mutex> guard(m_state->mutex);
    m_state->lines.emplace_back(line);
    m_state->appended.notify_all();
}

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard<std::mutex> guard(m_state->mutex);
    // Returns a copy, made under the lock, so the caller can walk it while other threads go on
    // logging.
    return m_state->lines;
}

bool LogCapture::contains(std::string_view text) const { return count(text) > 0; }

// Counts lines, not occurrences: a line that holds the text twice counts once.
size_t LogCapture::count(std::string_view text) const {
    std::lock_guard<std::mutex> guard(m_state->mutex);
    return static_cast<size_t>(std::count_if(m_state->lines.begin(), m_state->lines.end(),
                                             [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

// Lines already captured count, so a line logged before the call is not missed. The wait releases
// the mutex, which lets append() add lines meanwhile; false means `bound` passed without a match.
bool LogCapture::waitFor(std::string_view text, std::chrono::nanoseconds bound) const {
    std::unique_lock<std::mutex> lock(m_state->mutex);
    return m_state->appended.wait_for(lock, bound, [&] {
        return std::any_of(m_state->lines.begin(), m_state->lines.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    });
}

// Lets a test reuse the capture: contains(), count() and waitFor() then see only lines logged
// afterwards.
void LogCapture::clear() {
    std::lock_guard<std::mutex> guard(m_state->mutex);
    m_state->lines.clear();
}

}  // namespace platform
