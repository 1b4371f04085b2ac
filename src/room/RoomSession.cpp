#include "room/RoomSession.h"

#include <memory>
#include <mutex>
#include <vector>

namespace {

struct CurrentSlot {
    std::mutex mutex;
    std::shared_ptr<RoomSession> session = std::make_shared<RoomSession>();
};

// Lives for the whole run: asked from workers until the program ends.
CurrentSlot& slot() {
    static auto* current = new CurrentSlot;
    return *current;
}

// The room data locks of sessions that went before their room was left. The room client was
// handed the lock and may still hold it, so it is never deleted here: it stays reachable for the
// rest of the run, as it did when the lock was a global of its own.
struct KeptLocks {
    std::mutex mutex;
    std::vector<std::unique_ptr<CMutex>> locks;
};

KeptLocks& keptLocks() {
    static auto* kept = new KeptLocks;
    return *kept;
}

}  // namespace

RoomSession::~RoomSession() {
    if (CMutex* lock = roomDataMutex.exchange(nullptr)) {
        auto& kept = keptLocks();
        std::lock_guard guard(kept.mutex);
        kept.locks.emplace_back(lock);
    }
}

std::shared_ptr<RoomSession> RoomSession::current() {
    auto& s = slot();
    std::lock_guard lock(s.mutex);
    return s.session;
}

void RoomSession::makeCurrent(std::shared_ptr<RoomSession> session) {
    if (!session) return;
    auto& s = slot();
    {
        std::lock_guard lock(s.mutex);
        std::swap(s.session, session);
    }
    // `session` holds the one replaced now: it is let go here, after the lock.
}

void RoomSession::release(const RoomSession* session) {
    // Declared before the lock, so the session replaced goes after the lock is given back.
    auto fresh = std::make_shared<RoomSession>();
    auto& s = slot();
    std::lock_guard lock(s.mutex);
    if (s.session.get() == session) std::swap(s.session, fresh);
}
