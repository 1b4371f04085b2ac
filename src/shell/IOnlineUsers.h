#pragma once
// The room's online-users panel ("OnlineUsers", made by name) as the room entry places,
// shows and hides it.

#include <memory>

namespace platform::ui {
class View;
}  // namespace platform::ui

class IOnlineUsers {
public:
    virtual ~IOnlineUsers() = default;
    // The panel's view, or none.
    virtual std::shared_ptr<platform::ui::View> view() = 0;
    // Shows or hides the view (showing empties its search field).
    virtual void setVisible(bool visible) = 0;
    virtual bool isHidden() const = 0;
};
