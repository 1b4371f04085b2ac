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
#include "core/models/RoomClassListDelegate.h"
#include "core/models/RoomListDelegate.h"
#include "core/session/UserStatusDelegate.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"
#include "platform/http/Http.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/RefreshTableHeaderViewDelegate.h"
#include "platform/ui/lists/TableViewDelegates.h"
#include "shell/views/BriskoSwitchViewDelegate.h"
#include "shell/views/HallViewItemDelegate.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {
class RefreshTableHeaderView;
class TableView;
}  // namespace platform::ui

namespace platform {
class Timer;
}  // namespace platform
namespace platform::services {
class AdBannerView;
}  // namespace platform::services
namespace platform::ui {
class Button;
class Carousel;
class CarouselDataSource;
class ImageView;
class Popup;
}  // namespace platform::ui

class BriskoSwitchView;
class NewsColumn;
class Room;
class RoomClass;
class RoomClassList;
class RoomEntry;
class RoomList;

class HallViewControl : public platform::ui::ViewController,
                        public UserStatusDelegate,
                        public AutoLoginDelegate,
                        public platform::ui::AlertViewDelegate,
                        public RoomClassListDelegate,
                        public RoomListDelegate,
                        public platform::ui::TableViewDataSource,
                        public platform::ui::TableViewDelegate,
                        public platform::ui::RefreshTableHeaderViewDelegate,
                        public BriskoSwitchViewDelegate,
                        public HallViewItemDelegate {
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
    static constexpr const char* kRechargeTypeKey = "rechargeType";
    static constexpr const char* kChangedTrialPassword = "haveChanged7DayVipPwd";
    static constexpr const char* kAdUnitId = "corvina-hall-banner";
    static constexpr const char* kSignInFirst = " 请先登录";
    static constexpr const char* kGuestSignInFirst = "尚未登录，请先登录！";
    static constexpr double kBannerHeight = 60;
    static constexpr double kServiceTimeoutSeconds = 5;

    // The built-in category and room lists, in the web service's reply envelope (the rooms'
    // pictures below the room picture server's root).
    static std::string defaultRoomClassJson();
    static std::string defaultRoomJson();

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

    // The room directory: categories, the strip and the room grid.
    void loadScrollButtons();
    void readRoomClassFromDataBase();
    void insertDefaultRoomClassData();
    void insertDefaultRoomData();
    void constructColumnTable();
    void addSwitchView();
    // The number of rooms read from the store into roomArray.
    int32_t readRoomsFromDataBase(int64_t roomClassId);
    void switchButtonClick(int index) override;
    void pulltoRefresh();
    void pushToRoom(const std::shared_ptr<Room>& room) override;

    void loadRoomClassListDidFailWithError(RoomClassList& list, const std::optional<std::string>& error) override;
    void loadRoomClassListDidFinishLoadingWithResult(RoomClassList& list,
                                                     const std::optional<std::string>& errorMsg) override;
    void loadRoomListDidFailWithError(RoomList& list, const std::optional<std::string>& error) override;
    void loadRoomListDidReceiveJsonData(RoomList& list, const std::string& json) override;
    void loadRoomListDidFinishLoadingWithResult(RoomList& list, const std::optional<std::string>& errorMsg) override;

    int tableViewNumberOfRowsInSection(platform::ui::TableView& tableView, int section) override;
    double tableViewHeightForRowAtIndexPath(platform::ui::TableView& tableView,
                                            const platform::ui::IndexPath& indexPath) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& tableView,
                                          const platform::ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;
    void scrollViewDidEndDraggingWillDecelerate(platform::ui::ScrollView& scrollView, bool decelerate) override;
    void refreshTableHeaderDidTriggerRefresh(platform::ui::RefreshTableHeaderView& view) override;
    bool refreshTableHeaderDataSourceIsLoading(platform::ui::RefreshTableHeaderView& view) override;
    std::optional<platform::WallTime> refreshTableHeaderDataSourceLastUpdated(
        platform::ui::RefreshTableHeaderView& view) override;

    // Banners, activity, ads, the game entry and the recharge type.
    void loadRechargeType();
    void readRechargeTypeFromLocal();
    void loadActivityBtn();
    void sharkActivityEntery();
    void activityBtnClickAction();
    void loadAdMobBannerView();
    void loadAdInfo();
    void loadAdViewWithImageUrl(const std::string& url);
    void closeAdBtnAction();
    void HPlatformClickAction();
    // A trial account still on its first password: the change-password popup is shown (and
    // true returned) instead of what was asked.
    bool offerTrialPasswordChange();

    const std::shared_ptr<platform::ui::TableView>& table() const { return m_table; }
    std::vector<std::shared_ptr<RoomClass>>& arr() { return m_arr; }
    std::vector<std::shared_ptr<Room>>& roomArray() { return m_roomArray; }
    int64_t currentRoomClassId() const { return m_currentRoomClassId; }
    void setCurrentRoomClassId(int64_t id) { m_currentRoomClassId = id; }
    const std::shared_ptr<RoomEntry>& roomEntry() const { return m_roomEntry; }
    const std::shared_ptr<BriskoSwitchView>& switchView() const { return m_switchView; }
    // The columns, one per category; none until the strip is built.
    const std::shared_ptr<std::vector<std::shared_ptr<NewsColumn>>>& m_subColumnArray() const { return m_columns; }
    const std::shared_ptr<platform::ui::RefreshTableHeaderView>& refreshHeaderView() const {
        return m_refreshHeaderView;
    }
    const std::shared_ptr<RoomClassList>& roomClassLoader() const { return m_roomClass; }
    const std::shared_ptr<platform::ui::ImageView>& activityImageView() const { return m_activityImageView; }
    const std::shared_ptr<platform::ui::Button>& activityBtn() const { return m_activityBtn; }
    const std::optional<platform::Value>& adInfoDic() const { return m_adInfoDic; }
    const std::shared_ptr<platform::ui::Carousel>& bannerCarousel() const { return m_bannerCarousel; }
    const std::shared_ptr<platform::ui::Button>& bannerCloseButton() const { return m_bannerClose; }
    const std::shared_ptr<platform::services::AdBannerView>& bannerView() const { return m_bannerView; }
    const std::shared_ptr<platform::ui::Popup>& changePasswordPopup() const { return m_changePwdPopup; }
    const std::shared_ptr<RoomList>& roomListLoader() const { return m_roomlist; }
    // The trial-account popup while it is shown.
    const std::shared_ptr<platform::ui::Popup>& accountPopup() const { return m_accountPopup; }

    // The first-launch room index: (random + seconds) as a wrapping unsigned 32-bit sum, modulo
    // the count: always in [0, count); -1 for an empty list.
    static int32_t firstRoomIndex(uint32_t random, int64_t seconds, int32_t count);

private:
    // Logs in on a global queue; the result comes back on the main thread.
    void loginInBackground(const std::string& name, const std::string& password, bool guest);
    // `reply` read on the HTTP client's worker.
    void accountReply(bool ok, int status, platform::http::JsonReply reply, const std::string& error);
    void offerTrialAccount(const std::string& userId, const std::string& password, const std::string& nickname);
    void declineTrialAccount();
    void hideBarsForPush();
    void observe(const char* name, void (HallViewControl::*handler)(const platform::Notification&));
    void stopObserving(const char* name);

    // The room directory's shared steps.
    void categoriesFromStore();
    void loadRoomsOfCategory(int64_t roomClassId);
    void finishPull();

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
    std::shared_ptr<RoomClassList> m_roomClass;
    std::shared_ptr<RoomList> m_roomlist;
    std::shared_ptr<std::vector<std::shared_ptr<NewsColumn>>> m_columns;
    std::shared_ptr<BriskoSwitchView> m_switchView;
    std::shared_ptr<platform::ui::RefreshTableHeaderView> m_refreshHeaderView;
    std::shared_ptr<platform::ui::ImageView> m_activityImageView;
    std::shared_ptr<platform::ui::Button> m_activityBtn;
    std::shared_ptr<platform::Timer> m_shakeTimer;
    std::optional<platform::Value> m_adInfoDic;
    std::shared_ptr<platform::ui::Carousel> m_bannerCarousel;
    std::shared_ptr<platform::ui::CarouselDataSource> m_bannerPages;
    std::shared_ptr<platform::ui::Button> m_bannerClose;
    std::shared_ptr<platform::Timer> m_bannerTimer;
    std::shared_ptr<platform::services::AdBannerView> m_bannerView;
    std::shared_ptr<platform::ui::Popup> m_changePwdPopup;
    std::shared_ptr<void> m_adInfoCall;
    std::shared_ptr<void> m_rechargeCall;
};
