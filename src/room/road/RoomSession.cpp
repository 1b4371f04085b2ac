#include "room/road/RoomSession.h"

#include <memory>
#include <mutex>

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

}  // namespace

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
