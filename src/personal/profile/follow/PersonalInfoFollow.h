#pragma once
// The profile screen's following: the right button's follow of the shown user (the profile
// loaded again once the service took it), the notes for a user already followed, and the
// follow and fans counts' taps, which list those users. Owned by the profile screen
// (PersonalInfo::follow()), which it never outlives; the follow request reaches it through the
// screen's weak share.
//
// Threads: main thread only (checked on the entry points); the request's answer comes back on it.

#include "platform/http/Http.h"

#include <string>

class PersonalInfo;

class PersonalInfoFollow final {
public:
    explicit PersonalInfoFollow(PersonalInfo& screen);
    ~PersonalInfoFollow();
    PersonalInfoFollow(const PersonalInfoFollow&) = delete;
    PersonalInfoFollow& operator=(const PersonalInfoFollow&) = delete;

    void followAction();
    void followUserMyIdPwd(const std::string& targetId, const std::string& myId, const std::string& pwd);
    void followUserSuccessed();
    void followingAction();
    void followEachAction();
    // The follow count's and the fans count's tap: that list of the shown user ("1" follows).
    void showFollowsOrFans(const std::string& isconcern);

private:
    PersonalInfo& m_screen;
    platform::http::CallPtr m_followCall;
};
