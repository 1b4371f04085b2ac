#include "app/AnchorViewRegistration.h"

#include "room/AnchorView.h"
#include "room/OnlineUsers.h"
#include "shell/ScreenRegistry.h"

void registerAnchorView() {
    ScreenRegistry::registerViewController("AnchorView", [] {
        return std::static_pointer_cast<platform::ui::ViewController>(AnchorView::make());
    });
    // The room's online-users panel, held by the screen the room was opened from.
    ScreenRegistry::registerViewController("OnlineUsers", [] {
        return std::static_pointer_cast<platform::ui::ViewController>(OnlineUsers::make());
    });
}
