#pragma once
// The hall: the first tab's screen and the first one a user sees. It starts the session:
// loads the configuration, signs the user in automatically (the last saved login, a saved
// guest account younger than five days, or an account the web server hands out), reports
// the unread offline messages, takes a new user into a room on the very first launch, and
// reloads the gift catalogue when the room screen asked for it.
//
// Main thread, except the login calls (a global queue) and the catalogue reload (a thread
// of its own, see GiftCatalogueReload).

#include "core/config/ItemConfigUtilDelegate.h"
#include "core/login/AutoLoginDelegate.h"
#include "core/session/UserStatusDelegate.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/ViewController.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
class Popup;
class TableView;
}  // namespace platform::ui

class Room;
class RoomClass;
class RoomEntry;

class HallViewControl : public platform::ui::ViewController,
                        public UserStatusDelegate,
                        public AutoLoginDelegate,
                        public platform::ui::AlertViewDelegate {
public:
    static constexpr const char* kTitle = "Vemora";
    static constexpr const char* kEnterToHomePageCount = "enterToHomePageCount";
    static constexpr const char* kGuestInfo = "guestInfo";
    static constexpr const char* kSevenDayVip = "7DayVip";
    static constexpr const char* kFirstLaunch = "firstLaunch";
    static constexpr const char* kFirstEnterRoom = "firstEnterRoom";
    static constexpr const char* kHasOutRoom = "hasOutRoom";
    static constexpr const char* kGuestDatePattern = "yyyyMMddHHmmss";
    static constexpr const char* kAccountPath = "user/get7DayVip.aspx?openuid=222";
    static constexpr const char* kNoNetwork = "您当前网络不可用";
    static constexpr const char* kMobileNetwork =
        "您正在使用3G或GPRS网络,本软件将产生一定的流量费用,建议在WIFI环境下使用本软件!";
    // A saved guest account of this age or older is not used.
    static constexpr int32_t kGuestMaxAge = 432000;

    static std::shared_ptr<HallViewControl> make();
    HallViewControl();
    ~HallViewControl() override;

    // The three process-wide flags (appeared, catalogue, first list), cleared (tests).
    static void resetProcessFlags();
    static bool appearedFlag();
    static bool catalogueFlag();
    static bool firstListFlag();
    static void setFirstListFlag(bool set);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(platform::ui::DeviceOrientation orientation) const {
        return orientation == platform::ui::DeviceOrientation::Portrait;
    }
    std::string className() const override { return "HallViewControl"; }

    // Configuration.
    void loadBaseConfigData();
    void loadFaceConfigXmlError(const std::string& error) override;
    void loadItemConfigXmlError(const std::string& error) override;
    void loadItemXmlVersionError(const std::string& error) override;
    void loadBaseDataFromConfigXmlError(const std::optional<std::string>& error) override;
    void loadBaseDataFromConfigXmlFinish(bool finished) override;

    // Automatic login.
    void autoLogin();
    void getUserAccountFromNet();
    void autoLoginSuccess() override;
    void autoLoginFailed(int code) override;

    void login();
    void search();
    void showNetInfo();
    void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index) override;

    // Starts the catalogue reload on a thread of its own.
    void downloadItemConfigXml(const std::string& url);

    // Filled by the room directory, the banners and the ads.
    void loadScrollButtons() {}
    void loadRechargeType() {}
    void loadActivityBtn() {}
    void loadAdMobBannerView() {}
    void loadAdInfo() {}

    const std::shared_ptr<platform::ui::TableView>& table() const { return m_table; }
    std::vector<std::shared_ptr<RoomClass>>& arr() { return m_arr; }
    std::vector<std::shared_ptr<Room>>& roomArray() { return m_roomArray; }
    int64_t currentRoomClassId() const { return m_currentRoomClassId; }
    void setCurrentRoomClassId(int64_t id) { m_currentRoomClassId = id; }
    const std::shared_ptr<RoomEntry>& roomEntry() const { return m_roomEntry; }
    // The trial-account popup while it is shown.
    const std::shared_ptr<platform::ui::Popup>& accountPopup() const { return m_accountPopup; }

    // The first-launch room index: (random + seconds) as a 32-bit sum, signed remainder.
    static int32_t firstRoomIndex(uint32_t random, int64_t seconds, int32_t count);

private:
    // Logs in on a global queue; the result comes back on the main thread.
    void loginInBackground(const std::string& name, const std::string& password, bool guest);
    void accountReply(bool ok, int status, const std::string& body, const std::string& error);
    void offerTrialAccount(const std::string& userId, const std::string& password, const std::string& nickname);
    void declineTrialAccount();
    void hideBarsForPush();
    void observe(const char* name, void (HallViewControl::*handler)(const platform::Notification&));
    void stopObserving(const char* name);

    void onQuitMyHangUpRoom(const platform::Notification&);
    void onShowOnline(const platform::Notification&);
    void onHiddenOnline(const platform::Notification&);
    void onEnterInviteRoom(const platform::Notification&);
    void onEnterHangupRoom(const platform::Notification&);
    void onQuitHangupRoom(const platform::Notification&);

    std::shared_ptr<platform::ui::TableView> m_table;
    std::vector<std::shared_ptr<RoomClass>> m_arr;
    std::vector<std::shared_ptr<Room>> m_roomArray;
    int64_t m_currentRoomClassId = -1;
    std::shared_ptr<RoomEntry> m_roomEntry;
    std::shared_ptr<platform::ui::Popup> m_accountPopup;
    std::vector<std::pair<std::string, platform::NotificationCenter::Token>> m_observers;
    std::shared_ptr<void> m_accountCall;
};
