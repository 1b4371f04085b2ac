#pragma once
// One entry of the fans and follows lists of the personal centre.

#include <string>

struct BCFanFellowEntity {
    std::string uidx;
    std::string isConcern;
    std::string PhotoUrl;
    std::string myConcern;
    std::string uid;
    std::string nickName;
};
