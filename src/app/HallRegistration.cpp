/*
 * Ties three screen names to functions that make them, so other code can ask the ScreenRegistry
 * for a hall screen without knowing its class.
 */
#include "app/HallRegistration.h"

#include "hall/CommunityNews.h"
#include "hall/HallViewControl.h"
#include "hall/SearchRoom.h"
#include "shell/ScreenRegistry.h"

void registerHallViewControl() {
    // The cast makes the lambda return the base class pointer, as the other two do.
    ScreenRegistry::registerViewController("HallViewControl", [] {
        return std::static_pointer_cast<platform::ui::ViewController>(HallViewControl::make());
    });
    ScreenRegistry::registerViewController(
        "CommunityNews", [] { return std::static_pointer_cast<platform::ui::ViewController>(CommunityNews::make()); });
    ScreenRegistry::registerViewController(
        "SearchRoom", [] { return std::static_pointer_cast<platform::ui::ViewController>(SearchRoom::make()); });
}
