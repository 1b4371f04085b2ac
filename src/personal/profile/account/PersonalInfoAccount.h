#pragma once
// The profile screen's account rows: recharge, password change and account switching, the
// log-out below them and the back button. Owned by the profile screen (PersonalInfo::account()),
// which it never outlives; the log-out question reaches it through the screen's weak share.
//
// Threads: main thread only (checked on the entry points).

#include <string>

class PersonalInfo;

class PersonalInfoAccount final {
public:
    explicit PersonalInfoAccount(PersonalInfo& screen);
    PersonalInfoAccount(const PersonalInfoAccount&) = delete;
    PersonalInfoAccount& operator=(const PersonalInfoAccount&) = delete;

    void modifyRechargeAction();
    void pushTorechargeViewTitle(const std::string& url, const std::string& title);
    void changePswAction();
    void accountManageAction();
    void logOut();
    void backAction();

private:
    void finishLogOut();

    PersonalInfo& m_screen;
};
