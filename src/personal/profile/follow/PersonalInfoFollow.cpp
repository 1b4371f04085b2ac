// The profile screen's following: the follow button, the notes for a user already followed,
// and the lists behind the follow and fans counts.
#include "personal/profile/follow/PersonalInfoFollow.h"

#include "core/session/UserStatus.h"
#include "personal/profile/FollowRequest.h"
#include "personal/profile/PersonalInfo.h"
#include "personal/profile/ProfileStack.h"
#include "personal/profile/account/PersonalInfoAccount.h"
#include "personal/profile/avatar/PersonalInfoAvatar.h"
#include "personal/profile/edit/PersonalInfoEdit.h"
#include "personal/profile/showFellowOrFansViewController.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/alerts/Toast.h"
#include "platform/ui/controllers/NavigationController.h"
#include "shell/ScreenRegistry.h"

using namespace platform::ui;

PersonalInfoFollow::PersonalInfoFollow(PersonalInfo& screen) : m_screen(screen) {}

PersonalInfoFollow::~PersonalInfoFollow() {
    // The request can outlast this part, so it is cancelled here. Its handler also checks the
    // screen's weak share before touching anything.
    if (m_followCall) m_followCall->cancel();
}

// Following ----------------------------------------------------------------------------

void PersonalInfoFollow::followAction() {
    // The screen's selfId is the shown person and otherId the signed-in user, as the list screen
    // sets them when it opens a profile. That is why selfId goes in as the target.
    followUserMyIdPwd(m_screen.selfId(), m_screen.otherId(),
                      UserStatus::getGlobalUserStatus()->password().value_or(""));
}

void PersonalInfoFollow::followUserMyIdPwd(const std::string& targetId, const std::string& myId,
                                           const std::string& pwd) {
    CORVINA_ASSERT_MAIN_THREAD();
    // A second tap replaces the request still under way, so at most one is kept.
    if (m_followCall) m_followCall->cancel();
    std::weak_ptr<ViewController> weak = m_screen.weak_from_this();
    // The false asks for a follow; the list screen passes true in this place to end one.
    m_followCall = FollowRequest::send(targetId, myId, pwd, false, [weak](FollowRequest::Outcome outcome) {
        auto screen = std::static_pointer_cast<PersonalInfo>(weak.lock());
        if (!screen) return;
        switch (outcome) {
            case FollowRequest::Outcome::Succeeded: screen->follow().followUserSuccessed(); break;
            case FollowRequest::Outcome::Refused: Toast::showText(PersonalInfo::kFollowFailed); break;
            case FollowRequest::Outcome::Failed: break;  // logged by the request
        }
    });
}

void PersonalInfoFollow::followUserSuccessed() {
    CORVINA_ASSERT_MAIN_THREAD();
    Toast::showText(PersonalInfo::kFollowed);
    // No count or button is changed by hand here; the new state comes from loading the profile
    // again.
    m_screen.loadUserData();
}

void PersonalInfoFollow::followingAction() { Toast::showText(PersonalInfo::kAlreadyFollowing); }

void PersonalInfoFollow::followEachAction() { Toast::showText(PersonalInfo::kFollowingEachOther); }

void PersonalInfoFollow::showFollowsOrFans(const std::string& isconcern) {
    CORVINA_ASSERT_MAIN_THREAD();
    auto screen = ScreenRegistry::makeViewController("showFellowOrFansViewController");
    auto list = std::dynamic_pointer_cast<showFellowOrFansViewController>(screen);
    auto navigation = m_screen.navigationController();
    // Without the list's class or a navigation controller there is nowhere to go, and the tap does
    // nothing.
    if (!list || !navigation) return;
    // That list of that person further down (whose row led here) is returned to.
    const bool follows = isconcern == "1";
    if (profilestack::returnTo<showFellowOrFansViewController>(
            *navigation, [&](const showFellowOrFansViewController& shown) {
                return shown.userIdx() == m_screen.selfId() && (shown.isconcern() == "1") == follows;
            }))
        return;
    // Both values must be set before the push: the list picks its title by isconcern in
    // viewDidLoad and asks for its rows with both in viewWillAppear.
    list->setUserIdx(m_screen.selfId());
    list->setIsconcern(isconcern);
    navigation->pushViewControllerAnimated(list, true);
}
