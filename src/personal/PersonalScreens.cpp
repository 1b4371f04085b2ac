#include "personal/PersonalScreens.h"

#include "personal/AboutMe.h"
#include "personal/Instructions.h"
#include "personal/MoreControl.h"
#include "personal/feedback/FeedBack.h"
#include "personal/feedback/FeedbackThreadViewController.h"
#include "personal/share/AppearViewController.h"
#include "shell/ScreenRegistry.h"

void PersonalScreens::registerScreens() {
    ScreenRegistry::registerViewController("AboutMe", [] { return AboutMe::make(); });
    ScreenRegistry::registerViewController("Instructions", [] { return Instructions::make(); });
    ScreenRegistry::registerViewController("MoreControl", [] { return MoreControl::make(); });
    // Sharing and feedback.
    ScreenRegistry::registerViewController("AppearViewController", [] { return AppearViewController::make(); });
    ScreenRegistry::registerViewController("FeedbackThreadViewController",
                                           [] { return FeedbackThreadViewController::make(); });
    ScreenRegistry::registerViewController("FeedBack", [] { return FeedBack::make(); });
}
