#pragma once
// The base configuration read from "baseconfig.xml": service addresses, login servers,
// versions, the recharge type and the guest-login address. A record is valid when it has a
// lowest version.

#include "core/login/LoginServer.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class BaseConfig {
public:
    using Text = std::optional<std::string>;

    Text updateUrl;          // UpdateURL
    Text apkMD5;             // APKMD5
    Text roomListUrl;        // RoomListURL
    Text registUrl;          // RegistURL
    Text userInfoUrl;        // UserInfoURL
    Text favoritesRoomUrl;   // FavoritesRoomURL
    Text rechargeUrl;        // RechargeURL
    Text itemConfigUrl;      // ItemConfigURL
    Text itemPicRootUrl;     // ItemPicRootURL
    Text androidItemXmlUrl;  // AndroidItemXmlURL
    // Absent until a "LoginServerList" element was read.
    std::optional<std::vector<std::shared_ptr<LoginServer>>> loginServerList;
    std::shared_ptr<LoginServer> testLoginServerList;  // TestLoginServerList
    Text hostYu;                                       // HostYu
    Text dianXin;                                      // Dianxin
    Text wangTong;                                     // WangTong
    Text itemXmlVer;                                   // ItemXMLVer
    Text latestVer;                                    // LatestVer
    Text lowestVer;                                    // LowestVer
    Text guestLoginUrl;                                // GuestLoginURL
    Text rechargeType;                                 // RechargeType

    bool isValid() const { return lowestVer.has_value(); }
};
