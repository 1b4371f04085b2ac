/*
 * Hands the screen registry a factory for each screen, keyed by a text name, so that other code
 * can open a screen without including its header. MoreControl asks for "SetView", "PersonalInfo"
 * and "Instructions" this way, so registration has to run before such a request, and a name
 * changed here must be changed at its callers too. The compiler does not check these texts.
 */
#include "personal/PersonalScreens.h"

#include "personal/AboutMe.h"
#include "personal/Instructions.h"
#include "personal/MoreControl.h"
#include "personal/favorites/MyFavoriteView.h"
#include "personal/favorites/RecentVisitView.h"
#include "personal/feedback/FeedBack.h"
#include "personal/feedback/FeedbackThreadViewController.h"
#include "personal/profile/PersonalInfo.h"
#include "personal/profile/showFellowOrFansViewController.h"
#include "personal/settings/SetView.h"
#include "personal/share/AppearViewController.h"
#include "personal/tab/PerInformationControl.h"
#include "shell/ScreenRegistry.h"

void PersonalScreens::registerScreens() {
    // The lambda makes the screen when it is called, so passing it builds nothing yet. It captures
    // nothing and can outlive this function.
    ScreenRegistry::registerViewController("AboutMe", [] { return AboutMe::make(); });
    ScreenRegistry::registerViewController("Instructions", [] { return Instructions::make(); });
    ScreenRegistry::registerViewController("MoreControl", [] { return MoreControl::make(); });
    // Sharing and feedback.
    ScreenRegistry::registerViewController("AppearViewController", [] { return AppearViewController::make(); });
    ScreenRegistry::registerViewController("FeedbackThreadViewController",
                                           [] { return FeedbackThreadViewController::make(); });
    ScreenRegistry::registerViewController("FeedBack", [] { return FeedBack::make(); });
    // Favourites, recent visits, the personal tab and the settings (grouped).
    ScreenRegistry::registerViewController("MyFavoriteView", [] { return MyFavoriteView::make(); });
    ScreenRegistry::registerViewController("RecentVisitView", [] { return RecentVisitView::make(); });
    ScreenRegistry::registerViewController("PerInformationControl", [] { return PerInformationControl::make(); });
    ScreenRegistry::registerViewController("SetView", [] { return SetView::make(); });
    // The profile screen (side menu, more tab, room) and the follows and fans list.
    ScreenRegistry::registerViewController("PersonalInfo", [] { return PersonalInfo::make(); });
    // The key starts with a small letter, like the class name, and callers have to spell it the
    // same way.
    ScreenRegistry::registerViewController("showFellowOrFansViewController",
                                           [] { return showFellowOrFansViewController::make(); });
}
