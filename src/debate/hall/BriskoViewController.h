#pragma once
// The debate hall: debate topics by tab, two to a row, under a pager of ads. A live topic is
// entered through the shared room entry; a topic that is over opens the past-debate screen.
// The screen also answers the hang-up bar and runs the new-user task guide, which ends in
// the guide's debate room.
//
// Main thread, except the guide's login call (a global queue; the driver reports back on
// the main thread).

#include "core/login/AutoLoginDelegate.h"
#include "core/session/UserStatusDelegate.h"
#include "debate/models/BKRoomListDelegates.h"
#include "debate/views/BriskoAdViewDelegate.h"
#include "debate/views/BriskoCellViewDelegate.h"
#include "platform/foundation/Value.h"
#include "platform/http/Http.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/lists/RefreshFooterViewDelegate.h"
#include "platform/ui/lists/RefreshTableHeaderViewDelegate.h"
#include "platform/ui/lists/TableViewDelegates.h"
#include "shell/guide/NewTaskViewControllerDelegate.h"
#include "shell/guide/UserGuidePopViewDelegate.h"
#include "shell/views/BriskoSwitchViewDelegate.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
struct Notification;
}

namespace platform::ui {
class RefreshFooterView;
class RefreshTableHeaderView;
class TableView;
}  // namespace platform::ui

namespace platform::services {
class AdBannerView;
}  // namespace platform::services
namespace platform::ui {
class ImageView;
}  // namespace platform::ui

class BKRoomListPage;
class Brisko;
class BriskoAd;
class BriskoSwitchView;
class NewTaskViewController;
class Room;
class RoomEntry;

class BriskoViewController : public platform::ui::ViewController,
                             public BriskoAdViewDelegate,
                             public BriskoCellViewDelegate,
                             public BriskoSwitchViewDelegate,
                             public BKRoomListPageDelegate,
                             public UserStatusDelegate,
                             public AutoLoginDelegate,
                             public platform::ui::AlertViewDelegate,
                             public platform::ui::TableViewDataSource,
                             public platform::ui::TableViewDelegate,
                             public platform::ui::RefreshTableHeaderViewDelegate,
                             public platform::ui::RefreshFooterViewDelegate,
                             public NewTaskViewControllerDelegate,
                             public UserGuidePopViewDelegate {
public:
    static constexpr const char* kTitle = "Vemora";
    static constexpr const char* kTabListPath = "v2/room/getTalkRadioTab.aspx";
    static constexpr const char* kAdPath = "v2/Room/getTalkAd.aspx?type=2";
    static constexpr double kServiceTimeoutSeconds = 5;
    static constexpr const char* kNoNetwork = "系统提示:您当前网络不可用";
    static constexpr const char* kMobileNetwork =
        "友情提示:您正在使用3G或GPRS网络,本软件将产生一定的流量费用,建议在WIFI环境下使用本软件!";
    static constexpr const char* kLoadFailed = "  数据加载失败...";
    static constexpr const char* kNoLiveImage = "NoLiveBK.png";
    static constexpr const char* kNoLiveTab = "2";
    static constexpr const char* kCellIdentifier = "AlbumListItemCell";
    static constexpr const char* kDividerImage = "divider_horizontal_timeline.png";
    static constexpr int kDividerTag = 1000;
    static constexpr int kLeftTileTag = 1001;
    static constexpr int kRightTileTag = 1002;
    static constexpr double kFirstRowHeight = 154;
    static constexpr double kReviewFirstRowHeight = 30;
    static constexpr double kRowHeight = 127;
    static constexpr double kPagerHeight = 124;
    static constexpr double kStripHeight = 30;
    static constexpr double kTabWidth = 110;
    static constexpr int kPageSize = 20;
    static constexpr const char* kAdUnitId = "corvina-debate-banner";
    // The task guide.
    static constexpr const char* kHaveEnterBKView = "haveEnterBKView";
    static constexpr const char* kHaveFinishedNewTask = "haveFinishedNewTask";
    static constexpr const char* kShowNewTask = "showNewTask";
    static constexpr int64_t kGuideRoomId = 106666;
    static constexpr int kGuideMaxLevel = 2;
    static constexpr double kGuideRoomDelaySeconds = 2.6;

    static std::shared_ptr<BriskoViewController> make();
    BriskoViewController();
    ~BriskoViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(platform::ui::DeviceOrientation orientation) const {
        return orientation == platform::ui::DeviceOrientation::Portrait;
    }
    std::string className() const override { return "BriskoViewController"; }

    // Tabs, lists and ads.
    void loadSwithItemInfo();
    void loadSwithItemView();
    void loadRoomList();
    void switchButtonClick(int index) override;
    void pulltoRefresh();
    void loadMoreDate();
    void downBriskoAdInfo();
    void loadBKRoomListDidReceiveJsonData(BKRoomListPage& loader, const std::string& text) override;
    void loadBKRoomListDidFinishLoadingWithResult(BKRoomListPage& loader,
                                                  const std::optional<std::string>& error) override;
    void loadBKRoomListDidFailWithError(BKRoomListPage& loader, const std::optional<std::string>& error) override;

    // Opening topics and the other screens.
    void pushToRoom(const std::shared_ptr<Brisko>& topic) override;
    void briskoAdViewDidSelectItem(BriskoAdView& pager, const std::shared_ptr<BriskoAd>& item) override;
    void searchAction();
    void search();
    void personal() {}
    void showNetInfo();

    // The hang-up bar.
    void EnterHangupRoom(const std::string& roomNumber);
    void QuitHangupRoom(const std::string& roomNumber);
    void QuitMyHangupRoom();

    // Configuration (review mode only): the screen becomes the session's delegate and loads it.
    void loadBaseConfigData();
    void loadFaceConfigXmlError(const std::string& error) override;
    void loadItemConfigXmlError(const std::string& error) override;
    void loadItemXmlVersionError(const std::string& error) override;
    void loadBaseDataFromConfigXmlError(const std::optional<std::string>& error) override;
    void loadBaseDataFromConfigXmlFinish(bool finished) override;

    // The task guide.
    void goToNewTaskView() override;
    void goFinishBtnClick() override;
    void popViewCancelBtnClick() override;
    void guideViewWillHidden() override;
    void guideViewDidHidden() override;
    void guideViewBack() override;
    void newTaskFinishedWithGoToBkRoom() override;
    void newTaskFinishedWithNewUserNamePwd(const std::string& userName, const std::string& pwd) override;
    void deleyGoToRoom();
    void autoLoginSuccess() override;
    void autoLoginFailed(int code) override;

    void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index) override;

    // The table.
    int tableViewNumberOfRowsInSection(platform::ui::TableView& tableView, int section) override;
    double tableViewHeightForRowAtIndexPath(platform::ui::TableView& tableView,
                                            const platform::ui::IndexPath& indexPath) override;
    std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::TableView& tableView, const platform::ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;
    void scrollViewDidEndDraggingWillDecelerate(platform::ui::ScrollView& scrollView, bool decelerate) override;
    void refreshTableHeaderDidTriggerRefresh(platform::ui::RefreshTableHeaderView& view) override;
    bool refreshTableHeaderDataSourceIsLoading(platform::ui::RefreshTableHeaderView& view) override;
    std::optional<platform::WallTime> refreshTableHeaderDataSourceLastUpdated(
        platform::ui::RefreshTableHeaderView& view) override;
    void refreshViewBeginRefreshing(platform::ui::RefreshFooterView& footer) override;

    const std::vector<std::shared_ptr<Room>>& roomArray() const { return m_roomArray; }
    const std::vector<std::shared_ptr<BriskoAd>>& adArray() const { return m_adArray; }
    const std::vector<platform::Value>& bkSwitchInfoArray() const { return m_bkSwitchInfoArray; }
    const std::string& currentRadioTypeID() const { return m_currentRadioTypeID; }
    int32_t currentPage() const { return m_currentPage; }
    int32_t totalPage() const { return m_totalPage; }
    bool shouldRemindNetIsWrong() const { return m_shouldRemindNetIsWrong; }
    bool needGotoBkRoom() const { return m_needGotoBkRoom; }
    const std::shared_ptr<platform::ui::TableView>& tableView() const { return m_tableView; }
    const std::shared_ptr<BriskoSwitchView>& bkSwitchView() const { return m_bkSwitchView; }
    const std::shared_ptr<platform::ui::ImageView>& noLiveBkImageview() const { return m_noLiveBkImageview; }
    const std::shared_ptr<platform::ui::RefreshTableHeaderView>& refreshHeaderView() const {
        return m_refreshHeaderView;
    }
    const std::shared_ptr<platform::ui::RefreshFooterView>& refreshFooterView() const { return m_refreshFooterView; }
    const std::shared_ptr<platform::services::AdBannerView>& bannerView() const { return m_bannerView; }
    const std::shared_ptr<RoomEntry>& roomEntry() const { return m_roomEntry; }
    const std::shared_ptr<BKRoomListPage>& roomListLoader() const { return m_roomlist; }
    // The online-users panel of the room being entered.
    std::shared_ptr<platform::ui::ViewController> onUsers() const;

private:
    void observe(const char* name, void (BriskoViewController::*handler)(const platform::Notification&));
    void stopObserving(const char* name);
    void onShowOnline(const platform::Notification&);
    void onHiddenOnline(const platform::Notification&);
    void onEnterHangupRoom(const platform::Notification&);
    void onQuitHangupRoom(const platform::Notification&);
    void onShowNewTask(const platform::Notification&);

    // `reply` read on the HTTP client's worker.
    void tabListReply(bool ok, platform::http::JsonReply reply, const std::string& error);
    void adReply(bool ok, platform::http::JsonReply reply, const std::string& error);
    void ensureLoader();
    // Every page shown again in one request (at least one page).
    void reloadShownPages();
    void finishRefreshControls();
    void guideStartUpChecks();
    void loadAdMobBannerView();
    void hideBarsForPush();
    static std::shared_ptr<Room> copyOf(const Room& room);

    std::vector<std::shared_ptr<Room>> m_roomArray;
    std::shared_ptr<BKRoomListPage> m_roomlist;
    std::shared_ptr<RoomEntry> m_roomEntry;
    std::shared_ptr<platform::ui::RefreshTableHeaderView> m_refreshHeaderView;
    std::shared_ptr<platform::ui::RefreshFooterView> m_refreshFooterView;
    int32_t m_currentPage = 1;
    int32_t m_totalPage = 1;
    bool m_needRemoveRoomListData = false;
    bool m_shouldRemindNetIsWrong = true;
    std::shared_ptr<BriskoSwitchView> m_bkSwitchView;
    std::string m_currentRadioTypeID = "1";
    bool m_needGotoBkRoom = false;
    std::shared_ptr<platform::ui::TableView> m_tableView;
    std::vector<std::shared_ptr<BriskoAd>> m_adArray;
    std::shared_ptr<platform::ui::ImageView> m_noLiveBkImageview;
    std::vector<platform::Value> m_bkSwitchInfoArray;
    std::shared_ptr<platform::services::AdBannerView> m_bannerView;
    std::shared_ptr<void> m_tabListCall;
    std::shared_ptr<void> m_adCall;
    // The new-user task last opened: its screen only lays its view over the window, and lives
    // (its pages, voices and requests calling back into it) as long as the hall keeps it.
    std::shared_ptr<NewTaskViewController> m_newTask;
};
