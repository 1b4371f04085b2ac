/*
 * Gives the registry a callback that calls the report screen's make() and returns a base-class
 * pointer.
 */
#include "room/RoomScreens.h"

#include "room/side/ReportViewController.h"
#include "shell/ScreenRegistry.h"

void RoomScreens::registerScreens() {
    ScreenRegistry::registerViewController("ReportViewController", [] {
        return std::static_pointer_cast<platform::ui::ViewController>(ReportViewController::make());
    });
}
