/*
 * Keeps an immutable list of observers for each observed name and calls them on the thread that
 * posts. Adding or removing builds a new list under the mutex and swaps it in; post() takes the
 * mutex just long enough to copy the list's pointer, then calls out unlocked, so a callback may
 * itself add, remove or post. Because a delivery may hold an older list, removal also sets a flag
 * on the observer, which post() checks before each call.
 */
#include "platform/foundation/NotificationCenter.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/TurnWatch.h"

#include <atomic>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

struct Observer {
    NotificationCenter::Token token;
    std::string name;
    const void* sender;
    const void* owner;
    NotificationCenter::Callback callback;
    NotificationCenter::Where where;
    // Set once and never cleared. Atomic since post() reads it without the mutex; the other fields
    // do not change after registration.
    std::atomic<bool> removed{false};
};

// The observers of one name, in registration order. Replaced (never changed) on every
// add or remove, so a delivery walks a snapshot without holding the lock.
using ObserverList = std::vector<std::shared_ptr<Observer>>;

// Lets byName.find() take a string_view without building a std::string; a string_view hashes the
// same as a string with the same characters.
struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

}  // namespace

struct NotificationCenter::State {
    mutable std::mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<const ObserverList>, NameHash, std::equal_to<>> byName;
    // Starts at 1 so that 0 can stand for no observer.
    Token nextToken = 1;
    size_t count = 0;

    // Removes the observers of `name` matching `pred`. Caller holds `mutex`.
    template <typename Pred>
    void removeFrom(
        std::unordered_map<std::string, std::shared_ptr<const ObserverList>, NameHash, std::equal_to<>>::iterator it,
        Pred pred) {
        auto kept = std::make_shared<ObserverList>();
        kept->reserve(it->second->size());
        for (const auto& o : *it->second) {
            if (pred(*o)) {
                o->removed.store(true, std::memory_order_release);
                --count;
            } else {
                kept->push_back(o);
            }
        }
        // Nothing matched: the current list stays. Otherwise, removing 2 from [1, 2, 3] installs
        // [1, 3], while a post still walking the old list skips 2 by its flag.
        if (kept->size() == it->second->size()) return;
        if (kept->empty()) {
            // Invalidates `it`, so callers must not use it afterwards.
            byName.erase(it);
        } else {
            it->second = std::move(kept);
        }
    }
};

NotificationCenter::NotificationCenter() : m_state(std::make_unique<State>()) {}
NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter() {
    static auto* center = new NotificationCenter();  // never destroyed: posts may come late in exit
    return *center;
}

NotificationCenter::Token NotificationCenter::addObserver(std::string name, const void* sender, const void* owner,
                                                          Callback callback, const Where& where) {
    if (name.empty() || !callback) {
        log("NotificationCenter: observer without a name or callback ignored");
        return 0;
    }
    State& s = *m_state;
    std::lock_guard<std::mutex> guard(s.mutex);
    auto observer = std::make_shared<Observer>();
    observer->token = s.nextToken++;
    observer->name = name;
    observer->sender = sender;
    observer->owner = owner;
    observer->callback = std::move(callback);
    observer->where = where;
    // A name without observers gets a null slot here, hence the check when copying.
    auto& slot = s.byName[std::move(name)];
    auto list = slot ? std::make_shared<ObserverList>(*slot) : std::make_shared<ObserverList>();
    list->push_back(observer);
    slot = std::move(list);
    ++s.count;
    return observer->token;
}

void NotificationCenter::removeObserver(Token token) {
    if (token == 0) return;
    State& s = *m_state;
    std::lock_guard<std::mutex> guard(s.mutex);
    for (auto it = s.byName.begin(); it != s.byName.end(); ++it) {
        for (const auto& o : *it->second) {
            if (o->token == token) {
                s.removeFrom(it, [token](const Observer& x) { return x.token == token; });
                return;
            }
        }
    }
}

void NotificationCenter::removeObserversOf(const void* owner) {
    // A null owner means ungrouped, so it must not match the observers added without one.
    if (owner == nullptr) return;
    State& s = *m_state;
    std::lock_guard<std::mutex> guard(s.mutex);
    for (auto it = s.byName.begin(); it != s.byName.end();) {
        // Taken before removeFrom(), which may erase the entry `it` points to; erasing from an
        // unordered_map leaves other iterators valid.
        auto next = std::next(it);
        s.removeFrom(it, [owner](const Observer& x) { return x.owner == owner; });
        it = next;
    }
}

void NotificationCenter::removeObserversOf(const void* owner, std::string_view name) {
    if (owner == nullptr) return;
    State& s = *m_state;
    std::lock_guard<std::mutex> guard(s.mutex);
    auto it = s.byName.find(name);
    if (it != s.byName.end()) s.removeFrom(it, [owner](const Observer& x) { return x.owner == owner; });
}

void NotificationCenter::post(const Notification& notification) {
    std::shared_ptr<const ObserverList> list;
    {
        std::lock_guard<std::mutex> guard(m_state->mutex);
        auto it = m_state->byName.find(std::string_view(notification.name));
        if (it == m_state->byName.end()) return;
        // Shares ownership, so the list and its observers outlive a removal during the delivery.
        // An observer added meanwhile is not in it and waits for the next post.
        list = it->second;
    }
    for (const auto& o : *list) {
        if (o->removed.load(std::memory_order_acquire)) continue;
        if (o->sender != nullptr && o->sender != notification.sender) continue;
        const TurnWatch::Work work("notification", o->where, notification.name.c_str());
        o->callback(notification);
    }
}

size_t NotificationCenter::observerCount() const {
    std::lock_guard<std::mutex> guard(m_state->mutex);
    return m_state->count;
}

}  // namespace platform
