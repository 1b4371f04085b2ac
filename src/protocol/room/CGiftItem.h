#pragma once
// One gift notice handed to the room screen (codes 1128 and 1129).

#include <string>

class CGiftItem {
public:
    CGiftItem() = default;
    virtual ~CGiftItem() = default;

    int nItemIndex = 0;
    int nSendNum = 0;
    int nFromUserID = 0;
    int nToUserID = 0;
    int nSerialNum = 0;
    int nItemNum = 0;
    int nFromPlatformID = 0;
    int nToPlatformID = 0;
    std::string sFromUserName;
    std::string sToUserName;
    std::string sSendTime;
    std::string sAdvice;
};
