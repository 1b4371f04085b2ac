/*
 * Holds the queued answers, flags and call log that the service clients share, all behind one
 * mutex. A client records what it was asked and then takes the first queued answer for its service
 * and key. While the script is disabled, recording does nothing, answers come back empty and flags
 * give their fallback, but answers and flags can already be stored for later.
 */
#include "platform/services/ServiceScript.h"

#include <algorithm>

namespace platform::services {

ServiceScript& ServiceScript::shared() {
    // Allocated once and never deleted, so the script stays usable while other static objects are
    // being destroyed at exit.
    static auto* script = new ServiceScript();
    return *script;
}

bool ServiceScript::enabled() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_enabled;
}

void ServiceScript::setEnabled(bool enabled) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_enabled = enabled;
}

void ServiceScript::reset() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_enabled = false;
    m_answers.clear();
    m_flags.clear();
    m_calls.clear();
}

void ServiceScript::push(std::string_view service, std::string_view key, Value answer, bool sticky) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answers.push_back(Answer{std::string(service), std::string(key), std::move(answer), sticky});
}

std::optional<Value> ServiceScript::take(std::string_view service, std::string_view key) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_enabled) return std::nullopt;
    auto it = std::find_if(m_answers.begin(), m_answers.end(),
                           [&](const Answer& a) { return a.service == service && a.key == key; });
    if (it == m_answers.end()) return std::nullopt;
    // Copied before the erase below, which invalidates the iterator.
    Value v = it->value;
    // A sticky answer stays only while no later one with the same service and key is queued. With
    // sticky A and then sticky B, the first take returns A and removes it, and each following take
    // returns B.
    const bool last = std::none_of(std::next(it), m_answers.end(),
                                   [&](const Answer& a) { return a.service == service && a.key == key; });
    if (!(it->sticky && last)) m_answers.erase(it);
    return v;
}

bool ServiceScript::hasAnswer(std::string_view service, std::string_view key) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_enabled && std::any_of(m_answers.begin(), m_answers.end(),
                                    [&](const Answer& a) { return a.service == service && a.key == key; });
}

void ServiceScript::setFlag(std::string_view service, std::string_view flag, bool value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Overwriting a match keeps one entry per service and flag, so the first hit in flag() is the
    // current value.
    for (auto& f : m_flags) {
        if (f.service == service && f.name == flag) {
            f.value = value;
            return;
        }
    }
    m_flags.push_back(Flag{std::string(service), std::string(flag), value});
}

bool ServiceScript::flag(std::string_view service, std::string_view flag, bool fallback) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_enabled) return fallback;
    for (const auto& f : m_flags) {
        if (f.service == service && f.name == flag) return f.value;
    }
    return fallback;
}

void ServiceScript::record(std::string_view service, std::string_view operation, Value arguments) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_enabled) return;
    m_calls.push_back(ServiceCall{std::string(service), std::string(operation), std::move(arguments)});
}

std::vector<ServiceCall> ServiceScript::calls() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
}

std::vector<ServiceCall> ServiceScript::calls(std::string_view service) const {
    std::vector<ServiceCall> out;
    // calls() locks and returns a copy, so its elements can be moved out without touching the log.
    // Don't lock here as well: the mutex is not recursive.
    for (auto& c : calls()) {
        if (c.service == service) out.push_back(std::move(c));
    }
    return out;
}

std::vector<ServiceCall> ServiceScript::calls(std::string_view service, std::string_view operation) const {
    std::vector<ServiceCall> out;
    for (auto& c : calls()) {
        if (c.service == service && c.operation == operation) out.push_back(std::move(c));
    }
    return out;
}

bool ServiceScript::wasCalled(std::string_view service, std::string_view operation) const {
    return !calls(service, operation).empty();
}

void ServiceScript::clearCalls() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Answers, flags and the enabled state stay, unlike after reset().
    m_calls.clear();
}

}  // namespace platform::services
