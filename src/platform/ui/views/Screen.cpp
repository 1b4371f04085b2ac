/*
 * Holds the one screen object, made on first use.
 */
#include "platform/ui/views/Screen.h"

namespace platform::ui {

Screen& Screen::mainScreen() {
    static Screen screen;
    return screen;
}

}  // namespace platform::ui
