#include "app/AnchorViewRegistration.h"

#include "platform/ui/controllers/FullScreenLayout.h"
#include "room/AnchorView.h"
#include "room/users/OnlineUsers.h"
#include "shell/ScreenRegistry.h"

void registerAnchorView() {
    // The room screen wants the full screen (AnchorView::wantsFullScreenLayout), even when it is
    // pushed under the hall's opaque bar: it draws its own top bar.
    ScreenRegistry::registerViewController("AnchorView", [] {
        auto room = std::static_pointer_cast<platform::ui::ViewController>(AnchorView::make());
        platform::ui::fullscreenlayout::add(room);
        return room;
    });
    // The room's online-users panel, held by the screen the room was opened from.
    ScreenRegistry::registerViewController(
        "OnlineUsers", [] { return std::static_pointer_cast<platform::ui::ViewController>(OnlineUsers::make()); });
}
