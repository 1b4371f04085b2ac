#pragma once
// The hall: the first tab's screen and the first one a user sees. It starts the session:
// loads the configuration, signs the user in automatically (the last saved login, a saved
// guest account younger than five days, or an account the web server hands out), reports
// the unread offline messages, takes a new user into a room on the very first launch, and
// reloads the gift catalogue when the room screen asked for it.
//
// It keeps the life cycle, the configuration, the notifications of the room entry and the
// catalogue reload, and owns its parts: the room directory (HallDirectory), the banners and
// what else it carries (HallBanners) and the automatic login (HallSignIn).
//
// Main thread, except the login calls (a global queue) and the catalogue reload (a thread
// of its own, see GiftCatalogueReload).

#include "core/session/UserStatusDelegate.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/ViewController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class RoomEntry;

class HallBanners;
class HallDirectory;
class HallSignIn;

class HallViewControl : public platform::ui::ViewController,
                        public UserStatusDelegate,
                        public platform::ui::AlertViewDelegate {
public:
    static constexpr const char* kTitle = "Vemora";
    static constexpr const char* kGuestDatePattern = "yyyyMMddHHmmss";
    static constexpr const char* kAccountPath = "user/get7DayVip.aspx?openuid=222";
    static constexpr const char* kNoNetwork = "您当前网络不可用";
    static constexpr const char* kMobileNetwork =
        "您正在使用3G或GPRS网络,本软件将产生一定的流量费用,建议在WIFI环境下使用本软件!";
    // A saved guest account of this age or older is not used.
    static constexpr int32_t kGuestMaxAge = 432000;

    // The room directory.
    static constexpr const char* kCellIdentifier = "AlbumListItemCell";
    static constexpr const char* kDividerImage = "divider_horizontal_timeline.png";
    static constexpr int kDividerTag = 1000;
    static constexpr int kFirstItemTag = 1001;
    static constexpr int kSecondItemTag = 1002;
    static constexpr int kThirdItemTag = 1004;
    static constexpr double kRowHeight = 105;
    static constexpr double kStripHeight = 32;
    static constexpr double kTabWidth = 50;
    static constexpr const char* kColumnId = "8725";
    static constexpr int32_t kStoredClassLimit = 50;
    static constexpr int32_t kStoredRoomLimit = 100;
    // The servers of the built-in rooms: this machine, so that a built-in room shown before the
    // directory arrives never sends anything off the machine.
    static constexpr const char* kBuiltInDxIp = "127.0.0.1";
    static constexpr const char* kBuiltInWtIp = "127.0.0.1";
    // Banners, the activity page, the ad banner, the game entry and the recharge type.
    static constexpr const char* kActivityPattern = "v2/Room/talkevents.aspx?uidx={}&uid={}&pwd={}&udid={}";
    static constexpr const char* kBannerPath = "v2/room/talkevent.aspx?action=banner";
    static constexpr const char* kRechargeTypePath = "bkurl/baseconfig.aspx?p=RechargeType";
    static constexpr const char* kGamePattern = "guest/login?platform=3&openid={}&verify={}";
    static constexpr const char* kAdUnitId = "corvina-hall-banner";
    static constexpr double kBannerHeight = 60;
    static constexpr double kServiceTimeoutSeconds = 5;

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

    void login();
    void search();
    void showNetInfo();
    void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index) override;

    // Starts the catalogue reload on a thread of its own.
    void downloadItemConfigXml(const std::string& url);

    const std::shared_ptr<RoomEntry>& roomEntry() const { return m_roomEntry; }
    void hideBarsForPush();

    // The parts: the room directory, the banners and what else the hall carries, the automatic
    // login.
    HallDirectory& directory() { return *m_directory; }
    HallBanners& banners() { return *m_banners; }
    HallSignIn& signIn() { return *m_signIn; }

private:
    void observe(const char* name, void (HallViewControl::*handler)(const platform::Notification&));
    void stopObserving(const char* name);

    void onQuitMyHangUpRoom(const platform::Notification&);
    void onShowOnline(const platform::Notification&);
    void onHiddenOnline(const platform::Notification&);
    void onEnterInviteRoom(const platform::Notification&);
    void onEnterHangupRoom(const platform::Notification&);
    void onQuitHangupRoom(const platform::Notification&);

    std::unique_ptr<HallDirectory> m_directory;
    std::unique_ptr<HallBanners> m_banners;
    std::unique_ptr<HallSignIn> m_signIn;
    std::shared_ptr<RoomEntry> m_roomEntry;
    std::vector<std::pair<std::string, platform::NotificationCenter::Token>> m_observers;
};
