#pragma once
// The user profile record. As a saved login it carries the user number, the login name and
// the password; the local profile table fills the rest.

#include <cstdint>
#include <string>

struct BKUser {
    int64_t uid = 0;
    std::string loginName;
    std::string password;
    std::string screenName;
    int64_t birthday = 0;
    int32_t gender = 0;
    std::string province;
    std::string city;
    std::string status;
    std::string vipExpirationDate;
    int32_t _level = 0;
    int32_t frogLevel = 0;
    int64_t experienceValue = 0;
    int64_t upgradeRequirementsValue = 0;
    int64_t point = 0;
};
