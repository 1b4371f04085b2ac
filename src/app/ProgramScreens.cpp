#include "app/ProgramScreens.h"

#include "account/AccountScreens.h"
#include "app/AnchorViewRegistration.h"
#include "app/BKWorldPropsViewRegistration.h"
#include "app/HallRegistration.h"
#include "debate/DebateScreens.h"
#include "game/HPlatformLibrary.h"
#include "offmsg/OffMsgScreens.h"
#include "personal/PersonalScreens.h"
#include "room/RoomScreens.h"
#include "shell/ScreenRegistry.h"

#include <iterator>

namespace {

// The names the modules ask the registry for, screens first, then views. A module that makes
// a new name adds it here, so that the program's summary can say when no class answers it.
constexpr const char* kControllerNames[] = {
    "AboutMe",
    "AnchorView",
    "AppearViewController",
    "AppleIAPViewController",
    "AuthorViewController",
    "BriskoChatsController",
    "BriskoHistoryController",
    "BriskoPropController",
    "ChangePasswordViewController",
    "FNMyCollectionViewController",
    "FeedbackThreadViewController",
    "HallViewControl",
    "Instructions",
    "MoreControl",
    "MyFavoriteView",
    "NewAccountManageViewController",
    "NormalRegisterViewController",
    "OffMsgViewController",
    "OnlineUsers",
    "PersonalInfo",
    "PhoneRegisterViewController",
    "RecentVisitView",
    "RechargeView",
    "ReportViewController",
    "SearchRoom",
    "SetView",
};
constexpr const char* kViewNames[] = {
    "BKWorldPropsView", "BriskoVoteView", "EnterNewPwdView", "NewAccountChangePwdView", "NewAccountView",
};

}  // namespace

void registerProgramScreens() {
    // The modules' own screens.
    AccountScreens::registerScreens();
    PersonalScreens::registerScreens();
    OffMsgScreens::registerScreens();
    DebateScreens::registerScreens();
    RoomScreens::registerScreens();
    // The hall, the room and the world props' send dialog with the room's animation hook.
    registerHallViewControl();
    registerAnchorView();
    registerBKWorldPropsView();
    // The game platform's library, which the hall's banners ask for.
    IHPlatformLibrary::install(HPlatformLibrary::shared());
}

std::vector<std::string> programScreenNames() { return {std::begin(kControllerNames), std::end(kControllerNames)}; }

std::vector<std::string> programViewNames() { return {std::begin(kViewNames), std::end(kViewNames)}; }

std::vector<std::string> screenNamesWithoutClass() {
    std::vector<std::string> missing;
    for (const char* name : kControllerNames)
        if (!ScreenRegistry::hasViewController(name)) missing.emplace_back(name);
    for (const char* name : kViewNames)
        if (!ScreenRegistry::hasView(name)) missing.emplace_back(name);
    return missing;
}
