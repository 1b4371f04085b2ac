#pragma once
// The personal-information screen ("PersonalInfo") as the side menu opens it.

#include <string>

class IPersonalInfo {
public:
    virtual ~IPersonalInfo() = default;
    virtual void setIsFromMenuView(bool fromMenu) = 0;
    // User id texts; equal for the user's own page.
    virtual void setSelfId(const std::string& id) = 0;
    virtual void setOtherId(const std::string& id) = 0;
    virtual void setUserFaceUrl(const std::string& url) = 0;
};
