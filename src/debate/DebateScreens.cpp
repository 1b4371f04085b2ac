#include "debate/DebateScreens.h"

#include "debate/chats/BriskoChatsController.h"
#include "shell/ScreenRegistry.h"

void DebateScreens::registerScreens() {
    ScreenRegistry::registerViewController("BriskoChatsController", [] {
        return std::static_pointer_cast<platform::ui::ViewController>(BriskoChatsController::initWithNibNameBundle());
    });
}
