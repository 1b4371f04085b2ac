#pragma once
// The one global client behind a set of flat functions (RoomSocket_, LoginSocket_,
// OffChatSocket_). A call takes a reference to the current client under a short pointer lock
// and runs on it outside that lock, so a call racing with Uninit either runs on the old client
// (which stays alive until the call returns) or finds no client. Replacing and retiring run one
// at a time with the calls that must not meet them (connecting); the old client is stopped
// outside the pointer lock: its reports end and its receive thread is joined before Uninit
// returns, so these must not run on that receive thread (from inside the callback). The
// program's end retires the client of every holder that has made one; given an `abandon`, it
// first abandons the connect under way (which would hold the retiring for the whole connect
// time-out), and that of every client made while it ends.

#include "platform/foundation/ProgramEnd.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

template <typename Client>
class ClientHolder {
public:
    // `stop` ends the old client's reports and waits for its receive thread; `abandon` makes a
    // connect of the client under way, or to come, fail at once (from any thread).
    constexpr explicit ClientHolder(void (*stop)(Client&), void (*abandon)(Client&) = nullptr)
        : m_stop(stop), m_abandon(abandon) {}
    ~ClientHolder() {
        if (m_endToken != 0) platform::ProgramEnd::withdraw(m_endToken);
    }
    ClientHolder(const ClientHolder&) = delete;
    ClientHolder& operator=(const ClientHolder&) = delete;

    // Retires the current client, if any, then makes a new one.
    void replace() {
        std::call_once(m_enrolled, [this] {
            m_endToken = platform::ProgramEnd::enrol(platform::ProgramEnd::Stage::Connections, [this] { end(); });
        });
        std::lock_guard life(m_lifeLock);
        retireLocked();
        auto fresh = std::make_shared<Client>();
        std::lock_guard lock(m_pointerLock);
        if (m_ending && m_abandon != nullptr) m_abandon(*fresh);
        m_client = std::move(fresh);
    }

    // Abandons the current client's connect under way, if any, without waiting for it; the
    // client stays.
    void abandonConnect() {
        std::lock_guard lock(m_pointerLock);
        if (m_client && m_abandon != nullptr) m_abandon(*m_client);
    }

    // Takes the current client out and stops it; the object itself goes with the last call
    // still running on it. False when there was none.
    bool retire() {
        std::lock_guard life(m_lifeLock);
        return retireLocked();
    }

    // `action(Client&)` on the current client, or `noClient` without one.
    template <typename Result, typename Action>
    Result call(Result noClient, Action&& action) const {
        const std::shared_ptr<Client> client = current();
        if (!client) return noClient;
        return std::forward<Action>(action)(*client);
    }

    // The same, one at a time with replace() and retire().
    template <typename Result, typename Action>
    Result callExclusive(Result noClient, Action&& action) {
        std::lock_guard life(m_lifeLock);
        return call(std::move(noClient), std::forward<Action>(action));
    }

    bool empty() const { return current() == nullptr; }

private:
    std::shared_ptr<Client> current() const {
        std::lock_guard lock(m_pointerLock);
        return m_client;
    }

    // The program's end: no connect holds the retiring.
    void end() {
        {
            std::lock_guard lock(m_pointerLock);
            m_ending = true;
            if (m_client && m_abandon != nullptr) m_abandon(*m_client);
        }
        retire();
        std::lock_guard lock(m_pointerLock);
        m_ending = false;
    }

    bool retireLocked() {
        std::shared_ptr<Client> old;
        {
            std::lock_guard lock(m_pointerLock);
            old.swap(m_client);
        }
        if (!old) return false;
        m_stop(*old);
        return true;
    }

    void (*const m_stop)(Client&);
    void (*const m_abandon)(Client&);
    std::mutex m_lifeLock;             // replace, retire and exclusive calls, one at a time
    mutable std::mutex m_pointerLock;  // held only to copy or swap the pointer, or to abandon
    std::shared_ptr<Client> m_client;
    bool m_ending = false;  // guarded by m_pointerLock: the program's end is retiring
    std::once_flag m_enrolled;
    uint64_t m_endToken = 0;  // set once, under m_enrolled
};
