#include "personal/PersonalScreens.h"

#include "personal/AboutMe.h"
#include "personal/Instructions.h"
#include "personal/MoreControl.h"
#include "personal/profile/PersonalInfo.h"
#include "personal/profile/showFellowOrFansViewController.h"
#include "shell/ScreenRegistry.h"

void PersonalScreens::registerScreens() {
    ScreenRegistry::registerViewController("AboutMe", [] { return AboutMe::make(); });
    ScreenRegistry::registerViewController("Instructions", [] { return Instructions::make(); });
    ScreenRegistry::registerViewController("MoreControl", [] { return MoreControl::make(); });
    // The profile screen (side menu, more tab, room) and the follows and fans list.
    ScreenRegistry::registerViewController("PersonalInfo", [] { return PersonalInfo::make(); });
    ScreenRegistry::registerViewController("showFellowOrFansViewController",
                                           [] { return showFellowOrFansViewController::make(); });
}
