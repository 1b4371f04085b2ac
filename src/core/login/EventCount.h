#pragma once
// Fire-and-forget statistics reports to the web site ("mobile_info_return.aspx",
// "talk_info_return.aspx" under the site root, "domobApplication.aspx" on the ad-attribution
// host), and the device id that the reports, the login request and several pages carry.
//
// Each report is a POST to an address built from its values exactly as formatted (no
// escaping); the reply is not read and failures go nowhere. Main thread.

#include <optional>
#include <string>

class EventCount {
public:
    static constexpr const char* kDefaultStoreChannel = "90509";

    // Launches.
    static void firstEnterToApp();
    static void firstEnterToAppForAD();
    static void enterToAppWithoutFirst();
    // A non-guest login, the registration screen, a registration, a room entry.
    static void login();
    static void openRegisterView();
    static void registerSuccess();
    static void enterToRoom();
    // Seconds spent in a room.
    static void onlineTime(long seconds);
    // A gift sent in a room.
    static void conferItemWithUserIdxToUserIdxItemIdxNum(const std::string& userIdx, const std::string& toUserIdx,
                                                         const std::string& itemIdx, const std::string& num);
    // Seconds on a live debate room, and on a past debate topic (only while signed in).
    static void liveBKOnlineTimeRoomIdx(long seconds, const std::string& roomIdx);
    static void historyBKOnlineTimeTalkIdx(long seconds, const std::string& talkIdx);
    static void downloadReturn() {}

    // 32 upper-case hexadecimal digits: the MD5 of the advertising identifier from system
    // version 6 on, else of the persistent identifier.
    static std::string getDeviceUdid();
    // The MD5 of the text's UTF-8 bytes (to the first zero byte), upper-case hexadecimal.
    static std::optional<std::string> md5(const std::optional<std::string>& text);

    // Base64 of the device's model name.
    static std::string series();
    // The user-defaults "StoreID", or "90509".
    static std::string storeChannel();

    // Deployment values of the ad-attribution report; settable for tests and the demo.
    static std::string adAttributionHost();  // ends in "/"
    static void setAdAttributionHost(std::string host);
    static std::string appStoreId();
    static void setAppStoreId(std::string id);

private:
    static void send(const std::string& url);
};
