#pragma once
// Named notifications delivered synchronously on the posting thread, to the observers of
// that name in the order they registered.
//
// The notification's object is a std::any, so it can carry a text, a Value, a model or a
// shared object: read it with n.objectAs<T>() (nullptr when it holds another type). When
// the object is a pointer or a std::shared_ptr, its address is also the notification's
// sender, which observers may filter on:
//
//   auto& nc = NotificationCenter::defaultCenter();
//   auto token = nc.addObserver("RoomChanged", this, [this](const Notification& n) {
//       if (auto room = n.objectAs<std::shared_ptr<Room>>()) show(*room);
//   });
//   nc.post("RoomChanged", room);                      // room: std::shared_ptr<Room>
//   nc.post("PostMessage", {}, Value(...userInfo...));
//   nc.removeObserver(token);  // or nc.removeObserversOf(this)
//
// Observers may be added and removed from any thread, also from within a delivery: an
// observer removed during a delivery and not yet called is not called. Removal does not
// wait for a callback already running on another thread.

#include "platform/foundation/Value.h"

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>
#include <type_traits>

namespace platform {

struct Notification {
    std::string name;
    std::any object;
    const void* sender = nullptr;  // address of the object when it is a pointer or shared_ptr
    Value userInfo;

    template <typename T>
    const T* objectAs() const {
        return std::any_cast<T>(&object);
    }
};

class NotificationCenter {
public:
    using Callback = std::function<void(const Notification&)>;
    using Token = uint64_t;  // 0 is never a valid token
    // Where an observer was added: the main loop's turn watch names its calls after it.
    using Where = std::source_location;

    static NotificationCenter& defaultCenter();

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // Observes `name` from any sender. `owner` (may be null) groups observers for
    // removeObserversOf().
    Token addObserver(std::string name, const void* owner, Callback callback, const Where& where = Where::current()) {
        return addObserver(std::move(name), nullptr, owner, std::move(callback), where);
    }
    // Observes `name` only when posted with `sender` as its object (null: any sender).
    Token addObserver(std::string name, const void* sender, const void* owner, Callback callback,
                      const Where& where = Where::current());
    template <typename T>
    Token addObserver(std::string name, const std::shared_ptr<T>& sender, const void* owner, Callback callback,
                      const Where& where = Where::current()) {
        return addObserver(std::move(name), static_cast<const void*>(sender.get()), owner, std::move(callback), where);
    }

    void removeObserver(Token token);
    void removeObserversOf(const void* owner);                         // every name
    void removeObserversOf(const void* owner, std::string_view name);  // one name

    void post(std::string_view name) { post(Notification{std::string(name), {}, nullptr, Value()}); }
    template <typename T>
    void post(std::string_view name, T object, Value userInfo = Value()) {
        const void* sender = senderOf(object);
        post(Notification{std::string(name), std::any(std::move(object)), sender, std::move(userInfo)});
    }
    void post(std::string_view name, std::any object, Value userInfo) {
        post(Notification{std::string(name), std::move(object), nullptr, std::move(userInfo)});
    }
    void post(const Notification& notification);

    size_t observerCount() const;

    template <typename T>
    static const void* senderOf(const T& object) {
        if constexpr (std::is_pointer_v<T>) {
            return static_cast<const void*>(object);
        } else if constexpr (requires {
                                 typename T::element_type;
                                 object.get();
                             }) {
            return static_cast<const void*>(object.get());
        } else {
            return nullptr;
        }
    }

    struct State;

private:
    std::unique_ptr<State> m_state;
};

}  // namespace platform
