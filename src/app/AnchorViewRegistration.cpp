#include "app/AnchorViewRegistration.h"

#include "room/AnchorView.h"
#include "shell/ScreenRegistry.h"

void registerAnchorView() {
    ScreenRegistry::registerViewController("AnchorView", [] {
        return std::static_pointer_cast<platform::ui::ViewController>(AnchorView::make());
    });
}
