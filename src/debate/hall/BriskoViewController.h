#pragma once
// The debate hall: debate topics by tab, two to a row, under a pager of ads. A live topic is
// entered through the shared room entry; a topic that is over opens the past-debate screen.
// The screen also answers the hang-up bar and runs the new-user task guide, which ends in
// the guide's debate room. The tabs, topic lists, ads and table are its part BriskoHallLists.
//
// Main thread, except the guide's login call (a global queue; the driver reports back on
// the main thread).

#include "core/login/AutoLoginDelegate.h"
#include "core/session/UserStatusDelegate.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/ViewController.h"
#include "shell/guide/NewTaskViewControllerDelegate.h"
#include "shell/guide/UserGuidePopViewDelegate.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {
struct Notification;
}

namespace platform::services {
class AdBannerView;
}  // namespace platform::services

class Brisko;
class BriskoHallLists;
class NewTaskViewController;
class RoomEntry;

class BriskoViewController : public platform::ui::ViewController,
                             public UserStatusDelegate,
                             public AutoLoginDelegate,
                             public platform::ui::AlertViewDelegate,
                             public NewTaskViewControllerDelegate,
                             public UserGuidePopViewDelegate {
public:
    static constexpr const char* kTitle = "Vemora";
    static constexpr const char* kTabListPath = "v2/room/getTalkRadioTab.aspx";
    static constexpr const char* kAdPath = "v2/Room/getTalkAd.aspx?type=2";
    static constexpr double kServiceTimeoutSeconds = 5;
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

    // The tabs, topic lists, ads and table.
    BriskoHallLists& lists() const { return *m_lists; }

    // Opening topics and the other screens.
    void pushToRoom(const std::shared_ptr<Brisko>& topic);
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
    void goToNewTaskView();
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

    // For the parts: a part's own shared handle, which shares the screen's life so that the
    // part's delegates and callbacks end with the screen.
    template <class Part>
    std::shared_ptr<Part> share(Part& part) {
        return std::shared_ptr<Part>(shared_from_this(), &part);
    }

    bool needGotoBkRoom() const { return m_needGotoBkRoom; }
    const std::shared_ptr<platform::services::AdBannerView>& bannerView() const { return m_bannerView; }
    const std::shared_ptr<RoomEntry>& roomEntry() const { return m_roomEntry; }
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
    void guideStartUpChecks();
    void loadAdMobBannerView();
    void hideBarsForPush();

    std::shared_ptr<RoomEntry> m_roomEntry;
    bool m_needGotoBkRoom = false;
    std::shared_ptr<platform::services::AdBannerView> m_bannerView;
    std::unique_ptr<BriskoHallLists> m_lists;
    // The new-user task last opened: its screen only lays its view over the window, and lives
    // (its pages, voices and requests calling back into it) as long as the hall keeps it.
    std::shared_ptr<NewTaskViewController> m_newTask;
};
