#include "personal/PersonalScreens.h"

#include "personal/AboutMe.h"
#include "shell/ScreenRegistry.h"

void PersonalScreens::registerScreens() {
    ScreenRegistry::registerViewController("AboutMe", [] { return AboutMe::make(); });
}
