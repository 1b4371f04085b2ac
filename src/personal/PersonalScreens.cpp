#include "personal/PersonalScreens.h"

#include "personal/AboutMe.h"
#include "personal/Instructions.h"
#include "personal/MoreControl.h"
#include "shell/ScreenRegistry.h"

void PersonalScreens::registerScreens() {
    ScreenRegistry::registerViewController("AboutMe", [] { return AboutMe::make(); });
    ScreenRegistry::registerViewController("Instructions", [] { return Instructions::make(); });
    ScreenRegistry::registerViewController("MoreControl", [] { return MoreControl::make(); });
}
