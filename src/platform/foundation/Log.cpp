#include "platform/foundation/Log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace platform {

struct LogCapture::State {
    mutable std::mutex mutex;
    std::vector<std::string> lines;
};

namespace {
std::mutex g_captureMutex;
std::vector<LogCapture*> g_captures;
bool g_quiet = false;  // set while a non-echoing capture is active
}  // namespace

void log(std::string_view line) {
    std::lock_guard<std::mutex> guard(g_captureMutex);
    for (LogCapture* c : g_captures) c->append(line);
    if (!g_quiet) std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

LogCapture::LogCapture(bool echo) : m_echo(echo), m_state(new State) {
    std::lock_guard<std::mutex> guard(g_captureMutex);
    g_captures.push_back(this);
    g_quiet = std::any_of(g_captures.begin(), g_captures.end(), [](LogCapture* c) { return !c->m_echo; });
}

LogCapture::~LogCapture() {
    {
        std::lock_guard<std::mutex> guard(g_captureMutex);
        g_captures.erase(std::remove(g_captures.begin(), g_captures.end(), this), g_captures.end());
        g_quiet = std::any_of(g_captures.begin(), g_captures.end(), [](LogCapture* c) { return !c->m_echo; });
    }
    delete m_state;
}

void LogCapture::append(std::string_view line) {
    std::lock_guard<std::mutex> guard(m_state->mutex);
    m_state->lines.emplace_back(line);
}

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard<std::mutex> guard(m_state->mutex);
    return m_state->lines;
}

bool LogCapture::contains(std::string_view text) const { return count(text) > 0; }

size_t LogCapture::count(std::string_view text) const {
    std::lock_guard<std::mutex> guard(m_state->mutex);
    return static_cast<size_t>(std::count_if(m_state->lines.begin(), m_state->lines.end(), [&](const std::string& l) {
        return l.find(text) != std::string::npos;
    }));
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> guard(m_state->mutex);
    m_state->lines.clear();
}

}  // namespace platform
